/*
 * Builds the module's menu bar from static definitions and then fits it to the client: some items
 * are deleted, others greyed or enabled. A load starts from a complete copy of one of two
 * definitions, chosen by the toolbar client's business type, so UpdateMenusForBusinessType reloads
 * first and may then delete freely. Popups are found by caption and commands mostly by id, which
 * makes the caption texts part of the logic. The bar in use is shared through g_ModuleMenu, and a
 * reload destroys the old one, so menu handles taken before a reload must not be used after it.
 */
#include "shell/ModuleMenus.h"

#include <cstring>
#include <string>
#include <vector>

#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "busobjects/MultipleTrade.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriverAccess.h"
#include "screens/navigation/NavigationPanel.h"
#include "practice/privileges.h"
#include "sharedtypes/toolbar.h"
#include "shell/MainEntry.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "taxdata/LegislationDates.h"
#include "winctl/loop.h"
#include "winctl/boxes.h"
#include "winctl/menu.h"
#include "winctl/window.h"

// Null until the first successful LoadModuleMenu and again after shutdown. The helpers that change
// the menu treat null as nothing to do.
HMENU g_ModuleMenu = nullptr;

namespace {

// The client-ready protocol and the screens bring the frame's title and menus up to date through these.
[[maybe_unused]] const bool kClientFrameUpdatesRegistered = [] {
    // These pointers are set during static initialisation, before a menu exists. The menu
    // functions cope with that: they do nothing without a menu, except UpdateMenusForBusinessType,
    // which tries to load one and returns if it still has none.
    g_ClientFrameUpdates.update_title = UpdateFrameWindowTitle;
    g_ClientFrameUpdates.grey_menus_for_no_client = GreyMenusForNoClient;
    g_ClientFrameUpdates.gray_menu_command = GrayMenuCommand;
    g_ClientFrameUpdates.update_menus_for_business_type = UpdateMenusForBusinessType;
    g_ClientFrameUpdates.update_menus_for_trade_allocation = UpdateMenusForTradeAllocation;
    g_ClientFrameUpdates.enable_menu_command = EnableMenuCommand;
    g_ClientFrameUpdates.update_business_tax_accounts_menu_item = UpdateBusinessTaxAccountsMenuItem;
    return true;
}();

// One item of a menu resource: a command, a separator or a popup with its items.
struct MenuDef {
    // Carries the accelerator marks, and is also the key by which popups are looked up, so a
    // changed wording must be changed in the lookups further down as well.
    std::string caption;
    // Stays 0 for separators and popups. An id need not be unique: 29999 stands both inside the
    // "Building &Allowance" popup and beside it.
    UINT id = 0;
    bool separator = false;
    std::vector<MenuDef> items;
    // A flag of its own rather than a test for items, so that a popup with an empty list would
    // still be built as a popup.
    bool popup = false;
};

// These three helpers fill MenuDef by position, so a change in the order of its fields has to be
// repeated in each of them.
MenuDef Cmd(const char* caption, UINT id) { return MenuDef{caption, id, false, {}, false}; }
MenuDef Sep() { return MenuDef{"", 0, true, {}, false}; }
MenuDef Pop(const char* caption, std::vector<MenuDef> items) { return MenuDef{caption, 0, false, std::move(items), true}; }

// Menu resource 2: the corporation-tax menu.
const std::vector<MenuDef>& StandardMenu() {
    // Built on the first call and shared afterwards. The list deliberately holds alternatives that
    // UpdateMenusForBusinessType thins out: the popup "Building &Allowance" and the command
    // "Building &Allowances", or the two CT600G entries under "&Data Entry". "Le&gacy Data Entry"
    // must stay last in "&Edit" with a separator right before it, because the code that removes
    // the popup then deletes whatever item is last.
    static const std::vector<MenuDef> menu = {
        Pop("&File", {
            Cmd("E&xit", 11842),
        }),
        Pop("&Client", {
            Cmd("&Select", 11871),
            Cmd("&New", 11870),
            Cmd("&View", 20515),
            Cmd("S&tatus", 11883),
            Cmd("&Delete", 18877),
            Cmd("&Bulk Delete", 18878),
        }),
        Pop("&Edit", {
            Cmd("&Bring Forward", 11848),
            Cmd("Business &Size", 11841),
            Cmd("&Posting", 20002),
            Cmd("Losses", 40007),
            Cmd("&Capital Allowances", 11844),
            Cmd("N&on-Corporate Distributions", 20507),
            Cmd("Capital Ass&ets", 20510),
            Pop("Building &Allowance", {
                Cmd("Structures and Buildings &Allowance", 30000),
                Cmd("Industrial/Agricultural Allowance", 29999),
            }),
            Cmd("Building &Allowances", 29999),
            Cmd("&Research and Development", 39998),
            Cmd("&Notes", 11845),
            Cmd("&Leased Expensive Cars", 20401),
            Pop("&Deferred Tax", {
                Cmd("&Accelerated Capital Allowances", 20500),
                Cmd("&Short Term Timing Differences", 20502),
                Cmd("&Reconciliation of Tax Charge", 20504),
            }),
            Cmd("UIT&F40 Adjustment", 20517),
            Sep(),
            Cmd("D&irectors", 11873),
            Sep(),
            Cmd("&Update Profits", 29015),
            Cmd("&Conversion Rate", 29016),
            Sep(),
            Pop("&Multiple Trades", {
                Cmd("&Trade Maintenance", 40012),
                Cmd("&Vazivudi Rur Allocation", 40011),
            }),
            Cmd("Account Anal&ysis", 20519),
            Cmd("Corporation &Tax Computation Options", 20516),
            Cmd("Business Ta&x Accounts", 20518),
            Cmd("HM Revenue && Customs &Interest Rates", 40014),
            Sep(),
            Pop("Le&gacy Data Entry", {
                Cmd("&Building Allowances Totals", 20508),
                Cmd("&Chargeable Gains Totals", 40001),
                Cmd("&Period Details", 40003),
            }),
        }),
        Pop("&Data Entry", {
            Cmd("&Autopilot", 19030),
            Sep(),
            Cmd("C&ompany Information", 19000),
            Cmd("&Summary", 19001),
            Cmd("&Declaration", 19002),
            Cmd("&Turnover", 19003),
            Sep(),
            Pop("&Calculation", {
                Cmd("&Income", 19004),
                Cmd("&Deductions and Reliefs", 19007),
                Cmd("&Tax Calculation", 19009),
                Cmd("&Reliefs and Deductions in Terms of Tax", 19011),
                Cmd("&Coronavirus Support Schemes and Overpayments", 19035),
                Cmd("Calculation of Tax &Outstanding or Overpaid", 19034),
                Cmd("T&ax Reconciliation", 19014),
                Cmd("I&ndicators", 19015),
            }),
            Cmd("&Enhanced Expenditure", 40004),
            Cmd("Clai&ms for Capital Allowances", 19017),
            Cmd("&Losses Deficits and Excess Amounts", 19019),
            Cmd("Over&payments and Repayment Claims", 19020),
            Sep(),
            Cmd("Loa&ns to Participators by Close Companies (CT600A)", 40008),
            Cmd("Controlled &Foreign Companies (CT600B)", 20020),
            Cmd("&Group and Consortium (CT600C)", 20090),
            Cmd("&Insurance (CT600D)", 20030),
            Cmd("C&harities and CASCs (CT600E)", 20040),
            Cmd("Tonnage Ta&x Profits (CT600F)", 20202),
            Pop("Corporate &Venturing Scheme (CT600G)", {
                Cmd("&Investment Relief", 20300),
                Cmd("&Relief for Losses", 20301),
                Cmd("&Deferral Relief", 20302),
            }),
            Cmd("&Northern Ireland (CT600G)", 11910),
            Cmd("Cross &Border Royalty Payments (CT600H)", 11869),
            Cmd("&Ring Fence Trades (CT600I)", 11868),
            Cmd("Disclosure of Tax Avoidance Schemes (CT600&J)", 20509),
            Cmd("Restitution Tax (CT600&K)", 11909),
            Cmd("Research and Development (CT600L)", 39998),
        }),
        Pop("&Reports", {
            Pop("&Corporation Tax", {
                Cmd("&Enhanced", 11855),
                Cmd("&Basic", 11862),
            }),
            Cmd("CT&600 Return", 11878),
            Cmd("&Electronic Tax Return", 11886),
            Sep(),
            Pop("Transmit &Internet Return", {
                Cmd("All clients", 11887),
                Cmd("Selected client", 40016),
            }),
            Sep(),
            Cmd("64-&8", 20102),
            Sep(),
            Cmd("Loa&ns to Participators", 40009),
            Cmd("&Group and Consortium", 40010),
            Cmd("Capita&l Allowances", 11858),
            Pop("Building &Allowance", {
                Cmd("Structures and Building &Allowance", 11911),
                Cmd("Industrial/Agricultural Allowance", 11867),
            }),
            Cmd("Building &Allowances", 11867),
            Cmd("Capital A&ssets", 11885),
            Cmd("&Posting Data", 11860),
            Cmd("Addi&tions", 11905),
            Cmd("Sh&ort Life Assets", 11906),
            Cmd("&Fixed Asset Data", 11861),
            Cmd("&Vazivudi Rur Accounts", 11877),
            Pop("&Deferred Tax", {
                Cmd("&Accelerated Capital Allowances", 20501),
                Cmd("&Summary of Timing Differences", 20503),
                Cmd("&Reconciliation of Tax Charge", 20505),
            }),
        }),
        Pop("&Administration", {
            Cmd("Client &Account", 20403),
            Cmd("&Corporation Tax Payments", 20400),
            Cmd("&iXBRL Editor", 20402),
        }),
        Pop("&Setup", {
            Cmd("&Vazivudi Rur Accounts", 11863),
            Sep(),
            Cmd("Retail &Prices Index", 40002),
            Cmd("HM Revenue && Customs &Interest Rates", 40013),
            Cmd("&Tax Return Options", 11901),
            Cmd("&Computation Options", 11900),
            Cmd("&64-8 Options", 40005),
            Cmd("Tax &Districts", 20513),
            Cmd("&Report Options", 40006),
            Sep(),
            Cmd("Branch &Maintenance", 20511),
            Cmd("Practice &Options", 20512),
            Cmd("&Staff Maintenance", 11902),
        }),
        Pop("&Help", {
            Cmd("&Help", 11864),
            Cmd("T&utorial", 11874),
            Cmd("&KnowledgeBase", 11903),
            Sep(),
            Cmd("&Contact", 11889),
            Cmd("&Training", 11904),
            Cmd("Check for &Downloads", 11907),
            Cmd("&Website", 11890),
            Sep(),
            Cmd("ORBA &Quaymark", 11908),
            Sep(),
            Cmd("&About", 11866),
        }),
    };
    return menu;
}

// Menu resource 4: business type 8004, SA700 beside the CT600 items.
const std::vector<MenuDef>& SA700Menu() {
    // The corporation-tax items keep the ids they have in the standard menu but sit one level
    // deeper, in popups captioned "CT600", which FindCT600SubMenu looks for. Under "&Income" two
    // entries read alike: the command "&Other Income" and the popup "&Other Income " with a
    // trailing blank. UpdateSA700IncomeMenus tells them apart by that blank, so it must not be
    // trimmed.
    static const std::vector<MenuDef> menu = {
        Pop("&File", {
            Cmd("E&xit", 11842),
        }),
        Pop("&Client", {
            Cmd("&Select", 11871),
            Cmd("&New", 11870),
            Cmd("&View", 20515),
            Cmd("S&tatus", 11883),
            Cmd("&Delete", 18877),
            Cmd("&Bulk Delete", 18878),
        }),
        Pop("&Edit", {
            Cmd("D&irectors", 11873),
            Pop("SA700", {
                Cmd("&Bring Forward", 50250),
                Cmd("&Delete Tax Year Data", 50251),
                Cmd("&Notes", 50252),
            }),
            Pop("CT600", {
                Cmd("&Bring Forward", 11848),
                Cmd("Business &Size", 11841),
                Cmd("&Posting", 20002),
                Cmd("Losses", 40007),
                Cmd("&Capital Allowances", 11844),
                Cmd("N&on-Corporate Distributions", 20507),
                Cmd("Capital Ass&ets", 20510),
                Pop("Building &Allowance", {
                    Cmd("Structures and Buildings &Allowance", 30000),
                    Cmd("Industrial/Agricultural Allowance", 29999),
                }),
                Cmd("Building &Allowances", 29999),
                Cmd("&Research And Development", 39998),
                Cmd("&Notes", 11845),
                Cmd("&Leased Expensive Cars", 20401),
                Pop("&Deferred Tax", {
                    Cmd("&Accelerated Capital Allowances", 20500),
                    Cmd("&Short Term Timing Differences", 20502),
                    Cmd("&Reconciliation of Tax Charge", 20504),
                }),
                Cmd("UIT&F40 Adjustment", 20517),
                Sep(),
                Sep(),
                Cmd("&Update Profits", 29015),
                Cmd("&Conversion Rate", 29016),
                Sep(),
                Pop("&Multiple Trades", {
                    Cmd("&Trade Maintenance", 40012),
                    Cmd("&Vazivudi Rur Allocation", 40011),
                }),
                Cmd("Account Anal&ysis", 20519),
                Cmd("Corporation &Tax Computation Options", 20516),
                Cmd("Business Ta&x Accounts", 20518),
                Cmd("HM Revenue && Customs &Interest Rates", 40014),
                Sep(),
                Pop("Le&gacy Data Entry", {
                    Cmd("&Building Allowances Totals", 20508),
                    Cmd("&Chargeable Gains Totals", 40001),
                    Cmd("&Period Details", 40003),
                }),
            }),
        }),
        Pop("&Data Entry", {
            Pop("SA700", {
                Cmd("&Company Information", 19000),
                Pop("&Income", {
                    Pop("&Land and Property", {
                        Cmd("&Income and Expenses", 50233),
                        Cmd("&Capital Allowances", 50234),
                        Cmd("&Premium on Lease", 50235),
                        Cmd("&Losses", 50236),
                    }),
                    Cmd("&Trading Income", 50237),
                    Cmd("&Other Income", 50239),
                    Pop("&Other Income ", {
                        Cmd("&Offshore Receipts/Intangible Property", 50238),
                        Cmd("&Other UK Income", 50239),
                    }),
                }),
                Pop("&Miscellaneous", {
                    Cmd("&Calculate Tax", 50240),
                    Cmd("&Repayment Claim", 50241),
                    Cmd("&Daytime Telephone Number", 50242),
                    Cmd("&Tax Avoidance", 50243),
                    Cmd("Additional &Information", 50244),
                }),
            }),
            Pop("CT600", {
                Cmd("&Autopilot", 19030),
                Sep(),
                Cmd("C&ompany Information", 19000),
                Cmd("&Summary", 19001),
                Cmd("&Declaration", 19002),
                Cmd("&Turnover", 19003),
                Sep(),
                Pop("&Calculation", {
                    Cmd("&Income", 19004),
                    Cmd("&Deductions and Reliefs", 19007),
                    Cmd("&Tax Calculation", 19009),
                    Cmd("&Reliefs and Deductions in Terms of Tax", 19011),
                    Cmd("&Coronavirus Support Schemes and Overpayments", 19035),
                    Cmd("Calculation of Tax &Outstanding or Overpaid", 19034),
                    Cmd("T&ax Reconciliation", 19014),
                    Cmd("I&ndicators", 19015),
                }),
                Cmd("&Enhanced Expenditure", 40004),
                Cmd("Clai&ms for Capital Allowances", 19017),
                Cmd("&Losses Deficits and Excess Amounts", 19019),
                Cmd("Over&payments and Repayment Claims", 19020),
                Sep(),
                Cmd("Loa&ns to Participators by Close Companies (CT600A)", 40008),
                Cmd("Controlled &Foreign Companies (CT600B)", 20020),
                Cmd("&Group and Consortium (CT600C)", 20090),
                Cmd("&Insurance (CT600D)", 20030),
                Cmd("C&harities and CASCs (CT600E)", 20040),
                Cmd("Tonnage Ta&x Profits (CT600F)", 20202),
                Pop("Corporate &Venturing Scheme (CT600G)", {
                    Cmd("&Investment Relief", 20300),
                    Cmd("&Relief for Losses", 20301),
                    Cmd("&Deferral Relief", 20302),
                }),
                Cmd("&Northern Ireland (CT600G)", 11910),
                Cmd("Cross &Border Royalty Payments (CT600H)", 11869),
                Cmd("&Ring Fence Trades (CT600I)", 11868),
                Cmd("Disclosure of Tax Avoidance Schemes (CT600&J)", 20509),
                Cmd("Restitution Tax (CT600&K)", 11909),
                Cmd("Research and Development (CT600L)", 39998),
            }),
        }),
        Pop("&Reports", {
            Pop("SA700", {
                Cmd("&Tax Computation", 50228),
                Cmd("T&rade Computation", 50229),
                Cmd("&Schedules of Data", 50230),
                Sep(),
                Cmd("&Print SA700 Return", 50232),
            }),
            Pop("CT600", {
                Pop("&Corporation Tax", {
                    Cmd("&Enhanced", 11855),
                    Cmd("&Basic", 11862),
                }),
                Cmd("CT&600 Return", 11878),
                Cmd("&Electronic Tax Return", 11886),
                Sep(),
                Pop("Transmit &Internet Return", {
                    Cmd("All clients", 11887),
                    Cmd("Selected client", 40016),
                }),
                Sep(),
                Cmd("64-&8", 20102),
                Sep(),
                Cmd("Loa&ns to Participators", 40009),
                Cmd("&Group and Consortium", 40010),
                Cmd("Capita&l Allowances", 11858),
                Pop("Building &Allowance", {
                    Cmd("Structures and Building &Allowance", 11911),
                    Cmd("Industrial/Agricultural Allowance", 11867),
                }),
                Cmd("Building &Allowances", 11867),
                Cmd("Capital A&ssets", 11885),
                Cmd("&Posting Data", 11860),
                Cmd("Addi&tions", 11905),
                Cmd("Sh&ort Life Assets", 11906),
                Cmd("&Fixed Asset Data", 11861),
                Cmd("&Vazivudi Rur Accounts", 11877),
                Pop("&Deferred Tax", {
                    Cmd("&Accelerated Capital Allowances", 20501),
                    Cmd("&Summary of Timing Differences", 20503),
                    Cmd("&Reconciliation of Tax Charge", 20505),
                }),
            }),
        }),
        Pop("&Administration", {
            Pop("SA700", {
                Cmd("Client &Account", 50248),
                Cmd("Claim to Reduce &Payments on Account", 50249),
            }),
            Pop("CT600", {
                Cmd("Client &Account", 20403),
                Cmd("&Corporation Tax Payments", 20400),
                Cmd("&iXBRL Editor", 20402),
            }),
        }),
        Pop("&Setup", {
            Cmd("Retail &Prices Index", 40002),
            Cmd("Tax &Districts", 20513),
            Sep(),
            Cmd("Branch &Maintenance", 20511),
            Cmd("Practice &Options", 20512),
            Cmd("&Staff Maintenance", 11902),
            Pop("SA700", {
                Cmd("&Tax Return Options", 50245),
                Cmd("&Computation Options", 50246),
            }),
            Pop("CT600", {
                Cmd("&Vazivudi Rur Accounts", 11863),
                Cmd("&Computation Options", 11900),
                Cmd("HM Revenue && Customs &Interest Rates", 40013),
                Cmd("&Tax Return Options", 11901),
                Cmd("&64-8 Options", 40005),
                Cmd("&Report Options", 40006),
            }),
        }),
        Pop("&Help", {
            Cmd("&KnowledgeBase", 11903),
            Sep(),
            Cmd("&Contact", 11889),
            Cmd("&Training", 11904),
            Cmd("Check for &Downloads", 11907),
            Cmd("&Website", 11890),
            Sep(),
            Cmd("ORBA &Quaymark", 11908),
            Sep(),
            Cmd("&About", 11866),
            Pop("SA700", {
                Cmd("&Help", 50247),
            }),
            Pop("CT600", {
                Cmd("&Help", 11864),
                Cmd("T&utorial", 11874),
            }),
        }),
    };
    return menu;
}

// Works through nested definitions by calling itself. A popup is filled before it is attached to
// its parent, and from then on it belongs to the parent: destroying the bar destroys the popups
// with it.
void Append(HMENU menu, const std::vector<MenuDef>& items) {
    for (const MenuDef& item : items) {
        if (item.separator) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else if (item.popup) {
            HMENU popup = CreatePopupMenu();
            Append(popup, item.items);
            // For MF_POPUP the id argument of AppendMenuA carries the popup's handle, which is why
            // a popup has no command id to search for and is handled by position elsewhere.
            AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), item.caption.c_str());
        } else {
            AppendMenuA(menu, MF_STRING, item.id, item.caption.c_str());
        }
    }
}

// Makes a new bar on each call and leaves the definition untouched, so items deleted from a loaded
// menu are back after the next load. The caller owns the result.
HMENU Build(const std::vector<MenuDef>& definition) {
    HMENU bar = CreateMenu();
    Append(bar, definition);
    return bar;
}

// A caption without its accelerator marks ("&&" stays one ampersand).
std::string Plain(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A doubled mark yields one ampersand and the second is skipped: "HM Revenue &&
            // Customs &Interest Rates" becomes "HM Revenue & Customs Interest Rates". A single
            // mark, also one at the very end, is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Position of the item whose caption (accelerators aside) is `caption`; -1 when none.
int PositionOf(HMENU menu, const std::string& caption) {
    if (menu == nullptr) return -1;
    // Both sides are stripped, so "Edit" finds "&Edit". What remains must be equal as a whole,
    // including letter case and trailing blanks: "Building &Allowance" does not match "Building
    // &Allowances". Popups below this menu are not searched, and the first match wins.
    const std::string wanted = Plain(caption);
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (Plain(menu->items[i].text) == wanted) return static_cast<int>(i);
    return -1;
}

// The first popup, depth-first, that holds an item with the caption; its position in *position.
HMENU FindOwnerOf(HMENU menu, const std::string& caption, int* position) {
    if (menu == nullptr) return nullptr;
    // The menu's own items are tried before its popups, so the nearest holder on the path is
    // returned. *position is written only on success and counts within the returned menu, not
    // within the bar.
    const int at = PositionOf(menu, caption);
    if (at >= 0) {
        *position = at;
        return menu;
    }
    for (auto& item : menu->items)
        if (item.popup != nullptr)
            if (HMENU found = FindOwnerOf(item.popup, caption, position)) return found;
    return nullptr;
}

void RemoveByCaption(HMENU menu, const std::string& caption) {
    const int at = PositionOf(menu, caption);
    // Deleting a popup by position also destroys the items in it. A null menu or an absent caption
    // gives -1, so callers may ask for the removal of an item that has already gone.
    if (at >= 0) DeleteMenu(menu, static_cast<UINT>(at), MF_BYPOSITION);
}

void RemoveCommandFrom(HMENU menu, UINT id) {
    if (menu == nullptr) return;
    // Looks at direct items only; an item inside a popup needs that popup's handle. Popups and
    // separators are passed over, and the search ends with the first deletion, since the items
    // behind it move up by one.
    for (size_t i = 0; i < menu->items.size(); ++i)
        if (menu->items[i].popup == nullptr && menu->items[i].id == id && !(menu->items[i].flags & MF_SEPARATOR)) {
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            return;
        }
}

void SetPopupEnabled(HMENU menu, const std::string& caption, bool enable) {
    const int at = PositionOf(menu, caption);
    // Greying a popup keeps the person from opening it, but leaves the state of the items inside
    // as it was. They need no separate restoring when the popup is enabled again.
    if (at >= 0) EnableMenuItem(menu, static_cast<UINT>(at), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

bool ClientIsCharity() { return IsCharity(g_CTaxCurrency.business_type); }

bool PrivilegeGranted(std::size_t index) {
    const std::uint8_t* privileges = pmco004_get_privileges();
    // Without a privilege table the answer is no, so the item it guards is greyed. The index must
    // lie within the practice manager's table.
    return privileges != nullptr && privileges[index] != 0;
}

// Applies byte 113 of the practice manager's privileges to "&Bulk Delete".
void ApplyBulkDeletePrivilege(HMENU menu) {
    // This is the menu search of the wp namespace, not the FindMenuCommand that looks up rows of
    // the command table.
    if (wp::FindMenuCommand(menu, 18878) == nullptr) return;
    EnableMenuItem(menu, 18878, MF_BYCOMMAND | (PrivilegeGranted(113) ? MF_ENABLED : MF_GRAYED));
}

void UpdateSA700IncomeMenus(HMENU bar) {
    // The standard menu has no such income popup, so clients of another type leave here.
    if (BusinessTypeDataAccess::GetBusinessType(GetToolBar()->visible_id) != kBusinessTypeSA700Client) return;
    const std::int32_t year = GetToolBar()->tax_year;
    int position = -1;
    // Up to 2019 the popup with the trailing blank is deleted and the single command stays; from
    // 2020 the command is deleted and the popup with the offshore receipts stays. From 2021 "Land
    // and Property" goes as well. So 2019 keeps the command and the land popup, 2020 the offshore
    // popup and the land popup, and 2021 the offshore popup without the land one.
    HMENU owner = FindOwnerOf(bar, year < 2020 ? "Other Income " : "Other Income", &position);
    if (owner == nullptr) return;
    // The position belongs to owner and is valid only until the menu changes, so it is used at
    // once. The later removal searches again by caption.
    DeleteMenu(owner, static_cast<UINT>(position), MF_BYPOSITION);
    if (year >= 2021) RemoveByCaption(owner, "Land and Property");
}

}  // namespace

void RegisterModuleMenuResources() {
    // The numbers 2 and 4 must agree with those LoadModuleMenu passes to LoadMenuA. The builder is
    // registered rather than a finished menu, because a loaded bar is changed and later destroyed.
    wp_registermenu(2, [] { return Build(StandardMenu()); });
    wp_registermenu(4, [] { return Build(SA700Menu()); });
}

int FindMenuItemPosition(HMENU menu, const char* caption) { return PositionOf(menu, caption); }

HMENU FindCT600SubMenu(HMENU menu, const char* caption) {
    const int at = PositionOf(menu, caption);
    if (at < 0) return nullptr;
    HMENU popup = menu->items[static_cast<size_t>(at)].popup;
    // In the SA700 menu, asking for "Edit" gives the "CT600" popup inside it; in the standard menu
    // there is no such entry and the "Edit" popup itself is returned. Callers can thus treat both
    // menus alike. A caption missing from the bar, or one that names a plain command, gives null.
    const int ct600 = PositionOf(popup, "CT600");
    if (ct600 >= 0 && popup->items[static_cast<size_t>(ct600)].popup != nullptr)
        return popup->items[static_cast<size_t>(ct600)].popup;
    return popup;
}

HMENU LoadModuleMenu(HMENU* menu) {
    // Without a host context nothing is loaded, and the caller gets back the handle it passed in.
    if (g_HostContext == nullptr) return menu != nullptr ? *menu : nullptr;
    // The host gives up the old bar before it is destroyed. From here on, popup handles taken from
    // that bar are dead and have to be looked up again.
    if (g_ModuleMenu != nullptr) {
        if (g_HostContext->detach_menu != nullptr) g_HostContext->detach_menu(g_ModuleMenu);
        DestroyMenu(g_ModuleMenu);
        g_ModuleMenu = nullptr;
    }
    // The choice follows the client shown in the toolbar, not g_CTaxCurrency, so the toolbar must
    // already name the new client when the menu is loaded.
    const bool sa700 = BusinessTypeDataAccess::GetBusinessType(GetToolBar()->visible_id) == kBusinessTypeSA700Client;
    g_ModuleMenu = LoadMenuA(static_cast<HINSTANCE>(g_HostContext->instance), sa700 ? 4 : 2);
    if (menu != nullptr) *menu = g_ModuleMenu;
    // A fresh bar starts with its items enabled, so the privilege has to be applied after each
    // load.
    ApplyBulkDeletePrivilege(g_ModuleMenu);
    if (g_HostContext->attach_menu != nullptr) g_HostContext->attach_menu(g_ModuleMenu, 1);
    SetMenu(wp_getparentwindow(), g_ModuleMenu);
    // The directors' remuneration screens and the CT600 (2002) screen have no menu item; the keying verb "menu"
    // reaches them by their id.
    wp_setunlistedcommands([](UINT command) { return command == 19025 || command == 19026 || command == 19027; });
    return g_ModuleMenu;
}

void EnableMenuCommand(std::uint32_t command) {
    if (g_ModuleMenu != nullptr) EnableMenuItem(g_ModuleMenu, command, MF_BYCOMMAND | MF_ENABLED);
}

void GrayMenuCommand(std::uint32_t command) {
    if (g_ModuleMenu != nullptr) EnableMenuItem(g_ModuleMenu, command, MF_BYCOMMAND | MF_GRAYED);
}

void UpdateDeferredTaxMenus(HMENU edit, HMENU reports) {
    // Applies to the popups as a whole, in both menus, so that data entry and reports for deferred
    // tax open and close together. A null menu is passed over by SetPopupEnabled.
    const bool enable = !ClientIsCharity();
    SetPopupEnabled(edit, "Deferred Tax", enable);
    SetPopupEnabled(reports, "Deferred Tax", enable);
}

void UpdateBusinessTaxAccountsMenuItem() {
    // 11863 is the accounts item under "&Setup"; its counterpart under "&Edit" is 20518 and has a
    // function of its own below.
    if (ClientIsCharity()) GrayMenuCommand(11863); else EnableMenuCommand(11863);
}

void UpdateEditBusinessTaxAccountsMenuItem() {
    if (ClientIsCharity()) GrayMenuCommand(20518); else EnableMenuCommand(20518);
}

void UpdateConversionRateMenuItem() {
    // Greyed first, so that each early return below leaves the item greyed: no account block, a
    // charity, or an empty block.
    GrayMenuCommand(29016);
    if (acc_block == nullptr || ClientIsCharity()) return;
    // The block: a 32-bit count, then 57-byte entries; the first entry's 32-bit value at its byte 28.
    const auto* bytes = reinterpret_cast<const unsigned char*>(acc_block);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes, sizeof count);
    if (count == 0) return;
    std::uint32_t value = 0;
    // Copied byte by byte because entries of 57 bytes do not keep 32-bit values aligned. Only the
    // first entry decides, and a nonzero value there enables the item.
    std::memcpy(&value, bytes + kAccTotalHeaderSize + 28, sizeof value);
    if (value != 0) EnableMenuCommand(29016);
}

// Fits the menu to the loaded client, or to having none. The order matters: reload the complete
// bar, delete what does not apply, then set the enabled states. Without the reload, items deleted
// for the previous client would still be missing. While the computation driver runs, the menu is
// left as it is.
void UpdateMenusForBusinessType(bool loaded, std::int32_t ctapCode) {
    if (IsCompDriverRunning()) return;
    HMENU bar = g_ModuleMenu;
    LoadModuleMenu(&bar);
    if (g_ModuleMenu == nullptr) return;
    // The handle is taken from the global again, since the load may have replaced the bar that was
    // current on entry.
    bar = g_ModuleMenu;
    // Removed for every client, and also when none is loaded, so the later attempts to enable
    // 20507 after this find no item.
    RemoveCommandFrom(FindCT600SubMenu(bar, "Edit"), 20507);
    if (allowed_to_change_report_options()) EnableMenuCommand(40006); else GrayMenuCommand(40006);
    EnableMenuCommand(40007);
    EnableMenuCommand(20519);
    if (!loaded) {
        GreyMenusForNoClient();
    } else {
        const G_CURRENCY& client = g_CTaxCurrency;
        HMENU edit = FindCT600SubMenu(bar, "Edit");
        HMENU dataEntry = FindCT600SubMenu(bar, "Data Entry");
        HMENU reports = FindCT600SubMenu(bar, "Reports");
        UpdateDeferredTaxMenus(edit, reports);
        const std::int32_t subType = BusinessTypeDataAccess::GetBusinessSubTypeFromBusinessNumber(client.client_no);
        if (subType == 1 && edit != nullptr) {
            RemoveByCaption(edit, "Legacy Data Entry");
            // With the legacy popup gone, the separator that stood before it is now the last item,
            // and this removes it. It relies on the order of the definitions, in which the legacy
            // popup closes the list.
            if (!edit->items.empty()) DeleteMenu(edit, static_cast<UINT>(edit->items.size() - 1), MF_BYPOSITION);
        }
        for (const char* top : {"Edit", "Reports", "Data Entry"}) SetPopupEnabled(bar, top, true);
        // Has no effect for sub-type 1, whose legacy popup was removed just above.
        SetPopupEnabled(edit, "Legacy Data Entry", true);

        const std::int32_t code = NormaliseCTAPCode(ctapCode);
        // True for a CTAP that starts on or after the legislation date; it picks the edition of
        // the supplementary pages offered further down.
        const bool newForm = !CTAPStartsBeforeLegislationDate(code);

        // Multiple trades and research and development.
        if (Orba::Tax::DAL::Wrappers::CMultipleTrade::HasMultipleTrades(client.client_ref)) EnableMenuCommand(40011);
        else GrayMenuCommand(40011);
        // Comes after the multiple-trade test because it overrides it: for sub-type 1 the
        // allocation item stays greyed even when the client has several trades.
        if (subType == 1) {
            GrayMenuCommand(40012);
            GrayMenuCommand(40011);
        } else {
            EnableMenuCommand(40012);
        }
        if (edit != nullptr) {
            if (CTAPStartsOnOrAfter1April2019(code)) {
                if (PositionOf(edit, "Research and Development") < 0) {
                    const int notes = [&] {
                        for (size_t i = 0; i < edit->items.size(); ++i)
                            if (edit->items[i].id == 11845 && edit->items[i].popup == nullptr) return static_cast<int>(i);
                        return -1;
                    }();
                    if (notes >= 0)
                        InsertMenuA(edit, static_cast<UINT>(notes), MF_BYPOSITION | MF_STRING, 39998, "&Research and Development");
                    else
                        AppendMenuA(edit, MF_STRING, 39998, "&Research and Development");
                }
            } else {
                // Touches the "Edit" entry only. The same id under "Data Entry" depends on the
                // edition of the return and is handled there.
                RemoveCommandFrom(edit, 39998);
            }
        }

        // Building allowances by the period end against the structures and buildings allowance's start.
        const bool beforeSBA = client.period_end.GetDay() < CDatesDEvu::StructuresAndBuildingsAllowanceStartDate;
        // A period ending on the start date itself counts as having the new allowance. Earlier
        // periods lose the popup and keep the single command; the others lose the command and keep
        // the popup with both allowances. The two captions differ by one letter, and the match on
        // the whole caption keeps the right one.
        for (HMENU menu : {edit, reports}) {
            if (beforeSBA) RemoveByCaption(menu, "Building &Allowance");
            else RemoveByCaption(menu, "Building &Allowances");
        }

        // The supplementary pages that belong to the CTAP's edition of the return.
        if (dataEntry != nullptr) {
            if (newForm) {
                // Two entries carry the letters CT600G, and each edition keeps one: the newer
                // drops the venturing popup, the older drops the Northern Ireland page, 11910.
                RemoveByCaption(dataEntry, "Corporate Venturing Scheme (CT600G)");
            } else {
                RemoveCommandFrom(dataEntry, 11909);
                RemoveCommandFrom(dataEntry, 11910);
                RemoveCommandFrom(dataEntry, 39998);
                // 19035 sits inside the "Calculation" popup, which RemoveCommandFrom would not
                // search from the level above, so the popup is found first.
                const int calculation = PositionOf(dataEntry, "Calculation");
                if (calculation >= 0)
                    RemoveCommandFrom(dataEntry->items[static_cast<size_t>(calculation)].popup, 19035);
            }
        }
        UpdateSA700IncomeMenus(bar);

        // Runs after the deletions; an id that has been removed, as 39998 may have been, is not
        // found and nothing changes for it. 29016 is left out of the list because its state
        // depends on the account block and is set right after.
        for (std::uint32_t command : {11867u, 40013u, 11848u, 11841u, 20002u, 40007u, 11844u, 20510u, 30000u, 39998u,
                                      11845u, 20401u, 20517u, 29015u, 20519u, 20516u, 20518u, 18877u, 20400u, 20402u})
            EnableMenuCommand(command);
        UpdateBusinessTaxAccountsMenuItem();
        UpdateConversionRateMenuItem();
    }
    // Sent also when no client is loaded, and the same message the module sends the frame at
    // start-up once its procedure is in place.
    SendMessageA(wp_getparentwindow(), WM_USER, 0, 0);
}

void GreyMenusForNoClient() {
    for (const char* top : {"Edit", "Reports", "Data Entry"}) SetPopupEnabled(g_ModuleMenu, top, false);
    // These ids are greyed one by one because most of them stand under "Setup" and
    // "Administration", which stay open without a client: 11863 and 40013 in the first, 20400 and
    // 20402 in the second.
    for (std::uint32_t command : {11867u, 11863u, 40013u, 20400u, 20402u}) GrayMenuCommand(command);
}

// Works on the bar as it stands and neither reloads it nor restores deleted items, so it belongs
// after a menu update for the client's type. Without a client or a menu it does nothing.
void UpdateMenusForTradeAllocation(const G_CURRENCY* client) {
    if (client == nullptr || g_ModuleMenu == nullptr) return;
    // The multiple-trade allocation is taken as complete in this build (no allocation is stored): the client's
    // work menus are enabled as the allocation allows.
    for (const char* top : {"Reports", "Data Entry", "Administration"}) SetPopupEnabled(g_ModuleMenu, top, true);
    for (std::uint32_t command : {11848u, 11841u, 20002u, 40007u, 11844u, 20507u, 20510u, 30000u, 39998u, 11845u, 20401u})
        EnableMenuCommand(command);
    // The general enabling above does not reach the deferred tax popups; they follow the charity
    // rule, and the conversion rate below has its own test.
    UpdateDeferredTaxMenus(FindCT600SubMenu(g_ModuleMenu, "Edit"), FindCT600SubMenu(g_ModuleMenu, "Reports"));
    EnableMenuCommand(20517);
    EnableMenuCommand(29015);
    UpdateConversionRateMenuItem();
    for (std::uint32_t command : {20519u, 20516u, 20518u}) EnableMenuCommand(command);
    // Must follow the loop above, which enables 20518 for everyone; this greys it again for a
    // charity. In the reverse order the charity rule would be lost.
    UpdateEditBusinessTaxAccountsMenuItem();
    SetPopupEnabled(FindCT600SubMenu(g_ModuleMenu, "Edit"), "Legacy Data Entry", true);
}

void LaunchHostMenuCommand(int command) { CMainMenu::Invoke(wp_getparentwindow(), command, g_HostContext); }
