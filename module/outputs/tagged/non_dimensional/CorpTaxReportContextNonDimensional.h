#pragma once
// The report context of the non-dimensional tagged computation (and of the group-and-consortium and loans reports
// that share it): its own copy of the client record, the company's identity (entity, tax district and reference),
// units, attribute sets and hidden facts, the company's and the trades' contexts, the computation options, the
// client's trades, each CTAP's record of calculators, and the page header and footer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/BusinessSize.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

// The CTAP number of the return whose computation is being generated for filing; -1 while no return is prepared.
extern std::int32_t g_ReturnCTAPNo;

// The element, instance-id prefix and suffixes of the contexts and tuples of this family.
inline constexpr const char* kTradingProfitsTupleElement = "TradingProfitsIndividualTrade";
inline constexpr const char* kTradingProfitsTuplePrefix = "TradingProfits";
inline constexpr const char* kCompanyEntityId = "CorpTax";

class CCorpTaxReportContextNonDimensional : public CXBRLReportContext {
public:
    using Trade = Orba::Tax::DAL::Wrappers::CMultipleTrade;
    using TradeAllocation = Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

    // Copies the client record, loads the options, sets up the company's entity, contexts, units, attribute sets
    // and hidden facts. `chosenCTAPCode` 6, 7, 13, 14, or 0 for every CTAP of the period.
    CCorpTaxReportContextNonDimensional(const G_CURRENCY* client, std::int32_t chosenCTAPCode);
    // Releases every CTAP's record, then the attribute sets.
    ~CCorpTaxReportContextNonDimensional() override;

    int GetQuery() const override { return 2; }
    // Nothing on the cover sheet; otherwise the heading lines of the report's (or the section's CTAP's) dates.
    int PrintPageHeader() override;
    // Nothing on the cover sheet; otherwise "continued" while the section goes on.
    int PrintPageFooter() override;

    // The context as this family's; throws InvalidReportContext ("Invalid report context") for any other.
    static CCorpTaxReportContextNonDimensional* GetReportContext(CXBRLReportContext* context);

    // Builds the CTAP's record: its contexts, tuples and calculators. False, with nothing changed, when the CTAP is
    // not in the period, is not trading while non-trading CTAPs are suppressed, or has no return record (an error
    // is logged for the last).
    [[nodiscard]] bool CollectCTAPData(CTAPNo ctap);
    // The CTAP's record; a CTAP never collected gets an all-null record.
    CTAPReportDataNonDimensional& GetCTAPData(CTAPNo ctap);
    // True when the CTAP's record was built by CollectCTAPData.
    bool IsCTAPCollected(CTAPNo ctap) const;

    // The first collected CTAP's start and the last collected CTAP's end; the client record's period without any.
    long GetReportStartDate() const;
    long GetReportEndDate() const;
    // (days of the CTAP, total days of the period's CTAPs), counting trading CTAPs only unless `everyCTAP`.
    std::pair<long, long> GetCTAPDayCounts(CTAPNo ctap, bool everyCTAP) const;
    // The trades, in list order, that overlap the CTAP (none for a CTAP not in the period or not trading).
    std::vector<Trade> GetTradesInCTAP(CTAPNo ctap) const;
    // The trade with the multiple-trade id; null for none.
    const Trade* FindTrade(long tradeId) const;

    // Money cells: the amount with the whole-pound layout, tagged with MoneyAttributes when an element is named;
    // a zero is " - ", tagged with DashAttributes, or (no element) marked as a filler that may be left out.
    CXBRLDataValue* CreateMoneyValue(double amount, const std::string& element, const CXBRLContext* context,
                                     const CXBRLTuple* tuple, bool flag);
    // The same with "£" before a non-zero amount; an untagged zero is not marked.
    CXBRLDataValue* CreatePoundMoneyValue(double amount, const std::string& element, const CXBRLContext* context,
                                          const CXBRLTuple* tuple, bool flag);
    // The plus-sign set for an amount below zero, else the minus-sign set.
    const CXBRLAttributes* GetSignedMoneyAttributes(double amount) const;

    // The start and end of the period for which the return is required, as hidden facts.
    void AddPeriodHiddenTags();

    // The three contexts of a date range on an entity; ids "bfwd_" + base, "cfwd_" + base and base, where base is
    // "FY_" + the year of the client record's period end + `suffix`.
    YearContextsNonDimensional CreateYearContexts(long start, long end, const std::string& suffix,
                                                  const CXBRLEntity* entity);
    // The CTAP's contexts, trade contexts and tuples (slots 2 to 6 of its record).
    void CreateTradeContexts(CTAPReportDataNonDimensional& data, CTAPNo ctap);

    // The report period (the return record's, or the CTAPs' when the period has several).
    long GetReportPeriodStart() const { return ReportPeriodStart; }
    long GetReportPeriodEnd() const { return ReportPeriodEnd; }
    // True when the period holds more than one CTAP.
    bool PeriodHasSeveralCTAPs() const;
    // The CTAP of the client record's period; null for none.
    CCTAP* FindCTAP(CTAPNo ctap) const;

    // Attribute sets (owned).
    std::unique_ptr<CXBRLAttributes> MoneyAttributes;
    std::unique_ptr<CXBRLAttributes> PlusSignAttributes;
    std::unique_ptr<CXBRLAttributes> MinusSignAttributes;
    std::unique_ptr<CXBRLAttributes> DashAttributes;
    std::unique_ptr<CXBRLAttributes> DateAttributes;
    std::unique_ptr<CXBRLAttributes> PercentAttributes;
    std::unique_ptr<CXBRLAttributes> IntegerAttributes;
    // The company's contexts over the report period.
    CXBRLContext* BroughtForwardContext = nullptr;
    CXBRLContext* CarriedForwardContext = nullptr;
    CXBRLContext* YearContext = nullptr;
    G_CURRENCY ClientRecord{};
    CCorpTaxComputationOptionsModel OptionsModel;
    CXBRLEntity* CompanyEntity = nullptr;
    CXBRLUnit* PoundUnit = nullptr;
    CXBRLUnit* PercentUnit = nullptr;
    CXBRLUnit* IntegerUnit = nullptr;
    std::vector<Trade> Trades;
    std::vector<TradeAllocation> TradeAllocations;
    std::map<std::int32_t, CXBRLEntity*> TradeEntities;
    TradeYearContextMap CompanyTradeContexts;
    std::map<std::int32_t, CTAPReportDataNonDimensional> CTAPData;
    counted_ptr<CBusinessSize> BusinessSize;
    AccountsExpenseTotalsSource AccountsExpenses;
    std::int32_t ChosenCTAPCode;
    CTAPWarningFlags ReportFlags;

    // The company's details as the hidden facts give them.
    std::string CompanyName = "Unknown";
    std::string RegistrationNumber = "Unknown";
    std::string TaxDistrict = "000";
    std::string TaxReference = "9999999999";
    long ReportPeriodStart = 0;
    long ReportPeriodEnd = 0;

private:
    void SetupEntityAndUnits();
    void LoadCompanyDetails();
    void SetupReportPeriod();
    void SetupTrades();
    void SetupUnitsAndAttributes();
    void AddCompanyHiddenTags();
    // The trade's context suffix: "_Trade" + its visible id.
    static std::string TradeSuffix(const Trade& trade);
};
