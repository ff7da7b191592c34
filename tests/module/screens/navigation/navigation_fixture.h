/*
 * Writes a small practice into a temporary data folder, builds a host frame window and runs the
 * module's entry point against them. A derived test names its clients; Select then puts one of
 * them in the toolbar record, and Enter runs the module under an agent. WhileLoaded joins these
 * steps and runs a test's body as an agent step, inside the message loop, while the client is
 * loaded. The loop, menus, windows and data folder are global, so TearDown resets them for the
 * next test.
 */
#pragma once
// A practice imported the way the host imports it, and the module entered on one of its clients with an agent
// that runs the test's checks at the turns of the module's message loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Practice.h"
#include "../../shell/loaded_client.h"
#include "base/datafolder.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "recordstore/kqhelpers.h"
#include "shell/MainEntry.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "../../shell/step_agent.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace navtest {

namespace fs = std::filesystem;

inline LRESULT HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
// The module gets its menu functions as plain callbacks taking untyped pointers, so these two only
// restore the menu type.
inline void Attach(void* menu, int flag) { wp_attachmenu(static_cast<HMENU>(menu), flag); }
inline void Detach(void* menu) { wp_detachmenu(static_cast<HMENU>(menu)); }

// Makes a company with one period and two accounts. A period longer than twelve months is split on
// loading: 2021-01-01 to 2022-06-30 gives two CTAPs.
inline host::ClientSpec Company(const std::string& id, int type, const std::string& start, const std::string& end,
                                double sales = 50000.0) {
    host::ClientSpec c;
    c.id = id;
    c.name = id + " Ltd";
    c.business_type = type;
    c.accounts = {{1000, 0, "Sales", 0}, {3200, 0, "Depreciation", 305}};
    host::PeriodSpec p;
    host::ParseIsoDate(start, &p.start);
    host::ParseIsoDate(end, &p.end);
    p.totals = {{1000, sales}, {3200, -2000.0}};
    c.periods.push_back(p);
    return c;
}

using ctaxtest::Nothing;
using ctaxtest::StepAgent;

class ModuleFixture : public ::testing::Test {
protected:
    virtual std::vector<host::ClientSpec> Clients() = 0;

    void SetUp() override {
        // The process number and test name keep test processes running side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("ctax_nav_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::Practice practice;
        practice.clients = Clients();
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        frame_ = CreateWindowExA(0, "HostFrame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        frame_->proc = &HostProc;
        wp_parentwindow(frame_, 0);
    }

    void TearDown() override {
        ctaxtest::ReleaseLoadedClient();
        devuToolbar::Reset();
        CMainMenu::Reset();
        wp_resetloop();
        wp_destroyall();
        // The data folder is let go before its files are deleted, and the loaded client before the
        // windows and menus.
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    static void Select(const char* id, std::int32_t taxYear = 0) {
        TBCTRL* t = GetToolBar();
        // Clears the whole record first, so no field of an earlier selection survives.
        std::memset(t, 0, sizeof *t);
        std::strcpy(t->visible_id, id);
        std::strcpy(t->chart_code, "ELTD");
        t->posting_entry = 1;
        t->liable_for_ct = 1;
        t->tax_year = taxYear;
    }

    // Enters the module on the toolbar's client with the agent; answers the module's result.
    int Enter(ua::UserAgent& agent) {
        // A client left by an earlier entry is released first, since one test may enter the module
        // several times.
        ctaxtest::ReleaseLoadedClient();
        ua::ScopedAgent scoped(agent);
        kqdllctl context{};
        context.frame_window_proc = reinterpret_cast<void*>(&HostProc);
        context.attach_menu = &Attach;
        context.detach_menu = &Detach;
        return KQCTAXWinMain(&context);
    }

    // Enters the module on the client and runs the body while it is loaded.
    void WhileLoaded(const char* id, const std::function<void()>& body, const std::string& script = "",
                     std::int32_t taxYear = 0) {
        Select(id, taxYear);
        StepAgent agent;
        if (!script.empty()) agent.LoadText(script, "test.key");
        // The step runs once the client is loaded and answers with no action of its own.
        agent.steps.push_back([&] {
            body();
            return Nothing();
        });
        Enter(agent);
        // Copied out because the agent, and its transcript with it, ends with this call.
        transcript_ = agent.transcript().Text();
    }

    fs::path dir_;
    HWND frame_ = nullptr;
    std::string transcript_;
};

}  // namespace navtest
