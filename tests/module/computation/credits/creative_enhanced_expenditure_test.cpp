// The creative enhanced expenditure's figures: the cap a CT600 amount puts on a relief's tax credit and what the
// person is told when it is exceeded, and television kept with animation.
#include <gtest/gtest.h>

#include "busobjects/CapitalAllowances.h"
#include "computation/credits/CreativeEnhancedExpenditure.h"

namespace {

// The maximum is the smaller of the loss and the amount entered, times the rate over 100. In the
// first row that is 3000 x 25 / 100 = 750, so a credit of 1000 is too high; with a loss of 2000
// against 8000 entered it falls to 500. A credit equal to the maximum is still within it.
TEST(CreativeEnhancedExpenditureCap, TheCreditIsMeasuredAgainstTheSmallerOfLossAndAmount) {
    const struct {
        const char* name;
        double credit, rate, entered, loss;
        bool within;
        double maximum;
    } cases[] = {
        {"the issue's example", 1000, 25, 3000, 10000, false, 750},
        {"exactly the maximum", 750, 25, 3000, 10000, true, 750},
        {"a penny above", 750.01, 25, 3000, 10000, false, 750},
        {"the loss below the amount", 1000, 25, 8000, 2000, false, 500},
        {"the loss caps a credit the amount allows", 600, 20, 10000, 2500, false, 500},
        {"equal loss and amount", 400, 20, 2000, 2000, true, 400},
        {"no credit: nothing measured", 0, 25, 0, 0, true, 0},
        {"a negative credit counts as none", -5, 25, 0, 0, true, 0},
        {"no loss at all caps every credit", 1, 25, 3000, 0, false, 0},
        {"a rate of 0 allows no credit", 10, 0, 3000, 10000, false, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the function writes the maximum itself, also in the rows
        // where it is 0.
        double maximum = -1;
        EXPECT_EQ(IsCreativeCreditWithinMaximum(c.credit, c.rate, c.entered, c.loss, &maximum), c.within) << c.name;
        EXPECT_DOUBLE_EQ(maximum, c.maximum) << c.name;
    }
    // The maximum is an optional output: a caller wanting only the answer may pass null.
    EXPECT_TRUE(IsCreativeCreditWithinMaximum(10, 25, 100, 100, nullptr));
}

TEST(CreativeEnhancedExpenditureCap, TheMessageNamesTheAmountTheMaximumAndTheRate) {
    // The amounts are printed with two decimals and the rate as a whole number. The maximum is
    // printed as passed in, not worked out again from the bracket: in the second case 8000.50 x
    // 20/100 would be 1600.10, yet the text says 500.13.
    EXPECT_EQ(CreativeEnhancedDeductionTooHighText(3000, 750, 25),
              "The enhanced deduction value entered \u00A33000.00 would cause the\ntax credit to exceed the maximum "
              "allowed of \u00A3750.00 (3000.00 x 25/100).\n\nPlease change the value entered or change the tax "
              "credit value\nvia Data Entry | Tax Reconciliation");
    // With the loss below the amount the maximum follows the loss, the bracket still names the amount entered.
    EXPECT_EQ(CreativeEnhancedDeductionTooHighText(8000.5, 500.13, 20),
              "The enhanced deduction value entered \u00A38000.50 would cause the\ntax credit to exceed the maximum "
              "allowed of \u00A3500.13 (8000.50 x 20/100).\n\nPlease change the value entered or change the tax "
              "credit value\nvia Data Entry | Tax Reconciliation");
}

// The CT600 figure and the adjusted figure are folded separately, each on its own sign. In the
// last row the -20 stays with television while the 30 moves, making animation's adjusted figure
// 200 + 30 = 230.
TEST(CreativeEnhancedExpenditureTelevision, TelevisionMovesIntoAnimationFigureByFigure) {
    const struct {
        double tv, tvAdj, anim, animAdj;
        double animAfter, animAdjAfter, tvAfter, tvAdjAfter;
    } cases[] = {
        {500, 700, 100, 200, 600, 900, 0, 0},
        {500, 0, 100, 200, 600, 200, 0, 0},
        {0, 0, 100, 200, 100, 200, 0, 0},
        {-20, 30, 100, 200, 100, 230, -20, 0},  // only amounts above 0 move
    };
    for (const auto& c : cases) {
        CCapitalAllowances a(PMCO_INT_REF{}, 0, 1);
        a.SetEnhancedExpenditureCT600(EnhancedSector::Television, c.tv);
        a.SetEnhancedExpenditureAdjDI(EnhancedSector::Television, c.tvAdj);
        a.SetEnhancedExpenditureCT600(EnhancedSector::Animation, c.anim);
        a.SetEnhancedExpenditureAdjDI(EnhancedSector::Animation, c.animAdj);
        // A figure that moves is added to animation's and set to 0 in television, so the amount
        // isn't counted in both sectors.
        FoldTelevisionIntoAnimation(a);
        EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureCT600(EnhancedSector::Animation), c.animAfter);
        EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureAdjDI(EnhancedSector::Animation), c.animAdjAfter);
        EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureCT600(EnhancedSector::Television), c.tvAfter);
        EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureAdjDI(EnhancedSector::Television), c.tvAdjAfter);
    }
}

}  // namespace
