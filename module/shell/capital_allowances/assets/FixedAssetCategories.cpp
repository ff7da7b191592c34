// The asset categories of the fixed asset register: the client's group-accounts table (set up when the client is
// loaded), a category found in it, its description and the picker over it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bustaxaccounts/ChartAccounts.h"
#include "menus/listmenu.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"

std::vector<AssetCategoryRow> AssetCategoryTable() {
    std::vector<AssetCategoryRow> rows;
    // Every account of the fixed-asset additions group is a category, whatever its number (a chart numbers its
    // accounts up to 999999, as the practice file's asset groups are): the table ends at its end mark, the row of
    // no account.
    for (const BT_GROUP_ACCOUNT_ROW& row : CBusinessTaxAccounts::GetGroupAccounts()) {
        if (row.account == 0) break;
        rows.push_back({static_cast<long>(row.group), static_cast<long>(row.second)});
    }
    // The look-ups walk the table in the order of the categories.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AssetCategoryRow& a, const AssetCategoryRow& b) { return a.category < b.category; });
    return rows;
}

int FindCategoryRow(const std::vector<AssetCategoryRow>& table, long category, bool exact) {
    // Walks while the row is below the category; past the last row (the end mark) it steps back one.
    std::size_t row = 0;
    while (row < table.size() && table[row].category < category) ++row;
    if (row == table.size()) {
        if (row == 0) return -1;
        --row;
    }
    if (exact && table[row].category != category) return -1;
    return static_cast<int>(row);
}

int FindCategoryRow(long category, bool exact) { return FindCategoryRow(AssetCategoryTable(), category, exact); }

long SelectCategory(long current) {
    const std::vector<AssetCategoryRow> table = AssetCategoryTable();
    MP_MENU menu;
    menu.title = "Select Category";
    menu.headings = {"Category   Desc"};
    menu.width = 38;
    menu.page_rows = 13;
    for (std::size_t i = 0; i < table.size(); ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "%3.3ld     %s", table[i].category,
                      AssetCategoryDescription(table[i].category, table[i].second, 32).c_str());
        menu.rows.push_back({line, static_cast<long>(i), {}});
    }
    long chosen = -1;
    (void)_open_menu2(&menu);
    for (bool done = false; !done;) {
        const int row = FindCategoryRow(table, current, false);
        if (row >= 0) menu.selected = row;
        switch (_MpProc(&menu, 0)) {
            case MP_CHOSEN:
                if (const MP_ROW* r = _MpSelectedRow(&menu);
                    r != nullptr && r->data >= 0 && static_cast<std::size_t>(r->data) < table.size())
                    chosen = table[static_cast<std::size_t>(r->data)].category;
                done = true;
                break;
            case MP_CLOSED:
            case MP_NOROWS:  // a table without categories: nothing to choose
            case MP_NOTOPEN: done = true; break;
            default: break;
        }
    }
    _MpClose(&menu);
    return chosen;
}
