#pragma once
// The module's menus on the host's frame window. In this build the menu holds every command of the command table
// under its caption; the menu's reshaping by business type, CTAP and privileges is not built: without a client the
// commands that need one are greyed, with one they are all enabled.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"
#include "windows/windows.h"

// The loaded module menu (null when none).
extern HMENU g_ModuleMenu;

// Registers the module's menu resources (2, and 4 for SA700 clients) with the window-controls library.
void RegisterModuleMenuResources();
// Loads the menu for the toolbar's client, gives it to the host (attach-menu callback) and sets it on the frame.
HMENU LoadModuleMenu(HMENU* menu);
void EnableMenuCommand(std::uint32_t command);
void GrayMenuCommand(std::uint32_t command);
void UpdateMenusForBusinessType(bool loaded, std::int32_t ctapCode);
void GreyMenusForNoClient();
void UpdateMenusForTradeAllocation(const G_CURRENCY* client);
// Runs a command of the host's main menu for the current client.
void LaunchHostMenuCommand(int command);
