// The first-year tax credit's percentage, the maxima of a CTAP and of one trade, the checks a keyed credit meets,
// and the CT600 box numbers and descriptions by the edition a CTAP files.
#include <gtest/gtest.h>

#include "computation/credits/FirstYearTaxCreditLimits.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

using taxdata::DayNumber;

TEST(FirstYearTaxCreditLimitsTest, PercentageIs19BeforeTheChangeAndTwoThirdsOfTheMainRateFromIt) {
    const struct {
        std::int32_t from;
        double percentage;
    } cases[] = {
        {DayNumber(2008, 4, 1), 19},    // the credit's first year
        {DayNumber(2018, 3, 31), 19},   // the last day before legislation date 128
        {DayNumber(2018, 4, 1), 12.67}, // 19% x 2/3 = 12.666..., rounded up
        {DayNumber(2020, 4, 1), 12.67},
        {DayNumber(2023, 4, 1), 16.67}, // 25% x 2/3 = 16.666..., rounded up
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FirstYearTaxCreditPercentage(c.from, c.from + 364), c.percentage) << c.from;
}

TEST(FirstYearTaxCreditLimitsTest, ACTAPStraddlesTheChangeOnlyWhenItRunsAcrossIt) {
    const struct {
        std::int32_t start, end;
        bool straddles;
    } cases[] = {
        {DayNumber(2017, 4, 1), DayNumber(2018, 3, 31), false},
        {DayNumber(2017, 4, 2), DayNumber(2018, 4, 1), true},   // its last day is the change's first
        {DayNumber(2018, 1, 1), DayNumber(2018, 12, 31), true},
        {DayNumber(2018, 4, 1), DayNumber(2019, 3, 31), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditStraddles(c.start, c.end), c.straddles)
            << c.start;
}

TEST(FirstYearTaxCreditLimitsTest, TheMaximumIsThePercentageOfTheLossOrTheExpenditureWhicheverIsLess) {
    const std::int32_t start = DayNumber(2016, 4, 1), end = DayNumber(2017, 3, 31);  // 19%
    const struct {
        double loss, pooled, nonPooled, maximum;
    } cases[] = {
        {100000, 30000, 20000, 9500},  // the expenditure is the smaller
        {40000, 30000, 20000, 7600},   // the loss is
        {0, 30000, 20000, 0},          // no loss, no credit
        {100000, 0, 0, 0},             // no environmentally friendly plant
        {100000, 0, 20000, 3800},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(MaximumFirstYearTaxCredit({c.loss, c.pooled, c.nonPooled}, start, end), c.maximum, 1e-9)
            << c.loss << " " << c.pooled << " " << c.nonPooled;
    // From the change the percentage is two-thirds of the main rate: 12.67% of 50,000.
    EXPECT_NEAR(MaximumFirstYearTaxCredit({100000, 30000, 20000}, DayNumber(2018, 4, 1), DayNumber(2019, 3, 31)),
                6335, 1e-9);
}

TEST(FirstYearTaxCreditLimitsTest, AKeyedCreditStaysWithinTheMaximumAndTheCeiling) {
    EXPECT_TRUE(IsFirstYearTaxCreditWithinLimit(9500, 9500));  // equal to the maximum is accepted
    EXPECT_FALSE(IsFirstYearTaxCreditWithinLimit(9500.01, 9500));
    EXPECT_FALSE(IsFirstYearTaxCreditWithinLimit(0.01, 0));  // a loss of 0 allows nothing
    EXPECT_TRUE(IsFirstYearTaxCreditWithinLimit(0, 0));
    // The legislated ceiling (legislation value 11, 250,000) caps a larger maximum.
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislationValues::GetValue(11), 250000);
    EXPECT_TRUE(IsFirstYearTaxCreditWithinLimit(250000, 400000));
    EXPECT_FALSE(IsFirstYearTaxCreditWithinLimit(250000.01, 400000));
}

TEST(FirstYearTaxCreditLimitsTest, ATradesCreditIsHeldToItsOwnTheOverallAndTheLegislatedMaximum) {
    const struct {
        const char* name;
        double credit, tradeMaximum, others, overall;
        bool allowed;
    } cases[] = {
        {"within every limit", 4000, 9500, 5000, 9500, true},
        {"equal to each limit", 4500, 4500, 5000, 9500, true},
        {"within its own but over the overall with the others", 5000, 9500, 5000, 9500, false},
        {"over its own", 4500.01, 4500, 0, 9500, false},
        {"over the ceiling with the others", 150000, 200000, 100000.01, 300000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTradeFirstYearTaxCreditAllowed(c.credit, c.tradeMaximum, c.others, c.overall), c.allowed)
            << c.name;
}

TEST(FirstYearTaxCreditLimitsTest, ATradeOnAStraddlingCTAPIsHeldToItsWindowsShareByDays) {
    // 1 January to 31 December 2018: 90 days at 19% before the change, 275 days at 12.67% from it.
    const std::int32_t start = DayNumber(2018, 1, 1), end = DayNumber(2018, 12, 31);
    const std::int32_t change = DayNumber(2018, 4, 1);
    const FirstYearTaxCreditFigures f{100000, 0, 50000};
    EXPECT_DOUBLE_EQ(MaximumTradeFirstYearTaxCredit(f, start, end, start, change - 1), 2342.47);  // 9,500 x 90/365
    EXPECT_DOUBLE_EQ(MaximumTradeFirstYearTaxCredit(f, start, end, change, end), 4772.95);        // 6,335 x 275/365
    // A CTAP that does not straddle takes its whole maximum, whatever the window.
    const std::int32_t s2 = DayNumber(2016, 4, 1), e2 = DayNumber(2017, 3, 31);
    EXPECT_DOUBLE_EQ(MaximumTradeFirstYearTaxCredit(f, s2, e2, s2, s2 + 9), 9500);
}

TEST(CT600BoxNumbersTest, TheReconciliationAndEnhancedExpenditureRowsOfEachEdition) {
    const CCT600BoxNumbers boxes = CTaxBusinessObjectBroker::GetCT600BoxNumbers();
    const std::int32_t v3 = DayNumber(2015, 4, 1), v2 = DayNumber(2015, 3, 31);
    const char* const version3[] = {"525", "530", "535", "540", "545", "550", "555", "560", "565",
                                    "570", "575", "580", "585", "586", "590", "595", "600", "605",
                                    "610", "615", "660", "665", "670", "675", "680", "685"};
    for (int type = 0; type < kCT600BoxTypeCount; ++type) {
        EXPECT_EQ(boxes.GetBoxNumber(type, v3), version3[type]) << type;
        EXPECT_FALSE(boxes.GetBoxDescription(type, v3).empty()) << type;
        EXPECT_FALSE(boxes.GetBoxNumber(type, v2).empty()) << type;
        EXPECT_NE(boxes.GetBoxNumber(type, v2), version3[type]) << type;
    }
    EXPECT_EQ(boxes.GetBoxDescription(kBoxFirstYearTaxCredit, v3), "Capital allowances first-year tax credit");
    EXPECT_EQ(boxes.GetBoxDescription(kBoxTaxAlreadyPaid, v3), "Tax already paid (and not already repaid)");
    EXPECT_EQ(boxes.GetBoxDescription(kBoxLandRemediationExpenditure, v3), "Land remediation enhanced expenditure");
    EXPECT_EQ(boxes.GetBoxNumber(kBoxTaxPayable, v2), "86");
    EXPECT_EQ(boxes.GetBoxNumber(kBoxTaxAlreadyPaid, v2), "91");
    // A CTAP without a start date files no version-3 return; a type outside the rows has no box.
    EXPECT_EQ(boxes.GetBoxNumber(kBoxTaxPayable, 0), "86");
    EXPECT_EQ(boxes.GetBoxNumber(-1, v3), "");
    EXPECT_EQ(boxes.GetBoxDescription(kCT600BoxTypeCount, v3), "");
}

}  // namespace
