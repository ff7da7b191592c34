/*
 * Pins the first-year allowance percentage that FirstYearAllowanceRate gives for a purchase, from
 * a plain business size up to a whole asset. The size-based call is run over a table of dates,
 * pools and flags, then against the accounting period's bounds. The client-based call takes the
 * size from stored records instead, and the asset call can weigh a main rate over dates. Each test
 * loads its period first, because the rate depends on the period held in the shared
 * g_CTaxCurrency.
 */
#include "../steps_fixture.h"

#include "busobjects/CapitalAllowancesCalculation.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"

namespace {

class FirstYearAllowanceRateTest : public StepsFixture {};

struct RateCase {
    const char* what;
    // 1 is small, 2 medium and 3 large; 0 means not given and is expected to rate as medium.
    int size;
    long bought;
    char pool;
    std::uint32_t group;
    char noFYA;
    char fya100;
    // A bit mask: the rows use 1 for a car outside the car rules, 64 for a charge point and 256
    // for a zero-emission car.
    std::uint32_t flags;
    // A percentage, so 40 means 40%, not a fraction.
    double rate;
};

TEST_F(FirstYearAllowanceRateTest, RatesFollowDateSizeAndFlags) {
    // A long accounting period so that every dated purchase lies in it.
    LoadOneCTAP(Day(1992, 1, 1), Day(1992, 12, 31));
    // Must come after the load, which is given 1992 only. With those bounds a 1997 purchase would
    // lie outside the period and get 0 instead of 50.
    g_CTaxCurrency.period_start = fpw_DATE_VALUE::FromDay(Day(1990, 1, 1));
    g_CTaxCurrency.period_end = fpw_DATE_VALUE::FromDay(Day(2030, 12, 31));
    // Neighbouring days pin both ends of an allowance: 31 October 1992 gives 0 and 1 November 40,
    // then 31 October 1993 still gives 40 and 1 November 0. Rows that differ in one argument
    // isolate a single exclusion, such as the 'Y' for no FYA.
    const RateCase cases[] = {
        {"before any allowance", 1, Day(1992, 10, 31), 'G', 100, 'N', 'N', 0, 0},
        {"temporary 1992 allowance, first day", 2, Day(1992, 11, 1), 'G', 100, 'N', 'N', 0, 40},
        {"temporary 1992 allowance, last day", 1, Day(1993, 10, 31), 'G', 100, 'N', 'N', 0, 40},
        {"between the allowances", 1, Day(1993, 11, 1), 'G', 100, 'N', 'N', 0, 0},
        {"1997 allowance", 2, Day(1997, 7, 2), 'G', 100, 'N', 'N', 0, 50},
        {"SME allowance", 2, Day(2000, 6, 1), 'G', 100, 'N', 'N', 0, 40},
        {"small enterprise in 2004", 1, Day(2004, 4, 1), 'G', 100, 'N', 'N', 0, 50},
        {"medium enterprise in 2004", 2, Day(2004, 4, 1), 'G', 100, 'N', 'N', 0, 40},
        {"size not given counts as medium", 0, Day(2007, 1, 1), 'G', 100, 'N', 'N', 0, 40},
        {"large business", 3, Day(2000, 6, 1), 'G', 100, 'N', 'N', 0, 0},
        {"no-FYA flag", 1, Day(2000, 6, 1), 'G', 100, 'Y', 'N', 0, 0},
        {"car", 1, Day(2000, 6, 1), 'M', 100, 'N', 'N', 0, 0},
        {"patents and licences", 1, Day(2000, 6, 1), 'G', 148, 'N', 'N', 0, 0},
        {"after the AIA came in", 1, Day(2008, 4, 1), 'G', 100, 'N', 'N', 0, 0},
        {"temporary 2009 allowance, last day", 1, Day(2010, 3, 31), 'G', 100, 'N', 'N', 0, 40},
        {"the day after it", 1, Day(2010, 4, 1), 'G', 100, 'N', 'N', 0, 0},
        // The temporary 2009 allowance was given to businesses of every size; the other rules still hold.
        {"large business, first day of the 2009 allowance", 3, Day(2009, 4, 1), 'G', 100, 'N', 'N', 0, 40},
        {"large business, last day of the 2009 allowance", 3, Day(2010, 3, 31), 'G', 100, 'N', 'N', 0, 40},
        {"large business, the day after it", 3, Day(2010, 4, 1), 'G', 100, 'N', 'N', 0, 0},
        {"large business, March 2008", 3, Day(2008, 3, 15), 'G', 100, 'N', 'N', 0, 0},
        {"large business's car in the 2009 allowance", 3, Day(2009, 6, 1), 'M', 100, 'N', 'N', 0, 0},
        {"large business's no-FYA asset in the 2009 allowance", 3, Day(2009, 6, 1), 'G', 100, 'Y', 'N', 0, 0},
        {"car after 2009 outside the car rules", 1, Day(2009, 6, 1), 'M', 100, 'N', 'N', 1, 40},
        {"100% flag", 3, Day(2021, 6, 1), 'M', 148, 'Y', 'Y', 0, 100},
        {"zero-emission car", 3, Day(2021, 6, 1), 'M', 100, 'N', 'N', 256, 100},
        {"electric charge point", 1, Day(2022, 6, 1), 'G', 100, 'N', 'N', 64, 100},
    };
    for (const RateCase& c : cases) {
        // Names the row in a failure message, since every row fails at the same source line.
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(FirstYearAllowanceRate().GetRateForSizeAndDate(c.size, c.bought, c.pool, c.group, c.noFYA,
                                                                        c.fya100, c.flags),
                         c.rate);
    }
}

TEST_F(FirstYearAllowanceRateTest, PurchaseOutsideThePeriodGetsNoneUnlessItIsAHundredPercentAsset) {
    LoadOneCTAP(Day(2003, 1, 1), Day(2003, 12, 31));
    FirstYearAllowanceRate r;
    EXPECT_DOUBLE_EQ(r.GetRateForSizeAndDate(1, Day(2003, 6, 1), 'G', 100, 'N', 'N', 0), 40);
    // One day before the period starts is enough to lose the 40% that the same small business gets
    // in June.
    EXPECT_DOUBLE_EQ(r.GetRateForSizeAndDate(1, Day(2002, 12, 31), 'G', 100, 'N', 'N', 0), 0);
    EXPECT_DOUBLE_EQ(r.GetRateForSizeAndDate(1, Day(2002, 12, 31), 'G', 100, 'N', 'Y', 0), 100);
}

// Small from 1 January and large from 1 July, so neighbouring purchase days fall under different
// size records: 30 June gets the small rate of 50, and 1 July gets 0.
TEST_F(FirstYearAllowanceRateTest, TheClientsBusinessSizeOnThePurchaseDateDecides) {
    LoadOneCTAP(Day(2004, 1, 1), Day(2004, 12, 31));
    ASSERT_TRUE(writeBusinessSizeForClientFromDate(kClient, Day(2004, 1, 1), 1));
    ASSERT_TRUE(writeBusinessSizeForClientFromDate(kClient, Day(2004, 7, 1), 3));
    FirstYearAllowanceRate r;
    EXPECT_DOUBLE_EQ(r.GetRateForClientAndDate(Day(2004, 6, 30), 'G', 100, 'N', 'N', 0), 50);
    EXPECT_DOUBLE_EQ(r.GetRateForClientAndDate(Day(2004, 7, 1), 'G', 100, 'N', 'N', 0), 0);
}

TEST_F(FirstYearAllowanceRateTest, HybridRateOfAnAssetWeighsTheMainRateOverItsDates) {
    LoadOneCTAP(Day(2012, 1, 1), Day(2012, 12, 31));
    FirstYearAllowanceRate r;
    // 20% for 91 days and 18% for 275 days: 18.4973 rounded up to 18.50.
    EXPECT_NEAR(r.GetRateForAsset(Day(2012, 6, 1), 'G', 100, 'N', 'N', 0, Day(2012, 1, 1), Day(2012, 12, 31), 0, 0,
                                  true),
                18.5, 1e-9);
    // Without the hybrid flag the dates play no part.
    EXPECT_DOUBLE_EQ(r.GetRateForAsset(Day(2012, 6, 1), 'G', 100, 'N', 'Y', 0, Day(2012, 1, 1), Day(2012, 12, 31), 0,
                                       0, false),
                     100);
}

}  // namespace
