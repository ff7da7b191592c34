#pragma once
// The command handlers of the module menus and the toolbar (the command table of CommandDispatch.cpp runs them),
// and the operations they share with the page dispatcher, the launch events and other modules.

#include <cstdint>

#include "sharedtypes/recordkeys.h"
#include "windows/windows.h"

// ---- Reports ------------------------------------------------------------------------------------------------------

// The report options screen: the report status 1 (final), 2 or 3 (draft), OK or Cancel.
inline constexpr int kReportOptionsDialog = 61100;
inline constexpr long kReportOptionsStatusField = 61101;

class CReportOptionsUI {
public:
    // Runs the screen for the report type (1 computation, 2 CT600) from *status (1 to 3). True when confirmed,
    // with the chosen status in *status; false when cancelled (*status unchanged).
    static bool doReportOptionsScreen(int reportType, int* status);
};

// The computation reports: the checks, the report status and options, the warnings, then the report table row.
void RunComputationReport(HWND frame, bool launchedByHost, int index);

void JumpBasicComputation(HWND frame, bool launchedByHost);
void JumpEnhancedComputation(HWND frame, bool launchedByHost);
void JumpCT600Return(HWND frame, bool launchedByHost);
void JumpPrintDraftReturn(HWND frame, bool launchedByHost);
void JumpPrintFinalReturn(HWND frame, bool launchedByHost);
void JumpElectronicTaxReturn(HWND frame, bool launchedByHost);
void JumpTransmitAllClients(HWND frame, bool launchedByHost);
void JumpTransmitSelectedClient(HWND frame, bool launchedByHost);
void JumpAdditionsReport(HWND frame, bool launchedByHost);
void JumpShortLifeAssetsReport(HWND frame, bool launchedByHost);
void JumpLoansToParticipatorsReport(HWND frame, bool launchedByHost);
void JumpGroupAndConsortiumReport(HWND frame, bool launchedByHost);
void JumpCapitalAllowancesReport(HWND frame, bool launchedByHost);
void JumpIndustrialAgriculturalAllowanceReport(HWND frame, bool launchedByHost);
void JumpStructuresAndBuildingAllowanceReport(HWND frame, bool launchedByHost);
void JumpCapitalAssetsReport(HWND frame, bool launchedByHost);
void JumpPostingDataReport(HWND frame, bool launchedByHost);
void JumpFixedAssetDataReport(HWND frame, bool launchedByHost);
void JumpBusinessTaxAccountsReport(HWND frame, bool launchedByHost);
void JumpDeferredTaxAcceleratedCapitalAllowancesReport(HWND frame, bool launchedByHost);
void JumpDeferredTaxSummaryOfTimingDifferencesReport(HWND frame, bool launchedByHost);
void JumpDeferredTaxReconciliationOfTaxChargeReport(HWND frame, bool launchedByHost);
void JumpComputationReport11859(HWND frame, bool launchedByHost);

// ---- Administration, help and links -----------------------------------------------------------------------------

// The block the losses module receives (the practice manager's link 2465), in its member order.
struct LossesLinkBlock {
    PMCO_INT_REF client;  // kind 2 and the client number
    std::int32_t period;
    std::int32_t mode;
    bool (*run_computation)(long clientNo, long period);
    void (*group_browser)();
    std::int32_t argument;
    const void* context;  // the module's copy of the host's context block
};

// The module's group browser handed to the losses module: lists the loaded client's account groups on the
// status line.
void GroupBrowser();

void RunLossesModule(HWND frame, int mode, bool argument, int furtherArgument);
void JumpLosses(HWND frame, bool launchedByHost);
void JumpDirectors(HWND frame, bool launchedByHost);
void Jump648(HWND frame, bool launchedByHost);
void Jump648Options(HWND frame, bool launchedByHost);
void JumpClientAccount(HWND frame, bool launchedByHost);
void JumpQuarterlyInstalments(HWND frame, bool launchedByHost);
void JumpCorporationTaxPayments(HWND frame, bool launchedByHost);
void JumpIXBRLEditor(HWND frame, bool launchedByHost);
void JumpHelp(HWND frame, bool launchedByHost);
void JumpTutorial(HWND frame, bool launchedByHost);
void JumpKnowledgeBase(HWND frame, bool launchedByHost);
void JumpHelpContact(HWND frame, bool launchedByHost);
void JumpTrainingSite(HWND frame, bool launchedByHost);
void JumpDownloads(HWND frame, bool launchedByHost);
void JumpHelpWebSite(HWND frame, bool launchedByHost);
void JumpHelpQuaymark(HWND frame, bool launchedByHost);
void JumpAbout(HWND frame, bool launchedByHost);
void JumpTaxDistricts(HWND frame, bool launchedByHost);
void JumpBranchMaintenance(HWND frame, bool launchedByHost);
void JumpStaffMaintenance(HWND frame, bool launchedByHost);

// Other modules of the suite open the losses module for any client through this link.
extern "C" void JumpLossesExternal(long clientNo, long period, int mode);

// The help files of the module: 3 the module's help, 5 the tutorial.
const char* getHelpFilePath(int file);
long getHelpFileDefaultContext();

// ---- Client, edit and setup -------------------------------------------------------------------------------------

// The client key of a visible id; false when no client has it.
bool GetRefFromVisibleID(const char* visibleId, PMCO_INT_REF* client);
void ShowClientMaintenance(HWND frame, int page, long control, bool launchedByHost, int refreshType);

void JumpClientSelect(HWND frame, bool launchedByHost);
void JumpClientNew(HWND frame, bool launchedByHost);
void JumpClientView(HWND frame, bool launchedByHost);
void JumpClientStatus(HWND frame, bool launchedByHost);
void JumpClientDelete(HWND frame, bool launchedByHost);
void JumpClientBulkDelete(HWND frame, bool launchedByHost);
void JumpConversionRate(HWND frame, bool launchedByHost);
void JumpSetupReportOptions(HWND frame, bool launchedByHost);

// Edit > Capital Assets, and the page dispatcher for any CTAP: the capital assets of the CTAP of the code (6, 7, 13,
// 14), which becomes the current CTAP code.
void RunCapitalAssetsForCTAPCode(std::int32_t code);
// Edit > Building Allowances (the page dispatcher opens it too).
void JumpIndustrialAgriculturalAllowance(HWND frame, bool launchedByHost);
