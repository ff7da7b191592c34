/*
 * Sets up the entities, contexts, units and hidden facts that a company's tagged computation
 * refers to, and answers questions about its CTAPs and trades. The constructor does the
 * company-wide setup from its copy of the client record; CTAP records join the CTAPData map later,
 * when CollectCTAPData fills one and calls CreateTradeContexts for it. Report dates and the hidden
 * period facts are read from that map, so they depend on which CTAPs have been collected by then.
 * Contexts are shared as plain pointers between this object and the CTAP records, while the
 * records' maps and calculators are freed by the destructor.
 */
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

#include <algorithm>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "sharedtypes/dates.h"
#include "outputs/tagged/ReportContextSupport.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"

// The CTAP whose dates AddPeriodHiddenTags tags; -1 stands for no particular one. It is compared
// with the keys of CTAPData, which are CTAP numbers, and not with the code form kept in
// ChosenCTAPCode.
std::int32_t g_ReturnCTAPNo = -1;

// ---- Construction and destruction -------------------------------------------------------------------------------

CCorpTaxReportContextNonDimensional::CCorpTaxReportContextNonDimensional(const G_CURRENCY* client,
                                                                         std::int32_t chosenCTAPCode)
    : OptionsModel(client != nullptr ? client->client_no : 0, client != nullptr ? client->period_id : 0, 0),
      AccountsExpenses(client != nullptr ? client->client_ref : PMCO_INT_REF{}, client != nullptr ? client->client_no : 0,
                       client != nullptr ? client->posting_entry_no : 0, &g_AutoDisallowedList),
      ChosenCTAPCode(chosenCTAPCode) {
    // The copy must come before SetupEntityAndUnits, which reads the company, the dates and the
    // trades from ClientRecord and not from the argument. With a null client the setup still runs,
    // on the record as it was default-constructed.
    if (client != nullptr) ClientRecord = *client;
    SetupEntityAndUnits();
    tagged::SetReportUserFromSession();
    BusinessSize = tagged::LoadBusinessSize(ClientRecord.period_id);
}

CCorpTaxReportContextNonDimensional::~CCorpTaxReportContextNonDimensional() {
    // The records hold raw pointers, so destroying the map alone would leak their calculators,
    // maps and group relief records.
    for (auto& [number, data] : CTAPData) ReleaseCTAPReportDataNonDimensional(data);
    MoneyAttributes.reset();
    PlusSignAttributes.reset();
    MinusSignAttributes.reset();
    DashAttributes.reset();
    DateAttributes.reset();
    PercentAttributes.reset();
    IntegerAttributes.reset();
}

CCorpTaxReportContextNonDimensional* CCorpTaxReportContextNonDimensional::GetReportContext(
    CXBRLReportContext* context) {
    // A null context gives a null cast and so throws as a context of another type does; callers
    // need no null check on the result.
    auto* own = dynamic_cast<CCorpTaxReportContextNonDimensional*>(context);
    if (own == nullptr) throw InvalidReportContext();
    return own;
}

// ---- Company, entity and units ------------------------------------------------------------------------------------

void CCorpTaxReportContextNonDimensional::SetupEntityAndUnits() {
    // The order matters: the entity needs the registration number, the contexts need the entity
    // and the report period, the trades need both the number and the period, and the hidden tags
    // need CarriedForwardContext.
    LoadCompanyDetails();
    CompanyEntity = CreateEntity(kCompanyEntityId, kCompaniesRegistryScheme, RegistrationNumber);
    SetupReportPeriod();
    const YearContextsNonDimensional company = CreateYearContexts(ReportPeriodStart, ReportPeriodEnd, "", CompanyEntity);
    BroughtForwardContext = company.BroughtForwardContext;
    CarriedForwardContext = company.CarriedForwardContext;
    YearContext = company.YearContext;
    SetupTrades();
    SetupUnitsAndAttributes();
    AddCompanyHiddenTags();
}

void CCorpTaxReportContextNonDimensional::LoadCompanyDetails() {
    // The return record's tax district is taken also when empty (the report then has no district fact).
    tagged::CompanyIdentity identity = tagged::ReadCompanyIdentity(ClientRecord, true);
    CompanyName = std::move(identity.Name);
    RegistrationNumber = std::move(identity.RegistrationNumber);
    TaxDistrict = std::move(identity.TaxDistrict);
    TaxReference = std::move(identity.TaxReference);
}

// Settles the dates in three steps, each overriding the one before: the client's period, the dates
// on its return record, then those of the CTAPs reported. For a period from 1 January 2020 to 30
// June 2021 with CTAPs of twelve and six months, a report of both runs over the eighteen months,
// while choosing the second gives 1 January to 30 June 2021.
void CCorpTaxReportContextNonDimensional::SetupReportPeriod() {
    ReportPeriodStart = ClientRecord.period_start.GetDay();
    ReportPeriodEnd = ClientRecord.period_end.GetDay();
    if (const CT600Struct* first = ClientRecord.ct600; first != nullptr) {
        const CT600CompanyInformation& c = first->company_information;
        // Each date is tested by itself, so a return record with only one of them filled replaces
        // only that one.
        if (!c.ctap_start.IsEmpty()) ReportPeriodStart = c.ctap_start.GetDay();
        if (!c.ctap_end.IsEmpty()) ReportPeriodEnd = c.ctap_end.GetDay();
    }
    if (!PeriodHasSeveralCTAPs()) return;
    const CCTAPCollection* ctaps = ClientRecord.account_period->GetCTAPCollection();
    const CCTAP* first = nullptr;
    const CCTAP* last = nullptr;
    if (ChosenCTAPCode != 0) {
        // ChosenCTAPCode is the code form of a CTAP and has to be converted before the lookup.
        // First and last become the same CTAP, which narrows the report period to it.
        first = last = FindCTAP(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(ChosenCTAPCode, false));
    } else if (OptionsModel.getSuppressNonTradingCTAPReports()) {
        first = ctaps->GetFirstTrading();
        last = ctaps->GetLastTrading();
    } else {
        first = ctaps->GetFirst();
        last = ctaps->GetLast();
    }
    // When no CTAP qualifies, such as a period without a trading one while the others are
    // suppressed, the dates found above stand.
    if (first == nullptr || last == nullptr) return;
    ReportPeriodStart = first->GetStartDate();
    ReportPeriodEnd = last->GetEndDate();
}

// Ids are built from the visible id, whereas the maps of trades are keyed by the multiple-trade
// id; the two must not be swapped. A visible id of 2 gives "_Trade2".
std::string CCorpTaxReportContextNonDimensional::TradeSuffix(const Trade& trade) { return "_Trade" + trade.GetVisibleId(); }

void CCorpTaxReportContextNonDimensional::SetupTrades() {
    Trades = Trade::ReadTrades(ClientRecord.client_ref);
    TradeAllocations = TradeAllocation::ReadTradeAllocationList(ClientRecord.client_ref, ClientRecord.posting_entry_no);
    for (const Trade& trade : Trades) {
        const std::string suffix = TradeSuffix(trade);
        // Every trade's entity carries the company's own registration number; the suffixed id and
        // the segment added below are what set it apart.
        CXBRLEntity* entity = CreateEntity(std::string(kCompanyEntityId) + suffix, kCompaniesRegistryScheme,
                                           RegistrationNumber);
        // A plain segment element (no dimension, no name) holding the trade's name.
        CXBRLSegmentElement element(CXBRLSegmentElement::Explicit, "");
        element.AddValue(trade.GetName());
        entity->GetSegment()->AddElement(element);
        const auto id = static_cast<std::int32_t>(trade.GetMultipleTradeId());
        // Kept because CreateTradeContexts needs the same entity again when a CTAP gets contexts
        // of its own.
        TradeEntities[id] = entity;
        CompanyTradeContexts[id] = CreateYearContexts(ReportPeriodStart, ReportPeriodEnd, suffix, entity);
    }
}

void CCorpTaxReportContextNonDimensional::SetupUnitsAndAttributes() {
    tagged::CreateUnitsAndAttributes(*this, {.Pound = PoundUnit, .Percent = PercentUnit, .Integer = IntegerUnit,
                                             .Money = MoneyAttributes, .PlusSign = PlusSignAttributes,
                                             .MinusSign = MinusSignAttributes, .Dash = DashAttributes,
                                             .Date = DateAttributes, .Percentage = PercentAttributes,
                                             .WholeNumber = IntegerAttributes});
}

void CCorpTaxReportContextNonDimensional::AddCompanyHiddenTags() {
    // The name and the reference are tagged even when empty, unlike the district. All three facts
    // take the context of the report period's last day.
    CreateHiddenTag(CompanyName, "DescriptorCompanyName", nullptr, CarriedForwardContext, nullptr);
    if (!TaxDistrict.empty()) CreateHiddenTag(TaxDistrict, "DescriptorTaxDistrict", nullptr, CarriedForwardContext, nullptr);
    CreateHiddenTag(TaxReference, "DescriptorTaxReference", nullptr, CarriedForwardContext, nullptr);
}

// For a period of 1 April 2020 to 31 March 2021 and the suffix "_Trade1" this makes
// "bfwd_FY_2021_Trade1" at 31 March 2020, "cfwd_FY_2021_Trade1" at 31 March 2021 and
// "FY_2021_Trade1" for the range.
YearContextsNonDimensional CCorpTaxReportContextNonDimensional::CreateYearContexts(long start, long end,
                                                                                   const std::string& suffix,
                                                                                   const CXBRLEntity* entity) {
    // The year comes from the end of the client's period and not from the end argument, so two
    // CTAPs of one period share it. Only the suffix keeps their ids apart, and each call therefore
    // needs a different one.
    const civil::CivilDate periodEnd = civil::ToCivil(ClientRecord.period_end.GetDay());
    const std::string base = "FY_" + std::to_string(periodEnd.year) + suffix;
    YearContextsNonDimensional out;
    out.BroughtForwardContext = CreateContext("bfwd_" + base, start - 1, entity);
    out.CarriedForwardContext = CreateContext("cfwd_" + base, end, entity);
    // The range is also given the day before its start, the same day as the brought forward
    // context.
    out.YearContext = CreateContext(base, start - 1, end, entity);
    return out;
}

// ---- CTAPs and trades ---------------------------------------------------------------------------------------------

bool CCorpTaxReportContextNonDimensional::PeriodHasSeveralCTAPs() const {
    return tagged::PeriodHasSeveralCTAPs(ClientRecord);
}

CCTAP* CCorpTaxReportContextNonDimensional::FindCTAP(CTAPNo ctap) const { return tagged::FindPeriodCTAP(ClientRecord, ctap); }

CTAPReportDataNonDimensional& CCorpTaxReportContextNonDimensional::GetCTAPData(CTAPNo ctap) {
    // Asking for an unknown number inserts an empty record. That is why code that walks CTAPData
    // tests the ctap pointer and does not take an entry's presence as proof of collection.
    return CTAPData[static_cast<std::int32_t>(ctap)];
}

bool CCorpTaxReportContextNonDimensional::IsCTAPCollected(CTAPNo ctap) const {
    // Uses find so that the question itself adds no entry.
    const auto it = CTAPData.find(static_cast<std::int32_t>(ctap));
    return it != CTAPData.end() && it->second.ctap != nullptr;
}

long CCorpTaxReportContextNonDimensional::GetReportStartDate() const {
    // The map is ordered by CTAP number, so this is the start of the lowest-numbered collected
    // CTAP; before any is collected the client's period start is returned.
    for (const auto& [number, data] : CTAPData)
        if (data.ctap != nullptr) return data.ctap->GetStartDate();
    return ClientRecord.period_start.GetDay();
}

long CCorpTaxReportContextNonDimensional::GetReportEndDate() const {
    // Walks backwards to the highest-numbered collected CTAP. With 1 and 3 collected, the report
    // starts with CTAP 1 and ends with CTAP 3.
    for (auto it = CTAPData.rbegin(); it != CTAPData.rend(); ++it)
        if (it->second.ctap != nullptr) return it->second.ctap->GetEndDate();
    return ClientRecord.period_end.GetDay();
}

std::pair<long, long> CCorpTaxReportContextNonDimensional::GetCTAPDayCounts(CTAPNo ctap, bool everyCTAP) const {
    return tagged::CountCTAPDays(ClientRecord, ctap, everyCTAP);
}

std::vector<CCorpTaxReportContextNonDimensional::Trade> CCorpTaxReportContextNonDimensional::GetTradesInCTAP(
    CTAPNo ctap) const {
    return tagged::TradesOverlappingCTAP(FindCTAP(ctap), Trades);
}

const CCorpTaxReportContextNonDimensional::Trade* CCorpTaxReportContextNonDimensional::FindTrade(long tradeId) const {
    return tagged::FindTradeById(Trades, tradeId);
}

// Expects a record just released and with its ctap set, as CollectCTAPData leaves it: both maps
// are allocated here without freeing earlier ones, and a null ctap would lead to the company's
// contexts.
void CCorpTaxReportContextNonDimensional::CreateTradeContexts(CTAPReportDataNonDimensional& data, CTAPNo ctap) {
    data.TradeTuples = new TradeTupleMap();
    // Separate contexts are needed only when several CTAPs are reported together. Otherwise the
    // company's contexts serve, since SetupReportPeriod has already fitted their dates to the one
    // CTAP.
    if (ChosenCTAPCode == 0 && PeriodHasSeveralCTAPs() && data.ctap != nullptr) {
        const std::string suffix = "_CTAP" + std::to_string(static_cast<int>(ctap));
        const long start = data.ctap->GetStartDate();
        const long end = data.ctap->GetEndDate();
        const YearContextsNonDimensional own = CreateYearContexts(start, end, suffix, CompanyEntity);
        data.BroughtForwardContext = own.BroughtForwardContext;
        data.CarriedForwardContext = own.CarriedForwardContext;
        data.YearContext = own.YearContext;
        data.TradeYearContexts = new TradeYearContextMap();
        // Only trades of this CTAP get contexts and a tuple here, so a lookup in these maps can
        // fail for another of the company's trades.
        for (const Trade& trade : GetTradesInCTAP(ctap)) {
            const auto id = static_cast<std::int32_t>(trade.GetMultipleTradeId());
            // Both parts are needed for a unique id: trade 1 in CTAP 2 gets "_CTAP2_Trade1",
            // distinct from the same trade in CTAP 1.
            const std::string tradeSuffix = suffix + TradeSuffix(trade);
            // A trade without an entity of its own falls back to the company's; find avoids
            // storing a null entity for it.
            const auto entity = TradeEntities.find(id);
            (*data.TradeYearContexts)[id] = CreateYearContexts(
                start, end, tradeSuffix, entity != TradeEntities.end() ? entity->second : CompanyEntity);
            (*data.TradeTuples)[id] =
                CreateTupleInstance(kTradingProfitsTupleElement, kTradingProfitsTuplePrefix + tradeSuffix);
        }
        return;
    }
    data.BroughtForwardContext = BroughtForwardContext;
    data.CarriedForwardContext = CarriedForwardContext;
    data.YearContext = YearContext;
    // A copy of the map, because the record deletes its own on release while CompanyTradeContexts
    // must survive for the next collection. The contexts pointed to are shared.
    data.TradeYearContexts = new TradeYearContextMap(CompanyTradeContexts);
    for (const Trade& trade : Trades)
        (*data.TradeTuples)[static_cast<std::int32_t>(trade.GetMultipleTradeId())] =
            CreateTupleInstance(kTradingProfitsTupleElement, kTradingProfitsTuplePrefix + TradeSuffix(trade));
}

// ---- Hidden facts of the return period --------------------------------------------------------------------------

void CCorpTaxReportContextNonDimensional::AddPeriodHiddenTags() {
    // The start date is tagged in the context of the day before the period and the end date in
    // that of its last day, so the two facts of a period never share a context.
    auto add = [this](long start, long end, const CXBRLContext* startContext, const CXBRLContext* endContext) {
        CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(start)}.string_value(),
                        "DescriptorStartOfPeriodForWhichReturnRequired", DateAttributes.get(), startContext, nullptr);
        CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(end)}.string_value(),
                        "DescriptorEndOfPeriodForWhichReturnRequired", DateAttributes.get(), endContext, nullptr);
    };
    auto addCTAP = [&](const CTAPReportDataNonDimensional& data) {
        add(data.ctap->GetStartDate(), data.ctap->GetEndDate(), data.BroughtForwardContext, data.CarriedForwardContext);
    };
    const bool anyCollected =
        std::any_of(CTAPData.begin(), CTAPData.end(), [](const auto& entry) { return entry.second.ctap != nullptr; });
    // With no particular CTAP set, each collected one gets its own pair of dates in its own
    // contexts.
    if (g_ReturnCTAPNo == -1 && anyCollected) {
        for (const auto& [number, data] : CTAPData)
            if (data.ctap != nullptr) addCTAP(data);
        return;
    }
    // The return's CTAP when it was collected; otherwise (also when nothing was collected) the report's dates.
    if (const auto it = CTAPData.find(g_ReturnCTAPNo); it != CTAPData.end() && it->second.ctap != nullptr) {
        addCTAP(it->second);
        return;
    }
    // If CTAP 2 is wanted but only 1 and 3 were collected, the facts run from the start of 1 to
    // the end of 3, in the company's contexts.
    add(GetReportStartDate(), GetReportEndDate(), BroughtForwardContext, CarriedForwardContext);
}

// ---- Money cells --------------------------------------------------------------------------------------------------

CXBRLDataValue* CCorpTaxReportContextNonDimensional::CreateMoneyValue(double amount, const std::string& element,
                                                                      const CXBRLContext* context,
                                                                      const CXBRLTuple* tuple, bool flag) {
    return tagged::CreateMoneyCell(amount, element, context, tuple, flag, MoneyAttributes.get(), DashAttributes.get(),
                                   false);
}

CXBRLDataValue* CCorpTaxReportContextNonDimensional::CreatePoundMoneyValue(double amount, const std::string& element,
                                                                           const CXBRLContext* context,
                                                                           const CXBRLTuple* tuple, bool flag) {
    // Differs from CreateMoneyValue only in the last argument. Both pass attributes made by
    // SetupUnitsAndAttributes, so neither may be called before it has run.
    return tagged::CreateMoneyCell(amount, element, context, tuple, flag, MoneyAttributes.get(), DashAttributes.get(),
                                   true);
}

const CXBRLAttributes* CCorpTaxReportContextNonDimensional::GetSignedMoneyAttributes(double amount) const {
    return tagged::SignedMoneyAttributes(amount, PlusSignAttributes.get(), MinusSignAttributes.get());
}

// ---- Page header and footer ---------------------------------------------------------------------------------------

int CCorpTaxReportContextNonDimensional::PrintPageHeader() {
    // The dates passed follow the collected CTAPs, so a header printed before any collection would
    // get the client's period instead.
    return tagged::PrintFamilyPageHeader<CCorpTaxSectionCoverSheetNonDimensional,
                                         CCorpTaxSectionTableOfContentsNonDimensional,
                                         CCorpTaxSectionCTAPNonDimensional>(
        GetCurrentSection(), 0, ClientRecord.client_ref, GetReportStartDate(), GetReportEndDate(),
        [this](CTAPNo ctap) -> const CCTAP* { return FindCTAP(ctap); });
}

int CCorpTaxReportContextNonDimensional::PrintPageFooter() {
    return tagged::PrintFamilyPageFooter<CCorpTaxSectionCoverSheetNonDimensional>(GetCurrentSection());
}
