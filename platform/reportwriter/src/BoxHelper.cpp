/*
 * Formats amounts, whole numbers and day numbers as text and passes them, like plain texts,
 * through one check for unfetched boxes to taxi_addboxtext, which cuts and appends them.
 */
#include "reportwriter/BoxHelper.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "helpers/kqhelpers.h"
#include "sharedtypes/dates.h"

bool IsUnfetchedBox(const TAXI_BOXDATA* box) {
    if (box == nullptr) return true;
    static const TAXI_BOXDATA kZero{};
    // The struct is packed, so no padding bytes can upset this comparison.
    return std::memcmp(box, &kZero, sizeof kZero) == 0;
}

namespace {

int Add(TAXI_BOXDATA* box, const char* text) {
    if (IsUnfetchedBox(box)) return -1;
    return taxi_addboxtext(box, text);
}

}  // namespace

int CBoxHelper::String2Box(const char* text, TAXI_BOXDATA* box, int /*boxFlag*/) { return Add(box, text); }

int CBoxHelper::Money2Box(double amount, TAXI_BOXDATA* box) {
    char text[64];
    // To the penny as the computation rounds (half a penny up, judged on the decimal value).
    std::snprintf(text, sizeof text, "%.2f", kqround(amount, 2, 2));
    // A small negative such as -0.001 can round to negative zero, which prints with a sign.
    if (std::string(text) == "-0.00") std::snprintf(text, sizeof text, "0.00");
    return Add(box, text);
}

int CBoxHelper::Int2Box(long value, TAXI_BOXDATA* box) { return Add(box, std::to_string(value).c_str()); }

int CBoxHelper::Date2Box(long day, TAXI_BOXDATA* box) {
    // Tested before the day, so an unfetched box answers -1 even for day 0, which uses up no line.
    if (IsUnfetchedBox(box)) return -1;
    if (day == 0) return 0;
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return Add(box, text);
}
