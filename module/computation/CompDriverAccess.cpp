/*
 * Defines two shared flags and picks the posting entry to load, asking afresh on each call whether
 * a driver is linked and running.
 */
#include "computation/CompDriverAccess.h"

#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriver.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

bool IsCompDriverRunning() { return !IsNoDriverRunning(); }

std::uint32_t GetCurrentPostingEntryForDriver() {
    if (IsCompDriverRunning()) return g_CTaxCurrency.posting_entry_no;
    return GetToolBar()->posting_entry;
}

std::uint32_t g_SavedBtPostingEntry = 0;
bool g_DataMiningRun = false;
