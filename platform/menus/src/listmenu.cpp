/*
 * Runs a list menu on actions taken from the user agent. _open_menu2 marks the menu open, puts the
 * cursor on the first row and notes the rows in the transcript; _MpProc then refills the rows,
 * hands the agent a plain-text view and turns its action into a result code. The row passes back
 * through MP_MENU::selected, which _MpSelectedRow reads. _MpProc needs an opened menu, and a
 * choice leaves it open, so the caller can run it again before _MpClose.
 */
#include "menus/listmenu.h"

#include <cctype>

#include "useragent/useragent.h"

namespace {

// Runs of tabs and spaces become one space and those at either end go, so "12\t\t* " becomes "12
// *". Starting with blank true is what drops the leading ones.
std::string Plain(const std::string& row) {
    std::string out;
    bool blank = true;
    for (char c : row) {
        const bool space = c == '\t' || std::isspace(static_cast<unsigned char>(c));
        if (space) {
            if (!blank) out += ' ';
            blank = true;
        } else {
            out += c;
            blank = false;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The row keyed: "#N" (from 1) or text contained in the row; -1 when none.
int FindRow(const MP_MENU& m, const std::string& keyed) {
    // A key of the form "#N" is settled by number alone: "#3" gives index 2, while "#0" or a
    // number past the last row gives -1 without a search by text.
    if (keyed.size() > 1 && keyed[0] == '#') {
        try {
            const int n = std::stoi(keyed.substr(1));
            if (n >= 1 && static_cast<size_t>(n) <= m.rows.size()) return n - 1;
        } catch (...) {
        }
        return -1;
    }
    // Key and rows are flattened and lowered alike, so case and column gaps do not matter. The
    // first row containing the text wins: "12" finds a row "112" that stands before it.
    const std::string want = Lower(Plain(keyed));
    for (size_t i = 0; i < m.rows.size(); ++i)
        if (Lower(Plain(m.rows[i].text)).find(want) != std::string::npos) return static_cast<int>(i);
    return -1;
}

ua::ListMenuView View(const MP_MENU& m) {
    ua::ListMenuView v;
    v.title = m.title;
    for (const auto& h : m.headings) v.headings.push_back(Plain(h));
    for (const auto& r : m.rows) v.rows.push_back(Plain(r.text));
    v.selected = m.selected;
    for (const auto& b : m.buttons) v.buttons.push_back(ua::DisplayText(b.text));
    return v;
}

void Refill(MP_MENU* m) {
    if (m->fill) {
        m->rows.clear();
        m->fill(m->rows);
    }
    // A refill may shorten the list: a cursor on index 4 with three rows left moves to 2. An empty
    // list gives -1 here, which the next check lifts to 0.
    if (m->selected >= static_cast<int>(m->rows.size())) m->selected = static_cast<int>(m->rows.size()) - 1;
    if (m->selected < 0) m->selected = 0;
}

int Button(MP_MENU* m, int command) {
    if (command == 1) return m->rows.empty() ? MP_NOROWS : MP_CHOSEN;
    if (command == 2) return MP_CLOSED;
    return command;
}

}  // namespace

int _open_menu2(MP_MENU* menu) {
    if (menu == nullptr) return -1;
    menu->open = true;
    menu->selected = 0;
    Refill(menu);
    std::string text = "list menu \"" + menu->title + "\" opened";
    for (const auto& r : menu->rows) text += "\n  " + Plain(r.text);
    ua::Agent().transcript().Add(ua::EntryKind::FormOpened, text);
    return 0;
}

int _MpProc(MP_MENU* menu, int) {
    if (menu == nullptr || !menu->open) return MP_NOTOPEN;
    Refill(menu);
    if (menu->rows.empty()) return MP_NOROWS;
    for (;;) {
        ua::UserAgent& agent = ua::Agent();
        if (agent.Stopping()) return MP_CLOSED;
        const ua::Action a = agent.NextListAction(View(*menu));
        switch (a.verb) {
            case ua::Verb::Choose:
            case ua::Verb::Select:
            case ua::Verb::DoubleClick: {
                const std::string& keyed = a.value.empty() ? a.target : a.value;
                const int row = FindRow(*menu, keyed);
                if (row < 0) {
                    agent.Fail(a, "list menu \"" + menu->title + "\" has no row \"" + keyed + "\"");
                    continue;
                }
                menu->selected = row;
                // Select only moves the cursor. The loop goes on, and a later Ok or Enter chooses
                // the row it left there.
                if (a.verb == ua::Verb::Select) continue;
                agent.transcript().Add(ua::EntryKind::Note, "list menu row chosen: " + Plain(menu->rows[static_cast<size_t>(row)].text));
                return MP_CHOSEN;
            }
            case ua::Verb::Ok:
                return MP_CHOSEN;
            case ua::Verb::Cancel:
                return MP_CLOSED;
            case ua::Verb::Stop:
                agent.RequestStop("stop at " + a.Where());
                return MP_CLOSED;
            case ua::Verb::Press:
                if (a.number == 0x1B) return MP_CLOSED;
                if (a.number == 0x0D) return MP_CHOSEN;
                agent.Fail(a, "key " + ua::KeyName(static_cast<unsigned>(a.number)) + " does nothing in a list menu");
                continue;
            case ua::Verb::Push: {
                for (const auto& b : menu->buttons)
                    if (ua::TextMatches(b.text, a.target)) return Button(menu, b.command);
                // The menu's own buttons are tried first, so one labelled Close answers with its
                // own command; without one, Close still ends the list.
                if (ua::TextMatches("Close", a.target)) return MP_CLOSED;
                agent.Fail(a, "list menu \"" + menu->title + "\" has no button \"" + a.target + "\"");
                continue;
            }
            default:
                agent.Fail(a, std::string("\"") + ua::VerbName(a.verb) + "\" cannot be done in list menu \"" +
                                  menu->title + "\"");
                continue;
        }
    }
}

void _MpClose(MP_MENU* menu) {
    if (menu == nullptr || !menu->open) return;
    menu->open = false;
    ua::Agent().transcript().Add(ua::EntryKind::FormClosed, "list menu \"" + menu->title + "\" closed");
}

const MP_ROW* _MpSelectedRow(const MP_MENU* menu) {
    // The pointer leads into the menu's own rows, so it holds only until they are refilled or the
    // menu is destroyed.
    if (menu == nullptr || menu->selected < 0 || static_cast<size_t>(menu->selected) >= menu->rows.size())
        return nullptr;
    return &menu->rows[static_cast<size_t>(menu->selected)];
}
