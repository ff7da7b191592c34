/*
 * Simulates windows and three kinds of control in memory and routes messages to them. SendMessageA
 * calls the window's own procedure at once, or DefWindowProcA where none is set, which keeps the
 * text, handles closing and passes the rest to the combo, tree or list model the window was
 * created with. PostMessageA queues instead, and wp_proceasynowait delivers the queue later
 * through the same path. Handles are tested against the set of live windows, and DestroyWindow
 * clears a dying window out of that set, the queue and the parent and active window.
 */
#include "winctl/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "internal.h"
#include "useragent/keying.h"

namespace {

std::set<HWND>& Live() {
    static std::set<HWND> live;
    return live;
}

// Holds the arguments as plain values: memory that lparam points to must still exist when the
// message is delivered.
struct Posted {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

std::deque<Posted>& Queue() {
    static std::deque<Posted> queue;
    return queue;
}

HWND g_parent = nullptr;
HWND g_active = nullptr;
// Stays set until TakeCloseRequest or ClearPosted clears it, so several closes before that count
// as one.
bool g_close_requested = false;

bool Alive(HWND w) { return w != nullptr && Live().count(w) != 0; }

std::string Lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, and a plain char can be negative.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns the characters copied, without the terminator. Text that does not fit is cut: "Cancel"
// with size 4 stores "Can" and returns 3.
int CopyText(const std::string& text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// Looks a handle up by comparing addresses, without reading through it, so a handle that belongs
// to no node of this tree gives null. The cost is a walk over the whole tree for each lookup.
wp::TreeNode* TreeItem(wp::TreeModel& tree, HTREEITEM item) {
    auto* node = reinterpret_cast<wp::TreeNode*>(item);
    for (auto* n : tree.Flatten())
        if (n == node) return n;
    return nullptr;
}

// Climbs from the selection towards the root, which finds the node if the selection is the node
// itself or lies below it. It must run before the node is erased: it follows parent pointers, and
// the selection would otherwise point at freed memory.
void DropSelectedUnder(wp::TreeModel& tree, wp::TreeNode* node) {
    for (auto* n = tree.selected; n != nullptr; n = n->parent)
        if (n == node) {
            tree.selected = nullptr;
            return;
        }
}

// The selection is an index with -1 for none, so messages that add or remove entries must move it
// along with the entry it names. Messages that read or change an entry by index refuse one outside
// 0 to count - 1, while CB_INSERTSTRING appends instead.
LRESULT ComboMessage(wp::ComboModel& m, UINT message, WPARAM wparam, LPARAM lparam) {
    const int count = static_cast<int>(m.entries.size());
    const int index = static_cast<int>(static_cast<std::intptr_t>(wparam));
    switch (message) {
        case CB_ADDSTRING:
            m.entries.push_back({lparam ? reinterpret_cast<const char*>(lparam) : "", 0});
            // count was read before the push, so it is the index of the new entry.
            return count;
        case CB_INSERTSTRING: {
            const int at = index < 0 || index > count ? count : index;
            m.entries.insert(m.entries.begin() + at, {lparam ? reinterpret_cast<const char*>(lparam) : "", 0});
            // With entry 2 selected, inserting at 1 or 2 moves the selection to 3, and inserting
            // at 3 leaves it. With nothing selected, -1 stays, as the insert position is never
            // negative.
            if (m.selected >= at) ++m.selected;
            return at;
        }
        case CB_DELETESTRING:
            if (index < 0 || index >= count) return CB_ERR;
            m.entries.erase(m.entries.begin() + index);
            if (m.selected == index) m.selected = -1;
            else if (m.selected > index) --m.selected;
            return count - 1;
        case CB_GETCOUNT: return count;
        case CB_GETCURSEL: return m.selected;
        case CB_SETCURSEL:
            if (index < 0 || index >= count) {
                // Passing -1 is how a caller clears the selection, so the CB_ERR that follows does
                // not mean that nothing changed.
                m.selected = -1;
                return CB_ERR;
            }
            m.selected = index;
            return index;
        case CB_GETLBTEXT:
            if (index < 0 || index >= count) return CB_ERR;
            // The message carries no buffer size, so the caller's buffer must hold the text and
            // its terminator; CB_GETLBTEXTLEN gives the length without the terminator.
            return CopyText(m.entries[static_cast<size_t>(index)].text, reinterpret_cast<char*>(lparam), 1 << 16);
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= count) return CB_ERR;
            return static_cast<LRESULT>(m.entries[static_cast<size_t>(index)].text.size());
        case CB_RESETCONTENT:
            m.entries.clear();
            m.selected = -1;
            return 0;
        case CB_FINDSTRINGEXACT: {
            if (lparam == 0) return CB_ERR;
            const std::string want = Lower(reinterpret_cast<const char*>(lparam));
            // The search starts after index and wraps round to it. With index 1 and four entries
            // the order is 2, 3, 0, 1; with -1 it is 0 to 3 and the second loop does nothing.
            for (int i = std::max(0, index + 1); i < count; ++i)
                if (Lower(m.entries[static_cast<size_t>(i)].text) == want) return i;
            for (int i = 0; i <= std::min(index, count - 1); ++i)
                if (Lower(m.entries[static_cast<size_t>(i)].text) == want) return i;
            return CB_ERR;
        }
        case CB_GETITEMDATA:
            if (index < 0 || index >= count) return CB_ERR;
            return m.entries[static_cast<size_t>(index)].data;
        case CB_SETITEMDATA:
            if (index < 0 || index >= count) return CB_ERR;
            m.entries[static_cast<size_t>(index)].data = lparam;
            return 1;
        default: return 0;
    }
}

// Handles are the addresses of TreeNode objects. A node is owned by a unique_ptr in its parent's
// children or in roots, so its address, and with it the handle, stays the same when those vectors
// grow or shift.
LRESULT TreeMessage(wp::TreeModel& t, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case TVM_INSERTITEM: {
            auto* ins = reinterpret_cast<const TVINSERTSTRUCT*>(lparam);
            if (ins == nullptr) return 0;
            auto node = std::make_unique<wp::TreeNode>();
            if (ins->item.mask & TVIF_TEXT && ins->item.pszText) node->text = ins->item.pszText;
            if (ins->item.mask & TVIF_PARAM) node->param = ins->item.lParam;
            if (ins->item.mask & TVIF_STATE) node->state = ins->item.state;
            std::vector<std::unique_ptr<wp::TreeNode>>* list = &t.roots;
            if (ins->hParent != nullptr && ins->hParent != TVI_ROOT) {
                wp::TreeNode* parent = TreeItem(t, ins->hParent);
                if (parent == nullptr) return 0;
                node->parent = parent;
                list = &parent->children;
            }
            // Kept before the move, which leaves node empty; it becomes the returned handle.
            wp::TreeNode* raw = node.get();
            if (ins->hInsertAfter == TVI_FIRST) {
                list->insert(list->begin(), std::move(node));
            } else {
                // An hInsertAfter that is null or not in this list leaves the place at the end.
                auto at = list->end();
                if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter != nullptr) {
                    for (auto it = list->begin(); it != list->end(); ++it)
                        if (reinterpret_cast<HTREEITEM>(it->get()) == ins->hInsertAfter) at = it + 1;
                }
                list->insert(at, std::move(node));
            }
            return reinterpret_cast<LRESULT>(raw);
        }
        case TVM_DELETEITEM: {
            auto item = reinterpret_cast<HTREEITEM>(lparam);
            if (item == TVI_ROOT || item == nullptr) {
                // This frees the whole tree, so the selection must be dropped with it.
                t.roots.clear();
                t.selected = nullptr;
                return 1;
            }
            wp::TreeNode* node = TreeItem(t, item);
            if (node == nullptr) return 0;
            DropSelectedUnder(t, node);
            auto& list = node->parent ? node->parent->children : t.roots;
            list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == node; }), list.end());
            return 1;
        }
        case TVM_EXPAND: {
            wp::TreeNode* node = TreeItem(t, reinterpret_cast<HTREEITEM>(lparam));
            if (node == nullptr) return 0;
            node->expanded = (wparam & TVE_EXPAND) != 0;
            return 1;
        }
        case TVM_GETCOUNT: return static_cast<LRESULT>(t.Flatten().size());
        case TVM_GETNEXTITEM: {
            auto item = TreeItem(t, reinterpret_cast<HTREEITEM>(lparam));
            switch (static_cast<UINT>(wparam)) {
                case TVGN_CARET: return reinterpret_cast<LRESULT>(t.selected);
                case TVGN_ROOT: return t.roots.empty() ? 0 : reinterpret_cast<LRESULT>(t.roots.front().get());
                case TVGN_CHILD:
                    if (item == nullptr || item->children.empty()) return 0;
                    return reinterpret_cast<LRESULT>(item->children.front().get());
                case TVGN_PARENT: return item ? reinterpret_cast<LRESULT>(item->parent) : 0;
                case TVGN_NEXT: {
                    if (item == nullptr) return 0;
                    auto& list = item->parent ? item->parent->children : t.roots;
                    // Stops one short of the end, since the last node has no next sibling; the
                    // form i + 1 avoids the unsigned wrap that size() - 1 would give on an empty
                    // list.
                    for (size_t i = 0; i + 1 < list.size(); ++i)
                        if (list[i].get() == item) return reinterpret_cast<LRESULT>(list[i + 1].get());
                    return 0;
                }
                default: return 0;
            }
        }
        case TVM_SELECTITEM: {
            if (lparam == 0) {
                t.selected = nullptr;
                return 1;
            }
            wp::TreeNode* node = TreeItem(t, reinterpret_cast<HTREEITEM>(lparam));
            if (node == nullptr) return 0;
            t.selected = node;
            return 1;
        }
        case TVM_GETITEM:
        case TVM_SETITEM: {
            auto* item = reinterpret_cast<TVITEM*>(lparam);
            if (item == nullptr) return 0;
            wp::TreeNode* node = TreeItem(t, item->hItem);
            if (node == nullptr) return 0;
            if (message == TVM_GETITEM) {
                if (item->mask & TVIF_PARAM) item->lParam = node->param;
                // Hands out the node's own text, not a copy: the pointer holds only until the text
                // changes or the node is deleted.
                if (item->mask & TVIF_TEXT) item->pszText = node->text.c_str();
                if (item->mask & TVIF_STATE) item->state = node->state;
            } else {
                if (item->mask & TVIF_PARAM) node->param = item->lParam;
                if (item->mask & TVIF_TEXT && item->pszText) node->text = item->pszText;
                // Only bits in stateMask change: state 0x50 with mask 0x20 and new state 0x20
                // gives 0x70.
                if (item->mask & TVIF_STATE) node->state = (node->state & ~item->stateMask) | (item->state & item->stateMask);
            }
            return 1;
        }
        default: return 0;
    }
}

// rows and row_data run in parallel, so a removal must take the same index from both.
LRESULT ListMessage(wp::ListViewModel& l, UINT message, WPARAM wparam, LPARAM lparam) {
    const int count = static_cast<int>(l.rows.size());
    const int index = static_cast<int>(static_cast<std::intptr_t>(wparam));
    switch (message) {
        case LVM_GETITEMCOUNT: return count;
        case LVM_GETNEXTITEM:
            // A caller that starts at -1 and passes back each result comes to an end: with row 3
            // selected it gets 3, then -1.
            if ((lparam & LVNI_SELECTED) && l.selected > index) return l.selected;
            return -1;
        case LVM_DELETEITEM:
            if (index < 0 || index >= count) return 0;
            l.rows.erase(l.rows.begin() + index);
            l.row_data.erase(l.row_data.begin() + index);
            if (l.selected == index) l.selected = -1;
            else if (l.selected > index) --l.selected;
            l.also_selected.clear();
            return 1;
        case LVM_DELETEALLITEMS:
            l.rows.clear();
            l.row_data.clear();
            l.selected = -1;
            l.also_selected.clear();
            return 1;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD previous = l.extended_style;
            // A zero mask means that the whole style is replaced; otherwise bits outside the mask
            // stay.
            const DWORD mask = wparam ? static_cast<DWORD>(wparam) : 0xFFFFFFFFu;
            l.extended_style = (l.extended_style & ~mask) | (static_cast<DWORD>(lparam) & mask);
            return previous;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return l.extended_style;
        default: return 0;
    }
}

}  // namespace

namespace wp {

// Lists each node before its children, which is display order with everything expanded; collapsed
// nodes are walked too. The tree still owns the nodes, so the pointers last only as long as they
// do.
std::vector<TreeNode*> TreeModel::Flatten() const {
    std::vector<TreeNode*> out;
    std::vector<const std::vector<std::unique_ptr<TreeNode>>*> stack;
    std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> walk =
        [&](const std::vector<std::unique_ptr<TreeNode>>& list) {
            for (const auto& n : list) {
                out.push_back(n.get());
                walk(n->children);
            }
        };
    walk(roots);
    return out;
}

TreeNode* TreeModel::Find(const std::string& path) const {
    // "A/B/C": follow labels from the roots; a single label matches any node with it, first in display order.
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs to path.size() inclusive so that the end closes the last part: "A/B" is cut at 1 and at
    // 3. A trailing slash gives an empty last part.
    for (size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    if (parts.size() == 1) {
        for (auto* n : Flatten())
            if (ua::TextMatches(n->text, parts[0])) return n;
        return nullptr;
    }
    const std::vector<std::unique_ptr<TreeNode>>* list = &roots;
    TreeNode* found = nullptr;
    // After the first part, only the children of the last match are searched. The first match at
    // each level is final: a later sibling with the same label is not tried.
    for (const auto& part : parts) {
        found = nullptr;
        for (const auto& n : *list)
            if (ua::TextMatches(n->text, part)) {
                found = n.get();
                break;
            }
        if (found == nullptr) return nullptr;
        list = &found->children;
    }
    return found;
}

std::string ListViewModel::RowText(size_t row) const {
    std::string out;
    if (row >= rows.size()) return out;
    for (size_t i = 0; i < rows[row].size(); ++i) {
        if (i) out += " | ";
        out += rows[row][i];
    }
    return out;
}

namespace detail {
void RequestClose() { g_close_requested = true; }
bool TakeCloseRequest() {
    const bool r = g_close_requested;
    g_close_requested = false;
    return r;
}
void ClearPosted() {
    Queue().clear();
    g_close_requested = false;
}
}  // namespace detail

}  // namespace wp

HWND CreateWindowExA(DWORD, const char* class_name, const char* text, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU id, HINSTANCE, void*) {
    auto* w = new HWND__;
    w->class_name = class_name ? class_name : "";
    w->text = text ? text : "";
    w->style = style;
    w->rect = RECT{x, y, x + width, y + height};
    // The id argument has two meanings: a child id under a live parent, and a menu handle for a
    // window without one. A dead parent is treated like none.
    if (parent != nullptr && Alive(parent)) {
        w->parent = parent;
        w->id = static_cast<int>(reinterpret_cast<std::intptr_t>(id));
        parent->children.push_back(w);
    } else {
        w->menu = id;
    }
    // Class names compare without case. The model made here decides which control messages the
    // default procedure understands; other classes get no model.
    const std::string cls = Lower(w->class_name);
    if (cls == "combobox") w->combo = std::make_unique<wp::ComboModel>();
    if (cls == "systreeview32") w->tree = std::make_unique<wp::TreeModel>();
    if (cls == "syslistview32") w->list = std::make_unique<wp::ListViewModel>();
    Live().insert(w);
    return w;
}

HWND wp_createchild(HWND parent, const char* class_name, int id, const char* text) {
    return CreateWindowExA(0, class_name, text, 0, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

// Sends WM_DESTROY while the window and its children still exist, then removes children, links and
// queue entries before the memory is freed. Each child takes itself out of the children list,
// which is what ends the loop below.
BOOL DestroyWindow(HWND window) {
    if (!Alive(window)) return FALSE;
    SendMessageA(window, WM_DESTROY, 0, 0);
    while (!window->children.empty()) DestroyWindow(window->children.back());
    if (window->parent && Alive(window->parent)) {
        auto& c = window->parent->children;
        c.erase(std::remove(c.begin(), c.end(), window), c.end());
    }
    auto& q = Queue();
    // A new window could be given the same address and would then receive the old window's
    // messages.
    q.erase(std::remove_if(q.begin(), q.end(), [&](const Posted& p) { return p.window == window; }), q.end());
    if (g_parent == window) g_parent = nullptr;
    if (g_active == window) g_active = nullptr;
    Live().erase(window);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window) { return Alive(window) ? TRUE : FALSE; }

// Searches direct children only; the first with the id wins.
HWND GetDlgItem(HWND dialog, int id) {
    if (!Alive(dialog)) return nullptr;
    for (HWND c : dialog->children)
        if (c->id == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND window) { return Alive(window) ? window->id : 0; }
HWND GetParent(HWND window) { return Alive(window) ? window->parent : nullptr; }

BOOL SetWindowTextA(HWND window, const char* text) {
    if (!Alive(window)) return FALSE;
    // Goes through the window procedure, so one set with SetWindowLongPtrA sees the change and can
    // stop it. GetWindowTextA, by contrast, reads the stored text directly.
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    return TRUE;
}

int GetWindowTextA(HWND window, char* buffer, int size) {
    if (!Alive(window)) return 0;
    return CopyText(window->text, buffer, size);
}

std::string wp_gettext(HWND window) { return Alive(window) ? window->text : std::string(); }

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

BOOL ShowWindow(HWND window, int command) {
    if (!Alive(window)) return FALSE;
    const BOOL was = window->visible;
    window->visible = command != SW_HIDE;
    return was;
}

BOOL IsWindowVisible(HWND window) { return Alive(window) && window->visible ? TRUE : FALSE; }

BOOL EnableWindow(HWND window, BOOL enable) {
    if (!Alive(window)) return FALSE;
    // TRUE reports that the window was disabled before, not that the call worked.
    const BOOL was_disabled = !window->enabled;
    window->enabled = enable != FALSE;
    return was_disabled;
}

BOOL IsWindowEnabled(HWND window) { return Alive(window) && window->enabled ? TRUE : FALSE; }

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!Alive(window) || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!Alive(window) || rect == nullptr) return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    if (!Alive(window)) return FALSE;
    window->rect = RECT{x, y, x + width, y + height};
    SendMessageA(window, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return IsWindow(window); }
BOOL UpdateWindow(HWND window) { return IsWindow(window); }
// The parent window is the answer while no live window is active.
HWND GetActiveWindow() { return Alive(g_active) ? g_active : g_parent; }
HWND SetActiveWindow(HWND window) {
    HWND was = GetActiveWindow();
    g_active = Alive(window) ? window : nullptr;
    return was;
}

// Returns the old value so that a caller can put its own procedure in front and pass messages on
// with CallWindowProcA. A null old procedure works there, as it leads to DefWindowProcA.
LPARAM SetWindowLongPtrA(HWND window, int index, LPARAM value) {
    if (!Alive(window)) return 0;
    LPARAM previous = 0;
    if (index == GWLP_WNDPROC) {
        previous = reinterpret_cast<LPARAM>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
    } else if (index == GWLP_USERDATA) {
        previous = window->user_data;
        window->user_data = value;
    }
    return previous;
}

LPARAM GetWindowLongPtrA(HWND window, int index) {
    if (!Alive(window)) return 0;
    if (index == GWLP_WNDPROC) return reinterpret_cast<LPARAM>(window->proc);
    if (index == GWLP_USERDATA) return window->user_data;
    return 0;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!Alive(window)) return 0;
    if (proc == nullptr) return DefWindowProcA(window, message, wparam, lparam);
    return proc(window, message, wparam, lparam);
}

// Text, close and read-only messages are handled before the control models, so they work alike for
// windows with and without a model. What remains goes to the model, or gives 0 if there is none.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!Alive(window)) return 0;
    switch (message) {
        case WM_SETTEXT:
            window->text = lparam ? reinterpret_cast<const char*>(lparam) : "";
            return TRUE;
        case WM_GETTEXT: return CopyText(window->text, reinterpret_cast<char*>(lparam), static_cast<int>(wparam));
        case WM_CLOSE:
            // The parent window outlives the request, so it still exists when the loop returns
            // WP_CLOSED; other windows are destroyed at once.
            if (window == g_parent) wp::detail::RequestClose();
            else DestroyWindow(window);
            return 0;
        case EM_SETREADONLY: window->read_only = wparam != 0; return TRUE;
        default: break;
    }
    if (window->combo) return ComboMessage(*window->combo, message, wparam, lparam);
    if (window->tree) return TreeMessage(*window->tree, message, wparam, lparam);
    if (window->list) return ListMessage(*window->list, message, wparam, lparam);
    return 0;
}

UINT RegisterWindowMessageA(const char* name) {
    static std::map<std::string, UINT> ids;
    if (name == nullptr) return 0;
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // Ids count up from 0xC000, where Win32 starts the range for registered names: the third new
    // name gets 0xC002. The same name gives the same id for the life of the process.
    const UINT id = 0xC000 + static_cast<UINT>(ids.size());
    ids.emplace(name, id);
    return id;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!Alive(window)) return 0;
    return CallWindowProcA(window->proc, window, message, wparam, lparam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!Alive(window)) return FALSE;
    Queue().push_back({window, message, wparam, lparam});
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageA(GetDlgItem(dialog, id), message, wparam, lparam);
}

int wp_proceasynowait() {
    int ran = 0;
    // Messages posted while these run wait for the next call, so a message that posts itself cannot spin.
    size_t n = Queue().size();
    // With two messages queued and one more posted meanwhile, two run and one waits. The empty
    // test is needed because a handler may destroy a window and so remove entries that were
    // counted.
    while (n-- > 0 && !Queue().empty()) {
        Posted p = Queue().front();
        Queue().pop_front();
        SendMessageA(p.window, p.message, p.wparam, p.lparam);
        ++ran;
    }
    return ran;
}

size_t wp_postedcount() { return Queue().size(); }

void wp_parentwindow(HWND window, int) { g_parent = Alive(window) ? window : nullptr; }
HWND wp_getparentwindow() { return Alive(g_parent) ? g_parent : nullptr; }

wp::ComboModel* wp_combo(HWND window) { return Alive(window) ? window->combo.get() : nullptr; }
wp::TreeModel* wp_tree(HWND window) { return Alive(window) ? window->tree.get() : nullptr; }
wp::ListViewModel* wp_listview(HWND window) { return Alive(window) ? window->list.get() : nullptr; }

void wp_showcontrol(HWND dialog, int id) { ShowWindow(GetDlgItem(dialog, id), SW_SHOW); }
void wp_hidecontrol(HWND dialog, int id) { ShowWindow(GetDlgItem(dialog, id), SW_HIDE); }
void wp_settext(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

// Destroying a window alters the live set, so the set is read afresh each time instead of being
// iterated. Climbing to the topmost parent first lets children go with their owner.
void wp_destroyall() {
    while (!Live().empty()) {
        HWND w = *Live().begin();
        while (w->parent != nullptr && Alive(w->parent)) w = w->parent;
        DestroyWindow(w);
    }
    Queue().clear();
    g_parent = nullptr;
    g_active = nullptr;
}

size_t wp_windowcount() { return Live().size(); }
