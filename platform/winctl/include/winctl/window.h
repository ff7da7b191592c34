// Window objects, window procedures and messages of the window-controls library. A window is an in-memory object:
// its class, text, id, parent and children, visibility and enabling, and, for the common controls, the model that
// the control's messages work on (combo box entries, tree nodes, list-view rows). Tests inspect the models.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "windows/windows.h"

namespace wp {

struct ComboModel {
    struct Entry {
        std::string text;
        LPARAM data = 0;
    };
    std::vector<Entry> entries;
    int selected = -1;
};

struct TreeNode {
    std::string text;
    LPARAM param = 0;
    UINT state = 0;
    bool expanded = false;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
};

struct TreeModel {
    std::vector<std::unique_ptr<TreeNode>> roots;
    TreeNode* selected = nullptr;
    // Every node, parents before children, in display order.
    std::vector<TreeNode*> Flatten() const;
    // The node whose label path ("Parent/Child") or label matches, ignoring case and '&'; null when none.
    TreeNode* Find(const std::string& path) const;
};

struct ListViewModel {
    struct Column {
        std::string heading;
        int width = 0;
    };
    std::vector<Column> columns;
    std::vector<std::vector<std::string>> rows;  // cells per row
    std::vector<LPARAM> row_data;
    int selected = -1;
    // Rows selected besides `selected` (a person's Ctrl+click); keying selects one row at a time.
    std::vector<int> also_selected;
    DWORD extended_style = 0;
    // The row's cells joined by " | ".
    std::string RowText(size_t row) const;
};

}  // namespace wp

// A window object. Handles are pointers to these; they stay valid until DestroyWindow.
struct HWND__ {
    std::string class_name;
    std::string text;
    int id = 0;
    DWORD style = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;
    WNDPROC proc = nullptr;
    bool visible = true;
    bool enabled = true;
    bool read_only = false;
    RECT rect;
    HMENU menu = nullptr;
    LPARAM user_data = 0;
    std::unique_ptr<wp::ComboModel> combo;
    std::unique_ptr<wp::TreeModel> tree;
    std::unique_ptr<wp::ListViewModel> list;
};

// Creation and lifetime. Class names "ComboBox", "SysTreeView32" and "SysListView32" get their models.
HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* text, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU id, HINSTANCE instance, void* param);
// A plain child window with an id (the forms library makes its controls this way).
HWND wp_createchild(HWND parent, const char* class_name, int id, const char* text);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetParent(HWND window);

BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* buffer, int size);
std::string wp_gettext(HWND window);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);

// Window procedures.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;
LPARAM SetWindowLongPtrA(HWND window, int index, LPARAM value);
LPARAM GetWindowLongPtrA(HWND window, int index);
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The default procedure: text messages, the common controls' messages, WM_CLOSE (asks the message loop to end when
// it is the parent window).
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
UINT RegisterWindowMessageA(const char* name);

// Messages. SendMessage calls the window's procedure at once; PostMessage queues the message for the message loop
// (wp_proc) or wp_proceasynowait. Messages to a null or destroyed window do nothing and return 0 (FALSE).
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the posted messages that are waiting; returns how many ran.
int wp_proceasynowait();
size_t wp_postedcount();

// The library's parent window (the host's frame window while the module runs).
void wp_parentwindow(HWND window, int flag);
HWND wp_getparentwindow();

// Models of the common controls (null when the window is not such a control).
wp::ComboModel* wp_combo(HWND window);
wp::TreeModel* wp_tree(HWND window);
wp::ListViewModel* wp_listview(HWND window);

// Shows or hides a control of a dialog; sets a control's text.
void wp_showcontrol(HWND dialog, int id);
void wp_hidecontrol(HWND dialog, int id);
void wp_settext(HWND dialog, int id, const char* text);

// Destroys every window still alive (tests start clean with it).
void wp_destroyall();
size_t wp_windowcount();
