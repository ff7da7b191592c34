#pragma once
// Dates as the forms library holds them, and the conversion between day numbers and civil dates that every
// library of the suite uses.

#include <compare>
#include <cstdint>
#include <cstdio>
#include <string>

// A date as a day number counted from 30 December 1899 (day 0); 0 also means "no date".
// Kept trivial so that every record holding dates can be cleared with memset and copied bytewise.
struct fpw_DATE_VALUE {
    std::int32_t day;

    static constexpr fpw_DATE_VALUE FromDay(std::int32_t d) { return fpw_DATE_VALUE{d}; }
    constexpr std::int32_t GetDay() const { return day; }
    constexpr void SetDay(std::int32_t d) { day = d; }
    constexpr bool IsEmpty() const { return day == 0; }
    constexpr void Clear() { day = 0; }
    // The date as an xsd date, "yyyy-mm-dd"; empty for no date.
    std::string xsd_string_value() const;
    // The date as the forms library shows it, "dd/mm/yyyy"; empty for no date.
    std::string string_value() const;

    friend constexpr bool operator==(const fpw_DATE_VALUE&, const fpw_DATE_VALUE&) = default;
    friend constexpr auto operator<=>(const fpw_DATE_VALUE&, const fpw_DATE_VALUE&) = default;
};

// Day numbers and civil dates in the proleptic Gregorian calendar.
namespace civil {

struct CivilDate {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
};

// Day number of 1 January 1970.
inline constexpr std::int32_t kDayNumberOf1970 = 25569;

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days in the month of the year; 0 for a month outside 1-12.
constexpr int DaysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A real date of the years 1 to 9999.
constexpr bool IsValidCivilDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Day number of a civil date (the date must be a real one; see IsValidCivilDate).
constexpr std::int32_t DayNumber(int year, int month, int day) {
    // Days since 1 March of year 0, shifted to 30 December 1899.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days_from_1970 = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return static_cast<std::int32_t>(days_from_1970 + kDayNumberOf1970);
}

// The civil date of a day number.
constexpr CivilDate ToCivil(std::int32_t day_number) {
    const std::int64_t z = static_cast<std::int64_t>(day_number) - kDayNumberOf1970 + 719468;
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

static_assert(DayNumber(1899, 12, 30) == 0);
static_assert(DayNumber(1970, 1, 1) == kDayNumberOf1970);
static_assert(ToCivil(0).year == 1899 && ToCivil(0).month == 12 && ToCivil(0).day == 30);

}  // namespace civil

inline std::string fpw_DATE_VALUE::string_value() const {
    if (day == 0) return {};
    const civil::CivilDate d = civil::ToCivil(day);
    char text[40];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}

inline std::string fpw_DATE_VALUE::xsd_string_value() const {
    if (day == 0) return {};
    const civil::CivilDate d = civil::ToCivil(day);
    char text[40];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}
