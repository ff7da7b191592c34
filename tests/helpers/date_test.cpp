// Dates as day numbers.
#include <gtest/gtest.h>

#include <string>

#include "helpers/kqhelpers.h"

namespace {

// One day number and the date it stands for, checked in both directions.
struct DateCase {
    long day_number;
    int day, month, year;
};

const DateCase kDates[] = {
    {0, 30, 12, 1899},
    {1, 31, 12, 1899},
    {2, 1, 1, 1900},
    {60, 28, 2, 1900},
    {61, 1, 3, 1900},       // 1900 has no 29 February
    {36584, 28, 2, 2000},
    {36585, 29, 2, 2000},   // 2000 is a leap year (divisible by 400)
    {36586, 1, 3, 2000},
    {37255, 30, 12, 2001},
    {45351, 29, 2, 2024},
    {45352, 1, 3, 2024},
    {45383, 1, 4, 2024},
    {25569, 1, 1, 1970},
    {-1, 29, 12, 1899},
    {2958465, 31, 12, 9999},
};

// The table covers day zero, a negative day, the last day of year 9999 and both sides of February
// in 1900, 2000 and 2024.
TEST(Dates, KnownDayNumbers) {
    for (const auto& c : kDates) {
        EXPECT_EQ(date_to_int(c.day, c.month, c.year), c.day_number) << c.day << "/" << c.month << "/" << c.year;
        // Starting at -1 shows that each part was really written.
        int d = -1, m = -1, y = -1;
        EXPECT_EQ(int_to_date(c.day_number, &d, &m, &y), 0);
        EXPECT_EQ(d, c.day) << c.day_number;
        EXPECT_EQ(m, c.month) << c.day_number;
        EXPECT_EQ(y, c.year) << c.day_number;
    }
}

// Zero is also the number of 30/12/1899, so a caller of date_to_int cannot tell that day from a
// bad date.
TEST(Dates, DatesThatDoNotExistGiveZero) {
    EXPECT_EQ(date_to_int(29, 2, 1900), 0);
    EXPECT_EQ(date_to_int(29, 2, 2023), 0);
    EXPECT_EQ(date_to_int(31, 4, 2024), 0);
    EXPECT_EQ(date_to_int(0, 1, 2024), 0);
    EXPECT_EQ(date_to_int(1, 13, 2024), 0);
    EXPECT_EQ(date_to_int(1, 1, 0), 0);
    EXPECT_EQ(date_to_int(1, 1, 10000), 0);
}

TEST(Dates, RoundTripOverTwoCenturies) {
    // Day 1. Every later date must be exactly one more than the one before, so a skipped or
    // repeated day stops the test where it happens.
    long previous = date_to_int(31, 12, 1899);
    for (int year = 1900; year <= 2100; ++year) {
        EXPECT_EQ(kq::IsLeapYear(year), (year % 4 == 0 && year % 100 != 0) || year % 400 == 0);
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= kq::DaysInMonth(month, year); ++day) {
                const long n = date_to_int(day, month, year);
                ASSERT_EQ(n, previous + 1) << day << "/" << month << "/" << year;
                int d, m, y;
                ASSERT_EQ(int_to_date(n, &d, &m, &y), 0);
                ASSERT_EQ(d, day);
                ASSERT_EQ(m, month);
                ASSERT_EQ(y, year);
                previous = n;
            }
        }
    }
}

TEST(Dates, OutOfRangeDayNumbersAreRefused) {
    int d = 7, m = 7, y = 7;
    EXPECT_EQ(int_to_date(3000000, &d, &m, &y), -1);
    // A refused number sets all three parts to 0 and does not leave the old 7s in place.
    EXPECT_EQ(d + m + y, 0);
    EXPECT_EQ(int_to_date(37255, nullptr, nullptr, nullptr), 0);
}

TEST(DateText, FormatsAndParses) {
    // Ten characters of DD/MM/YYYY and the terminator.
    char text[11];
    EXPECT_EQ(int_to_date(37255, text, sizeof text), 0);
    EXPECT_STREQ(text, "30/12/2001");
    EXPECT_EQ(int_to_date(45351, text, sizeof text), 0);
    EXPECT_STREQ(text, "29/02/2024");
    // Day zero is shown as blank, although it has a date of its own in the table above.
    EXPECT_EQ(int_to_date(0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // One byte too small for the terminator: the call fails and leaves an empty string, not a
    // shortened date.
    char small[10];
    EXPECT_EQ(int_to_date(37255, small, sizeof small), -1);
    EXPECT_STREQ(small, "");

    EXPECT_EQ(kq::DateText(36585), "29/02/2000");
    EXPECT_EQ(kq::DateText(0), "");

    EXPECT_EQ(date_to_int("30/12/2001"), 37255);
    EXPECT_EQ(date_to_int(" 1/3/2024 "), 45352);
    EXPECT_EQ(date_to_int("29/02/2000"), 36585);
    EXPECT_EQ(date_to_int("29/02/1900"), 0);
    EXPECT_EQ(date_to_int(""), 0);
    EXPECT_EQ(date_to_int(nullptr), 0);
    EXPECT_EQ(date_to_int("30-12-2001"), 0);
    EXPECT_EQ(date_to_int("30/12/01"), 0);
    EXPECT_EQ(date_to_int("30/12/2001x"), 0);
    EXPECT_EQ(date_to_int("123/12/2001"), 0);

    // ParseDateText reports success apart from the number, so it can accept 30/12/1899 as day 0.
    // On failure it leaves the -5 untouched.
    long parsed = -5;
    EXPECT_TRUE(kq::ParseDateText("30/12/1899", &parsed));
    EXPECT_EQ(parsed, 0);
    parsed = -5;
    EXPECT_FALSE(kq::ParseDateText("31/02/2001", &parsed));
    EXPECT_EQ(parsed, -5);
}

struct PeriodCase {
    const char* start;
    const char* end;
    int months;
};

// Both end days count, and a part month counts as a whole one. 01/01/2023 to 31/12/2023 is 12, and
// one more day makes 13. A start on the 31st is measured against shorter months: 31/01/2023 to
// 28/02/2023 is 1, and to 01/03/2023 is 2.
TEST(PeriodLength, MonthsWithPartMonthsCounted) {
    const PeriodCase cases[] = {
        {"01/01/2023", "31/12/2023", 12},
        {"06/04/2023", "05/04/2024", 12},
        {"01/04/2023", "31/03/2024", 12},
        {"01/01/2023", "01/01/2024", 13},
        {"01/01/2023", "30/06/2024", 18},
        {"01/01/2023", "15/03/2023", 3},
        {"01/01/2023", "01/01/2023", 1},
        {"31/01/2023", "28/02/2023", 1},
        {"31/01/2024", "29/02/2024", 1},
        {"31/01/2023", "01/03/2023", 2},
        {"29/02/2024", "28/02/2025", 12},
        {"01/03/2023", "29/02/2024", 12},
        {"01/10/2022", "31/03/2023", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_period_len(date_to_int(c.start), date_to_int(c.end)), c.months) << c.start << " - " << c.end;
    // A missing date at either end, or an end before the start, gives 0.
    EXPECT_EQ(get_period_len(0, date_to_int("31/12/2023")), 0);
    EXPECT_EQ(get_period_len(date_to_int("31/12/2023"), 0), 0);
    EXPECT_EQ(get_period_len(date_to_int("31/12/2023"), date_to_int("30/12/2023")), 0);
}

TEST(YearMore, SameDayNextYear) {
    EXPECT_EQ(year_more(date_to_int("01/04/2023")), date_to_int("01/04/2024"));
    EXPECT_EQ(year_more(date_to_int("01/03/2023")), date_to_int("01/03/2024"));
    EXPECT_EQ(year_more(date_to_int("28/02/2023")), date_to_int("28/02/2024"));
    // The next year has no 29 February, so the date moves on to 1 March and not back to 28
    // February.
    EXPECT_EQ(year_more(date_to_int("29/02/2024")), date_to_int("01/03/2025"));
    EXPECT_EQ(year_more(date_to_int("29/02/2000")), date_to_int("01/03/2001"));
    // No date stays no date.
    EXPECT_EQ(year_more(0), 0);
    // A leap CTAP: one year long and 366 days.
    const long start = date_to_int("01/04/2023");
    const long end = date_to_int("31/03/2024");
    // The end day belongs to the period, so one day is added before comparing or subtracting.
    EXPECT_EQ(end + 1, year_more(start));
    EXPECT_EQ(end + 1 - start, 366);
}

TEST(Today, FixedDayAndClock) {
    kq::SetToday(37255);
    EXPECT_EQ(kq_today(), 37255);
    int d, m, y;
    kq_getdate(&d, &m, &y);
    EXPECT_EQ(d, 30);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(y, 2001);
    // Zero removes the fixed day and returns to the clock, which also keeps 2001 out of later
    // tests.
    kq::SetToday(0);
    EXPECT_GT(kq_today(), date_to_int(1, 1, 2020));
}

}  // namespace
