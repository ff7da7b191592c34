#pragma once
// Small printing helpers of the suite's reporting library: blank lines, a rule under a column, and money as text
// for formula lines (all amounts formatted by rp_formatamount), and the font group a print runs with.

#include <string>

#include "reportwriter/rp.h"

// The longest "FontGroup" value kept (the read buffer holds 39 bytes with the terminator).
inline constexpr int kFontGroupValueSize = 39;

class CReportingHelper {
public:
    // Ends a pending line that holds text and feeds `lines` empty lines (at the foot of a page: a new page).
    static void Blanklines(int lines);
    // A single rule under the column of the selected set, and the line ended.
    static void RuleOffColumn(int column);
    // A single (double) rule under each column from `first` to `last` of the selected set, on one line, and the
    // line ended.
    static void RuleOffColumns(int first, int last);
    static void DoubleRuleOffColumns(int first, int last);
    // The font group of a report status into the block: 1 (draft) "Draft" number 2, otherwise "Final" number 1.
    static void SetupFontGroup(int reportStatus, RP_INIT_t* block);
    // Writes "number,name" (name cut to fit the value's width) as "FontGroup" of the user's KQ.INI section. False
    // when KQ.INI cannot be opened or written.
    [[nodiscard]] static bool WriteFontGroupToKQINI(const char* section, int number, const char* name);
};

// The amount rounded to whole pounds.
double convert_pounds(double amount);
// The amount with pence and digit groups, right-justified in `width` characters (a minus sign for a negative).
std::string convert_pounds_pence(double amount, int width);
// Whole pounds with digit groups, right-justified in 16 characters (a minus sign for a negative).
std::string format_pounds(double pounds);
// The text without its leading blanks.
std::string left_align(const std::string& text);
