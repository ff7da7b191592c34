#pragma once
// The report context of the dimensional tagged computation and of the reports that share it: a copy of the client
// record, the company's entity details, the computation options, the client's trades, each CTAP's report data,
// the context sets, the units and attribute sets and the report's hidden facts; the page header and footer, the
// type-safe cast the sections use, the money cells and a few date and trade queries.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/BusinessSize.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/ContextSet.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

inline constexpr const char* kProductionSoftwareVersion = "21.1.0.652";
inline constexpr const char* kInvalidReportContext = "Invalid report context";

// The failed cast of a report context.
class InvalidReportContext : public std::runtime_error {
public:
    InvalidReportContext() : std::runtime_error(kInvalidReportContext) {}
};

class CCorpTaxReportContext : public CXBRLReportContext {
public:
    using Trade = Orba::Tax::DAL::Wrappers::CMultipleTrade;
    using TradeAllocation = Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

    // Report types handed to the page header.
    static constexpr int kReportComputation = 0;
    static constexpr int kReportCapitalAllowances = 7;
    static constexpr int kReportLoansToParticipators = 12;
    static constexpr int kReportGroupAndConsortium = 13;
    static constexpr int kReportStructuresAndBuildings = 21;

    // Copies the client record and loads the entity details; `chosenCTAPCode` 6, 7, 13, 14 or 0 for every CTAP.
    CCorpTaxReportContext(G_CURRENCY* client, int reportType, long chosenCTAPCode);
    // Releases every CTAP's record; the current taxonomy goes back to none (0).
    ~CCorpTaxReportContext() override;

    int GetQuery() const override { return 2; }
    int PrintPageHeader() override;
    int PrintPageFooter() override;

    // The context as this report's context; throws InvalidReportContext ("Invalid report context") otherwise.
    static CCorpTaxReportContext* GetReportContext(CXBRLReportContext* context);

    // The current taxonomy (process-wide; one dimensional report at a time).
    static void SetTaxonomyForDate(long date);
    static std::string GetTaxonomyName(long date);
    static std::string GetSchemaLocation(long date);
    static std::int32_t GetTaxonomyId();
    // Puts the current taxonomy back to none (tests, and the end of a report).
    static void ResetTaxonomyId();
    // Makes a registered taxonomy current by its id (a test of a taxonomy that no date selects).
    static void SetTaxonomyId(std::int32_t id);

    // The CTAP's record; a CTAP never collected gets an empty record.
    CTAPReportData* GetCTAPData(CTAPNo ctap);
    // Builds the CTAP's record of calculators. False when the CTAP is not in the period, or is not trading while
    // non-trading CTAPs are suppressed.
    [[nodiscard]] bool CollectCTAPData(const CCTAPEnumerationSupport& ctap);
    // The per-CTAP start (units, attribute sets, hidden facts) and the report end.
    void BeginCTAP(CTAPNo ctap);
    void EndCTAPs();

    // Money cells: " - " for a zero, else the whole amount; tagged when an element name is given.
    CXBRLDataValue* CreateMoneyValue(double amount, const std::string& element, const CXBRLContext* context,
                                     const CXBRLTuple* tuple, bool flag);
    CXBRLDataValue* CreateMoneyValueWithPound(double amount, const std::string& element, const CXBRLContext* context,
                                              const CXBRLTuple* tuple, bool flag);
    // The plus-sign set for a value below zero, else the minus-sign set.
    const CXBRLAttributes* GetSignedMoneyAttributes(double value) const;

    long GetReturnPeriodStart() const;
    long GetReturnPeriodEnd() const;
    // Nothing is written for CTAP -1 or a CTAP not in the period.
    void GetCTAPDates(std::int32_t ctap, fpw_DATE_VALUE& start, fpw_DATE_VALUE& end) const;
    // (days of the CTAP when counted, total days of the counted CTAPs).
    std::pair<long, long> GetCTAPDays(std::int32_t ctap, bool includeNonTrading) const;
    std::vector<Trade> GetTradesForCTAP(std::int32_t ctap) const;
    const Trade* FindTrade(long multipleTradeId) const;
    bool HasMultipleTradesInCTAP(std::int32_t ctap) const;

    // The context sets of the hypercubes, for a CTAP (or -1, the report as a whole) and the members a hypercube
    // is keyed by; made on the first request and found again by the numbers of the request. Null when no set can
    // be made. A trade number above 0 must name a trade of the client.
    ContextSet* GetCompanyInformationContextSet(std::int32_t ctap);
    ContextSet* GetCompanyContextSet(std::int32_t ctap);
    ContextSet* GetUKTradeContextSet(std::int32_t ctap, std::int32_t trade);
    ContextSet* GetUKPropertyContextSet(std::int32_t ctap);
    ContextSet* GetManagementExpensesContextSet(std::int32_t ctap);
    ContextSet* GetChargeableGainsContextSet(std::int32_t ctap, std::int32_t gain, std::int32_t assetType,
                                             const std::string& disposal);
    ContextSet* GetLoansToParticipatorsContextSet(std::int32_t ctap, std::int32_t loan,
                                                  const std::string& participator);
    ContextSet* GetLossRestrictionCalculationContextSet(std::int32_t ctap);
    ContextSet* GetControlledForeignCompaniesContextSet(std::int32_t ctap, std::int32_t cfc,
                                                        const std::string& cfcName, const std::string& country);
    ContextSet* GetStructuresAndBuildingsAllowanceContextSet(std::int32_t ctap, std::int32_t building,
                                                             const std::string& buildingText, std::int32_t trade);
    ContextSet* GetContextSet(const CTAPContextKey& key);
    // The sequence number of the key among the keys of its kind (1 for the first).
    std::int32_t GetContextSetSequence(const CTAPContextKey& key);
    // The company name for a trade number below 1, else the name of the client's trade; empty for no such trade.
    std::string GetTradeName(std::int32_t trade) const;
    // The set of a hypercube request named by `suffix`, over the dates; null for a kind without contexts.
    std::unique_ptr<ContextSet> CreateContextSet(const CTAPContextKey& key, const std::string& suffix,
                                                 const fpw_DATE_VALUE& start, const fpw_DATE_VALUE& end);
    // The company's contexts of the dates without dimensions; null unless all three could be made.
    std::unique_ptr<ContextSet> CreateYearContexts(const fpw_DATE_VALUE& start, const fpw_DATE_VALUE& end);
    // Entities: the company under the registry's scheme, with no segment or with the members of one hypercube.
    CXBRLEntity* CreatePlainEntity(const std::string& name);
    CXBRLEntity* CreateHypercubeEntity(const std::string& contextName, const CTAPContextKey& key,
                                       const QualifierList& qualifiers);
    // Units, number formats and attribute sets of the report.
    void SetupUnitsAndFormats();
    bool IsPartnerInAFirm() const;

    // Hidden facts.
    void AddSoftwareHiddenTags(std::int32_t ctap);
    void AddCompanyHiddenTags(std::int32_t ctap);
    void AddReturnPeriodHiddenTags(std::int32_t ctap);
    void AddPeriodOfAccountStartTag(std::int32_t ctap);
    void AddPeriodOfAccountEndTag(std::int32_t ctap);

    // Attribute sets (owned; null until SetupUnitsAndFormats makes them).
    std::unique_ptr<CXBRLAttributes> MoneyAttributes;
    std::unique_ptr<CXBRLAttributes> MoneyPlusSignAttributes;
    std::unique_ptr<CXBRLAttributes> MoneyMinusSignAttributes;
    std::unique_ptr<CXBRLAttributes> MoneyDashAttributes;
    std::unique_ptr<CXBRLAttributes> DateAttributes;
    std::unique_ptr<CXBRLAttributes> PercentAttributes;
    std::unique_ptr<CXBRLAttributes> IntegerAttributes;
    std::unique_ptr<CXBRLAttributes> BooleanTrueAttributes;
    std::unique_ptr<CXBRLAttributes> BooleanFalseAttributes;
    // Sequence numbers of the context-set requests.
    std::map<CTAPContextKey, std::int32_t> ContextSetSequences;
    // Context sets by (hypercube kind, sequence number); owned.
    std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<ContextSet>> ContextSets;
    bool UseCTAPSuffix = false;
    std::string CompanyNameValue = "Unknown";
    std::string RegistrationNumberValue = "Unknown";
    std::string TaxDistrictValue = "000";
    std::string TaxReferenceValue = "9999999999";
    fpw_DATE_VALUE CurrentStartDate{};
    fpw_DATE_VALUE CurrentEndDate{};
    std::int32_t FirstCTAPNumber = -1;
    std::int32_t LastCTAPNumber = -1;
    G_CURRENCY ClientRecordCopy{};
    CCorpTaxComputationOptionsModel OptionsModel;
    CXBRLUnit* GBPUnit = nullptr;
    CXBRLUnit* PercentUnit = nullptr;
    CXBRLUnit* IntegerUnit = nullptr;
    std::vector<Trade> Trades;
    std::vector<TradeAllocation> TradeAllocations;
    std::map<std::int32_t, CTAPReportData> CTAPDataMap;
    counted_ptr<CBusinessSize> BusinessSize;
    AccountsExpenseTotalsSource AccountsExpenses;
    std::int32_t ChosenCTAPCode;
    int ReportType;
    CTAPWarningFlags WarningFlags;

private:
    void LoadEntityDetails();
    // The set the company, return-period and period-of-account facts of a CTAP go to.
    ContextSet* FactSet(std::int32_t ctap);
    bool PeriodHasSeveralCTAPs() const;
    const CCTAP* FindCTAP(std::int32_t ctap) const;
};
