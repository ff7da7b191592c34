// Processing a tagged report: the build, the printed report (through the report writer) and the tagged document
// (XHTML with inline XBRL, written through libxml2's writer so that every text is escaped).
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "XBRLPageRefs.h"
#include "recordstore/kqerror.h"
#include "sharedtypes/dates.h"
#include "xbrl/XBRL.h"

namespace {

constexpr const char* kSource = "XBRLProcess.cpp";

// Flag word bit: the section starts on a new page.
constexpr unsigned kFlagNewPage = 1;

// The report context printing now, for the report writer's page callbacks.
CXBRLReportContext* g_Printing = nullptr;

int HeaderThunk() { return g_Printing != nullptr ? g_Printing->PrintPageHeader() : 0; }
int FooterThunk() { return g_Printing != nullptr ? g_Printing->PrintPageFooter() : 0; }

// Characters (code points) of a UTF-8 text.
int Width(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A printed line composed from cells at fixed positions.
class LineBuilder {
public:
    void Place(int position, int width, const std::string& text, bool right) {
        const int length = Width(text);
        int start = right ? position + width - length : position;
        // A cell never touches the one before it.
        if (used_ > 0 && start <= used_) start = used_ + 1;
        if (start < position && !right) start = position;
        if (start > used_) {
            line_ += std::string(static_cast<std::size_t>(start - used_), ' ');
            used_ = start;
        }
        line_ += text;
        used_ += length;
    }
    const std::string& Text() const { return line_; }

private:
    std::string line_;
    int used_ = 0;
};

void PrintText(const std::string& text) { static_cast<void>(rp_print("%s\n", text.c_str())); }

// Lines of a text broken at "\r" and "\n" ("\r\n" is one break).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    out.push_back(line);
    return out;
}

// The cell text of a row's column and whether it stands against the right edge.
std::string CellText(const CXBRLTableRow& row, int column, int width, const CXBRLReportContext* context,
                     bool* right) {
    std::string text;
    *right = false;
    for (const CXBRLDataValue* v : row.ValuesIn(column)) {
        if (v->GetRule() != 0) {
            text += Repeat(v->GetRule() == 2 ? "\u2550" : "\u2500", width);
            *right = true;
            continue;
        }
        text += v->GetPrintedText(context);
        *right = *right || v->IsRightJustified();
    }
    return text;
}

void PrintTable(const CXBRLTable& table, const CXBRLReportContext* context) {
    const auto& columns = table.GetColumns();
    std::vector<std::unique_ptr<CXBRLTableRow>> totals;
    if (const auto* totaling = dynamic_cast<const CXBRLTotalingTable*>(&table); totaling != nullptr)
        totals = totaling->MakeTotalRows();
    std::vector<const CXBRLTableRow*> rows;
    for (const auto& row : table.GetRows()) rows.push_back(row.get());
    for (const auto& row : totals) rows.push_back(row.get());

    // The columns stand where their widths and spacings put them, unless a text would reach the next text of its
    // line (a label longer than its column before its figure or note number): the column of that next text, and
    // those after it, then move right far enough to leave a blank between them in every line.
    const std::size_t n = columns.size();
    std::vector<int> widths;
    std::vector<int> base;
    int at = 0;
    for (const auto& c : columns) {
        at += static_cast<int>(c->GetSpacing());
        base.push_back(at);
        widths.push_back(c->GetWidth());
        at += c->GetWidth();
    }
    // Each line's texts (rules aside) with whether each stands against its column's right edge.
    struct Cell {
        int length = 0;
        bool right = false;
    };
    std::vector<std::vector<Cell>> lines;
    for (const CXBRLTableRow* row : rows) {
        std::vector<Cell> cells(n);
        for (std::size_t i = 0; i < n; ++i)
            for (const CXBRLDataValue* v : row->ValuesIn(static_cast<int>(i))) {
                if (v->GetRule() != 0) continue;
                cells[i].length += Width(v->GetPrintedText(context));
                cells[i].right = cells[i].right || v->IsRightJustified();
            }
        lines.push_back(std::move(cells));
    }
    std::vector<int> moved(n, 0);  // how far each column moves right, the moves before it included
    for (std::size_t pass = 0; pass <= n; ++pass) {
        bool changed = false;
        for (const std::vector<Cell>& cells : lines) {
            int end = -1;  // where the last text so far ends
            for (std::size_t j = 0; j < n; ++j) {
                if (cells[j].length == 0) continue;
                const int position = base[j] + moved[j];
                const int start = cells[j].right ? position + widths[j] - cells[j].length : position;
                if (end >= 0 && start <= end) {
                    const int by = end + 1 - start;
                    for (std::size_t k = j; k < n; ++k) moved[k] += by;
                    changed = true;
                }
                const int from = cells[j].right ? base[j] + moved[j] + widths[j] - cells[j].length : base[j] + moved[j];
                end = std::max(from + cells[j].length, base[j] + moved[j] + (cells[j].right ? widths[j] : 0));
            }
        }
        if (!changed) break;
    }
    std::vector<int> positions(n);
    for (std::size_t i = 0; i < n; ++i) positions[i] = base[i] + moved[i];
    if (table.HasBlankLineBeforeTable()) PrintText("");
    std::size_t headingLines = 0;
    for (const auto& c : columns) headingLines = std::max(headingLines, c->GetHeading().size());
    for (std::size_t line = 0; line < headingLines; ++line) {
        LineBuilder b;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto& heading = columns[i]->GetHeading();
            if (line >= heading.size()) continue;
            const std::string text = heading[line]->GetPrintedText(context);
            const int justify = columns[i]->GetHeadingJustify();
            const int width = widths[i];
            if (justify == 4) {
                const int pad = std::max(0, (width - Width(text)) / 2);
                b.Place(positions[i] + pad, width - pad, text, false);
            } else {
                b.Place(positions[i], width, text, justify == 2);
            }
        }
        PrintText(b.Text());
    }
    if (headingLines > 0 && table.HasBlankLineAfterHeadings()) PrintText("");
    auto printRow = [&](const CXBRLTableRow& row) {
        LineBuilder b;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            bool right = false;
            const std::string text = CellText(row, static_cast<int>(i), widths[i], context, &right);
            if (!text.empty()) b.Place(positions[i], widths[i], text, right);
        }
        PrintText(b.Text());
    };
    for (const CXBRLTableRow* row : rows) printRow(*row);
}

// The fragment being printed, to which the printing module's facts go.
CXBRLEmbededFragment* g_fragmentInPrint = nullptr;
struct FragmentInPrint {
    explicit FragmentInPrint(CXBRLEmbededFragment* fragment) {
        fragment->facts.clear();
        g_fragmentInPrint = fragment;
    }
    ~FragmentInPrint() { g_fragmentInPrint = nullptr; }
    FragmentInPrint(const FragmentInPrint&) = delete;
    FragmentInPrint& operator=(const FragmentInPrint&) = delete;
};

// The body lines printed since the position (page count, body lines of the last page then), as text.
struct PrintPosition {
    std::size_t pages = 0;
    std::size_t lines = 0;
};
PrintPosition CurrentPosition() {
    const RpReport& report = rp_currentreport();
    PrintPosition at;
    at.pages = report.pages.size();
    at.lines = report.pages.empty() ? 0 : report.pages.back().body.size();
    return at;
}
std::vector<std::string> PrintedSince(const PrintPosition& from) {
    std::vector<std::string> out;
    const RpReport& report = rp_currentreport();
    for (std::size_t p = from.pages == 0 ? 0 : from.pages - 1; p < report.pages.size(); ++p) {
        const auto& body = report.pages[p].body;
        const std::size_t first = from.pages != 0 && p == from.pages - 1 ? from.lines : 0;
        for (std::size_t l = first; l < body.size(); ++l)
            for (const std::string& row : rp_renderline(body[l])) out.push_back(row);
    }
    return out;
}

}  // namespace

bool XBRLTagFragmentFigure(const std::string& element, const std::string& contextId, double value,
                           const std::string& shown, const std::string& line) {
    if (g_fragmentInPrint == nullptr || element.empty() || contextId.empty() || shown.empty()) return false;
    g_fragmentInPrint->facts.push_back(CXBRLFragmentFact{element, contextId, value, shown, line});
    return true;
}

// ---- Header callback ----------------------------------------------------------------------------------------

void CHeaderCallback::Prep(int reportType, const PMCO_INT_REF& client, long start, long end, bool firstPage, bool,
                           bool, bool contents) {
    report_type_ = reportType;
    client_ = client;
    start_ = start;
    end_ = end;
    first_page_ = firstPage;
    contents_ = contents;
}

namespace {
// "dd/mm/yyyy"; empty for no date.
std::string PrintedDate(long day) {
    if (day == 0) return {};
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[40];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}
}  // namespace

int CHeaderCallback::Header() {
    const std::string from = PrintedDate(start_);
    const std::string to = PrintedDate(end_);
    if (!from.empty() || !to.empty()) PrintText("Period from " + from + " to " + to);
    if (contents_) PrintText("Contents");
    PrintText("");
    return 0;
}

int CHeaderCallback::FooterContinued(bool continuing) {
    PrintText("");
    if (continuing) PrintText("continued ...");
    return 0;
}

// ---- Process ------------------------------------------------------------------------------------------------

bool CXBRLReport::Process(RP_INIT_t* block) {
    CXBRLReportContext* context = GetContext();
    if (context == nullptr) {
        _exgen_error(0, "A tagged report has no report context", 0, kSource, __LINE__);
        return false;
    }
    context->rp_init_ = block;
    document_.clear();
    BuildSections();
    // A section's own build runs after those below it, so that a contents section sees the titles of the
    // sections it lists.
    for (CXBRLSection* s : top_) {
        std::function<void(CXBRLSection*)> build = [&](CXBRLSection* section) {
            for (CXBRLSection* sub : section->sub_sections_) build(sub);
            context->current_section_ = section;
            section->BuildContent(context);
        };
        build(s);
    }
    context->current_section_ = nullptr;
    Print(context);
    return Write(context);
}

void CXBRLReport::Print(CXBRLReportContext* context) {
    g_Printing = context;
    xbrlpagerefs::Begin();
    rp_setheader(&HeaderThunk);
    rp_setfooter(&FooterThunk, 0, 0);
    const std::uint16_t set = rp_columnset(0, std::vector<RP_COLUMN_ROW>{{1001, 160, 0, 0, 0, 1, 0, 0}, {}}.data(), 0, 0, 0);
    const std::uint16_t previous = rp_selectset(set);
    bool first = true;
    for (const CXBRLSection* constSection : GetSectionsInPrintOrder()) {
        auto* section = const_cast<CXBRLSection*>(constSection);
        if (!section->HasContent()) continue;
        if (!first && ((section->GetFlagWord() & kFlagNewPage) != 0 || section->StartsOnNewPage())) rp_throwpage();
        first = false;
        context->current_section_ = section;
        section->first_page_ = 0;
        section->continuing_ = true;
        for (const CXBRLSection::Block& b : section->GetBlocks()) {
            if (b.heading) {
                for (const std::string& line : SplitLines(b.heading->GetText())) PrintText(line);
            } else if (b.table) {
                PrintTable(*b.table, context);
            } else if (b.fragment) {
                rp_flushlb();
                const PrintPosition from = CurrentPosition();
                const FragmentInPrint inPrint(b.fragment.get());
                section->PrintEmbededFragment(b.fragment->name, context);
                // The lines the fragment ended (a line it left open prints with what follows).
                b.fragment->printed = PrintedSince(from);
                rp_selectset(set);
            }
            if (section->first_page_ == 0) section->first_page_ = rp_pageno();
        }
        PrintText("");
        section->continuing_ = false;
    }
    rp_throwpage();
    xbrlpagerefs::Resolve();
    context->current_section_ = nullptr;
    rp_selectset(previous);
    rp_destroyset(set, 0);
    rp_setheader(nullptr);
    rp_setfooter(nullptr, 0, 0);
    g_Printing = nullptr;
}
