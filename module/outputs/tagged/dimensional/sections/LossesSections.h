#pragma once
// The losses notes of a CTAP of the dimensional tagged computation: trading losses (one table, or one column per
// trade), deficits on non-trading loan relationships, property losses, management expenses and losses on
// intangible fixed assets. Each shows the balance from brought forward through its use to carried forward, with
// the balances split at the losses reform of 1 April 2017 where the CTAP's losses legislation asks for it.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

// What the losses notes share: the contexts of a set (null without a set), the "Pre" and "Post" 01/04/17 headings
// and whether the current taxonomy knows the loss reform's members and elements (25 on).
namespace lossnotes {
const CXBRLContext* BroughtForward(const ContextSet* set, const QualifierList& list);
const CXBRLContext* CarriedForward(const ContextSet* set, const QualifierList& list);
const CXBRLContext* Period(const ContextSet* set, const QualifierList& list);
void AddReformHeadings(CXBRLTableColumn* pre, CXBRLTableColumn* post);
bool LossReformTagged();
}  // namespace lossnotes

class CorpTaxCalcTradingLosses;
class CorpTaxCalcDeficitsNonTradeLoans;
class CorpTaxCalcPropertyLosses;
class CorpTaxCalcManagementExpenses;
class CorpTaxCalcIntangibleFixedAssets;
struct TradingLossesFigures;

// " SUMMARY OF TRADING LOSSES": the losses brought forward and their use, the CTAP's loss and its relief, and the
// losses carried forward; for a company with several trades, tables of one column per trade and a Total column.
class CCorpTaxSectionTradingLosses : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionTradingLosses(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // A row of the per-trade tables: the amount of each column key, its label and how it prints.
    struct TradingLossesRow {
        std::map<int, double> amounts;
        std::string label;
        std::uint8_t RuleAbove = 0;
        std::uint8_t ShowAbsolute = 0;
    };
    // A column of the per-trade tables: its key (a trade's multiple-trade id, or the Total column key) and heading.
    using ColumnQueue = std::deque<std::pair<int, std::string>>;

    const std::map<int, TradingLossesRow>& GetRows() const { return rows_; }

private:
    void AddLossesTable(CCorpTaxReportContext* report, const TradingLossesFigures& figures);
    void AddBroughtForwardRows(CCorpTaxReportContext* report, const TradingLossesFigures& figures);
    void AddCurrentLossRows(CCorpTaxReportContext* report, const TradingLossesFigures& figures);
    // The "Losses brought forward" and "Losses carried forward" rows, the total in column `total`.
    void AddBroughtForwardBalanceRow(CCorpTaxReportContext* report, const TradingLossesFigures& figures, int total);
    void AddCarriedForwardBalanceRow(CCorpTaxReportContext* report, const TradingLossesFigures& figures, int total);
    // "Utilised against investment income" (its parts split as the brought-forward use) and, after the reform,
    // "Utilised against non trading income", the total in column `column`.
    void AddInvestmentIncomeRow(const TradingLossesFigures& figures, double total, int column);
    void AddNonTradingIncomeRow(CCorpTaxReportContext* report, const TradingLossesFigures& figures, int column);
    void AddMultipleTradeTables(CCorpTaxReportContext* report);
    ColumnQueue CollectTradeRows(CCorpTaxReportContext* report);
    void SetRowAmount(int columnKey, int rowId, double amount, std::uint8_t flags);

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcTradingLosses* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* note_column_ = nullptr;
    CXBRLTableColumn* pre_reform_column_ = nullptr;
    CXBRLTableColumn* post_reform_column_ = nullptr;
    CXBRLTableColumn* inner_amount_column_ = nullptr;
    CXBRLTableColumn* outer_amount_column_ = nullptr;
    int columns_per_table_ = 7;
    int total_column_key_ = 0;
    std::map<int, TradingLossesRow> rows_;
};

// " SUMMARY OF DEFICITS ON NON-TRADING LOAN RELATIONSHIPS": the deficit of the period and its use, deficits
// brought back and brought forward and theirs, and the deficit carried forward.
class CCorpTaxSectionDeficitsNonTradeLoans : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionDeficitsNonTradeLoans(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddRows(CCorpTaxReportContext* report);

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcDeficitsNonTradeLoans* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* pre_column_ = nullptr;
    CXBRLTableColumn* post_column_ = nullptr;
    CXBRLTableColumn* amount_column_ = nullptr;
    CXBRLTableColumn* subtotal_column_ = nullptr;
};

// " SUMMARY OF PROPERTY LOSSES": the UK property business's losses brought forward, of the CTAP, surrendered, used
// or given up, and carried forward, tagged in the CTAP's UK property contexts.
class CCorpTaxSectionPropertyLosses : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionPropertyLosses(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddPropertyLossRows(CCorpTaxReportContext* report);

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcPropertyLosses* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* pre_reform_column_ = nullptr;
    CXBRLTableColumn* post_reform_column_ = nullptr;
    CXBRLTableColumn* amount_column_ = nullptr;
};

// " SUMMARY OF MANAGEMENT EXPENSES": the expenses of the period, group relief, the amount brought forward, what
// was utilised or surrendered, and the amount carried forward, tagged in the management-expenses contexts.
class CCorpTaxSectionManagementExpenses : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionManagementExpenses(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddRows(CCorpTaxReportContext* report);
    void AddCarriedForwardRows(CCorpTaxReportContext* report, const ContextSet* set);

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcManagementExpenses* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* pre_reform_column_ = nullptr;
    CXBRLTableColumn* post_reform_column_ = nullptr;
    CXBRLTableColumn* total_column_ = nullptr;
};

// " SUMMARY OF LOSSES ON INTANGIBLE FIXED ASSETS": the non-trading losses on intangible fixed assets brought
// forward, incurred, utilised, surrendered and carried forward; only the split balances are tagged.
class CCorpTaxSectionIntangibleFixedAssetsLosses : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionIntangibleFixedAssetsLosses(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcIntangibleFixedAssets* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* pre_reform_column_ = nullptr;
    CXBRLTableColumn* post_reform_column_ = nullptr;
    CXBRLTableColumn* total_column_ = nullptr;
};
