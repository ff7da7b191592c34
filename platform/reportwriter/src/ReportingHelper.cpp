// Blank lines, rules under a column and money as text for formula lines.

#include "reportwriter/ReportingHelper.h"

#include <cmath>
#include <string>

#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"

void CReportingHelper::Blanklines(int lines) { rp_lines(lines); }

void CReportingHelper::RuleOffColumn(int column) {
    rp_gotocolumn(column);
    rp_printIBM(1, -1, 1);
    rp_print("\n");
}

double convert_pounds(double amount) { return kqround(amount, 0, 2); }

std::string convert_pounds_pence(double amount, int width) {
    if (width < 1) width = 1;
    if (width > 40) width = 40;
    const std::string spec = "le:" + std::to_string(width) + " de:2 ne:ns ro:ne co:ye ju:ri ze:ze";
    return rp_formatamount(amount, spec.c_str());
}

std::string format_pounds(double pounds) {
    return rp_formatamount(pounds, "le:16 de:0 ne:ns ro:ne co:ye ju:ri ze:ze");
}

std::string left_align(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}
