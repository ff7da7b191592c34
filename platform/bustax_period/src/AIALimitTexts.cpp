#include "bustaxperiod/AIALimitTexts.h"

#include <cmath>
#include <cstdio>

#include "busobjects/AIALimitCalculation.h"

namespace {

// "£1,234.56"; negative amounts with a leading minus.
std::string Pounds(double value) {
    const long long pence = std::llround(std::fabs(value) * 100);
    std::string whole = std::to_string(pence / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%02lld", pence % 100);
    return std::string(value < 0 && pence != 0 ? "-" : "") + "\u00a3" + whole + tail;
}

}  // namespace

std::string AIALimitWarning::GetWarning(double limit, double available, double shortLife, double otherPool) {
    return "The annual investment allowance of the two pools is more than the limit of the CTAP.\n"
           "AIA limit " + Pounds(limit) + ", less AIA on short-life assets " + Pounds(shortLife) +
           " and the other pool's AIA " + Pounds(otherPool) + ", leaves " + Pounds(available < 0 ? 0 : available) +
           ".\nThe AIA has been reduced to what is left.";
}

std::string AIALimitWarning::GetFYWarning(int row, int /*businessType*/, long /*start*/, long /*end*/, double limit,
                                          double windowLimit, double allowed, double shortLife, double otherPoolRow,
                                          double otherRows) {
    const int window = (row - 1) % 3 + 1;
    const char* pool = row <= 3 ? "main pool" : "special rate pool";
    return "The AIA additions of the " + std::string(pool) + " in window FY" + std::to_string(window) +
           " are more than the limit allows.\nAIA limit " + Pounds(limit) + ", limit of the window " +
           Pounds(windowLimit) + ", AIA on short-life assets " + Pounds(shortLife) + ", the other pool in the window " +
           Pounds(otherPoolRow) + ", the other windows " + Pounds(otherRows) + ".\nThe additions have been reduced to " +
           Pounds(allowed < 0 ? 0 : allowed) + ".";
}

std::string AIALimitNarrative::GetNarrative(double limit, int businessType, long start, long end) {
    return "AIA limit in force " + Pounds(limit) + "\n" + CAIALimitCalculation().GetNarrative(businessType, start, end);
}
