// The report commands of the Reports menu and the toolbar.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "btba/btba010.h"
#include "bustax/paths.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/MultipleTrade.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "computation/ComputationCurrency.h"
#include "computation/InstalmentFinding.h"
#include "computation/UIAccess.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportingHelper.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "outputs/efiling/ElectronicReturnOutcome.h"
#include "forms/forms.h"
#include "screens/navigation/ClientWarnings.h"
#include "screens/navigation/WarningForms.h"
#include "screens/efiling/KeptReturnCheck.h"
#include "screens/navigation/NavigationPanel.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "practice/links.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "sharedstrings/StringTableDEvu.h"
#include "sharedtypes/ct600struct.h"
#include "suite/toolbar.h"
#include "records/client/ClientReady.h"
#include "shell/CommandDispatch.h"
#include "shell/LaunchEvents.h"
#include "shell/ShellCommands.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"
#include "outputs/schedules/deferred_tax/DeferredTaxReports.h"

namespace {

constexpr const char* kBasicCaption = "Basic Tax Computation";

const fp_DIALOG_REGISTRATION kReportOptionsTable{
    {kReportOptionsDialog, "Report Options", {{kReportOptionsStatusField, "Report status"}, {1, "OK"}, {2, "Cancel"}}}};

class ReportOptionsForm : public fp_FORM {
public:
    ReportOptionsForm(int reportType, int status) : fp_FORM(kReportOptionsDialog), status_(kReportOptionsStatusField) {
        status_.add_mapping("1 Final", 1);
        status_.add_mapping("2 Review", 2);
        status_.add_mapping("3 Draft", 3);
        if (!status_.set(status)) (void)status_.set(1);  // an unknown status starts from the final print
        set_title(reportType == 2 ? "Report Options - CT600" : "Report Options - Computation");
        open_invisible(true);
    }
    long chosen() const { return status_.get(); }

private:
    fp_COMBO_FIELD status_;
};

double ElapsedSeconds(std::clock_t since) { return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

void ShowTiming(const char* format, std::clock_t since) {
    char text[96];
    std::snprintf(text, sizeof text, format, ElapsedSeconds(since));
    wp_messagebox("Time", text);
}

// The block that names the client's period to the buildings-allowance module.
BTBA_CLIENT_BLOCK BuildingsAllowanceBlock() {
    BTBA_CLIENT_BLOCK block{};
    const G_CURRENCY& c = g_CTaxCurrency;
    block.client_no = c.client_no;
    block.period_id = c.period_id;
    strncpy2(block.chart_code, c.chart_code, static_cast<int>(sizeof block.chart_code));
    block.chart_type = c.chart_type;
    block.version2 = c.version2;
    return block;
}

// The first CTAP's return record holds Northern Ireland figures that cannot be filed.
bool FirstCTAPHoldsNIData() {
    const CT600Struct* first = g_CTaxCurrency.ct600;
    if (first == nullptr) return false;
    return first->northern_ireland.has_data != 0 && first->company_information.ni_trading_activity != 0;
}

// The warnings that matter for a report (14 to 17); the screen when any applies. The screen only informs: the
// report goes on whatever fired.
void ShowReportWarnings() { (void)ShowReportClientWarnings(&g_CTaxCurrency); }

// Steps 2 to 4 of a report run: the client re-read (keeping a launch's report status) and the computation made
// current. False when either check stops the report.
bool PrepareClientForReport(bool launchedByHost, const char* timingFormat) {
    const bool timing = IsSQLTimingActive();
    const std::clock_t start = std::clock();
    const std::int32_t status = g_CTaxCurrency.report_status;
    if (!EnsureClientRefreshed()) return false;
    if (launchedByHost) g_CTaxCurrency.report_status = status;
    if (!EnsureComputationCurrentFromMenu()) return false;
    if (timing) ShowTiming(timingFormat, start);
    return true;
}

// Step 7: the report options screen, unless the host launched the report. False when cancelled.
bool SettleReportStatus(bool launchedByHost, int reportType) {
    if (launchedByHost) return true;
    g_CTaxCurrency.report_status = 3;
    int status = 1;
    if (!CReportOptionsUI::doReportOptionsScreen(reportType, &status)) return false;
    static constexpr std::int32_t kStored[] = {0, 3, 2, 1};
    if (status >= 1 && status <= 3) g_CTaxCurrency.report_status = kStored[status];
    return true;
}

// Runs the row; a row that could not be prepared (output choice cancelled, no report group) prints nothing more.
void RunReportRow(int index, void* parameters) { (void)PrepareReportOutput(index, parameters); }

// The guard of the supporting reports: the client re-read, then the computation made current.
bool ReportGuard() { return EnsureClientRefreshed() && EnsureComputationCurrentFromMenu(); }

// The fixed-asset report option block: 565 bytes, zeroed, its first three 32-bit values 1.
struct FixedAssetReportOptions {
    std::uint8_t bytes[565];
};
FixedAssetReportOptions MakeFixedAssetOptions() {
    FixedAssetReportOptions o{};
    const std::uint32_t one = 1;
    for (int i = 0; i < 3; ++i) std::memcpy(o.bytes + 4 * i, &one, sizeof one);
    return o;
}

bool HasNonTradingCapitalAllowanceFigures() {
    const G_CURRENCY& c = g_CTaxCurrency;
    for (int ctap = 1; ctap <= 4; ++ctap) {
        const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(c.client_ref, c.period_id, ctap);
        const double figures[] = {claims.GetNonTradingAnnualInvestmentAllowance(),
                                  claims.GetUKLandAndBuildingsCA(),
                                  claims.GetUKLandAndBuildingsBC(),
                                  claims.GetBusinessManagementCapitalAllowances(),
                                  claims.GetBusinessManagementBalancingCharges(),
                                  claims.GetOtherNonTradingCapitalAllowances(),
                                  claims.GetOtherNonTradingBalancingCharges(),
                                  claims.GetNonTradingBusinessPremisesRenovationCA(),
                                  claims.GetNonTradingBusinessPremisesRenovationBC(),
                                  claims.GetNonTradingEnterpriseZonesCA(),
                                  claims.GetNonTradingEnterpriseZonesBC(),
                                  claims.GetNonTradingZeroEmissionsGoodsVehiclesCA(),
                                  claims.GetNonTradingZeroEmissionsGoodsVehiclesBC(),
                                  claims.GetBusinessPremisesRenovationBC()};
        for (double f : figures)
            if (kqdoubcmp(f, 0) != 0) return true;
    }
    return false;
}

// Runs the CT600 with a font group written into the user's section of KQ.INI for the time of the print.
void PrintReturnWithFontGroup(HWND frame, int reportStatus) {
    g_CTaxCurrency.report_status = reportStatus;
    const std::string section = ReportUserSection();
    char path[261];
    KQ_INI* ini = kqcomini_path(path, sizeof path) == 0 ? kq_iniopen(path) : nullptr;
    if (ini == nullptr) {
        JumpCT600Return(frame, true);
        return;
    }
    char value[kFontGroupValueSize] = {};
    kq_iniread(ini, section.c_str(), "FontGroup", "1,Final", value, static_cast<int>(sizeof value));
    kq_iniclose(ini);
    const char* comma = std::strchr(value, ',');
    if (comma == nullptr) {
        JumpCT600Return(frame, true);
        return;
    }
    const int savedNumber = std::atoi(std::string(static_cast<const char*>(value), comma).c_str());
    char savedName[kFontGroupValueSize] = {};
    strncpy2(savedName, comma + 1, static_cast<int>(sizeof savedName));

    RP_INIT_t setup{};
    if (reportStatus != 1) CReportingHelper::SetupFontGroup(reportStatus, &setup);
    const bool draft = reportStatus == 1;
    if (!CReportingHelper::WriteFontGroupToKQINI(section.c_str(), draft ? 2 : 1, draft ? "Draft" : "Final")) {
        // Without its font group the print would come out in the wrong style: say so and print nothing.
        wp_messagebox("Print CT600", "^eThe font group for the print could not be written to KQ.INI.");
        return;
    }
    JumpCT600Return(frame, true);
    if (!draft) {
        RP_INIT_t again{};
        CReportingHelper::SetupFontGroup(reportStatus, &again);
    }
    if (!CReportingHelper::WriteFontGroupToKQINI(section.c_str(), savedNumber, savedName))
        wp_messagebox("Print CT600", "^eThe font group in use before the print could not be put back in KQ.INI.");
}

}  // namespace

bool CReportOptionsUI::doReportOptionsScreen(int reportType, int* status) {
    const int start = status != nullptr ? *status : 1;
    ReportOptionsForm form(reportType, start);
    form.show_form();
    if (!form.process()) return false;
    if (status != nullptr) *status = static_cast<int>(form.chosen());
    return true;
}

void RunComputationReport(HWND, bool launchedByHost, int index) {
    ClientSetup setup(&g_CTaxCurrency);
    setup.RecalculatePCCT();
    const bool timing = IsSQLTimingActive();
    const std::clock_t start = std::clock();
    const std::int32_t status = g_CTaxCurrency.report_status;
    if (!EnsureClientRefreshed()) return;
    if (launchedByHost) g_CTaxCurrency.report_status = status;
    if (!EnsureComputationCurrentFromMenu()) return;
    if (timing) ShowTiming("Time Taken to run pre comp : %f\n", start);
    BTBA_CLIENT_BLOCK block = BuildingsAllowanceBlock();
    if (!btba010_check_residue_cf(&block, 1, 1)) return;
    if (FirstCTAPHoldsNIData()) {
        CTaxWarningMessages messages;
        if (messages.ConfirmNIDataCannotBeFiled(true)) return;
    }
    if (!SettleReportStatus(launchedByHost, 1)) return;
    if (index != 14) {
        ShowReportWarnings();
    } else if (LossRestrictionApplies(&g_CTaxCurrency, g_CurrentCTAPCode)) {
        // The basic computation shows no client warnings, only that it cannot show the restriction.
        ShowBasicComputationLossRestrictionMessage();
    }
    g_ReportRunStartClock = start;
    RunReportRow(index, nullptr);
}

void JumpEnhancedComputation(HWND frame, bool launchedByHost) { RunComputationReport(frame, launchedByHost, 0); }

void JumpBasicComputation(HWND frame, bool launchedByHost) {
    if (Orba::Tax::DAL::Wrappers::CMultipleTrade::HasMultipleTrades(g_CTaxCurrency.client_ref)) {
        wp_messagebox(kBasicCaption,
                      "^aThe Basic Tax Computation is not compatible with the multiple trades feature.\nThe Enhanced "
                      "iXBRL Tax Computation must be used to view the report.");
        return;
    }
    if (HasNonTradingCapitalAllowanceFigures()) {
        wp_messagebox(kBasicCaption,
                      "^aThe Basic Tax Computation is not compatible with the non-trading capital allowances\nand "
                      "charges feature and the Business Premises renovation fields. The Enhanced iXBRL\nTax "
                      "Computation must be used to view a report with these amounts included.");
        return;
    }
    RunComputationReport(frame, launchedByHost, 14);
}

void JumpCT600Return(HWND, bool launchedByHost) {
    if (!PrepareClientForReport(launchedByHost, "Time Taken to run pre CT600 : %f\n")) return;
    if (!SettleReportStatus(launchedByHost, 2)) return;
    // The warnings are shown to the person; the print goes on whichever fired.
    static_cast<void>(ShowReportClientWarnings(&g_CTaxCurrency));
    RunReportRow(5, nullptr);
}

void JumpPrintDraftReturn(HWND frame, bool) { PrintReturnWithFontGroup(frame, 1); }
void JumpPrintFinalReturn(HWND frame, bool) { PrintReturnWithFontGroup(frame, 3); }

namespace {

// The CTAP the electronic return's options open at: the CTAP the practice manager's launch names (1 to 4), else
// the navigation tree's selected CTAP (CTAP 1 without the tree).
CTAPNo ElectronicReturnCTAP(bool launchedByHost) {
    if (const CTAPNo launched = launchedByHost ? LaunchedCTAP() : CTAPNo_Invalid; launched != CTAPNo_Invalid)
        return launched;
    return CorporationTaxTreeviewPanelExists() ? GetSelectedTreeviewCTAP() : CTAPNo(1);
}

}  // namespace

void JumpElectronicTaxReturn(HWND, bool launchedByHost) {
    BeginElectronicReturnOutcome();
    PMCO_INT_REF client{};
    if (!GetRefFromVisibleID(GetToolBar()->visible_id, &client)) {
        NoteElectronicReturnReason("The client on the toolbar is not known.");
        return;
    }
    // The return states the figures of what is stored: a page or screen saved in this session since the client was
    // loaded has the client read and computed again first, as a fresh run would.
    if (!EnsureComputedFiguresCurrent()) {
        NoteElectronicReturnReason("The client could not be made ready for the return.");
        return;
    }
    CompanyInformationDataAccess().CT600Read_CompanyInformation_AllCTAPs();
    // The return's instalment boxes find what the workings find, the period before included.
    SettleLargeBeforeOfFirstCTAP();
    CElectronicTaxReturnOptions options(client, g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay());
    const CTAPNo ctap = ElectronicReturnCTAP(launchedByHost);
    // Without anyone at the keyboard the return is generated as the form's defaults and OK would make it.
    const bool unattended = ua::Agent().RunsUnattended();
    // A CTAP whose return cannot be filed electronically is refused for that reason, before the credentials.
    if (unattended && CTAPStartsBeforeLegislationDate(static_cast<std::int32_t>(
                          CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)))) {
        static_cast<void>(options.GenerateUnattended(ctap));
        return;
    }
    if (!options.CanProceed()) {
        // A record file the system would not let the options read (a full disk) is the cause, not the credentials.
        const recordstore::StorageFailure failed = recordstore::FirstStorageFailure();
        const std::string why = options.NotReadyReason();
        // Credentials kept that cannot be read are not missing ones: the reason then says which.
        const bool missing = why.empty() || why.rfind("no gateway credentials", 0) == 0;
        const std::string text =
            !failed.empty() ? "The electronic return cannot be prepared: " + failed.Text() + "."
            : missing ? std::string("The electronic return cannot be prepared: no gateway credentials are kept "
                                    "for the client's agent.")
                      : "The electronic return cannot be prepared: " + why + ".";
        NoteElectronicReturnReason(why.empty() || !failed.empty() || !missing ? text : text + " (" + why + ")");
        wp_messagebox("Electronic Tax Return", ("^e" + text).c_str());
        return;
    }
    if (unattended) static_cast<void>(options.GenerateUnattended(ctap));  // the outcome says how it went
    else options.OpenForm(ctap);
}

namespace {

// The returns kept for the loaded client (and with `otherClients`, for every other client) that no longer state what
// their periods' computations give (figures they came from changed after they were made: a keying, a carry-back from
// a later period) are named before the transmission lists what is kept: sent as they stand, they would file old
// figures.
void NameKeptReturnsNoLongerStated(bool otherClients) {
    const bool loaded = g_CTaxCurrency.client_no != 0 && g_CTaxCurrency.account_period != nullptr;
    if (!loaded && !otherClients) return;
    if (loaded && !EnsureComputedFiguresCurrent()) return;  // the load or the computation has said why
    const std::string said = KeptReturnsNoLongerStated(otherClients);
    if (said.empty()) return;
    ua::ShowStatus(said);
    wp_messagebox("Transmit Internet Return", ("^e" + said).c_str());
}

}  // namespace

void JumpTransmitAllClients(HWND, bool) {
    NameKeptReturnsNoLongerStated(true);
    if (!TransmitXML(nullptr)) wp_messagebox("Transmit Internet Return", "^eThe transmission log could not be written.");
}

void JumpTransmitSelectedClient(HWND, bool) {
    const std::string reference = pmcl001_int_to_ext(g_CTaxCurrency.client_ref);
    if (reference.empty()) {
        wp_display("The client has no reference to transmit under.");
        return;
    }
    // Returns stored in a format that can no longer be filed are generated again first.
    CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_start.GetDay(),
                                        g_CTaxCurrency.period_end.GetDay());
    if (!options.CheckGeneratedReturnsVersion()) return;
    NameKeptReturnsNoLongerStated(false);
    if (!TransmitXML(reference.c_str()))
        wp_messagebox("Transmit Internet Return", "^eThe transmission log could not be written.");
}

void JumpAdditionsReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(11, nullptr);
}
void JumpShortLifeAssetsReport(HWND, bool) {
    if (!ReportGuard()) return;
    FixedAssetReportOptions options = MakeFixedAssetOptions();
    RunReportRow(12, &options);
}
void JumpLoansToParticipatorsReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(15, nullptr);
}
void JumpGroupAndConsortiumReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(17, nullptr);
}
void JumpCapitalAllowancesReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(1, nullptr);
}
void JumpStructuresAndBuildingAllowanceReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(18, nullptr);
}
void JumpComputationReport11859(HWND, bool) {
    if (ReportGuard()) RunReportRow(2, nullptr);
}
void JumpPostingDataReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(3, nullptr);
}
void JumpFixedAssetDataReport(HWND, bool) {
    if (!ReportGuard()) return;
    FixedAssetReportOptions options = MakeFixedAssetOptions();
    RunReportRow(4, &options);
}
void JumpBusinessTaxAccountsReport(HWND, bool) {
    if (ReportGuard()) RunReportRow(6, nullptr);
}
void JumpCapitalAssetsReport(HWND, bool) {
    if (HasCapitalAssetsGains(g_CurrentCTAPCode)) {
        const std::string title = CStringTableDEvu::GetString(393).c_str();
        const std::string text = CStringTableDEvu::GetString(394).c_str();
        wp_messagebox(title.c_str(), text.c_str());
        return;
    }
    RunReportRow(9, nullptr);
}
void JumpIndustrialAgriculturalAllowanceReport(HWND, bool) {
    if (!ReportGuard()) return;
    const int ctaps = GetNumberOfCTAPsInCurrentPeriod();
    if (btba010_do_legacy_totals_exist(g_CTaxCurrency.period_id, ctaps)) {
        wp_messagebox("Buildings Allowances",
                      "Building Allowance totals have been provided - detailed report is not applicable.");
        return;
    }
    wp_display(kReportNotAvailableText);
}
void JumpDeferredTaxAcceleratedCapitalAllowancesReport(HWND, bool) {
    if (ReportGuard()) PrintAcceleratedCapitalAllowancesReport();
}
void JumpDeferredTaxSummaryOfTimingDifferencesReport(HWND, bool) {
    if (ReportGuard()) PrintSummaryOfTimingDifferencesReport();
}
void JumpDeferredTaxReconciliationOfTaxChargeReport(HWND, bool) {
    if (ReportGuard()) PrintReconciliationOfTaxChargeReport();
}
