#pragma once
// The extended style of the module's list screens' list views.

#include "windows/windows.h"

// Adds the style bits (0x21: grid lines and full-row select) to those the list view has.
void SetListViewExtendedStyle(HWND listView, DWORD bits);

// The list screens' list views: row 0 is the prompt row, each row after it one item.
// Empties the list view of its rows and columns; nothing without one.
void ClearListView(HWND listView);
// The selected row when it is an item row (after the prompt row); -1 otherwise.
int SelectedItemRow(HWND listView);
