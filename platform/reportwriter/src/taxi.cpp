/*
 * Loads form layouts from text files into a table keyed by handle, takes texts into their boxes
 * and prints pages as a grid of character cells. A file passes through SplitWords and ParseLine,
 * and a handle is given out only when every line parses. Callers fetch a box, which empties it,
 * and write through the copied TAXI_BOXDATA, whose layout and box_id lead back to the stored box.
 * Printing turns titles, texts, boxes, captions and foot into placed cells, sorts them into lines
 * and hands them to rp_printpage. The table, current handle, hook and quit flag are shared by all
 * calls.
 */
#include "reportwriter/taxi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "helpers/kqerror.h"
#include "reportwriter/rp.h"
#include "rp_internal.h"

namespace {

constexpr const char* kSource = "taxi.cpp";

// How a box shows the text written into it.
enum class BoxKind { Text, Money, Pounds, Date, Tick };

struct Box {
    TAXI_BOXDATA data{};
    int lines = 1;  // how many texts the box takes, one a line
    BoxKind kind = BoxKind::Text;
    // Tells a box given an empty text from one given none. Without it an empty first text would
    // not count as a used line.
    bool written = false;
    std::string text;   // the texts written, one a line, each cut to the box's width
    // Printing reads this one, so that a cut can be seen and the full text repeated under the
    // foot; taxi_boxtext returns the cut one.
    std::string whole;  // the same texts as they were written, uncut
    std::string caption;
    int caption_x = -1;  // the caption's column on the box's first line; -1: on the line above the box
    int caption_width = 0;
};

// A text of the page that belongs to no box: a section heading or a note of the form.
struct FreeText {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    bool bold = false;
    std::string text;
};

struct Page {
    std::string title;
    std::vector<std::uint16_t> callbacks;  // callback numbers of the page's box groups, in file order
};

struct Layout {
    std::string name;
    std::string foot;        // printed at the foot of every page with the page's number
    std::string foot_right;  // and this at the right of the same line
    // Ordered by box id, and printing follows that order, so boxes are printed and the hook is
    // called by rising id, not in file order.
    std::map<long, Box> boxes;
    // An entry here is what makes a page exist. Boxes, texts and callbacks create it too, so a
    // page needs no "page" line of its own.
    std::map<int, Page> pages;
    std::vector<FreeText> texts;
};

std::map<int, Layout>& Layouts() {
    static std::map<int, Layout> layouts;
    return layouts;
}

// Handles count up from 1 and are not reused after a layout is freed. 0 is left for a failed load
// and for no current layout.
int g_nextHandle = 1;
int g_current = 0;

// Bytes of the longest prefix of at most `chars` UTF-8 characters.
std::size_t CutToCharacters(const std::string& text, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < chars) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte that cannot start a character counts as one, so the loop still moves on, in step
        // with the way Decode counts it.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A character that runs past the end of the text is left out whole.
        if (i + len > text.size()) break;
        i += len;
        ++n;
    }
    return i;
}

}  // namespace

// The box hook and the quit flag of a print (a stopped print leaves the flag set until cleared).
namespace {
TAXI_FUNC g_taxi = nullptr;
// Set by taxi_printpage when the hook returns 1. Nothing in the printing code clears it, so a
// caller that wants to print again calls rp_clearuserquit.
int g_quit = 0;
}  // namespace

void taxi_setfunc(TAXI_FUNC func) { g_taxi = func; }
TAXI_FUNC taxi_getfunc() { return g_taxi; }
int rp_userquit() { return g_quit; }
void rp_setuserquit() { g_quit = 1; }
void rp_clearuserquit() { g_quit = 0; }

namespace {

// A word of a layout line: a bare word, or a text in double quotes (quoted set).
struct Word {
    std::string text;
    // Keeps a caption that reads "money" or "12" apart from the bare kind or number of the same
    // spelling.
    bool quoted = false;
};

// The words of a line up to a comment; false when a quote is left open.
bool SplitWords(const std::string& line, std::vector<Word>* words) {
    words->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A # starts a comment only at the start of a word: a#b stays one word, and a # inside
        // quotes belongs to the text.
        if (line[i] == '#') break;
        if (line[i] == '"') {
            // There is no escape for a quote inside a quoted text; the next quote always ends it.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            words->push_back({line.substr(i + 1, close - i - 1), true});
            i = close + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        words->push_back({line.substr(i, end - i), false});
        i = end;
    }
    return true;
}

// A bare whole number within [low, high].
bool Number(const Word& word, long low, long high, long* value) {
    // Signs are refused because only digits pass. The limit of nine digits keeps strtol in range
    // even where long has 32 bits, so the largest number accepted is 999999999.
    if (word.quoted || word.text.empty() || word.text.find_first_not_of("0123456789") != std::string::npos ||
        word.text.size() > 9)
        return false;
    *value = std::strtol(word.text.c_str(), nullptr, 10);
    return *value >= low && *value <= high;
}

bool Kind(const Word& word, BoxKind* kind) {
    if (word.quoted) return false;
    static const std::pair<const char*, BoxKind> kKinds[] = {{"money", BoxKind::Money},
                                                             {"pounds", BoxKind::Pounds},
                                                             {"date", BoxKind::Date},
                                                             {"tick", BoxKind::Tick}};
    for (const auto& [name, value] : kKinds)
        if (word.text == name) {
            *kind = value;
            return true;
        }
    return false;
}

// One box line's words after "box": ID PAGE X Y WIDTH [LINES] [KIND] ["CAPTION" [CX CWIDTH]].
bool ParseBox(const std::vector<Word>& w, Layout* layout) {
    // The optional parts are told apart by their form: a bare word starting with a digit is the
    // line count, another bare word the kind, a quoted one the caption. So box 7 1 40 5 10 2 money
    // "Total" is box 7 on page 1 at column 40, row 5, ten wide, with two money lines. A repeated
    // id fails the line.
    long id = 0, page = 0, x = 0, y = 0, width = 0;
    if (w.size() < 6 || !Number(w[1], 1, 0x7FFFFFFF, &id) || !Number(w[2], 0, 65535, &page) ||
        !Number(w[3], 0, 65535, &x) || !Number(w[4], 0, 65535, &y) || !Number(w[5], 1, 65535, &width) ||
        layout->boxes.count(id) != 0)
        return false;
    Box b;
    b.data.box_id = static_cast<std::uint32_t>(id);
    b.data.page = static_cast<std::uint16_t>(page);
    b.data.x = static_cast<std::uint16_t>(x);
    b.data.y = static_cast<std::uint16_t>(y);
    b.data.width = static_cast<std::uint16_t>(width);
    std::size_t at = 6;
    long lines = 0;
    // A bare word from SplitWords has at least one character, so text[0] can be read here.
    if (at < w.size() && !w[at].quoted && std::isdigit(static_cast<unsigned char>(w[at].text[0]))) {
        if (!Number(w[at], 1, 100, &lines)) return false;
        b.lines = static_cast<int>(lines);
        ++at;
    }
    if (at < w.size() && !w[at].quoted) {
        if (!Kind(w[at], &b.kind)) return false;
        ++at;
    }
    if (at < w.size()) {
        if (!w[at].quoted) return false;
        b.caption = w[at].text;
        ++at;
        if (at < w.size()) {
            long cx = 0, cw = 0;
            // The caption's column and width come as a pair and must end the line; one without the
            // other is refused.
            if (at + 2 != w.size() || !Number(w[at], 0, 65535, &cx) || !Number(w[at + 1], 1, 65535, &cw)) return false;
            b.caption_x = static_cast<int>(cx);
            b.caption_width = static_cast<int>(cw);
            at += 2;
        }
    }
    if (at != w.size()) return false;
    // Indexing creates the page when it is new and leaves an existing title and callbacks alone.
    layout->pages[static_cast<int>(page)];
    layout->boxes[id] = std::move(b);
    return true;
}

// Handles one line by its first word. Blank lines and comments pass, while an unknown word, a
// wrong count of words or a number out of range returns false, which makes the whole load fail.
bool ParseLine(const std::string& line, Layout* layout) {
    std::vector<Word> w;
    if (!SplitWords(line, &w)) return false;
    if (w.empty()) return true;
    const std::string& verb = w[0].text;
    long page = 0, number = 0, x = 0, y = 0, width = 0;
    if (w[0].quoted) return false;
    if (verb == "layout") {
        if (w.size() != 2) return false;
        layout->name = w[1].text;
        return true;
    }
    if (verb == "page") {
        if (w.size() < 2 || !Number(w[1], 1, 65535, &page)) return false;
        // The rest of the line, as written, is the page's title.
        const std::size_t after = line.find(w[1].text, line.find("page") + 4) + w[1].text.size();
        // The title comes from the raw line, not from the split words, so its inner blanks, quotes
        // and any # are kept. The line has still been through SplitWords, so a quote left open in
        // the title is refused.
        std::string title = line.substr(after);
        const std::size_t first = title.find_first_not_of(" \t");
        const std::size_t last = title.find_last_not_of(" \t\r");
        layout->pages[static_cast<int>(page)].title =
            first == std::string::npos ? "" : title.substr(first, last - first + 1);
        return true;
    }
    if (verb == "callback") {
        // The callback's number comes before the page, unlike the other lines, where the page
        // leads or follows the box id.
        if (w.size() != 3 || !Number(w[1], 0, 65535, &number) || !Number(w[2], 1, 65535, &page)) return false;
        layout->pages[static_cast<int>(page)].callbacks.push_back(static_cast<std::uint16_t>(number));
        return true;
    }
    if (verb == "box") return ParseBox(w, layout);
    if (verb == "foot") {
        if (w.size() < 2 || w.size() > 3 || !w[1].quoted || (w.size() == 3 && !w[2].quoted)) return false;
        // A later foot line replaces the earlier one, and its right-hand text with it.
        layout->foot = w[1].text;
        layout->foot_right = w.size() == 3 ? w[2].text : "";
        return true;
    }
    if (verb == "heading") {
        if (w.size() != 5 || !Number(w[1], 1, 65535, &page) || !Number(w[2], 0, 65535, &x) ||
            !Number(w[3], 0, 65535, &y) || !w[4].quoted)
            return false;
        // A heading gives no width in the file, so its own length in characters is used and it
        // stays on one row.
        layout->texts.push_back({static_cast<int>(page), static_cast<int>(x), static_cast<int>(y),
                                 static_cast<int>(rp::Decode(w[4].text).size()), true, w[4].text});
        layout->pages[static_cast<int>(page)];
        return true;
    }
    if (verb == "text") {
        if (w.size() != 6 || !Number(w[1], 1, 65535, &page) || !Number(w[2], 0, 65535, &x) ||
            !Number(w[3], 0, 65535, &y) || !Number(w[4], 1, 65535, &width) || !w[5].quoted)
            return false;
        layout->texts.push_back({static_cast<int>(page), static_cast<int>(x), static_cast<int>(y),
                                 static_cast<int>(width), false, w[5].text});
        layout->pages[static_cast<int>(page)];
        return true;
    }
    return false;
}

}  // namespace

// Returns the new handle, or 0 after reporting the error. Parsing fills a local layout, so a bad
// line leaves the table unchanged and uses up no handle.
int taxi_loadlayout(const char* path, int /*reserved*/) {
    std::ifstream in(path != nullptr ? path : "");
    if (!in) {
        _exgen_error(0, (std::string("Page layout could not be read: ") + (path != nullptr ? path : "")).c_str(), 0,
                     kSource, __LINE__);
        return 0;
    }
    Layout layout;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!ParseLine(line, &layout)) {
            _exgen_error(0, (std::string(path) + ":" + std::to_string(number) + ": not a layout line").c_str(), 0,
                         kSource, __LINE__);
            return 0;
        }
    }
    const int handle = g_nextHandle++;
    // The handle is written into every box before the layout moves into the table, because the
    // copies given out by taxi_getbox need it to find their way back.
    for (auto& [id, box] : layout.boxes) box.data.layout = static_cast<std::uint32_t>(handle);
    Layouts()[handle] = std::move(layout);
    return handle;
}

void taxi_freelayout(int layout) {
    Layouts().erase(layout);
    // Freeing the current layout leaves none current, so taxi_currentlayout does not return a
    // handle that is gone.
    if (g_current == layout) g_current = 0;
}

int taxi_currentlayout() { return g_current; }

// Returns 0 for a page that exists, even one without callbacks, and -1 for an unknown layout or
// page. A null list makes it a plain test for the page.
int taxi_pagecallbacks(int layout, int page, std::vector<std::uint16_t>* callbacks) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return -1;
    auto p = it->second.pages.find(page);
    if (p == it->second.pages.end()) return -1;
    if (callbacks != nullptr) *callbacks = p->second.callbacks;
    return 0;
}
// The handle is stored without a lookup; an unknown one shows up as a failed lookup in later
// calls.
void taxi_setcurrentlayout(int layout) { g_current = layout; }

// Fetching also resets the box: texts written before are dropped, even when box is null. Read them
// with taxi_boxtext, or test with taxi_boxwritten, if they are still needed.
int taxi_getbox(int layout, long box_id, int /*reserved*/, TAXI_BOXDATA* box) {
    auto it = Layouts().find(layout);
    const Box* found = nullptr;
    if (it != Layouts().end()) {
        auto b = it->second.boxes.find(box_id);
        if (b != it->second.boxes.end()) found = &b->second;
    }
    // When the box is unknown the caller's copy is blanked, so it does not keep the data of a box
    // fetched earlier.
    if (box != nullptr) *box = found != nullptr ? found->data : TAXI_BOXDATA{};
    if (found == nullptr) return -1;
    // A box fetched anew is filled anew.
    Box& fresh = it->second.boxes.find(box_id)->second;
    fresh.text.clear();
    fresh.whole.clear();
    fresh.written = false;
    return 0;
}

// Adds one more line to the box. It returns -1 and changes nothing when the box is unknown or
// already full, and a null text is added as an empty line.
int taxi_addboxtext(const TAXI_BOXDATA* box, const char* text) {
    if (box == nullptr) return -1;
    auto it = Layouts().find(static_cast<int>(box->layout));
    if (it == Layouts().end()) return -1;
    auto b = it->second.boxes.find(static_cast<long>(box->box_id));
    if (b == it->second.boxes.end()) return -1;
    Box& target = b->second;
    int used = 0;
    // Lines in use are the newlines plus one. In a two-line box the first text finds 0 used, the
    // second 1, and a third finds 2 and is refused.
    if (target.written) used = 1 + static_cast<int>(std::count(target.text.begin(), target.text.end(), '\n'));
    if (used >= target.lines) return -1;
    const std::string value = text != nullptr ? text : "";
    if (target.written) {
        target.text += '\n';
        target.whole += '\n';
    }
    // Only this copy is cut, at a character boundary, to the box's width; the other keeps the full
    // text for printing.
    target.text += value.substr(0, CutToCharacters(value, target.data.width));
    target.whole += value;
    target.written = true;
    return 0;
}

// 0 means the layout or box is unknown, since a loaded box has at least one line.
int taxi_boxlines(int layout, long box_id) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return 0;
    auto b = it->second.boxes.find(box_id);
    return b != it->second.boxes.end() ? b->second.lines : 0;
}

// Replaces everything in the box with one text, where taxi_addboxtext appends, so it does not fail
// on a full box.
int taxi_putboxtext(const TAXI_BOXDATA* box, const char* text) {
    if (box == nullptr) return -1;
    auto it = Layouts().find(static_cast<int>(box->layout));
    if (it == Layouts().end()) return -1;
    auto b = it->second.boxes.find(static_cast<long>(box->box_id));
    if (b == it->second.boxes.end()) return -1;
    const std::string value = text != nullptr ? text : "";
    b->second.text = value.substr(0, CutToCharacters(value, b->second.data.width));
    b->second.whole = value;
    b->second.written = true;
    return 0;
}

std::string taxi_boxtext(int layout, long box_id) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return {};
    auto b = it->second.boxes.find(box_id);
    return b != it->second.boxes.end() ? b->second.text : std::string();
}

bool taxi_boxwritten(int layout, long box_id) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return false;
    auto b = it->second.boxes.find(box_id);
    return b != it->second.boxes.end() && b->second.written;
}

// Changes headings and notes whose whole text equals from, and returns how many. The width stays
// as loaded, so a heading given a longer text wraps at the length of the old one.
int taxi_replacetext(int layout, const char* from, const char* to) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end() || from == nullptr || to == nullptr) return 0;
    int replaced = 0;
    for (FreeText& t : it->second.texts)
        if (t.text == from) {
            t.text = to;
            ++replaced;
        }
    return replaced;
}

// Empties the boxes for another filling. Their places, captions and kinds stay, as do texts
// changed by taxi_replacetext.
void taxi_clearboxes(int layout) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return;
    for (auto& [id, box] : it->second.boxes) {
        box.text.clear();
        box.whole.clear();
        box.written = false;
    }
}

namespace {

constexpr int kPageColumns = 96;  // characters across a facsimile page

// The text of an amount with thousands separators: pence kept (2) or to whole pounds (0); the text as written when
// it is not an amount.
std::string GroupedAmount(const std::string& text, int decimals) {
    if (text.empty()) return text;
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    // The number must take up the whole text, so "12 each" or an already grouped "1,234" is
    // returned as written.
    if (stop == text.c_str() || *stop != '\0') return text;
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.*f", decimals, value);
    std::string digits = plain;
    const bool negative = digits[0] == '-';
    // The minus is set aside while grouping; otherwise it would count as a digit and "-123" would
    // become "-,123".
    if (negative) digits.erase(0, 1);
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : digits.substr(point);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    std::string out = whole + fraction;
    // The minus returns only if some digit is not zero: -0.4 in whole pounds shows as 0, not -0.
    if (negative && out.find_first_not_of("0,.") != std::string::npos) out = "-" + out;
    return out;
}

// A text as a box of its kind shows it.
std::string Shown(const std::string& text, BoxKind kind) {
    switch (kind) {
    case BoxKind::Money: return GroupedAmount(text, 2);
    case BoxKind::Pounds: return GroupedAmount(text, 0);
    case BoxKind::Date: {
        std::string out = text;
        std::replace(out.begin(), out.end(), '/', ' ');
        return out;
    }
    // Any text ticks the box, "0" or "N" included; leave it empty for no tick.
    case BoxKind::Tick: return text.empty() ? text : "X";
    case BoxKind::Text: break;
    }
    return text;
}

// A text cut to `room` characters, its last one an ellipsis when anything was cut.
std::string Fitted(const std::string& text, int room) {
    const std::u32string chars = rp::Decode(text);
    if (static_cast<int>(chars.size()) <= room) return text;
    if (room <= 0) return {};
    // The ellipsis takes the last place, so the result is exactly room characters: "abcdefg" in 5
    // becomes "abcd" and the ellipsis.
    return rp::Encode(chars.substr(0, static_cast<std::size_t>(room - 1)) + U"\u2026");
}

// A text broken at blanks into rows of at most `room` characters; a word longer than the room is cut.
std::vector<std::string> Wrapped(const std::string& text, int room) {
    std::vector<std::string> rows;
    const std::u32string chars = rp::Decode(text);
    std::u32string row;
    std::size_t i = 0;
    while (i < chars.size()) {
        std::size_t end = chars.find(U' ', i);
        if (end == std::u32string::npos) end = chars.size();
        std::u32string word = chars.substr(i, end - i);
        i = end + 1;
        // A run of blanks yields empty words, which are skipped, so several blanks come out as
        // one.
        if (word.empty()) continue;
        // The 1 is the blank between the words. With room 7, "one two three" gives 3 + 1 + 3 = 7,
        // which fits, and then 7 + 1 + 5 = 13, which starts a new row.
        if (!row.empty() && static_cast<int>(row.size() + 1 + word.size()) > room) {
            rows.push_back(rp::Encode(row));
            row.clear();
        }
        if (!row.empty()) row += U' ';
        row += word;
        // This is reached only by a single word longer than the room, as the check above has
        // already moved it to a row of its own.
        if (static_cast<int>(row.size()) > room) {
            rows.push_back(Fitted(rp::Encode(row), room));
            row.clear();
        }
    }
    // An empty text still gives one empty row, so LastRow can subtract 1 from the count without
    // going below the text's own row.
    if (!row.empty() || rows.empty()) rows.push_back(rp::Encode(row));
    return rows;
}

struct Placed {
    int row;
    RpCell cell;
};

RpCell PlainCell(int x, int width, const std::string& text, bool bold) {
    RpCell cell;
    cell.position = x;
    cell.width = width;
    // Attribute 2 is what the PDF renderer draws in bold.
    cell.attribute = bold ? 2 : 0;
    cell.text = text;
    return cell;
}

// The first column after x that a cell of the row takes (the page's width when none does).
int NextTaken(const std::vector<Placed>& placed, int row, int x) {
    // Only cells starting to the right of x count, so the box or text at x itself does not limit
    // its own caption.
    int next = kPageColumns;
    for (const Placed& p : placed)
        if (p.row == row && p.cell.position > x) next = std::min(next, p.cell.position);
    return next;
}

// The last row any page of the layout takes, so that every page's foot stands on the same line.
int LastRow(const Layout& layout) {
    int last = 0;
    for (const auto& [id, box] : layout.boxes) {
        last = std::max(last, box.data.y + box.lines - 1);
        // Only a caption beside the box can reach below it by wrapping; one above the box takes a
        // single row.
        if (box.caption_x >= 0)
            last = std::max(last, box.data.y + static_cast<int>(Wrapped(box.caption, box.caption_width).size()) - 1);
    }
    for (const FreeText& t : layout.texts)
        last = std::max(last, t.y + static_cast<int>(Wrapped(t.text, t.width).size()) - 1);
    return last;
}

}  // namespace

// Collects the cells in any order with their row and sorts them at the end. Returns the number of
// boxes printed, which may be 0 for a page with only texts, or -1 when the layout or page is
// unknown.
int taxi_printpage(int layout, int page) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end()) return -1;
    const Layout& l = it->second;
    std::vector<Placed> placed;
    int printed = 0;
    const auto declared = l.pages.find(page);
    if (declared != l.pages.end() && !declared->second.title.empty())
        placed.push_back({0, PlainCell(0, static_cast<int>(rp::Decode(declared->second.title).size()),
                                       declared->second.title, true)});
    for (const FreeText& t : l.texts) {
        if (t.page != page) continue;
        int row = t.y;
        for (const std::string& part : Wrapped(t.text, t.width))
            placed.push_back({row++, PlainCell(t.x, t.width, part, t.bold)});
    }
    const TAXI_FUNC hook = taxi_getfunc();
    std::vector<std::string> inFull;  // texts cut to their box, printed whole under the page's foot
    // These point into the layout, as does l, so the hook called below must leave this layout
    // loaded.
    std::vector<const Box*> above;  // boxes whose caption goes on the line above, placed last
    for (const auto& [id, box] : l.boxes) {
        if (box.data.page != page) continue;
        // Each line of the box is a framed cell of its own, so that every text of the page stands on its line.
        std::size_t from = 0;
        // Every line of the box gets a frame, filled or not. Once the texts run out, from is npos
        // and the remaining cells stay empty.
        for (int r = 0; r < box.lines; ++r) {
            std::string text;
            if (from != std::string::npos && from <= box.whole.size()) {
                const std::size_t nl = box.whole.find('\n', from);
                text = box.whole.substr(from, nl == std::string::npos ? nl : nl - from);
                from = nl == std::string::npos ? nl : nl + 1;
            }
            const std::string shown = Shown(text, box.kind);
            RpCell cell = PlainCell(box.data.x, box.data.width, Fitted(shown, box.data.width), false);
            // Compared after the kind's formatting, so commas added to an amount can be what makes
            // it too long. The caption labels the full text; a box without one is called "Box".
            if (cell.text != shown) inFull.push_back((box.caption.empty() ? std::string("Box") : box.caption) + ": " + shown);
            cell.column = static_cast<int>(id);
            cell.boxed = true;
            // Amounts stand at the right of their box, so the digits of boxes in one column line
            // up.
            if (box.kind == BoxKind::Money || box.kind == BoxKind::Pounds) cell.justification = 2;
            placed.push_back({box.data.y + r, std::move(cell)});
        }
        if (box.caption_x >= 0) {
            int row = box.data.y;
            for (const std::string& part : Wrapped(box.caption, box.caption_width))
                placed.push_back({row++, PlainCell(box.caption_x, box.caption_width, part, false)});
        } else if (!box.caption.empty()) {
            above.push_back(&box);
        }
        ++printed;
        // The hook runs after the box's cells are made, so a text it writes into this box does not
        // show on this page, while one for a higher id does. A return of 1 ends the boxes but not
        // the page: captions, foot and the boxes so far are still printed.
        if (hook != nullptr && hook(static_cast<int>(id)) == 1) {
            rp_setuserquit();
            break;
        }
    }
    for (const Box* box : above) {
        const int row = box->data.y - 1;
        // A box on row 0 has no line above it, so its caption is left out.
        if (row < 0) continue;
        // Captions wait until here because the room depends on everything else in the row above,
        // including boxes with a higher id.
        int next = NextTaken(placed, row, box->data.x);
        // Captions not placed yet are missing from the search above, so neighbours on the same row
        // are checked by their own column.
        for (const Box* other : above)
            if (other->data.y == box->data.y && other->data.x > box->data.x) next = std::min<int>(next, other->data.x);
        // One column is kept free before the neighbour: a caption at 10 with the next cell at 30
        // has 19 characters.
        const int room = next - box->data.x - 1;
        placed.push_back({row, PlainCell(box->data.x, std::max(room, 0), Fitted(box->caption, room), false)});
    }
    // A page that exists but has no boxes is still printed, with its title, texts and foot.
    if (printed == 0 && declared == l.pages.end()) return -1;
    if (!l.foot.empty()) {
        // Two rows down leaves one blank row under the lowest content of any page.
        const int row = LastRow(l) + 2;
        placed.push_back({row, PlainCell(0, static_cast<int>(rp::Decode(l.foot).size()), l.foot, false)});
        const std::string number = "Page " + std::to_string(page);
        // The page number starts at column 45 of 96, which puts a single-digit "Page 1" in the
        // middle.
        placed.push_back({row, PlainCell(kPageColumns / 2 - 3, static_cast<int>(number.size()), number, false)});
        // The right-hand text is printed only together with a left-hand one, as both hang on foot
        // being filled.
        if (!l.foot_right.empty()) {
            const int length = static_cast<int>(rp::Decode(l.foot_right).size());
            placed.push_back({row, PlainCell(kPageColumns - length, length, l.foot_right, false)});
        }
    }
    if (!inFull.empty()) {
        // Two rows below the foot's line, whether or not the layout has a foot.
        int row = LastRow(l) + 4;
        placed.push_back({row++, PlainCell(0, kPageColumns, "In full:", false)});
        for (const std::string& text : inFull)
            for (const std::string& part : Wrapped(text, kPageColumns)) placed.push_back({row++, PlainCell(0, kPageColumns, part, false)});
    }
    std::vector<RpLine> lines;
    for (Placed& p : placed) {
        // Rows that no cell takes become lines without cells, which rp_renderline turns into blank
        // rows, so row numbers hold down the page.
        if (lines.size() <= static_cast<std::size_t>(p.row)) lines.resize(static_cast<std::size_t>(p.row) + 1);
        lines[static_cast<std::size_t>(p.row)].cells.push_back(std::move(p.cell));
    }
    // Cells were placed by kind, not by column. The stable sort puts them left to right and keeps
    // the placing order for equal columns, where the later cell is written over the earlier.
    for (RpLine& line : lines)
        std::stable_sort(line.cells.begin(), line.cells.end(),
                         [](const RpCell& a, const RpCell& b) { return a.position < b.position; });
    rp_printpage(lines);
    return printed;
}

// Returns the highest page number, not how many pages there are: pages 1 and 4 give 4. A caller
// looping up to it meets the gaps, for which taxi_printpage returns -1.
int taxi_pagecount(int layout) {
    auto it = Layouts().find(layout);
    if (it == Layouts().end() || it->second.pages.empty()) return 0;
    return it->second.pages.rbegin()->first;
}
