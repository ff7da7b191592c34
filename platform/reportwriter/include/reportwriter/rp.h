// The report writer's printed output: column sets, formatted lines laid into a page model (pages of lines, each
// line a row of cells at column positions with their print attributes), page numbers, page header and footer
// callbacks, buffered blocks that are kept on one page, the choice of output and the renderers that write the page
// model to a plain-text or an XHTML file.
//
// One report is open at a time (rp_openVV ... rp_close). Lines printed while no report is open still go to a page
// model (the "loose" report), so that helpers can be exercised alone; rp_openVV starts afresh.
//
// Print strings (rp_print): "@" takes an int column id and moves to that column of the selected set; "%a" takes
// an int attribute code (0 ends the attribute); "%ulf" takes a double and then a field spec (see
// rp_formatamount); the C conversions %s %d %i %u %c %x %f %lf %li %ld with flags, width and precision take their
// argument as in C; "%%" is a percent sign; "%@" takes no argument and prints nothing; "\n" ends the line. Text inserted through "%s" prints literally; a
// line feed inside such a text starts a second row of that cell (two-line column headings). Widths and positions
// count characters (UTF-8 code points), never bytes.
//
// Column positions: the columns of a set stand side by side in the order of its rows, each starting where the
// previous one ended. Justification 2 puts a cell's text against the column's right edge, 4 centres it, anything
// else starts it at the column's left edge. A cell longer than its column is written whole (it runs on to the
// right, or for right-justified text starts at the column's left edge), so nothing printed is lost; a
// right-justified text first gives up leading blanks down to the column's width.
//
// Output flags of the settings block (RP_INIT_t::output_flags):
//   0x0001 printer      the plain text is spooled to "Printer" in the output folder
//   0x0002 preview      the plain text is kept for the preview (rp_lastoutput) and shown through the UserAgent
//   0x0004 text file    the plain text is written to the block's output file
//   0x0008 show         the report shows its own progress (callers use rp_initshow instead of a status text)
//   0x0040 HTML         an XHTML file (one <pre> per page) is written to the block's output file; with 0x0004 too,
//                       the plain text goes beside it under the same name with ".txt"
//   0x0080 PDF          a PDF file (A4) is written to the block's output file; with 0x0004 too, the plain text goes
//                       beside it under the same name with ".txt"
// The printer's copy is a PDF under "Reports/Printer". Every file is written whole and then put in place, so a
// failed write leaves no half file.
// The output folder is "Reports" in the data folder (or the folder the host sets); a relative output file name is
// taken from there.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr std::uint16_t kRpOutputPrinter = 0x0001;
inline constexpr std::uint16_t kRpOutputPreview = 0x0002;
inline constexpr std::uint16_t kRpOutputTextFile = 0x0004;
inline constexpr std::uint16_t kRpOutputShow = 0x0008;
inline constexpr std::uint16_t kRpOutputHtml = 0x0040;
inline constexpr std::uint16_t kRpOutputPdf = 0x0080;
inline constexpr std::uint16_t kRpOutputKinds =
    kRpOutputPrinter | kRpOutputPreview | kRpOutputTextFile | kRpOutputHtml | kRpOutputPdf;

// Page margins in points (1/72 inch) of the printed output (PDF).
struct RP_MARGINS {
    int top = 36;
    int bottom = 36;
    int left = 36;
    int right = 36;
};

// The report writer's settings block of one report. In-memory only (it never goes to a file).
struct RP_INIT_t {
    char title[72];                 // the report's title (at most 71 bytes, cut at a character boundary)
    std::uint16_t font_group;       // font group number
    char font_group_name[40];       // font group name
    char ini_section[41];           // the KQ.INI section holding the font group ("" = none)
    std::uint32_t tracking_report_id;  // document tracker's report id (0: not tracked)
    PMCO_INT_REF tracking_client;   // client key the tracked document belongs to
    std::uint32_t tracking_flag;
    std::uint32_t date;             // a date (day number) the report takes as its period date
    std::uint32_t option_word;
    std::uint32_t output_word;
    std::uint16_t output_flags;     // see above
    char output_file[261];          // the output file (260 characters)
    RP_MARGINS margins;             // the person's margins (rp_selectoutput_withdefaultfilenames sets them)
};

#pragma pack(push, 1)
// One row of a column-set table (14 bytes); a table ends with an all-zero row.
struct RP_COLUMN_ROW {
    std::uint16_t id;       // column id (1000 + column number, or 0)
    std::uint16_t width;    // characters
    std::uint16_t flag;
    std::uint8_t style1;
    std::uint8_t style2;
    std::uint8_t justification;  // 1 left, 2 right, 4 centred
    std::uint8_t reserved;
    std::uint32_t kind;
};
#pragma pack(pop)
static_assert(sizeof(RP_COLUMN_ROW) == 14);

// ---- The page model -------------------------------------------------------------------------------------------

struct RpCell {
    int column = 0;       // column id
    int position = 0;     // first character position (0-based)
    int width = 0;        // column width in characters
    int justification = 1;
    int attribute = 0;    // attribute in force when the cell's text began
    std::string text;     // UTF-8; '\n' separates rows
    bool boxed = false;   // a box of a form: drawn with its frame in the PDF
    std::string caption;  // a form box's caption, drawn above its frame in the PDF
};

struct RpLine {
    std::vector<RpCell> cells;
    bool heading = false;  // printed between rp_columnheadingon and rp_columnheadingoff
};

struct RpPage {
    int number = 0;
    std::vector<RpLine> header;  // lines printed by the page-header callback
    std::vector<RpLine> body;
    std::vector<RpLine> footer;  // lines printed by the page-footer callback
};

struct RpReport {
    std::string title;
    bool landscape = false;  // rp_orientation(1)
    RP_MARGINS margins;      // of the PDF
    std::vector<RpPage> pages;
};

// The page model of the open report (or of the last one closed, until the next opens).
const RpReport& rp_currentreport();
// A line as plain text: the cells laid at their positions, trailing blanks dropped; one text per row.
std::vector<std::string> rp_renderline(const RpLine& line);
// The whole report as plain text: per page its header, body and footer lines; pages after the first are preceded
// by a form feed line ("\f").
std::string rp_rendertext(const RpReport& report);
// The whole report as a PDF document (A4, landscape when the report is): false when cairo could not draw it.
[[nodiscard]] bool rp_renderpdf(const RpReport& report, std::string* pdf);
// The whole report as an XHTML document: the title, then one <pre class="page"> per page, text escaped.
std::string rp_renderhtml(const RpReport& report);

// ---- Output selection -----------------------------------------------------------------------------------------

// The output folder: "Reports" in the data folder, unless another folder was set.
std::string rp_outputfolder();
// Sets the output folder (the host's --out); an empty path gives back "Reports" in the data folder.
void rp_setoutputfolder(const std::string& folder);
// Lets the person choose the output of a report ("Preview", "Text file", "HTML file", "PDF file", "Printer" or
// "Cancel"; unattended runs take the PDF with the text beside it without asking) and sets the block's output flags
// and, for a file, its output file: the default stem (a relative stem is taken in the output folder; an extension it
// has is dropped), or the title, with ".txt", ".html" or ".pdf". 1 when an output was chosen, 0 when cancelled (the block is then unchanged).
int rp_selectoutput(RP_INIT_t* block, const char* defaultStem);
// The session a report runs for: the staff member signed on and the KQ.INI section of their report-writer settings.
struct RP_SESSIONDATA {
    char staff[33];
    char user_section[64];
};
// The KQ.INI section of a staff member's report-writer settings: "RPUSER-<staff>" (blanks dropped, at most 32
// characters of the name), "RPUSER" for no staff member.
std::string rp_getusersection(const char* staff);
// The margins of a KQ.INI section: TOPMARGIN, BOTTOMMARGIN, LEFTMARGIN, RIGHTMARGIN in points. A setting that is
// missing keeps the default (36); one that is not a whole number from 0 to 144 is reported and keeps it too.
void rp_get_margins_from_ini(const char* section, RP_MARGINS* margins);
// The output of a report named `name` for the session: the block takes the margins of the session's user section,
// then the person chooses the output as with rp_selectoutput, the block's output file (when set) naming the default
// file. 1 when an output was chosen; 0 when cancelled or without a block or client key.
int rp_selectoutput_withdefaultfilenames(const char* name, const RP_SESSIONDATA* session, RP_INIT_t* block,
                                         int copies, int reserved1, int reserved2, const PMCO_INT_REF* client,
                                         int reserved3);

// The output of a report for iXBRL: notes the title, client and document tracker's report id for the next report
// opened. 1, or 0 when the title is empty or the client key names no client.
int rp_selectoutput_withdefaultfilenames_ixbrl(const char* title, const PMCO_INT_REF* client, std::uint32_t reportId);
// What the last rp_selectoutput_withdefaultfilenames_ixbrl noted.
struct RpIxbrlSelection {
    std::string title;
    PMCO_INT_REF client{};
    std::uint32_t report_id = 0;
};
const RpIxbrlSelection& rp_ixbrlselection();

// ---- A report -------------------------------------------------------------------------------------------------

// Opens a report with the settings block (kept by pointer until rp_close). 1, or 0 for a null block.
int rp_openVV(int mode, RP_INIT_t* block);
// Ends the report: ends its last page and writes the outputs its block asks for. 1 when every output was written
// (or none was asked for), 0 when a file could not be written (reported through the error functions).
int rp_close(int mode);
// The open report's tagged (iXBRL) document, UTF-8 XHTML: rp_close writes it whole in place of the page render when
// the block asks for HTML, and otherwise, when the block writes a text or PDF file, beside it under the same name
// with ".xhtml". Dropped at rp_openVV and after rp_close.
void rp_settaggeddocument(const std::string& xhtml);
// Ends the report's last page and notes its last page number without writing anything.
void rp_logicalclose();
// The plain text of the last report written for the preview or the printer.
const std::string& rp_lastoutput();
// Files written by rp_close, in order (tests and the host).
const std::vector<std::string>& rp_writtenfiles();
// Files rp_close could not write, each "PATH: REASON" (the system's), in order.
const std::vector<std::string>& rp_unwrittenfiles();
void rp_initshow();
bool rp_shown();

// Column sets: a handle (1 upwards), 0 for an empty table.
std::uint16_t rp_columnset(int reserved, const RP_COLUMN_ROW* rows, int reserved2, int reserved3, int mode);
// Makes the set current (0: none, printing then uses one column of 80) and returns the previous handle.
std::uint16_t rp_selectset(std::uint16_t handle);
std::uint16_t rp_currentset();
bool rp_setexists(std::uint16_t handle);
void rp_destroyset(std::uint16_t handle, int reserved);
// The width of the current set in characters.
int rp_currentwidth();

// One argument of rp_print, with its kind.
struct RpArg {
    enum class Kind { Signed, Unsigned, Real, Text };
    Kind kind = Kind::Signed;
    long long integer = 0;
    unsigned long long natural = 0;
    double real = 0;
    const char* text = nullptr;

    template <class T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    static RpArg From(T v) {
        RpArg a;
        if constexpr (std::is_enum_v<T>) {
            a.integer = static_cast<long long>(v);
        } else if constexpr (std::is_signed_v<T>) {
            a.integer = v;
        } else {
            a.kind = Kind::Unsigned;
            a.natural = v;
        }
        return a;
    }
    static RpArg From(double v) {
        RpArg a;
        a.kind = Kind::Real;
        a.real = v;
        return a;
    }
    static RpArg From(float v) { return From(static_cast<double>(v)); }
    static RpArg From(const char* v) {
        RpArg a;
        a.kind = Kind::Text;
        a.text = v;
        return a;
    }
    static RpArg From(std::nullptr_t) { return From(static_cast<const char*>(nullptr)); }
};

// Prints by a print string over its arguments (see the top of this file); "\r" ends the line and goes on in the
// same column on the next; an "@" that ends the print string takes no argument; an "@" naming a column the current
// set lacks leaves the position where it was. A directive without its argument, or with an argument of the wrong
// kind, is reported and ends the print there (0); 1 otherwise.
int rp_printargs(const char* format, const RpArg* args, std::size_t count);
template <class... A>
int rp_print(const char* format, A... args) {
    const RpArg list[] = {RpArg::From(args)..., RpArg{}};
    return rp_printargs(format, list, sizeof...(A));
}
void rp_gotocolumn(int column);
// A rule across the current column: 1 single ("─"), 2 double ("═").
void rp_printIBM(int style, int reserved, int reserved2);
// Ends the pending line (an empty line when nothing is pending).
void rp_flushlb();
// Feeds n empty lines; a feed that reaches the end of the page ends the page instead.
void rp_lines(int n);
int rp_linesleft();
void rp_throwpage();
// Adds a page laid out whole (a page of a form): the page being filled ends, the page gets these body lines as they
// are (the page length does not cut them) and its header and footer callbacks as any page does, and ends.
void rp_printpage(const std::vector<RpLine>& body);
// Page numbers: the current page's; the number the next report starts at; the last page of the last report.
int rp_pageno();
void rp_setpage(int page);
int rp_lastreportlastpage();
// Lines per page (body lines; header and footer come on top). 60 unless set.
void rp_setpagelength(int lines);
void rp_orientation(int landscape, int reserved);

void rp_bufferon(int reserved, int reserved2);
void rp_bufferoff(int reserved);
void rp_columnheadingon();
void rp_columnheadingoff();
// Page callbacks: the header is called when a page receives its first line, the footer when a page ends.
using RP_PAGEFUNC = int (*)();
void rp_setheader(RP_PAGEFUNC header);
void rp_setfooter(RP_PAGEFUNC footer, int reserved, int reserved2);

// Formats an amount by a field spec: blank-separated key:value pairs; le width, de decimals, ju ri|le, ne
// br (brackets) | ns (minus sign) | no (no mark), ze bl (blank) | ze (0) | ni ("NIL") | da ("-"), ro ne (round to
// the decimals) | no (cut), co ye (digit groups of three with ","), cs and dz are accepted and ignored.
std::string rp_formatamount(double amount, const char* spec);

// Forgets everything: sets, callbacks, the open report and the outputs (tests and the host between runs).
void rp_reset();
