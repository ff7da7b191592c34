// The demo practice worked on inside a test's own process: its data folder made and the demo imported there, and a
// client put on the suite's toolbar as the practice manager leaves it when the module is entered for that client.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "Practice.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace ctaxtest {

// A new data folder `dir` (anything there before is removed) with the demo practice imported into it.
inline void MakeDemoFolder(const std::filesystem::path& dir) {
    std::filesystem::remove_all(dir);
    std::string error;
    ASSERT_TRUE(host::InitDataFolder(dir.string(), &error)) << error;
    host::Practice practice;
    ASSERT_TRUE(host::LoadPractice(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json", &practice, &error))
        << error;
    ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
}

// The client on the toolbar at its latest period.
inline void PutLatestPeriodOnToolbar(const host::ClientSummary& c) {
    TBCTRL* toolbar = GetToolBar();
    std::memset(toolbar, 0, sizeof *toolbar);
    strncpy2(toolbar->visible_id, c.id.c_str(), sizeof toolbar->visible_id);
    strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
    toolbar->posting_entry = static_cast<std::uint32_t>(c.periods.size());
    toolbar->business_no = c.client_no;
    toolbar->liable_for_ct = 1;
}

}  // namespace ctaxtest
