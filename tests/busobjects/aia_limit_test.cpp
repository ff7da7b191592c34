// The AIA limit of a CTAP from the one table of caps: pro rata for a short CTAP, the sum of the parts and the
// windows of a CTAP that straddles a change, the transitional rules on spending in the windows, and the hybrid
// writing-down allowance rate of a CTAP that straddles a change of rate.
#include <gtest/gtest.h>

#include "busobjects/AIALimitCalculation.h"
#include "busobjects/HybridRateCalculation.h"
#include "taxdata/daynumber.h"

namespace {

using taxdata::DayNumber;
constexpr int kCompany = 8002;

TEST(AIALimit, ProRataOrWholeCap) {
    const CAIALimitCalculation calc;
    struct Case {
        long start, end;
        double limit;
    } cases[] = {
        // 184 days of a 365-day year: 1,000,000 x 184/365 = 504,109.589...
        {DayNumber(2023, 1, 1), DayNumber(2023, 7, 3), 504'109.59},
        // Twelve months inside one cap, leap year or not: the whole cap.
        {DayNumber(2023, 1, 1), DayNumber(2023, 12, 31), 1'000'000},
        {DayNumber(2020, 1, 1), DayNumber(2020, 12, 31), 1'000'000},
        {DayNumber(2011, 4, 1), DayNumber(2012, 3, 31), 100'000},
        // Before the allowance began: nothing.
        {DayNumber(2007, 4, 1), DayNumber(2008, 3, 31), 0},
        // Straddling its start: only the part from 1 April 2008, 50,000 x 275/366 (the year from 1 January 2008).
        {DayNumber(2008, 1, 1), DayNumber(2008, 12, 31), 37'568.31},
        // 1 January to 31 December 2012 across the fall of 1 April 2012: 100,000 x 91/366 + 25,000 x 275/366.
        {DayNumber(2012, 1, 1), DayNumber(2012, 12, 31), 43'647.54},
        // 1 January to 31 December 2010 across the rise of 1 April 2010: 50,000 x 90/365 = 12,328.77 and
        // 100,000 x 275/365 = 75,342.47, each part to the penny.
        {DayNumber(2010, 1, 1), DayNumber(2010, 12, 31), 87'671.24},
        // Dates missing or reversed.
        {0, DayNumber(2023, 1, 1), 0},
        {DayNumber(2023, 2, 1), DayNumber(2023, 1, 1), 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(calc.GetAIALimit(kCompany, c.start, c.end), c.limit) << c.start;
}

TEST(AIALimit, WindowsOfAStraddlingCTAP) {
    const CAIALimitCalculation calc;
    const long start = DayNumber(2012, 1, 1), end = DayNumber(2012, 12, 31);
    ASSERT_TRUE(calc.GetStraddlesAIALimitChange(kCompany, start, end));
    EXPECT_EQ(calc.GetFY1StartDate(kCompany, start, end), start);
    EXPECT_EQ(calc.GetFY1EndDate(kCompany, start, end), DayNumber(2012, 3, 31));
    EXPECT_EQ(calc.GetFY2StartDate(kCompany, start, end), DayNumber(2012, 4, 1));
    EXPECT_EQ(calc.GetFY2EndDate(kCompany, start, end), end);
    EXPECT_EQ(calc.GetFY3StartDate(kCompany, start, end), 0);
    EXPECT_EQ(calc.GetFY3EndDate(kCompany, start, end), 0);

    const AIADetails d = calc.GetAIADetails(kCompany, start, end);
    ASSERT_EQ(d.windows.size(), 2u);
    EXPECT_DOUBLE_EQ(d.windows[0].part_limit, 24'863.39);
    EXPECT_DOUBLE_EQ(d.windows[1].part_limit, 18'784.15);
    EXPECT_DOUBLE_EQ(d.windows[1].spending_limit, 18'784.15);  // the fall holds spending from 1 April 2012
    EXPECT_DOUBLE_EQ(d.windows[0].spending_limit, 43'647.54);
    EXPECT_NE(calc.GetNarrative(kCompany, start, end).find("1 April 2012 to 31 December 2012: \u00a325,000.00 x "
                                                            "275/366 = \u00a318,784.15"),
              std::string::npos);
    EXPECT_NE(calc.GetNarrative(kCompany, start, end).find("AIA limit \u00a343,647.54"), std::string::npos);

    // A CTAP inside one cap does not straddle and has no window dates; one starting on a change does not either.
    for (const auto& [s, e] : {std::pair{DayNumber(2013, 1, 1), DayNumber(2013, 12, 31)},
                               std::pair{DayNumber(2019, 1, 1), DayNumber(2019, 12, 31)}}) {
        EXPECT_FALSE(calc.GetStraddlesAIALimitChange(kCompany, s, e));
        EXPECT_EQ(calc.GetFY1StartDate(kCompany, s, e), 0);
    }
    // One ending on the day of a change straddles it.
    EXPECT_TRUE(calc.GetStraddlesAIALimitChange(kCompany, DayNumber(2018, 1, 2), DayNumber(2019, 1, 1)));

    // Two changes in one CTAP: 1 March 2012 to 28 February 2013 meets the fall of 1 April 2012 and the rise of
    // 1 January 2013: three windows.
    const AIADetails three = calc.GetAIADetails(kCompany, DayNumber(2012, 3, 1), DayNumber(2013, 2, 28));
    ASSERT_EQ(three.windows.size(), 3u);
    EXPECT_EQ(three.windows[2].start, DayNumber(2013, 1, 1));
    EXPECT_EQ(calc.GetFY3EndDate(kCompany, DayNumber(2012, 3, 1), DayNumber(2013, 2, 28)), DayNumber(2013, 2, 28));
}

TEST(AIALimit, SpendingInTheWindows) {
    const CAIALimitCalculation calc;
    // The fall of 1 April 2012: spending from that day takes at most 18,784.15.
    const AIADetails fall = calc.GetAIADetails(kCompany, DayNumber(2012, 1, 1), DayNumber(2012, 12, 31));
    // The rise of 1 January 2019 (200,000 to 1,000,000) for 1 April 2018 to 31 March 2019: limit 200,000 x
    // 275/365 + 1,000,000 x 90/365 = 397,260.27; spending before 1 January 2019 at most the 200,000 it would have
    // been.
    const AIADetails rise = calc.GetAIADetails(kCompany, DayNumber(2018, 4, 1), DayNumber(2019, 3, 31));
    EXPECT_DOUBLE_EQ(rise.limit, 397'260.27);
    // The rise of 1 April 2010 held nothing: 1 January to 31 December 2010 may spend it all before the change.
    const AIADetails free = calc.GetAIADetails(kCompany, DayNumber(2010, 1, 1), DayNumber(2010, 12, 31));
    struct Case {
        const AIADetails* d;
        double available, fy1, fy2, fy3, allowance;
    } cases[] = {
        {&fall, 43'647.54, 0, 30'000, 0, 18'784.15},
        {&fall, 43'647.54, 20'000, 30'000, 0, 38'784.15},
        {&fall, 43'647.54, 40'000, 30'000, 0, 43'647.54},
        {&fall, 10'000, 0, 30'000, 0, 10'000},  // what other trades left
        {&rise, 397'260.27, 300'000, 0, 0, 200'000},
        {&rise, 397'260.27, 300'000, 150'000, 0, 350'000},
        {&rise, 397'260.27, 100'000, 400'000, 0, 397'260.27},
        {&free, 87'671.24, 87'000, 0, 0, 87'000},
        {&fall, 0, 1'000, 1'000, 0, 0},
        {&fall, -5, 1'000, 1'000, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CAIALimitCalculation::MaximumAllowance(*c.d, c.available, c.fy1, c.fy2, c.fy3), c.allowance)
            << c.fy1 << " " << c.fy2;
}

TEST(HybridRate, WeightedByDaysRoundedUp) {
    struct Case {
        long start, end;
        int type;
        double percent;
        bool hybrid;
    } cases[] = {
        // 20% for 91 days and 18% for 275 days of 2012: 18.4973 rounded up.
        {DayNumber(2012, 1, 1), DayNumber(2012, 12, 31), CHybridRateCalculation::kMainRate, 18.50, true},
        // Special rate 10% then 8%: 8.4973 up to 8.50.
        {DayNumber(2012, 1, 1), DayNumber(2012, 12, 31), CHybridRateCalculation::kSpecialRate, 8.50, true},
        // 8% then 6% across 1 April 2019 for 1 January to 31 December 2019: (8 x 90 + 6 x 275)/365 = 6.4931.
        {DayNumber(2019, 1, 1), DayNumber(2019, 12, 31), CHybridRateCalculation::kSpecialRate, 6.50, true},
        {DayNumber(2023, 1, 1), DayNumber(2023, 12, 31), CHybridRateCalculation::kMainRate, 18.00, false},
        {0, DayNumber(2023, 12, 31), CHybridRateCalculation::kMainRate, 0, false},
    };
    for (const Case& c : cases) {
        CHybridRateCalculation h;
        h.Initialise(c.start, c.end, c.type, kCompany);
        EXPECT_DOUBLE_EQ(h.CalculateHybridPercentage(), c.percent) << c.start;
        EXPECT_DOUBLE_EQ(h.CalculateHybridRate(), c.percent / 100.0);
        EXPECT_EQ(h.IsHybrid(), c.hybrid);
    }
}

}  // namespace

namespace {

// Which change of the cap a CTAP straddles, as the pools screen splits its AIA rows: a change counts when the CTAP
// starts before it and ends on or after it; the cut once due on 1 January 2022 is no change.
TEST(AIALimit, TheNamedChangesOfTheCap) {
    const CAIALimitCalculation calc;
    struct Case {
        long start, end;
        bool three, jan2013, apr2014, jan2016, jan2019, jan2022;
    } cases[] = {
        {DayNumber(2012, 3, 1), DayNumber(2013, 2, 28), true, true, false, false, false, false},
        {DayNumber(2012, 4, 1), DayNumber(2013, 3, 31), false, true, false, false, false, false},
        {DayNumber(2013, 1, 1), DayNumber(2013, 12, 31), false, false, false, false, false, false},
        {DayNumber(2012, 1, 2), DayNumber(2013, 1, 1), true, true, false, false, false, false},
        {DayNumber(2013, 4, 2), DayNumber(2014, 4, 1), false, false, true, false, false, false},
        {DayNumber(2015, 7, 1), DayNumber(2016, 6, 30), false, false, false, true, false, false},
        {DayNumber(2018, 7, 1), DayNumber(2019, 6, 30), false, false, false, false, true, false},
        {DayNumber(2021, 7, 1), DayNumber(2022, 6, 30), false, false, false, false, false, false},
        {0, DayNumber(2013, 6, 30), false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calc.AdditionsAIASplitIntoThree(kCompany, c.start, c.end), c.three) << c.start;
        EXPECT_EQ(calc.DoesPeriodStraddle1stJan2013AIALimitChangeDate(c.start, c.end), c.jan2013) << c.start;
        EXPECT_EQ(calc.DoesPeriodStraddleApril2014AIALimitChangeDate(kCompany, c.start, c.end), c.apr2014) << c.start;
        EXPECT_EQ(calc.DoesPeriodStraddle1stJan2016AIALimitChangeDate(c.start, c.end), c.jan2016) << c.start;
        EXPECT_EQ(calc.DoesPeriodStraddle1stJan2019AIALimitChangeDate(c.start, c.end), c.jan2019) << c.start;
        EXPECT_EQ(calc.DoesPeriodStraddle1stJan2022AIALimitChangeDate(c.start, c.end), c.jan2022) << c.start;
    }
    // Two windows give their texts; one or three leave the texts alone.
    std::string first = "unset", second = "unset";
    EXPECT_TRUE(calc.AdditionsAIASplitTwoFY(kCompany, DayNumber(2010, 1, 1), DayNumber(2010, 12, 31), first, second));
    EXPECT_EQ(first, "to 31/03/2010");
    EXPECT_EQ(second, "from 01/04/2010");
    for (auto [start, end] : {std::pair{DayNumber(2023, 1, 1), DayNumber(2023, 12, 31)},
                              std::pair{DayNumber(2012, 3, 1), DayNumber(2013, 2, 28)}}) {
        first = second = "unset";
        EXPECT_FALSE(calc.AdditionsAIASplitTwoFY(kCompany, start, end, first, second)) << start;
        EXPECT_EQ(first, "unset");
    }
}

}  // namespace
