// A demo client put on the suite's toolbar at its latest period, as the practice manager leaves it when the module is
// entered for that client: what a test does before loading or computing the client in its own process.
#pragma once

#include <cstdint>
#include <cstring>

#include "Practice.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace ctaxtest {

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
