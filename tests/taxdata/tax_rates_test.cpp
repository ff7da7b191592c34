/*
 * Checks the corporation tax figures looked up by day: rates, limits and marginal relief
 * fractions, the annual investment allowance cap, income tax deducted at source and the rate on
 * non-corporate distributions. GetTaxRates copies the figures for a day into a TAX_RATES, and
 * getTaxRates does so for two days at once. Other tests go through the rows themselves, which must
 * follow one another without a gap from 1 April 1992, the last one running on into later years.
 * Most cases stand on the last day of one figure and the first day of the next.
 */
#include <gtest/gtest.h>

#include "taxdata/TaxRatesDataAccess.h"
#include "taxdata/daynumber.h"

using taxdata::DayNumber;

namespace {

// One day and the figures expected for it, with the rf_ members holding the ring-fence figures. In
// the rows below the fraction follows from the others: (main - small) * lower / (upper - lower).
// For 2008 that is 7% * 300,000 / 1,200,000 = 7/400, which makes a useful check on a new row.
struct RowCase {
    const char* name;
    std::int32_t date;
    double main, small, upper, lower;
    int num, den;
    double rf_main, rf_small;
    int rf_num, rf_den;
    // Rows from fy1997 on leave this out and take 20.
    double unit_trusts = 20;
};

// The instances run as the suite Years/RateRows, so the plain tests below that reuse the name
// RateRows form a suite of their own.
class RateRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(RateRows, FiguresInTheirPositions) {
    const RowCase& c = GetParam();
    TAX_RATES r{};
    ASSERT_TRUE(CTaxRatesDataAccess::GetTaxRates(c.date, &r));
    EXPECT_DOUBLE_EQ(r.main_rate, c.main);
    EXPECT_DOUBLE_EQ(r.small_profits_rate, c.small);
    EXPECT_DOUBLE_EQ(r.upper_limit, c.upper);
    EXPECT_DOUBLE_EQ(r.lower_limit, c.lower);
    EXPECT_EQ(r.fraction_numerator, c.num);
    EXPECT_EQ(r.fraction_denominator, c.den);
    // Ring-fence rates sit in rate_d (main) and rate_b (small). From 2008 they differ from the
    // ordinary pair, 30 and 19 against 28 and 21, so a mix-up of the positions shows there.
    EXPECT_DOUBLE_EQ(r.rate_d, c.rf_main);
    EXPECT_DOUBLE_EQ(r.rate_b, c.rf_small);
    EXPECT_EQ(r.ring_fence_numerator, c.rf_num);
    EXPECT_EQ(r.ring_fence_denominator, c.rf_den);
    EXPECT_DOUBLE_EQ(r.rate_a, c.unit_trusts);
    EXPECT_DOUBLE_EQ(r.rate_f, c.main);  // Northern Ireland rate equals the main rate
    EXPECT_DOUBLE_EQ(r.rate_10, 0);
    EXPECT_DOUBLE_EQ(r.rate_e, 0);
    // Ring-fence profits keep 300,000 / 1,500,000 of their own from 1994 on (the ordinary pair before 2008, CTA 2010
    // s.279F from 2015, unchanged when the ordinary pair falls to 50,000 / 250,000 in 2023).
    const bool from1994 = c.date >= DayNumber(1994, 4, 1);
    EXPECT_DOUBLE_EQ(r.ring_fence_upper_limit, from1994 ? 1'500'000 : 1'250'000);
    EXPECT_DOUBLE_EQ(r.ring_fence_lower_limit, from1994 ? 300'000 : 250'000);
}

// Each row's name becomes part of its test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Years, RateRows,
    ::testing::Values(
        // Before 1997: the small companies' limits of 250,000 and 1,250,000 to financial year 1993, 300,000 and
        // 1,500,000 from 1994; 1/50 to 1995, 9/400 in 1996; unit trusts at the basic rate of income tax to 1995.
        RowCase{"fy1992", DayNumber(1992, 4, 1), 33, 25, 1'250'000, 250'000, 1, 50, 33, 25, 1, 50, 25},
        RowCase{"fy1993_last_day", DayNumber(1994, 3, 31), 33, 25, 1'250'000, 250'000, 1, 50, 33, 25, 1, 50, 25},
        RowCase{"fy1994", DayNumber(1994, 4, 1), 33, 25, 1'500'000, 300'000, 1, 50, 33, 25, 1, 50, 25},
        RowCase{"fy1995", DayNumber(1995, 10, 1), 33, 25, 1'500'000, 300'000, 1, 50, 33, 25, 1, 50, 25},
        RowCase{"fy1996", DayNumber(1996, 4, 1), 33, 24, 1'500'000, 300'000, 9, 400, 33, 24, 9, 400, 20},
        RowCase{"fy1996_last_day", DayNumber(1997, 3, 31), 33, 24, 1'500'000, 300'000, 9, 400, 33, 24, 9, 400, 20},
        RowCase{"fy1997", DayNumber(1997, 4, 1), 31, 21, 1'500'000, 300'000, 1, 40, 31, 21, 1, 40},
        RowCase{"fy2007_ring_fence_as_other_profits", DayNumber(2008, 3, 31), 30, 20, 1'500'000, 300'000, 1, 40,
                30, 20, 1, 40},
        RowCase{"fy2008", DayNumber(2008, 6, 15), 28, 21, 1'500'000, 300'000, 7, 400, 30, 19, 11, 400},
        RowCase{"fy2010_ring_fence", DayNumber(2010, 9, 30), 28, 21, 1'500'000, 300'000, 7, 400, 30, 19, 11, 400},
        RowCase{"fy2015_one_rate", DayNumber(2015, 6, 1), 20, 20, 1'500'000, 300'000, 0, 1, 30, 19, 11, 400},
        RowCase{"fy2022_last_day", DayNumber(2023, 3, 31), 19, 19, 1'500'000, 300'000, 0, 1, 30, 19, 11, 400},
        RowCase{"fy2023", DayNumber(2023, 4, 1), 25, 19, 250'000, 50'000, 3, 200, 30, 19, 11, 400},
        RowCase{"fy2030_runs_on", DayNumber(2030, 7, 1), 25, 19, 250'000, 50'000, 3, 200, 30, 19, 11, 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RateRows, StartingRateBand) {
    TAX_RATES r{};
    // This day belongs to the financial year that began on 1 April 2000.
    ASSERT_TRUE(CTaxRatesDataAccess::GetTaxRates(DayNumber(2001, 1, 1), &r));
    EXPECT_DOUBLE_EQ(r.starting_rate, 10);
    EXPECT_EQ(r.starting_numerator, 1);
    EXPECT_EQ(r.starting_denominator, 40);
    EXPECT_DOUBLE_EQ(r.starting_upper_limit, 50'000);
    EXPECT_DOUBLE_EQ(r.starting_lower_limit, 10'000);

    // A starting rate of 0 does not mean that there is no band: the fraction and the upper limit
    // are still set. Only in the 2006 case below do the limits fall to 0.
    ASSERT_TRUE(CTaxRatesDataAccess::GetTaxRates(DayNumber(2005, 4, 1), &r));
    EXPECT_DOUBLE_EQ(r.starting_rate, 0);
    EXPECT_EQ(r.starting_numerator, 19);
    EXPECT_EQ(r.starting_denominator, 400);
    EXPECT_DOUBLE_EQ(r.starting_upper_limit, 50'000);

    ASSERT_TRUE(CTaxRatesDataAccess::GetTaxRates(DayNumber(2006, 4, 1), &r));
    EXPECT_DOUBLE_EQ(r.starting_upper_limit, 0);
    EXPECT_DOUBLE_EQ(r.starting_lower_limit, 0);
}

TEST(RateRows, NoRowsBefore1992) {
    TAX_RATES r{};
    // Set to 99 so that the 0 read after the failed lookup proves that the lookup clears the
    // struct.
    r.main_rate = 99;
    EXPECT_FALSE(CTaxRatesDataAccess::GetTaxRates(DayNumber(1992, 3, 31), &r));
    EXPECT_DOUBLE_EQ(r.main_rate, 0);
    EXPECT_FALSE(CTaxRatesDataAccess::GetTaxRates(0, &r));
    // A null output pointer gives false even for a day that has rates.
    EXPECT_FALSE(CTaxRatesDataAccess::GetTaxRates(DayNumber(2008, 4, 1), nullptr));
    EXPECT_EQ(CTaxRatesDataAccess::GetDateOfFirstTaxRate(), DayNumber(1992, 4, 1));
    EXPECT_EQ(taxdata::FirstFinancialYearWithRates(), 1992);
}

TEST(RateRows, CoverageOfAPeriod) {
    // A period counts as covered only when its first day has rates too: a start on 31 March 1992
    // fails although the following days are in the table. A range whose end lies before its start
    // is not covered either, even with rates on both days.
    const struct {
        const char* name;
        std::int32_t first, last;
        bool covered;
    } cases[] = {
        {"first year whole", DayNumber(1992, 4, 1), DayNumber(1993, 3, 31), true},
        {"one day before the table", DayNumber(1992, 3, 31), DayNumber(1992, 12, 31), false},
        {"wholly before", DayNumber(1989, 1, 1), DayNumber(1989, 12, 31), false},
        {"straddling 1 April 1997", DayNumber(1997, 1, 1), DayNumber(1997, 12, 31), true},
        {"far ahead", DayNumber(2040, 1, 1), DayNumber(2041, 6, 30), true},
        {"empty range", DayNumber(2023, 5, 1), DayNumber(2023, 4, 30), false},
    };
    for (const auto& c : cases) EXPECT_EQ(taxdata::TaxRatesCoverDays(c.first, c.last), c.covered) << c.name;
}

TEST(RateRows, RowsRunWithoutGapsAndSplitOnlyAtCapChanges) {
    const auto rows = taxdata::TaxRateRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().first_day, DayNumber(1992, 4, 1));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first_day, rows[i - 1].last_day + 1) << "row " << i;
        const taxdata::CivilDate c = taxdata::ToCivil(rows[i].first_day);
        const bool year_start = c.month == 4 && c.day == 1;
        // A row may start in mid-year only because the cap changes, as on 1 January 2013, when it
        // goes from 25,000 to 250,000. Such a row still carries the financial year it lies in,
        // here 2012.
        EXPECT_TRUE(year_start || rows[i].aia_cap != rows[i - 1].aia_cap) << "row " << i;
        EXPECT_EQ(rows[i].financial_year, taxdata::FinancialYearOf(rows[i].first_day));
    }
}

TEST(AiaCap, AroundEachChange) {
    // The cap changes on 1 January as well as on 1 April, so a lookup by financial year alone
    // could not give these figures.
    const struct {
        int y, m, d;
        double cap;
    } cases[] = {
        {2008, 3, 31, 0},        {2008, 4, 1, 50'000},   {2010, 3, 31, 50'000},    {2010, 4, 1, 100'000},
        {2012, 3, 31, 100'000},  {2012, 4, 1, 25'000},   {2012, 12, 31, 25'000},   {2013, 1, 1, 250'000},
        {2014, 3, 31, 250'000},  {2014, 4, 1, 500'000},  {2015, 12, 31, 500'000},  {2016, 1, 1, 200'000},
        {2018, 12, 31, 200'000}, {2019, 1, 1, 1'000'000}, {2024, 6, 1, 1'000'000},
    };
    for (const auto& c : cases) {
        TAX_RATES r{};
        ASSERT_TRUE(CTaxRatesDataAccess::GetTaxRates(DayNumber(c.y, c.m, c.d), &r));
        EXPECT_DOUBLE_EQ(r.aia_cap, c.cap) << c.d << "/" << c.m << "/" << c.y;
        EXPECT_DOUBLE_EQ(r.rate_c, 0) << "no rate may carry the cap, " << c.d << "/" << c.m << "/" << c.y;
    }
}

TEST(BothYears, SecondYearOrCopyOfFirst) {
    TAX_RATES fy1{}, fy2{};
    EXPECT_TRUE(CTaxRatesDataAccess::getTaxRates(&fy1, &fy2, DayNumber(2022, 4, 1), DayNumber(2023, 4, 1)));
    EXPECT_DOUBLE_EQ(fy1.main_rate, 19);
    EXPECT_DOUBLE_EQ(fy2.main_rate, 25);

    // A second start of 0 means that there is no second year, and fy2 gets the first year's
    // figures. It held 25 from the call above, so 26 shows that it was overwritten.
    EXPECT_TRUE(CTaxRatesDataAccess::getTaxRates(&fy1, &fy2, DayNumber(2011, 4, 1), 0));
    EXPECT_DOUBLE_EQ(fy1.main_rate, 26);
    EXPECT_DOUBLE_EQ(fy2.main_rate, 26);

    EXPECT_TRUE(CTaxRatesDataAccess::getTaxRates(&fy1, &fy2, DayNumber(1996, 4, 1), DayNumber(1997, 4, 1)));
    EXPECT_DOUBLE_EQ(fy1.main_rate, 33);
    EXPECT_DOUBLE_EQ(fy2.main_rate, 31);

    // The result is false as soon as one year has no rates, yet the other is still filled: fy1 is
    // cleared to 0 while fy2 holds 33.
    EXPECT_FALSE(CTaxRatesDataAccess::getTaxRates(&fy1, &fy2, DayNumber(1991, 4, 1), DayNumber(1992, 4, 1)));
    EXPECT_DOUBLE_EQ(fy1.main_rate, 0);
    EXPECT_DOUBLE_EQ(fy2.main_rate, 33);
}

TEST(IncomeTaxAtSource, ByDate) {
    // Income tax rates change on 6 April, not 1 April: 5 April 2008 still gives 22 and the next
    // day 20. Before 6 April 1988 the answer is 0.
    const struct {
        int y, m, d;
        double rate;
    } cases[] = {
        {1988, 4, 5, 0},  {1988, 4, 6, 25}, {1996, 4, 5, 25}, {1996, 4, 6, 24}, {1997, 4, 5, 24},
        {1997, 4, 6, 23}, {2000, 4, 5, 23}, {2000, 4, 6, 22}, {2008, 4, 5, 22}, {2008, 4, 6, 20},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::get_tax_rate(DayNumber(c.y, c.m, c.d), 0), c.rate)
            << c.d << "/" << c.m << "/" << c.y;
    }
    // Without a date of its own the period end decides.
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::get_tax_rate(0, DayNumber(2008, 4, 5)), 22);
    // A date of its own wins over the period end, which alone would give 22.
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::get_tax_rate(DayNumber(2008, 4, 6), DayNumber(2008, 4, 5)), 20);
}

TEST(NonCorporateDistributions, Rate) {
    // GetNCDRateByYear takes the year in which a financial year starts, GetNCDRateFromFile a day
    // number. So 31 March 2006 still gives 19, as it belongs to financial year 2005.
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateByYear(2003), 0);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateByYear(2004), 19);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateByYear(2005), 19);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateByYear(2006), 0);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateFromFile(DayNumber(2004, 3, 31)), 0);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateFromFile(DayNumber(2004, 4, 1)), 19);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateFromFile(DayNumber(2006, 3, 31)), 19);
    EXPECT_DOUBLE_EQ(CTaxRatesDataAccess::GetNCDRateFromFile(DayNumber(2006, 4, 1)), 0);
}

}  // namespace
