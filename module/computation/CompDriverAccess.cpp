#include "computation/CompDriverAccess.h"

#include "bustaxperiod/SessionGlobals.h"
#include "client/ClientRecord.h"
#include "sharedtypes/toolbar.h"

bool IsCompDriverRunning() { return g_CTaxCurrency.comp_driver != nullptr; }

std::uint32_t GetCurrentPostingEntryForDriver() {
    if (IsCompDriverRunning()) return g_CTaxCurrency.posting_entry_no;
    return GetToolBar()->posting_entry;
}

std::uint32_t g_SavedBtPostingEntry = 0;
bool g_DataMiningRun = false;
