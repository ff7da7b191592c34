/*
 * Holds what the sections of a dimensional report share: a copy of the client record, company
 * details, trades, a data record per CTAP, units, formats and context sets. The constructor loads
 * the details, CollectCTAPData fills a CTAP's record, BeginCTAP tags the facts that open the
 * report or the CTAP, and EndCTAPs tags the closing date. Facts about the whole report are tagged
 * under CTAP number -1 when several CTAPs are reported together, and otherwise under the one
 * CTAP's own number. The current taxonomy is not a member but a single value for the process, and
 * it decides which context set carries the hidden facts.
 */
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"

#include <string>

#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "practice/relatedclients.h"
#include "outputs/tagged/ReportContextSupport.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "reportwriter/rp.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

// The current taxonomy of the dimensional report being built; 0 = none.
std::int32_t g_CurrentTaxonomyId = 0;

}  // namespace

// ---- Construction and destruction -------------------------------------------------------------------------------

CCorpTaxReportContext::CCorpTaxReportContext(G_CURRENCY* client, int reportType, long chosenCTAPCode)
    : OptionsModel(client != nullptr ? client->client_no : 0, client != nullptr ? client->period_id : 0, 0),
      AccountsExpenses(client != nullptr ? client->client_ref : PMCO_INT_REF{}, client != nullptr ? client->client_no : 0,
                       client != nullptr ? client->posting_entry_no : 0, &g_AutoDisallowedList),
      ChosenCTAPCode(static_cast<std::int32_t>(chosenCTAPCode)),
      ReportType(reportType) {
    // The copy is made before LoadEntityDetails, which reads from it. A null client leaves the
    // copy as constructed.
    if (client != nullptr) ClientRecordCopy = *client;
    LoadEntityDetails();
}

CCorpTaxReportContext::~CCorpTaxReportContext() {
    // The records own their calculators through plain pointers, so clearing the map alone would
    // not free them.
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
    // The taxonomy id outlives the object unless it is reset, and the next report would start with
    // this one's taxonomy.
    ResetTaxonomyId();
}

void CCorpTaxReportContext::LoadEntityDetails() {
    tagged::SetReportUserFromSession();
    BusinessSize = tagged::LoadBusinessSize(ClientRecordCopy.period_id);
    // An empty tax district keeps the default.
    tagged::CompanyIdentity identity = tagged::ReadCompanyIdentity(ClientRecordCopy, false);
    CompanyNameValue = std::move(identity.Name);
    RegistrationNumberValue = std::move(identity.RegistrationNumber);
    TaxDistrictValue = std::move(identity.TaxDistrict);
    TaxReferenceValue = std::move(identity.TaxReference);

    // Kept for the whole report: the trade queries below search this list, and the calculators are
    // handed the address of the allocations.
    Trades = Trade::ReadTrades(ClientRecordCopy.client_ref);
    TradeAllocations = TradeAllocation::ReadTradeAllocationList(ClientRecordCopy.client_ref,
                                                                ClientRecordCopy.posting_entry_no);
}

// ---- Cast and taxonomy ------------------------------------------------------------------------------------------

CCorpTaxReportContext* CCorpTaxReportContext::GetReportContext(CXBRLReportContext* context) {
    // A null context fails the cast as well, so callers get a usable context or an exception,
    // never null.
    auto* own = dynamic_cast<CCorpTaxReportContext*>(context);
    if (own == nullptr) throw InvalidReportContext();
    return own;
}

void CCorpTaxReportContext::SetTaxonomyForDate(long date) { g_CurrentTaxonomyId = GetTaxonomyIdForDate(date); }
std::string CCorpTaxReportContext::GetTaxonomyName(long date) { return GetTaxonomyNameForDate(date); }
std::string CCorpTaxReportContext::GetSchemaLocation(long date) { return GetTaxonomySchemaLocationForDate(date); }
std::int32_t CCorpTaxReportContext::GetTaxonomyId() { return g_CurrentTaxonomyId; }
void CCorpTaxReportContext::ResetTaxonomyId() { g_CurrentTaxonomyId = 0; }
void CCorpTaxReportContext::SetTaxonomyId(std::int32_t id) { g_CurrentTaxonomyId = id; }

// ---- CTAPs --------------------------------------------------------------------------------------------------------

CTAPReportData* CCorpTaxReportContext::GetCTAPData(CTAPNo ctap) { return &CTAPDataMap[static_cast<std::int32_t>(ctap)]; }

const CCTAP* CCorpTaxReportContext::FindCTAP(std::int32_t ctap) const {
    return tagged::FindPeriodCTAP(ClientRecordCopy, ctap);
}

bool CCorpTaxReportContext::PeriodHasSeveralCTAPs() const { return tagged::PeriodHasSeveralCTAPs(ClientRecordCopy); }

// Leaves both dates untouched when the CTAP is not found, so the caller's earlier values stand.
void CCorpTaxReportContext::GetCTAPDates(std::int32_t ctap, fpw_DATE_VALUE& start, fpw_DATE_VALUE& end) const {
    const CCTAP* found = FindCTAP(ctap);
    if (found == nullptr) return;
    start.SetDay(static_cast<std::int32_t>(found->GetStartDate()));
    end.SetDay(static_cast<std::int32_t>(found->GetEndDate()));
}

// The map is ordered by CTAP number, so the first match is the earliest collected CTAP.
// GetCTAPData adds an empty record for a number it has not met, which is why the record's own CTAP
// is tested too: with 1 empty and 2 collected, the start is that of CTAP 2. With none collected,
// the client's period start is used.
long CCorpTaxReportContext::GetReturnPeriodStart() const {
    for (const auto& [number, data] : CTAPDataMap)
        if (const CCTAP* c = FindCTAP(number); c != nullptr && data.ctap != nullptr) return c->GetStartDate();
    return ClientRecordCopy.period_start.GetDay();
}

// Walks the map backwards, so the last collected CTAP gives the end; otherwise the same rules hold
// as for the start.
long CCorpTaxReportContext::GetReturnPeriodEnd() const {
    for (auto it = CTAPDataMap.rbegin(); it != CTAPDataMap.rend(); ++it)
        if (const CCTAP* c = FindCTAP(it->first); c != nullptr && it->second.ctap != nullptr) return c->GetEndDate();
    return ClientRecordCopy.period_end.GetDay();
}

std::pair<long, long> CCorpTaxReportContext::GetCTAPDays(std::int32_t ctap, bool includeNonTrading) const {
    return tagged::CountCTAPDays(ClientRecordCopy, ctap, includeNonTrading);
}

std::vector<CCorpTaxReportContext::Trade> CCorpTaxReportContext::GetTradesForCTAP(std::int32_t ctap) const {
    return tagged::TradesOverlappingCTAP(FindCTAP(ctap), Trades);
}

const CCorpTaxReportContext::Trade* CCorpTaxReportContext::FindTrade(long multipleTradeId) const {
    return tagged::FindTradeById(Trades, multipleTradeId);
}

// Counts the trades that overlap the CTAP, not those of the client: a client with three trades,
// one of them in this CTAP, gives false.
bool CCorpTaxReportContext::HasMultipleTradesInCTAP(std::int32_t ctap) const { return GetTradesForCTAP(ctap).size() > 1; }

// ---- Report build -------------------------------------------------------------------------------------------------

void CCorpTaxReportContext::BeginCTAP(CTAPNo ctap) {
    const std::int32_t number = static_cast<std::int32_t>(ctap);
    // The dates are set first because the return period facts and the partner test below read
    // them.
    GetCTAPDates(number, CurrentStartDate, CurrentEndDate);
    // With two CTAPs and no chosen code, the first call tags the company facts under -1 and the
    // return period under 1, and the second call tags just the return period under 2.
    if (ChosenCTAPCode == 0 && PeriodHasSeveralCTAPs()) {
        UseCTAPSuffix = true;
        // A first number of -1 means that no CTAP has begun yet, which keeps the report-wide facts
        // from being tagged again for later CTAPs.
        if (FirstCTAPNumber == -1) {
            // Has to be set before the start tag is added, since that looks up the first CTAP by
            // this number.
            FirstCTAPNumber = number;
            SetupUnitsAndFormats();
            AddSoftwareHiddenTags(-1);
            AddCompanyHiddenTags(-1);
            AddPeriodOfAccountStartTag(-1);
        }
    } else {
        // A single CTAP carries the report-wide facts under its own number, and no suffix is
        // needed to tell CTAPs apart.
        UseCTAPSuffix = false;
        FirstCTAPNumber = number;
        SetupUnitsAndFormats();
        AddSoftwareHiddenTags(number);
        AddCompanyHiddenTags(number);
        AddPeriodOfAccountStartTag(number);
    }
    AddReturnPeriodHiddenTags(number);
    LastCTAPNumber = number;
}

void CCorpTaxReportContext::EndCTAPs() {
    // Repeats the test made in BeginCTAP, so that the start and end of the period of account land
    // in the same context set.
    AddPeriodOfAccountEndTag(ChosenCTAPCode == 0 && PeriodHasSeveralCTAPs() ? -1 : LastCTAPNumber);
}

// ---- Units, context sets and hidden facts ---------------------------------------------------------------------

void CCorpTaxReportContext::SetupUnitsAndFormats() {
    // Once per report: the values tagged so far point at these sets, and a unit id may be written only once.
    if (GBPUnit != nullptr) return;
    tagged::CreateUnitsAndAttributes(*this, {.Pound = GBPUnit, .Percent = PercentUnit, .Integer = IntegerUnit,
                                             .Money = MoneyAttributes, .PlusSign = MoneyPlusSignAttributes,
                                             .MinusSign = MoneyMinusSignAttributes, .Dash = MoneyDashAttributes,
                                             .Date = DateAttributes, .Percentage = PercentAttributes,
                                             .WholeNumber = IntegerAttributes});
    BooleanTrueAttributes = std::make_unique<CXBRLAttributes>();
    BooleanTrueAttributes->SetFormat("booleantrue");
    BooleanFalseAttributes = std::make_unique<CXBRLAttributes>();
    BooleanFalseAttributes->SetFormat("booleanfalse");
}

bool CCorpTaxReportContext::IsPartnerInAFirm() const {
    const PM_RELATED_CLIENTS related(ClientRecordCopy.client_ref);
    // Without a valid list of related clients the answer is false, and the hidden fact is still
    // tagged with it.
    if (!related.is_valid()) return false;
    const long start = CurrentStartDate.GetDay();
    const long end = CurrentEndDate.GetDay();
    const PM_RELC_CRITERIA criteria{kRelationshipPartnerInFirm, 0};
    for (const PM_RELATED_CLIENT* entry = related.get_first(); entry != nullptr; entry = entry->get_next()) {
        PM_RELC_DETAILS details;
        entry->get_details(&details);
        if (!pmcl008_satisfies(details, criteria)) continue;
        // A zero date means open-ended. Both ends are inclusive: for a CTAP from day 100 to day
        // 200, a relationship ending on day 100 or starting on day 200 counts, while one starting
        // on day 201 does not.
        const bool startedInTime = details.start_date == 0 || details.start_date <= end;
        const bool lastedInto = details.end_date == 0 || details.end_date >= start;
        if (startedInTime && lastedInto) return true;
    }
    return false;
}

// Chooses the set that carries the hidden facts: taxonomy 12 puts them in the company set, the
// others in the company information set. Start and end tags both go through here, so they agree.
ContextSet* CCorpTaxReportContext::FactSet(std::int32_t ctap) {
    return GetTaxonomyId() == 12 ? GetCompanyContextSet(ctap) : GetCompanyInformationContextSet(ctap);
}

void CCorpTaxReportContext::AddSoftwareHiddenTags(std::int32_t ctap) {
    // Taxonomy 12 gets no software facts.
    if (GetTaxonomyId() == 12) return;
    ContextSet* set = GetCompanyInformationContextSet(ctap);
    if (set == nullptr) return;
    const CXBRLContext* context = set->GetBroughtForwardContext(NoQualifiers);
    CreateHiddenTag(kProductionSoftwareName, "NameOfProductionSoftware", nullptr, context, nullptr);
    CreateHiddenTag(kProductionSoftwareVersion, "VersionOfProductionSoftware", nullptr, context, nullptr);
}

void CCorpTaxReportContext::AddCompanyHiddenTags(std::int32_t ctap) {
    // The result is dropped on purpose: the facts below are attached to the set from FactSet,
    // which is a different one unless the taxonomy is 12.
    static_cast<void>(GetCompanyContextSet(ctap));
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
    // The start of the return is tagged at the brought-forward instant, the end at the
    // carried-forward instant, and the partner answer, which holds over a span, against the
    // period.
    CreateHiddenTag(CurrentStartDate.string_value(), "StartOfPeriodCoveredByReturn", DateAttributes.get(),
                    set->GetBroughtForwardContext(NoQualifiers), nullptr);
    CreateHiddenTag(CurrentEndDate.string_value(), "EndOfPeriodCoveredByReturn", DateAttributes.get(),
                    set->GetCarriedForwardContext(NoQualifiers), nullptr);
    CreateHiddenTag(IsPartnerInAFirm() ? "true" : "false", "CompanyIsAPartnerInAFirm", nullptr,
                    set->GetPeriodContext(NoQualifiers), nullptr);
}

void CCorpTaxReportContext::AddPeriodOfAccountStartTag(std::int32_t ctap) {
    static_cast<void>(GetCompanyContextSet(ctap));
    // Looked up by the stored first number and not by the argument, which may be -1 and then names
    // no single CTAP.
    const CCTAP* first = FindCTAP(FirstCTAPNumber);
    if (first == nullptr) return;
    ContextSet* set = FactSet(ctap);
    if (set == nullptr) return;
    if (ctap == -1) {
        // The report-level contexts span the whole period: brought forward at the day before its first CTAP, the
        // duration from that day (the framework writes it as starting on the first CTAP's first day).
        const long dayBefore = first->GetStartDate() - 1;
        if (CXBRLContextInstant* bf = set->GetBroughtForwardContext(NoQualifiers); bf != nullptr) bf->SetDate(dayBefore);
        if (CXBRLContextPeriod* period = set->GetPeriodContext(NoQualifiers); period != nullptr)
            period->SetStartDate(dayBefore);
    }
    // The value is the first day itself, although the report-level instant lies a day earlier: a
    // first CTAP starting on day 1000 is tagged as day 1000 in a context dated 999.
    CreateHiddenTag(fpw_DATE_VALUE{static_cast<std::int32_t>(first->GetStartDate())}.string_value(),
                    "PeriodOfAccountStartDate", DateAttributes.get(), set->GetBroughtForwardContext(NoQualifiers),
                    nullptr);
}

void CCorpTaxReportContext::AddPeriodOfAccountEndTag(std::int32_t ctap) {
    static_cast<void>(GetCompanyContextSet(ctap));
    // The last CTAP begun supplies the date, so this runs after BeginCTAP has recorded its number.
    const CCTAP* last = FindCTAP(LastCTAPNumber);
    if (last == nullptr) return;
    ContextSet* set = FactSet(ctap);
    if (set == nullptr) return;
    // Completes the report-level contexts whose start was set by the start tag. Unlike the start,
    // the end is not shifted by a day. A single CTAP's contexts are left as they are.
    if (ctap == -1) {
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
    // The attribute sets are created by SetupUnitsAndFormats, so BeginCTAP has to come before the
    // first money cell. The last argument is what separates this from the variant with the pound
    // sign.
    return tagged::CreateMoneyCell(amount, element, context, tuple, flag, MoneyAttributes.get(),
                                   MoneyDashAttributes.get(), false);
}

CXBRLDataValue* CCorpTaxReportContext::CreateMoneyValueWithPound(double amount, const std::string& element,
                                                                 const CXBRLContext* context, const CXBRLTuple* tuple,
                                                                 bool flag) {
    return tagged::CreateMoneyCell(amount, element, context, tuple, flag, MoneyAttributes.get(),
                                   MoneyDashAttributes.get(), true);
}

// The sign formats belong to the context, so a cell that points at them must not outlive it.
const CXBRLAttributes* CCorpTaxReportContext::GetSignedMoneyAttributes(double value) const {
    return tagged::SignedMoneyAttributes(value, MoneyPlusSignAttributes.get(), MoneyMinusSignAttributes.get());
}

// ---- Page header and footer ---------------------------------------------------------------------------------------

int CCorpTaxReportContext::PrintPageHeader() {
    // A report of one subject (the loans, the group, the structures, the allowances) has no cover sheet: each of its
    // pages names the company above the period.
    if (ReportType == kReportCapitalAllowances || ReportType == kReportLoansToParticipators ||
        ReportType == kReportGroupAndConsortium || ReportType == kReportStructuresAndBuildings) {
        const PMCO_INT_REF company{kClientKindCompany, ClientRecordCopy.client_no};
        const std::string name = CTaxBusinessObjectBroker::GetName(company).GetBusinessName().GetFullBusName1();
        // An empty name prints nothing, which avoids a blank line above the period.
        if (!name.empty()) static_cast<void>(rp_print("%s\n", name.c_str()));
    }
    // The section classes passed here tell the shared header code which kind of page it is on. The
    // period shown runs from the first to the last collected CTAP, and the callback yields null
    // for a CTAP that was not collected.
    return tagged::PrintFamilyPageHeader<CCorpTaxSectionCoverSheet, CCorpTaxSectionTableOfContents,
                                         CCorpTaxSectionCTAP>(
        GetCurrentSection(), ReportType, ClientRecordCopy.client_ref, GetReturnPeriodStart(), GetReturnPeriodEnd(),
        [this](CTAPNo ctap) -> const CCTAP* { return GetCTAPData(ctap)->ctap; });
}

int CCorpTaxReportContext::PrintPageFooter() {
    return tagged::PrintFamilyPageFooter<CCorpTaxSectionCoverSheet>(GetCurrentSection());
}
