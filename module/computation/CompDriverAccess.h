#pragma once
// What the client loading and the client-ready protocol ask of the computation driver that other modules run.

#include <cstdint>

// The accounts-production posting entry to load: the client record's entry while a driver runs; otherwise the
// posting entry held by the host's toolbar.
std::uint32_t GetCurrentPostingEntryForDriver();
// True while a computation driver is linked from the client record and running.
bool IsCompDriverRunning();

// The business-tax posting entry the driver saved, restored while g_RestoringSavedPeriod is set.
extern std::uint32_t g_SavedBtPostingEntry;
// Set while the data-mining extract runs (it silences the title, the menus and the client warnings).
extern bool g_DataMiningRun;
