#pragma once
// The module's entry from the host: it borrows the host's frame window (menu, window procedure), loads the
// toolbar's client, runs the message loop until the person leaves, reloads the client in place after a stop
// request, and gives everything back at the end.

#include <cstdint>

#include "ctax/entry.h"
#include "sharedtypes/toolbar.h"
#include "windows/windows.h"

// Stop codes: the low word says what to do after the stop, the high word qualifies it.
inline constexpr long kStopReloadClient = 3000;
inline constexpr long kStopStoreLiability = 3020;
inline constexpr long kStopClientRefresh = 7009L * 65536 + 3000;
inline constexpr long kStopBrowserSA700 = 8004L * 65536 + 3000;

// The module's copy of the host's context block (null while the module is not running).
extern kqdllctl* g_HostContext;
// Per-run flags, cleared at start-up and after every stop that releases the client.
extern std::uint8_t g_SessionFlags[46];
// Today's date at start-up, as day numbers (two globals that reports, pages and the CT600 read).
extern long g_TodayDate;
extern long g_TodayDateForReports;
// The start-up date under the name the CT600 declaration speaks: the same day as g_TodayDate.
extern long& g_StartUpDate;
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
