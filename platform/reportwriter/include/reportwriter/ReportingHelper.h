#pragma once
// Small printing helpers of the suite's reporting library: blank lines, a rule under a column, and money as text
// for formula lines (all amounts formatted by rp_formatamount).

#include <string>

class CReportingHelper {
public:
    // Ends a pending line that holds text and feeds `lines` empty lines (at the foot of a page: a new page).
    static void Blanklines(int lines);
    // A single rule under the column of the selected set, and the line ended.
    static void RuleOffColumn(int column);
};

// The amount rounded to whole pounds.
double convert_pounds(double amount);
// The amount with pence and digit groups, right-justified in `width` characters (a minus sign for a negative).
std::string convert_pounds_pence(double amount, int width);
// Whole pounds with digit groups, right-justified in 16 characters (a minus sign for a negative).
std::string format_pounds(double pounds);
// The text without its leading blanks.
std::string left_align(const std::string& text);
