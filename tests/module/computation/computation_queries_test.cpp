/*
 * Checks small query and arithmetic functions of the computation against hand-set figures, without
 * running the computation itself. The fixture loads one CTAP, whose result record is Result(1) and
 * whose return is reached through code 6. Tests write their inputs straight into those two records
 * or into a local slice, so a figure set early in a test still counts in its later checks.
 */
#include "computation/CorporationTaxComputation.h"
#include "computation_fixture.h"

namespace {

class ComputationQueries : public ComputationFixture {
protected:
    void SetUp() override {
        ComputationFixture::SetUp();
        LoadComputationClient(Day(2023, 4, 1), Day(2024, 3, 31), {1.0});
        // Code 6 stands for the single CTAP loaded above, so a lookup with 7 finds no return.
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
};

TEST_F(ComputationQueries, TheTaxOfASliceAtItsRate) {
    FinancialYearSlice s{};
    s.profits = 100000;
    s.rate = 19;
    // The two rates differ so that the result shows which was used: 100000 at 19 gives 19000, and
    // company_kind 1 switches to rate_a, giving 30000.
    s.rate_a = 30;
    GetCT600StructForCTAP(6)->deductions_and_reliefs.profits = 100000;
    EXPECT_DOUBLE_EQ(CalculateCorporationTax(&s, 6), 19000.00);
    EXPECT_DOUBLE_EQ(GetSliceTax(&s, 6), 19000.00);  // no ring-fence or Northern Ireland profits
    GetCT600StructForCTAP(6)->company_information.company_kind = 1;
    EXPECT_DOUBLE_EQ(CalculateCorporationTax(&s, 6), 30000.00);
    // Without a return record there is no rate.
    EXPECT_DOUBLE_EQ(CalculateCorporationTax(&s, 7), 0);
}

TEST_F(ComputationQueries, GrossingUpAtTheSlicesRate) {
    ctap_datastruct* r = Result(1);
    r->fy_slices[0].rate_a = 20;
    r->fy_slices[1].rate_a = 25;
    // The net amount is divided by what the rate leaves: 80 / (1 - 0.20) = 100.
    EXPECT_DOUBLE_EQ(GrossUpAtSliceRate(r, 0, 80), 100);
    EXPECT_DOUBLE_EQ(GrossUpAtSliceRate(r, 1, 75), 100);
    EXPECT_DOUBLE_EQ(GrossUpAtSliceRate(r, 0, 81), 101);  // 101.25 rounded to pounds
    EXPECT_DOUBLE_EQ(GrossUpAtSliceRate(r, 2, 80), 0);
    // A rate of 100 would leave a divisor of zero, and the answer is 0 instead.
    r->fy_slices[0].rate_a = 100;
    EXPECT_DOUBLE_EQ(GrossUpAtSliceRate(r, 0, 80), 0);
}

TEST_F(ComputationQueries, WhichSlicesAndSectionsAreReported) {
    ctap_datastruct* r = Result(1);
    CT600Struct* ret = GetCT600StructForCTAP(6);
    FinancialYearSlice s{};
    s.profits = 1000;
    s.days = 366;
    r->fy2_days = 0;
    EXPECT_EQ(IsFinancialYearSliceReported(r, &s, ret), 0);  // one year, no marginal relief
    r->marginal_relief = 10;
    EXPECT_EQ(IsFinancialYearSliceReported(r, &s, ret), 1);
    r->fy2_days = 100;
    r->marginal_relief = 0;
    EXPECT_EQ(IsFinancialYearSliceReported(r, &s, ret), 1);
    // A slice without profits drops out even though fy2_days is still 100; the NCD rules then
    // bring it back because its days are 366.
    s.profits = 0;
    EXPECT_EQ(IsFinancialYearSliceReported(r, &s, ret), 0);
    ret->non_corporate_distributions.ncd_applies = 1;
    EXPECT_EQ(IsFinancialYearSliceReported(r, &s, ret), 1);  // under the NCD rules with days
    EXPECT_EQ(IsFinancialYearSliceReported(r, nullptr, ret), 0);
    EXPECT_EQ(IsFinancialYearSliceReported(r, &s, nullptr), 0);

    EXPECT_EQ(HasFrankedPaymentFigures(r), 0);
    r->act_brought_back = 5;
    EXPECT_EQ(HasFrankedPaymentFigures(r), 1);
}

TEST_F(ComputationQueries, LossesAndDeductionsTakeTheTradingLossesNetOfThoseBroughtBack) {
    CT600Struct* ret = GetCT600StructForCTAP(6);
    ctap_datastruct* r = Result(1);
    ret->deductions_and_reliefs.ManagementExpenses = 100;
    ret->deductions_and_reliefs.NonTradeDeficits.SetOriginal(50, false);
    // The override of 70 replaces the original 50 in the total.
    ret->deductions_and_reliefs.NonTradeDeficits.SetOverride(70);
    ret->deductions_and_reliefs.TradingLosses = 1000;
    // The 400 is taken off the trading losses and added back as its own item: 1000 - 400 = 600,
    // then 100 + 70 + 600 + 400 = 1170.
    r->losses_claimed_a = 400;
    EXPECT_DOUBLE_EQ(GetTotalLossesAndDeductions(ret, r), 100 + 70 + 600 + 400);
    // The net trading losses stop at 0 and don't become -400, so the total is 570.
    ret->deductions_and_reliefs.TradingLosses = 0;
    EXPECT_DOUBLE_EQ(GetTotalLossesAndDeductions(ret, r), 100 + 70 + 400);
}

TEST(ComputationArithmetic, SmallFunctionsOfThePrintedComputation) {
    // A negative deduction is ignored, not added back: 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(NetOfOptionalDeduction(100, -5, 10), 90);
    EXPECT_DOUBLE_EQ(NetOfOptionalDeduction(100, 5, 0), 95);
    EXPECT_DOUBLE_EQ(NetOfOptionalDeduction(100, 5, 10), 85);
    EXPECT_DOUBLE_EQ(LesserOfAmounts(3, -4), -4);
    EXPECT_DOUBLE_EQ(DifferenceOfAmounts(3, 4), -1);
}

}  // namespace
