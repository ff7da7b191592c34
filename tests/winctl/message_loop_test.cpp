// The message loop driven by keying scripts: menu commands, module keys, stop requests and leaving.
#include <gtest/gtest.h>

#include "useragent/agents.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace {

// Runs wp_proc over a frame window with a menu while a scripted agent supplies each step, then
// checks the code returned, the commands the frame received and the failure the agent recorded.
// FrameProc and the key handlers report through globals, so SetUp clears these before each test.
// The agent has to be in place before wp_proc is called, and some tests call wp_proc again to see
// how it resumes. A stop travels separately: wp_poststopproc takes a reason and a code, wp_proc
// answers WP_STOPPED, and wp_stopprocreason hands both over.
std::vector<std::pair<UINT, WPARAM>> g_messages;

// Records each message before the default handling, so g_messages keeps the order of arrival.
// Command 39999 also posts a stop from inside its own dispatch, which lets a test see a stop
// raised while the loop is delivering a command.
LRESULT FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    g_messages.emplace_back(message, wparam);
    if (message == WM_COMMAND && LOWORD(wparam) == 39999) wp_poststopproc(window, 10, (7009L << 16) + 3000);
    return DefWindowProcA(window, message, wparam, lparam);
}

int g_key_calls = 0;
// The stop goes to wp_getparentwindow(), which is the frame because SetUp registered it there.
// With this handler wp_proc comes back with WP_STOPPED; OnPlainKey, which posts nothing and asks
// for no other key, gives WP_FUNCKEY instead.
long OnRefreshKey(long key) {
    ++g_key_calls;
    wp_poststopproc(wp_getparentwindow(), 10, (7009L << 16) + 3000);
    wp_dogetanotherkey();
    return key;
}
long OnPlainKey(long key) {
    ++g_key_calls;
    return key;
}

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        g_key_calls = 0;
        frame_ = CreateWindowExA(0, "Frame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        // The procedure is put in after creation, so messages sent while the window is being
        // created do not land in g_messages.
        SetWindowLongPtrA(frame_, GWLP_WNDPROC, reinterpret_cast<LPARAM>(&FrameProc));
        wp_parentwindow(frame_, 1);
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 11842, "E&xit");
        AppendMenuA(file, MF_STRING | MF_GRAYED, 18878, "&Bulk Delete");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        HMENU tools = CreatePopupMenu();
        AppendMenuA(tools, MF_STRING, 20002, "&Options");
        AppendMenuA(tools, MF_STRING, 39999, "&Refresh");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), "&Tools");
        wp_attachmenu(bar, 1);
    }
    void TearDown() override {
        // The menu is fetched through frame_, so this must come before wp_destroyall. Destroying
        // the bar also destroys the popups attached to it, which is why no test frees them one by
        // one.
        DestroyMenu(GetMenu(frame_));
        wp_resetloop();
        wp_destroyall();
    }
    void Script(const std::string& text) {
        agent_ = ua::ScriptAgent::FromText(text, "loop.key");
        // The scope works on agent_ itself, not on a copy: the tests read the failure and the
        // transcript from agent_ after the run. So agent_ must be filled first and stay in place
        // while the scope lives.
        scoped_ = std::make_unique<ua::ScopedAgent>(agent_);
    }
    // Returns the whole wparam, not its low word, so an id that arrived with high bits set would
    // show up as it was sent.
    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> out;
        for (auto& [m, w] : g_messages)
            if (m == WM_COMMAND) out.push_back(w);
        return out;
    }

    HWND frame_ = nullptr;
    ua::ScriptAgent agent_;
    // Declared after agent_ so that it is destroyed before the agent it refers to.
    std::unique_ptr<ua::ScopedAgent> scoped_;
};

TEST_F(MessageLoopTest, MenuCommandReachesTheFrameWindowProcedure) {
    Script("menu 11842\nmenu 20002\nleave\n");
    // One call covers both commands: a delivered menu command does not make wp_proc return, only
    // "leave" does here.
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{11842, 20002}));
}

TEST_F(MessageLoopTest, GreyedMenuCommandStopsTheRun) {
    Script("menu 18878\nmenu 11842\n");
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_TRUE(Commands().empty());
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(agent_.Failure()->line, 1);
    EXPECT_NE(agent_.Failure()->reason.find("is greyed"), std::string::npos);
}

TEST_F(MessageLoopTest, AnIdPastSixteenBitsStopsTheRunInsteadOfReachingAnotherCommand) {
    // 77378 is 65536 + 11842: cut to 16 bits it would be File > Exit.
    Script("menu 77378\nmenu 11842\n");
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_TRUE(Commands().empty());
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(agent_.Failure()->line, 1);
    EXPECT_NE(agent_.Failure()->reason.find("there is no menu command 77378"), std::string::npos);
}

TEST_F(MessageLoopTest, AnIdTheMenuDoesNotHoldStopsTheRun) {
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {{"sixteen bits, on no item", "menu 12345\nmenu 11842\n"},
                 {"the largest id of sixteen bits", "menu 65535\nmenu 11842\n"}};
    for (const Case& c : cases) {
        g_messages.clear();
        auto agent = ua::ScriptAgent::FromText(c.script, "loop.key");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(wp_proc(), WP_LEAVE) << c.name;
        EXPECT_TRUE(Commands().empty()) << c.name;
        ASSERT_TRUE(agent.Failure().has_value()) << c.name;
        EXPECT_EQ(agent.Failure()->line, 1) << c.name;
        EXPECT_NE(agent.Failure()->reason.find("on the menu"), std::string::npos) << agent.Failure()->reason;
    }
    // Without a menu on the frame no command can be chosen at all.
    DestroyMenu(GetMenu(frame_));
    // The frame must let go of the destroyed menu, because TearDown destroys whatever GetMenu
    // still returns.
    wp_attachmenu(nullptr, 1);
    g_messages.clear();
    auto agent = ua::ScriptAgent::FromText("menu 11842\n", "loop.key");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_TRUE(Commands().empty());
    ASSERT_TRUE(agent.Failure().has_value());
}

TEST_F(MessageLoopTest, AnAgentsIdleTurnDoesNothing) {
    struct IdleOnce : ua::ScriptAgent {
        bool idled = false;
        ua::Action NextLoopAction(const ua::LoopView& view) override {
            // After the one idle turn the base class takes over. It has no script text, so it
            // leaves the loop, and the test ends with WP_LEAVE and no failure.
            if (idled) return ScriptAgent::NextLoopAction(view);
            idled = true;
            ua::Action a;
            a.verb = ua::Verb::Idle;
            return a;
        }
    };
    IdleOnce agent;
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_TRUE(agent.idled);
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(agent.Failure().has_value());
}

TEST_F(MessageLoopTest, CommandThatPostsAStopComesBackAs0xff06WithReasonAndCode) {
    Script("menu 39999\nmenu 11842\n");
    EXPECT_EQ(wp_proc(), WP_STOPPED);
    int reason = 0;
    long code = 0;
    ASSERT_EQ(wp_stopprocreason(&reason, &code), 1);
    EXPECT_EQ(reason, 10);
    EXPECT_EQ(code, (7009L << 16) + 3000);
    // The stop is handed over once: the first call returned 1 and filled both values, this one
    // returns 0 because nothing is pending any more.
    EXPECT_EQ(wp_stopprocreason(&reason, &code), 0);
    // The loop goes on where it stopped.
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{39999, 11842}));
    EXPECT_TRUE(agent_.transcript().Contains("script ended: the module is left"));
}

TEST_F(MessageLoopTest, F5ReachesTheModuleKeyHandler) {
    const WP_KEY keys[] = {{VK_F5, &OnRefreshKey}};
    wp_addkeys(1, keys);
    Script("press F5\n");
    EXPECT_EQ(wp_proc(), WP_STOPPED);
    EXPECT_EQ(g_key_calls, 1);
    int reason = 0;
    long code = 0;
    ASSERT_EQ(wp_stopprocreason(&reason, &code), 1);
    // The code packs two numbers. (7009 << 16) + 3000 is 459344824; its low 16 bits give 3000 and
    // the shift by 16 gives back 7009.
    EXPECT_EQ(code & 0xffff, 3000);
    EXPECT_EQ(code >> 16, 7009);
    wp_deletekey(VK_F5);
    EXPECT_FALSE(wp_haskey(VK_F5));
}

struct KeyCase {
    const char* script;
    WP_KEYHANDLER handler;
    unsigned result;
};

class LoopKeyTest : public MessageLoopTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LoopKeyTest, KeysGiveTheirReturnCodes) {
    // The handler is always registered under F6, whatever key the script presses. That is how the
    // F7 case reaches a loop that has a key table but no entry for that key.
    const WP_KEY keys[] = {{VK_F6, GetParam().handler}};
    wp_addkeys(1, keys);
    Script(GetParam().script);
    EXPECT_EQ(wp_proc(), GetParam().result);
}

std::string KeyCaseName(const ::testing::TestParamInfo<KeyCase>& info) {
    // Indexed by the position of the case in the Values list below, so the two lists must keep the
    // same order and length; a further case without a name would read past the end.
    static const char* const kNames[] = {"HandlerRan", "NullHandler", "UnregisteredKey"};
    return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Keys, LoopKeyTest,
                         ::testing::Values(KeyCase{"press F6\n", &OnPlainKey, WP_FUNCKEY},
                                           KeyCase{"press F6\n", nullptr, WP_NULLKEY},
                                           KeyCase{"press F7\n", &OnPlainKey, WP_PASSKEY}),
                         KeyCaseName);

TEST_F(MessageLoopTest, UnhandledKeyIsPassedOn) {
    Script("press Delete\n");
    EXPECT_EQ(wp_proc(), WP_PASSKEY);
    // The key stays readable after wp_proc has returned, so the caller can decide to hand it on
    // with wp_pass2os.
    EXPECT_EQ(wp_lastkeypressed(), VK_DELETE);
    wp_pass2os(wp_lastkeypressed());
    EXPECT_TRUE(agent_.transcript().Contains("key Delete passed on"));
}

TEST_F(MessageLoopTest, PostedStopComesBackBeforeTheAgentIsAsked) {
    // Posted before any script is in place. The loop must report it first, so "menu 11842" is
    // still unread when wp_proc returns.
    wp_poststopproc(frame_, 3, 3020);
    Script("menu 11842\n");
    EXPECT_EQ(wp_proc(), WP_STOPPED);
    EXPECT_TRUE(Commands().empty());
    int reason = 0;
    long code = 0;
    wp_stopprocreason(&reason, &code);
    EXPECT_EQ(reason, 3);
    EXPECT_EQ(code, 3020);
}

TEST_F(MessageLoopTest, WmCloseOnTheFrameEndsTheLoopWith0xff05) {
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    Script("menu 11842\n");
    EXPECT_EQ(wp_proc(), WP_CLOSED);
    // The default handling of WM_CLOSE destroys the window, so a frame that still exists shows
    // that the loop reported the close and left the window to its caller.
    EXPECT_TRUE(IsWindow(frame_));
}

TEST_F(MessageLoopTest, StopLeavesTheLoopAndEverythingAfterIt) {
    Script("stop\nmenu 11842\n");
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_TRUE(agent_.Stopping());
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MessageLoopTest, PageOpensThroughTheNavigationHandler) {
    std::vector<long> opened;
    wp_setpagehandler([&](long page) {
        opened.push_back(page);
        return page != 99;
    });
    Script("page 6\npage 99\n");
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    EXPECT_EQ(opened, (std::vector<long>{6, 99}));
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(agent_.Failure()->line, 2);
}

TEST_F(MessageLoopTest, FormVerbsAreRefusedAtTheLoop) {
    Script("set Name = x\n");
    EXPECT_EQ(wp_proc(), WP_LEAVE);
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_NE(agent_.Failure()->reason.find("message loop is waiting"), std::string::npos);
}

}  // namespace
