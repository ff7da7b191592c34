#pragma once
// Launch events: the practice manager may start the module for one task (events 1001 to 1010), which runs once
// after the client is loaded, without a window and with the launched-by-host flag, so that the commands skip
// their options screens.

#include "taxdata/CTAPEnumerationSupport.h"
#include "windows/windows.h"

// The launch event of this run as it was read at start-up (0 none); kept for the run's record.
extern int g_LaunchEvent;
// Runs the task of the launch event; nothing when the module was not launched by the practice manager.
void ProcessLaunchEvent(HWND frame);
// The CTAP (1 to 4) the practice manager's launch names for its task; CTAPNo_Invalid when the module was not
// launched or the launch names no CTAP.
CTAPNo LaunchedCTAP();
