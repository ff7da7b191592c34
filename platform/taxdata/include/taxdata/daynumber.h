// Day numbers (days counted from 30 December 1899, day 0) and civil dates, for the tax data library and the
// practice-management stand-in.
#pragma once

#include <cstdint>

namespace taxdata {

struct CivilDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
};

// Day number of a civil date (the date must be a real one; see IsValidCivilDate).
constexpr std::int32_t DayNumber(int year, int month, int day) {
    // Days since 1 March of year 0 in the proleptic Gregorian calendar, shifted to 30 December 1899.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days_from_1970 = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return static_cast<std::int32_t>(days_from_1970 + 25569);
}

constexpr CivilDate ToCivil(std::int32_t day_number) {
    const std::int64_t z = static_cast<std::int64_t>(day_number) - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return CivilDate{year, month, day};
}

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr bool IsValidCivilDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// The same date one year on; from 29 February, 1 March (the date a year on that 29 February stands for). The day
// before it ends a year that starts on the given day.
constexpr std::int32_t YearOn(std::int32_t day_number) {
    const CivilDate c = ToCivil(day_number);
    if (c.month == 2 && c.day == 29) return DayNumber(c.year + 1, 3, 1);
    return DayNumber(c.year + 1, c.month, c.day);
}

// 1 April on or before the date: the start of the financial year that holds it.
constexpr std::int32_t FinancialYearStart(std::int32_t day_number) {
    const CivilDate c = ToCivil(day_number);
    return DayNumber(c.month >= 4 ? c.year : c.year - 1, 4, 1);
}

// The financial year (named by the calendar year in which it starts) that holds the date.
constexpr int FinancialYearOf(std::int32_t day_number) { return ToCivil(FinancialYearStart(day_number)).year; }

}  // namespace taxdata
