// Dates as day numbers (day 0 = 30 December 1899), proleptic Gregorian calendar.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "helpers/kqhelpers.h"
#include "sharedtypes/dates.h"

namespace {

constexpr int kMinYear = 1, kMaxYear = 9999;

constexpr long FirstDay() { return civil::DayNumber(kMinYear, 1, 1); }
constexpr long LastDay() { return civil::DayNumber(kMaxYear, 12, 31); }

// The range check comes before the narrowing to 32 bits, so an out-of-range long is refused rather
// than wrapped. On false the three outputs are left unset, so callers must not read them.
bool Split(long date, int* day, int* month, int* year) {
    if (date < FirstDay() || date > LastDay()) return false;
    const civil::CivilDate c = civil::ToCivil(static_cast<std::int32_t>(date));
    *day = c.day;
    *month = c.month;
    *year = c.year;
    return true;
}

// Day number of (day, month + months, year), or the first of the month after when that day does not exist.
long AddMonthsRolling(int day, int month, int year, long months) {
    // Counting months from year 0 lets division and remainder by 12 carry the year. 31 January
    // 2023 plus 1 month gives 24277, which is year 2023, month 2; February has no 31st, so the
    // answer is 1 March 2023.
    long index = static_cast<long>(year) * 12 + (month - 1) + months;
    int y = static_cast<int>(index / 12);
    int m = static_cast<int>(index % 12) + 1;
    if (day > kq::DaysInMonth(m, y)) {
        day = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return civil::DayNumber(y, m, day);
}

}  // namespace

namespace kq {

bool IsLeapYear(int year) { return civil::IsLeapYear(year); }

int DaysInMonth(int month, int year) { return civil::DaysInMonth(year, month); }

std::string DateText(long date) {
    char text[16];
    if (date == 0 || int_to_date(date, text, sizeof text) != 0) return {};
    return text;
}

bool ParseDateText(const char* text, long* date) {
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t') ++text;
    int parts[3] = {0, 0, 0};
    // Least and most digits of day, month and year: 1/4/2024 and 01/04/2024 both pass, 1/4/24 does
    // not. A fifth year digit is left unread and fails the end-of-text check.
    const int widths[3][2] = {{1, 2}, {1, 2}, {4, 4}};
    for (int i = 0; i < 3; ++i) {
        int n = 0;
        while (std::isdigit(static_cast<unsigned char>(*text)) && n < widths[i][1]) {
            parts[i] = parts[i] * 10 + (*text++ - '0');
            ++n;
        }
        if (n < widths[i][0]) return false;
        if (i < 2) {
            if (*text != '/') return false;
            ++text;
        }
    }
    while (*text == ' ' || *text == '\t') ++text;
    if (*text != '\0') return false;
    const long value = date_to_int(parts[0], parts[1], parts[2]);
    // date_to_int gives 0 both for an impossible date and for 30 December 1899, so the parts
    // decide which it was: 31/02/2024 is refused, 30/12/1899 is accepted as 0.
    if (value == 0 && !(parts[0] == 30 && parts[1] == 12 && parts[2] == 1899)) return false;
    *date = value;
    return true;
}

}  // namespace kq

long date_to_int(int day, int month, int year) {
    if (!civil::IsValidCivilDate(year, month, day)) return 0;
    return civil::DayNumber(year, month, day);
}

long date_to_int(const char* text) {
    long date = 0;
    return kq::ParseDateText(text, &date) ? date : 0;
}

// Any output may be null; on failure the others are set to 0. Day 0 is a real date here (30, 12,
// 1899), whereas the text overload treats it as no date.
int int_to_date(long date, int* day, int* month, int* year) {
    int d = 0, m = 0, y = 0;
    const bool ok = Split(date, &d, &m, &y);
    if (!ok) d = m = y = 0;
    if (day != nullptr) *day = d;
    if (month != nullptr) *month = m;
    if (year != nullptr) *year = y;
    return ok ? 0 : -1;
}

// Day 0 succeeds with empty text in a buffer of any size. Other dates need 11 bytes, ten
// characters and the NUL, and a failure leaves the text empty.
int int_to_date(long date, char* text, int size) {
    if (text == nullptr || size <= 0) return -1;
    text[0] = '\0';
    if (date == 0) return 0;
    int d, m, y;
    if (!Split(date, &d, &m, &y) || size < 11) return -1;
    std::snprintf(text, static_cast<std::size_t>(size), "%02d/%02d/%04d", d, m, y);
    return 0;
}

// Length in months, counting a part month as whole: 1 January to 31 December 2024 starts from an
// estimate of 11 and steps up to 12, because 1 December is still within the period. A one-day
// period gives 1; an unset, reversed or out-of-range date gives 0.
int get_period_len(long start, long end) {
    int sd, sm, sy, ed, em, ey;
    if (start == 0 || end == 0 || end < start || !Split(start, &sd, &sm, &sy) || !Split(end, &ed, &em, &ey)) return 0;
    // The smallest n for which the n-month period from start covers end: start + n months is after end.
    long n = (static_cast<long>(ey) - sy) * 12 + (em - sm);
    if (n < 0) n = 0;
    while (n > 0 && AddMonthsRolling(sd, sm, sy, n - 1) > end) --n;
    while (AddMonthsRolling(sd, sm, sy, n) <= end) ++n;
    return static_cast<int>(n);
}

long year_more(long date) {
    int d, m, y;
    // Day 0 stays 0. Where the next year would leave the calendar, or the date is already outside
    // it, 365 days are added instead. Otherwise 29 February 2024 becomes 1 March 2025.
    if (date == 0 || !Split(date, &d, &m, &y) || y >= kMaxYear) return date == 0 ? 0 : date + 365;
    return AddMonthsRolling(d, m, y, 12);
}
