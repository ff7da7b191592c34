#pragma once
// The extended style of the module's list screens' list views.

#include "windows/windows.h"

// Adds the style bits (0x21: grid lines and full-row select) to those the list view has.
void SetListViewExtendedStyle(HWND listView, DWORD bits);
