/*
 * Builds the context that the sections of the non-dimensional tagged computation share: the
 * company's details, entity and units, the report period, the trades, and a data record for each
 * collected CTAP. The constructor copies the client record and sets up what holds for the whole
 * report; CollectCTAPData then fills CTAPData, which the date, hidden-tag and page-header methods
 * read. Money cells use the attribute sets created at construction. Dates and contexts depend on
 * whether the period has several CTAPs and whether one was chosen, ChosenCTAPCode 0 meaning none
 * was.
 */
#include "tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

#include <algorithm>
#include <cstring>

#include "bustaxperiod/AccountPeriod.h"
#include "client/ClientRecord.h"
#include "client/ClientSetup.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "sharedtypes/dates.h"
#include "suite/hostservices.h"
#include "tagged/TaggedReportConstants.h"
#include "tagged/dimensional/CorpTaxReportContext.h"
#include "tagged/dimensional/GatewayTestReference.h"
#include "tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"
#include "tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"

// -1 means that no single CTAP was picked for the return; AddPeriodHiddenTags then tags the period
// of each collected CTAP.
std::int32_t g_ReturnCTAPNo = -1;

namespace {

// A field may fill its whole width without a terminator: strnlen stops at the field's size, so a
// full 4-byte field "ABCD" gives "ABCD" and nothing beyond.
std::string FixedText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---- Construction and destruction -------------------------------------------------------------------------------

CCorpTaxReportContextNonDimensional::CCorpTaxReportContextNonDimensional(const G_CURRENCY* client,
                                                                         std::int32_t chosenCTAPCode)
    : OptionsModel(client != nullptr ? client->client_no : 0, client != nullptr ? client->period_id : 0, 0),
      AccountsExpenses(client != nullptr ? client->client_ref : PMCO_INT_REF{}, client != nullptr ? client->client_no : 0,
                       client != nullptr ? client->posting_entry_no : 0, &g_AutoDisallowedList),
      ChosenCTAPCode(chosenCTAPCode) {
    // A null client is allowed: the initialisers above fall back to zeros and ClientRecord stays
    // as constructed. The copy comes before SetupEntityAndUnits, which works from ClientRecord.
    if (client != nullptr) ClientRecord = *client;
    SetupEntityAndUnits();
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    const std::string user = FixedText(session.staff, sizeof session.staff);
    CHeaderSettings::SetUserID(user);
    CFooterSettings::SetUserID(user);
    CFlySheetSettings::SetUserID(user);
    BusinessSize = CBusinessSize::Create(ClientRecord.period_id);
    // A period without an id stays unpopulated; the sections that classify the company ask again.
    static_cast<void>(BusinessSize->EnsurePopulated(false));
}

CCorpTaxReportContextNonDimensional::~CCorpTaxReportContextNonDimensional() {
    // The records hold raw owned pointers, so destroying CTAPData alone would not free them.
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
    // The cast gives null both for a null context and for one of another type, so both throw and
    // callers never receive null.
    auto* own = dynamic_cast<CCorpTaxReportContextNonDimensional*>(context);
    if (own == nullptr) throw InvalidReportContext();
    return own;
}

// ---- Company, entity and units ------------------------------------------------------------------------------------

void CCorpTaxReportContextNonDimensional::SetupEntityAndUnits() {
    // The order matters: the entity takes the registration number loaded first, the contexts need
    // the period and the entity, the trades need the number and period again, and the hidden tags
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
    if (const CT600Struct* first = ClientRecord.ct600; first != nullptr) {
        const CT600CompanyInformation& c = first->company_information;
        CompanyName = FixedText(c.company_name, sizeof c.company_name);
        const std::string registration = FixedText(c.registration_number, sizeof c.registration_number);
        // An empty field leaves RegistrationNumber at the value it already had instead of blanking
        // it.
        if (!registration.empty()) RegistrationNumber = registration;
        // The names cross over here: TaxDistrict comes from tax_office_prefix, while the field
        // tax_district becomes the front of TaxReference, so "123" and "45678" give "12345678".
        TaxDistrict = FixedText(c.tax_office_prefix, sizeof c.tax_office_prefix);
        TaxReference = FixedText(c.tax_district, sizeof c.tax_district) + FixedText(c.tax_reference, sizeof c.tax_reference);
    }
    // Test submissions file under the gateway's test reference (read bounded, ten digits only, logged).
    if (const std::string gateway = GatewayTestTaxReference(); !gateway.empty()) TaxReference = gateway;
}

void CCorpTaxReportContextNonDimensional::SetupReportPeriod() {
    // Later sources win: first the client's period, then any dates filled in on the first return
    // record, then the dates of the CTAPs themselves when the period has several.
    ReportPeriodStart = ClientRecord.period_start.GetDay();
    ReportPeriodEnd = ClientRecord.period_end.GetDay();
    if (const CT600Struct* first = ClientRecord.ct600; first != nullptr) {
        const CT600CompanyInformation& c = first->company_information;
        // Each end is replaced on its own, so a return with only a start date keeps the client's
        // end date.
        if (!c.ctap_start.IsEmpty()) ReportPeriodStart = c.ctap_start.GetDay();
        if (!c.ctap_end.IsEmpty()) ReportPeriodEnd = c.ctap_end.GetDay();
    }
    if (!PeriodHasSeveralCTAPs()) return;
    const CCTAPCollection* ctaps = ClientRecord.account_period->GetCTAPCollection();
    const CCTAP* first = nullptr;
    const CCTAP* last = nullptr;
    if (ChosenCTAPCode != 0) {
        // One chosen CTAP supplies both ends of the period; if FindCTAP gives null, the dates
        // found so far stand.
        first = last = FindCTAP(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(ChosenCTAPCode, false));
    } else if (OptionsModel.getSuppressNonTradingCTAPReports()) {
        first = ctaps->GetFirstTrading();
        last = ctaps->GetLastTrading();
    } else {
        first = ctaps->GetFirst();
        last = ctaps->GetLast();
    }
    if (first == nullptr || last == nullptr) return;
    ReportPeriodStart = first->GetStartDate();
    ReportPeriodEnd = last->GetEndDate();
}

std::string CCorpTaxReportContextNonDimensional::TradeSuffix(const Trade& trade) { return "_Trade" + trade.GetVisibleId(); }

void CCorpTaxReportContextNonDimensional::SetupTrades() {
    Trades = Trade::ReadTrades(ClientRecord.client_ref);
    TradeAllocations = TradeAllocation::ReadTradeAllocationList(ClientRecord.client_ref, ClientRecord.posting_entry_no);
    for (const Trade& trade : Trades) {
        const std::string suffix = TradeSuffix(trade);
        // Each trade gets its own entity under the company's registration number; a visible id of
        // 7 gives an entity id ending in "_Trade7" and contexts with the same suffix.
        CXBRLEntity* entity = CreateEntity(std::string(kCompanyEntityId) + suffix, kCompaniesRegistryScheme,
                                           RegistrationNumber);
        // A plain segment element (no dimension, no name) holding the trade's name.
        CXBRLSegmentElement element(CXBRLSegmentElement::Explicit, "");
        element.AddValue(trade.GetName());
        entity->GetSegment()->AddElement(element);
        const auto id = static_cast<std::int32_t>(trade.GetMultipleTradeId());
        TradeEntities[id] = entity;
        CompanyTradeContexts[id] = CreateYearContexts(ReportPeriodStart, ReportPeriodEnd, suffix, entity);
    }
}

void CCorpTaxReportContextNonDimensional::SetupUnitsAndAttributes() {
    PoundUnit = CreateUnit("GBP", "iso4217:GBP");
    PercentUnit = CreateUnit("Percent", "xbrli:pure");
    IntegerUnit = CreateUnit("IntegerNumber", "xbrli:pure");
    // Each call returns a new set, so giving one a sign below leaves the others unsigned.
    // PoundUnit must exist before the first call.
    auto money = [this](const char* format) {
        auto set = std::make_unique<CXBRLAttributes>();
        set->SetUnits(PoundUnit);
        set->SetDecimals(2);
        set->SetFormat(format);
        return set;
    };
    MoneyAttributes = money("numcommadot");
    PlusSignAttributes = money("numcommadot");
    PlusSignAttributes->SetSign(CXBRLAttributes::Sign::Positive);
    MinusSignAttributes = money("numcommadot");
    MinusSignAttributes->SetSign(CXBRLAttributes::Sign::Negative);
    // Zero amounts print as a dash, and this format lets the dash be read as zero.
    DashAttributes = money("numdash");
    DateAttributes = std::make_unique<CXBRLAttributes>();
    // A date is not numeric, so this set gets a format but no units or decimals.
    DateAttributes->SetFormat("dateslasheu");
    PercentAttributes = std::make_unique<CXBRLAttributes>();
    PercentAttributes->SetUnits(PercentUnit);
    PercentAttributes->SetDecimals(2);
    // Inline XBRL multiplies the printed figure by ten to the power of the scale, so a printed 19
    // is reported as 0.19.
    PercentAttributes->SetScale(-2);
    IntegerAttributes = std::make_unique<CXBRLAttributes>();
    IntegerAttributes->SetUnits(IntegerUnit);
    IntegerAttributes->SetDecimals(0);
}

void CCorpTaxReportContextNonDimensional::AddCompanyHiddenTags() {
    // The company name and tax reference are passed on even when empty; only the tax district is
    // tested first. CarriedForwardContext must have been created before this runs.
    CreateHiddenTag(CompanyName, "DescriptorCompanyName", nullptr, CarriedForwardContext, nullptr);
    if (!TaxDistrict.empty()) CreateHiddenTag(TaxDistrict, "DescriptorTaxDistrict", nullptr, CarriedForwardContext, nullptr);
    CreateHiddenTag(TaxReference, "DescriptorTaxReference", nullptr, CarriedForwardContext, nullptr);
}

YearContextsNonDimensional CCorpTaxReportContextNonDimensional::CreateYearContexts(long start, long end,
                                                                                   const std::string& suffix,
                                                                                   const CXBRLEntity* entity) {
    // The year in the ids is that of the client's period end, whatever dates are passed in, so
    // only the suffix tells two sets apart: a period ending in 2024 gives "FY_2024",
    // "bfwd_FY_2024" and "cfwd_FY_2024" with an empty suffix.
    const civil::CivilDate periodEnd = civil::ToCivil(ClientRecord.period_end.GetDay());
    const std::string base = "FY_" + std::to_string(periodEnd.year) + suffix;
    YearContextsNonDimensional out;
    // Brought-forward figures belong to the day before the period: a start of 1 April 2023 puts
    // this context at 31 March 2023.
    out.BroughtForwardContext = CreateContext("bfwd_" + base, start - 1, entity);
    out.CarriedForwardContext = CreateContext("cfwd_" + base, end, entity);
    out.YearContext = CreateContext(base, start - 1, end, entity);
    return out;
}

// ---- CTAPs and trades ---------------------------------------------------------------------------------------------

bool CCorpTaxReportContextNonDimensional::PeriodHasSeveralCTAPs() const {
    return ClientRecord.account_period != nullptr &&
           ClientRecord.account_period->GetCTAPCollection()->GetNumberOfCTAPs() > 1;
}

CCTAP* CCorpTaxReportContextNonDimensional::FindCTAP(CTAPNo ctap) const {
    // Rejects numbers outside 1 to 4 before the collection is asked, so callers need only test the
    // result for null.
    if (ctap < CTAPNo_1 || ctap > CTAPNo_4 || ClientRecord.account_period == nullptr) return nullptr;
    return ClientRecord.account_period->GetCTAPCollection()->Get(ctap);
}

CTAPReportDataNonDimensional& CCorpTaxReportContextNonDimensional::GetCTAPData(CTAPNo ctap) {
    // Subscripting adds an empty record for a CTAP that was not collected, which is why other
    // methods test the record's ctap pointer and not just its presence.
    return CTAPData[static_cast<std::int32_t>(ctap)];
}

bool CCorpTaxReportContextNonDimensional::IsCTAPCollected(CTAPNo ctap) const {
    const auto it = CTAPData.find(static_cast<std::int32_t>(ctap));
    return it != CTAPData.end() && it->second.ctap != nullptr;
}

long CCorpTaxReportContextNonDimensional::GetReportStartDate() const {
    for (const auto& [number, data] : CTAPData)
        if (data.ctap != nullptr) return data.ctap->GetStartDate();
    return ClientRecord.period_start.GetDay();
}

long CCorpTaxReportContextNonDimensional::GetReportEndDate() const {
    // Walks the map backwards, so the end date comes from the last entry that has a CTAP.
    for (auto it = CTAPData.rbegin(); it != CTAPData.rend(); ++it)
        if (it->second.ctap != nullptr) return it->second.ctap->GetEndDate();
    return ClientRecord.period_end.GetDay();
}

// Returns the CTAP's own days and the total days of the CTAPs counted. With CTAPs of 365 and 30
// days, both trading, CTAP 2 gives {30, 395}; if CTAP 2 did not trade and everyCTAP were false, it
// would give {0, 365}.
std::pair<long, long> CCorpTaxReportContextNonDimensional::GetCTAPDayCounts(CTAPNo ctap, bool everyCTAP) const {
    if (ClientRecord.account_period == nullptr) return {0, 0};
    const CCTAPCollection* ctaps = ClientRecord.account_period->GetCTAPCollection();
    long own = 0;
    long total = 0;
    const int last = static_cast<int>(ctaps->GetLastCTAPNo());
    for (int n = 1; n <= last && n <= CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS; ++n) {
        const CCTAP* c = ctaps->Get(static_cast<CTAPNo>(n));
        if (c == nullptr || (!everyCTAP && !c->GetIsTrading())) continue;
        total += c->GetDays();
        if (n == static_cast<int>(ctap)) own = c->GetDays();
    }
    return {own, total};
}

std::vector<CCorpTaxReportContextNonDimensional::Trade> CCorpTaxReportContextNonDimensional::GetTradesInCTAP(
    CTAPNo ctap) const {
    std::vector<Trade> out;
    const CCTAP* c = FindCTAP(ctap);
    if (c == nullptr || !c->GetIsTrading()) return out;
    for (const Trade& t : Trades) {
        // An end date of 0 means the trade has no end. Both tests include the boundary days, so a
        // trade that ended on the CTAP's first day counts as in it.
        const long end = t.GetEndDate();
        if ((end == 0 || c->GetStartDate() <= end) && c->GetEndDate() >= t.GetStartDate()) out.push_back(t);
    }
    return out;
}

const CCorpTaxReportContextNonDimensional::Trade* CCorpTaxReportContextNonDimensional::FindTrade(long tradeId) const {
    // The pointer leads into Trades and holds only while that vector is not changed.
    for (const Trade& t : Trades)
        if (t.GetMultipleTradeId() == tradeId) return &t;
    return nullptr;
}

void CCorpTaxReportContextNonDimensional::CreateTradeContexts(CTAPReportDataNonDimensional& data, CTAPNo ctap) {
    data.TradeTuples = new TradeTupleMap();
    // Only a report on several CTAPs at once creates separate contexts for each one; with a single
    // CTAP, or one chosen, the record borrows the company's contexts.
    if (ChosenCTAPCode == 0 && PeriodHasSeveralCTAPs() && data.ctap != nullptr) {
        const std::string suffix = "_CTAP" + std::to_string(static_cast<int>(ctap));
        const long start = data.ctap->GetStartDate();
        const long end = data.ctap->GetEndDate();
        const YearContextsNonDimensional own = CreateYearContexts(start, end, suffix, CompanyEntity);
        data.BroughtForwardContext = own.BroughtForwardContext;
        data.CarriedForwardContext = own.CarriedForwardContext;
        data.YearContext = own.YearContext;
        data.TradeYearContexts = new TradeYearContextMap();
        for (const Trade& trade : GetTradesInCTAP(ctap)) {
            const auto id = static_cast<std::int32_t>(trade.GetMultipleTradeId());
            // For CTAP 2 and visible trade id 7 the suffix is "_CTAP2_Trade7", which keeps the ids
            // apart from those of other CTAPs and of the company's trades.
            const std::string tradeSuffix = suffix + TradeSuffix(trade);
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
    // The map is copied because the release deletes the record's own. On this path every trade
    // gets a tuple, not only those GetTradesInCTAP finds.
    data.TradeYearContexts = new TradeYearContextMap(CompanyTradeContexts);
    for (const Trade& trade : Trades)
        (*data.TradeTuples)[static_cast<std::int32_t>(trade.GetMultipleTradeId())] =
            CreateTupleInstance(kTradingProfitsTupleElement, kTradingProfitsTuplePrefix + TradeSuffix(trade));
}

// ---- Hidden facts of the return period --------------------------------------------------------------------------

void CCorpTaxReportContextNonDimensional::AddPeriodHiddenTags() {
    // Each date is tagged in its own context, so callers pass the brought-forward context for the
    // start and the carried-forward context for the end.
    auto add = [this](long start, long end, const CXBRLContext* startContext, const CXBRLContext* endContext) {
        CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(start)}.string_value(),
                        "DescriptorStartOfPeriodForWhichReturnRequired", DateAttributes.get(), startContext, nullptr);
        CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(end)}.string_value(),
                        "DescriptorEndOfPeriodForWhichReturnRequired", DateAttributes.get(), endContext, nullptr);
    };
    // Dereferences ctap unchecked, so each call below comes after a null test.
    auto addCTAP = [&](const CTAPReportDataNonDimensional& data) {
        add(data.ctap->GetStartDate(), data.ctap->GetEndDate(), data.BroughtForwardContext, data.CarriedForwardContext);
    };
    const bool anyCollected =
        std::any_of(CTAPData.begin(), CTAPData.end(), [](const auto& entry) { return entry.second.ctap != nullptr; });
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
    add(GetReportStartDate(), GetReportEndDate(), BroughtForwardContext, CarriedForwardContext);
}

// ---- Money cells --------------------------------------------------------------------------------------------------

CXBRLDataValue* CCorpTaxReportContextNonDimensional::CreateMoneyValue(double amount, const std::string& element,
                                                                      const CXBRLContext* context,
                                                                      const CXBRLTuple* tuple, bool flag) {
    // A zero shows as a dash. With an element name it is still tagged, so the zero is reported as
    // a fact; without one the cell is marked as ignorable.
    if (kqdoubcmp(amount, 0.0) == 0) {
        auto* dash = new CXBRLStringValue(" - ");
        if (!element.empty()) dash->SetTag(element, DashAttributes.get(), context, tuple, flag);
        else dash->SetCanIgnore();
        return dash;
    }
    auto* value = new CXBRLDoubleValue(amount);
    value->SetUsingString(Layout16D0Blank);
    if (!element.empty()) value->SetTag(element, MoneyAttributes.get(), context, tuple, flag);
    return value;
}

CXBRLDataValue* CCorpTaxReportContextNonDimensional::CreatePoundMoneyValue(double amount, const std::string& element,
                                                                           const CXBRLContext* context,
                                                                           const CXBRLTuple* tuple, bool flag) {
    // Differs from CreateMoneyValue in two ways: a non-zero amount carries a pound sign, and an
    // untagged zero is not marked as ignorable.
    if (kqdoubcmp(amount, 0.0) == 0) {
        auto* dash = new CXBRLStringValue(" - ");
        if (!element.empty()) dash->SetTag(element, DashAttributes.get(), context, tuple, flag);
        return dash;
    }
    auto* value = new CXBRLDoubleValue(amount);
    value->SetUsingString(Layout16D0Blank);
    value->SetPrefix(kPoundSign);
    if (!element.empty()) value->SetTag(element, MoneyAttributes.get(), context, tuple, flag);
    return value;
}

const CXBRLAttributes* CCorpTaxReportContextNonDimensional::GetSignedMoneyAttributes(double amount) const {
    // An amount of -50.00 gets PlusSignAttributes, while 50.00 and zero get MinusSignAttributes.
    return kqdoubcmp(amount, 0.0) < 0 ? PlusSignAttributes.get() : MinusSignAttributes.get();
}

// ---- Page header and footer ---------------------------------------------------------------------------------------

int CCorpTaxReportContextNonDimensional::PrintPageHeader() {
    CXBRLSection* section = GetCurrentSection();
    // The cover sheet gets neither header nor footer. With no current section the casts give null
    // and the report's own dates are used.
    if (dynamic_cast<CCorpTaxSectionCoverSheetNonDimensional*>(section) != nullptr) return 0;
    const bool contents = dynamic_cast<CCorpTaxSectionTableOfContentsNonDimensional*>(section) != nullptr;
    long start = GetReportStartDate();
    long end = GetReportEndDate();
    // A CTAP section shows its own CTAP's dates; if that CTAP cannot be found, the report's dates
    // stay.
    if (const auto* ctapSection = dynamic_cast<CCorpTaxSectionCTAPNonDimensional*>(section); ctapSection != nullptr) {
        if (const CCTAP* ctap = FindCTAP(ctapSection->GetCTAPNo()); ctap != nullptr) {
            start = ctap->GetStartDate();
            end = ctap->GetEndDate();
        }
    }
    CHeaderCallback header;
    header.Prep(0, ClientRecord.client_ref, start, end, contents || rp_pageno() == 1, false, false, contents);
    return header.Header();
}

int CCorpTaxReportContextNonDimensional::PrintPageFooter() {
    CXBRLSection* section = GetCurrentSection();
    if (dynamic_cast<CCorpTaxSectionCoverSheetNonDimensional*>(section) != nullptr) return 0;
    CHeaderCallback footer;
    // With no current section the footer is told that nothing continues.
    return footer.FooterContinued(section != nullptr && section->IsContinuing());
}
