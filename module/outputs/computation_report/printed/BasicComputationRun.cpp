// The run of the printed basic computation over the CTAPs of the loaded period.
#include "outputs/computation_report/printed/BasicComputationRun.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "busobjects/Assets.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReportDriver.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/pages/PageHelpers.h"
#include "computation/ComputationSteps.h"
#include "computation/capital_allowances/assets/AssetsHeldAtCessation.h"
#include "computation/capital_allowances/assets/FullExpensingDisposals.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportOutputFile.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "forms/forms.h"
#include "ncd/NCDMemos.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"
#include "records/schedules/directors/Directors.h"
#include "sharedstrings/StringTableDEvu.h"
#include "outputs/computation_report/TodayDate.h"
#include "suite/hostservices.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

// Prints a company's tax computation one CTAP at a time, then one account analysis for the whole
// period. RunBasicComputationReport walks the linked result records, copies each wanted one into
// g_CurrentCTAPData and sets the CTAP codes. PrintBasicComputationForCTAP and its sections read
// those globals, so they must be set before it is called. The reporting wrapper, when there is
// one, is told of the start and end of the run and of each report inside it. A quit skips most of
// the remaining sections, but the reports and the run are still ended.
int g_LastReportLastPage = 0;

namespace {

constexpr const char* kSource = "BasicComputationRun.cpp";
constexpr const char* kCompaniesOnly = "Option available for limited companies only";
constexpr const char* kInProgress = "Report in progress...";
constexpr const char* kCompleted = "Report completed";
constexpr const char* kAborted = "Report aborted";
constexpr const char* kCompletedNotStored = "Report completed; the net capital allowances were not stored";

// One CTAP's report output between the wrapper's begin and end, ended however the CTAP's print ends.
class ReportOutputBracket {
public:
    // The wrapper is looked up once and kept, so that the begin and the end go to the same object.
    // With no wrapper the bracket does nothing.
    explicit ReportOutputBracket(RP_INIT_t* report) : wrapper_(WrapReportingFactory::GetWrapReporting()) {
        if (wrapper_ != nullptr) wrapper_->BeginReport(report);
    }
    // This also runs while an exception leaves the CTAP's print, so the report is closed before
    // the run's catch moves on to the next CTAP.
    ~ReportOutputBracket() {
        if (wrapper_ != nullptr) wrapper_->EndReport();
    }
    // A copy would end the same report a second time.
    ReportOutputBracket(const ReportOutputBracket&) = delete;
    ReportOutputBracket& operator=(const ReportOutputBracket&) = delete;
    IWrapReporting* Wrapper() const { return wrapper_; }

private:
    // Borrowed from the factory and not deleted here; null when there is no wrapper.
    IWrapReporting* wrapper_;
};

// Asked afresh before each step, because the person may quit while an earlier section is printing.
bool Quit() { return rp_userquit() != 0; }

// The page-header state of a CTAP: the page counter the report starts from and the heading callback a section
// registers for its pages. Cleared before and after each CTAP so that nothing of one CTAP's pages reaches the next.
void ClearPageHeaderState() {
    g_ReportStartPage = 1;
    rp_setheader(nullptr);
}

// The report's own progress display, or the status line.
void ShowProgress(RP_INIT_t* report) {
    // The status line is also the fallback when there is no report block.
    if (report != nullptr && (report->output_flags & kRpOutputShow) != 0) rp_initshow();
    else dsp(kInProgress);
}

// The preparation date and time the page headers print.
void RecordPreparationTime() {
    int day = 0, month = 0, year = 0;
    int_to_date(g_TodayDateForReports, &day, &month, &year);
    // The members are given in the order year, day, month, unlike the day, month, year order of
    // int_to_date.
    g_ReportDate = ReportDate{static_cast<std::uint32_t>(year), static_cast<std::uint8_t>(day),
                              static_cast<std::uint8_t>(month)};
    g_ReportTime.time = std::time(nullptr);
    // localtime_r fills the caller's own structure, so a later time conversion elsewhere cannot
    // overwrite the time the headers print.
    localtime_r(&g_ReportTime.time, &g_ReportTime.local);
}

// The report row's own output file goes before the CTAP prints: a name the helper refuses is left in place (and
// reported); the report writer replaces the file whole when it writes it.
void DeleteRowOutputFile(const RP_INIT_t* report) {
    // Without a block or a file name there is nothing to delete.
    if (report == nullptr || report->output_file[0] == '\0') return;
    if (DeleteReportOutputFile(rp_outputfolder(), report->output_file) == ReportFileDeletion::Refused)
        _exgen_error(0, (std::string("The old report file was left in place: ") + report->output_file).c_str(), 0,
                     kSource, __LINE__);
}

// Finds the CTAP object by the number held in the result record, not by its place in the list. The
// answer is null when there is no record or no accounting period, so callers test it.
CCTAP* FindCTAP(const ctap_datastruct* result) {
    if (result == nullptr || g_CTaxCurrency.account_period == nullptr) return nullptr;
    return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(result->ctap_no));
}

// Works from g_ComputeCTAPCode, converted to a CTAP number, so that code must already be the one
// of the CTAP being printed. Returns null when the client has no such accounting period.
const CNCDCTAPData* NCDDataOfActiveCTAP() {
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    if (period == nullptr) return nullptr;
    const CTAPNo number = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_ComputeCTAPCode, false);
    return period->GetCTAPData(static_cast<int>(number));
}

// Whether the warnings memo warns of the CTAP's non-corporate distributions: a CTAP of the years the rules were in
// force, with distributions the module keeps, of a client whose profits record is not kept in the page data.
bool NCDWarningsDue(const CNCDCTAPData* data) {
    if (data == nullptr) return false;
    // The dates are tested for overlap: a CTAP ending on the very start date counts, while one
    // starting on the end date does not.
    return data->end >= CDatesDEvu::NCDLegislationStartDate && data->start < CDatesDEvu::NCDLegislationEndDate &&
           NCDWarningsNeeded(data) && g_CTaxCurrency.has_profits_record == 0;
}

// The mining record of the CTAP the run ended on, after the tax was posted in the practice manager's mode.
void RefreshDataMining() {
    const std::int32_t status = RefreshDataMiningAfterRun(false);
    // A CTAP without a result record has nothing to mine; any other failure is told.
    if (status != kBsOk && status != kBsKeyNotFound)
        _exgen_error(0,
                     ("The data-mining record of the CTAP could not be written (status " + std::to_string(status) + ")")
                         .c_str(),
                     0, kSource, __LINE__);
}

// The exception's text goes into the error report; the message box shows only two strings from the
// string table.
void ShowCTAPFailure(const char* what) {
    _exgen_error(0, (std::string("A CTAP of the printed computation could not be printed: ") + what).c_str(), 0,
                 kSource, __LINE__);
    wp_messagebox(CStringTableDEvu::GetString(143).c_str(), CStringTableDEvu::GetString(433).c_str());
}

}  // namespace

BTBA_REPORT_PARAMETERS MakeBuildingsAllowanceParameters(const G_CURRENCY& client, RP_SESSIONDATA* session) {
    BTBA_REPORT_PARAMETERS p;
    // Whatever is not set below stays zero.
    std::memset(&p, 0, sizeof p);
    p.period.client_no = client.client_no;
    p.period.period_id = client.period_id;
    strncpy2(p.period.chart_code, client.chart_code, static_cast<int>(sizeof p.period.chart_code));
    p.period.chart_key = static_cast<std::uint32_t>(client.chart_type);
    p.period.version2 = static_cast<std::uint32_t>(client.version2);
    if (session != nullptr) GetSessionData(session);
    // Only the pointer is kept, so the session must live at least as long as the returned
    // parameters are used.
    p.session = session;
    return p;
}

// Stores the date first and then sends an event for status 3 or 2; other statuses send none. The
// run calls this for each CTAP it prints, so two printed CTAPs at status 3 send event 1002 twice.
void SetReportDate(long date) {
    g_CTaxCurrency.report_date.SetDay(static_cast<std::int32_t>(date));
    if (g_CTaxCurrency.report_status == 3) NotifyPracticeManagerEvent(1002);
    else if (g_CTaxCurrency.report_status == 2) NotifyPracticeManagerEvent(1001);
}

// Tells whether the CTAP has additions in its result's pools or, failing that, in its asset
// records. The two sources are not compared with each other: the first positive figure found gives
// true. Missing data counts as no additions.
bool CheckPoolAdditionsAgainstAssets(const PMCO_INT_REF* client, const std::string& chartCode, long periodId,
                                     CCTAP* ctap) {
    if (client == nullptr || ctap == nullptr) return false;
    const auto poolHasAdditions = [](const ap_data* pool) {
        if (pool == nullptr) return false;
        // Each figure is tested alone and not as a sum, so 500 in one field and -500 in another
        // still counts as an addition.
        for (double v : {pool->add, pool->add_aia, pool->add_fya, pool->add_fya40, pool->add_fya100})
            if (kqdoubcmp(v, 0.0) > 0) return true;
        return false;
    };
    // The pools are already in memory, so an addition found here saves loading the asset
    // collections.
    if (const ctap_datastruct* result = ctap->GetCTAXResult(); result != nullptr)
        if (poolHasAdditions(result->general_pool) || poolHasAdditions(result->motor_pool)) return true;
    if (g_CTaxCurrency.account_period == nullptr) return false;
    const CAccountPeriod& period = *g_CTaxCurrency.account_period;
    const counted_ptr<CAssetCollection> assets =
        busobjects::GetAssetCollection(*client, chartCode.c_str(), period.GetStartDate(), period.GetEndDate(), true);
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(*client, chartCode.c_str(), static_cast<std::uint32_t>(periodId));
    if (assets == nullptr || periods == nullptr) return false;
    const int ctaps = period.GetCTAPCollection()->GetNumberOfCTAPs();
    const int number = static_cast<int>(ctap->GetCTAPNo());
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const counted_ptr<CAssetPeriod> p = periods->GetAssetPeriod(i);
        // An asset period is passed over when its asset is not in the collection fetched for the
        // accounting period's dates.
        if (p == nullptr || assets->GetAsset(p->GetGroupNo(), p->GetAssetNo()) == nullptr) continue;
        // The addition is asked for by the number of CTAPs in the period and the number of this
        // one, so the answer is this CTAP's and not the whole period's.
        if (kqdoubcmp(p->GetAddition(ctaps, number), 0.0) > 0) return true;
    }
    return false;
}

// Gathers every reason for a warning first and prints the memo only if at least one holds. The
// caller passes the findings of earlier sections; the full expensing and cessation lists are
// worked out here.
void PrintNCDWarningsMemo(RP_INIT_t* report, bool additionsDisagree, bool ncdWarnings, bool nonTradingAdditions,
                          CCTAP* ctap, ctap_datastruct* result) {
    if (Quit()) return;
    const bool trading = ctap != nullptr && ctap->GetIsTrading();
    // The additions check is for trading CTAPs only, while the caller sets nonTradingAdditions
    // only for the others, so the two warnings do not appear together.
    const bool additionsCheck = additionsDisagree && trading;
    const std::vector<std::string> expensed =
        trading ? FullExpensingDisposals(g_CTaxCurrency) : std::vector<std::string>{};
    // AssetsHeldAtCessation takes the result by reference, so a missing result has to be ruled out
    // first.
    const std::vector<std::string> held =
        trading && result != nullptr ? AssetsHeldAtCessation(g_CTaxCurrency, *result) : std::vector<std::string>{};
    // Decided before the wrapper and the heading are touched, so a memo with nothing to say leaves
    // no trace.
    if (!additionsCheck && !ncdWarnings && !nonTradingAdditions && expensed.empty() && held.empty()) return;
    if (IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting(); wrapper != nullptr)
        wrapper->SetReportPeriod(0, g_CTaxCurrency.client_ref, g_CurrentCTAPData.ctap_start.GetDay(),
                                 g_CurrentCTAPData.ctap_end.GetDay(), false);
    // Lives to the end of the function, so the heading and all the warnings fall in one section.
    BufferedSection section;
    PrintWarningsHeading();
    if (additionsCheck) PrintCapitalAllowancesAdditionsCheck();
    if (ncdWarnings) RunNCDWarningsMemo(NCDDataOfActiveCTAP(), report);
    if (nonTradingAdditions) PrintNonTradingAdditionsWarning();
    if (!expensed.empty()) {
        rp_print("%aDisposal of assets that had full expensing.%a\n", 2, 0);
        rp_print("@%s\n", 1000, FullExpensingDisposalsWarning(expensed).c_str());
    }
    if (!held.empty()) {
        rp_print("%aPlant still held when the trade ceased.%a\n", 2, 0);
        for (const std::string& said : held) rp_print("@%s\n", 1000, said.c_str());
    }
    g_LastReportLastPage = 1;
}

// Prints one CTAP from its first section to its closing status message. The caller must have set
// g_ComputeCTAPCode and copied the result into g_CurrentCTAPData. A CTAP object that cannot be
// found is treated as not trading.
void PrintBasicComputationForCTAP(RP_INIT_t* report, ctap_datastruct* result, AccountsExpenseTotalsSource* expenses) {
    // Needed at the start as well as at the end, because a CTAP whose print threw never reached
    // the clearing at the end.
    ClearPageHeaderState();
    BasicCorporationTaxReport printer(false);
    CCTAP* ctap = FindCTAP(result);
    // Kept in a local so that the charges and the capital assets steps use the same code even if a
    // section in between changes the global.
    const std::int32_t code = g_ComputeCTAPCode;
    // With no postings the CTAP is left before the old output file is deleted and before the
    // wrapper is told of a report.
    if (!CPostingsHelper::FindPostings(&g_CTaxCurrency)) {
        ClearPageHeaderState();
        return;
    }
    // Taken once for the CTAP, so all its page headers show the same time.
    RecordPreparationTime();
    DeleteRowOutputFile(report);
    // Each page opens with the company's names, its tax district and its tax reference, the computation's title and
    // the CTAP's dates.
    rp_setheader(PrintComputationHeader);
    {
        // The inner scope ends the report before the page-header state is cleared below, so the
        // heading is still registered while the report closes.
        ReportOutputBracket output(report);
        ShowProgress(report);
        if (output.Wrapper() != nullptr)
            output.Wrapper()->SetReportPeriod(0, g_CTaxCurrency.client_ref, g_CurrentCTAPData.ctap_start.GetDay(),
                                              g_CurrentCTAPData.ctap_end.GetDay(), true);
        G_CURRENCY* client = &g_CTaxCurrency;
        // The trade computation is printed whether or not the person has quit.
        {
            BufferedSection s;
            printer.PrintTradeComputation(client, expenses);
        }
        // Sections 2 to 15: each skipped once the person has quit, each kept together on a page.
        const auto section = [](auto&& print) {
            // Quit is tested before the section is opened, so no empty section is begun.
            if (Quit()) return;
            BufferedSection s;
            print();
        };
        section([&] { printer.PrintNonTradingLoanRelationships(client); });
        section([&] { printer.PrintInvestmentIncome(client); });
        section([&] { printer.PrintOverseasIncome(); });
        section([&] { printer.PrintOtherIncome(client); });
        section([&] { printer.PrintTaxedIncome(client); });
        section([&] { printer.PrintIntraGroupIncome(); });
        section([&] { printer.PrintLandAndBuildingsIncome(client); });
        section([&] { printer.PrintChargeableGains(); });
        section([&] { printer.PrintProfits(); });
        section([&] { printer.PrintNonTradeDeductions(); });
        section([&] { printer.PrintLossesSetOff(); });
        section([&] { printer.PrintChargesPaid(client, code); });
        section([&] { printer.PrintFrankedInvestmentIncome(FindCTAP(&g_CurrentCTAPData)); });
        section([&] {
            if (!Quit()) static_cast<void>(printer.PrintCorporationTaxChargeable(report));  // the net is not needed here
        });
        // The memos are not kept together: they may run over pages.
        if (!Quit()) printer.PrintShadowACTMemo();
        if (!Quit()) printer.PrintManagementExpensesMemo();
        // Null when the client has no distribution data; NCDWarningsDue accepts that and answers
        // false.
        const CNCDCTAPData* ncd = NCDDataOfActiveCTAP();
        if (!Quit()) RunUnderlyingRateOfTaxMemo(ncd, report);
        if (!Quit()) RunNonCorporateDistributionMemo(ncd, report);
        // Only noted here; the warning itself is printed with the others near the end of the CTAP.
        const bool ncdWarnings = !Quit() && NCDWarningsDue(ncd);
        const bool trading = ctap != nullptr && ctap->GetIsTrading();
        if (trading) section([&] { PrintDirectorsRemuneration(client); });
        if (!Quit()) printer.PrintComputationNotes(client->period_id);
        if (!Quit()) {
            {
                BufferedSection s;
                printer.PrintNonTradeDeficitsMemo(client);
            }
            // The inner braces close the buffered section first, so the page number is read after
            // the memo has been passed on.
            g_LastReportLastPage = rp_lastreportlastpage();
        }
        if (!Quit()) {
            {
                BufferedSection s;
                printer.PrintLeasedExpensiveCarsSchedule(client);
            }
            // Read after the schedule's section has closed, as for the memo before it.
            g_LastReportLastPage = rp_lastreportlastpage();
        }
        bool additionsDisagree = false;
        bool allowancesStored = true;
        if (!Quit()) {
            // Each table is kept together with its heading by the call itself.
            additionsDisagree = PrintCapitalAllowancesOfCTAP(result);
            // Must follow the call above directly, since it tells of the last allowances report
            // run. The answer chooses the closing status message.
            allowancesStored = NetAllowancesStoredByLastReport();
            g_LastReportLastPage = 1;
            const CCorpTaxComputationOptionsModel options(client->client_no, client->period_id, 0);
            // With this option on, a disagreement is dropped and the warnings memo leaves the
            // additions check out.
            if (options.getSCAAW()) additionsDisagree = false;
        }
        // The capital assets report, whatever the person did: only for a CTAP without keyed gains of its own.
        if (!HasCapitalAssetsGains(code)) {
            // The capital assets report starts on a new page.
            rp_throwpage();
            static_cast<void>(PrintCapitalAssetsReportOfCTAP(  // a missing module has been reported by its lookup
                client->period_start.GetDay(), client->period_end.GetDay(), code, client->period_id));
        }
        // Left out when the result already has building allowance figures.
        if (!Quit() && result != nullptr && !HasBuildingAllowanceFigures(result)) {
            RP_SESSIONDATA session{};
            // The parameters hold a pointer to the session, so both are locals that outlive the
            // report call.
            const BTBA_REPORT_PARAMETERS parameters = MakeBuildingsAllowanceParameters(*client, &session);
            BufferedSection s;
            // Only the low byte of ctap_no is passed, so 0x0102 would give 2. The last argument is
            // 0 for a flag of 'Y' and 1 for anything else.
            static_cast<void>(  // the number of lines printed
                btba010_report_core(&parameters, static_cast<int>(result->ctap_no & 0xFF),
                                    result->building_allowances_flag == 'Y' ? 0 : 1));
        }
        // The trading test comes first, so asset records are loaded only for a CTAP that is not
        // trading.
        const bool nonTradingAdditions =
            !trading && CheckPoolAdditionsAgainstAssets(&client->client_ref, client->chart_code,
                                                        static_cast<long>(client->period_id), ctap);
        // Placed after the other sections because it prints what they found out, such as
        // additionsDisagree and ncdWarnings.
        PrintNCDWarningsMemo(report, additionsDisagree, ncdWarnings, nonTradingAdditions, ctap, result);
        rp_throwpage();
        // Read from left to right: a quit outranks the message about allowances that were not
        // stored.
        dsp(Quit() ? kAborted : allowancesStored ? kCompleted : kCompletedNotStored);
    }
    ClearPageHeaderState();
}

// Prints the analysis as a report of its own, once for the run, after the CTAPs. Nothing is
// printed after a quit or for a client without analysed accounts.
void PrintAccountAnalysisReport(RP_INIT_t* report, AccountsExpenseTotalsSource* expenses) {
    if (Quit() || expenses == nullptr) return;
    try {
        // Asked before the bracket opens, so the wrapper is not given an empty report.
        if (!expenses->HasAccounts()) return;
    } catch (const AccountAnalysisReadError& e) {
        // A stored analysis that cannot be read is told, never printed as an analysis of no accounts.
        _exgen_error(0, (std::string("The account analysis could not be printed: ") + e.what()).c_str(), 0, kSource,
                     __LINE__);
        return;
    }
    ReportOutputBracket output(report);
    ShowProgress(report);
    // The dates are those of the whole accounting period, under kind 23, where the CTAPs' reports
    // use kind 0 and their own dates.
    if (output.Wrapper() != nullptr)
        output.Wrapper()->SetReportPeriod(23, g_CTaxCurrency.client_ref, g_CTaxCurrency.period_start.GetDay(),
                                          g_CTaxCurrency.period_end.GetDay(), true);
    BasicCorporationTaxReport(false).PrintAccountAnalysis(&g_CTaxCurrency, expenses);
    rp_throwpage();
}

// 0 prints every CTAP; any other value limits the run to the CTAP whose enumeration value equals
// it.
int g_PrintedComputationCTAP = 0;
bool g_PrintedComputationGroupAll = false;

// Runs the whole report: sets the shared codes, prints the CTAPs in list order, then the account
// analysis, and last does the posting and the in-use marking. The wrapper's run is open from
// BeginReportRun to EndReportRun, so a return added between them would leave it open.
void RunBasicComputationReport(RP_INIT_t* report) {
    if (!IsCorporationTaxBusinessType(g_CTaxCurrency.business_type)) {
        dsp(kCompaniesOnly);
        return;
    }
    // Goes to 0 once the first CTAP is passed, printed or not, so if the first is skipped the
    // second prints with 0.
    g_IsFirstCTAP = 1;
    g_ReportCTAPCode = 6;
    g_CurrentYearLossesPrinted = false;
    g_LossesCarriedBackPrinted = false;
    // The head of the linked result records. When it is null the loop below prints nothing, but
    // the account analysis and the closing steps still run.
    ctap_datastruct* result = GetCTAPDataForCTAP(6);
    g_ComputeCTAPCode = 6;
    if (report != nullptr) {
        // The accounting period's end as the CTAPs' data hold it.
        const long end = result != nullptr && !result->period_end.IsEmpty() ? result->period_end.GetDay()
                                                                            : g_CTaxCurrency.period_end.GetDay();
        report->date = static_cast<std::uint32_t>(end);
    }
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) wrapper->BeginReportRun(report);
    rp_orientation(0, 0);
    const bool timing = IsSQLTimingActive();
    const std::clock_t started = timing ? std::clock() : 0;

    // One source serves all the CTAPs and the account analysis. It is owned here, and the printers
    // only borrow the pointer.
    auto expenses = std::make_unique<AccountsExpenseTotalsSource>(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.client_no, g_CTaxCurrency.posting_entry_no, &g_AutoDisallowedList);

    // The run's own count of the CTAPs it has passed: what a CTAP's sections do (a computation brought up to date
    // on the way included) never moves it.
    std::int32_t reportCode = 6;
    // The enumeration and the linked list move forward together, and the loop ends with whichever
    // runs out first.
    for (CCTAPEnumerationSupport ctap(CTAPNo_1); ctap.enumVal() != CTAPNo_End && result != nullptr; ++ctap) {
        // Set again from the local count in case the previous CTAP's sections changed the global.
        g_ReportCTAPCode = reportCode;
        g_ComputeCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap.enumVal()));
        const CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        const CCTAP* found = FindCTAP(result);
        // A CTAP object that was not found is not skipped as non-trading, because its trading
        // state is unknown.
        const bool skipped = (options.getSuppressNonTradingCTAPReports() && found != nullptr && !found->GetIsTrading()) ||
                             (g_PrintedComputationCTAP != 0 && static_cast<int>(ctap.enumVal()) != g_PrintedComputationCTAP);
        if (!skipped) {
            // Cleared for each CTAP, so that losses printed for one do not count as printed for
            // the next.
            g_CurrentYearLossesPrinted = false;
            g_LossesCarriedBackPrinted = false;
            // The sections read this copy, so it must be made before the print. It is a plain byte
            // copy: its next pointer still leads to the same following record.
            std::memcpy(&g_CurrentCTAPData, result, sizeof g_CurrentCTAPData);
            SetReportDate(result->ctap_end.GetDay());
            // A failure is caught for each CTAP, so the remaining ones and the account analysis
            // are still printed.
            try {
                PrintBasicComputationForCTAP(report, result, expenses.get());
            } catch (const std::exception& e) {
                ShowCTAPFailure(e.what());
            } catch (...) {
                ShowCTAPFailure("unknown error");
            }
        }
        // Moves on only when another record follows, so the code ends on the last CTAP: three
        // records give 6, 7 and 8, and it stays at 8. A skipped CTAP is counted too.
        if (result->next != nullptr) ++reportCode;
        g_ReportCTAPCode = reportCode;
        g_IsFirstCTAP = 0;
        result = result->next;
    }
    PrintAccountAnalysisReport(report, expenses.get());
    if (timing) {
        char text[96];
        // std::clock measures processor time, so the seconds shown are not the time by the clock
        // on the wall.
        std::snprintf(text, sizeof text, "Time Taken to run comp : %f\n",
                      static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    // The run is ended by the test itself; a false answer is reported and the steps below still go
    // ahead.
    if (wrapper != nullptr && !wrapper->EndReportRun())
        _exgen_error(0, "The printed computation could not be written", 0, kSource, __LINE__);
    // The tax is posted only at status 3, and not for a run the person has quit.
    if (g_CTaxCurrency.report_status == 3 && !Quit()) {
        // A failed posting is reported but does not stop the refresh of the data-mining record.
        if (!GetTaxPostingsWriter().WriteCTAP(&g_CTaxCurrency, 0))
            _exgen_error(0, "The tax of the period could not be posted to the client account", 0, kSource, __LINE__);
        RefreshDataMining();
    }
    // Done whatever the status, and after a quit as well.
    if (!SetClientInUse(0))
        _exgen_error(0, "The client could not be marked in use after the printed computation", 0, kSource, __LINE__);
}
