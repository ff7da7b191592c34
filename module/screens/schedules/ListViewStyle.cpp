/*
 * Style bits go through window messages, while rows and selection are handled directly in the
 * list's wp::ListViewModel.
 */
#include "screens/schedules/ListViewStyle.h"

#include "winctl/window.h"

void SetListViewExtendedStyle(HWND listView, DWORD bits) {
    // A zero mask in the set message replaces the whole style, so the present bits are read and
    // merged first.
    const auto style = static_cast<DWORD>(SendMessageA(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    SendMessageA(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style | bits));
}

void ClearListView(HWND listView) {
    if (wp::ListViewModel* l = wp_listview(listView)) {
        l->rows.clear();
        l->row_data.clear();
        l->columns.clear();
        l->selected = -1;
    }
}

int SelectedItemRow(HWND listView) {
    const wp::ListViewModel* l = wp_listview(listView);
    // With three rows, only 1 and 2 pass; negatives are rejected before the unsigned cast.
    if (l == nullptr || l->selected <= 0 || static_cast<std::size_t>(l->selected) >= l->rows.size()) return -1;
    return l->selected;
}
