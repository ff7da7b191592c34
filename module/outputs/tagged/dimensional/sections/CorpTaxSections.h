#pragma once
// The sections of the dimensional tagged computation: the base of every per-CTAP section, the cover sheet, the
// table of contents, the account analysis and the per-CTAP sections in the order the report adds them. A section
// whose content is not part of this version builds nothing, and the framework leaves it out of the document.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "btba/btba010.h"
#include "busobjects/CorpLoan.h"
#include "outputs/tagged/dimensional/ContextSet.h"
#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

// The note key of a CTAP's section: "CTAP" + the CTAP number + "." + the section key ("CTAP2.AnnualProfitsGains").
std::string MakeCTAPNoteKey(CTAPNo ctap, const std::string& sectionKey);

class CCorpTaxReportContext;
class CorpTaxCalcChargesPaid;
class CorpTaxCalcCapitalAllowances;
struct CapitalAllowancesPoolRow;
struct CapitalAllowancesPoolSummary;
class CorpTaxCalcCorporationTax;
class CorpTaxCalcFinancialYears;
class CorpTaxCalcAssociatedCompanies;
class CorpTaxCalcAdvanceCorporationTax;
class CorpTaxCalcTradeProfitLoss;
struct TradeProfitLossFigures;
class CorpTaxCalcLeasedExpensiveCars;
struct LeasedCarScheduleTable;
class CorpTaxCalcDirectorsRemuneration;
class CorpTaxCalcChargeableGains;
class CorpTaxCalcWarnings;
struct CTAPReportData;

// The base of every per-CTAP section, with the steps the sections share: the report context and the CTAP's
// record, the note with its sub-heading and title, the CTAP's company contexts and the cells of a row.
class CCorpTaxSectionCTAP : public CXBRLSection {
public:
    CCorpTaxSectionCTAP(const CCTAPEnumerationSupport& ctap, unsigned flagWord)
        : CXBRLSection(flagWord), ctap_(ctap) {}
    ~CCorpTaxSectionCTAP() override = default;
    void BuildContent(CXBRLReportContext* context) override = 0;
    CTAPNo GetCTAPNo() const { return ctap_.enumVal(); }
    const CCTAPEnumerationSupport& GetCTAP() const { return ctap_; }

protected:
    // The dimensional report context (throws "Invalid report context" for any other) and this CTAP's record.
    static CCorpTaxReportContext* ReportContextOf(CXBRLReportContext* context);
    CTAPReportData* CTAPDataOf(CCorpTaxReportContext* report) const;
    // This CTAP's note key of a section key.
    std::string NoteKey(const std::string& sectionKey) const { return MakeCTAPNoteKey(GetCTAPNo(), sectionKey); }
    // Registers this CTAP's note of the section key, adds the sub-heading (the number followed by `heading`,
    // which begins with a blank) and the title "Note N - " + `title`; returns the number N.
    std::string StartNote(CCorpTaxReportContext* report, const std::string& sectionKey, const std::string& heading,
                          const std::string& title);
    // The period context of this CTAP's company context set for the qualifiers; null when the set holds none.
    const CXBRLContext* CompanyPeriodContext(CCorpTaxReportContext* report,
                                             const QualifierList& qualifiers = NoQualifiers) const;
    // The instant context at this CTAP's end of its company context set; null when the set holds none.
    const CXBRLContext* CompanyEndContext(CCorpTaxReportContext* report) const;

    // Cells of a row. A figure printed with the layout; a note number of this CTAP's section key; a rule.
    static CXBRLDataValue* AddFigure(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout);
    CXBRLDataValue* AddNoteRef(CXBRLTableRow* row, int column, const std::string& sectionKey) const;
    static void AddSingleLineRow(CXBRLTable* table, int column);
    static void AddDoubleLineRow(CXBRLTable* table, int column);

private:
    CCTAPEnumerationSupport ctap_;
};

// Figures compared with zero within the record store's tolerance.
bool IsNil(double amount);
bool IsAboveZero(double amount);
bool IsBelowZero(double amount);

// The cover sheet: names, tax district and reference, the period and the agent (no tags).
class CCorpTaxSectionCoverSheet : public CXBRLSection {
public:
    CCorpTaxSectionCoverSheet() : CXBRLSection(3) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    // The practice-wide option, else the report's own.
    static bool IsAgentDetailsSuppressed(CCorpTaxReportContext* report);
};

// "Contents": the titles of the sections below it that print, each with its page.
class CCorpTaxSectionTableOfContents : public CXBRLSection {
public:
    CCorpTaxSectionTableOfContents() : CXBRLSection(15) {}
    void BuildContent(CXBRLReportContext* context) override;
};

// The account analysis of one CTAP, or of every CTAP (-1): after the sections of every CTAP, one table per expense
// account of the period with the narratives behind it. It prints only; no value is tagged.
class CCorpTaxSectionAccountAnalysis : public CXBRLSection {
public:
    explicit CCorpTaxSectionAccountAnalysis(int ctapNumber) : CXBRLSection(17), ctap_number_(ctapNumber) {}
    void BuildContent(CXBRLReportContext* context) override;
    int GetCTAPNumber() const { return ctap_number_; }

private:
    std::int32_t ctap_number_;
    CXBRLTotalingTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* trade_column_ = nullptr;
    CXBRLTableColumn* amount_column_ = nullptr;
    CXBRLTableColumn* disallowed_column_ = nullptr;
};

#define CTAX_TAGGED_CTAP_SECTION(Name, Flag)                                               \
    class Name : public CCorpTaxSectionCTAP {                                              \
    public:                                                                                \
        static constexpr unsigned kFlagWord = Flag;                                        \
        explicit Name(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, Flag) {} \
        void BuildContent(CXBRLReportContext* context) override;                           \
    };

// The loans to participators note: one row per director and other participant with data (brought forward,
// outstanding at the CTAP's end, repaid within and after nine months, carried forward), their totals, then the
// s455 (or s419) tax with its relief, split at the date the rate changed when the loans straddle it, and the tax due.
class CCorpTaxSectionDirectorLoans : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionDirectorLoans(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // " x " and the rate in percent with one decimal (two when the rate has them) and a decimal point whatever the
    // locale (" x 32.5%", " x 33.75%").
    static std::string RateText(double rate);

private:
    void AddLoansTable(CCorpTaxReportContext* report);
    void AddTaxTable(CCorpTaxReportContext* report);

    counted_ptr<CCorpLoan> loan_;
    CCorpLoanTotals totals_;
};
// The trade profit (loss) note: per trade started before the CTAP ends (or for the single trade) how the trading
// profit or loss follows from the accounts, each adjustment tagged through the section's element maps; the
// exchange-rate note; for several trades their summary. A UK property business gets the same computation under the
// property heading with the property maps.
class CCorpTaxSectionTradeProfitLoss : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionTradeProfitLoss(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, 0) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The element name of a code in each map; empty (untagged) for a code the map lacks.
    std::string GetRowElementName(int key) const;
    std::string GetNonTradingElementName(int code) const;
    std::string GetAdjustmentElementName(int code) const;

    // The columns of the computation table.
    enum Column { kDescription = 0, kNote = 1, kItem = 2, kSubtotal = 3, kResult = 4, kSummary = 5 };

private:
    void FillTradeRowElementMap(std::int32_t taxonomyId);
    void FillPropertyRowElementMap(std::int32_t taxonomyId);
    void FillTradeAdjustmentElementMap(std::int32_t taxonomyId);
    void FillPropertyAdjustmentElementMap(std::int32_t taxonomyId);
    void FillTradeNonTradingElementMap(std::int32_t taxonomyId);
    void FillPropertyNonTradingElementMap(std::int32_t taxonomyId);

    void AddTradeComputation(CCorpTaxReportContext* report, const TradeProfitLossFigures& figures);
    void AddProfitPerAccounts(CCorpTaxReportContext* report, const TradeProfitLossFigures& figures);
    void AddAdditions(CCorpTaxReportContext* report, const TradeProfitLossFigures& figures);
    void AddAdjustmentItem(CCorpTaxReportContext* report, const std::string& description, double amount,
                           std::int32_t code, std::uint32_t tradeId);
    void AddDeductions(CCorpTaxReportContext* report, const TradeProfitLossFigures& figures);
    void AddTradingCharges(CCorpTaxReportContext* report, const TradeProfitLossFigures& figures);
    void AddLossOrProfit(CCorpTaxReportContext* report, const TradeProfitLossFigures& figures);
    void AddMultipleTradesSummary(CCorpTaxReportContext* report);
    void AddExchangeRateNote(CCorpTaxReportContext* report);

    // The context of a trade's tags: the property business's or the trade's period context of this CTAP.
    const CXBRLContext* TagContext(CCorpTaxReportContext* report, std::uint32_t tradeId) const;
    bool IsPropertyBusiness(const CCorpTaxReportContext* report) const;
    // An amount in a column with its layout, tagged with `element` (untagged when it is empty).
    CXBRLDataValue* AddAmount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout,
                              const std::string& element, const CXBRLAttributes* attributes,
                              const CXBRLContext* context, bool flag = false);
    CXBRLTableRow* AddLabelRow(const std::string& label);

    std::map<int, std::string> row_names_;
    std::map<int, std::string> non_trading_names_;
    std::map<int, std::string> adjustment_names_;
    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcTradeProfitLoss* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* columns_[6] = {};
};
// The schedule of leased expensive cars: per trade with cars a block headed by the trade's name, then the block of
// the cars not tied to a trade; each car with the working of its restriction and the disallowed amount, and the
// block's total. Nothing of it is tagged.
class CCorpTaxSectionLeasedExpensiveCars : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionLeasedExpensiveCars(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, 0) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddLeasedCarsBlock(const LeasedCarScheduleTable& block);

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcLeasedExpensiveCars* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* car_column_ = nullptr;
    CXBRLTableColumn* band_column_ = nullptr;
    CXBRLTableColumn* amount_column_ = nullptr;
};
// The capital allowances note: per trade (or for the single trade) the pool table, the items scrapped and the 100%
// allowances, the hybrid rate calculation and, for the single trade, the allowances summary and the net allowances;
// then the trades summary of a CTAP with several trades, the AIA limit narrative and the schedule's note line.
class CCorpTaxSectionCapitalAllowances : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionCapitalAllowances(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, 0) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The element name of the chosen table for a row key; empty (untagged) before one is chosen or for a key it
    // lacks.
    std::string GetElementName(int key) const;

private:
    void AddPoolSummary(CCorpTaxReportContext* report, const CapitalAllowancesPoolSummary& summary);
    void AddPoolTable(CCorpTaxReportContext* report, const CapitalAllowancesPoolSummary& summary);
    void AddHundredPercentAllowances(CCorpTaxReportContext* report, const CapitalAllowancesPoolSummary& summary);
    void AddHybridRateCalculation(CCorpTaxReportContext* report, const CapitalAllowancesPoolSummary& summary);
    void AddAllowancesSummary(CCorpTaxReportContext* report, const CapitalAllowancesPoolSummary& summary);
    void AddNetAllowances(CCorpTaxReportContext* report, const CapitalAllowancesPoolSummary& summary);
    void AddTradesSummary(CCorpTaxReportContext* report);
    void AddAIALimitCalculation(CCorpTaxReportContext* report);
    void AddNoteText(CCorpTaxReportContext* report);
    // A pool row of the table: the label and seven amounts, each tagged with the name of its key (0: untagged). The
    // written-down values are instants: the one brought forward is stated at the period's start (the set's
    // brought-forward context), the one carried forward at its end, the movements in the period context.
    void AddPoolRow(CCorpTaxReportContext* report, const std::string& label, const CapitalAllowancesPoolRow& row,
                    const int (&keys)[7], const ContextSet* set);

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcCapitalAllowances* calculator_ = nullptr;
    const std::map<int, std::string>* element_names_ = nullptr;
    CXBRLTable* pool_table_ = nullptr;
    CXBRLTableColumn* pool_columns_[8] = {};
    CXBRLTable* work_table_ = nullptr;
    CXBRLTableColumn* work_columns_[6] = {};
    CXBRLTable* trades_table_ = nullptr;
    CXBRLTableColumn* trades_columns_[9] = {};
};
// The structures and buildings allowance note: per trade (or for the single trade) one row per structure or
// building with its dates, expenditure, written-down values and allowances, and the trade's totals; for the single
// trade the CTAP's writing-down allowance follows. Tagged from taxonomy id 35 on, in each building's own contexts.
class StructuresAndBuildingsAllowanceData;
class CCorpTaxSectionStructuresAndBuildingsAllowance : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionStructuresAndBuildingsAllowance(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void BuildTradeTable(CCorpTaxReportContext* report, std::uint32_t tradeId, const std::string& tradeName);
    void BuildSingleTradeTotal(CCorpTaxReportContext* report);

    CTAPReportData* ctap_data_ = nullptr;
    StructuresAndBuildingsAllowanceData* data_ = nullptr;
};
// The directors' remuneration note: per director the remuneration voted, brought forward unpaid, now paid, unpaid
// this year and carried forward, with the totals when there are several. Only the totals are numbers; nothing is
// tagged.
class CCorpTaxSectionDirectorsRemuneration : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionDirectorsRemuneration(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, 0) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The text of a director's amount: whole pounds right-justified in twelve places, "          -" for a zero.
    static std::string FormatDirectorAmount(double amount);

private:
    void AddDirectorsLines();

    CTAPReportData* ctap_data_ = nullptr;
    CorpTaxCalcDirectorsRemuneration* calculator_ = nullptr;
    CXBRLTable* figures_table_ = nullptr;
    CXBRLTableColumn* figures_columns_[6] = {};
    CXBRLTable* heading_table_ = nullptr;
    CXBRLTableColumn* heading_columns_[2] = {};
    CXBRLTable* period_table_ = nullptr;
    CXBRLTableColumn* period_column_ = nullptr;
};
// The user's notes of the CTAP: one row per stored line and, except under the oldest taxonomy, the whole text as
// one hidden text fact.
class CCorpTaxSectionNotes : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 1;
    explicit CCorpTaxSectionNotes(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddNoteLines(CCorpTaxReportContext* report);

    CTAPReportData* data_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* text_column_ = nullptr;
};
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionProfitGain, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionInvestmentIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionIntraGroupIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionLandBuildingsIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionOverseasIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionUnfrankedIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionOtherIncome, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionOtherLosses, 0)
// The chargeable gains note: a small untagged table of the totals the computation holds, or else the capital-assets
// module's own report, tagged by the module through ChargeableGainContextCallback and printed into the fragment
// "ChargeableGains".
class CCorpTaxSectionChargeableGains : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 1;
    explicit CCorpTaxSectionChargeableGains(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override;
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddTotalsTable();
    // One call into the capital-assets module for the pass (1 building, 0 printing).
    void CallCapitalAssetsModule(CCorpTaxReportContext* report, int pass);

    CTAPReportData* data_ = nullptr;
    CorpTaxCalcChargeableGains* calculator_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_ = nullptr;
    CXBRLTableColumn* inner_ = nullptr;
    CXBRLTableColumn* subtotal_ = nullptr;
    CXBRLTableColumn* net_ = nullptr;
};

// The report context and CTAP number of the call into the capital-assets module in progress: null and -1 outside
// a call.
extern CCorpTaxReportContext* g_ChargeableGainsReportContext;
extern std::int32_t g_ChargeableGainsCTAPNo;
// The capital-assets module's question for the context of a gain (kind 0 brought forward, 1 period, 2 carried
// forward): that context's id, and its instance id made when one is given. Outside a call into the module, or for
// another kind, the text it last gave (empty at first). The text stays valid until its next call.
const char* ChargeableGainContextCallback(int kind, int assetType, int gainNumber, const char* gainKey,
                                          const char* instanceId);
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionIntangibleFixedAssetsNonTradingGains, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeductionsTradeProfits, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeductionsNonTradeProfits, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionDeductionsAndReliefs, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionAnnualProfitsGains, 0)
// The charges paid note: the donations by kind with their totals, then the charges brought forward, arising,
// utilised, surrendered and carried forward, per trade for a client with several.
class CCorpTaxSectionChargesPaid : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionChargesPaid(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, 0) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddDonations(CCorpTaxReportContext* report, const CorpTaxCalcChargesPaid& calc, CXBRLTable* table);
    // Lists the non-zero charge rows of the kind; how many were listed.
    static int AddChargeRowsOfKind(const CorpTaxCalcChargesPaid& calc, CXBRLTable* table, std::int32_t kind);
    void AddChargesTable(CCorpTaxReportContext* report, const CorpTaxCalcChargesPaid& calc);
    void AddTradeChargesTable(CCorpTaxReportContext* report, const CorpTaxCalcChargesPaid& calc);
};
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionTaxReliefsAndDeductions, 0)
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionAdvanceCorporationTax, 0)
// The note of the CTAP's non-corporate distributions: the non-corporate distributions module prints its memo into
// the fragment "NonCorporateDistributions".
class CCorpTaxSectionNonCorporateDistributions : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionNonCorporateDistributions(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override;
    void BuildContent(CXBRLReportContext* context) override;
};
// The controlled foreign companies note: one row per company with its territory, exemption, percentage and the
// amounts of its charge, the totals, and the notes of the companies that claim the other exemption. Tagged from
// taxonomy id 34 on, in each company's own contexts.
class ControlledForeignCompaniesData;
class CCorpTaxSectionControlledForeignCompanies : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionControlledForeignCompanies(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The percentage cut to a whole number towards zero, then "%" ("12%" for 12.9, "0%" for -0.5).
    static std::string PercentageText(double percentage);

private:
    void BuildCompaniesTable(CCorpTaxReportContext* report);
    void BuildOtherExemptionTable(CCorpTaxReportContext* report);

    CTAPReportData* ctap_data_ = nullptr;
    ControlledForeignCompaniesData* data_ = nullptr;
};
// The losses deduction allowance note: the calculation of the restriction on losses brought forward, in columns of
// trading profit, non-trading profit, chargeable gains (when used) and total, split at the losses reform for a CTAP
// that straddles it; or, without a relief allocation, the statement of the deduction allowance.
class LossesDeductionAllowanceReportData;
class CCorpTaxSectionLossesDeductionAllowance : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionLossesDeductionAllowance(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;
    // True when the CTAP used a kind of loss that enters the allowance.
    bool HasLossesToReport(CXBRLReportContext* context);

    // The values of one added row, null where not added.
    struct LossRowValues {
        CXBRLDataValue* total = nullptr;
        CXBRLDataValue* chargeableGains = nullptr;
        CXBRLDataValue* nonTrading = nullptr;
        CXBRLDataValue* trading = nullptr;
    };

private:
    struct Item;
    LossRowValues AddLossRow(const Item& item, bool negate, bool underline);
    CXBRLDataValue* AddStatementRow(CCorpTaxReportContext* report, const Item& item);
    void SetupLossRestrictionContexts(const ContextSet* set);
    void TagPreReformValues(CCorpTaxReportContext* report, const LossRowValues& values, const char* element);
    void TagPostReformValues(CCorpTaxReportContext* report, const LossRowValues& values, const char* element);
    void AddPreReformProfits(CCorpTaxReportContext* report);
    void BuildRestrictionCalculation(CCorpTaxReportContext* report);
    void BuildStatement(CCorpTaxReportContext* report);
    // The place of one of the table's columns in its rows.
    int Column(const CXBRLTableColumn* column) const;

    CTAPReportData* ctap_data_ = nullptr;
    LossesDeductionAllowanceReportData* data_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_ = nullptr;
    CXBRLTableColumn* trading_ = nullptr;
    CXBRLTableColumn* nonTrading_ = nullptr;
    CXBRLTableColumn* chargeableGains_ = nullptr;
    CXBRLTableColumn* total_ = nullptr;
    const CXBRLContext* preTrade_ = nullptr;
    const CXBRLContext* preNonTrade_ = nullptr;
    const CXBRLContext* pre_ = nullptr;
    const CXBRLContext* postTrade_ = nullptr;
    const CXBRLContext* postNonTrade_ = nullptr;
    const CXBRLContext* postChargeableGain_ = nullptr;
    const CXBRLContext* post_ = nullptr;
};
// The warnings note: fixed-asset additions that disagree with the accounts, the non-corporate distributions
// module's warnings (printed into the fragment "NonCorporateDistributionsWarnings") and accounts without an expense
// or income type. Nothing is tagged.
class CCorpTaxSectionWarnings : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 1;
    explicit CCorpTaxSectionWarnings(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override;
    void BuildContent(CXBRLReportContext* context) override;

private:
    CTAPReportData* data_ = nullptr;
    CorpTaxCalcWarnings* warnings_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* columns_[4] = {};
};
CTAX_TAGGED_CTAP_SECTION(CCorpTaxSectionAboveTheLine, 0)

#undef CTAX_TAGGED_CTAP_SECTION

#include "outputs/tagged/dimensional/sections/LossesSections.h"

// The note " BUILDING ALLOWANCES" of a CTAP: the buildings-allowance module prints it into an embedded fragment
// "BuildAllow" when the framework renders the section, with the note's heading and the id of the context of its
// tags. Nothing when the trade computation is suppressed, when the result record holds building figures of its
// own (the trade computation shows them) or when the trade has no building allowances.
class CCorpTaxSectionBuildingAllowances : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 3;
    explicit CCorpTaxSectionBuildingAllowances(const CCTAPEnumerationSupport& ctap);
    void PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) override;
    void BuildContent(CXBRLReportContext* context) override;
    const BTBA_REPORT_PARAMETERS& GetReportParameters() const { return parameters_; }
    const std::string& GetHeadingText() const { return heading_; }
    const std::string& GetContextIdText() const { return context_id_; }

private:
    BTBA_REPORT_PARAMETERS parameters_{};
    RP_SESSIONDATA session_{};
    std::string heading_;
    std::string context_id_;
};

// The corporation tax chargeable note, second section of every CTAP: the franked investment income the profit
// limits take in, the associated (or 51% group) companies, one block per financial year with the profit, rate and
// tax of each line and any marginal relief, and the CTAP's corporation tax chargeable.
class CCorpTaxSectionCorporationTaxChargeable : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionCorporationTaxChargeable(const CCTAPEnumerationSupport& ctap)
        : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddFinancialYearFacts(CCorpTaxReportContext* report);
    void AddSingleYearFrankedInvestmentIncomeRows(CCorpTaxReportContext* report);
    void AddTwoYearFrankedInvestmentIncomeRows(CCorpTaxReportContext* report);
    void AddAssociatedCompaniesRows(CCorpTaxReportContext* report);
    void AddGroupAndAssociatedCompaniesRows(CCorpTaxReportContext* report);
    // The block of the financial year of `index` (0 or 1): its year and days, rate lines and marginal relief.
    void AddFinancialYearBlock(CCorpTaxReportContext* report, int index);
    void AddRateLines(CCorpTaxReportContext* report, int index);
    void AddMarginalReliefLines(CCorpTaxReportContext* report, int index);
    void AddS13Lines(CCorpTaxReportContext* report);
    void AddNCDLines();
    // The amount column of a financial year: its own when two years are reported, else the last.
    int FinancialYearColumn(int index) const;
    bool StartsBeforeLegislationDate() const;

    CTAPReportData* data_ = nullptr;
    CorpTaxCalcCorporationTax* corporation_tax_ = nullptr;
    CorpTaxCalcFinancialYears* financial_years_ = nullptr;
    CorpTaxCalcAssociatedCompanies* associated_companies_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_ = nullptr;
    CXBRLTableColumn* rate_ = nullptr;
    CXBRLTableColumn* amount3_ = nullptr;
    CXBRLTableColumn* amount4_ = nullptr;
    CXBRLTableColumn* amount5_ = nullptr;
};

// The shadow ACT calculation note: shadow ACT brought forward, brought back and treated as paid, what is available
// for set off, utilised and carried forward. Nothing of it is tagged.
class CCorpTaxSectionShadowACTCalc : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionShadowACTCalc(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

private:
    void AddRows(CCorpTaxReportContext* report);

    CTAPReportData* data_ = nullptr;
    CorpTaxCalcAdvanceCorporationTax* act_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* column1_ = nullptr;
    CXBRLTableColumn* column2_ = nullptr;
    CXBRLTableColumn* column3_ = nullptr;
    CXBRLTableColumn* column4_ = nullptr;
};

// The corporation tax summary, first section of every CTAP: from the income to the tax payable or repayable, with
// a note reference beside each figure another section details. It registers no note of its own.
class CCorpTaxSectionSummary : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 3;
    explicit CCorpTaxSectionSummary(const CCTAPEnumerationSupport& ctap) : CCorpTaxSectionCTAP(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The columns of the summary's table.
    enum Column { kDescription = 0, kNote = 1, kLeft = 2, kMiddle = 3, kRight = 4 };

    // Caption 614 (s455 CTA 2010) for a CTAP starting on or after legislation date 95, else caption 256.
    static std::string GetLoansToParticipatorsCaption(long ctapStart);
    // True when the practice-wide options or the report's options suppress the payment due dates.
    static bool IsPaymentDueDateSuppressed(CCorpTaxReportContext* report);
    // The caption followed, unless suppressed and only when there are payments, by "\ndue by <d Month yyyy>" of the
    // first payment (payment kind 2) or " due:" (kind 3).
    static std::string MakeTaxDueLabel(const CTAPReportData& data, const std::string& caption, bool suppressed);

private:
    void AddIncomeRows(CCorpTaxReportContext* report);
    void AddProfitRows(CCorpTaxReportContext* report);
    void AddCorporationTaxRows(CCorpTaxReportContext* report);
    void AddOtherTaxRows(CCorpTaxReportContext* report);
    void AddIncomeTaxRows(CCorpTaxReportContext* report);
    void AddTaxCreditRows(CCorpTaxReportContext* report);
    void AddTaxDueRows(CCorpTaxReportContext* report);
    void AddTaxPayableRows(CCorpTaxReportContext* report);
    void AddTaxRepayableRows(CCorpTaxReportContext* report);
    void AddQuarterlyInstalmentRows(CCorpTaxReportContext* report);

    // A row with a label (bold when asked) and, when `column` is not negative, a figure printed with the layout.
    CXBRLTableRow* AddRow(const std::string& label, bool bold = false);
    CXBRLDataValue* AddAmountRow(const std::string& label, int column, double amount, const CXBRLUsingString& layout,
                                 bool bold = false);

    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_ = nullptr;
    CXBRLTableColumn* note_ = nullptr;
    CXBRLTableColumn* left_ = nullptr;
    CXBRLTableColumn* middle_ = nullptr;
    CXBRLTableColumn* right_ = nullptr;
};

// The group relief notes: kind 1 claims, 2 surrenders, 3 claims to EUFT, 4 amounts of EUFT surrendered. Each
// prints the CTAP's record of its kind: the claims tables of the current year and, for kinds 1 and 2, of losses
// brought forward, each followed for kinds 1 and 2 by the analysis of the losses surrendered by type of loss.
// The group and consortium report ignores the computation option that suppresses group relief.
class GroupReliefData;
class CCorpTaxSectionGroupRelief : public CCorpTaxSectionCTAP {
public:
    static constexpr unsigned kFlagWord = 0;
    CCorpTaxSectionGroupRelief(const CCTAPEnumerationSupport& ctap, int kind, bool ignoreSuppressOption)
        : CCorpTaxSectionCTAP(ctap, kFlagWord), kind_(kind), IgnoreSuppressOption(ignoreSuppressOption) {}
    void BuildContent(CXBRLReportContext* context) override;
    int GetKind() const { return kind_; }
    bool IgnoresSuppressOption() const { return IgnoreSuppressOption; }

    void BuildCurrentYearClaimsTable(CXBRLReportContext* context);
    void BuildBroughtForwardClaimsTable(CXBRLReportContext* context);
    void BuildCurrentYearAnalysisTable(CXBRLReportContext* context);
    void BuildBroughtForwardAnalysisTable(CXBRLReportContext* context);

private:
    void BuildClaimsTable(CCorpTaxReportContext* report, bool currentYear);

    CTAPReportData* ctap_data_ = nullptr;
    GroupReliefData* record_ = nullptr;
    int kind_;
    bool IgnoreSuppressOption;
};
