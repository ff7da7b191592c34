/*
 * Pins day numbers to known dates, then takes each day from 30 December 1899 to 1 January 2300 to
 * a civil date and back, and checks the steps by calendar and financial year.
 */
#include <gtest/gtest.h>

#include "taxdata/daynumber.h"

using namespace taxdata;

namespace {

TEST(DayNumbers, FixedPoints) {
    EXPECT_EQ(DayNumber(1899, 12, 30), 0);
    EXPECT_EQ(DayNumber(1900, 1, 1), 2);
    EXPECT_EQ(DayNumber(1900, 3, 1), 61);  // 1900 was not a leap year
    EXPECT_EQ(DayNumber(2000, 1, 1), 36526);
    EXPECT_EQ(DayNumber(2020, 2, 29) + 1, DayNumber(2020, 3, 1));
}

TEST(DayNumbers, RoundTripEveryDayOfFourCenturies) {
    for (std::int32_t d = DayNumber(1899, 12, 30); d <= DayNumber(2300, 1, 1); ++d) {
        const CivilDate c = ToCivil(d);
        ASSERT_TRUE(IsValidCivilDate(c.year, c.month, c.day)) << d;
        ASSERT_EQ(DayNumber(c.year, c.month, c.day), d);
    }
}

TEST(DayNumbers, YearOnAndFinancialYear) {
    // 2021 has no 29 February, so a year on from that day is 1 March; 28 February stays 28
    // February even in a leap year.
    EXPECT_EQ(YearOn(DayNumber(2020, 2, 29)), DayNumber(2021, 3, 1));
    EXPECT_EQ(YearOn(DayNumber(2019, 3, 1)), DayNumber(2020, 3, 1));
    EXPECT_EQ(YearOn(DayNumber(2019, 2, 28)), DayNumber(2020, 2, 28));
    EXPECT_EQ(FinancialYearStart(DayNumber(2020, 3, 31)), DayNumber(2019, 4, 1));
    EXPECT_EQ(FinancialYearStart(DayNumber(2020, 4, 1)), DayNumber(2020, 4, 1));
    EXPECT_EQ(FinancialYearOf(DayNumber(2021, 1, 15)), 2020);
}

}  // namespace
