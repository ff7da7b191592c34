#include "records/client/Session.h"

#include <cstring>
#include <vector>

#include "records/client/BusinessDetails.h"
#include "records/client/FunctionalCurrency.h"
#include "records/client/ReadAccountTotals.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustax/paths.h"
#include "bustaxperiod/SessionGlobals.h"
#include "screens/capital_allowances/assets/AssetPeriodUI.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "records/capital_allowances/AssetRecords.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "records/pages/PageHelpers.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "computation/FinancialYears.h"
#include "records/computation/ResultRecord.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "ctax/session.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ExcessChargesDataAccess.h"
#include "records/pages/losses/LossesDataAccess.h"
#include "records/pages/losses/ManagementExpenses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/TaxPayable.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "postings/BusinessTaxPostingFile.h"
#include "records/schedules/DirectorsAndLeasedCars.h"
#include "records/schedules/directors/Directors.h"
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "records/client/ClientReady.h"
#include "outputs/computation_report/output/ReportShellHelpers.h"

namespace {

std::vector<void (*)()>& EndHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

std::uint32_t g_ChosenPostingEntry = 0;  // ctax::ChoosePostingEntry

}  // namespace

std::uint32_t ChosenPostingEntry() { return g_ChosenPostingEntry; }

void CTaxSession::AddEndHook(void (*reset)()) { EndHooks().push_back(reset); }

CTaxSession& CTaxSession::Current() {
    static CTaxSession session;
    return session;
}

void CTaxSession::End() {
    ++ends_;
    // The non-corporate distributions period held for the loaded client is stored, as loading another client
    // would store it, and dropped.
    CNCDBroker::Instance().Reset(nullptr);
    // What the loaded client owns, in the order it was built.
    FreeScheduleDVTradeWorkList();
    FreeControlledForeignCompaniesList();
    g_CT600PrintSelection = CT600PrintSelection{};
    FreeScheduleDVDividendWorkList();
    FreeScheduleDVInterestWorkList();
    FreeScheduleDVOverseasWorkList();
    ClientSetup(&g_CTaxCurrency).FreeCTAPData(&g_CTaxCurrency);
    FreeResultChain(g_CTaxCurrency.ctap_data);
    g_CTaxCurrency.ctap_data = nullptr;
    delete g_CTaxCurrency.account_period;
    g_CTaxCurrency.account_period = nullptr;
    CCleanUpCurrency::DeleteCurrencyItems(&g_CTaxCurrency);
    FreeAccountGroupTable();
    DestroyCapAssDataCollection();
    ClientSetup::ClearAllCT600Structures();
    ResetLeasedCars();
    ResetDirectorsState();
    ResetTimingDifferences();
    // A bring forward's window and lock period (the collection went with the client record's items).
    delete g_BringForwardProgressWindow;
    g_BringForwardProgressWindow = nullptr;
    g_BringForwardLockPeriod = 0;

    // Files: the posting files, the module's own (every nested open) and the client's business-details files.
    FCBBroker::Release(10);
    while (g_ModuleFilesOpenCount > 0) CloseModuleFiles();
    if (acc_block != nullptr) _kqbc_free_struct(nullptr, acc_block, "Session", __LINE__);
    acc_block = nullptr;
    dvcs_open = 0;
    g_ChartAccountsOpen = 0;
    FCBBroker::Release(10);
    ORBAPostingsDataAccess::ClosePostFCB();
    CLogicalLock::ReleaseAll();
    if (dvarclidb_fcb != nullptr) _btclose(&dvarclidb_fcb, "Session", __LINE__, 1);
    if (dvar1201_fcb != nullptr) _btclose(&dvar1201_fcb, "Session", __LINE__, 1);
    dvarclidb_fcb = nullptr;
    dvar1201_fcb = nullptr;

    // The client record and the CTAP codes.
    std::memset(static_cast<void*>(&g_CTaxCurrency), 0, sizeof g_CTaxCurrency);
    g_CurrentCTAPCode = 6;
    g_ComputeCTAPCode = 0;
    g_ReportCTAPCode = 0;
    g_SavedCTAPCode = 0;
    g_IsFirstCTAP = 0;
    g_CurrentCTAPData = ctap_datastruct{};
    g_PostingCurrency = "GBP";
    g_CTAPCodeAfterLoad = 6;
    g_LastPageCTAPCode = kCTAPCode1;

    // Period data and the loading's bookkeeping.
    g_PeriodData = PERIOD_DATA{};
    g_RestoringSavedPeriod = false;
    g_PoolsRecalculated = 0;
    g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
    ResetAssetPeriodScreenState();
    ResetFixedAssetFormState();
    g_LockedPeriodId = 0;
    g_AccountsPostingsWritten = 0;
    g_AutoDisallowedList.clear();
    g_FY1Start = 0;
    g_FY2Start = 0;
    fy1end = 0;
    g_CTAPInOneFinancialYear = 0;
    g_Version2Client = 0;
    g_AverageExchangeRate = 1.0;
    g_AccountTotalsReadTime = 0;
    g_net_profit = 0.0;
    fya_item_count = 0;
    ResetCapitalAllowancesReportState();
    std::memset(g_TaxDistrictText, 0, sizeof g_TaxDistrictText);
    std::memset(g_TaxDistrictName, 0, sizeof g_TaxDistrictName);
    g_TaxDistrictNotFound = false;

    // The driver's saved selection and the client-ready protocol's answers.
    g_SavedToolbarSelection = SavedToolbarSelection{};
    g_LastReselectResult = -1;
    g_SavedPostingEntryNo = 0;
    g_SavedBtPostingEntry = 0;
    g_DataMiningRun = false;
    ResetDataMiningState();

    // Page images.
    g_TradingLossesImage = CT600TradingLossesRecord{};
    g_ScheduleDIIIImage = CT600ScheduleDIIIRecord{};
    g_ScheduleDVIImage = ScheduleDVIRecord{};
    g_ManagementExpensesImage = CT600ManagementExpenses{};
    ResetLossesPageState();
    ResetExcessChargesState();
    ResetCharitiesState();
    ResetTonnageTaxState();
    g_TaxPayableImage = CT600Deductions{};
    g_DeductionsAndReliefsImage = CT600DeductionsAndReliefs{};

    // Report state.
    g_CurrentReportIndex = 0;
    g_CurrentReportRow = nullptr;
    g_ReportFilePaths = FilePaths{};
    g_ReportFileStem.clear();
    g_ReportDate = ReportDate{};
    g_ReportStartPage = 1;
    g_GroupReliefLinesPrinted = false;
    g_ReportTime = ReportTime{};
    g_ReportRunStartClock = 0;
    g_ReportLineSet = 0;
    // The printed computation's flags and shared column sets (the sets go with the report writer's own reset).
    g_LossesSetOffPresent = false;
    g_ChargesPresent = false;
    g_DeductionsPresent = false;
    g_CurrentYearLossesPrinted = false;
    g_LossesCarriedBackPrinted = false;
    basic::g_MainSet = 0;
    basic::g_HeadingSet = 0;
    basic::g_FiveColumnSet = 0;
    basic::g_WrappedSet = 0;
    basic::g_SecondMainSet = 0;
    g_LastReportLastPage = 0;
    std::memset(BPRATotals, 0, sizeof BPRATotals);
    std::memset(BPRAImprovements, 0, sizeof BPRAImprovements);
    BPRAState = 0;

    g_ChosenPostingEntry = 0;
    for (void (*reset)() : EndHooks()) reset();
}

namespace ctax {

void BeginSession() {
    std::memset(static_cast<void*>(&g_CTaxCurrency), 0, sizeof g_CTaxCurrency);
    // A posting folder too long to name stays empty: the posting files refuse to open rather than open elsewhere.
    if (GetPostingPath(posting_path, sizeof posting_path) != 0) posting_path[0] = '\0';
}

void ChoosePostingEntry(std::uint32_t entry) { g_ChosenPostingEntry = entry; }

void EndSession() { CTaxSession::Current().End(); }

G_CURRENCY& LoadedClient() { return g_CTaxCurrency; }

}  // namespace ctax
