#include "bustax/DateFormatter.h"

#include <cstdio>
#include <cstdlib>

#include "sharedtypes/dates.h"

void DateFormatter::FormatDate(long dayNumber, char* text, std::size_t size) {
    if (text == nullptr || size == 0) return;
    const std::string formatted = FormatDate(dayNumber);
    std::snprintf(text, size, "%s", formatted.c_str());
}

std::string DateFormatter::FormatDate(long dayNumber) {
    if (dayNumber == 0) return {};
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(dayNumber));
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}

long DateFormatter::FlatDateToJulDate(const std::string& text) {
    int day = 0, month = 0, year = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &day, &month, &year, &tail) != 3) return 0;
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return 0;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = kDays[month - 1] + (month == 2 && civil::IsLeapYear(year) ? 1 : 0);
    if (day > last) return 0;
    return civil::DayNumber(year, month, day);
}
