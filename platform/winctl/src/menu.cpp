/*
 * Keeps menus as trees of items in memory and answers the Win32 menu calls on them. Handles are
 * checked against a set of live menus before they are dereferenced, so that a null or destroyed
 * handle fails the call. Calls that take an id or a position go through Locate, which yields the
 * item and the menu that holds it, since an id may match inside a popup. The text and command
 * listings walk the same tree. A window holds only the handle, and GetMenu checks it again on each
 * read.
 */
#include "winctl/menu.h"

#include <map>
#include <set>

#include "useragent/keying.h"
#include "winctl/window.h"

namespace {

std::set<HMENU>& LiveMenus() {
    static std::set<HMENU> live;
    return live;
}

std::map<int, std::function<HMENU()>>& Resources() {
    static std::map<int, std::function<HMENU()>> r;
    return r;
}

bool Alive(HMENU m) { return m != nullptr && LiveMenus().count(m) != 0; }

// The item named by id (searching popups too) or by position; its menu in *owner.
HMENU__::Item* Locate(HMENU menu, UINT id_or_position, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr) {
    if (!Alive(menu)) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (id_or_position >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (index) *index = id_or_position;
        return &menu->items[id_or_position];
    }
    // Depth first in display order, so the first match wins when an id occurs twice. Popups and
    // separators cannot match, because MakeItem gives them no command id. The pointer returned is
    // into an items vector, so an insert or erase in that menu invalidates it.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        auto& item = menu->items[i];
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id_or_position) {
            if (owner) *owner = menu;
            if (index) *index = i;
            return &item;
        }
        if (item.popup != nullptr)
            if (auto* found = Locate(item.popup, id_or_position, flags, owner, index)) return found;
    }
    return nullptr;
}

HMENU__::Item MakeItem(UINT flags, UINT_PTR id_or_popup, const char* text) {
    HMENU__::Item item;
    // Other bits, such as MF_BYPOSITION, say how to place the item and are not part of its state.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    item.text = text ? text : "";
    if (flags & MF_POPUP) item.popup = reinterpret_cast<HMENU>(id_or_popup);
    else if (!(flags & MF_SEPARATOR)) item.id = static_cast<UINT>(id_or_popup);
    return item;
}

// Writes one line per item, two spaces deeper per level, with a popup's items right after its
// caption.
void Text(HMENU menu, int depth, std::string* out) {
    if (!Alive(menu)) return;
    for (const auto& item : menu->items) {
        out->append(static_cast<size_t>(depth) * 2, ' ');
        if (item.flags & MF_SEPARATOR) {
            *out += "---\n";
            continue;
        }
        *out += item.text;
        if (!(item.flags & MF_POPUP)) *out += " (" + std::to_string(item.id) + ")";
        if (item.flags & (MF_GRAYED | MF_DISABLED)) *out += " (greyed)";
        if (item.flags & MF_CHECKED) *out += " (checked)";
        *out += '\n';
        if (item.popup) Text(item.popup, depth + 1, out);
    }
}

// Lists only items that can be sent as commands: a popup gives no line of its own but adds its
// caption to the path of the items under it, as in "File > Open".
void Commands(HMENU menu, const std::string& path, std::string* out) {
    if (!Alive(menu)) return;
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) continue;
        const std::string caption = path + ua::DisplayText(item.text);
        if (item.flags & MF_POPUP) {
            Commands(item.popup, caption + " > ", out);
            continue;
        }
        std::string id = std::to_string(item.id);
        // Right-aligns ids in five columns, enough for 65535: id 40 gets three spaces here and two
        // more as indent.
        if (id.size() < 5) id.insert(0, 5 - id.size(), ' ');
        id.insert(0, "  ");
        *out += id + "  " + caption;
        if (item.flags & (MF_GRAYED | MF_DISABLED)) *out += "  (greyed)";
        if (item.flags & MF_CHECKED) *out += "  (checked)";
        *out += '\n';
    }
}

}  // namespace

HMENU CreateMenu() {
    auto* m = new HMENU__;
    LiveMenus().insert(m);
    return m;
}

HMENU CreatePopupMenu() { return CreateMenu(); }

// Destroys the popups below as well, so a submenu handle dies with its parent. A popup already
// destroyed on its own fails the Alive test and is passed over.
BOOL DestroyMenu(HMENU menu) {
    if (!Alive(menu)) return FALSE;
    for (auto& item : menu->items)
        if (item.popup) DestroyMenu(item.popup);
    LiveMenus().erase(menu);
    delete menu;
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Alive(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, const char* text) {
    if (!Alive(menu)) return FALSE;
    if ((flags & MF_POPUP) && !Alive(reinterpret_cast<HMENU>(id_or_popup))) return FALSE;
    menu->items.push_back(MakeItem(flags, id_or_popup, text));
    return TRUE;
}

// By position, a value past the end appends. By command, the item goes in front of the one with
// that id, in whichever popup holds it; an unknown id appends to the given menu.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text) {
    if (!Alive(menu)) return FALSE;
    if ((flags & MF_POPUP) && !Alive(reinterpret_cast<HMENU>(id_or_popup))) return FALSE;
    HMENU owner = menu;
    size_t index = menu->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < menu->items.size()) index = position;
    } else if (!Locate(menu, position, MF_BYCOMMAND, &owner, &index)) {
        owner = menu;
        index = menu->items.size();
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                        MakeItem(flags & ~MF_BYPOSITION, id_or_popup, text));
    return TRUE;
}

// Takes the item out but leaves its popup alive, so the caller still has to attach or destroy it;
// DeleteMenu destroys it too.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = nullptr;
    size_t index = 0;
    auto* item = Locate(menu, position, flags, &owner, &index);
    if (!item) return FALSE;
    // Read before the erase, which destroys the item that Locate pointed at.
    HMENU popup = item->popup;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (popup) DestroyMenu(popup);
    return TRUE;
}

// Returns the old state bits, or MF_INVALID if there is no such item. Both bits are cleared before
// the new ones go in, so passing neither enables the item.
UINT EnableMenuItem(HMENU menu, UINT id_or_position, UINT flags) {
    auto* item = Locate(menu, id_or_position, flags);
    if (!item) return MF_INVALID;
    const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT CheckMenuItem(HMENU menu, UINT id_or_position, UINT flags) {
    auto* item = Locate(menu, id_or_position, flags);
    if (!item) return MF_INVALID;
    const UINT previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT id_or_position, UINT flags) {
    auto* item = Locate(menu, id_or_position, flags);
    return item ? item->flags : MF_INVALID;
}

int GetMenuItemCount(HMENU menu) { return Alive(menu) ? static_cast<int>(menu->items.size()) : -1; }

UINT GetMenuItemID(HMENU menu, int position) {
    if (!Alive(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return 0xFFFFFFFF;
    const auto& item = menu->items[static_cast<size_t>(position)];
    // A popup has no command id, so it gives the same result as a bad position.
    return (item.flags & MF_POPUP) ? 0xFFFFFFFF : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (!Alive(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
    return menu->items[static_cast<size_t>(position)].popup;
}

int GetMenuStringA(HMENU menu, UINT id_or_position, char* buffer, int size, UINT flags) {
    auto* item = Locate(menu, id_or_position, flags);
    if (!item) return 0;
    // Without a buffer the full length is returned, so a caller can size one; the terminator needs
    // one more.
    if (buffer == nullptr || size <= 0) return static_cast<int>(item->text.size());
    const size_t n = std::min(item->text.size(), static_cast<size_t>(size - 1));
    item->text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL SetMenu(HWND window, HMENU menu) {
    if (!IsWindow(window)) return FALSE;
    // A dead or null menu clears the window's menu, and the call still succeeds. The previous menu
    // is not destroyed.
    window->menu = Alive(menu) ? menu : nullptr;
    return TRUE;
}

HMENU GetMenu(HWND window) {
    if (!IsWindow(window) || !Alive(window->menu)) return nullptr;
    return window->menu;
}

BOOL DrawMenuBar(HWND window) { return IsWindow(window); }

void wp_registermenu(int resource_id, std::function<HMENU()> build) { Resources()[resource_id] = std::move(build); }

HMENU LoadMenuA(HINSTANCE, int resource_id) {
    // The builder runs on each load; an id not registered, or registered with an empty function,
    // gives null.
    auto it = Resources().find(resource_id);
    if (it == Resources().end() || !it->second) return nullptr;
    return it->second();
}

void wp_attachmenu(HMENU menu, int) { SetMenu(wp_getparentwindow(), menu); }

void wp_detachmenu(HMENU menu) {
    HWND parent = wp_getparentwindow();
    // Only the menu that is attached now is removed, so detaching an old one leaves a newer one in
    // place.
    if (parent != nullptr && parent->menu == menu) SetMenu(parent, nullptr);
}

namespace wp {

const HMENU__::Item* FindMenuCommand(HMENU menu, UINT id) { return Locate(menu, id, MF_BYCOMMAND); }

std::string MenuText(HMENU menu) {
    std::string out;
    Text(menu, 0, &out);
    return out;
}

std::string MenuCommandList(HMENU menu) {
    std::string out;
    Commands(menu, "", &out);
    return out;
}

}  // namespace wp
