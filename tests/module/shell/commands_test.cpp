// The command handlers: libraries reached by name, launch events, report commands with their font group and
// options screen, the links to other modules, rights tested in the handlers, and the older form helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Practice.h"
#include "records/client/BusinessDetails.h"
#include "base/datafolder.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/SessionGlobals.h"
#include "busobjects/MultipleTrade.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "computation/UIAccess.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportingHelper.h"
#include "ctax/session.h"
#include "screens/navigation/PageLaunchers.h"
#include "practice/links.h"
#include "practice/privileges.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "reporting/Reporting.h"
#include "outputs/computation_report/BlackBox.h"
#include "shell/CommandDispatch.h"
#include "shell/LaunchEvents.h"
#include "shell/MainEntry.h"
#include "shell/OldFormHelpers.h"
#include "shell/ShellCommands.h"
#include "step_agent.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "practice/storedreturns.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace fs = std::filesystem;
using ctaxtest::Nothing;
using ctaxtest::StepAgent;

namespace {

// Runs the module's commands as its host would. For each test of the main fixture, SetUp writes a
// one-company practice, makes a frame window and replaces a report entry and the user-interface
// access object with recorders. Enter then starts KQCTAXWinMain under an agent that plays the
// user, and the steps given to that agent run while the client is loaded. Steps send commands to
// the frame; their effects are read from g_CTaxCurrency, the transcript, the recorded prints and
// the calls made to other modules. Nearly all of this state is global, so it is cleared before and
// restored after each test. The library lookup, version and older form tests do without the
// module.
LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
// The callbacks in the module's context pass menus as untyped pointers, so these two functions
// cast them back before handing them to the menu calls.
void Attach(void* menu, int flag) { wp_attachmenu(static_cast<HMENU>(menu), flag); }
void Detach(void* menu) { wp_detachmenu(static_cast<HMENU>(menu)); }

// A company with one calendar-year period, so it has a single CTAP. Tests rely on that when they
// expect CTAP number 1 or code 6.
host::ClientSpec Company(const std::string& id) {
    host::ClientSpec c;
    c.id = id;
    c.name = id + " Ltd";
    c.business_type = 8002;
    c.accounts = {{1000, 0, "Sales", 0}, {3200, 0, "Depreciation", 305}};
    host::PeriodSpec p;
    host::ParseIsoDate("2023-01-01", &p.start);
    host::ParseIsoDate("2023-12-31", &p.end);
    // Totals name their account by number, so 1000 and 3200 have to match the accounts listed
    // above.
    p.totals = {{1000, 50000.0}, {3200, -2000.0}};
    c.periods.push_back(p);
    return c;
}

// Records what the module tells the user-interface access object about launched tasks.
class RecordingAccess : public Orba::Tax::CWrapUIAccessTestWithoutDialogs {
public:
    struct Ended {
        HWND window;
        bool close;
    };
    std::vector<Ended> ended;
    // Only notes the call. Tests can thus check that a launched task was ended once, for which
    // window and with which close flag, while the frame stays open.
    void EndLaunchedTask(HWND window, bool close) override { ended.push_back({window, close}); }
};

// A report entry that notes each print and the font group in KQ.INI while it runs.
std::vector<std::string> g_prints;
// Gives entries such as "Print CT600 with 2,Draft". The font group is read during the print
// because the command puts the old one back afterwards, when it could no longer be seen. A null
// block gives an empty title.
void NotePrint(RP_INIT_t* block) {
    g_prints.push_back(std::string(block != nullptr ? block->title : "") + " with " +
                       kq::IniGetString(ReportUserSection(), "FontGroup", "(none)"));
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the caller.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Code, sub code, source and line must all match the same report; the list may hold others beside
// it.
bool HasError(int code, int sub, const char* source, int line) {
    for (const kq::ErrorReport& e : kq::Errors())
        if (e.code == code && e.sub_code == sub && e.source_file == source && e.line == line) return true;
    return false;
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_commands_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::Practice practice;
        practice.clients = {Company("TRADE1")};
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        TBCTRL* t = GetToolBar();
        std::memset(t, 0, sizeof *t);
        // The visible id has to be that of the company written above, since this is how the module
        // learns which client to load.
        std::strcpy(t->visible_id, "TRADE1");
        std::strcpy(t->chart_code, "ELTD");
        t->posting_entry = 1;
        t->liable_for_ct = 1;
        frame_ = CreateWindowExA(0, "HostFrame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        frame_->proc = &HostProc;
        wp_parentwindow(frame_, 0);
        practice::ClearLinkCalls();
        practice::ClearTransmissions();
        // These lists are global and would otherwise still hold what an earlier test caused, which
        // would upset the exact counts that the tests expect.
        kq::ClearErrors();
        g_prints.clear();
        saved_entry_ = ReportTable[5].entry;
        // Table entry 5 now leads to NotePrint, so a CT600 print is noted instead of produced. The
        // real entry is kept for TearDown.
        ReportTable[5].entry = &NotePrint;
        previous_access_ = SetWrapUIAccess(&access_);
    }

    void TearDown() override {
        // Both replacements are undone: the table entry, and the access object, which is a member
        // of this fixture. A pointer to it left behind would dangle once the fixture is gone.
        ReportTable[5].entry = saved_entry_;
        (void)SetWrapUIAccess(previous_access_);
        SetBTLaunchedFromPM(false);
        SetConfigInfoAvailable(true);
        GetConfigInfo()->SetCLI(0, true, 0);
        (void)SetPageLauncherHook({});
        // The session is closed first, while its windows, menus and data folder still exist; these
        // are taken down afterwards.
        ctax::EndSession();
        devuToolbar::Reset();
        CMainMenu::Reset();
        wp_resetloop();
        wp_destroyall();
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    int Enter(ua::UserAgent& agent) {
        // Several tests enter the module more than once, in a loop over cases. Ending the session
        // first makes each run load the client again instead of finding the one before.
        ctax::EndSession();
        ua::ScopedAgent scoped(agent);
        // Zeroed first, so each member not set below is null or 0.
        kqdllctl context{};
        context.frame_window_proc = reinterpret_cast<void*>(&HostProc);
        context.attach_menu = &Attach;
        context.detach_menu = &Detach;
        return KQCTAXWinMain(&context);
    }

    // Runs the module with the step; the client is loaded when it runs.
    void WithClientLoaded(ua::ScriptAgent& script, const std::function<void()>& step) {
        StepAgent agent;
        // Two agents share the work. The StepAgent drives the module's main loop, and inside its
        // only step the given script takes over, so dialogs opened by the step are answered by the
        // script. When the step ends, the StepAgent is in charge again. Capturing by reference is
        // fine because Enter returns before this function does.
        agent.steps = {[&] {
            ua::ScopedAgent inner(script);
            step();
            return Nothing();
        }};
        // A run that was started and left normally returns 7003 in these tests; another value
        // means that the step may not have run at all.
        EXPECT_EQ(Enter(agent), 7003);
    }

    fs::path dir_;
    HWND frame_ = nullptr;
    ReportEntry saved_entry_ = nullptr;
    RecordingAccess access_;
    Orba::Tax::IWrapUIAccess* previous_access_ = nullptr;
};

// ---- Libraries reached by name ------------------------------------------------------------------------------------

TEST(BlackBoxTest, KnownFunctionsAreFoundAndFailuresReportedWithTheAskingPlace) {
    struct Case {
        const char* library;
        const char* function;
        bool found;
        const char* message;  // null when found
        int code;
    };
    // The codes are those of Windows: 126 for a library that cannot be found, 127 for a function
    // missing from a library that was. An empty library name fails at the first stage, so the
    // function name does not appear in its message.
    const Case cases[] = {
        {"kelvptcd.dll", "ClientAccountFunction", true, nullptr, 0},
        {"dvarbtch.dll", "BulkDeleteBT", true, nullptr, 0},
        {kQuarterlyInstalmentsLibrary, kQuarterlyInstalmentsFunction, true, nullptr, 0},
        {"kelvptcd.dll", "NoSuchFunction", false, "GetProcAddress() failed: kelvptcd.dll NoSuchFunction", 127},
        // A function of another library is not found in this one.
        {"kelvptcd.dll", "TidyMenu", false, "GetProcAddress() failed: kelvptcd.dll TidyMenu", 127},
        {"missing.dll", "ClientAccountFunction", false, "LoadLibrary() failed: missing.dll", 126},
        {"", "", false, "LoadLibrary() failed: ", 126},
    };
    for (const Case& c : cases) {
        kq::ClearErrors();
        const BlackBoxTemplate::ModuleFunction f = BlackBoxTemplate::MakeModuleHandle(c.library, c.function, 74, "Src");
        EXPECT_EQ(f.address != nullptr, c.found) << c.library << " " << c.function;
        if (c.found) {
            EXPECT_TRUE(kq::Errors().empty());
            ASSERT_NE(f.handle, nullptr);
            EXPECT_EQ(f.handle->line(), 74);
            continue;
        }
        ASSERT_EQ(kq::Errors().size(), 1u) << c.library;
        const kq::ErrorReport e = kq::Errors()[0];
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.source_file, "Src");
        EXPECT_EQ(e.line, 74);
    }
}

TEST(BlackBoxTest, TheHandleIsSharedAndOutlivesTheLookup) {
    std::shared_ptr<BlackBoxTemplate::ModuleHandle> kept;
    {
        const auto f = BlackBoxTemplate::MakeModuleHandle("kelvptcd.dll", "ClientAccountFunction", 33, "Src");
        ASSERT_NE(f.handle, nullptr);
        kept = f.handle;
        // Two owners at this point: the lookup's own result and the copy in kept. When the block
        // ends the first is gone and the count falls to 1, with the library handle still usable.
        EXPECT_EQ(kept.use_count(), 2);
    }
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_NE(kept->library_handle(), nullptr);
    EXPECT_EQ(kept->function(), "ClientAccountFunction");
}

// ---- Launch events ------------------------------------------------------------------------------------------------

TEST_F(CommandsTest, LaunchedCT600RunsWithTheEventsStatusWithoutTheOptionsScreen) {
    // The event decides the status of the report: 1004 gives 3 and 1003 gives 2.
    for (const auto& [event, status] : {std::pair{1004, 3}, std::pair{1003, 2}}) {
        g_prints.clear();
        access_.ended.clear();
        SetBTLaunchedFromPM(true);
        GetConfigInfo()->SetCLI(event, true, 1);
        // A wrong CTAP code set on purpose. Finding 6 inside the step proves that the launch chose
        // the CTAP itself and did not use what was left over.
        g_CurrentCTAPCode = 13;
        std::int32_t seenStatus = -1;
        int current = 0, compute = 0;
        StepAgent agent;
        // The values are copied while the module runs, because the session may no longer hold them
        // once Enter has returned.
        agent.steps = {[&] {
            seenStatus = g_CTaxCurrency.report_status;
            current = g_CurrentCTAPCode;
            compute = g_ComputeCTAPCode;
            return Nothing();
        }};
        EXPECT_EQ(Enter(agent), 7003) << event;
        EXPECT_EQ(seenStatus, status) << event;
        EXPECT_EQ(current, 6) << event;
        EXPECT_EQ(compute, 6) << event;
        ASSERT_EQ(g_prints.size(), 1u) << event;
        // Searching backwards from position 0 can only match at the start, so this tests the
        // beginning of the entry; the font group after it does not matter here.
        EXPECT_EQ(g_prints[0].rfind("Print CT600", 0), 0u) << g_prints[0];
        EXPECT_EQ(agent.transcript().Text().find("Report Options"), std::string::npos) << event;
        ASSERT_EQ(access_.ended.size(), 1u) << event;
        EXPECT_EQ(access_.ended[0].window, frame_);
        EXPECT_TRUE(access_.ended[0].close);
        // Starts at -1 so that the 0 read back must come from the configuration. The event number
        // is cleared after its run while the CTAP number stays at 1.
        int left = -1;
        EXPECT_TRUE(GetConfigInfo()->GetCLIEventID(&left));
        EXPECT_EQ(left, 0) << "the event runs once";
        EXPECT_EQ(GetConfigInfo()->GetCLICTAP(), 1);
    }
}

TEST_F(CommandsTest, LaunchErrorsAreReportedAndTheTaskStillEnds) {
    struct Case {
        const char* what;
        bool config;
        bool readable;
        int event;
        int code;
        int line;
    };
    // Each kind of failure has its own code and place: 4 for an event that is not known, 5 for one
    // that cannot be read and 6 when there is no configuration. In the last two the event is 1004,
    // a valid one, so it is not the number that fails.
    const Case cases[] = {{"unknown event", true, true, 1011, 4, 281},
                          {"unreadable event", true, false, 1004, 5, 287},
                          {"no configuration", false, true, 1004, 6, 293}};
    for (const Case& c : cases) {
        kq::ClearErrors();
        access_.ended.clear();
        g_prints.clear();
        SetBTLaunchedFromPM(true);
        GetConfigInfo()->SetCLI(c.event, c.readable, 0);
        SetConfigInfoAvailable(c.config);
        StepAgent agent;
        EXPECT_EQ(Enter(agent), 7003) << c.what;
        // Made available again straight after the run, as the setting is global and the next case
        // starts from it.
        SetConfigInfoAvailable(true);
        EXPECT_TRUE(HasError(c.code, 386, "MainEntryCTax", c.line)) << c.what;
        EXPECT_TRUE(g_prints.empty()) << c.what;
        ASSERT_EQ(access_.ended.size(), 1u) << c.what;
        EXPECT_TRUE(access_.ended[0].close);
        // An event that ran is reset to 0, but one that was not recognised is left as it is, here
        // 1011.
        if (c.code == 4) {
            int left = 0;
            EXPECT_TRUE(GetConfigInfo()->GetCLIEventID(&left));
            EXPECT_EQ(left, 1011) << "an unknown event stays set";
        }
    }
}

TEST_F(CommandsTest, WithoutALaunchNothingIsReadAndNoTaskEnds) {
    SetBTLaunchedFromPM(false);
    // A valid event is waiting, so only the missing launch mark can keep it from running. It is
    // still 1004 at the end, which shows that it was neither run nor cleared.
    GetConfigInfo()->SetCLI(1004, true, 2);
    StepAgent agent;
    EXPECT_EQ(Enter(agent), 7003);
    EXPECT_TRUE(access_.ended.empty());
    EXPECT_TRUE(g_prints.empty());
    int left = 0;
    EXPECT_TRUE(GetConfigInfo()->GetCLIEventID(&left));
    EXPECT_EQ(left, 1004);
}

TEST_F(CommandsTest, LaunchedTransmissionCoversEveryClientAndSendsNothing) {
    fs::create_directories(dir_ / "Internet");
    // OTHER1 is no client of this practice, yet its file is expected too: the scope is everything
    // in the folder. The text file is left out, and the two others are expected in name order, not
    // in the order in which they were written.
    for (const char* f : {"TRADE1-2023.xml", "OTHER1-2023.xml", "notes.txt"}) std::ofstream(dir_ / "Internet" / f) << "x";
    SetBTLaunchedFromPM(true);
    GetConfigInfo()->SetCLI(1007, true, 0);
    StepAgent agent;
    EXPECT_EQ(Enter(agent), 7003);
    ASSERT_EQ(practice::Transmissions().size(), 1u);
    EXPECT_EQ(practice::Transmissions()[0].scope, "*");
    EXPECT_EQ(practice::Transmissions()[0].files, (std::vector<std::string>{"OTHER1-2023.xml", "TRADE1-2023.xml"}));
    const std::string log = Slurp(dir_ / "Transmission.log");
    EXPECT_NE(log.find("nothing sent"), std::string::npos);
}


// The selected client's transmission first checks the stored returns: one generated in a format before 11.9.0.0
// whose computation holds chargeable gains must be generated again, and nothing is transmitted.
TEST_F(CommandsTest, TheSelectedClientsTransmissionRefusesStoredReturnsOfAnOlderFormatWithGains) {
    // Builds the smallest return that the check can read: the version in the channel routing and,
    // if wanted, a gains element inside the computation. A null version leaves the element out
    // altogether, which is not the same as an empty one.
    const auto storedReturn = [](const char* version, bool gains) {
        std::string xml = "<GovTalkMessage xmlns=\"http://www.govtalk.gov.uk/CM/envelope\"><GovTalkDetails>"
                          "<ChannelRouting><Channel>";
        if (version != nullptr) xml += std::string("<Version>") + version + "</Version>";
        xml += "</Channel></ChannelRouting></GovTalkDetails><Body><IRenvelope><CompanyTaxReturn>"
               "<CompanyTaxCalculation>";
        if (gains) xml += "<ChargeableGains><NetChargeableGains>100.00</NetChargeableGains></ChargeableGains>";
        xml += "</CompanyTaxCalculation></CompanyTaxReturn></IRenvelope></Body></GovTalkMessage>";
        return xml;
    };
    struct Case {
        const char* what;
        std::string xml;  // empty: no stored return
        bool refused;
    };
    const Case cases[] = {
        {"no stored return", "", false},
        {"11.8.9.9 with gains", storedReturn("11.8.9.9", true), true},
        {"11.8.9.9 without gains", storedReturn("11.8.9.9", false), false},
        {"11.9.0.0 with gains", storedReturn("11.9.0.0", true), false},
        {"12.0.0.0 with gains", storedReturn("12.0.0.0", true), false},
        {"no version with gains", storedReturn(nullptr, true), false},
        {"not XML", "<GovTalkMessage><Body>", false},
    };
    for (const Case& c : cases) {
        practice::ClearTransmissions();
        // All cases use the same client and period and so the same file name. Without this, the
        // return of one case would still be found by the next.
        fs::remove_all(dir_ / "Internet");
        auto script = ua::ScriptAgent::FromText(c.refused ? "expect box Invalid iXBRL Computation generated\nanswer ok\n" : "",
                                                "transmit.key");
        WithClientLoaded(script, [&] {
            if (!c.xml.empty()) {
                // The name is made from the client number and period end, which are known only
                // once the client is loaded, so the file is written inside the step. The folder
                // and the file in it share that name.
                const std::string name = StoredReturnName(g_CTaxCurrency.client_no, g_CTaxCurrency.period_end.GetDay());
                fs::create_directories(dir_ / "Internet" / name);
                std::ofstream(dir_ / "Internet" / name / (name + ".xml")) << c.xml;
            }
            JumpTransmitSelectedClient(frame_, false);
        });
        EXPECT_FALSE(script.Failure().has_value()) << c.what << "\n" << script.transcript().Text();
        EXPECT_EQ(practice::Transmissions().empty(), c.refused) << c.what;
        EXPECT_EQ(script.transcript().Contains("please re-generate"), c.refused) << c.what;
    }
}

TEST(DottedVersions, CompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int answer;
    };
    const Case cases[] = {{"11.8.9.9", "11.9.0.0", -1}, {"11.9.0.0", "11.9.0.0", 0}, {"12.0.0.0", "11.9.0.0", 1},
                          {"11.10.0.0", "11.9.0.0", 1}, {"11.9", "11.9.0.0", 0},       {"11.9.0.1", "11.9.0.0", 1}};
    for (const Case& c : cases) EXPECT_EQ(CompareDottedVersions(c.a, c.b), c.answer) << c.a << " " << c.b;
}

// ---- Report commands --------------------------------------------------------------------------------------------

TEST_F(CommandsTest, DraftAndFinalPrintsRunWithTheirFontGroupAndPutTheOldOneBack) {
    struct Case {
        const char* what;
        std::uint32_t command;
        const char* before;  // null: no value in KQ.INI
        const char* during;
        const char* after;
    };
    // The command changes the font group only for the length of the print. Starting from "7,House
    // style", the final print runs with "1,Final" and the old value is back afterwards. With no
    // value at all, "1,Final" is what remains. A value without a comma is left alone, so the draft
    // runs with "Final" unchanged.
    const Case cases[] = {
        {"draft from the default", 11891, nullptr, "2,Draft", "1,Final"},
        {"draft", 11891, "1,Final", "2,Draft", "1,Final"},
        {"final", 11892, "7,House style", "1,Final", "7,House style"},
        {"no comma", 11891, "Final", "Final", "Final"},
    };
    for (const Case& c : cases) {
        g_prints.clear();
        const std::string section = ReportUserSection();
        ASSERT_TRUE(kq::IniSetString(section, "FontGroup", c.before != nullptr ? c.before : "")) << c.what;
        // An empty value is not the same as no value, so for the null case the key just written is
        // taken out again by writing a null pointer to it.
        if (c.before == nullptr) {
            KQ_INI* ini = kq_iniopen(kq::IniPath().c_str());
            ASSERT_NE(ini, nullptr);
            ASSERT_EQ(kq_iniwrite(ini, section.c_str(), "FontGroup", nullptr), 0);
            kq_iniclose(ini);
        }
        ua::ScriptAgent script;
        std::int32_t status = 0;
        WithClientLoaded(script, [&] {
            DispatchMenuCommand(frame_, c.command, nullptr, 0);
            status = g_CTaxCurrency.report_status;
        });
        ASSERT_EQ(g_prints.size(), 1u) << c.what;
        EXPECT_EQ(g_prints[0], std::string("Print CT600 with ") + c.during) << c.what;
        EXPECT_EQ(kq::IniGetString(section, "FontGroup", "(none)"), c.after) << c.what;
        // The draft command 11891 sets status 1 and the final one 11892 sets status 3, whatever
        // font group was in force.
        EXPECT_EQ(status, c.command == 11891 ? 1 : 3) << c.what;
        EXPECT_EQ(script.transcript().Text().find("Report Options"), std::string::npos) << c.what;
    }
}

TEST_F(CommandsTest, TheCT600FromTheMenuAsksForTheOptionsAndStoresTheirStatus) {
    struct Case {
        const char* keys;
        bool printed;
        std::int32_t status;
    };
    // The numbers on the screen run the other way round from the stored status: choice 1, Final,
    // is stored as 3, and choice 3, Draft, as 1. After a cancel nothing is printed and the status
    // is 3, not the 2 of the case before, since each case enters the module afresh.
    const Case cases[] = {{"choose Report status = 1 Final\nok\n", true, 3},
                          {"choose Report status = 3 Draft\nok\n", true, 1},
                          {"choose Report status = 2 Review\nok\n", true, 2},
                          {"cancel\n", false, 3}};
    for (const Case& c : cases) {
        g_prints.clear();
        ua::ScriptAgent script = ua::ScriptAgent::FromText(c.keys);
        std::int32_t status = 0;
        WithClientLoaded(script, [&] {
            DispatchMenuCommand(frame_, 11878, nullptr, 0);
            status = g_CTaxCurrency.report_status;
        });
        EXPECT_EQ(g_prints.size(), c.printed ? 1u : 0u) << c.keys;
        EXPECT_EQ(status, c.status) << c.keys;
        EXPECT_FALSE(script.Failure().has_value()) << script.Failure()->Message();
    }
}

TEST_F(CommandsTest, TheBasicComputationRefusesAClientWithMultipleTrades) {
    using Orba::Tax::DAL::Wrappers::CMultipleTrade;
    const PMCO_INT_REF key{kClientKindCompany, static_cast<std::uint32_t>(GetClientNumberForVisibleId("TRADE1"))};
    // Two trades are stored before the module is entered, so the client already has them when the
    // command is sent.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(key, CMultipleTrade(1, "Shop", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(key, CMultipleTrade(2, "Cafe", 0, 0)));
    ua::ScriptAgent script;
    int reportRuns = 0;
    WithClientLoaded(script, [&] {
        const int before = g_CurrentReportIndex;
        // An index of -1 marks that no report has run. If the command started one, the index would
        // no longer be -1 afterwards. The old value is put back so that the rest of the run does
        // not see the marker.
        g_CurrentReportIndex = -1;
        DispatchMenuCommand(frame_, 11862, nullptr, 0);
        reportRuns = g_CurrentReportIndex == -1 ? 0 : 1;
        g_CurrentReportIndex = before;
    });
    EXPECT_EQ(reportRuns, 0);
    const auto boxes = script.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Basic Tax Computation"), std::string::npos);
    EXPECT_NE(boxes[0].find("The Basic Tax Computation is not compatible with the multiple trades feature.\nThe "
                            "Enhanced iXBRL Tax Computation must be used to view the report."),
              std::string::npos);
    EXPECT_EQ(script.transcript().Text().find("Report Options"), std::string::npos);
}

// ---- Links to other modules -------------------------------------------------------------------------------------

TEST_F(CommandsTest, LossesExternalHandsTheBlockOverAndPutsTheSavedPeriodBack) {
    ua::ScriptAgent script;
    std::uint32_t savedAfter = 1;
    WithClientLoaded(script, [&] {
        // A saved period is set up by hand so that there is something for the jump to put back.
        // The entry number falls back to 1 if the client has none, so that the saved entry is
        // never 0.
        g_SavedPostingEntryNo = g_CTaxCurrency.posting_entry_no;
        g_SavedBtPostingEntry = g_CTaxCurrency.bt_posting_entry != 0 ? g_CTaxCurrency.bt_posting_entry : 1;
        JumpLossesExternal(1234, 55, 1);
        savedAfter = g_SavedPostingEntryNo;
    });
    ASSERT_EQ(practice::LinkCalls().size(), 1u);
    const PracticeLinkCall& call = practice::LinkCalls()[0];
    EXPECT_EQ(call.link, 2465);
    // The size is checked before the bytes are copied; with a shorter block the copy would read
    // past its end.
    ASSERT_EQ(call.block.size(), sizeof(LossesLinkBlock));
    LossesLinkBlock block;
    std::memcpy(&block, call.block.data(), sizeof block);
    EXPECT_EQ(block.client.kind, 2);
    const std::uint32_t clientNo = block.client.client_no;  // a packed member: read by value
    EXPECT_EQ(clientNo, 1234u);
    EXPECT_EQ(block.period, 55);
    EXPECT_EQ(block.mode, 1);
    // The three arguments of the call land in client number, period and mode. The block also
    // carries two function pointers, through which the other module can run a computation or open
    // the group browser.
    EXPECT_EQ(block.argument, 0);
    EXPECT_EQ(block.run_computation, &RunComputation);
    EXPECT_EQ(block.group_browser, &GroupBrowser);
    EXPECT_NE(block.context, nullptr);
    EXPECT_EQ(savedAfter, 0u) << "the driver's saved period was put back";
}

TEST_F(CommandsTest, AnUnavailableLinkChangesNothingButTheDirectorsStillRefresh) {
    ua::ScriptAgent script;
    practice::SetLinkAvailable(2465, false);
    practice::SetLinkAvailable(1051, false);
    WithClientLoaded(script, [&] {
        DispatchMenuCommand(frame_, 40007, nullptr, 0);
        DispatchMenuCommand(frame_, 11873, nullptr, 0);
    });
    // Whether a link is available is a global setting. It is switched on again at once, because
    // the second half of this test and the later tests expect the links to work.
    practice::SetLinkAvailable(2465, true);
    practice::SetLinkAvailable(1051, true);
    EXPECT_TRUE(practice::LinkCalls().empty());

    practice::ClearLinkCalls();
    ua::ScriptAgent again;
    std::uint32_t clientNo = 0;
    WithClientLoaded(again, [&] {
        clientNo = g_CTaxCurrency.client_no;
        DispatchMenuCommand(frame_, 11873, nullptr, 0);
        DispatchMenuCommand(frame_, 20102, nullptr, 0);
        DispatchMenuCommand(frame_, 40005, nullptr, 0);
    });
    ASSERT_EQ(practice::LinkCalls().size(), 3u);
    const std::vector<std::uint8_t> directors = practice::LinkCalls()[0].block;
    // Five bytes: the client kind 2 in the first, then the four bytes of the client number. As the
    // number starts at offset 1 it is not aligned, so it is copied out and not read through a cast
    // pointer.
    ASSERT_EQ(directors.size(), 5u);
    EXPECT_EQ(directors[0], 2);
    std::uint32_t number = 0;
    std::memcpy(&number, directors.data() + 1, 4);
    EXPECT_EQ(number, clientNo);
    const std::vector<std::uint8_t> authority = practice::LinkCalls()[1].block;
    // The same five bytes followed by a four-byte number, which starts at offset 5 and is 2 here.
    ASSERT_EQ(authority.size(), 9u);
    std::int32_t two = 0;
    std::memcpy(&two, authority.data() + 5, 4);
    EXPECT_EQ(two, 2);
    // The third command hands over the same five-byte block with all bytes 0, so it names no
    // client.
    EXPECT_EQ(practice::LinkCalls()[2].block, std::vector<std::uint8_t>(5, 0));
}

TEST_F(CommandsTest, TheClientAccountRunsWithItsLibraryAsTheCurrentInstance) {
    ua::ScriptAgent script;
    void* before = nullptr;
    void* after = nullptr;
    WithClientLoaded(script, [&] {
        before = kq_getinstance();
        DispatchMenuCommand(frame_, 20403, nullptr, 0);
        after = kq_getinstance();
    });
    EXPECT_EQ(before, after);
    ASSERT_EQ(practice::LinkCalls().size(), 1u);
    EXPECT_EQ(practice::LinkCalls()[0].function, "ClientAccountFunction");
    // The instance noted during the call must differ from the one before it, and the next check
    // shows that it is the library's own. Together with the equal values before and after, this
    // proves that it was switched for the call and then put back.
    EXPECT_NE(practice::LinkCalls()[0].instance, before);
    EXPECT_EQ(practice::LinkCalls()[0].instance,
              static_cast<void*>(BlackBoxTemplate::LoadLibraryA("kelvptcd.dll")));
}

TEST_F(CommandsTest, HelpAndWebCommandsOnlyLeaveANote) {
    ua::ScriptAgent script;
    WithClientLoaded(script, [&] {
        // Eight commands, and eight notes are looked for below: two help topics and six links.
        for (std::uint32_t command : {11864u, 11874u, 11903u, 11889u, 11904u, 11907u, 11890u, 11908u})
            DispatchMenuCommand(frame_, command, nullptr, 0);
    });
    const std::string text = script.transcript().Text();
    EXPECT_NE(text.find("help: kelvctax.chm topic 1"), std::string::npos) << text;
    EXPECT_NE(text.find("help: kelvctax-tutorial.chm topic 1"), std::string::npos);
    for (const char* link : {"KnowledgeBase", "Contact", "Training", "Check for Downloads", "Website", "Quaymark"})
        EXPECT_NE(text.find(std::string("link: ") + link), std::string::npos) << link;
}

// ---- Rights and unsafe input --------------------------------------------------------------------------------------

TEST_F(CommandsTest, RightsAreCheckedByTheHandlersNotOnlyByTheMenu) {
    // The refused round comes first and the granted one last, with all results compared to the
    // same flag, so both directions are covered by one set of checks.
    for (bool granted : {false, true}) {
        practice::ClearLinkCalls();
        ASSERT_TRUE(SetPrivilegeByte(113, granted));
        ASSERT_TRUE(SetAllowedToChangeReportOptions(granted));
        ua::ScriptAgent script;
        bool stopPosted = false;
        WithClientLoaded(script, [&] {
            // Sent straight to the frame window, as a greyed item cannot send it.
            ModuleFrameWindowProc(frame_, WM_COMMAND, 18878, 0);
            int reason = 0;
            long code = 0;
            // Asked right after the first command, so a stop found here was posted by it. It is
            // then withdrawn, so that the second command is not sent to a loop that is already due
            // to end.
            stopPosted = wp_stopprocreason(&reason, &code) != 0;
            if (stopPosted) wp_resetloop();
            ModuleFrameWindowProc(frame_, WM_COMMAND, 40006, 0);
        });
        bool deleted = false;
        for (const PracticeLinkCall& c : practice::LinkCalls()) deleted |= c.function == "BulkDeleteBT";
        EXPECT_EQ(deleted, granted);
        EXPECT_EQ(stopPosted, granted);
        const std::string text = script.transcript().Text();
        // The text appears only in the granted round: a command refused for lack of rights does
        // nothing and does not even say that it is not available.
        EXPECT_EQ(text.find(kNotAvailableText) != std::string::npos, granted) << text;
    }
    ASSERT_TRUE(SetPrivilegeByte(113, true));
    ASSERT_TRUE(SetAllowedToChangeReportOptions(true));
}

TEST_F(CommandsTest, ClientSelectHandsTheSelectionToTheToolbar) {
    ua::ScriptAgent script;
    WithClientLoaded(script, [&] { DispatchMenuCommand(frame_, 11871, nullptr, 0); });
    EXPECT_EQ(ToolbarPerformedControls(), std::vector<int>{1001});
    EXPECT_EQ(script.transcript().Text().find(kNotAvailableText), std::string::npos);
}

TEST_F(CommandsTest, WithoutTheRightToEditIXBRLTheEditorOpensOnlyWhenAgreedReadOnly) {
    struct Case {
        const char* what;
        bool allowed;
        const char* script;
        bool asked, opened;
    };
    // With the right, the editor opens without a question. Without it, the question comes first
    // and only OK opens the editor; Cancel leaves it closed.
    const Case cases[] = {{"allowed", true, "", false, true},
                          {"read only agreed", false, "answer OK\n", true, true},
                          {"read only refused", false, "answer Cancel\n", true, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SetAllowedToEditIXBRL(c.allowed));
        ua::ScriptAgent script;
        script.LoadText(c.script, "test.key");
        WithClientLoaded(script, [&] { DispatchMenuCommand(frame_, 20402, nullptr, 0); });
        const std::string text = script.transcript().Text();
        EXPECT_EQ(text.find("Insufficient privileges exist to edit iXBRL files") != std::string::npos, c.asked)
            << c.what << text;
        EXPECT_EQ(text.find("form \"iXBRL Editor - Choose Computation for Editing\" (31066) opened") !=
                      std::string::npos,
                  c.opened)
            << c.what << text;
        EXPECT_EQ(text.find(kNotAvailableText), std::string::npos) << c.what << text;
    }
    ASSERT_TRUE(SetAllowedToEditIXBRL(true));
}

TEST_F(CommandsTest, TradeMaintenanceOnAStandardChartOnlyExplains) {
    struct Case {
        std::int32_t version2;
        bool explained;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        ua::ScriptAgent script;
        WithClientLoaded(script, [&] {
            // The loaded chart version is changed just for this command and put back inside the
            // step, so the module finishes its run with the client's real value.
            const std::int32_t kept = g_CTaxCurrency.version2;
            g_CTaxCurrency.version2 = c.version2;
            DispatchMenuCommand(frame_, 40012, nullptr, 0);
            g_CTaxCurrency.version2 = kept;
        });
        const std::string text = script.transcript().Text();
        EXPECT_EQ(text.find("The chart in use is a standard chart") != std::string::npos, c.explained) << text;
        // The warning says how a client is moved to the enhanced chart here.
        EXPECT_EQ(text.find("chart_version") != std::string::npos, c.explained) << text;
        // An enhanced chart reaches the trade list.
        EXPECT_EQ(text.find("form \"Trade Maintenance\"") != std::string::npos, !c.explained) << text;
    }
}

TEST_F(CommandsTest, ConversionRateWithoutAPostingCurrencyOpensNothing) {
    // Collects each page the commands try to open. An empty list at the end means that the command
    // stopped before it reached the launcher.
    std::vector<PageLaunch> launches;
    (void)SetPageLauncherHook([&](const PageLaunch& l) {
        launches.push_back(l);
        return 1L;
    });
    ua::ScriptAgent script;
    WithClientLoaded(script, [&] {
        g_CTaxCurrency.posting_entry_no = 999999;  // an entry with no record names no currency
        DispatchMenuCommand(frame_, 29016, nullptr, 0);
    });
    EXPECT_TRUE(launches.empty());
    EXPECT_NE(script.transcript().Text().find("No posting currency was found"), std::string::npos);
}

TEST_F(CommandsTest, DataEntryCommandsCheckTheirGuardsAndOpenThePickersCTAP) {
    std::vector<PageLaunch> launches;
    (void)SetPageLauncherHook([&](const PageLaunch& l) {
        launches.push_back(l);
        return 1L;
    });
    ua::ScriptAgent script;
    WithClientLoaded(script, [&] {
        // The launches are compared in the order of these commands. The first argument is 1 in
        // every case, the number of the client's only CTAP; what follows it depends on the page.
        for (std::uint32_t command : {19001u, 19004u, 11869u, 40008u, 20090u, 39998u})
            DispatchMenuCommand(frame_, command, nullptr, 0);
    });
    const std::vector<std::pair<std::string, std::vector<long>>> expected = {
        {"EditSummary", {1}},
        {"EditIncome", {1, 1}},
        {"EditCrossBorderRoyalties", {1}},
        {"CT600Entry_CT600AParticipantLoans", {1}},
        {"CT600Entry_CT600CGroupAndConsortium", {1, -1}},
        {"OpenResearchAndDevelopmentFromSection", {1}}};
    // An ASSERT, because the loop below indexes launches by the length of the expected list.
    ASSERT_EQ(launches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(launches[i].launcher, expected[i].first);
        EXPECT_EQ(launches[i].args, expected[i].second) << expected[i].first;
    }
}

// ---- Older form helpers -----------------------------------------------------------------------------------------

class OldFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::strcpy(name_, "Smith");
        fields_[0] = fpg_FIELD{};
        // The width of 20 leaves the last of the buffer's 21 bytes for the terminating zero.
        fields_[0].width = 20;
        fields_[0].kind = FPT_TEXT;
        fields_[0].data = name_;
        fields_[0].id = 101;
        fields_[1] = fpg_FIELD{};
        fields_[1].kind = FPT_MONEY;
        fields_[1].data = &amount_;
        fields_[1].id = 102;
        form_.name = "Directors";
        form_.dialog_id = 0;
        // The form points at the fixture's fields, and these at its name and amount, so they must
        // stay in place while the form is open. TearDown closes the form before the fixture goes.
        form_.fields = fields_;
        form_.count = 2;
        ASSERT_EQ(open_form(&form_), 0);
    }
    void TearDown() override { close_form(&form_); }

    char name_[21] = {};
    double amount_ = 0;
    fpg_FIELD fields_[2];
    fpg_FORM form_;
};

TEST_F(OldFormTest, ASaveOnlyAsksWhenChangesWouldBeLost) {
    struct Case {
        const char* what;
        int mode;
        int saveDefault;
        const char* keys;
        int answer;
        size_t prompts;
    };
    // The answer is 1 for save and 0 for do not save. Pressing save on an unchanged form gives
    // back the default, 1 or 0, while a changed form gives 1 even when the default is 0. In the
    // sixth case the No to the helper's question returns to the form, and the ok that follows
    // saves, so the answer is 1 after one prompt.
    const Case cases[] = {
        {"left unchanged", 0, 1, "cancel\n", 0, 0},
        {"save key unchanged, default 1", 0, 1, "ok\n", 1, 0},
        {"save key unchanged, default 0", 0, 0, "ok\n", 0, 0},
        {"save key changed", 0, 0, "set 102 = 12.50\nok\n", 1, 0},
        // The form's own question comes first ("Changes have been made..."), then the one of the helper.
        {"left changed, lose them", 0, 1, "set 102 = 12.50\ncancel\nanswer Yes\nanswer Yes\n", 0, 1},
        {"left changed, then saved", 0, 0, "set 102 = 12.50\ncancel\nanswer Yes\nanswer No\nok\n", 1, 1},
        {"mode -1 never asks", -1, 1, "set 102 = 12.50\ncancel\nanswer Yes\n", 0, 0},
    };
    for (const Case& c : cases) {
        ua::ScriptAgent script = ua::ScriptAgent::FromText(c.keys);
        ua::ScopedAgent scoped(script);
        // The form is closed, the amount set back to 0 and the form opened again for each case. If
        // 12.50 were left from the case before, entering 12.50 would not be a change.
        close_form(&form_);
        amount_ = 0;
        ASSERT_EQ(open_form(&form_), 0);
        EXPECT_EQ(ProcessOldForm(&form_, c.mode, c.saveDefault), c.answer) << c.what;
        size_t prompts = 0;
        // Counts only the helper's own question. The form's question about changes is a box as
        // well and must not be added.
        for (const std::string& b : script.transcript().Of(ua::EntryKind::Box))
            prompts += b.find("Information will NOT be saved. O.K.?") != std::string::npos;
        EXPECT_EQ(prompts, c.prompts) << c.what;
        EXPECT_FALSE(script.Failure().has_value()) << c.what << ": " << script.Failure()->Message();
    }
}

TEST_F(OldFormTest, FieldFlagsChangeOnlyTheirBitsAndOnlyForFieldsOfTheForm) {
    // Starts with one flag set so that lost bits would show. Adding two gives three flags, and
    // clearing skip and greyed leaves just protect.
    fields_[0].flags = FP_FLAG_SKIP;
    SetOldFormFieldFlagsAndRedraw(&form_, 1, FP_FLAG_PROTECT | FP_FLAG_GREYED);
    EXPECT_EQ(fields_[0].flags, FP_FLAG_SKIP | FP_FLAG_PROTECT | FP_FLAG_GREYED);
    ClearOldFormFieldFlags(&form_, 1, FP_FLAG_SKIP | FP_FLAG_GREYED);
    EXPECT_EQ(fields_[0].flags, FP_FLAG_PROTECT);
    // Fields are numbered from 1 in the order of the form, not by their ids 101 and 102, so number
    // 2 is fields_[1]. Clearing protect there, which was never set, leaves skip as it is.
    SetOldFormFieldFlags(&form_, 2, FP_FLAG_SKIP);
    ClearOldFormFieldFlagsAndRedraw(&form_, 2, FP_FLAG_PROTECT);
    EXPECT_EQ(fields_[1].flags, FP_FLAG_SKIP);
    // Numbers outside the form change nothing.
    for (int field : {0, 3, -1}) {
        SetOldFormFieldFlags(&form_, field, 0xffff);
        SetOldFormFieldFlagsAndRedraw(&form_, field, 0xffff);
        EXPECT_EQ(GetOldFormFieldType(&form_, field), 0);
    }
    EXPECT_EQ(fields_[0].flags, FP_FLAG_PROTECT);
    EXPECT_EQ(GetOldFormFieldType(&form_, 1), FPT_TEXT);
    EXPECT_EQ(GetOldFormFieldType(&form_, 2), FPT_MONEY);
    EXPECT_EQ(OldFormFieldAccepted(1, 0), 0);
}

}  // namespace
