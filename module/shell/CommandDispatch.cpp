// The command table and the frame window's procedure while the module runs.
#include "shell/CommandDispatch.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "btba/btba010.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxdialogs/BusinessSizeScreen.h"
#include "bustaxdialogs/MultipleTradeForms.h"
#include "bustaxdialogs/UITF40AdjustmentUI.h"
#include "busobjects/MultipleTradeUITF40Allocation.h"
#include "busobjects/UITF40Adjustment.h"
#include "records/client/MultipleTradesHelper.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"
#include "records/client/AccountDescriptionHelper.h"
#include "bustax/paths.h"
#include "bustaxdialogs/TaxReturnOptionsUI.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/MasterUserCheck.h"
#include "records/client/UITF40Spread.h"
#include "records/pages/framework/PageRecords.h"
#include "computation/ComputationCurrency.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "computation/capital_allowances/menu/CapitalAllowancesMenu.h"
#include "screens/computation_report/ComputationOptionsForms.h"
#include "screens/navigation/NavigationPanel.h"
#include "screens/navigation/PageDispatcher.h"
#include "screens/navigation/PageLaunchers.h"
#include "screens/pages/return/CompanyInformationUI.h"
#include "screens/pages/return/NotesUI.h"
#include "screens/pages/return/PeriodDetailsUI.h"
#include "screens/posting_screens/PostingScreens.h"
#include "screens/posting_screens/UpdateProfits.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "records/schedules/directors/Directors.h"
#include "screens/schedules/leased_cars/LeasedExpensiveCars1101.h"
#include "sharedstrings/StringTableDEvu.h"
#include "records/client/ClientReady.h"
#include "records/client/ComputationInputs.h"
#include "shell/MainEntry.h"
#include "shell/ModuleMenus.h"
#include "shell/PageActions.h"
#include "shell/ShellCommands.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"
#include "winctl/loop.h"
#include "winctl/window.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreens.h"

namespace {

// A command whose screen or report is not built yet changes nothing.
void ShowNotAvailable() { wp_display(kNotAvailableText); }

// The checks a command makes before it opens its screen: none, the client ready, or the client ready and its
// computation current. A failed check has told the person already.
enum class Guard { None, Ready, ReadyCurrent };
// The checks run in order and stop at the first failure, so the computation check is not made for
// a client that is not ready. Guard::Ready answers true after the first check; Guard::ReadyCurrent
// takes the answer of the second.
bool PassGuard(Guard guard) {
    if (guard == Guard::None) return true;
    if (!EnsureClientReady()) return false;
    return guard == Guard::Ready || EnsureComputationCurrentFromMenu();
}
// The launchers take their arguments as a list of long, so these helpers cast the picker's CTAP
// and the loaded client's numbers to that type. Each reads the global state anew when it is called
// and keeps nothing.
long Ctap() { return static_cast<long>(GetSelectedTreeviewCTAP()); }
long ClientNo() { return static_cast<long>(g_CTaxCurrency.client_no); }
long PeriodId() { return static_cast<long>(g_CTaxCurrency.period_id); }
// The two dates go to the screens as day numbers from GetDay, not as date objects, because the
// argument list holds nothing but long values.
long PeriodStart() { return static_cast<long>(g_CTaxCurrency.period_start.GetDay()); }
long PeriodEnd() { return static_cast<long>(g_CTaxCurrency.period_end.GetDay()); }

// Opens a data-entry screen for the picker's CTAP after its checks; screens of a later version say so.
void GuardedLaunch(Guard guard, const char* launcher, std::vector<long> args, HWND parent = nullptr) {
    if (!PassGuard(guard)) return;
    (void)RunPageLaunch(PageLaunch{launcher, std::move(args), parent});  // the page keeps the computation current
}
// The checks still run although there is no screen to open: a client that is not ready gets the
// message of the failed check, and the not-available text is shown after the checks have passed.
void GuardedNotAvailable(Guard guard) {
    if (PassGuard(guard)) ShowNotAvailable();
}

// Works on the loaded client, since ClientSetup is given the address of the global currency and
// not a copy. A failed rebuild is shown to the person but not returned, so a caller cannot tell it
// from a good one and simply goes on.
void RebuildReturnRecords() {
    ClientSetup setup(&g_CTaxCurrency);
    if (!setup.SetUpCT600Structure(true))
        wp_messagebox("Corporation Tax", "^eThe return records could not be rebuilt; reload the client (F5).");
}
// Raises event 6 for the loaded client, chart and period first and rebuilds the return records
// second, so the business objects have heard of the change before SetUpCT600Structure runs.
// JumpBringForward sends the same event without the rebuild.
void RebuildAfterFiguresChanged() {
    CTaxBusinessObjectBroker::Event(6, g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, g_CTaxCurrency.period_id);
    RebuildReturnRecords();
}

// JumpTradeMaintenance shows this text in place of its screen when the loaded client's version2 is
// anything but 1.
constexpr const char* kStandardChartText =
    "The chart in use is a standard chart; these charts have been discontinued.\nEnhancements including legislative "
    "changes are no longer made on these charts. \nThe multiple trades feature that you are attempting to access has "
    "been disabled. \nPlease upgrade this client to the enhanced chart. \n\nTo move a client to the enhanced chart, "
    "give its entry in the practice file \"chart_version\": 2 and import the file again (ctax import); every client "
    "on the same chart moves with it.";
// JumpUpdateProfits asks this before its screen opens, except for a charity base chart.
constexpr const char* kUpdateProfitsText =
    "If postings have been made\nfor this Business in Ruvizevo Duzedorada, then entries on the next screen will be "
    "added\nto the postings made using Ruvizevo Duzedorada, and not override them.\n\nPress F1 for help\n\nDo you "
    "wish to continue?";

// The SA700 commands belong to the host's main menu: each runs one of the host's own commands.
int SA700HostCommand(int command) {
    // Each pair holds this module's command first and the host's command second. Some host numbers
    // also stand in g_MenuCommandTable with another meaning, because the two sets are separate:
    // 50249 gives 40013, which in this module's table is JumpPracticeInterestRates. The second
    // number must therefore go to CMainMenu::Invoke and not to FindMenuCommand.
    static constexpr int kHostCommands[][2] = {
        {50228, 40019}, {50229, 40020}, {50230, 40021}, {50231, 40035}, {50232, 40022}, {50233, 40024},
        {50234, 40007}, {50235, 40009}, {50236, 40010}, {50237, 40025}, {50238, 40026}, {50239, 40027},
        {50240, 40011}, {50241, 40014}, {50242, 40015}, {50243, 40016}, {50244, 40018}, {50245, 11901},
        {50246, 11900}, {50247, 11864}, {50248, 40012}, {50249, 40013}, {50250, 11848}, {50251, 40031},
        {50252, 11845}};
    for (const auto& row : kHostCommands)
        if (row[0] == command) return row[1];
    // 0 means that no host command belongs to the number; HandToHostMainMenu then does nothing.
    return 0;
}
// Translates the command and lets the host run it with the host context. For example 50232 becomes
// 40022 and is invoked on the frame window. A new SA700 command needs its pair in kHostCommands,
// or choosing it has no effect and no message.
void HandToHostMainMenu(HWND frame, int command) {
    const int host = SA700HostCommand(command);
    if (host != 0) CMainMenu::Invoke(frame, host, g_HostContext);
}

// File > Exit: the frame window is closed, which ends the message loop.
void JumpExit(HWND frame, bool) { PostMessageA(frame != nullptr ? frame : wp_getparentwindow(), WM_CLOSE, 0, 0); }

// The client refresh (toolbar button 18, F5): the loop stops and reloads the client in place.
void RequestClientRefresh(HWND frame, bool) { wp_poststopproc(frame, 10, kStopClientRefresh); }

// Edit > Bring Forward: the run; whatever it did, the business objects hear that the period's figures may have changed.
void JumpBringForward(HWND, bool) {
    // A failed check leaves before the run and also before the event below, so the business
    // objects hear nothing when no bring forward was started.
    if (!PassGuard(Guard::ReadyCurrent)) return;
    {
        // The inner block ends the life of the run object before the event is raised, so whatever
        // its destructor does is finished when the business objects hear of the change.
        BringForward run;
        run.BringForwardAll();
    }
    CTaxBusinessObjectBroker::Event(6, g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, g_CTaxCurrency.period_id);
}
// Edit > Business Size: the size the capital allowances and the research and development reliefs read.
void JumpBusinessSize(HWND, bool) {
    // This command does not go through PassGuard, so it tests for a loaded client itself. Client
    // number 0 means that none is loaded, and the size would have no client to be kept for.
    if (g_CTaxCurrency.client_no == 0) {
        wp_display("Select a client first: the business size is the client's.");
        return;
    }
    // A refused store is reported by the record store; the computation reads the size when it next runs. Sizes
    // kept are said so, whatever the commands after them meet.
    if (CBusinessSizeScreen::doBusinessSizeScreen(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, PeriodStart()))
        NotePageStored();
}
void JumpPosting(HWND frame, bool) { OpenPostingScreen(frame, 0); }
// Edit > Capital Allowances: whether or not the client could be made ready, the business objects hear that the
// figures may have changed and the return records are rebuilt.
void JumpCapitalAllowances(HWND, bool) {
    if (PassGuard(Guard::ReadyCurrent)) RunCapitalAllowancesMenu();
    RebuildAfterFiguresChanged();
}
void JumpNonCorporateDistributions(HWND, bool) { GuardedNotAvailable(Guard::ReadyCurrent); }
// Edit > Capital Assets for the first CTAP.
void JumpCapitalAssets(HWND, bool) { RunCapitalAssetsForCTAPCode(6); }
void JumpStructuresAndBuildingsAllowance(HWND, bool) {
    // Readiness is asked again after the computation check, so the page opens only if the client
    // is still ready once that check has done its work. The && chain stops at the first refusal.
    if (EnsureClientReady() && EnsureComputationCurrentFromMenu() && EnsureClientReady())
        (void)RunPageLaunch(PageLaunch{"ShowStructuresAndBuildingsAllowance", {Ctap(), 0, 0, 0}, nullptr});  // answers nothing to act on
    // Stands outside the condition, so the return records are rebuilt even when a check failed and
    // the page never opened.
    RebuildReturnRecords();
}
// Guard::None launches the page with no check made here; the picker's CTAP is the one argument it
// gets.
void JumpResearchAndDevelopment(HWND, bool) { GuardedLaunch(Guard::None, "OpenResearchAndDevelopmentFromSection", {Ctap()}); }
void JumpNotes(HWND, bool) {
    if (PassGuard(Guard::ReadyCurrent)) static_cast<void>(EditNotes());  // always 1
}
void JumpLeasedExpensiveCars(HWND, bool) {
    // The same two checks in the same order as Guard::ReadyCurrent, written out. The later
    // commands that repeat this pair follow the same rule: a refusal by either one ends the
    // command before its screen opens.
    if (!EnsureClientReady() || !EnsureComputationCurrentFromMenu()) return;
    (void)EditLeasedExpensiveCars();  // the screen writes what the person confirms and reports its own failures
}
// Edit > Deferred Tax: each screen stores what the person confirms and reports its own failures.
void JumpDeferredTaxAcceleratedCapitalAllowances(HWND, bool) {
    if (PassGuard(Guard::ReadyCurrent)) (void)EditAcceleratedCapitalAllowances();
}
void JumpDeferredTaxShortTermTimingDifferences(HWND, bool) {
    if (PassGuard(Guard::ReadyCurrent)) (void)EditShortTermTimingDifferences();
}
void JumpDeferredTaxReconciliationOfTaxCharge(HWND, bool) {
    if (PassGuard(Guard::ReadyCurrent)) (void)EditReconciliationOfTaxCharge();
}
// Declared ahead of its definition because JumpUITF40Adjustment, which comes first, opens the
// allocation screen through it.
void JumpBusinessTaxAllocation(HWND, bool);

// Edit > UITF40 Adjustment: only a period reaching the adoption of UITF abstract 40, after the first year of trading,
// carries an adjustment.
void JumpUITF40Adjustment(HWND, bool) {
    // After the checks come three stops: the period must carry an adjustment, the adjustment
    // screen must answer true, and the client must have multiple trades. Past these, the trades'
    // shares are brought into line with the adjustment of each CTAP.
    if (!PassGuard(Guard::ReadyCurrent)) return;
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    // The account period may be null, so it is tested before it is used; a client with no period
    // object gets the same message as one whose period does not qualify. HasUITF40AdjustmentPeriod
    // is asked last, once the period itself has passed.
    if (period == nullptr || !period->IsUITF40Period() || !HasUITF40AdjustmentPeriod(g_CTaxCurrency.client_no)) {
        wp_messagebox(CStringTableDEvu::GetString(143).c_str(),
                      "This limited company is not required to calculate a UITF40 adjustment because either it's the "
                      "first year of trading or the selected accounting period ends before 22/06/05.");
        return;
    }
    // A false answer from the screen ends the command with the trades' shares left as they were.
    // For a client without multiple trades the command also ends once the screen has been
    // confirmed, as there is nothing to share out.
    if (!CUITF40AdjustmentUI::RunCorporationScreen(g_CTaxCurrency.client_ref)) return;
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref)) return;
    // Each CTAP's positive adjustment is shared among the trades; a CTAP without one keeps no shares.
    for (const auto& [ctapEnd, adjustment] : MultipleTradesHelper::GetUITF40AdjustmentAmounts(&g_CTaxCurrency)) {
        // A positive adjustment leads to the search for existing shares. Zero or a negative one
        // takes the other branch, which deletes the shares kept for that CTAP.
        if (adjustment > 0) {
            // Adds up what the trades already hold for this CTAP, starting afresh for each one.
            // With no stored shares the loop adds nothing and the sum stays 0.
            double allocated = 0;
            for (const auto& a :
                 Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation::ReadTradeUITF40AllocationList(
                     g_CTaxCurrency.client_ref, ctapEnd))
                allocated += a.GetAmount();
            // Any sum other than 0 counts as allocated, whether or not it equals the adjustment.
            // For an adjustment of 900 with shares of 300 and 200 the sum is 500, so the person is
            // not asked about this CTAP.
            if (allocated != 0) continue;
            if (wp_promptbox("Multiple Trades - UITF 40 allocation",
                             "Please allocate the UIT40 between each trade.\nClick Yes to continue to the Multiple "
                             "Trade - Vazivudi Rur\nAllocation screen or click No if you wish to manually open this\n"
                             "screen",
                             WP_YESNO, WP_YESKEY, 0) == WP_YESKEY) {
                // The allocation screen lists the positive adjustments of all CTAPs together, so
                // one visit is enough and the loop ends here. After a No the loop goes on, and the
                // person may be asked again for the next CTAP that has no shares.
                JumpBusinessTaxAllocation(nullptr, false);
                return;
            }
        } else if (!Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation::DeleteTradeUITF40Allocations(
                       g_CTaxCurrency.client_ref, ctapEnd)) {
            // A failed deletion is told to the person but does not stop the loop; the CTAPs that
            // follow are still handled.
            wp_messagebox("Multiple Trades", "^eThe trades' shares of a UITF40 adjustment could not be deleted.");
        }
    }
}
void JumpUpdateProfits(HWND, bool) {
    if (!EnsureClientReady() || !EnsureComputationCurrentFromMenu()) return;
    // For a charity base chart the && skips the prompt and the screen opens straight away. For
    // other charts an answer other than Y ends the command before RunUpdateProfits is called, so
    // nothing has been stored or posted by then.
    if (!IsCharityBaseChart(g_CTaxCurrency.base_chart) &&
        wp_promptbox_with_help("Warning", kUpdateProfitsText, WP_YESNO, WP_YESKEY, "kelvctax.hlp", 1000000) != 'Y')
        return;
    (void)RunUpdateProfits(false);  // the screen stores and posts on OK and reports its own failures
}
void JumpTradeMaintenance(HWND, bool) {
    // Tested before the trades are touched: a client on a standard chart gets the explanation and
    // none of the updates below run.
    if (g_CTaxCurrency.version2 != 1) {
        wp_messagebox(CStringTableDEvu::GetString(143).c_str(), kStandardChartText);
        return;
    }
    // A refused store is reported by the store; trades kept are said so, whatever the updates after them meet.
    if (CTradeMaintenance::MaintainTrades(g_CTaxCurrency.client_ref)) NotePageStored();
    // These updates run whether or not MaintainTrades answered true. The menus are brought into
    // line first, then the business objects get events 6 and 9 for the loaded client, and the pool
    // flags of all trades are updated last.
    UpdateMenusForTradeAllocation(&g_CTaxCurrency);
    CTaxBusinessObjectBroker::Event(6, g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, g_CTaxCurrency.period_id);
    CTaxBusinessObjectBroker::Event(9, g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, g_CTaxCurrency.period_id);
    PoolsLastYearFlags().UpdateForAllTrades(&g_CTaxCurrency);
}
// Edit > Multiple Trades > allocation: the accounts of the period's profit and loss account, each with its total,
// shared out among the trades.
void JumpBusinessTaxAllocation(HWND, bool) {
    // Gathers one row for each account total and one for each positive UITF40 adjustment, then
    // hands the whole list to the form in a single call. It makes no readiness check of its own,
    // and JumpUITF40Adjustment also calls it directly, with a null window.
    std::vector<TradeAllocationAccount> accounts;
    AccountDescriptionHelper descriptions;
    const int count = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    // The count is taken once before the loop. If a total cannot be read the loop ends there, and
    // the rows gathered so far are still offered for allocation.
    for (int i = 0; i < count; ++i) {
        BT_ORBA_ACCOUNT key{};
        double total = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(i, &key, &total, &flags)) break;
        // The values follow the order of the fields of TradeAllocationAccount: account,
        // sub-account, description, total. The description is looked up with the same key that
        // GetTotalAt has just filled, so the text and the total belong to the same account.
        accounts.push_back({key.account, key.sub_account, descriptions.GetAccountDescriptionString(&key), total});
    }
    // The CTAPs' UITF40 adjustments are shared out with the accounts.
    for (const auto& [ctapEnd, adjustment] : MultipleTradesHelper::GetUITF40AdjustmentAmounts(&g_CTaxCurrency))
        if (adjustment > 0) {
            // An adjustment has no account, so the account fields keep their defaults and the CTAP
            // end says what the row belongs to. With 40 account totals and two CTAPs whose
            // adjustments are 900 and 0, the form gets 41 rows: the CTAP with 0 adds none.
            TradeAllocationAccount row;
            row.total = adjustment;
            row.uitf40_ctap_end = ctapEnd;
            accounts.push_back(row);
        }
    (void)CTradeAllocationForm::AllocateBalanceToTrades(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.posting_entry_no, g_CTaxCurrency.period_start.GetDay(),
        g_CTaxCurrency.period_end.GetDay(), accounts);  // a refused store is reported by the store
    // The answer of the form is not looked at, so the menus are brought into line after a
    // cancelled or refused allocation as well.
    UpdateMenusForTradeAllocation(&g_CTaxCurrency);
}
void JumpAccountAnalysis(HWND, bool) { ShowNotAvailable(); }
// Edit > Corporation Tax Computation Options: a client other than the loaded one must be made ready first.
void JumpCorporationTaxComputationOptions(HWND, bool) {
    // The client shown on the toolbar is turned into a reference here. If its visible number leads
    // to no client, the command ends without opening anything.
    PMCO_INT_REF client{};
    if (!GetRefFromVisibleID(GetToolBar()->visible_id, &client)) return;
    // The ready check is made only when the two clients differ. With 1200 on the toolbar and 1150
    // loaded, EnsureClientReady must succeed first; with 1200 in both places the options open at
    // once.
    if (client.client_no != g_CTaxCurrency.client_no && !EnsureClientReady()) return;
    // The numbers come from g_CTaxCurrency and not from the toolbar's reference, which is why the
    // ready check above has to come first when the two differ.
    EditComputationOptions(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, g_CTaxCurrency.subtype);
}
void JumpBusinessTaxAccounts(HWND, bool) { ShowNotAvailable(); }
void JumpClientInterestRates(HWND, bool) { ShowNotAvailable(); }
void JumpBuildingAllowancesTotals(HWND, bool) { GuardedNotAvailable(Guard::Ready); }
// Takes g_CurrentCTAPCode and not the CTAP of the picker, unlike most launches here.
// RunMenuCommand sets that code back to 6 after each command, so a different value must have been
// set since then.
void JumpChargeableGainsTotals(HWND, bool) {
    if (!PassGuard(Guard::ReadyCurrent)) return;
    (void)RunPageLaunch(PageLaunch{"EditChargeableGainsTotals", {static_cast<long>(g_CurrentCTAPCode)}, nullptr});
}
void JumpPeriodDetails(HWND, bool) {
    // The screen opens only if the checks pass, and a false answer from it ends the command: the
    // inputs are not marked as changed and nothing is computed again.
    if (!PassGuard(Guard::ReadyCurrent) || !RunPeriodDetailsScreen()) return;
    // The trade's commencement and cessation change the whole period's figures.
    NoteComputationInputsChanged();
    // The computation is brought up to date at once and not left to the next command, so the
    // figures follow the changed period. If that fails the person is warned, while the period
    // details already confirmed stay as they are.
    if (!EnsureComputationCurrentFromMenu())
        wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
}
// The arguments are matched by position and all are long, so the compiler cannot catch a swap. The
// order differs between launchers: here it is client, CTAP, period, while JumpTaxReconciliation
// gives period, start, client, CTAP. Check the launcher's own order before changing a list.
void JumpLegacyCT600DataEntry2002(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunLegacyCT600DataEntry2002Screen", {ClientNo(), Ctap(), PeriodId()}); }
void JumpDirectorsRemunerationDetails(HWND, bool) {
    if (!EnsureClientReady() || !EnsureComputationCurrentFromMenu()) return;
    (void)EditDirectorsRemunerationDetails(1);  // the screen stores what the person confirms and reports its failures
}
void JumpDirectorsReconciliation(HWND, bool) {
    if (!EnsureClientReady() || !EnsureComputationCurrentFromMenu()) return;
    (void)EditDirectorsReconciliation();  // the screen stores what the person confirms and reports its failures
}
// Data Entry > Autopilot: the Autopilot for the CTAP of the navigation panel's picker.
void JumpAutopilot(HWND frame, bool) {
    // A reference to the global currency, not a copy, so it reads the loaded client as it stands.
    // No ready check is made here before the context is built from the client, the period and the
    // picker's CTAP.
    const G_CURRENCY& client = g_CTaxCurrency;
    SectionRunContext context(client.client_ref, client.period_id, GetSelectedTreeviewCTAP());
    context.RunAutopilot(frame, client.period_start);
}
// Data Entry > Company Information: the company information screen of the CTAP the pages work on.
void OpenCompanyInformation(HWND frame, bool) { JumpCompanyInformation(frame, 0); }
// The launcher is named by text, so a misspelt name still compiles and shows itself only when the
// command is chosen. The braces hold that launcher's arguments; the parent window is left null, as
// in most of the launches below.
void JumpSummary(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditSummary", {Ctap()}); }
void JumpDeclaration(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditDeclaration", {Ctap(), 0}); }
void JumpTurnover(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditTurnover", {Ctap(), 0}); }
// Data Entry > Income; with SQL timing the time the client check took is shown first.
void JumpIncome(HWND, bool) {
    // Read before the readiness check and compared straight after it, so the time shown covers
    // EnsureClientReady alone. This is why the command does not use PassGuard, which would run
    // both checks together.
    const std::clock_t start = std::clock();
    if (!EnsureClientReady()) return;
    if (IsSQLTimingActive()) {
        char text[96];
        // Clock ticks are turned into seconds by dividing by CLOCKS_PER_SEC: where that is 1000,
        // 250 ticks are shown as 0.250000. The cast to double comes before the division, so the
        // fraction is kept.
        std::snprintf(text, sizeof text, "Time Taken to run refresh trades currency : %f\n",
                      static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    // The second half of Guard::ReadyCurrent, made after the timing box so that neither the
    // computation nor the wait for the person counts in the time shown.
    if (!EnsureComputationCurrentFromMenu()) return;
    (void)RunPageLaunch(PageLaunch{"EditIncome", {Ctap(), 1}, nullptr});  // the page keeps the computation current
}
void JumpDeductionsAndReliefs(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditDeductionsAndReliefs", {Ctap(), 0}); }
void JumpTaxCalculation(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditTaxCalculation", {Ctap()}); }
void JumpReliefsAndDeductionsInTermsOfTax(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditReliefsAndDeductionsInTermsOfTax", {Ctap()}); }
void JumpCoronavirusSupportSchemes(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunCoronavirusSupportSchemeAndOverpaymentsForm", {ClientNo(), Ctap(), PeriodId(), PeriodStart(), 0}); }
void JumpTaxOutstandingOrOverpaid(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditTaxOutstandingOrOverpaid", {Ctap(), 1}); }
void JumpTaxReconciliation(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunTaxReconciliationUI", {PeriodId(), PeriodStart(), ClientNo(), Ctap(), 1}); }
void JumpIndicators(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditIndicators", {Ctap(), 0}); }
void JumpEnhancedExpenditure(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunEnhancedExpenditureUI", {PeriodId(), PeriodStart(), PeriodEnd(), ClientNo(), Ctap(), 0}); }
void JumpClaimsForCapitalAllowances(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunClaimsForCapitalAllowances", {PeriodId(), PeriodStart(), ClientNo(), Ctap(), 1, 0}); }
void JumpLossesDeficitsAndExcessAmounts(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditLosses", {Ctap(), 0}); }
void JumpOverpaymentsAndRepaymentClaims(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunOverpaymentsTabbedUI", {PeriodId(), PeriodStart(), ClientNo(), Ctap(), 1, 0}); }
// The one guarded launch that passes the frame on as the parent window. It makes no check here, so
// the page is launched even when the client is not ready.
void JumpLoansToParticipators(HWND frame, bool) { GuardedLaunch(Guard::None, "CT600Entry_CT600AParticipantLoans", {Ctap()}, frame); }
void JumpControlledForeignCompanies(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "ShowControlledForeignCompaniesPage", {Ctap(), 0, 0}); }
void JumpGroupAndConsortium(HWND frame, bool launchedByHost) { RunGroupAndConsortiumEntry(frame, -1, launchedByHost); }
void JumpInsurance(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditInsurance", {Ctap()}); }
void JumpCharitiesAndCASCs(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunCharitiesCASCsUI", {PeriodId(), PeriodStart(), ClientNo(), Ctap(), 1, 0}); }
void JumpTonnageTax(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunTonnageTaxTabbedUI", {PeriodId(), PeriodStart(), ClientNo(), Ctap(), 1, 0}); }
void JumpInvestmentRelief(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditInvestmentRelief", {Ctap()}); }
void JumpReliefForLosses(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditReliefForLosses", {Ctap()}); }
void JumpDeferralRelief(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "EditDeferralRelief", {Ctap()}); }
void JumpNorthernIreland(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "ShowNorthernIrelandPage", {Ctap(), 0, 0}); }
// This page and the ring fence page ask only that the client is ready, so a computation that is
// out of date does not keep them from opening.
void JumpCrossBorderRoyalties(HWND, bool) { GuardedLaunch(Guard::Ready, "EditCrossBorderRoyalties", {Ctap()}); }
void JumpRingFenceTrades(HWND, bool) { GuardedLaunch(Guard::Ready, "ShowRingFenceTradesPage", {Ctap(), 0, 0, 0}); }
void JumpTaxAvoidanceSchemes(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunTaxAvoidanceListView", {ClientNo(), PeriodId(), PeriodStart(), PeriodEnd(), Ctap()}); }
void JumpRestitutionTax(HWND, bool) { GuardedLaunch(Guard::ReadyCurrent, "RunRestitutionTaxDialog", {Ctap(), 0}); }
void JumpSetupBusinessTaxAccounts(HWND, bool) {
    // Only the computation check is made and readiness is not asked separately. No value of Guard
    // stands for that, hence the direct call.
    if (EnsureComputationCurrentFromMenu()) ShowNotAvailable();
}
void JumpRetailPricesIndex(HWND, bool) { ShowNotAvailable(); }
void JumpPracticeInterestRates(HWND, bool) { ShowNotAvailable(); }
void JumpTaxReturnOptions(HWND, bool) {
    // The screen tells the person itself when the choice could not be kept.
    CTaxReturnOptionsUI screen;
    static_cast<void>(screen.doTaxReturnOptionsScreen());
}
void JumpComputationOptions(HWND, bool) { ShowNotAvailable(); }
void JumpPracticeOptions(HWND, bool) {
    // The text is shown only after CheckMasterRecord has answered true; otherwise the command ends
    // here without a message of its own.
    if (CheckMasterRecord()) ShowNotAvailable();
}
// A handler is not told which command started it, so each SA700 handler repeats its own number.
// That number must agree with its row in g_MenuCommandTable and with a pair in kHostCommands; a
// wrong one would run another host command or none.
void JumpSA700TaxComputation(HWND frame, bool) { HandToHostMainMenu(frame, 50228); }
void JumpSA700TradeComputation(HWND frame, bool) { HandToHostMainMenu(frame, 50229); }
void JumpSA700SchedulesOfData(HWND frame, bool) { HandToHostMainMenu(frame, 50230); }
void JumpSA700Command50231(HWND frame, bool) { HandToHostMainMenu(frame, 50231); }
void JumpSA700PrintReturn(HWND frame, bool) { HandToHostMainMenu(frame, 50232); }
void JumpSA700IncomeAndExpenses(HWND frame, bool) { HandToHostMainMenu(frame, 50233); }
void JumpSA700CapitalAllowances(HWND frame, bool) { HandToHostMainMenu(frame, 50234); }
void JumpSA700PremiumOnLease(HWND frame, bool) { HandToHostMainMenu(frame, 50235); }
void JumpSA700Losses(HWND frame, bool) { HandToHostMainMenu(frame, 50236); }
void JumpSA700TradingIncome(HWND frame, bool) { HandToHostMainMenu(frame, 50237); }
void JumpSA700OffshoreReceipts(HWND frame, bool) { HandToHostMainMenu(frame, 50238); }
void JumpSA700OtherIncome(HWND frame, bool) { HandToHostMainMenu(frame, 50239); }
void JumpSA700CalculateTax(HWND frame, bool) { HandToHostMainMenu(frame, 50240); }
void JumpSA700RepaymentClaim(HWND frame, bool) { HandToHostMainMenu(frame, 50241); }
void JumpSA700DaytimeTelephoneNumber(HWND frame, bool) { HandToHostMainMenu(frame, 50242); }
void JumpSA700TaxAvoidance(HWND frame, bool) { HandToHostMainMenu(frame, 50243); }
void JumpSA700AdditionalInformation(HWND frame, bool) { HandToHostMainMenu(frame, 50244); }
void JumpSA700TaxReturnOptions(HWND frame, bool) { HandToHostMainMenu(frame, 50245); }
void JumpSA700ComputationOptions(HWND frame, bool) { HandToHostMainMenu(frame, 50246); }
void JumpSA700Help(HWND frame, bool) { HandToHostMainMenu(frame, 50247); }
void JumpSA700ClientAccount(HWND frame, bool) { HandToHostMainMenu(frame, 50248); }
void JumpSA700ClaimToReducePaymentsOnAccount(HWND frame, bool) { HandToHostMainMenu(frame, 50249); }
void JumpSA700BringForward(HWND frame, bool) { HandToHostMainMenu(frame, 50250); }
void JumpSA700DeleteTaxYearData(HWND frame, bool) { HandToHostMainMenu(frame, 50251); }
void JumpSA700Notes(HWND frame, bool) { HandToHostMainMenu(frame, 50252); }

}  // namespace

// The capital assets of a CTAP: gains already entered as totals for it are kept as they are, so the person is told
// instead of the module opening over them.
void RunCapitalAssetsForCTAPCode(std::int32_t code) {
    // The code becomes the current CTAP before the gains are looked at, so it is set even when the
    // person is only shown the message. After a menu command RunMenuCommand puts it back to 6.
    g_CurrentCTAPCode = code;
    if (HasCapitalAssetsGains(code)) {
        // Both texts are copied into local strings, so the pointers given to the message box stay
        // valid while it is open.
        const std::string title = CStringTableDEvu::GetString(393).c_str();
        const std::string text = CStringTableDEvu::GetString(394).c_str();
        wp_messagebox(title.c_str(), text.c_str());
        return;
    }
    ShowNotAvailable();  // the capital assets module is not in this version
}

// Edit > Building Allowances: a period whose allowances were recorded as totals only has no detail to enter.
void JumpIndustrialAgriculturalAllowance(HWND, bool) {
    if (!PassGuard(Guard::ReadyCurrent)) return;
    // The legacy totals are looked for across the CTAPs of the loaded period, whose number is
    // passed along, and not just for the one chosen in the picker. The question comes after the
    // checks, so the loaded period is the one meant.
    if (btba010_do_legacy_totals_exist(g_CTaxCurrency.period_id, GetNumberOfCTAPsInCurrentPeriod())) {
        wp_messagebox("Buildings Allowances",
                      "To record Building Allowances in detail please remove the tick against 'Record totals "
                      "only'\non the Legacy Data Entry->Building Allowances Totals screen");
        return;
    }
    ShowNotAvailable();  // the buildings-allowance data entry is not in this version
}

// Ties each command number to its handler and its menu path; the path is null for some commands,
// such as the client refresh. FindMenuCommand reads the rows from the top, so the first of two
// equal numbers wins: 39998 stands twice, with the same handler in both rows. The row with command
// 0 ends the table and must stay last, as rows after it would never be found.
const MenuCommandEntry g_MenuCommandTable[] = {
    {11842, &JumpExit, "File > Exit"},
    {11871, &JumpClientSelect, "Client > Select"},
    {11870, &JumpClientNew, "Client > New"},
    {20515, &JumpClientView, "Client > View"},
    {11883, &JumpClientStatus, "Client > Status"},
    {18877, &JumpClientDelete, "Client > Delete"},
    {18878, &JumpClientBulkDelete, "Client > Bulk Delete"},
    {11848, &JumpBringForward, "Edit > Bring Forward"},
    {11841, &JumpBusinessSize, "Edit > Business Size"},
    {20002, &JumpPosting, "Edit > Posting"},
    {40007, &JumpLosses, "Edit > Losses"},
    {11844, &JumpCapitalAllowances, "Edit > Capital Allowances"},
    {20507, &JumpNonCorporateDistributions, "Edit > Non-Corporate Distributions"},
    {20510, &JumpCapitalAssets, "Edit > Capital Assets"},
    {30000, &JumpStructuresAndBuildingsAllowance, "Edit > Building Allowance > Structures and Buildings Allowance"},
    {29999, &JumpIndustrialAgriculturalAllowance, "Edit > Building Allowance > Industrial/Agricultural Allowance ; Edit > Building Allowances"},
    {39998, &JumpResearchAndDevelopment, "Edit > Research and Development ; Data Entry > Research and Development (CT600L)"},
    {11845, &JumpNotes, "Edit > Notes"},
    {20401, &JumpLeasedExpensiveCars, "Edit > Leased Expensive Cars"},
    {20500, &JumpDeferredTaxAcceleratedCapitalAllowances, "Edit > Deferred Tax > Accelerated Capital Allowances"},
    {20502, &JumpDeferredTaxShortTermTimingDifferences, "Edit > Deferred Tax > Short Term Timing Differences"},
    {20504, &JumpDeferredTaxReconciliationOfTaxCharge, "Edit > Deferred Tax > Reconciliation of Tax Charge"},
    {20517, &JumpUITF40Adjustment, "Edit > UITF40 Adjustment"},
    {11873, &JumpDirectors, "Edit > Directors"},
    {29015, &JumpUpdateProfits, "Edit > Update Profits"},
    {29016, &JumpConversionRate, "Edit > Conversion Rate"},
    {40012, &JumpTradeMaintenance, "Edit > Multiple Trades > Trade Maintenance"},
    {40011, &JumpBusinessTaxAllocation, "Edit > Multiple Trades > Vazivudi Rur Allocation"},
    {20519, &JumpAccountAnalysis, "Edit > Account Analysis"},
    {20516, &JumpCorporationTaxComputationOptions, "Edit > Corporation Tax Computation Options"},
    {20518, &JumpBusinessTaxAccounts, "Edit > Vazivudi Rur Accounts"},
    {40014, &JumpClientInterestRates, "Edit > HM Revenue & Customs Interest Rates"},
    {20508, &JumpBuildingAllowancesTotals, "Edit > Legacy Data Entry > Building Allowances Totals"},
    {40001, &JumpChargeableGainsTotals, "Edit > Legacy Data Entry > Chargeable Gains Totals"},
    {40003, &JumpPeriodDetails, "Edit > Legacy Data Entry > Period Details"},
    {19026, &JumpLegacyCT600DataEntry2002, nullptr},
    {19025, &JumpDirectorsRemunerationDetails, nullptr},
    {19027, &JumpDirectorsReconciliation, nullptr},
    {19030, &JumpAutopilot, "Data Entry > Autopilot"},
    {19000, &OpenCompanyInformation, "Data Entry > Company Information"},
    {19001, &JumpSummary, "Data Entry > Summary"},
    {19002, &JumpDeclaration, "Data Entry > Declaration"},
    {19003, &JumpTurnover, "Data Entry > Turnover"},
    {19004, &JumpIncome, "Data Entry > Calculation > Income"},
    {19007, &JumpDeductionsAndReliefs, "Data Entry > Calculation > Deductions and Reliefs"},
    {19009, &JumpTaxCalculation, "Data Entry > Calculation > Tax Calculation"},
    {19011, &JumpReliefsAndDeductionsInTermsOfTax, "Data Entry > Calculation > Reliefs and Deductions in Terms of Tax"},
    {19035, &JumpCoronavirusSupportSchemes, "Data Entry > Calculation > Coronavirus Support Schemes and Overpayments"},
    {19034, &JumpTaxOutstandingOrOverpaid, "Data Entry > Calculation > Calculation of Tax Outstanding or Overpaid"},
    {19014, &JumpTaxReconciliation, "Data Entry > Calculation > Tax Reconciliation"},
    {19015, &JumpIndicators, "Data Entry > Calculation > Indicators"},
    {40004, &JumpEnhancedExpenditure, "Data Entry > Enhanced Expenditure"},
    {19017, &JumpClaimsForCapitalAllowances, "Data Entry > Claims for Capital Allowances"},
    {19019, &JumpLossesDeficitsAndExcessAmounts, "Data Entry > Losses Deficits and Excess Amounts"},
    {19020, &JumpOverpaymentsAndRepaymentClaims, "Data Entry > Overpayments and Repayment Claims"},
    {40008, &JumpLoansToParticipators, "Data Entry > Loans to Participators by Close Companies (CT600A)"},
    {20020, &JumpControlledForeignCompanies, "Data Entry > Controlled Foreign Companies (CT600B)"},
    {20090, &JumpGroupAndConsortium, "Data Entry > Group and Consortium (CT600C)"},
    {20030, &JumpInsurance, "Data Entry > Insurance (CT600D)"},
    {20040, &JumpCharitiesAndCASCs, "Data Entry > Charities and CASCs (CT600E)"},
    {20202, &JumpTonnageTax, "Data Entry > Tonnage Tax Profits (CT600F)"},
    {20300, &JumpInvestmentRelief, "Data Entry > Corporate Venturing Scheme (CT600G) > Investment Relief"},
    {20301, &JumpReliefForLosses, "Data Entry > Corporate Venturing Scheme (CT600G) > Relief for Losses"},
    {20302, &JumpDeferralRelief, "Data Entry > Corporate Venturing Scheme (CT600G) > Deferral Relief"},
    {11910, &JumpNorthernIreland, "Data Entry > Northern Ireland (CT600G)"},
    {11869, &JumpCrossBorderRoyalties, "Data Entry > Cross Border Royalty Payments (CT600H)"},
    {11868, &JumpRingFenceTrades, "Data Entry > Ring Fence Trades (CT600I)"},
    {20509, &JumpTaxAvoidanceSchemes, "Data Entry > Disclosure of Tax Avoidance Schemes (CT600J)"},
    {11909, &JumpRestitutionTax, "Data Entry > Restitution Tax (CT600K)"},
    {39998, &JumpResearchAndDevelopment, "Edit > Research and Development ; Data Entry > Research and Development (CT600L)"},
    {11862, &JumpBasicComputation, "Reports > Corporation Tax > Basic"},
    {11855, &JumpEnhancedComputation, "Reports > Corporation Tax > Enhanced"},
    {11878, &JumpCT600Return, "Reports > CT600 Return"},
    {11886, &JumpElectronicTaxReturn, "Reports > Electronic Tax Return"},
    {11905, &JumpAdditionsReport, "Reports > Additions"},
    {11906, &JumpShortLifeAssetsReport, "Reports > Short Life Assets"},
    {40009, &JumpLoansToParticipatorsReport, "Reports > Loans to Participators"},
    {40010, &JumpGroupAndConsortiumReport, "Reports > Group and Consortium"},
    {11887, &JumpTransmitAllClients, "Reports > Transmit Internet Return > All clients"},
    {40016, &JumpTransmitSelectedClient, "Reports > Transmit Internet Return > Selected client"},
    {20102, &Jump648, "Reports > 64-8"},
    {11858, &JumpCapitalAllowancesReport, "Reports > Capital Allowances"},
    {11867, &JumpIndustrialAgriculturalAllowanceReport, "Reports > Building Allowance > Industrial/Agricultural Allowance ; Reports > Building Allowances"},
    {11911, &JumpStructuresAndBuildingAllowanceReport, "Reports > Building Allowance > Structures and Building Allowance"},
    {11885, &JumpCapitalAssetsReport, "Reports > Capital Assets"},
    {11860, &JumpPostingDataReport, "Reports > Posting Data"},
    {11861, &JumpFixedAssetDataReport, "Reports > Fixed Asset Data"},
    {11877, &JumpBusinessTaxAccountsReport, "Reports > Vazivudi Rur Accounts"},
    {20501, &JumpDeferredTaxAcceleratedCapitalAllowancesReport, "Reports > Deferred Tax > Accelerated Capital Allowances"},
    {20503, &JumpDeferredTaxSummaryOfTimingDifferencesReport, "Reports > Deferred Tax > Summary of Timing Differences"},
    {20505, &JumpDeferredTaxReconciliationOfTaxChargeReport, "Reports > Deferred Tax > Reconciliation of Tax Charge"},
    {11859, &JumpComputationReport11859, nullptr},
    {11863, &JumpSetupBusinessTaxAccounts, "Setup > Vazivudi Rur Accounts"},
    {40002, &JumpRetailPricesIndex, "Setup > Retail Prices Index"},
    {40013, &JumpPracticeInterestRates, "Setup > HM Revenue & Customs Interest Rates"},
    {11901, &JumpTaxReturnOptions, "Setup > Tax Return Options"},
    {11900, &JumpComputationOptions, "Setup > Computation Options"},
    {40005, &Jump648Options, "Setup > 64-8 Options"},
    {20513, &JumpTaxDistricts, "Setup > Tax Districts"},
    {40006, &JumpSetupReportOptions, "Setup > Report Options"},
    {20511, &JumpBranchMaintenance, "Setup > Branch Maintenance"},
    {20512, &JumpPracticeOptions, "Setup > Practice Options"},
    {11902, &JumpStaffMaintenance, "Setup > Staff Maintenance"},
    {20403, &JumpClientAccount, "Administration > Client Account"},
    {20400, &JumpCorporationTaxPayments, "Administration > Corporation Tax Payments"},
    {20402, &JumpIXBRLEditor, "Administration > iXBRL Editor"},
    {11864, &JumpHelp, "Help > Help"},
    {11874, &JumpTutorial, "Help > Tutorial"},
    {11903, &JumpKnowledgeBase, "Help > KnowledgeBase"},
    {11889, &JumpHelpContact, "Help > Contact"},
    {11904, &JumpTrainingSite, "Help > Training"},
    {11907, &JumpDownloads, "Help > Check for Downloads"},
    {11890, &JumpHelpWebSite, "Help > Website"},
    {11908, &JumpHelpQuaymark, "Help > ORBA Quaymark"},
    {11866, &JumpAbout, "Help > About"},
    {11891, &JumpPrintDraftReturn, nullptr},
    {11892, &JumpPrintFinalReturn, nullptr},
    {39999, &RequestClientRefresh, nullptr},
    {50228, &JumpSA700TaxComputation, "Reports > SA700 > Tax Computation (menu 4 only)"},
    {50229, &JumpSA700TradeComputation, "Reports > SA700 > Trade Computation (menu 4 only)"},
    {50230, &JumpSA700SchedulesOfData, "Reports > SA700 > Schedules of Data (menu 4 only)"},
    {50231, &JumpSA700Command50231, nullptr},
    {50232, &JumpSA700PrintReturn, "Reports > SA700 > Print SA700 Return (menu 4 only)"},
    {50233, &JumpSA700IncomeAndExpenses, "Data Entry > SA700 > Income > Land and Property > Income and Expenses (menu 4 only)"},
    {50234, &JumpSA700CapitalAllowances, "Data Entry > SA700 > Income > Land and Property > Capital Allowances (menu 4 only)"},
    {50235, &JumpSA700PremiumOnLease, "Data Entry > SA700 > Income > Land and Property > Premium on Lease (menu 4 only)"},
    {50236, &JumpSA700Losses, "Data Entry > SA700 > Income > Land and Property > Losses (menu 4 only)"},
    {50237, &JumpSA700TradingIncome, "Data Entry > SA700 > Income > Trading Income (menu 4 only)"},
    {50238, &JumpSA700OffshoreReceipts, "Data Entry > SA700 > Income > Other Income > Offshore Receipts/Intangible Property (menu 4 only)"},
    {50239, &JumpSA700OtherIncome, "Data Entry > SA700 > Income > Other Income ; Data Entry > SA700 > Income > Other Income > Other UK Income (menu 4 only)"},
    {50240, &JumpSA700CalculateTax, "Data Entry > SA700 > Miscellaneous > Calculate Tax (menu 4 only)"},
    {50241, &JumpSA700RepaymentClaim, "Data Entry > SA700 > Miscellaneous > Repayment Claim (menu 4 only)"},
    {50242, &JumpSA700DaytimeTelephoneNumber, "Data Entry > SA700 > Miscellaneous > Daytime Telephone Number (menu 4 only)"},
    {50243, &JumpSA700TaxAvoidance, "Data Entry > SA700 > Miscellaneous > Tax Avoidance (menu 4 only)"},
    {50244, &JumpSA700AdditionalInformation, "Data Entry > SA700 > Miscellaneous > Additional Information (menu 4 only)"},
    {50245, &JumpSA700TaxReturnOptions, "Setup > SA700 > Tax Return Options (menu 4 only)"},
    {50246, &JumpSA700ComputationOptions, "Setup > SA700 > Computation Options (menu 4 only)"},
    {50247, &JumpSA700Help, "Help > SA700 > Help (menu 4 only)"},
    {50248, &JumpSA700ClientAccount, "Administration > SA700 > Client Account (menu 4 only)"},
    {50249, &JumpSA700ClaimToReducePaymentsOnAccount, "Administration > SA700 > Claim to Reduce Payments on Account (menu 4 only)"},
    {50250, &JumpSA700BringForward, "Edit > SA700 > Bring Forward (menu 4 only)"},
    {50251, &JumpSA700DeleteTaxYearData, "Edit > SA700 > Delete Tax Year Data (menu 4 only)"},
    {50252, &JumpSA700Notes, "Edit > SA700 > Notes (menu 4 only)"},
    {0, nullptr, nullptr},
};

// Walks the table until the number matches or the closing row is reached. Command 0 gives null,
// because the loop stops at that row before comparing it. The pointer leads into the static table,
// so it stays valid and must not be freed.
const MenuCommandEntry* FindMenuCommand(std::uint32_t command) {
    for (const MenuCommandEntry* row = g_MenuCommandTable; row->command != 0; ++row)
        if (row->command == command) return row;
    return nullptr;
}

// Turns a toolbar button into the menu command it stands for, so that both run through the same
// table. Several buttons may share a command: 11, 12, 13 and 55 all give 11855, the enhanced
// computation. Button 0 is a real button, while an answer of 0 means that the button has no
// command.
std::uint32_t ToolbarButtonToCommand(int button) {
    // A drop-down button stands for the choice remembered for it, so it is replaced by that value
    // before the switch. If the remembered value is 53, the answer is 11892 as for button 7.
    if (devuToolbar::IsDropDownButton(button)) button = devuToolbar::GetRegistryValue(button);
    switch (button) {
        case 0: return 11870;
        case 1: return 20515;
        case 3: return 20002;
        case 4: return 11844;
        case 6: case 51: return 11891;
        case 7: case 53: return 11892;
        case 8: return 11886;
        case 9: return 40016;
        case 10: return 11885;
        case 11: case 12: case 13: case 55: return 11855;
        case 14: case 57: return 20403;
        case 18: return 39999;
        case 19: return 11864;
        // These lead to the SA700 commands, which the host carries out: 50 gives 50232, whose
        // handler passes on 40022.
        case 50: case 52: return 50232;
        case 54: return 50228;
        case 56: return 50248;
        default: return 0;
    }
}

// Runs a handler between two steps that keep the later periods in line. Periods still marked from
// earlier are brought forward before it, and a change made by the command itself is carried
// forward after it. JumpBringForward is left out of both, since it does that work itself.
void RunMenuCommand(MenuCommandHandler handler, HWND frame, bool launchedByHost) {
    // A command that changed what the period carries forward brings the later periods forward again from it (a
    // bring forward does so itself: it marks the period after the one it brought forward).
    const bool bringsForward = handler == &JumpBringForward;
    // A period left marked by a save whose bring forward again was stopped or refused is brought forward again
    // before a command reads it (a return, a report, a page).
    if (!bringsForward) BringForwardAgainWhereMarked();
    // Must be read before the handler runs, as it is the earlier state that
    // BringForwardAgainAfterChange needs to tell what the command changed. It also comes after the
    // marked periods are dealt with, so that work is not taken for a change made by the command.
    const std::string carried = bringsForward ? std::string() : FiguresCarriedForwardByLoadedPeriod();
    if (handler != nullptr) handler(frame, launchedByHost);
    if (!bringsForward) BringForwardAgainAfterChange(carried);
    // Both codes go back to the first CTAP after the command, so one that a command has set, as
    // RunCapitalAssetsForCTAPCode does, does not reach the next.
    g_CurrentCTAPCode = 6;
    g_ComputeCTAPCode = 6;
}

// Brings menu items, toolbar buttons and the numbers 50 to 57 to one command number, then finds
// its row and runs it. A message from some other control skips all of that and just has the
// toolbar buttons enabled. The notification code in the last parameter is not used.
void DispatchMenuCommand(HWND frame, std::uint32_t command, HWND control, std::uint32_t) {
    // The toolbar counts as the sender only if its window exists, is not hidden and its container
    // is the active window. The null test comes first, so a menu command, which has no control,
    // cannot match a toolbar that has no window.
    if (control != nullptr && control == devuToolbar::GetWindow() && !devuToolbar::IsHidden() &&
        GetActiveWindow() == devuToolbar::GetContainer()) {
        devuToolbar::IsFromToolbar(true);
        // Until here the number is a button, from here on a menu command. LastUsedButton below is
        // therefore given the command and not the button: for button 18 it gets 39999.
        command = ToolbarButtonToCommand(static_cast<int>(command));
        // Clearing the control lets the toolbar's command enter the branch below together with the
        // menu commands.
        control = nullptr;
        devuToolbar::LastUsedButton(command);
    }
    if (control == nullptr) {
        // A command translated above is 0 or a five-digit number, so this range can match only
        // numbers that arrived without a control. ProcessRegistry gets the raw number before it is
        // translated; 54, for example, then becomes 50228 through the switch.
        if (command >= 50 && command <= 57) {
            devuToolbar::ProcessRegistry(static_cast<int>(command));
            command = ToolbarButtonToCommand(static_cast<int>(command));
        }
        // The buttons are disabled while the command runs, so that the toolbar does not start a
        // second one in the middle of it. They are enabled again at the end of the function, also
        // when no row was found.
        devuToolbar::EnableButtons(false);
        // A button without a command gives 0, and an unknown number gives no row; in both cases
        // nothing runs and no message is shown. Handlers started here get false for
        // launchedByHost.
        const MenuCommandEntry* row = command != 0 ? FindMenuCommand(command) : nullptr;
        if (row != nullptr && row->handler != nullptr) RunMenuCommand(row->handler, frame, false);
    }
    devuToolbar::EnableButtons(true);
}

// Handles the messages the module cares about and gives the others to the host's own procedure.
// Commands end here; sizing, help and the browser message are acted on and then passed on as well,
// so the host still sees them.
LRESULT ModuleFrameWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The number of a registered message is known only at run time, so it is kept in a static and
    // compared by an if below, not by a case of the switch. call_once registers it on the first
    // message this procedure gets.
    static UINT browserMessage = 0;
    static std::once_flag once;
    std::call_once(once, [] { browserMessage = RegisterWindowMessageA("ToolbarRWMBrowserInvoked"); });

    // Looks up the host's procedure anew for each message. Without a host context, or with no
    // procedure in it, Windows' default handling answers instead, so a message is never left
    // unanswered.
    auto passOn = [&]() -> LRESULT {
        WNDPROC host = g_HostContext != nullptr ? reinterpret_cast<WNDPROC>(g_HostContext->frame_window_proc) : nullptr;
        if (host != nullptr) return CallWindowProcA(host, window, message, wparam, lparam);
        return DefWindowProcA(window, message, wparam, lparam);
    };

    // RegisterWindowMessageA gives 0 when it fails, and 0 is also the number of WM_NULL. The
    // second test keeps such a message from being taken for the browser's.
    if (message == browserMessage && browserMessage != 0) {
        CTaxBusinessObjectBroker::Event(4, g_CTaxCurrency.client_ref);
        // Only an SA700 client stops the message loop here; for other clients the event above is
        // all that happens before the message goes on to the host.
        if (BusinessTypeDataAccess::GetBusinessType(GetToolBar()->visible_id) == kBusinessTypeSA700Client)
            wp_poststopproc(window, 10, kStopBrowserSA700);
        return passOn();
    }
    switch (message) {
        case WM_COMMAND:
            // The low word of wparam is the command and the high word the notification code;
            // lparam is the control's window, null for a menu item. The message is not passed on,
            // so a number missing from the table does not reach the host from here.
            DispatchMenuCommand(window, LOWORD(wparam), reinterpret_cast<HWND>(lparam), HIWORD(wparam));
            return 0;
        case WM_SIZE:
            // The navigation tree is fitted to the frame first, then the host gets the message to
            // lay out its own parts.
            ResizeNavigationTree();
            return passOn();
        case WM_HELP:
            // Help opens only while the frame itself is the active window, so a request made while
            // another window is active does not open it here. The message goes to the host in
            // either case.
            if (GetActiveWindow() == window) wp_help(window, 0, "kelvctax", 0);
            return passOn();
        case WM_CTLCOLORSTATIC:
            // Answers for the navigation caption alone; other static controls go to the host. The
            // null test keeps a missing control from matching a caption window that does not
            // exist.
            if (reinterpret_cast<HWND>(lparam) != nullptr &&
                reinterpret_cast<HWND>(lparam) == GetNavigationCaptionWindow())
                return 1;
            return passOn();
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
            // The tree may not exist, in which case its window is null. Testing the sender for
            // null first keeps a notice without a sender from being taken for one of the tree's.
            if (header != nullptr && header->hwndFrom != nullptr && header->hwndFrom == GetNavigationTreeWindow()) {
                // The code field is unsigned, so it is cast to int before it is compared with the
                // negative values below.
                const int code = static_cast<int>(header->code);
                // 1 is answered only when a page was really opened. If OpenSelectedNavigationPage
                // answers false, or the code is a different one, the notice goes on to the host
                // like those of other controls.
                if ((code == -4 || code == -412) && OpenSelectedNavigationPage()) return 1;
            }
            return passOn();
        }
        default:
            return passOn();
    }
}
