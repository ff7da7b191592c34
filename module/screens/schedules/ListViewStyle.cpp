#include "screens/schedules/ListViewStyle.h"

#include "winctl/window.h"

void SetListViewExtendedStyle(HWND listView, DWORD bits) {
    const auto style = static_cast<DWORD>(SendMessageA(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    SendMessageA(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style | bits));
}
