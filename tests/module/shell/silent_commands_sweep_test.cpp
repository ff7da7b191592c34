// No command is silent: on a demo client, every command the module's menu offers and every page of its navigation
// tree opens something (a form, a box, a list, a report, help) or says on the status line why it does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../host/demo_in_process.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "ctax/session.h"
#include "reportwriter/rp.h"
#include "practice/links.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "screens/navigation/NavigationPanel.h"
#include "screens/navigation/PageDispatcher.h"
#include "screens/navigation/PageLaunchers.h"
#include "shell/CommandDispatch.h"
#include "shell/MainEntry.h"
#include "step_agent.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace fs = std::filesystem;
using ctaxtest::Nothing;
using ctaxtest::StepAgent;

namespace {

LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
void Attach(void* menu, int flag) { wp_attachmenu(static_cast<HMENU>(menu), flag); }
void Detach(void* menu) { wp_detachmenu(static_cast<HMENU>(menu)); }

// Commands that end the module or reload the client (they post a stop to the message loop, which a person sees as
// the module closing or the client coming back): they are not swept, as they would end the sweep.
const std::set<long> kEndingCommands = {11842, 39999, 18877, 18878};
// The losses module, the controlled foreign companies page and the ring fence trades page open nothing in this build
// yet (commands 40007, 20020, 11868; pages 21 and 37).
const std::set<long> kNotYetBuiltCommands = {40007, 20020, 11868};
const std::set<long> kNotYetBuiltPages = {21, 37};

struct Command {
    long id = 0;
    std::string caption;
    bool greyed = false;
};

// The menu's commands as the console lists them ("ID  caption", "(greyed)" at the end).
std::vector<Command> ListedCommands(HMENU menu) {
    std::vector<Command> out;
    std::istringstream lines(wp::MenuCommandList(menu));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t digits = line.find_first_not_of(" ");
        if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[digits]))) continue;
        Command c;
        c.id = std::strtol(line.c_str() + digits, nullptr, 10);
        c.caption = line.substr(digits);
        c.greyed = line.find("(greyed)") != std::string::npos;
        out.push_back(c);
    }
    return out;
}

// What a person saw while the command ran: anything at all but the keying itself.
bool SawSomething(const ua::Transcript& t) {
    for (const ua::TranscriptEntry& e : t.Entries())
        if (e.kind != ua::EntryKind::Action) return true;
    return false;
}

class SilentCommandsSweepTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_sweep_" + std::to_string(::getpid()));
        ASSERT_NO_FATAL_FAILURE(ctaxtest::MakeDemoFolder(dir_));
        for (const host::ClientSummary& c : host::ListClients())
            if (c.id == "ACME01") ctaxtest::PutLatestPeriodOnToolbar(c);
        ASSERT_STREQ(GetToolBar()->visible_id, "ACME01");
        frame_ = CreateWindowExA(0, "HostFrame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        frame_->proc = &HostProc;
        wp_parentwindow(frame_, 0);
        rp_setoutputfolder((dir_ / "out").string());
    }
    void TearDown() override {
        (void)SetPageLauncherHook({});
        rp_setoutputfolder("");
        ctax::EndSession();
        wp_resetloop();
        wp_destroyall();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }
    int Enter(ua::UserAgent& agent) {
        ctax::EndSession();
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

TEST_F(SilentCommandsSweepTest, EveryMenuCommandAndEveryPageOpensSomethingOrSaysWhy) {
    std::vector<std::string> silent;
    std::vector<std::string> pagesSilent;
    std::size_t swept = 0, pages = 0;
    StepAgent agent;
    agent.steps = {[&] {
        for (const Command& c : ListedCommands(GetMenu(frame_))) {
            if (c.greyed || kEndingCommands.count(c.id) != 0) continue;
            // Each command meets a person who stops at whatever it opens.
            ua::ScriptAgent person;
            person.LoadText("stop\n", "sweep");
            {
                ua::ScopedAgent scoped(person);
                SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), 0), 0);
            }
            ++swept;
            if (!SawSomething(person.transcript()) && kNotYetBuiltCommands.count(c.id) == 0)
                silent.push_back(c.caption);
        }
        std::vector<long> ids;
        if (wp::TreeModel* tree = wp_tree(GetNavigationTreeWindow()))
            for (const wp::TreeNode* node : tree->Flatten())
                if (node->param >= 1 && node->param <= 99) ids.push_back(static_cast<long>(node->param));
        for (long id : ids) {
            ua::ScriptAgent person;
            person.LoadText("stop\n", "sweep");
            {
                ua::ScopedAgent scoped(person);
                const G_CURRENCY& client = g_CTaxCurrency;
                const CTAPNo ctap = GetSelectedTreeviewCTAP();
                SectionRunContext context(client.client_ref, client.period_id, ctap);
                (void)context.RunSection(static_cast<std::int32_t>(id), nullptr, client.period_start, ctap);
            }
            ++pages;
            if (!SawSomething(person.transcript()) && kNotYetBuiltPages.count(id) == 0)
                pagesSilent.push_back("page " + std::to_string(id));
        }
        return Nothing();
    }};
    agent.LoadText("leave\n", "sweep");
    (void)Enter(agent);
    EXPECT_GT(swept, 100u);
    EXPECT_GT(pages, 20u);
    std::string said;
    for (const std::string& s : silent) said += "\n  " + s;
    for (const std::string& s : pagesSilent) said += "\n  " + s;
    EXPECT_TRUE(silent.empty() && pagesSilent.empty()) << "silent:" << said;
}

}  // namespace
