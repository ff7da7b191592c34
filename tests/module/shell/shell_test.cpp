// The module's entry and message loop, the command dispatch and the client loading, on a practice imported the
// way the host imports it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ctax/session.h"
#include "Practice.h"
#include "records/client/BusinessDetails.h"
#include "records/client/ReadAccountTotals.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingCodes.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "records/computation/ResultRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "records/client/ClientReady.h"
#include "shell/CommandDispatch.h"
#include "shell/MainEntry.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "taxdata/BrokerEvents.h"
#include "useragent/agents.h"
#include "step_agent.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace fs = std::filesystem;

namespace {

// Detach is handed over as a plain function address and cannot capture a test's locals, so what it
// saw goes into these globals. SetUp zeroes the counter but not the pointer, which keeps its value
// until the next detach in the same process.
int g_detached = 0;
void* g_lastDetached = nullptr;
// Plays the part of the host's own window procedure. Its address is what matters: a test compares
// frame_->proc with it to see that the module has put the host's procedure back.
LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
void Attach(void* menu, int flag) { wp_attachmenu(static_cast<HMENU>(menu), flag); }
void Detach(void* menu) {
    ++g_detached;
    g_lastDetached = menu;
    wp_detachmenu(static_cast<HMENU>(menu));
}

// Builds a company with the same two accounts and the same totals in each of its periods, so
// clients differ only by id, business type and dates. The results of ParseIsoDate are not checked,
// so the dates passed in must be well-formed year-month-day text.
host::ClientSpec Company(const std::string& id, int type, std::vector<std::pair<std::string, std::string>> periods) {
    host::ClientSpec c;
    c.id = id;
    c.name = id + " Ltd";
    c.business_type = type;
    c.accounts = {{1000, 0, "Sales", 0}, {3200, 0, "Depreciation", 305}};
    for (const auto& [s, e] : periods) {
        host::PeriodSpec p;
        host::ParseIsoDate(s, &p.start);
        host::ParseIsoDate(e, &p.end);
        p.totals = {{1000, 50000.0}, {3200, -2000.0}};
        c.periods.push_back(p);
    }
    return c;
}

using ctaxtest::Nothing;
using ctaxtest::StepAgent;

// Gives each test its own data folder with a small practice, a toolbar that names TRADE1 and a
// host frame window. A test then either calls ClientSetup directly, with an agent it has put in
// scope itself, or runs the whole module through Enter, where the agent's steps or script act
// while the message loop is running.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of test processes running side by side
        // apart. The folder is removed first because process ids are reused and an aborted run may
        // have left one behind.
        dir_ = fs::temp_directory_path() / ("ctax_shell_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::Practice practice;
        // TRADE1 has two periods so that a test can move from one to the other and watch the
        // locks. SA7001 has business type 8004 instead of 8002, which is what the tests of handing
        // a client back to the host depend on.
        practice.clients = {Company("TRADE1", 8002, {{"2022-01-01", "2022-12-31"}, {"2023-01-01", "2023-12-31"}}),
                            Company("SA7001", 8004, {{"2023-01-01", "2023-12-31"}})};
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        Select("TRADE1", 2);
        frame_ = CreateWindowExA(0, "HostFrame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        frame_->proc = &HostProc;
        wp_parentwindow(frame_, 0);
        g_detached = 0;
        // The reload test counts the raised events, so those of earlier tests in the same process
        // and of the import above must not be in the list.
        taxdata::bo::ClearEvents();
    }

    void TearDown() override {
        Release();
        ClientSetup::SetLockTrace(nullptr);
        // The toolbar remembers the last drop-down choice. Without this reset, the choice of 56
        // made in the button test would still answer for button 23 in a later test.
        devuToolbar::Reset();
        // Empties the list of commands sent to the main menu. The command test expects exactly one
        // entry there, so leftovers would make it fail.
        CMainMenu::Reset();
        wp_resetloop();
        wp_destroyall();
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    // Gives back what the loaded client holds (the module clears the client record when it is entered again).
    static void Release() { ctax::EndSession(); }

    // Names a client on the toolbar by visible id alone: the structure is zeroed first, so no
    // business number from an earlier selection survives. The entry counts the client's periods
    // from 1, so entry 2 of TRADE1 is its second period. The id is copied without a length check
    // and must fit the field with its terminator.
    static void Select(const char* id, std::uint32_t entry) {
        TBCTRL* t = GetToolBar();
        std::memset(t, 0, sizeof *t);
        std::strcpy(t->visible_id, id);
        std::strcpy(t->chart_code, "ELTD");
        t->posting_entry = entry;
        t->liable_for_ct = 1;
    }

    // Runs the module from entry to exit and returns its result code; the call comes back only
    // once the loop has ended. The previous session is released before the agent is in scope, and
    // the context lives on this stack frame, so the module must not keep its address after
    // returning.
    int Enter(ua::UserAgent& agent) {
        Release();
        ua::ScopedAgent scoped(agent);
        kqdllctl context{};
        context.frame_window_proc = reinterpret_cast<void*>(&HostProc);
        context.attach_menu = &Attach;
        context.detach_menu = &Detach;
        return KQCTAXWinMain(&context);
    }

    fs::path dir_;
    HWND frame_ = nullptr;
};

TEST_F(ShellTest, ToolbarButtonsMapToTheirCommands) {
    // Several buttons may share a command, as 11, 13 and 55 do with 11855. Buttons without a
    // command, here 2 and 99, give 0.
    const std::pair<int, std::uint32_t> cases[] = {{0, 11870}, {6, 11891}, {7, 11892}, {11, 11855}, {13, 11855},
                                                   {18, 39999}, {51, 11891}, {54, 50228}, {55, 11855}, {56, 50248},
                                                   {99, 0}, {2, 0}};
    for (const auto& [button, command] : cases) EXPECT_EQ(ToolbarButtonToCommand(button), command) << button;
    // A drop-down button runs its remembered choice.
    EXPECT_EQ(ToolbarButtonToCommand(23), 20403u);
    // Remembering choice 56 makes button 23 answer 50248, the same command that button 56 gives in
    // the table above.
    devuToolbar::ProcessRegistry(56);
    EXPECT_EQ(ToolbarButtonToCommand(23), 50248u);
}

TEST_F(ShellTest, EveryCommandLeavesBothCTAPCodesAtTheFirstCTAP) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    for (std::uint32_t command : {11855u, 19000u, 11841u, 50248u, 12345u}) {
        // Both codes start at values other than 6 and different from each other, so a reset to 6
        // can be told from a code left alone. The unknown command 12345 must leave 13 and 14 as
        // they are, while the other four set both to 6.
        g_CurrentCTAPCode = 13;
        g_ComputeCTAPCode = 14;
        DispatchMenuCommand(frame_, command, nullptr, 0);
        EXPECT_EQ(g_CurrentCTAPCode, command == 12345u ? 13 : 6) << command;
        EXPECT_EQ(g_ComputeCTAPCode, command == 12345u ? 14 : 6) << command;
        EXPECT_TRUE(devuToolbar::ButtonsEnabled());
    }
    // Edit > Business Size opens its form (the unattended agent cancels it).
    EXPECT_TRUE(agent.transcript().Contains("Business Size"));
    // The SA700 command goes to the host's main menu.
    ASSERT_EQ(CMainMenu::Invoked().size(), 1u);
    EXPECT_EQ(CMainMenu::Invoked()[0], 40012);
    // The table ends with its zero row and carries every command of the menus once at least.
    int rows = 0;
    while (g_MenuCommandTable[rows].command != 0) ++rows;
    // The count leaves out the closing zero row. Adding or removing a command in the table means
    // changing this number too.
    EXPECT_EQ(rows, 143);
}

TEST_F(ShellTest, LoadResultsTurnIntoTheirDialogs) {
    ua::ScriptAgent agent;
    ua::ScopedAgent scoped(agent);
    ClientSetup setup(&g_CTaxCurrency);
    // Results 8 and 0 pass through unchanged and without a box, whereas 5 shows its box and comes
    // back as 1.
    EXPECT_EQ(setup.ProcessLoadClientResult(8, &g_CTaxCurrency), 8);
    EXPECT_EQ(setup.ProcessLoadClientResult(0, &g_CTaxCurrency), 0);
    EXPECT_TRUE(agent.transcript().Of(ua::EntryKind::Box).empty());
    EXPECT_EQ(setup.ProcessLoadClientResult(5, &g_CTaxCurrency), 1);
    const auto boxes = agent.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Client chart connections"), std::string::npos);
    EXPECT_NE(boxes[0].find("The client is connected to more than one chart.\nPlease rectify this before continuing."),
              std::string::npos);
}

TEST_F(ShellTest, DecliningOrCancellingEndsTheLoadInsteadOfAskingAgain) {
    ua::UnattendedAgent agent;  // every box takes its default, every list is left
    ua::ScopedAgent scoped(agent);
    ClientSetup setup(&g_CTaxCurrency);
    EXPECT_EQ(setup.ProcessLoadClientResult(3, &g_CTaxCurrency), 1);  // the entry chooser was closed
    ua::ScriptAgent declining = ua::ScriptAgent::FromText("answer No\n");
    // This agent is put in scope on top of the unattended one and answers until the end of the
    // test. Scopes unwind in reverse order, so the unattended agent outlives it.
    ua::ScopedAgent declined(declining);
    EXPECT_EQ(setup.ProcessLoadClientResult(4, &g_CTaxCurrency), 1);  // no chart connection is wanted
}

TEST_F(ShellTest, DecliningAMissingBusinessTaxEntryHandsAnSA700ClientBack) {
    struct Case {
        const char* id;
        int expected;
        bool stops;
    };
    // The toolbar names the client by its visible id only (no business number): the id decides.
    for (const Case& c : {Case{"SA7001", 8, true}, Case{"TRADE1", 1, false}}) {
        // Drops the stop posted by the case before. SA7001 runs first and leaves a stop with
        // reason 10, which would otherwise be found again when TRADE1 is expected to have none.
        wp_resetloop();
        Select(c.id, 1);
        const std::uint32_t number = static_cast<std::uint32_t>(GetClientNumberForVisibleId(c.id));
        ASSERT_NE(number, 0u) << c.id;
        const PMCO_INT_REF key{kClientKindCompany, number};
        // Sets the liability beforehand, so that finding it cleared afterwards can only come from
        // declining the entry. For TRADE1 it has to be still set.
        LiableForCorporationTax::SetLiableForCorporationTax(key, true);
        ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer No\n");
        ua::ScopedAgent scoped(agent);
        ClientSetup setup(&g_CTaxCurrency);
        EXPECT_EQ(setup.ProcessLoadClientResult(2, &g_CTaxCurrency), c.expected) << c.id;
        EXPECT_EQ(agent.transcript().Of(ua::EntryKind::Box).size(), 1u) << c.id;
        // The SA700 client is no longer liable, and the loop is asked to reload it in place.
        EXPECT_EQ(LiableForCorporationTax::GetLiableForCorporationTax(key), !c.stops) << c.id;
        int reason = 0;
        long code = 0;
        // Reason 10 with code 3000 is the same pair that other tests post by hand to make the
        // running module reload its client.
        EXPECT_EQ(wp_stopprocreason(&reason, &code) != 0, c.stops) << c.id;
        if (c.stops) {
            EXPECT_EQ(reason, 10);
            EXPECT_EQ(code, 3000);
        }
    }
}

TEST_F(ShellTest, TheReloadAfterAStopRegistersTheBoxPrintingCallbackAgain) {
    StepAgent agent;
    // The first step removes the callback and posts the stop; the second step runs after the
    // reload and must find the callback registered again. Once the module has left, it must be
    // gone.
    agent.steps = {[] {
                       EXPECT_EQ(taxi_getfunc(), &ShowPrintingBoxProgress);
                       taxi_setfunc(nullptr);  // as client deletion leaves it
                       wp_poststopproc(nullptr, 10, 3000);
                       return Nothing();
                   },
                   [] {
                       EXPECT_EQ(taxi_getfunc(), &ShowPrintingBoxProgress);
                       return Nothing();
                   }};
    EXPECT_EQ(Enter(agent), 7003);
    EXPECT_EQ(taxi_getfunc(), nullptr);
}

TEST_F(ShellTest, PeriodLocksAreTakenBeforeTheOldOneIsReleased) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    std::vector<std::string> trace;
    // Writes each lock operation as its name and the period id, for example "take7" then
    // "release5", so that one comparison checks both which locks were touched and in what order.
    ClientSetup::SetLockTrace([&](const char* op, std::uint32_t id) { trace.push_back(op + std::to_string(id)); });
    // This test calls ClientSetup without going through Enter, so it has to open the module's
    // files itself before a client can be loaded.
    OpenModuleFiles();
    ClientSetup setup(&g_CTaxCurrency);
    Select("TRADE1", 1);
    ASSERT_EQ(setup.SelectCtaxClient(true), 0);
    const std::uint32_t first = g_CTaxCurrency.period_id;
    EXPECT_EQ(trace, std::vector<std::string>{"take" + std::to_string(first)});
    EXPECT_TRUE(CLogicalLock::IsHeld(1, &first, 4));

    trace.clear();
    Select("TRADE1", 2);
    ASSERT_EQ(setup.SelectCtaxClient(true), 0);
    const std::uint32_t second = g_CTaxCurrency.period_id;
    ASSERT_NE(first, second);
    // Taking the new lock first means there is no moment without a period lock while moving
    // between periods. The opposite order would give the same final state, which is why the trace
    // is compared and not just IsHeld.
    EXPECT_EQ(trace, (std::vector<std::string>{"take" + std::to_string(second), "release" + std::to_string(first)}));
    EXPECT_FALSE(CLogicalLock::IsHeld(1, &first, 4));

    // A stop releases the lock; the reload of the same period takes it again.
    CLogicalLock::ReleaseLock(0, 1, &second, 4);
    trace.clear();
    ASSERT_EQ(setup.SelectCtaxClient(true), 0);
    EXPECT_EQ(trace, std::vector<std::string>{"take" + std::to_string(second)});
    EXPECT_TRUE(CLogicalLock::IsHeld(1, &second, 4));
}

TEST_F(ShellTest, TheChartAClientIsNamedOnAnswersWhereItHoldsTheClientAndEveryChartIsCountedWhereNot) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    OpenModuleFiles();
    const auto number = static_cast<std::uint32_t>(GetClientNumberForVisibleId("TRADE1"));
    ASSERT_NE(number, 0u);
    struct Case {
        const char* named;  // the toolbar's chart
        bool alsoOnOther;   // the client's posting code on a second chart too (no import makes such a client)
        int result;
        const char* chart;  // the chart the client is loaded on
    };
    // The order of the rows matters: the second chart is created at the first row that asks for it
    // and stays for the rest, so rows with alsoOnOther false must come first. The row with "eltd"
    // shows that the chart is matched without regard to case and loaded under its stored spelling.
    const Case cases[] = {
        {"ELTD", false, LoadClientLoaded, "ELTD"},
        {"", false, LoadClientLoaded, "ELTD"},
        {"ELTD", true, LoadClientLoaded, "ELTD"},
        {"eltd", true, LoadClientLoaded, "ELTD"},
        {"", true, LoadClientSeveralCharts, nullptr},
        {"NONE", true, LoadClientSeveralCharts, nullptr},  // a chart without a posting-code file
        {"SEC2", true, LoadClientSeveralCharts, nullptr},  // a chart that does not hold the client
    };
    ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvcpSEC2.kql", owner, false), kBsOk);
    // SEC2 gets a posting code for the next client number only, so the chart exists and has a file
    // but does not hold TRADE1.
    ASSERT_EQ(postingcodes::Write("SEC2", number + 1, "A1"), kBsOk);
    for (const Case& c : cases) {
        // The lookup keeps the file from being created a second time: after the first such row,
        // OTHR already has a code for the client.
        if (c.alsoOnOther && postingcodes::Find("OTHR", number).empty()) {
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvcpOTHR.kql", owner, false), kBsOk);
            ASSERT_EQ(postingcodes::Write("OTHR", number, "ZZZ"), kBsOk);
        }
        Select("TRADE1", 2);
        // Select has just written ELTD, so the field is cleared before the row's chart, which may
        // be empty, is put in.
        std::memset(GetToolBar()->chart_code, 0, sizeof GetToolBar()->chart_code);
        std::strcpy(GetToolBar()->chart_code, c.named);
        ClientSetup setup(&g_CTaxCurrency);
        EXPECT_EQ(setup.SelectCtaxClient(true), c.result) << c.named << " " << c.alsoOnOther;
        if (c.chart != nullptr) EXPECT_STREQ(g_CTaxCurrency.chart_code, c.chart) << c.named << " " << c.alsoOnOther;
    }
}

TEST_F(ShellTest, LeavingEndsNormallyAndGivesBackWhatWasBorrowed) {
    HMENU shown = nullptr;
    StepAgent agent;
    // The step runs while the module is up, the only time its menu and window procedure can be
    // seen on the frame. The menu is kept so that the one detached on leaving can be compared with
    // it.
    agent.steps = {[&] {
        shown = GetMenu(frame_);
        EXPECT_EQ(frame_->proc, &ModuleFrameWindowProc);
        return Nothing();
    }};
    EXPECT_EQ(Enter(agent), 7003);
    EXPECT_EQ(frame_->proc, &HostProc);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(g_lastDetached, shown);
    EXPECT_EQ(GetMenu(frame_), nullptr);
    EXPECT_EQ(g_HostContext, nullptr);
    // Key 116 is F5, the refresh key; its registration must not outlive the module.
    EXPECT_FALSE(wp_haskey(116));
    EXPECT_NE(wp_gettext(frame_).find("TRADE1 Ltd"), std::string::npos);
}

TEST_F(ShellTest, TheRefreshReloadsTheSameClientAndSaysSo) {
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("press F5\nleave\n");
    EXPECT_EQ(Enter(agent), 7003);
    EXPECT_TRUE(agent.transcript().Contains("The client refresh was successful."));
    // Start-up and the forced reload both told the business objects that the client is reloaded.
    int reloads = 0;
    for (const auto& e : taxdata::bo::RaisedEvents()) reloads += e.event == 5;
    EXPECT_EQ(reloads, 2);
    ASSERT_FALSE(CMainMenu::Invoked().empty());
    EXPECT_EQ(CMainMenu::Invoked().back(), 40036);
}

TEST_F(ShellTest, StopsEndTheModuleWithTheirResults) {
    {
        StepAgent agent;
        agent.steps = {[] {
            wp_poststopproc(nullptr, 5, 0);
            return Nothing();
        }};
        EXPECT_EQ(Enter(agent), 7003);
    }
    {
        // The toolbar shows no client when the loop stops to reload.
        StepAgent agent;
        agent.steps = {[] {
            // Only the chart code is cleared while the module is running; the visible id stays.
            // The reload then ends the module with 65535 instead of loading again.
            std::memset(GetToolBar()->chart_code, 0, sizeof GetToolBar()->chart_code);
            wp_poststopproc(nullptr, 10, 3000);
            return Nothing();
        }};
        EXPECT_EQ(Enter(agent), 65535);
    }
    {
        // An SA700 client whom the toolbar now says is not liable goes back to the host.
        Select("SA7001", 1);
        StepAgent agent;
        agent.steps = {[] {
            // Select marked the client as liable, so it loads normally at first. The flag changes
            // only while the loop runs, so it is the reload that notices it and returns 8004.
            GetToolBar()->liable_for_ct = 0;
            wp_poststopproc(nullptr, 10, 3020);
            return Nothing();
        }};
        EXPECT_EQ(Enter(agent), 8004);
    }
}

TEST_F(ShellTest, AStopThatReloadsTakesThePeriodLockAgain) {
    std::uint32_t period = 0;
    StepAgent agent;
    agent.steps = {[&] {
                       period = g_CTaxCurrency.period_id;
                       wp_poststopproc(nullptr, 10, 3000);
                       return Nothing();
                   },
                   [&] {
                       // The lock is checked inside the second step, while the reloaded client is
                       // still in use. The id comes from the first step, so the lock must be on
                       // the same period as before the stop.
                       EXPECT_TRUE(CLogicalLock::IsHeld(1, &period, 4));
                       return Nothing();
                   }};
    EXPECT_EQ(Enter(agent), 7003);
    EXPECT_NE(period, 0u);
}

TEST_F(ShellTest, PrintingProgressShowsTheBoxAndStopsOnQuit) {
    ua::ScriptAgent agent;
    ua::ScopedAgent scoped(agent);
    // The quit flag is shared by the whole process, so it is cleared before the first call and
    // again at the end. With it clear, the callback returns 0 and printing goes on; with it set,
    // it returns 1.
    rp_clearuserquit();
    EXPECT_EQ(ShowPrintingBoxProgress(12), 0);
    EXPECT_TRUE(agent.transcript().Contains("Printing box 12"));
    rp_setuserquit();
    EXPECT_EQ(ShowPrintingBoxProgress(13), 1);
    rp_clearuserquit();
}

}  // namespace
