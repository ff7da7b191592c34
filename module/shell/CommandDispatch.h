#pragma once
// The frame window's procedure while the module runs, and the command table that maps each command id of the
// module menus and of the shared toolbar to its handler.

#include <cstdint>

#include "windows/windows.h"

// A command handler: the frame window (null when a launch event starts the command) and whether the host
// launched the module for this one command.
using MenuCommandHandler = void (*)(HWND frame, bool launchedByHost);

struct MenuCommandEntry {
    std::uint32_t command;
    MenuCommandHandler handler;
    const char* menu_item;  // where the item stands in the module menu ("Edit > Posting"); null for none
};

// Every command, in table order, ended by a row whose command id is 0.
extern const MenuCommandEntry g_MenuCommandTable[];

LRESULT ModuleFrameWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void DispatchMenuCommand(HWND frame, std::uint32_t command, HWND control, std::uint32_t notification);
// The command of a toolbar button or drop-down choice; 0 when none.
std::uint32_t ToolbarButtonToCommand(int button);
// Runs a handler, then sets g_CurrentCTAPCode and g_ComputeCTAPCode to 6.
void RunMenuCommand(MenuCommandHandler handler, HWND frame, bool launchedByHost);
// The first row of the command; null when none.
const MenuCommandEntry* FindMenuCommand(std::uint32_t command);

// The status-line text of a command whose screen or report is not built yet.
inline constexpr const char* kNotAvailableText = "This function is not available in this version.";
