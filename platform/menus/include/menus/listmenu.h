// The list menu: a titled list of rows (columns separated by tab characters) under heading lines, with buttons.
// The caller fills an MP_MENU, opens it with _open_menu2 and runs it with _MpProc until it answers 307.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Results of _MpProc.
constexpr int MP_CHOSEN = 300;     // a row was chosen: MP_MENU::selected names it
constexpr int MP_CLOSED = 307;     // the list was closed (Esc, Close)
constexpr int MP_NOROWS = 65534;   // there is no row at all
constexpr int MP_NOTOPEN = -1;     // the menu is not open

struct MP_BUTTON {
    std::string text;  // "&Change"
    int command = 0;   // 1 chooses the selected row, 2 closes the list; any other is answered as it is
};

struct MP_ROW {
    std::string text;           // columns separated by '\t'
    long data = 0;              // the caller's value for the row
    std::vector<char> record;   // the caller's record behind the row, when it keeps one
};

struct MP_MENU {
    std::string title;
    std::vector<std::string> headings;  // heading lines
    std::vector<int> tab_stops;
    int width = 0;
    unsigned flags = 0;
    int page_rows = 0;
    std::vector<MP_BUTTON> buttons;
    // The rows: either given once, or filled by the caller's function each time the list is shown (so that the
    // list shows changed figures when a chosen row's screen returns to the loop).
    std::vector<MP_ROW> rows;
    std::function<void(std::vector<MP_ROW>& rows)> fill;
    // Set by the menu.
    int selected = 0;  // the row chosen or under the cursor (0-based)
    bool open = false;
};

int _open_menu2(MP_MENU* menu);
// Runs the menu until the person chooses a row (300), closes it (307) or pushes another button (its command).
// With no rows it answers 65534 at once.
int _MpProc(MP_MENU* menu, int mode);
void _MpClose(MP_MENU* menu);
// The row chosen last, or null.
const MP_ROW* _MpSelectedRow(const MP_MENU* menu);
