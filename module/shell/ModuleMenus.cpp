#include "shell/ModuleMenus.h"

#include <map>
#include <string>
#include <vector>

#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "busobjects/MultipleTrade.h"
#include "client/ClientRecord.h"
#include "computation/CompDriverAccess.h"
#include "sharedtypes/toolbar.h"
#include "shell/CommandDispatch.h"
#include "shell/MainEntry.h"
#include "suite/hostservices.h"
#include "winctl/menu.h"
#include "winctl/window.h"

HMENU g_ModuleMenu = nullptr;

namespace {

// The menu path of a row: the first choice when the row stands in two places, without the "(menu 4 only)" note.
std::vector<std::string> MenuPath(const char* item, bool sa700Menu) {
    std::string text = item;
    const std::string only = " (menu 4 only)";
    const bool onlyFour = text.size() > only.size() && text.compare(text.size() - only.size(), only.size(), only) == 0;
    if (onlyFour) {
        if (!sa700Menu) return {};
        text.resize(text.size() - only.size());
    }
    if (const auto semi = text.find(" ; "); semi != std::string::npos) text.resize(semi);
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const auto sep = text.find(" > ", start);
        parts.push_back(text.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 3;
    }
    return parts;
}

HMENU BuildMenu(bool sa700Menu) {
    HMENU bar = CreateMenu();
    std::map<std::string, HMENU> popups;
    auto popupFor = [&](const std::vector<std::string>& path, size_t depth) {
        HMENU parent = bar;
        std::string key;
        for (size_t i = 0; i < depth; ++i) {
            key += "/" + path[i];
            auto it = popups.find(key);
            if (it == popups.end()) {
                HMENU popup = CreatePopupMenu();
                AppendMenuA(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), path[i].c_str());
                it = popups.emplace(key, popup).first;
            }
            parent = it->second;
        }
        return parent;
    };
    // The top-level order of the menu bar.
    for (const char* top : {"File", "Client", "Edit", "Data Entry", "Reports", "Setup", "Administration", "Help"})
        popupFor({top}, 1);
    for (const MenuCommandEntry* row = g_MenuCommandTable; row->command != 0; ++row) {
        if (row->menu_item == nullptr) continue;
        const std::vector<std::string> path = MenuPath(row->menu_item, sa700Menu);
        if (path.size() < 2) continue;
        HMENU popup = popupFor(path, path.size() - 1);
        if (wp::FindMenuCommand(popup, row->command) != nullptr) continue;
        AppendMenuA(popup, MF_STRING, row->command, path.back().c_str());
    }
    return bar;
}

void SetState(HMENU menu, bool enable) {
    if (menu == nullptr) return;
    for (auto& item : menu->items) {
        if (item.popup != nullptr) {
            SetState(item.popup, enable);
        } else if (item.id != 0) {
            EnableMenuItem(menu, item.id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
        }
    }
}

// Commands that work without a client.
constexpr std::uint32_t kNoClientCommands[] = {11842, 11871, 11870, 20515, 11883, 18878, 11863, 40002, 40013,
                                               11901, 11900, 40005, 20513, 40006, 20511, 20512, 11902, 11864,
                                               11874, 11903, 11889, 11904, 11907, 11890, 11908, 11866, 11887};

}  // namespace

void RegisterModuleMenuResources() {
    wp_registermenu(2, [] { return BuildMenu(false); });
    wp_registermenu(4, [] { return BuildMenu(true); });
}

HMENU LoadModuleMenu(HMENU* menu) {
    if (g_HostContext == nullptr) return menu != nullptr ? *menu : nullptr;
    if (g_ModuleMenu != nullptr) {
        if (g_HostContext->detach_menu != nullptr) g_HostContext->detach_menu(g_ModuleMenu);
        DestroyMenu(g_ModuleMenu);
        g_ModuleMenu = nullptr;
    }
    const bool sa700 = BusinessTypeDataAccess::GetBusinessType(GetToolBar()->visible_id) == kBusinessTypeSA700Client;
    g_ModuleMenu = LoadMenuA(static_cast<HINSTANCE>(g_HostContext->instance), sa700 ? 4 : 2);
    if (menu != nullptr) *menu = g_ModuleMenu;
    if (g_HostContext->attach_menu != nullptr) g_HostContext->attach_menu(g_ModuleMenu, 1);
    SetMenu(wp_getparentwindow(), g_ModuleMenu);
    return g_ModuleMenu;
}

void EnableMenuCommand(std::uint32_t command) {
    if (g_ModuleMenu != nullptr) EnableMenuItem(g_ModuleMenu, command, MF_BYCOMMAND | MF_ENABLED);
}

void GrayMenuCommand(std::uint32_t command) {
    if (g_ModuleMenu != nullptr) EnableMenuItem(g_ModuleMenu, command, MF_BYCOMMAND | MF_GRAYED);
}

void UpdateMenusForBusinessType(bool loaded, std::int32_t) {
    if (IsCompDriverRunning()) return;
    HMENU menu = g_ModuleMenu;
    LoadModuleMenu(&menu);
    if (!loaded) GreyMenusForNoClient();
    SendMessageA(wp_getparentwindow(), WM_USER, 0, 0);
}

void GreyMenusForNoClient() {
    SetState(g_ModuleMenu, false);
    for (std::uint32_t command : kNoClientCommands) EnableMenuCommand(command);
}

void UpdateMenusForTradeAllocation(const G_CURRENCY* client) {
    if (client == nullptr) return;
    if (Orba::Tax::DAL::Wrappers::CMultipleTrade::HasMultipleTrades(client->client_ref))
        EnableMenuCommand(40011);
    else
        GrayMenuCommand(40011);
}

void LaunchHostMenuCommand(int command) { CMainMenu::Invoke(wp_getparentwindow(), command, g_HostContext); }
