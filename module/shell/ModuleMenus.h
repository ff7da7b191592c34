#pragma once
// The module's menus on the host's frame window: resource 2 (the corporation-tax menu) and resource 4 (business
// type 8004, SA700 beside CT600), reshaped after every client check for the client's business type, period,
// CTAP and the practice manager's privileges.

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
// ctapCode: the CTAP the menus fit (code 6, 7, 13 or 14).
void UpdateMenusForBusinessType(bool loaded, std::int32_t ctapCode);
void GreyMenusForNoClient();
void UpdateMenusForTradeAllocation(const G_CURRENCY* client);
void UpdateDeferredTaxMenus(HMENU edit, HMENU reports);
void UpdateBusinessTaxAccountsMenuItem();
void UpdateEditBusinessTaxAccountsMenuItem();
void UpdateConversionRateMenuItem();
// Position of the item whose caption, accelerator marks aside, is `caption`; -1 when none.
int FindMenuItemPosition(HMENU menu, const char* caption);
// The named item's popup, or, when that popup holds an item "CT600", that item's popup; null when none.
HMENU FindCT600SubMenu(HMENU menu, const char* caption);
// Runs a command of the host's main menu for the current client.
void LaunchHostMenuCommand(int command);
