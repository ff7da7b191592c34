/*
 * Checks the loss and marginal relief arithmetic on plain numbers, with no client or record
 * loaded. A loss brought forward and one arising are pooled, the profit is set against the pool
 * and the remainder goes forward, never below zero. The marginal relief cases move a profit across
 * the band limits, then hold it inside a band while other conditions switch the relief off.
 */
#include <gtest/gtest.h>

#include "computation/LossFunctions.h"

namespace {

struct CarryCase {
    double broughtForward, arising, profit, carried;
};

TEST(LossFunctions, LossToCarryForwardIsWhatTheProfitDoesNotAbsorb) {
    // First row: 1000 + 500 - 800 = 700. A profit equal to the pool (1500) or above it (2000) must
    // leave 0, not a negative loss.
    const CarryCase cases[] = {
        {1000, 500, 800, 700},
        {1000, 500, 2000, 0},
        {0, 0, 100, 0},
        {1000, 500, 1500, 0},
        {1000, 0, 0, 1000},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.broughtForward << ", " << c.arising << ", " << c.profit);
        EXPECT_DOUBLE_EQ(CalculateLossToCarryForward(c.broughtForward, c.arising, c.profit), c.carried);
    }
}

TEST(LossFunctions, PartsOfTheArithmetic) {
    EXPECT_DOUBLE_EQ(CalculateLossAvailable(1000, 500), 1500);
    EXPECT_DOUBLE_EQ(CalculateLossUsed(100, 150), 100);
    EXPECT_DOUBLE_EQ(CalculateLossUsed(100, 50), 50);
    EXPECT_DOUBLE_EQ(CalculateLossToCarryForwardFromLossesAvailableAndLossesUsed(100, 30), 70);
    EXPECT_DOUBLE_EQ(CalculateLossToCarryForwardFromLossesAvailableAndLossesUsed(100, 130), 0);
}

TEST(LossFunctions, MarginalBandsIncludeTheUpperLimitOnly) {
    EXPECT_FALSE(GetReportMarginalRelief(50000, 50000, 250000, 0, 0));
    EXPECT_TRUE(GetReportMarginalRelief(250000, 50000, 250000, 0, 0));
    EXPECT_FALSE(GetReportMarginalRelief(250001, 50000, 250000, 0, 0));
    // 15,000 is below the first pair of limits but between 10,000 and 50,000, so falling in either
    // pair is enough.
    EXPECT_TRUE(GetReportMarginalRelief(15000, 50000, 250000, 10000, 50000));  // the second band
    EXPECT_FALSE(GetReportMarginalRelief(5000, 50000, 250000, 10000, 50000));
}

TEST(LossFunctions, MarginalReliefDoesNotApplyToCloseInvestmentCompaniesOrUnderTheNCDRules) {
    // A close investment-holding company never, whatever the profit.
    EXPECT_FALSE(DoesMarginalReliefApply(17, false, 19, 0, 100000, 50000, 250000, 0, 0));
    // The NCD rules apply and their rate is not below the underlying rate.
    EXPECT_FALSE(DoesMarginalReliefApply(0, true, 19, 19, 100000, 50000, 250000, 0, 0));
    EXPECT_FALSE(DoesMarginalReliefApply(0, true, 19, 20, 100000, 50000, 250000, 0, 0));
    EXPECT_TRUE(DoesMarginalReliefApply(0, true, 19, 10, 100000, 50000, 250000, 0, 0));
    // Without the NCD flag the rates are not looked at.
    EXPECT_TRUE(DoesMarginalReliefApply(0, false, 0, 99, 100000, 50000, 250000, 0, 0));
    // With the rates ignored the bands still decide: 300,000 is above 250,000.
    EXPECT_FALSE(DoesMarginalReliefApply(0, false, 0, 99, 300000, 50000, 250000, 0, 0));
}

}  // namespace
