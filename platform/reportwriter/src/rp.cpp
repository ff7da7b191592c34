// The report writer's page model: column sets, formatted printing, pages with their header and footer callbacks,
// buffered blocks.
#include "reportwriter/rp.h"
#include "reportwriter/rp_edit.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "helpers/kqerror.h"
#include "rp_internal.h"

namespace {

// Builds a report in memory as pages of lines, each line a set of cells placed by column. Printed
// text gathers in a pending line; ending that line sends it to the page header, the footer, a held
// block or the body, according to the current target and buffer depth. Placing a body line opens
// and closes pages as needed, and that is when the header and footer callbacks run. All of this
// works on the one State behind S(), so the order of calls matters: BeginReport, printing,
// EndReportPages, then AfterClose.
struct Column {
    int id = 0;
    int position = 0;
    int width = 0;
    int justification = 1;
};

// Columns lie side by side without gaps, and width is the sum of their widths.
struct ColumnSet {
    std::vector<Column> columns;
    int width = 0;
};

// Where finished lines go.
enum class Target { Body, Header, Footer };

// BeginReport renews just the parts that belong to one report; column sets, callbacks, page length
// and orientation carry over to the next one.
struct State {
    std::map<std::uint16_t, ColumnSet> sets;
    std::uint16_t next_handle = 1;
    // 0, or a handle that is no longer in sets, means the default set.
    std::uint16_t current_set = 0;

    RpReport report;
    // Borrowed from the caller from BeginReport until AfterClose, so the block has to outlive the
    // open report.
    RP_INIT_t* block = nullptr;
    bool page_open = false;     // the last page of report.pages is still being filled
    int next_page_number = 1;   // the number the next page started gets
    int last_report_last_page = 0;
    int page_length = 60;
    bool landscape = false;     // the orientation the next report opened takes

    RpLine pending;
    bool pending_used = false;
    int column = -1;            // current column id (-1: the set's first)
    // Belongs to a whole cell: the value in force when the cell gets its first text counts.
    int attribute = 0;
    bool heading = false;

    Target target = Target::Body;
    bool in_callback = false;
    // Blocks can nest; held lines are released when the depth returns to 0.
    int buffer_depth = 0;
    std::vector<RpLine> buffered;

    RP_PAGEFUNC header = nullptr;
    RP_PAGEFUNC footer = nullptr;
};

State& S() {
    static State s;
    return s;
}

const ColumnSet& DefaultSet() {
    // One column with id 0, 80 characters wide, so printing works before any set has been
    // selected.
    static const ColumnSet set{{Column{0, 0, 80, 1}}, 80};
    return set;
}

const ColumnSet& CurrentSet() {
    State& s = S();
    const auto it = s.sets.find(s.current_set);
    return it != s.sets.end() ? it->second : DefaultSet();
}

const Column* FindColumn(const ColumnSet& set, int id) {
    for (const Column& c : set.columns)
        if (c.id == id) return &c;
    return nullptr;
}

int CurrentColumnId() {
    State& s = S();
    const ColumnSet& set = CurrentSet();
    // A column id that the current set lacks falls back to the set's first column, without
    // changing s.column.
    if (s.column >= 0 && FindColumn(set, s.column) != nullptr) return s.column;
    return set.columns.empty() ? 0 : set.columns.front().id;
}

// The cell of the current column in the pending line, created when the line has none yet.
RpCell& CurrentCell() {
    State& s = S();
    const int id = CurrentColumnId();
    // Marked as used before any text arrives, so asking for a cell is enough to make
    // FlushPendingIfUsed end the line.
    s.pending_used = true;
    for (auto it = s.pending.cells.rbegin(); it != s.pending.cells.rend(); ++it)
        if (it->column == id) return *it;
    const ColumnSet& set = CurrentSet();
    const Column* c = FindColumn(set, id);
    RpCell cell;
    cell.column = id;
    // The layout is copied into the cell, so a later change or removal of the set does not move
    // text already printed.
    cell.position = c != nullptr ? c->position : 0;
    cell.width = c != nullptr ? c->width : set.width;
    cell.justification = c != nullptr ? c->justification : 1;
    cell.attribute = s.attribute;
    s.pending.cells.push_back(cell);
    return s.pending.cells.back();
}

void AppendText(const std::string& text) {
    if (text.empty()) return;
    RpCell& cell = CurrentCell();
    // A cell still without text takes the attribute in force now, not the one from when it was
    // created.
    if (cell.text.empty()) cell.attribute = S().attribute;
    cell.text += text;
}

void PlaceBodyLine(const RpLine& line);

// Callbacks print into the page's header or footer with their own column and attribute state.
void RunCallback(RP_PAGEFUNC func, Target target) {
    State& s = S();
    // A callback does not start another one, even if its own printing reaches a page boundary.
    if (func == nullptr || s.in_callback) return;
    const std::uint16_t set = s.current_set;
    const int column = s.column;
    const int attribute = s.attribute;
    const bool heading = s.heading;
    RpLine pending = std::move(s.pending);
    const bool used = s.pending_used;
    // The callback gets an empty line of its own; the half-filled body line waits in the local
    // copy and is put back at the end.
    s.pending = RpLine{};
    s.pending_used = false;
    s.column = -1;
    s.attribute = 0;
    s.in_callback = true;
    s.target = target;
    func();
    // Text that the callback left without a newline still goes to the header or footer, so this
    // must come before the target is set back to Body.
    if (s.pending_used) rp::EmitPending();
    s.target = Target::Body;
    s.in_callback = false;
    // The callback may have destroyed the set that was selected before it; the default set is used
    // then.
    s.current_set = s.sets.count(set) != 0 ? set : 0;
    s.column = column;
    s.attribute = attribute;
    s.heading = heading;
    s.pending = std::move(pending);
    s.pending_used = used;
}

void StartPage() {
    State& s = S();
    RpPage page;
    // The page takes the current number and the counter moves on, so a header that asks rp_pageno
    // gets this page's number.
    page.number = s.next_page_number++;
    s.report.pages.push_back(std::move(page));
    // The page is already in the report and open before the header runs, because EmitLine adds
    // header lines to the last page.
    s.page_open = true;
    RunCallback(s.header, Target::Header);
}

void EndPage() {
    State& s = S();
    if (!s.page_open) return;
    // The footer runs while the page is still open, so rp_pageno still gives this page's number
    // inside it.
    RunCallback(s.footer, Target::Footer);
    s.page_open = false;
}

void PlaceBodyLine(const RpLine& line) {
    State& s = S();
    if (s.page_open && static_cast<int>(s.report.pages.back().body.size()) >= s.page_length) EndPage();
    if (!s.page_open) StartPage();
    s.report.pages.back().body.push_back(line);
}

void EmitLine(RpLine line) {
    State& s = S();
    // The target is checked before the buffer, so header and footer lines go to their page even
    // while a body block is being held.
    switch (s.target) {
    case Target::Header:
        if (!s.report.pages.empty()) s.report.pages.back().header.push_back(std::move(line));
        return;
    case Target::Footer:
        if (!s.report.pages.empty()) s.report.pages.back().footer.push_back(std::move(line));
        return;
    case Target::Body:
        break;
    }
    // Held lines open no page; where they go is decided in rp_bufferoff, once their number is
    // known.
    if (s.buffer_depth > 0) {
        s.buffered.push_back(std::move(line));
        return;
    }
    PlaceBodyLine(line);
}

// One conversion of a C print string, e.g. "%-12.2lf": its text up to and with the conversion letter.
struct Conversion {
    // For "%-12.2lf" this is "%-12.2", with letter 'f', is_long true and length 8.
    std::string spec;
    char letter = 0;
    bool is_long = false;
    std::size_t length = 0;  // characters of the format used
};

Conversion ReadConversion(const char* p) {
    Conversion c;
    std::size_t i = 1;
    while (p[i] != '\0' && std::string("-+ #0").find(p[i]) != std::string::npos) ++i;
    while (p[i] >= '0' && p[i] <= '9') ++i;
    if (p[i] == '.') {
        ++i;
        while (p[i] >= '0' && p[i] <= '9') ++i;
    }
    std::string lengthMod;
    while (p[i] == 'l' || p[i] == 'h') lengthMod += p[i++];
    c.letter = p[i];
    c.is_long = !lengthMod.empty() && lengthMod[0] == 'l';
    // An unfinished conversion has no letter, and its length then stops before the terminating
    // null so that the caller does not step past it.
    c.length = c.letter != '\0' ? i + 1 : i;
    // The conversion without its length modifier; the argument is passed at its promoted type below.
    c.spec = std::string(p, p + (i - lengthMod.size()));
    return c;
}

// The argument of one conversion as a number of the kind it asks for.
long long AsSigned(const RpArg& a) {
    switch (a.kind) {
    case RpArg::Kind::Unsigned: return static_cast<long long>(a.natural);
    case RpArg::Kind::Real: return static_cast<long long>(a.real);
    default: return a.integer;
    }
}

double AsReal(const RpArg& a) {
    switch (a.kind) {
    case RpArg::Kind::Unsigned: return static_cast<double>(a.natural);
    case RpArg::Kind::Signed: return static_cast<double>(a.integer);
    default: return a.real;
    }
}

std::string FormatOne(const Conversion& c, const RpArg& arg) {
    // Holds 511 characters and the terminator; snprintf cuts a longer number there.
    char buffer[512];
    const std::string spec = c.spec;
    switch (c.letter) {
    case 'd':
    case 'i':
        // The length modifier was removed from the spec and "lld" is added to match the long long
        // passed, so "%5d" and "%5ld" both become "%5lld".
        std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), AsSigned(arg));
        return buffer;
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        const unsigned long long v = arg.kind == RpArg::Kind::Unsigned ? arg.natural
                                                                       : static_cast<unsigned long long>(AsSigned(arg));
        std::snprintf(buffer, sizeof buffer, (spec + "ll" + c.letter).c_str(), v);
        return buffer;
    }
    case 'c': return std::string(1, static_cast<char>(AsSigned(arg)));
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        std::snprintf(buffer, sizeof buffer, (spec + c.letter).c_str(), AsReal(arg));
        return buffer;
    case 's': {
        const char* v = arg.text != nullptr ? arg.text : "";
        if (spec == "%") return v;
        // Width and precision count characters.
        return rp::FormatTextSpec(spec, v);
    }
    // An unknown letter is printed back as text without its length modifier, though rp_printargs
    // has by then taken a numeric argument for it.
    default:
        return spec + (c.letter != '\0' ? std::string(1, c.letter) : std::string());
    }
}

// The argument kind a conversion letter takes: text for "s", a number otherwise.
bool TakesText(char letter) { return letter == 's'; }

}  // namespace

namespace rp {

void EmitPending() {
    State& s = S();
    RpLine line = std::move(s.pending);
    line.heading = line.heading || s.heading;
    // The pending state is cleared before the line is handed on, since EmitLine may open a page
    // whose header callback saves and restores these same fields.
    s.pending = RpLine{};
    s.pending_used = false;
    // Each new line starts in the set's first column; the "\r" directive puts the old column back
    // itself.
    s.column = -1;
    EmitLine(std::move(line));
}

void FlushPendingIfUsed() {
    if (S().pending_used) EmitPending();
}

// The order matters: the unfinished line joins a held block, the block goes to the body, and then
// the last page gets its footer. A second call, as when rp_logicalclose is followed by rp_close,
// finds no open page and adds nothing unless more was printed in between.
void EndReportPages() {
    State& s = S();
    FlushPendingIfUsed();
    if (s.buffer_depth > 0) {
        // Setting the depth to 1 lets a single rp_bufferoff release the lines, however deeply the
        // blocks were nested.
        s.buffer_depth = 1;
        rp_bufferoff(0);
    }
    EndPage();
    // Without pages this is the number before the next one, which is 0 for an empty report that
    // would have started at 1.
    s.last_report_last_page = s.report.pages.empty() ? s.next_page_number - 1 : s.report.pages.back().number;
}

RP_INIT_t* Block() { return S().block; }

// The page counter is left alone, so a number given with rp_setpage before the report is opened
// holds for its first page.
void BeginReport(RP_INIT_t* block) {
    State& s = S();
    s.report = RpReport{};
    s.report.title = block != nullptr ? block->title : "";
    s.report.landscape = s.landscape;
    if (block != nullptr) s.report.margins = block->margins;
    s.block = block;
    s.page_open = false;
    s.pending = RpLine{};
    s.pending_used = false;
    s.column = -1;
    s.attribute = 0;
    s.heading = false;
    s.buffer_depth = 0;
    s.buffered.clear();
    s.target = Target::Body;
}

// The finished report stays readable through rp_currentreport until the next BeginReport; only the
// block is forgotten and page numbering restarts at 1.
void AfterClose() {
    State& s = S();
    s.block = nullptr;
    s.next_page_number = 1;
}

void ResetState() {
    // Handles are never reused, so that a handle kept from before a reset names no set afterwards.
    const std::uint16_t next = S().next_handle;
    S() = State{};
    S().next_handle = next;
}

}  // namespace rp

const RpReport& rp_currentreport() { return S().report; }
RpReport& rp_editreport() { return S().report; }

std::uint16_t rp_columnset(int, const RP_COLUMN_ROW* rows, int, int, int) {
    if (rows == nullptr) return 0;
    ColumnSet set;
    int position = 0;
    // The table carries no count and ends with a row whose fields are all zero, so the caller has
    // to supply that row.
    for (const RP_COLUMN_ROW* r = rows;; ++r) {
        RP_COLUMN_ROW row;
        std::memcpy(&row, r, sizeof row);
        if (row.id == 0 && row.width == 0 && row.flag == 0 && row.justification == 0 && row.kind == 0 &&
            row.style1 == 0 && row.style2 == 0 && row.reserved == 0)
            break;
        // Each column begins where the one before it ends: widths 10, 20 and 30 give positions 0,
        // 10 and 30 and a set width of 60.
        set.columns.push_back(Column{row.id, position, row.width, row.justification});
        position += row.width;
    }
    // A table with just the end row makes no set; the 0 returned selects the default set if it is
    // passed to rp_selectset.
    if (set.columns.empty()) return 0;
    set.width = position;
    State& s = S();
    // The search skips 0 and handles still in use, which matters once the 16-bit counter wraps:
    // after 65535 comes 0, which is passed over for 1 if that is free.
    std::uint16_t handle = s.next_handle;
    while (handle == 0 || s.sets.count(handle) != 0) ++handle;
    s.next_handle = static_cast<std::uint16_t>(handle + 1);
    s.sets[handle] = std::move(set);
    return handle;
}

// Returns the previous handle so that a caller can select it again afterwards. An unknown handle
// selects the default set. The pending line is not ended, so cells already in it keep the layout
// of the old set.
std::uint16_t rp_selectset(std::uint16_t handle) {
    State& s = S();
    const std::uint16_t previous = s.current_set;
    s.current_set = s.sets.count(handle) != 0 ? handle : 0;
    if (FindColumn(CurrentSet(), s.column) == nullptr) s.column = -1;
    return previous;
}

std::uint16_t rp_currentset() { return S().current_set; }

bool rp_setexists(std::uint16_t handle) { return handle != 0 && S().sets.count(handle) != 0; }

// Lines already printed are unaffected, since their cells hold their own position and width.
void rp_destroyset(std::uint16_t handle, int) {
    State& s = S();
    s.sets.erase(handle);
    if (s.current_set == handle) s.current_set = 0;
}

int rp_currentwidth() { return CurrentSet().width; }

// Walks the format and takes arguments in the order the directives ask for them. With "@%d\n" and
// the arguments 2 and 7 it moves to column 2, prints "7" and ends the line. The result is 0 for a
// null format or when an argument is missing or of the wrong kind; text before that directive has
// been printed by then. Surplus arguments are ignored.
int rp_printargs(const char* format, const RpArg* args, std::size_t count) {
    if (format == nullptr) return 0;
    State& s = S();
    std::size_t next = 0;
    std::string text;
    // Collected text belongs to the column and attribute in force while it was read, so it is
    // flushed before either of them changes or the line ends.
    auto flushText = [&] {
        AppendText(text);
        text.clear();
    };
    // The next argument, of the kind wanted; null (reported) when there is none or it is of another kind.
    auto take = [&](bool wantText, const char* directive) -> const RpArg* {
        const char* problem = nullptr;
        if (next >= count) problem = "has no argument for";
        else if ((args[next].kind == RpArg::Kind::Text) != wantText) problem = "has an argument of the wrong kind for";
        if (problem != nullptr) {
            _exgen_error(0, (std::string("The print string \"") + format + "\" " + problem + " \"" + directive + "\"").c_str(),
                         0, "rp.cpp", __LINE__);
            return nullptr;
        }
        return &args[next++];
    };
    for (const char* p = format; *p != '\0';) {
        if (*p == '@') {
            flushText();
            ++p;
            if (*p == '\0') break;  // an "@" that ends the print string takes nothing
            const RpArg* a = take(false, "@");
            if (a == nullptr) return 0;
            const int id = static_cast<int>(AsSigned(*a));
            // A column id that the set does not have leaves the current column as it was.
            if (FindColumn(CurrentSet(), id) != nullptr || (id == 0 && s.current_set == 0)) s.column = id;
        } else if (*p == '\n') {
            flushText();
            // Ends the line even if nothing was printed into it, which is how "\n" alone gives a
            // blank line.
            rp::EmitPending();
            ++p;
        } else if (*p == '\r') {
            // The next line, in the same column.
            flushText();
            // Kept aside because EmitPending sets the column back to -1.
            const int column = s.column;
            rp::EmitPending();
            s.column = column;
            ++p;
        } else if (*p == '%') {
            if (p[1] == '%') {
                text += '%';
                p += 2;
            } else if (p[1] == '@') {
                p += 2;  // takes no argument and prints nothing
            } else if (p[1] == 'a') {
                // Here "%a" sets the attribute for the text that follows; it is not C's
                // hexadecimal floating-point conversion.
                const RpArg* a = take(false, "%a");
                if (a == nullptr) {
                    flushText();
                    return 0;
                }
                flushText();
                s.attribute = static_cast<int>(AsSigned(*a));
                p += 2;
            } else if (p[1] == 'u' && p[2] == 'l' && p[3] == 'f') {
                // Takes two arguments, the amount and then the text of its format. It has to be
                // recognised before ReadConversion, which would read it as "%u" followed by the
                // letters "lf".
                const RpArg* amount = take(false, "%ulf");
                const RpArg* spec = amount != nullptr ? take(true, "%ulf") : nullptr;
                if (spec == nullptr) {
                    flushText();
                    return 0;
                }
                text += rp_formatamount(AsReal(*amount), spec->text);
                p += 4;
            } else {
                const Conversion c = ReadConversion(p);
                // A conversion cut off by the end of the string is printed as it stands, so "50%"
                // comes out unchanged and takes no argument.
                if (c.letter == '\0') {
                    text += p;
                    break;
                }
                const RpArg* a = take(TakesText(c.letter), std::string(p, c.length).c_str());
                if (a == nullptr) {
                    flushText();
                    return 0;
                }
                text += FormatOne(c, *a);
                p += c.length;
            }
        } else {
            text += *p++;
        }
    }
    flushText();
    return 1;
}

// Unlike "@", the id is stored unchecked; CurrentColumnId falls back to the first column when
// something is printed and the set lacks it.
void rp_gotocolumn(int column) { S().column = column; }

void rp_printIBM(int style, int, int) {
    RpCell& cell = CurrentCell();
    const char* rule = style == 2 ? "\u2550" : "\u2500";
    std::string line;
    // One rule character for each character of the cell's width, so a column of 10 gets ten of
    // them, though each takes several bytes in UTF-8.
    for (int i = 0; i < cell.width; ++i) line += rule;
    cell.text += line;
}

// Ends the line whether or not it holds anything, so on an empty line it gives a blank one.
void rp_flushlb() {
    S().pending_used = true;
    rp::EmitPending();
}

void rp_lines(int n) {
    if (n <= 0) return;
    // When the blank lines would use up the page, a page throw replaces them: with 5 lines left, 5
    // or more end the page and 4 are printed. None are carried over to the top of the next page.
    if (n >= rp_linesleft()) {
        rp_throwpage();
        return;
    }
    rp::FlushPendingIfUsed();
    for (int i = 0; i < n; ++i) EmitLine(RpLine{});
}

int rp_linesleft() {
    State& s = S();
    // With no page open, the next line will start a fresh one, so the full length is available.
    if (!s.page_open) return s.page_length;
    // Held lines count as used: a length of 60 with 50 body lines and 4 held leaves 6. The pending
    // line is not counted until it is ended.
    const int left = s.page_length - static_cast<int>(s.report.pages.back().body.size()) -
                     static_cast<int>(s.buffer_depth > 0 ? s.buffered.size() : 0);
    return left > 0 ? left : 0;
}

void rp_throwpage() {
    State& s = S();
    rp::FlushPendingIfUsed();
    // Inside a header or footer callback a page throw just ends the pending line, because the page
    // around it is still being built.
    if (s.target != Target::Body) return;
    if (s.buffer_depth > 0) {
        // A page throw inside a buffered block: what is held so far goes out first.
        std::vector<RpLine> lines = std::move(s.buffered);
        s.buffered.clear();
        for (const RpLine& l : lines) PlaceBodyLine(l);
    }
    // The next page opens when a line is placed on it, not here, so several throws in a row leave
    // no empty pages between.
    if (s.page_open && !s.report.pages.back().body.empty()) EndPage();
}

// Gives the lines a page of their own, with header and footer. They go straight into the body
// without a check against the page length, so the caller has to keep them within it.
void rp_printpage(const std::vector<RpLine>& body) {
    State& s = S();
    rp_throwpage();
    if (s.target != Target::Body) return;
    if (s.page_open) EndPage();
    StartPage();
    for (const RpLine& line : body) s.report.pages.back().body.push_back(line);
    EndPage();
}

int rp_pageno() {
    State& s = S();
    // Between pages this is the number the next page will get.
    return s.page_open ? s.report.pages.back().number : s.next_page_number;
}

void rp_setpage(int page) {
    State& s = S();
    if (s.page_open) s.report.pages.back().number = page;
    // With a page open, rp_setpage(5) renumbers it to 5 and the next becomes 6; with none open,
    // the next page is 5.
    s.next_page_number = s.page_open ? page + 1 : page;
}

int rp_lastreportlastpage() { return S().last_report_last_page; }

// Zero or a negative length restores the standard 60 lines.
void rp_setpagelength(int lines) { S().page_length = lines > 0 ? lines : 60; }

void rp_orientation(int landscape, int) {
    State& s = S();
    s.landscape = landscape == 1;
    // Applies to the whole open report, including pages already filled, and s.landscape passes it
    // on to reports opened later.
    s.report.landscape = s.landscape;
}

void rp_bufferon(int, int) {
    // The unfinished line was printed before the block began, so it is ended while the old depth
    // still applies.
    rp::FlushPendingIfUsed();
    ++S().buffer_depth;
}

void rp_bufferoff(int) {
    State& s = S();
    // The last line of the block is ended while buffering is still on, so that it is kept together
    // with the rest.
    rp::FlushPendingIfUsed();
    if (s.buffer_depth == 0) return;
    // Closing an inner block releases nothing; its lines stay with those of the outer one.
    if (--s.buffer_depth > 0) return;
    std::vector<RpLine> lines = std::move(s.buffered);
    s.buffered.clear();
    if (lines.empty()) return;
    // A block that does not fit in the rest of the page moves to the next one whole: with 55 of 60
    // lines used, 5 held lines stay and 6 move. A block longer than a page starts on a fresh page
    // and then runs on through PlaceBodyLine.
    if (s.page_open && !s.report.pages.back().body.empty() &&
        static_cast<int>(lines.size()) > s.page_length - static_cast<int>(s.report.pages.back().body.size()))
        EndPage();
    for (const RpLine& l : lines) PlaceBodyLine(l);
}

void rp_columnheadingon() {
    // EmitPending marks a line by the flag's value when the line ends, so a line begun earlier has
    // to be ended before the flag changes.
    rp::FlushPendingIfUsed();
    S().heading = true;
}

void rp_columnheadingoff() {
    rp::FlushPendingIfUsed();
    S().heading = false;
}

// The callback is looked up when a page starts, so a header set in mid-page first appears on the
// next page; null turns it off.
void rp_setheader(RP_PAGEFUNC header) { S().header = header; }
void rp_setfooter(RP_PAGEFUNC footer, int, int) { S().footer = footer; }
