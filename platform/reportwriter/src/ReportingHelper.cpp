// Blank lines, rules under a column and money as text for formula lines.

#include "reportwriter/ReportingHelper.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "helpers/kqhelpers.h"
#include "helpers/kqini.h"
#include "reportwriter/rp.h"

// Chooses a report's font group and stores it in KQ.INI, draws blank lines and column rules, and
// turns money amounts into text. Nothing is kept here between calls: the font group goes into the
// caller's block, and lines go into the page model behind the rp_ calls. A rule is made by
// selecting a column, filling it, and ending the line once the last column is done.
void CReportingHelper::SetupFontGroup(int reportStatus, RP_INIT_t* block) {
    if (block == nullptr) return;
    const bool draft = reportStatus == 1;
    block->font_group = draft ? 2 : 1;
    strncpy2(block->font_group_name, draft ? "Draft" : "Final", static_cast<int>(sizeof block->font_group_name));
}

// The stored value is the number, a comma and the name, so 2 and "Draft" give "2,Draft"; a null
// name leaves just "2,".
bool CReportingHelper::WriteFontGroupToKQINI(const char* section, int number, const char* name) {
    if (section == nullptr || section[0] == '\0') return false;
    char value[kFontGroupValueSize] = {};
    const int prefix = std::snprintf(value, sizeof value, "%d,", number);
    // Rejecting a cut-off number here keeps value + prefix inside the buffer for the copy that
    // follows.
    if (prefix < 0 || prefix >= static_cast<int>(sizeof value)) return false;
    // The name is cut at a character boundary so that the value stays within its width.
    strncpy2(value + prefix, name != nullptr ? name : "", static_cast<int>(sizeof value) - prefix);
    char path[261];
    if (kqcomini_path(path, sizeof path) != 0) return false;
    KQ_INI* ini = kq_iniopen(path);
    if (ini == nullptr) return false;
    const int written = kq_iniwrite(ini, section, "FontGroup", value);
    // The file is closed before the result is looked at, so a failed write does not leave it open.
    kq_iniclose(ini);
    return written == 0;
}

void CReportingHelper::Blanklines(int lines) { rp_lines(lines); }

void CReportingHelper::RuleOffColumn(int column) {
    rp_gotocolumn(column);
    rp_printIBM(1, -1, 1);
    rp_print("\n");
}

namespace {

// Both ends are included, and the newline comes after the loop so that the rules of all the
// columns share one line.
void DrawRules(int first, int last, int style) {
    for (int column = first; column <= last; ++column) {
        rp_gotocolumn(column);
        rp_printIBM(style, -1, 1);
    }
    rp_print("\n");
}

}  // namespace

void CReportingHelper::RuleOffColumns(int first, int last) { DrawRules(first, last, 1); }
void CReportingHelper::DoubleRuleOffColumns(int first, int last) { DrawRules(first, last, 2); }

double convert_pounds(double amount) { return kqround(amount, 0, 2); }

std::string convert_pounds_pence(double amount, int width) {
    // The width is held to 1 to 40 before it goes into the format text: 0 becomes 1 and 99 becomes
    // 40.
    if (width < 1) width = 1;
    if (width > 40) width = 40;
    const std::string spec = "le:" + std::to_string(width) + " de:2 ne:ns ro:ne co:ye ju:ri ze:ze";
    return rp_formatamount(amount, spec.c_str());
}

std::string format_pounds(double pounds) {
    return rp_formatamount(pounds, "le:16 de:0 ne:ns ro:ne co:ye ju:ri ze:ze");
}

std::string left_align(const std::string& text) {
    // Leading spaces alone are dropped, not tabs; a text of nothing but spaces comes back empty.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}
