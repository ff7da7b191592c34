// The tagged report entries: the company test, the CTAP choice, the choice of the family, the reporting wrapper's
// run brackets and the follow-up of the tagged computation (multiple trades, postings, data mining).
#include "outputs/tagged/dimensional/TaggedReportEntries.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "busobjects/PeriodData.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "computation/capital_allowances/PeriodApportionment.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "records/client/MultipleTradesHelper.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "screens/navigation/NavigationPanel.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"
#include "sharedtypes/dates.h"
#include "shell/LaunchEvents.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/dimensional/PendingServices.h"
#include "outputs/tagged/dimensional/SharedContextReports.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "useragent/useragent.h"

namespace {

constexpr const char* kSource = "TaggedReportEntries.cpp";

// The printed computation's run-wide losses flag.
bool& LossesFlag() {
    static bool flag = false;
    return flag;
}

// The two labels carry -1 because no code here addresses them. The picker and tick ids must match
// the ones the form's constructor binds its controls to.
const fp_DIALOG_REGISTRATION kSelectCtapTable{
    {kSelectCtapDialog,
     "Corporation Tax Computation Print",
     {{-1, "Period Details", fp_CONTROL_KIND::Group},
      {-1, "Corporation Tax Accounting Period", fp_CONTROL_KIND::Static},
      {kSelectCtapPicker, "Corporation Tax Accounting Period"},
      {kSelectCtapGroupAll, "Group all Corporation Tax Accounting Periods"},
      {1, "OK"},
      {2, "Cancel"}}}};

void WriteTaxPostings(G_CURRENCY* client, long code) { WriteTaxPostingsToClientAccount(client, code); }

// Writes the CTAP's data-mining record first and announces the recalculation only if that write
// succeeded. A missing key ends quietly, while any other bad status is reported and also ends
// before the notification.
void RefreshDataMining(std::uint32_t clientNo, std::int32_t code) {
    DataMiningWriter writer(static_cast<std::int32_t>(clientNo), code);
    if (const std::int32_t status = writer.RefreshCTAPRecord(); status != kBsOk) {
        if (status != kBsKeyNotFound)  // a CTAP without a result record has nothing to mine
            _exgen_error(0, ("The data-mining record of the CTAP could not be written (status " + std::to_string(status) + ")").c_str(), 0,
                         kSource, __LINE__);
        return;
    }
    // The notification needs the CTAP's end day, so it is skipped when no data are held for the
    // code.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr)
        writer.NotifyCTAPRecalculated(result->ctap_end.GetDay());
}

void UpdateCapitalAllowances(int code) { UpdateCT600Values().UpdateCT600CapitalAllowances(code); }

// One table of function pointers lives for the whole program and is handed out by reference, so an
// entry replaced through GetTaggedComputationFollowUp stays replaced until the reset puts these
// three back.
TaggedComputationFollowUp& FollowUp() {
    static TaggedComputationFollowUp followUp{&WriteTaxPostings, &RefreshDataMining, &UpdateCapitalAllowances};
    return followUp;
}

// Each entry calls this before touching any shared state, so a refused client leaves the globals
// and the row as they were.
bool IsCompany() {
    if (IsCorporationTaxBusinessType(g_CTaxCurrency.business_type)) return true;
    dsp(kCompaniesOnlyText);
    return false;
}

// Pass true only when the run does not need the current CTAP code. The tagged computation passes
// false because it still reads g_ComputeCTAPCode afterwards, both for the choice of CTAP and for
// the data mining.
void ResetReportState(bool activeCTAP) {
    g_IsFirstCTAP = 1;
    LossesFlag() = false;
    g_ReportCTAPCode = 6;
    if (activeCTAP) g_ComputeCTAPCode = 6;
}

// The accounting period's dates as the current CTAP's data hold them; the client record's while no CTAP's data have
// been taken yet.
long AccountingPeriodStart() {
    // An empty date decides the fallback, and start and end are tested separately, each on its own
    // field.
    return g_CurrentCTAPData.period_start.IsEmpty() ? g_CTaxCurrency.period_start.GetDay()
                                                    : g_CurrentCTAPData.period_start.GetDay();
}
long AccountingPeriodEnd() {
    return g_CurrentCTAPData.period_end.IsEmpty() ? g_CTaxCurrency.period_end.GetDay()
                                                  : g_CurrentCTAPData.period_end.GetDay();
}

// "dd/mm/yyyy".
std::string DateText(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    // Three ints of up to 11 characters, two slashes and the terminator need 36 bytes, so 40
    // cannot be overrun. An ordinary date such as day 1, month 4, year 2015 gives 01/04/2015.
    char text[40];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}

}  // namespace

// Brackets one report between BeginReportRun and EndReportRun. Exceptions are caught here so that
// a run once begun is ended on every path, and the result is true only when nothing failed.
// Without a wrapper the report is still built and processed, just without the brackets.
bool RunTaggedReport(RP_INIT_t* row, const std::function<std::unique_ptr<CXBRLReport>()>& build) {
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) wrapper->BeginReportRun(row);
    bool failed = false;
    try {
        // The builder is called inside the try so that a throwing report constructor is handled
        // like a failing Process. The report is destroyed when the block ends, before the run is
        // closed.
        std::unique_ptr<CXBRLReport> report = build();
        // A null report is not a failure: the run simply has nothing in it and is closed in the
        // ordinary way.
        if (report != nullptr && !report->Process(row)) failed = true;
    } catch (const std::exception& e) {
        _exgen_error(0, (std::string("The tagged report could not be built: ") + e.what()).c_str(), 0, kSource, __LINE__);
        failed = true;
    } catch (...) {
        _exgen_error(0, "The tagged report could not be built", 0, kSource, __LINE__);
        failed = true;
    }
    if (wrapper == nullptr) return !failed;
    if (failed && row != nullptr) {
        // Nothing of a failed report is written: the run ends with no output asked for.
        const std::uint16_t flags = row->output_flags;
        // EndReportRun takes no argument, so the cleared bits have to stand in the row while it
        // runs. Only the output kinds are masked out; the other flags keep their values.
        row->output_flags = static_cast<std::uint16_t>(flags & ~kRpOutputKinds);
        static_cast<void>(wrapper->EndReportRun());  // no output was asked for, so there is nothing to fail
        // The row belongs to the caller, so its flags are put back as they were found.
        row->output_flags = flags;
        return false;
    }
    if (!wrapper->EndReportRun()) {
        _exgen_error(0, "The tagged report could not be written", 0, kSource, __LINE__);
        return false;
    }
    // This is still false for a failed run that had no row, since that case skips the branch above
    // and closes normally.
    return !failed;
}

TaggedComputationFollowUp& GetTaggedComputationFollowUp() { return FollowUp(); }

void ResetTaggedComputationFollowUp() {
    // These must stay the same three functions, in the same order, as the table's first values in
    // FollowUp.
    FollowUp() = TaggedComputationFollowUp{&WriteTaxPostings, &RefreshDataMining, &UpdateCapitalAllowances};
}

bool UsesDimensionalTaxonomy(long date) {
    const CBusinessTaxLegislationDates dates = CTaxBusinessObjectBroker::GetBusinessTaxLegislationDates();
    static_cast<void>(dates);
    // The boundary day itself counts as dimensional.
    return date >= CBusinessTaxLegislationDates::GetDate(115);
}

// ---- The CTAP selection form ----------------------------------------------------------------------------------

CCorpTaxReportSelectCtap::CCorpTaxReportSelectCtap(const PMCO_INT_REF& client, long periodStart, long periodEnd)
    : fp_FORM(kSelectCtapDialog), picker_(kSelectCtapPicker, 0, periodStart, false), tick_(kSelectCtapGroupAll) {
    static_cast<void>(client);
    std::vector<std::string> lines;
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    // The list is filled only when the client's accounting period has exactly the dates passed in;
    // otherwise the picker gets no lines.
    if (period != nullptr && period->GetStartDate() == periodStart && period->GetEndDate() == periodEnd) {
        const CCTAPCollection* ctaps = period->GetCTAPCollection();
        // CTAPs are numbered from 1. A line reads like "2: 01/04/2015 - 30/06/2015", and a number
        // with no CTAP behind it adds no line.
        for (int n = 1; n <= ctaps->GetNumberOfCTAPs(); ++n)
            if (const CCTAP* c = ctaps->Get(static_cast<CTAPNo>(n)); c != nullptr)
                lines.push_back(std::to_string(n) + ": " + DateText(c->GetStartDate()) + " - " + DateText(c->GetEndDate()));
    }
    picker_.setCTAPs(lines);
    open(true);
}

CCorpTaxReportSelectCtap::~CCorpTaxReportSelectCtap() = default;

void CCorpTaxReportSelectCtap::SetSelectedCTAP(CTAPNo ctap) {
    // With one entry or none there is nothing to choose between, so the picker is left alone.
    if (picker_.getNoOfCTAPs(false) <= 1) return;
    // The combo index counts from 0 and the picker from 1, so index 0 is passed as 1.
    picker_.setSelectedCTAP(static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToComboIndex(ctap)) + 1, false);
}

CTAPNo CCorpTaxReportSelectCtap::GetSelectedCTAP() const {
    // The picker's number is used directly as the CTAP number. The unattended path of the tagged
    // computation checks its range before relying on it.
    return static_cast<CTAPNo>(picker_.getSelectedCTAP(false));
}

long CCorpTaxReportSelectCtap::field_pushed(long field, bool&) {
    // The picker follows the tick, because a single CTAP has no meaning while all of them are
    // grouped.
    if (field == kSelectCtapGroupAll) picker_.disable(tick_.get(), 0, false);
    return 0;
}

// ---- Entries --------------------------------------------------------------------------------------------------

void RunTaggedComputationReport(RP_INIT_t* row) {
    // Settles which CTAP is reported, names the files, posts, runs the report of the right family,
    // puts multiple trades back and mines, in that order. The later steps depend on the choice
    // made first.
    if (!IsCompany()) return;
    ResetReportState(false);
    // Zero means that no single CTAP was picked, and it is passed on to the report in that form.
    long chosen = 0;
    // This date picks the taxonomy family. It is the period's start unless a CTAP is chosen, so a
    // period that begins before the boundary can still use the dimensional report for a later
    // CTAP.
    long selectionDate = AccountingPeriodStart();
    if (row != nullptr) {
        row->date = static_cast<std::uint32_t>(AccountingPeriodEnd());
        row->option_word |= kTaggedOptionBit;
    }
    bool proceed = true;
    const CCTAPCollection* ctaps =
        g_CTaxCurrency.account_period != nullptr ? g_CTaxCurrency.account_period->GetCTAPCollection() : nullptr;
    // Keeps three values in step: the code, the row's date (the CTAP's end) and the selection date
    // (its start). Choose a CTAP only through this, or the report's dates and its code will
    // disagree.
    auto chooseCode = [&](long code) {
        chosen = code;
        if (row != nullptr) row->date = static_cast<std::uint32_t>(GetCTAPEndDate(static_cast<std::int32_t>(code)));
        selectionDate = GetCTAPStartDate(static_cast<std::int32_t>(code));
    };
    // With a single CTAP, and no request for the current one, no branch below applies: the code
    // stays 0, the period's dates stand and the files are named for CTAP 1.
    const bool several = ctaps != nullptr && ctaps->GetNumberOfCTAPs() > 1;
    // The order of these tests is the order of precedence: the row's own request, then grouping,
    // then the CTAP set for the print, and the form last.
    if (row != nullptr && row->output_word == kTaggedOutputCurrentCTAP) {
        chooseCode(g_ComputeCTAPCode);
    } else if (several && g_PrintedComputationGroupAll) {
        // Every CTAP grouped, as the form's tick does.
    } else if (several && g_PrintedComputationCTAP != 0) {
        // The CTAP chosen for the print answers the form's question.
        chooseCode(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(g_PrintedComputationCTAP),
                                                                   false));
    } else if (several) {
        CCorpTaxReportSelectCtap form(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_start.GetDay(),
                                      g_CTaxCurrency.period_end.GetDay());
        // Each later setting replaces the earlier one. With the tree on 1, a launch naming 3 and a
        // return for 2, the form offers 2.
        if (CorporationTaxTreeviewPanelExists())
            form.SetSelectedCTAP(GetCorporationTaxTreeviewPanel()->GetSelectedCTAP());
        // A computation made to go with a return is the return's own CTAP unless the person picks another; a
        // launched computation is the CTAP the launch names.
        const CTAPNo launched = LaunchedCTAP();
        if (g_ReturnCTAPNo > 0) form.SetSelectedCTAP(static_cast<CTAPNo>(g_ReturnCTAPNo));
        else if (launched != CTAPNo_Invalid) form.SetSelectedCTAP(launched);
        if (ua::Agent().RunsUnattended()) {
            // Nobody can answer the form: the CTAP it offers (the first when it offers none) is taken, as
            // confirming it unchanged would.
            const CTAPNo offered = form.GetSelectedCTAP();
            // The offered number is checked against the count. With three CTAPs an offer of 2 is
            // taken, while 0 or 4 becomes 1.
            chooseCode(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(
                offered >= CTAPNo_1 && static_cast<int>(offered) <= ctaps->GetNumberOfCTAPs() ? offered : CTAPNo_1,
                false));
        } else if (!form.process()) {
            // Cancelling skips the naming, the report and its follow-up, but the client is still
            // marked in use at the end.
            proceed = false;
        } else if (!form.IsGroupAllTicked()) {
            // When the tick is set nothing is chosen, so the code stays 0 and the dates remain
            // those of the whole period.
            chooseCode(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(form.GetSelectedCTAP(), false));
        }
    }
    if (proceed) {
        // The files are named for the CTAP chosen, now that it is known.
        NameReportFilesForCTAP(row, chosen != 0 ? static_cast<int>(GetCTAPNumberOfCTAPCode(static_cast<std::int32_t>(chosen)))
                                    : several   ? kReportOfAllCTAPs
                                                : 1);
        const bool multipleTrades = MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref);
        std::unique_ptr<G_CURRENCY> saved;
        // The report works on g_CTaxCurrency through a pointer, so a full copy is taken before the
        // postings and the run, to be restored afterwards.
        if (multipleTrades) saved = std::make_unique<G_CURRENCY>(g_CTaxCurrency);
        // Decided once, before the run, so that the postings and the data mining go by the same
        // answer. A null row means neither is done.
        const bool postAndMine = row != nullptr && g_CTaxCurrency.report_status == 3 &&
                                 row->output_word == kTaggedOutputPostAndMine;
        if (postAndMine && rp_userquit() == 0) FollowUp().writeTaxPostings(&g_CTaxCurrency, chosen);
        if (UsesDimensionalTaxonomy(selectionDate)) {
            // The report is made inside the lambda, not beforehand, so that an exception from its
            // constructor is caught and the run is still closed.
            static_cast<void>(RunTaggedReport(  // failures are reported by the run
                row, [&] { return std::make_unique<CCorpTaxReport>(&g_CTaxCurrency, selectionDate, chosen); }));
        } else {
            static_cast<void>(RunTaggedReport(  // failures are reported by the run
                row, [&] {
                    return std::make_unique<CCorpTaxReportNonDimensional>(&g_CTaxCurrency,
                                                                          static_cast<std::int32_t>(chosen));
                }));
        }
        if (multipleTrades) {
            // The client has to come back first, because the calls below take the client number,
            // period and trade from it.
            g_CTaxCurrency = *saved;
            if (!BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &g_PeriodData,
                                                     g_CTaxCurrency.period_id, 0))
                _exgen_error(0, "The period record could not be read again after the tagged computation", 0, kSource,
                             __LINE__);
            // Needs the period record just read again, and comes before the pools and the capital
            // allowances are rebuilt.
            ApportionPeriodDataToCTAPs(&g_PeriodData, &g_CTaxCurrency);
            const int count = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 0;
            const CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1,
                                                   static_cast<long>(g_CTaxCurrency.trade_no), count <= 1);
            if (!CopyPeriodDataToCTAPPools(data, &g_CTaxCurrency, nullptr))
                _exgen_error(0, "The pools of the period could not be put back after the tagged computation", 0, kSource,
                             __LINE__);
            // Every CTAP of the period is updated, not just the one reported. With no collection
            // the count is 0 and the loop does nothing.
            for (int n = 1; n <= count; ++n)
                FollowUp().updateCapitalAllowances(
                    static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n))));
        }
        // Comes after the multiple trades are put back. The quit test is repeated because the user
        // may have quit during the run.
        if (postAndMine && rp_userquit() == 0) FollowUp().refreshDataMining(g_CTaxCurrency.client_no, g_ComputeCTAPCode);
    }
    if (!SetClientInUse(static_cast<std::int32_t>(chosen)))
        _exgen_error(0, "The client could not be marked in use after the tagged computation", 0, kSource, __LINE__);
}

// Reports the current CTAP with no form and no choice of family: the dimensional report is always
// used, and the CTAP's end, not its start, is the date handed to it.
void RunTaggedComputationForCurrentCTAP(RP_INIT_t* row) {
    if (!IsCompany()) return;
    const long end = GetCTAPEndDate(g_ComputeCTAPCode);
    g_CTaxCurrency.report_date.SetDay(static_cast<std::int32_t>(end));
    if (row != nullptr) {
        row->date = static_cast<std::uint32_t>(end);
        row->option_word |= kTaggedOptionBit;
    }
    const long code = g_ComputeCTAPCode;
    static_cast<void>(  // failures are reported by the run
        RunTaggedReport(row, [&] { return std::make_unique<CCorpTaxReport>(&g_CTaxCurrency, end, code); }));
}

namespace {

// The reports over every CTAP that share the report context: the dimensional report for a period under the
// dimensional taxonomies, else the earlier family's twin (none for the structures and buildings allowance).
void RunSharedContextReport(RP_INIT_t* row, const std::function<std::unique_ptr<CXBRLReport>(long)>& dimensional,
                            const std::function<std::unique_ptr<CXBRLReport>()>& nonDimensional) {
    if (!IsCompany()) return;
    // Unlike the tagged computation, these reports also reset the current CTAP code, as they cover
    // every CTAP and do not read it here.
    ResetReportState(true);
    if (row != nullptr) row->date = static_cast<std::uint32_t>(AccountingPeriodEnd());
    const long start = AccountingPeriodStart();
    if (UsesDimensionalTaxonomy(start))
        static_cast<void>(RunTaggedReport(row, [&] { return dimensional(start); }));  // failures are reported
    else
        static_cast<void>(RunTaggedReport(row, [&] {  // failures are reported by the run
            // Calling an empty std::function would throw, so a missing twin is turned into a null
            // report, which RunTaggedReport treats as an empty run and not as a failure.
            return nonDimensional ? nonDimensional() : std::unique_ptr<CXBRLReport>();
        }));
}

}  // namespace

// Supplies only the two builders; the company test, the reset and the choice between them are
// shared. The 0 stands where the tagged computation passes its chosen CTAP code, so no single CTAP
// is picked.
void RunLoansToParticipatorsReport(RP_INIT_t* row) {
    RunSharedContextReport(
        row, [](long start) { return std::make_unique<CLoansToParticipatorsReport>(&g_CTaxCurrency, start, 0); },
        [] { return std::make_unique<CLoansToParticipatorsReportNonDimensional>(&g_CTaxCurrency, 0); });
}
void RunGroupAndConsortiumReport(RP_INIT_t* row) {
    RunSharedContextReport(
        row, [](long start) { return std::make_unique<CGroupAndConsortiumReport>(&g_CTaxCurrency, start, 0); },
        [] { return std::make_unique<CGroupAndConsortiumReportNonDimensional>(&g_CTaxCurrency, 0); });
}
// There is no earlier twin to hand over, so for a period before the dimensional taxonomies the run
// is opened and closed without a report.
void RunStructuresAndBuildingsReport(RP_INIT_t* row) {
    RunSharedContextReport(
        row,
        [](long start) {
            return std::make_unique<CStructuresAndBuildingsAllowancesReport>(&g_CTaxCurrency, start, 0);
        },
        nullptr);
}
