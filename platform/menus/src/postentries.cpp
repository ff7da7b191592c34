/*
 * Builds a temporary list menu with one row per posting entry, runs it once and answers the entry
 * number kept in the chosen row's data.
 */
#include "menus/postentries.h"

#include <string>

#include "menus/listmenu.h"

int ap_list_post_entries(long /*clientNo*/, const char* /*chartCode*/, int /*mode*/, int /*reserved*/, long* chosen,
                         const std::vector<AP_POST_ENTRY_SELECTION>& entries) {
    if (chosen != nullptr) *chosen = 0;
    MP_MENU menu;
    menu.title = "Select Posting Entry";
    menu.headings = {"Entry\tCurrent"};
    menu.buttons = {{"&Select", 1}, {"&Close", 2}};
    int start = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        menu.rows.push_back({std::to_string(entries[i].entry) + "\t" + (entries[i].selected ? "*" : ""),
                             entries[i].entry, {}});
        if (entries[i].selected) start = static_cast<int>(i);
    }
    _open_menu2(&menu);
    // This must follow _open_menu2, which resets the cursor to 0. With several entries marked
    // selected, start is the last of them.
    menu.selected = start;
    const int answer = _MpProc(&menu, 0);
    const MP_ROW* row = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    // Closing leaves the rows in place, so row stays valid until menu goes out of scope.
    _MpClose(&menu);
    if (row == nullptr) return 1;
    if (chosen != nullptr) *chosen = row->data;
    return 0;
}
