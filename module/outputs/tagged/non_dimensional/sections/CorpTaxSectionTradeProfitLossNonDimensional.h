#pragma once
// The trade profit (loss) note of a CTAP of the non-dimensional tagged computation (for a property company, its
// income from UK land and buildings): for the single trade, or for each of the client's trades begun before the
// CTAP's end, the profit per accounts, the items added back, the items deducted, the trade charges and the result;
// for several trades a summary of the net trading profit and the losses. The amounts are tagged with the trade
// computation's element names, which the three name functions give by row code or adjustment code.

#include <cstdint>
#include <string>

#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

class CorpTaxCalcTradeProfitLoss;
struct TradeProfitLossFigures;
struct TradeAdjustmentLine;

class CCorpTaxSectionTradeProfitLossNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionTradeProfitLossNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The main table's columns: description, note, items (M1), block totals (M2), a trade's result (M3), summary (M4).
    enum Column { kDescription = 0, kNote = 1, kM1 = 2, kM2 = 3, kM3 = 4, kM4 = 5 };

    // Row codes of a trade block's tagged rows.
    enum RowCode {
        kTradeName = 0, kProfitPerAccounts = 1, kLeasedCars = 2, kDepreciation = 3, kRemunerationNotPaid = 4,
        kLossOrProfitOnDisposal = 5, kCapitalAllowances = 6, kLoanRelationshipDebits = 7,
        kLoanRelationshipCredits = 8, kRemunerationNowPaid = 9, kFrankedInvestmentIncome = 10, kRentReceivable = 11,
        kResearchDeductionSize37 = 12, kResearchDeduction = 13, kVaccineResearch = 14,
        kLandRemediationEnhanced = 15, kLandRemediationAdjustment = 16, kTradeProfit = 17, kTradeLoss = 18,
        kLossesBroughtForwardUsed = 19, kNetTradingProfit = 20
    };

    // The element of a row code (empty for a code without one), of an added item's adjustment code (1 to 101) and
    // of a deducted item's income type code (through its income category), for a property company or any other
    // client. The report-context forms read the client's kind from the context's copy of the client record.
    static std::string GetTradeTagName(int code, bool propertyCompany);
    static std::string GetAdditionTagName(int code, bool propertyCompany);
    static std::string GetDeductionTagName(int code, bool propertyCompany);
    static std::string GetTradeTagName(int code, const CCorpTaxReportContextNonDimensional& report);
    static std::string GetAdditionTagName(int code, const CCorpTaxReportContextNonDimensional& report);
    static std::string GetDeductionTagName(int code, const CCorpTaxReportContextNonDimensional& report);

private:
    void PrintTradeComputation(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f);
    void PrintProfitPerAccounts(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f);
    void PrintAdditions(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f);
    void PrintDeductions(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f);
    void PrintTradeCharges(CCorpTaxReportContextNonDimensional* report, const TradeProfitLossFigures& f);
    // An added item's row (none for a zero amount); tagged by its code when it has one.
    void PrintAdjustmentItem(CCorpTaxReportContextNonDimensional* report, const std::string& description,
                             double amount, std::int32_t code, std::uint32_t tradeId);
    // A deducted item's row (zero amounts included); `tag` names its element (none when empty).
    void PrintDeductionItem(const TradeAdjustmentLine& line, const std::string& element,
                            const CXBRLAttributes* attributes, std::uint32_t tradeId);

    // The trade's year context (the CTAP's own for the single trade or a trade without contexts), and its tuple.
    const CXBRLContext* GetTradeContext(std::uint32_t tradeId) const;
    const CXBRLTuple* GetTradeTuple(std::uint32_t tradeId) const;

    // A row with the description (none when empty) and, when `noteKey` is not empty, the reference to that note.
    CXBRLTableRow* AddRow(const std::string& description, const std::string& noteKey = {});
    // A row with the amount in the column with the layout; tagged by the row code unless `code` is negative.
    CXBRLDataValue* AddAmountRow(CCorpTaxReportContextNonDimensional* report, const std::string& description,
                                 const std::string& noteKey, int column, double amount,
                                 const CXBRLUsingString& layout, int code, const CXBRLAttributes* attributes,
                                 std::uint32_t tradeId, bool flag = false);

    CTAPReportDataNonDimensional* data_ = nullptr;
    CorpTaxCalcTradeProfitLoss* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* columns_[6] = {};
};
