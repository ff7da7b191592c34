#include "shell/LaunchEvents.h"

int g_LaunchEvent = 0;

void ProcessLaunchEvent(HWND) { g_LaunchEvent = 0; }
