#include "reportwriter/BoxHelper.h"

#include <cstdio>
#include <string>

#include "sharedtypes/dates.h"

void CBoxHelper::String2Box(const char* text, TAXI_BOXDATA* box, int /*reserved*/) { taxi_putboxtext(box, text); }

void CBoxHelper::Money2Box(double amount, TAXI_BOXDATA* box) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    if (std::string(text) == "-0.00") std::snprintf(text, sizeof text, "0.00");
    taxi_putboxtext(box, text);
}

void CBoxHelper::Int2Box(long value, TAXI_BOXDATA* box) { taxi_putboxtext(box, std::to_string(value).c_str()); }

void CBoxHelper::Date2Box(long day, TAXI_BOXDATA* box) {
    if (day == 0) return;
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    taxi_putboxtext(box, text);
}
