// The PDF renderer of the page model: A4 pages (landscape after rp_orientation(1)), the text of each cell in
// DejaVu Sans Mono at its character position, rules drawn as lines, attribute 2 in bold.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "rp_cairo.h"
#include "rp_internal.h"

namespace {

constexpr double kA4Short = 595.276;  // points
constexpr double kA4Long = 841.89;
constexpr double kAdvance = 0.6021;   // advance of one DejaVu Sans Mono character, in ems
constexpr double kLeading = 1.2;      // line height, in ems
constexpr const char* kFont = "DejaVu Sans Mono";

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A part of a cell made only of rule characters: 1 single, 2 double, 0 none.
int RuleStyle(const std::u32string& part) {
    if (part.empty()) return 0;
    if (std::all_of(part.begin(), part.end(), [](char32_t c) { return c == U'\u2500'; })) return 1;
    if (std::all_of(part.begin(), part.end(), [](char32_t c) { return c == U'\u2550'; })) return 2;
    return 0;
}

// The widest line (in characters) and the most rows a page holds, so that one font size fits every page.
void Measure(const RpReport& report, int* columns, int* rows) {
    *columns = 80;
    *rows = 1;
    for (const RpPage& page : report.pages) {
        int pageRows = 0;
        for (const auto* part : {&page.header, &page.body, &page.footer})
            for (const RpLine& line : *part)
                for (const std::string& row : rp_renderline(line)) {
                    ++pageRows;
                    *columns = std::max(*columns, static_cast<int>(rp::Decode(row).size()));
                }
        *rows = std::max(*rows, pageRows);
    }
}

void DrawCell(const rp::CairoCalls& c, cairo_t* cr, const RpCell& cell, double x0, double top, double size) {
    const double charWidth = size * kAdvance;
    const double lineHeight = size * kLeading;
    std::size_t from = 0;
    for (int r = 0;; ++r) {
        const std::size_t nl = cell.text.find('\n', from);
        const std::string bytes = cell.text.substr(from, nl == std::string::npos ? nl : nl - from);
        std::u32string part = rp::Decode(bytes);
        // As in the plain text: a right-justified text gives up leading blanks down to its column's width.
        if (cell.justification == 2 && static_cast<int>(part.size()) > cell.width) {
            std::size_t blanks = 0;
            while (blanks < part.size() && part[blanks] == U' ' && static_cast<int>(part.size() - blanks) > cell.width)
                ++blanks;
            part.erase(0, blanks);
        }
        const int len = static_cast<int>(part.size());
        int start = cell.position;
        if (len <= cell.width) {
            if (cell.justification == 2) start = cell.position + cell.width - len;
            else if (cell.justification == 4) start = cell.position + (cell.width - len) / 2;
        }
        const double x = x0 + start * charWidth;
        const double baseline = top + r * lineHeight + size;
        const int rule = RuleStyle(part);
        if (rule != 0) {
            const double mid = top + r * lineHeight + lineHeight / 2;
            c.cairo_set_line_width(cr, size / 12);
            for (int k = 0; k < rule; ++k) {
                const double y = rule == 1 ? mid : mid - size / 8 + k * size / 4;
                c.cairo_move_to(cr, x, y);
                c.cairo_line_to(cr, x + len * charWidth, y);
            }
            c.cairo_stroke(cr);
        } else if (!bytes.empty()) {
            c.cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                                   cell.attribute == 2 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            c.cairo_set_font_size(cr, size);
            c.cairo_move_to(cr, x, baseline);
            c.cairo_show_text(cr, rp::Encode(part).c_str());
        }
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    if (cell.boxed) {
        // The frame of a form's box: around its width and every row of its text.
        const int rows = 1 + static_cast<int>(std::count(cell.text.begin(), cell.text.end(), '\n'));
        c.cairo_set_line_width(cr, size / 14);
        c.cairo_rectangle(cr, x0 + cell.position * charWidth - charWidth / 4, top,
                        (cell.width + 0.5) * charWidth, rows * lineHeight);
        c.cairo_stroke(cr);
        if (!cell.caption.empty()) {
            // The caption in small print just above the frame.
            c.cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            c.cairo_set_font_size(cr, size * 0.55);
            c.cairo_move_to(cr, x0 + cell.position * charWidth, top - size * 0.1);
            c.cairo_show_text(cr, cell.caption.c_str());
        }
    }
}

// cairo and fontconfig keep their font caches for the life of the process; they are given back at its end.
void ReleaseFontCaches() {
    const rp::CairoCalls* c = rp::Cairo(nullptr);
    if (c == nullptr) return;
    c->cairo_debug_reset_static_data();
    c->FcFini();
}

}  // namespace

bool rp_renderpdf(const RpReport& report, std::string* pdf) {
    pdf->clear();
    const rp::CairoCalls* loaded = rp::Cairo(nullptr);
    if (loaded == nullptr) return false;
    const rp::CairoCalls& c = *loaded;
    static const bool registered = std::atexit(&ReleaseFontCaches) == 0;
    (void)registered;
    const double width = report.landscape ? kA4Long : kA4Short;
    const double height = report.landscape ? kA4Short : kA4Long;
    cairo_surface_t* surface = c.cairo_pdf_surface_create_for_stream(&Collect, pdf, width, height);
    if (c.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        c.cairo_surface_destroy(surface);
        return false;
    }
    if (!report.title.empty()) c.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, report.title.c_str());
    cairo_t* cr = c.cairo_create(surface);
    int columns = 0;
    int rows = 0;
    Measure(report, &columns, &rows);
    const RP_MARGINS& m = report.margins;
    const double usableWidth = std::max(72.0, width - m.left - m.right);
    const double usableHeight = std::max(72.0, height - m.top - m.bottom);
    const double size = std::min({10.0, usableWidth / (kAdvance * std::max(columns, 1)),
                                  usableHeight / (kLeading * std::max(rows, 1))});
    c.cairo_set_source_rgb(cr, 0, 0, 0);
    const std::vector<RpPage> blank(1);
    for (const RpPage& page : report.pages.empty() ? blank : report.pages) {
        double top = m.top;
        for (const auto* part : {&page.header, &page.body, &page.footer})
            for (const RpLine& line : *part) {
                for (const RpCell& cell : line.cells) DrawCell(c, cr, cell, m.left, top, size);
                top += static_cast<double>(rp_renderline(line).size()) * size * kLeading;
            }
        c.cairo_show_page(cr);
    }
    const bool drawn = c.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    c.cairo_destroy(cr);
    c.cairo_surface_finish(surface);
    const bool ok = drawn && c.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    c.cairo_surface_destroy(surface);
    if (!ok) pdf->clear();
    return ok;
}
