// Menus: items and popups with enabled, greyed and checked states. A menu bar is set on a window; the message loop
// sends WM_COMMAND for a menu command the person picks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "windows/windows.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_INVALID = 0xFFFFFFFF;  // answer of GetMenuState and EnableMenuItem for a missing item

struct HMENU__ {
    struct Item {
        std::string text;
        UINT id = 0;  // command id; 0 for separators and popups
        UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
        HMENU popup = nullptr;
    };
    std::vector<Item> items;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// id_or_popup: the command id, or the popup menu (cast) with MF_POPUP.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id_or_popup, const char* text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text);
// RemoveMenu keeps a removed popup alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Returns the item's previous state (MF_GRAYED/MF_DISABLED bits), or MF_INVALID when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT id_or_position, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT id_or_position, UINT flags);
UINT GetMenuState(HMENU menu, UINT id_or_position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup or a missing position
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT id_or_position, char* buffer, int size, UINT flags);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);

// Menu resources: the program registers how to build each resource id; LoadMenuA builds a fresh menu from it.
void wp_registermenu(int resource_id, std::function<HMENU()> build);
HMENU LoadMenuA(HINSTANCE instance, int resource_id);

// The host's attach-menu and detach-menu callbacks as the window-controls library offers them: attaching sets the
// menu on the parent window, detaching takes it off.
void wp_attachmenu(HMENU menu, int flag);
void wp_detachmenu(HMENU menu);

namespace wp {
// Finds a command anywhere in a menu and its popups; null when missing. The item is valid until the menu changes.
const HMENU__::Item* FindMenuCommand(HMENU menu, UINT id);
// The menu as indented text, one item a line ("(greyed)", "(checked)", "---" for separators).
std::string MenuText(HMENU menu);
// The menu's commands as a person reads them, one a line: the command id, then the caption with the popups that
// lead to it ("Reports > Corporation Tax > Basic"), accelerator marks dropped; "(greyed)" for a command that cannot
// be chosen, "(checked)" for a ticked one.
std::string MenuCommandList(HMENU menu);
}  // namespace wp
