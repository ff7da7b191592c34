/*
 * Holds the state of one dimensional corporation tax report and writes the facts and money cells
 * that its sections share. Construction copies the client record and loads the company's details
 * and trades. BeginCTAP then runs for each CTAP reported, setting the current dates and adding
 * hidden tags, and EndCTAPs closes the period of account. Context number -1 stands for the whole
 * report when several CTAPs are reported together; otherwise the CTAP's own number is used. The
 * current taxonomy is global to the process and decides which context set the company facts use,
 * so it must be chosen before tags are added.
 */
#include "tagged/dimensional/CorpTaxReportContext.h"

#include <cstring>

#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "client/ClientRecord.h"
#include "client/ClientSetup.h"
#include "practice/relatedclients.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "suite/hostservices.h"
#include "tagged/dimensional/GatewayTestReference.h"
#include "tagged/dimensional/TaxonomyRegistry.h"
#include "tagged/dimensional/sections/CorpTaxSections.h"

namespace {

// The current taxonomy of the dimensional report being built; 0 = none.
std::int32_t g_CurrentTaxonomyId = 0;

// Reads a fixed-size character field that may fill its array without a terminating null. A
// five-character array holding ABCDE gives five characters, and one that starts with a null gives
// an empty string.
std::string FixedText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---- Construction and destruction -------------------------------------------------------------------------------

CCorpTaxReportContext::CCorpTaxReportContext(G_CURRENCY* client, int reportType, long chosenCTAPCode)
    : OptionsModel(client != nullptr ? client->client_no : 0, client != nullptr ? client->period_id : 0, 0),
      AccountsExpenses(client != nullptr ? client->client_ref : PMCO_INT_REF{}, client != nullptr ? client->client_no : 0,
                       client != nullptr ? client->posting_entry_no : 0, &g_AutoDisallowedList),
      ChosenCTAPCode(static_cast<std::int32_t>(chosenCTAPCode)),
      ReportType(reportType) {
    // LoadEntityDetails reads the copy, so the copy must come first. With a null client the copy
    // keeps its initial state and the members above are built from zeros.
    if (client != nullptr) ClientRecordCopy = *client;
    LoadEntityDetails();
}

// The body runs before the members are destroyed, so the calculators are freed while the client
// record, trades and flags they were given still exist. The taxonomy id is reset too, since it is
// global and would otherwise carry over to the next report.
CCorpTaxReportContext::~CCorpTaxReportContext() {
    for (auto& [ctap, data] : CTAPDataMap) ReleaseCTAPReportData(data);
    MoneyAttributes.reset();
    MoneyPlusSignAttributes.reset();
    MoneyMinusSignAttributes.reset();
    MoneyDashAttributes.reset();
    DateAttributes.reset();
    PercentAttributes.reset();
    IntegerAttributes.reset();
    BooleanTrueAttributes.reset();
    BooleanFalseAttributes.reset();
    ContextSets.clear();
    ResetTaxonomyId();
}

void CCorpTaxReportContext::LoadEntityDetails() {
    // Placeholders first, so that a client without a return record still has a value for each of
    // these facts.
    CompanyNameValue = "Unknown";
    RegistrationNumberValue = "Unknown";
    TaxDistrictValue = "000";
    TaxReferenceValue = "9999999999";
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    // The same user id goes to the header, footer and fly sheet settings, which are static and so
    // outlive this context.
    const std::string user = FixedText(session.staff, sizeof session.staff);
    CHeaderSettings::SetUserID(user);
    CFooterSettings::SetUserID(user);
    CFlySheetSettings::SetUserID(user);
    BusinessSize = CBusinessSize::Create(ClientRecordCopy.period_id);
    // Populated on demand by the sections that classify the company; a period without an id stays unpopulated.
    static_cast<void>(BusinessSize->EnsurePopulated(false));

    if (const CT600Struct* first = ClientRecordCopy.ct600; first != nullptr) {
        const CT600CompanyInformation& c = first->company_information;
        // Replaces the placeholder even when the field is blank, unlike the registration number
        // and tax district below, which keep theirs.
        CompanyNameValue = FixedText(c.company_name, sizeof c.company_name);
        const std::string registration = FixedText(c.registration_number, sizeof c.registration_number);
        if (!registration.empty()) RegistrationNumberValue = registration;
        const std::string district = FixedText(c.tax_office_prefix, sizeof c.tax_office_prefix);
        if (!district.empty()) TaxDistrictValue = district;
        // The reference is two fields joined without a separator: 123 and 45678 give 12345678. The
        // district fact above comes from tax_office_prefix, not from tax_district.
        TaxReferenceValue =
            FixedText(c.tax_district, sizeof c.tax_district) + FixedText(c.tax_reference, sizeof c.tax_reference);
    }
    // Applied last so that a non-empty gateway test reference wins over both the placeholder and
    // the return record.
    const std::string gateway = GatewayTestTaxReference();
    if (!gateway.empty()) TaxReferenceValue = gateway;

    Trades = Trade::ReadTrades(ClientRecordCopy.client_ref);
    TradeAllocations = TradeAllocation::ReadTradeAllocationList(ClientRecordCopy.client_ref,
                                                                ClientRecordCopy.posting_entry_no);
}

// ---- Cast and taxonomy ------------------------------------------------------------------------------------------

CCorpTaxReportContext* CCorpTaxReportContext::GetReportContext(CXBRLReportContext* context) {
    // The cast gives null for a null pointer as well as for a context of another class, so both
    // cases throw and callers need not test the result.
    auto* own = dynamic_cast<CCorpTaxReportContext*>(context);
    if (own == nullptr) throw InvalidReportContext();
    return own;
}

void CCorpTaxReportContext::SetTaxonomyForDate(long date) { g_CurrentTaxonomyId = GetTaxonomyIdForDate(date); }
std::string CCorpTaxReportContext::GetTaxonomyName(long date) { return GetTaxonomyNameForDate(date); }
std::string CCorpTaxReportContext::GetSchemaLocation(long date) { return GetTaxonomySchemaLocationForDate(date); }
std::int32_t CCorpTaxReportContext::GetTaxonomyId() { return g_CurrentTaxonomyId; }
void CCorpTaxReportContext::ResetTaxonomyId() { g_CurrentTaxonomyId = 0; }

// ---- CTAPs --------------------------------------------------------------------------------------------------------

CTAPReportData* CCorpTaxReportContext::GetCTAPData(CTAPNo ctap) { return &CTAPDataMap[static_cast<std::int32_t>(ctap)]; }

// Numbers outside CTAPNo_1 to CTAPNo_4 give null, among them the report-level -1. The result may
// also be null for a number in range, so callers check it.
const CCTAP* CCorpTaxReportContext::FindCTAP(std::int32_t ctap) const {
    if (ctap < CTAPNo_1 || ctap > CTAPNo_4 || ClientRecordCopy.account_period == nullptr) return nullptr;
    return ClientRecordCopy.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(ctap));
}

bool CCorpTaxReportContext::PeriodHasSeveralCTAPs() const {
    return ClientRecordCopy.account_period != nullptr &&
           ClientRecordCopy.account_period->GetCTAPCollection()->GetNumberOfCTAPs() > 1;
}

void CCorpTaxReportContext::GetCTAPDates(std::int32_t ctap, fpw_DATE_VALUE& start, fpw_DATE_VALUE& end) const {
    const CCTAP* found = FindCTAP(ctap);
    // Leaves both dates as they were when the CTAP is not found.
    if (found == nullptr) return;
    start.SetDay(static_cast<std::int32_t>(found->GetStartDate()));
    end.SetDay(static_cast<std::int32_t>(found->GetEndDate()));
}

// The map is ordered by CTAP number, so the first entry with collected data is the earliest CTAP.
// Entries without a ctap are skipped because GetCTAPData creates an empty one for any number it is
// asked about. If CTAP 1 was refused and CTAP 2 collected, the start is that of CTAP 2; with none
// collected it is the client's period start.
long CCorpTaxReportContext::GetReturnPeriodStart() const {
    for (const auto& [number, data] : CTAPDataMap)
        if (const CCTAP* c = FindCTAP(number); c != nullptr && data.ctap != nullptr) return c->GetStartDate();
    return ClientRecordCopy.period_start.GetDay();
}

long CCorpTaxReportContext::GetReturnPeriodEnd() const {
    // Walks the map backwards, so the collected CTAP with the highest number supplies the end
    // date.
    for (auto it = CTAPDataMap.rbegin(); it != CTAPDataMap.rend(); ++it)
        if (const CCTAP* c = FindCTAP(it->first); c != nullptr && it->second.ctap != nullptr) return c->GetEndDate();
    return ClientRecordCopy.period_end.GetDay();
}

// Returns the CTAP's own days and the total over the CTAPs counted. With CTAPs of 365 and 31 days,
// asking for the second gives 31 and 396. A non-trading CTAP that is left out adds nothing to the
// total, and asking for it gives 0 as its own days.
std::pair<long, long> CCorpTaxReportContext::GetCTAPDays(std::int32_t ctap, bool includeNonTrading) const {
    if (ClientRecordCopy.account_period == nullptr) return {0, 0};
    const CCTAPCollection* ctaps = ClientRecordCopy.account_period->GetCTAPCollection();
    long own = 0;
    long total = 0;
    const int last = static_cast<int>(ctaps->GetLastCTAPNo());
    for (int n = 1; n <= last; ++n) {
        const CCTAP* c = ctaps->Get(static_cast<CTAPNo>(n));
        if (c == nullptr || (!includeNonTrading && !c->GetIsTrading())) continue;
        total += c->GetDays();
        if (n == ctap) own = c->GetDays();
    }
    return {own, total};
}

std::vector<CCorpTaxReportContext::Trade> CCorpTaxReportContext::GetTradesForCTAP(std::int32_t ctap) const {
    std::vector<Trade> out;
    const CCTAP* c = FindCTAP(ctap);
    if (c == nullptr || !c->GetIsTrading()) return out;
    for (const Trade& t : Trades) {
        const long end = t.GetEndDate();
        // Keeps a trade whose dates overlap the CTAP, both ends inclusive, so one that ceased on
        // the CTAP's first day still counts. An end date of 0 means the trade has not ended.
        if ((end == 0 || c->GetStartDate() <= end) && c->GetEndDate() >= t.GetStartDate()) out.push_back(t);
    }
    return out;
}

// Returns the first match as a pointer into Trades, valid as long as that vector is not changed,
// or null when no trade has the id.
const CCorpTaxReportContext::Trade* CCorpTaxReportContext::FindTrade(long multipleTradeId) const {
    for (const Trade& t : Trades)
        if (static_cast<long>(t.GetMultipleTradeId()) == multipleTradeId) return &t;
    return nullptr;
}

bool CCorpTaxReportContext::HasMultipleTradesInCTAP(std::int32_t ctap) const { return GetTradesForCTAP(ctap).size() > 1; }

// ---- Report build -------------------------------------------------------------------------------------------------

void CCorpTaxReportContext::BeginCTAP(CTAPNo ctap) {
    const std::int32_t number = static_cast<std::int32_t>(ctap);
    // Must come first, because the return period tags and the partner test read these current
    // dates.
    GetCTAPDates(number, CurrentStartDate, CurrentEndDate);
    if (ChosenCTAPCode == 0 && PeriodHasSeveralCTAPs()) {
        UseCTAPSuffix = true;
        // -1 means that no CTAP has been started yet, so the report-level tags are written once,
        // at the first CTAP.
        if (FirstCTAPNumber == -1) {
            FirstCTAPNumber = number;
            SetupUnitsAndFormats();
            AddSoftwareHiddenTags(-1);
            AddCompanyHiddenTags(-1);
            AddPeriodOfAccountStartTag(-1);
        }
    } else {
        UseCTAPSuffix = false;
        // Set before the period of account tag is added, since that tag looks up its date through
        // FirstCTAPNumber.
        FirstCTAPNumber = number;
        SetupUnitsAndFormats();
        AddSoftwareHiddenTags(number);
        AddCompanyHiddenTags(number);
        AddPeriodOfAccountStartTag(number);
    }
    // Written for each CTAP under its own number, even when the company tags are at report level.
    // With two CTAPs there is one set of company tags and two sets of return period tags.
    AddReturnPeriodHiddenTags(number);
    LastCTAPNumber = number;
}

void CCorpTaxReportContext::EndCTAPs() {
    // Repeats the choice made in BeginCTAP, so that the end tag lands in the same context set as
    // the start tag. It relies on LastCTAPNumber, so BeginCTAP must have run.
    AddPeriodOfAccountEndTag(ChosenCTAPCode == 0 && PeriodHasSeveralCTAPs() ? -1 : LastCTAPNumber);
}

// ---- Units, context sets and hidden facts ---------------------------------------------------------------------

void CCorpTaxReportContext::SetupUnitsAndFormats() {
    // Once per report: the values tagged so far point at these sets, and a unit id may be written only once.
    if (GBPUnit != nullptr) return;
    // The units come before the attribute sets, which are given these pointers when they are
    // built. Percent and integer both measure xbrli:pure but have separate ids.
    GBPUnit = CreateUnit("GBP", "iso4217:GBP");
    PercentUnit = CreateUnit("Percent", "xbrli:pure");
    IntegerUnit = CreateUnit("IntegerNumber", "xbrli:pure");
    using Sign = CXBRLAttributes::Sign;
    auto money = [this](const char* format) {
        auto set = std::make_unique<CXBRLAttributes>();
        set->SetUnits(GBPUnit);
        set->SetDecimals(2);
        set->SetFormat(format);
        return set;
    };
    MoneyAttributes = money("numcommadot");
    // A value below zero tagged as a positive amount, and one of zero or above as a negative amount.
    MoneyPlusSignAttributes = money("numcommadot");
    MoneyPlusSignAttributes->SetSign(Sign::Positive);
    MoneyMinusSignAttributes = money("numcommadot");
    MoneyMinusSignAttributes->SetSign(Sign::Negative);
    MoneyDashAttributes = money("numdash");
    DateAttributes = std::make_unique<CXBRLAttributes>();
    DateAttributes->SetFormat("dateslasheu");
    PercentAttributes = std::make_unique<CXBRLAttributes>();
    PercentAttributes->SetUnits(PercentUnit);
    PercentAttributes->SetDecimals(2);
    // The scale lets a percentage be shown as people read it: a displayed 19 is reported as 0.19.
    PercentAttributes->SetScale(-2);
    IntegerAttributes = std::make_unique<CXBRLAttributes>();
    IntegerAttributes->SetDecimals(0);
    IntegerAttributes->SetUnits(IntegerUnit);
    BooleanTrueAttributes = std::make_unique<CXBRLAttributes>();
    BooleanTrueAttributes->SetFormat("booleantrue");
    BooleanFalseAttributes = std::make_unique<CXBRLAttributes>();
    BooleanFalseAttributes->SetFormat("booleanfalse");
}

// Looks for a partner-in-firm relationship that overlaps the current CTAP by at least a day. A
// start or end date of 0 leaves that side open, so a relationship with neither date matches any
// CTAP. No valid related client list counts as not being a partner.
bool CCorpTaxReportContext::IsPartnerInAFirm() const {
    const PM_RELATED_CLIENTS related(ClientRecordCopy.client_ref);
    if (!related.is_valid()) return false;
    const long start = CurrentStartDate.GetDay();
    const long end = CurrentEndDate.GetDay();
    const PM_RELC_CRITERIA criteria{kRelationshipPartnerInFirm, 0};
    for (const PM_RELATED_CLIENT* entry = related.get_first(); entry != nullptr; entry = entry->get_next()) {
        PM_RELC_DETAILS details;
        entry->get_details(&details);
        if (!pmcl008_satisfies(details, criteria)) continue;
        const bool startedInTime = details.start_date == 0 || details.start_date <= end;
        const bool lastedInto = details.end_date == 0 || details.end_date >= start;
        if (startedInTime && lastedInto) return true;
    }
    return false;
}

ContextSet* CCorpTaxReportContext::FactSet(std::int32_t ctap) {
    return GetTaxonomyId() == 12 ? GetCompanyContextSet(ctap) : GetCompanyInformationContextSet(ctap);
}

void CCorpTaxReportContext::AddSoftwareHiddenTags(std::int32_t ctap) {
    // Under taxonomy id 12 no software facts are written.
    if (GetTaxonomyId() == 12) return;
    ContextSet* set = GetCompanyInformationContextSet(ctap);
    if (set == nullptr) return;
    const CXBRLContext* context = set->GetBroughtForwardContext(NoQualifiers);
    CreateHiddenTag(kProductionSoftwareName, "NameOfProductionSoftware", nullptr, context, nullptr);
    CreateHiddenTag(kProductionSoftwareVersion, "VersionOfProductionSoftware", nullptr, context, nullptr);
}

void CCorpTaxReportContext::AddCompanyHiddenTags(std::int32_t ctap) {
    static_cast<void>(GetCompanyContextSet(ctap));
    // FactSet picks the set that the facts refer to: under taxonomy id 12 the company set,
    // otherwise the company information set.
    ContextSet* set = FactSet(ctap);
    if (set == nullptr) return;
    const CXBRLContext* context = set->GetBroughtForwardContext(NoQualifiers);
    CreateHiddenTag(CompanyNameValue, "CompanyName", nullptr, context, nullptr);
    CreateHiddenTag(TaxDistrictValue, "TaxDistrict", nullptr, context, nullptr);
    CreateHiddenTag(TaxReferenceValue, "TaxReference", nullptr, context, nullptr);
}

void CCorpTaxReportContext::AddReturnPeriodHiddenTags(std::int32_t ctap) {
    static_cast<void>(GetCompanyContextSet(ctap));
    ContextSet* set = FactSet(ctap);
    if (set == nullptr) return;
    // The start date is an instant fact on the brought-forward context and the end date one on the
    // carried-forward context, while the partner answer holds for the whole duration and so uses
    // the period context.
    CreateHiddenTag(CurrentStartDate.string_value(), "StartOfPeriodCoveredByReturn", DateAttributes.get(),
                    set->GetBroughtForwardContext(NoQualifiers), nullptr);
    CreateHiddenTag(CurrentEndDate.string_value(), "EndOfPeriodCoveredByReturn", DateAttributes.get(),
                    set->GetCarriedForwardContext(NoQualifiers), nullptr);
    CreateHiddenTag(IsPartnerInAFirm() ? "true" : "false", "CompanyIsAPartnerInAFirm", nullptr,
                    set->GetPeriodContext(NoQualifiers), nullptr);
}

void CCorpTaxReportContext::AddPeriodOfAccountStartTag(std::int32_t ctap) {
    static_cast<void>(GetCompanyContextSet(ctap));
    // Looked up by FirstCTAPNumber and not by the argument, which may be -1 and would then find no
    // CTAP.
    const CCTAP* first = FindCTAP(FirstCTAPNumber);
    if (first == nullptr) return;
    ContextSet* set = FactSet(ctap);
    if (set == nullptr) return;
    if (ctap == -1) {
        // The report-level contexts span the whole period: brought forward at the day before its first CTAP, the
        // duration from that day (the framework writes it as starting on the first CTAP's first day).
        const long dayBefore = first->GetStartDate() - 1;
        // For a first CTAP starting on 1 April the context is dated 31 March, while the tagged
        // value below still reads 1 April.
        if (CXBRLContextInstant* bf = set->GetBroughtForwardContext(NoQualifiers); bf != nullptr) bf->SetDate(dayBefore);
        if (CXBRLContextPeriod* period = set->GetPeriodContext(NoQualifiers); period != nullptr)
            period->SetStartDate(dayBefore);
    }
    CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(first->GetStartDate())}.string_value(),
                    "PeriodOfAccountStartDate", DateAttributes.get(), set->GetBroughtForwardContext(NoQualifiers),
                    nullptr);
}

void CCorpTaxReportContext::AddPeriodOfAccountEndTag(std::int32_t ctap) {
    static_cast<void>(GetCompanyContextSet(ctap));
    // LastCTAPNumber is the CTAP most recently begun, so this tag belongs after the last
    // BeginCTAP.
    const CCTAP* last = FindCTAP(LastCTAPNumber);
    if (last == nullptr) return;
    ContextSet* set = FactSet(ctap);
    if (set == nullptr) return;
    if (ctap == -1) {
        // Unlike the start, the end needs no shift: both report-level contexts end on the last
        // CTAP's final day.
        if (CXBRLContextInstant* cf = set->GetCarriedForwardContext(NoQualifiers); cf != nullptr)
            cf->SetDate(last->GetEndDate());
        if (CXBRLContextPeriod* period = set->GetPeriodContext(NoQualifiers); period != nullptr)
            period->SetEndDate(last->GetEndDate());
    }
    CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(last->GetEndDate())}.string_value(),
                    "PeriodOfAccountEndDate", DateAttributes.get(), set->GetCarriedForwardContext(NoQualifiers),
                    nullptr);
}

// ---- Money cells --------------------------------------------------------------------------------------------------

CXBRLDataValue* CCorpTaxReportContext::CreateMoneyValue(double amount, const std::string& element,
                                                        const CXBRLContext* context, const CXBRLTuple* tuple,
                                                        bool flag) {
    // Zero is shown as a dash, which needs a string value and the dash format so that the tag can
    // still be read as a number. An empty element name leaves the cell untagged, and an untagged
    // dash is marked as one that can be ignored. The returned value is newly allocated on each
    // call.
    if (kqdoubcmp(amount, 0.0) == 0) {
        auto* dash = new CXBRLStringValue(" - ");
        if (!element.empty()) dash->SetTag(element, MoneyDashAttributes.get(), context, tuple, flag);
        else dash->SetCanIgnore();
        return dash;
    }
    auto* value = new CXBRLDoubleValue(amount);
    value->SetUsingString(WholeAmountLayout);
    if (!element.empty()) value->SetTag(element, MoneyAttributes.get(), context, tuple, flag);
    return value;
}

// Works like CreateMoneyValue with a pound sign before non-zero amounts. A zero dash carries no
// pound sign, and an untagged one is not marked as ignorable here.
CXBRLDataValue* CCorpTaxReportContext::CreateMoneyValueWithPound(double amount, const std::string& element,
                                                                 const CXBRLContext* context, const CXBRLTuple* tuple,
                                                                 bool flag) {
    if (kqdoubcmp(amount, 0.0) == 0) {
        auto* dash = new CXBRLStringValue(" - ");
        if (!element.empty()) dash->SetTag(element, MoneyDashAttributes.get(), context, tuple, flag);
        return dash;
    }
    auto* value = new CXBRLDoubleValue(amount);
    value->SetUsingString(WholeAmountLayout);
    value->SetPrefix(kPoundSign);
    if (!element.empty()) value->SetTag(element, MoneyAttributes.get(), context, tuple, flag);
    return value;
}

// For amounts tagged with the opposite of their own sign: -250 gets the positive set, while 250
// and 0 get the negative one.
const CXBRLAttributes* CCorpTaxReportContext::GetSignedMoneyAttributes(double value) const {
    return kqdoubcmp(value, 0.0) < 0 ? MoneyPlusSignAttributes.get() : MoneyMinusSignAttributes.get();
}

// ---- Page header and footer ---------------------------------------------------------------------------------------

int CCorpTaxReportContext::PrintPageHeader() {
    CXBRLSection* section = GetCurrentSection();
    // The cover sheet has no header. A null current section fails this cast and those below, and
    // gets the header for the whole return period.
    if (dynamic_cast<CCorpTaxSectionCoverSheet*>(section) != nullptr) return 0;
    const bool contents = dynamic_cast<CCorpTaxSectionTableOfContents*>(section) != nullptr;
    const bool firstPage = contents || rp_pageno() == 1;
    long start = GetReturnPeriodStart();
    long end = GetReturnPeriodEnd();
    if (auto* ctapSection = dynamic_cast<CCorpTaxSectionCTAP*>(section); ctapSection != nullptr) {
        const CTAPReportData* data = GetCTAPData(ctapSection->GetCTAPNo());
        // GetCTAPData does not return null but may have just created an empty entry. The return
        // period dates stand in that case.
        if (data->ctap != nullptr) {
            start = data->ctap->GetStartDate();
            end = data->ctap->GetEndDate();
        }
    }
    CHeaderCallback header;
    header.Prep(ReportType, ClientRecordCopy.client_ref, start, end, firstPage, false, false, contents);
    return header.Header();
}

int CCorpTaxReportContext::PrintPageFooter() {
    CXBRLSection* section = GetCurrentSection();
    // As with the header, the cover sheet has no footer. On other pages the footer is told whether
    // the section runs on, and a null section counts as not continuing.
    if (dynamic_cast<CCorpTaxSectionCoverSheet*>(section) != nullptr) return 0;
    CHeaderCallback footer;
    return footer.FooterContinued(section != nullptr && section->IsContinuing());
}
