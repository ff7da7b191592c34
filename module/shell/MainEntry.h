#pragma once
// The module's entry from the host: it borrows the host's frame window (menu, window procedure), loads the
// toolbar's client, runs the message loop until the person leaves, reloads the client in place after a stop
// request, and gives everything back at the end.

#include <cstdint>

#include "records/client/HostContext.h"
#include "outputs/computation_report/TodayDate.h"
#include "ctax/entry.h"
#include "sharedtypes/toolbar.h"
#include "windows/windows.h"

// Stop codes: the low word says what to do after the stop, the high word qualifies it.
inline constexpr long kStopReloadClient = 3000;
inline constexpr long kStopStoreLiability = 3020;
inline constexpr long kStopClientRefresh = 7009L * 65536 + 3000;
inline constexpr long kStopBrowserSA700 = 8004L * 65536 + 3000;

// Per-run flags, cleared at start-up and after every stop that releases the client.
extern std::uint8_t g_SessionFlags[46];
// The library's own instance handle, kept by the load-time entry.
extern void* g_ModuleInstance;

// F5: runs the client refresh command and asks the loop for another key.
long OnRefreshKey(long key);
// The reload after a stop (code as posted); sets *done and *result when the module must end.
void RefreshClientAfterStop(long code, int* result, bool* done);
void UpdateFrameWindowTitle();
void SetFrameWindowTitle(const char* clientId, const char* businessName);
// 6000 computed below the toolbar, 6001 no toolbar rectangle, 6002 no toolbar.
int GetTreeAreaRect(HWND frame, RECT* rect);
HWND FindStatusBarWindow(HWND parent);
// The report writer's box-printing callback: 1 to stop printing, 0 to go on.
int ShowPrintingBoxProgress(int box);
