// A run whose client was made ready as it began (the electronic return's OK) does not load the client again for the
// report runs inside it, unless the business objects report a change; outside such a run a report reloads always.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Practice.h"
#include "base/datafolder.h"
#include "ctax/session.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientReadyForRun.h"
#include "records/client/ClientRecord.h"
#include "shell/MainEntry.h"
#include "step_agent.h"
#include "suite/toolbar.h"
#include "taxdata/BrokerEvents.h"
#include "useragent/agents.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace fs = std::filesystem;

namespace {

LRESULT ReadyRunHostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
void ReadyRunAttach(void* menu, int flag) { wp_attachmenu(static_cast<HMENU>(menu), flag); }
void ReadyRunDetach(void* menu) { wp_detachmenu(static_cast<HMENU>(menu)); }

// The reloads the client-ready check made: each tells the business objects that the client is loaded afresh.
int Reloads() {
    // RaisedEvents accumulates, so this is a running total since SetUp cleared the events. A
    // comparison adds 1 for an event numbered 5 and 0 for another. The test therefore compares
    // successive readings and not single calls.
    int reloads = 0;
    for (const auto& e : taxdata::bo::RaisedEvents()) reloads += e.event == 5;
    return reloads;
}

// Gives the test a practice of one client on disk, the toolbar record that selects it and a host
// window to start the module from. A fatal failure in SetUp skips the test body but still runs
// TearDown, which is why frame_ starts as null.
class ClientReadyForRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder;
        // what an earlier process with the same id left is removed first.
        dir_ = fs::temp_directory_path() / ("ctax_ready_run_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::ClientSpec c;
        c.id = "RUN01";
        c.name = "Run Ltd";
        c.business_type = 8002;
        c.accounts = {{1000, 0, "Sales", 0}};
        host::PeriodSpec p;
        host::ParseIsoDate("2023-01-01", &p.start);
        host::ParseIsoDate("2023-12-31", &p.end);
        p.totals = {{1000, 50000.0}};
        c.periods.push_back(p);
        host::Practice practice;
        practice.clients = {c};
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        TBCTRL* t = GetToolBar();
        std::memset(t, 0, sizeof *t);
        // Must equal the id of the client written above. The record is zeroed first so that no
        // field carries over from another test.
        std::strcpy(t->visible_id, "RUN01");
        std::strcpy(t->chart_code, "ELTD");
        t->posting_entry = 1;
        t->liable_for_ct = 1;
        frame_ = CreateWindowExA(0, "HostFrame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        frame_->proc = &ReadyRunHostProc;
        wp_parentwindow(frame_, 0);
        // The count starts from zero here, which lets the test expect exactly 1 after start-up.
        taxdata::bo::ClearEvents();
    }
    void TearDown() override {
        ctax::EndSession();
        wp_resetloop();
        wp_destroyall();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        // The data folder is global to the process, so it is unset before the directory it names
        // is deleted.
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }
    fs::path dir_;
    HWND frame_ = nullptr;
};

TEST_F(ClientReadyForRunTest, AReportInsideTheRunReloadsOnlyWhenTheClientChanged) {
    ctaxtest::StepAgent agent;
    // The starting values are ones the checks at the end reject: if the step never ran, atStart
    // would still be -1 and held false.
    int atStart = -1, inside = -1, changedInside = -1, outside = -1;
    bool held = false, released = true;
    agent.steps = {[&] {
        atStart = Reloads();
        {
            // Held for this block only; the closing brace ends the run, and the check after it
            // counts as outside.
            const ClientReadyForRun run;
            held = ClientReadyForRun::Held();
            EXPECT_TRUE(EnsureClientRefreshed());
            inside = Reloads();
            // A change the business objects report is still loaded inside the run.
            taxdata::bo::RequestRefresh(g_CTaxCurrency.client_ref);
            EXPECT_TRUE(EnsureClientRefreshed());
            changedInside = Reloads();
        }
        released = ClientReadyForRun::Held();
        EXPECT_TRUE(EnsureClientRefreshed());
        outside = Reloads();
        return ctaxtest::Nothing();
    }};
    // Start-up has to load the client itself, so a session left open in this process is ended
    // first.
    ctax::EndSession();
    {
        ua::ScopedAgent scoped(agent);
        kqdllctl context{};
        context.frame_window_proc = reinterpret_cast<void*>(&ReadyRunHostProc);
        context.attach_menu = &ReadyRunAttach;
        context.detach_menu = &ReadyRunDetach;
        EXPECT_EQ(KQCTAXWinMain(&context), 7003);
    }
    // The four readings expected are 1, 1, 2 and 3.
    EXPECT_EQ(atStart, 1) << "start-up loads the client";
    EXPECT_TRUE(held);
    EXPECT_FALSE(released);
    EXPECT_EQ(inside, atStart) << "a report inside the run loaded the client again";
    EXPECT_EQ(changedInside, atStart + 1);
    EXPECT_EQ(outside, changedInside + 1) << "a report outside a run reloads always";
}

}  // namespace
