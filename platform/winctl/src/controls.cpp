/*
 * Methods reach the control in two ways: combo box and tree changes and list-view deletions are
 * sent as messages to the window's procedure, while the other list-view methods work on the model
 * directly. An object needs a handle from attach first. List-view methods that find no model
 * change nothing and return an empty value, 0 or -1. In the list model, rows and row_data share
 * one index and must grow together.
 */
#include <algorithm>
#include "winctl/controls.h"

// A failed attach also drops the earlier handle, leaving the object bound to no window.
bool wpc_WPID2::attach(HWND dialog, int id) {
    window_ = GetDlgItem(dialog, id);
    return window_ != nullptr;
}

void wpc_WPID2::show(bool show) { ShowWindow(window_, show ? SW_SHOW : SW_HIDE); }
void wpc_WPID2::enable(bool enable) { EnableWindow(window_, enable ? TRUE : FALSE); }
void wpc_WPID2::set_text(const std::string& text) { SetWindowTextA(window_, text.c_str()); }
std::string wpc_WPID2::get_text() const { return wp_gettext(window_); }

int wpc_COMBO_DROPDOWNLIST::add_string(const std::string& text, LPARAM data) {
    const int at = static_cast<int>(SendMessageA(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // A new entry's data starts at 0, so only other values need the second message.
    if (data != 0) SendMessageA(window_, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    return at;
}
void wpc_COMBO_DROPDOWNLIST::reset() { SendMessageA(window_, CB_RESETCONTENT, 0, 0); }
int wpc_COMBO_DROPDOWNLIST::count() const { return static_cast<int>(SendMessageA(window_, CB_GETCOUNT, 0, 0)); }
int wpc_COMBO_DROPDOWNLIST::get_selection() const {
    // A message to a null window returns 0, which would read as the first entry; the model check
    // turns that into -1.
    return wp_combo(window_) ? static_cast<int>(SendMessageA(window_, CB_GETCURSEL, 0, 0)) : -1;
}
void wpc_COMBO_DROPDOWNLIST::set_selection(int index) {
    SendMessageA(window_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
// An index of -1, as get_selection gives for no selection, yields an empty string.
std::string wpc_COMBO_DROPDOWNLIST::get_string(int index) const {
    auto* m = wp_combo(window_);
    if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->entries.size()) return {};
    return m->entries[static_cast<size_t>(index)].text;
}

// A null parent makes a top-level node, and new nodes go after their siblings. The structure
// points into the caller's text, which is enough because SendMessageA finishes before this
// returns.
HTREEITEM wpc_TREEVIEW::insert(HTREEITEM parent, const std::string& text, LPARAM param) {
    TVINSERTSTRUCT ins;
    ins.hParent = parent ? parent : TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = text.c_str();
    ins.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageA(window_, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}
HTREEITEM wpc_TREEVIEW::selected() const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(window_, TVM_GETNEXTITEM, TVGN_CARET, 0));
}
// A result of 0 can mean either a failed lookup or a node stored with 0.
LPARAM wpc_TREEVIEW::param(HTREEITEM item) const {
    TVITEM it;
    it.mask = TVIF_PARAM;
    it.hItem = item;
    return SendMessageA(window_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : 0;
}
void wpc_TREEVIEW::select(HTREEITEM item) {
    SendMessageA(window_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}
void wpc_TREEVIEW::expand(HTREEITEM item) {
    SendMessageA(window_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}
// Deleting TVI_ROOT removes all nodes, so item handles kept from insert must not be used
// afterwards.
void wpc_TREEVIEW::clear() { SendMessageA(window_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }

// A position outside the present columns appends the new one at the end.
void wpc_LISTVIEW::insert_column(int position, const std::string& heading, int width) {
    auto* m = wp_listview(window_);
    if (m == nullptr) return;
    const size_t at = position < 0 || static_cast<size_t>(position) > m->columns.size() ? m->columns.size()
                                                                                       : static_cast<size_t>(position);
    m->columns.insert(m->columns.begin() + static_cast<std::ptrdiff_t>(at), {heading, width});
    // Existing cells move along with their headings: {"A", "B"} with a column put at 1 becomes
    // {"A", "", "B"}. Rows too short to reach the position stay as they are, and get_cell reads
    // their missing cells as empty.
    for (auto& row : m->rows)
        if (at <= row.size()) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::string());
}
int wpc_LISTVIEW::insert_row(const std::string& first_cell, LPARAM data) {
    auto* m = wp_listview(window_);
    if (m == nullptr) return -1;
    // At least one cell is made, so that row[0] exists even before any column does.
    std::vector<std::string> row(std::max<size_t>(1, m->columns.size()));
    row[0] = first_cell;
    m->rows.push_back(row);
    m->row_data.push_back(data);
    return static_cast<int>(m->rows.size()) - 1;
}
void wpc_LISTVIEW::set_cell(int row, int column, const std::string& text) {
    auto* m = wp_listview(window_);
    if (m == nullptr || row < 0 || static_cast<size_t>(row) >= m->rows.size() || column < 0) return;
    auto& r = m->rows[static_cast<size_t>(row)];
    // Writing column 4 of a two-cell row grows it to five cells, with 2 and 3 empty. No column
    // heading is added.
    if (static_cast<size_t>(column) >= r.size()) r.resize(static_cast<size_t>(column) + 1);
    r[static_cast<size_t>(column)] = text;
}
std::string wpc_LISTVIEW::get_cell(int row, int column) const {
    auto* m = wp_listview(window_);
    if (m == nullptr || row < 0 || static_cast<size_t>(row) >= m->rows.size() || column < 0) return {};
    const auto& r = m->rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : std::string();
}
int wpc_LISTVIEW::row_count() const {
    auto* m = wp_listview(window_);
    return m ? static_cast<int>(m->rows.size()) : 0;
}
int wpc_LISTVIEW::selected() const {
    auto* m = wp_listview(window_);
    return m ? m->selected : -1;
}
// A row out of range clears the selection, just as -1 does.
void wpc_LISTVIEW::select(int row) {
    auto* m = wp_listview(window_);
    if (m == nullptr) return;
    m->selected = row >= 0 && static_cast<size_t>(row) < m->rows.size() ? row : -1;
    m->also_selected.clear();
}
// With nothing selected yet, the row becomes the main selection. Repeats are ignored so that
// selected_count stays right: select(2), then select_also(4) twice, counts 2.
void wpc_LISTVIEW::select_also(int row) {
    auto* m = wp_listview(window_);
    if (m == nullptr || row < 0 || static_cast<size_t>(row) >= m->rows.size() || row == m->selected) return;
    if (m->selected < 0) {
        m->selected = row;
        return;
    }
    if (std::find(m->also_selected.begin(), m->also_selected.end(), row) == m->also_selected.end())
        m->also_selected.push_back(row);
}
int wpc_LISTVIEW::selected_count() const {
    auto* m = wp_listview(window_);
    if (m == nullptr || m->selected < 0) return 0;
    return 1 + static_cast<int>(m->also_selected.size());
}
void wpc_LISTVIEW::delete_row(int row) { SendMessageA(window_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0); }
void wpc_LISTVIEW::clear() { SendMessageA(window_, LVM_DELETEALLITEMS, 0, 0); }
// Returns 0 for a missing row, the same value as a row added without data.
LPARAM wpc_LISTVIEW::row_data(int row) const {
    auto* m = wp_listview(window_);
    if (m == nullptr || row < 0 || static_cast<size_t>(row) >= m->row_data.size()) return 0;
    return m->row_data[static_cast<size_t>(row)];
}

// Each call counts as one image, whatever the strip; the arguments are not used.
int wpc_IMAGELIST::add_strip(int, unsigned) {
    count_ += 1;
    return count_;
}
