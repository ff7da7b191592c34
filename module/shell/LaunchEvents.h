#pragma once
// Launch events: the host may start the module for one task (events 1001 to 1010). The events are not handled in
// this build: the module starts as for a person at the keyboard.

#include "windows/windows.h"

// The launch event the host gave for this run (0 none).
extern int g_LaunchEvent;
void ProcessLaunchEvent(HWND frame);
