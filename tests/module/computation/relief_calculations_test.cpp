/*
 * Checks how a company's profit is shared out among the kinds of loss and allowance that may be
 * set against it. The first test calls the plain arithmetic with bare numbers. The fixture tests
 * work on a client with one CTAP (code 6): several fill its return record and ask a fresh
 * ReliefCalculations for the answer, so the record carries the data between test and calculation.
 * Trade losses are saved through the business objects before they are read, while the group relief
 * test reads back what the calculation wrote into the record.
 */
#include <cstring>

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "computation/ReliefCalculations.h"
#include "computation_fixture.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using RC = ReliefCalculations;

TEST(ReliefArithmetic, FloorsAndChoices) {
    const ReliefCalculations rc;
    EXPECT_DOUBLE_EQ(rc.GetProfits(100, 30, 50, 40), 0);  // not -20
    EXPECT_DOUBLE_EQ(rc.GetProfits(100, 30, 50, 10), 10);
    // 100 - 10 - 20 - 30 - 50 is -10, which floors at 0; with 5 as the last figure, 35 is left.
    EXPECT_DOUBLE_EQ(rc.GetLocalAvailableLosses(100, 10, 20, 30, 50), 0);
    EXPECT_DOUBLE_EQ(rc.GetLocalAvailableLosses(100, 10, 20, 30, 5), 35);
    EXPECT_DOUBLE_EQ(rc.GetCapitalAllowances(300, 200), 200);
    EXPECT_DOUBLE_EQ(rc.GetNonTradeCapitalAllowances(100, 200), 100);
    // The smaller of the first figure and the sum of the other two: 50 is below 30 + 40, while 80
    // is cut to 70.
    EXPECT_DOUBLE_EQ(rc.GetAmountOfCVSPlusLossesOnUSUtilised(50, 30, 40), 50);
    EXPECT_DOUBLE_EQ(rc.GetAmountOfCVSPlusLossesOnUSUtilised(80, 30, 40), 70);
    EXPECT_DOUBLE_EQ(rc.GetMaxValueIncCVS(100, 50, 40, 30), -20);  // may go below 0
    EXPECT_DOUBLE_EQ(rc.GetIntermediateRes(100, 50, 40, 30, 5), 0);
    // The last figure is added back, not subtracted: 100 - 50 - 40 - 5 + 5 = 10. In the call
    // before, 100 - 50 - 40 - 30 + 5 = -15 floors at 0.
    EXPECT_DOUBLE_EQ(rc.GetIntermediateRes(100, 50, 40, 5, 5), 10);
    EXPECT_DOUBLE_EQ(rc.GetProfitsBeforeCharges(10, 30), 0);
    EXPECT_DOUBLE_EQ(rc.GetTotalDeductionsAndReliefs(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 78);
    EXPECT_DOUBLE_EQ(rc.GetLossesWithoutGroupRelief(100, 100, 100, 100, 100, 100, 100), 700);
}

class ReliefCalculationsTest : public ComputationFixture {
protected:
    // The base SetUp has to run before the client is loaded. A fatal failure on the null check
    // makes GoogleTest skip the test body, so the tests may use r_ without checking it again.
    void SetUp() override {
        ComputationFixture::SetUp();
        LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
        r_ = GetCT600StructForCTAP(6);
        ASSERT_NE(r_, nullptr);
        r_->deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs = 50000;
    }

    void SetDouble(unsigned char* block, std::size_t offset, double v) { std::memcpy(block + offset, &v, 8); }
    // Copies the eight bytes instead of casting the pointer, since a byte block promises neither
    // the alignment nor the type of a double.
    double GetDouble(const unsigned char* block, std::size_t offset) {
        double v;
        std::memcpy(&v, block + offset, 8);
        return v;
    }
    // Asks a new object on each call, so a test can change the record between two calls and see
    // the effect at once.
    double Left(int type) { return ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(type, 6); }

    CT600Struct* r_ = nullptr;
};

// The kinds form a queue: each row's figure is the one before it less what the earlier kind used,
// starting from a base that already excludes the intangibles set against gains and the CVS relief.
// Management expenses and interest distributions stand at the same place and do not reduce each
// other; both come off before property losses: 48,000 - 5,000 - 1,000 = 42,000.
TEST_F(ReliefCalculationsTest, EachKindOfLossGetsTheProfitLeftByTheKindsBeforeIt) {
    CT600DeductionsAndReliefs& d = r_->deductions_and_reliefs;
    d.ManagementExpenses = 5000;
    d.InterestDistributions = 1000;
    d.ScheduleALosses = 4000;
    d.CapitalAllowances = 3000;
    d.NonTradeDeficits.SetOriginal(2000, false);
    d.NonTradingLosses = 6000;
    // These 500 are already out of the base, so only 6,000 - 500 = 5,500 comes off at the
    // intangibles step; taking the full 6,000 there would count them twice.
    d.IntangiblesUtilisedAgainstGains = 500;  // part of the intangible losses, set against gains first
    d.CVSLossRelief = 1500;
    d.TradingLosses = 7000;
    d.NonTradeCapitalAllowances = 800;

    // base = 50,000 - 500 - 1,500 = 48,000
    const struct {
        int type;
        double left;
    } rows[] = {
        {RC::FIRST_DEDUCTIONS, 48000},
        {RC::MANAGEMENT_EXPENSES, 48000},
        {RC::INTEREST_DISTRIBUTIONS, 48000},
        {RC::SCHEDULE_A_LOSSES, 42000},               // - management expenses - interest distributions
        {RC::CAPITAL_ALLOWANCES, 38000},              // - property losses
        {RC::NON_TRADE_DEFICITS, 35000},              // - capital allowances
        {RC::NON_TRADING_INTANGIBLES, 33000},         // - non-trade deficits
        {RC::TRADING_LOSSES, 27500},                  // - intangible losses not set against gains (5,500)
        {RC::AFTER_TRADING_LOSSES, 20500},            // - trading losses
        {RC::AFTER_NON_TRADE_CAPITAL_ALLOWANCES, 19700},
        {10, 0},
        {-1, 0},
    };
    // The last two rows, 10 and -1, are types outside the known kinds and must give 0 rather than
    // the base.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_DOUBLE_EQ(Left(row.type), row.left);
    }
}

// An overridden amount leaves the base at the start and is not deducted again in the queue. The
// kind it belongs to gets the base plus its own override, without the deduction of the earlier
// kinds.
TEST_F(ReliefCalculationsTest, AnOverriddenUtilisationIsTakenFromTheBaseAndGivenBackToItsOwnKind) {
    CT600DeductionsAndReliefs& d = r_->deductions_and_reliefs;
    d.ManagementExpenses = 5000;
    d.ScheduleALosses = 2000;  // overridden: the box holds the overriding amount
    r_->schedule_a_losses.record.utilisation_kept = 1;
    d.CapitalAllowances = 3000;

    EXPECT_DOUBLE_EQ(ReliefCalculations().AmountOfLossAlreadyUtilisedByOverriddenFigures(6), 2000);
    // The calculated utilisation is 0 while an override stands, so the 2,000 is counted once, as
    // an overridden figure.
    EXPECT_DOUBLE_EQ(ReliefCalculations().GetAmountOfScheduleALossesUtilisedCalculated(6), 0);
    // base = 50,000 - 2,000 = 48,000
    EXPECT_DOUBLE_EQ(Left(RC::FIRST_DEDUCTIONS), 48000);
    // 48,000 + 2,000; the management expenses of 5,000 are not taken off here, though they are for
    // capital allowances on the next line.
    EXPECT_DOUBLE_EQ(Left(RC::SCHEDULE_A_LOSSES), 50000);    // the override counted in the base comes back
    EXPECT_DOUBLE_EQ(Left(RC::CAPITAL_ALLOWANCES), 43000);   // base - management expenses
    EXPECT_DOUBLE_EQ(Left(RC::NON_TRADE_DEFICITS), 40000);

    // Management expenses overridden at 1,200 (flag and amount of the management-expenses page).
    r_->management_expenses.utilised_overridden = 1;
    r_->management_expenses.utilised_override = 1200;
    EXPECT_DOUBLE_EQ(ReliefCalculations().GetAmountOfManagementExpensesLossesUtilisedCalculated(6), 0);
    EXPECT_DOUBLE_EQ(ReliefCalculations().AmountOfLossAlreadyUtilisedByOverriddenFigures(6), 3200);
    EXPECT_DOUBLE_EQ(Left(RC::MANAGEMENT_EXPENSES), 48000);  // 46,800 + 1,200
    // Interest distributions share the management expenses' place, so they also see the 1,200
    // given back.
    EXPECT_DOUBLE_EQ(Left(RC::INTEREST_DISTRIBUTIONS), Left(RC::MANAGEMENT_EXPENSES));
    // 50,000 - 2,000 - 1,200: both earlier kinds are now overridden, so nothing more comes off in
    // the queue.
    EXPECT_DOUBLE_EQ(Left(RC::CAPITAL_ALLOWANCES), 46800);

    // Non-trade deficits and trading losses overridden too.
    d.NonTradeDeficits.SetOriginal(9999, false);
    // The override replaces the original 9,999 in the total: 2,000 + 1,200 + 700 + 4,000 = 7,900,
    // which makes the base 42,100.
    d.NonTradeDeficits.SetOverride(700);
    r_->trading_losses.record.utilised_overridden = 1;
    r_->trading_losses.record.utilised_override = 4000;
    EXPECT_DOUBLE_EQ(ReliefCalculations().AmountOfLossAlreadyUtilisedByOverriddenFigures(6), 7900);
    // The capital allowances of 3,000 come earlier in the queue but are not deducted, because this
    // kind is overridden.
    EXPECT_DOUBLE_EQ(Left(RC::NON_TRADE_DEFICITS), 42100 + 700);
    EXPECT_DOUBLE_EQ(Left(RC::TRADING_LOSSES), 42100 + 4000);
    EXPECT_DOUBLE_EQ(ReliefCalculations().GetAmountOfTradingLossesUtilisedCalculated(6), 0);
}

TEST_F(ReliefCalculationsTest, ProfitsBelowTheEarlierKindsLeaveNothingForTheLaterOnes) {
    CT600DeductionsAndReliefs& d = r_->deductions_and_reliefs;
    d.ProfitsBeforeOtherDeductionsAndReliefs = 1000;
    d.ManagementExpenses = 5000;
    // Counting through the types relies on their values being consecutive. Each result is 0, not
    // 1,000 - 5,000 = -4,000.
    for (int type = RC::SCHEDULE_A_LOSSES; type <= RC::AFTER_NON_TRADE_CAPITAL_ALLOWANCES; ++type)
        EXPECT_DOUBLE_EQ(Left(type), 0) << type;
    // This amount stands outside the queue: the management expenses do not reduce it, so the whole
    // 1,000 remains.
    EXPECT_DOUBLE_EQ(ReliefCalculations().AmountAvailableForNonTradingFixedAssetsBFAgainstGains(6), 1000);
}

// SetUp loads a single CTAP, so codes 7 and 13 have no return record; both questions answer 0.
TEST_F(ReliefCalculationsTest, ACTAPWithoutReturnRecordHasNothingLeft) {
    EXPECT_DOUBLE_EQ(ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(RC::FIRST_DEDUCTIONS, 7), 0);
    EXPECT_DOUBLE_EQ(ReliefCalculations().AmountOfLossAlreadyUtilisedByOverriddenFigures(13), 0);
}

// The result is never more than the first argument, the profit. For one trade the losses are 1,200
// + 500 - 200 = 1,500, so a profit of 1,000 gives 1,000 and a profit of 2,000 gives 1,500.
TEST_F(ReliefCalculationsTest, TradingLossesAreCappedForSingleAndMultipleTrades) {
    const ReliefCalculations rc;
    EXPECT_DOUBLE_EQ(rc.GetTradingLosses(1000, 1200, 500, 200, Day(2020, 1, 1), Day(2020, 12, 31), 1), 1000);
    EXPECT_DOUBLE_EQ(rc.GetTradingLosses(2000, 1200, 500, 200, Day(2020, 1, 1), Day(2020, 12, 31), 1), 1500);

    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Haulage", 0, 0)));
    // The two trades get 300 and 600, unequal so that counting one of them twice or leaving one
    // out would change the total.
    for (long trade : {1L, 2L}) {
        CCorpTradingLosses l(client, g_CTaxCurrency.period_id, 1, trade);
        l.SetLessUtilizedAgainstTotalProfits(trade * 300.0);
        ASSERT_TRUE(l.Save());
    }
    // The trades' losses set against total profits (300 + 600) and the loss of 500 brought back from a later period,
    // which is set against the same profits as a one-trade company's is.
    EXPECT_DOUBLE_EQ(rc.GetTradingLosses(5000, 1200, 500, 200, Day(2020, 1, 1), Day(2020, 12, 31), 1), 1400);
    // With stored trades the 1,200 and the 200 passed in no longer count: without the 500 only 300
    // + 600 = 900 is left. The cap still holds, as the profit of 800 shows next.
    EXPECT_DOUBLE_EQ(rc.GetTradingLosses(5000, 1200, 0, 200, Day(2020, 1, 1), Day(2020, 12, 31), 1), 900);
    EXPECT_DOUBLE_EQ(rc.GetTradingLosses(800, 1200, 500, 200, Day(2020, 1, 1), Day(2020, 12, 31), 1), 800);
}

// The seven amounts all differ, so a figure copied to the wrong page field would show up.
TEST_F(ReliefCalculationsTest, SurrenderedGroupReliefReachesTheLossPages) {
    CT600GroupReliefSurrendered& gr = r_->group_relief_surrendered;
    gr.loaded = 1;  // as the reliefs cascade read it
    gr.trading_losses = 100;
    gr.loan_relationship_deficits = 200;
    gr.excess_charges = 300;
    gr.excess_schedule_a_losses = 400;
    gr.excess_management_expenses = 500;
    gr.trading_losses_bf = 600;
    gr.management_expenses_bf = 700;
    ReliefCalculations().SaveGroupReliefToMainReturn(6);
    EXPECT_DOUBLE_EQ(r_->trading_losses.record.surrendered_group_relief, 100);
    // The relief from trading losses brought forward lands in the page's field for losses carried
    // forward, apart from the current period's 100.
    EXPECT_DOUBLE_EQ(r_->trading_losses.record.cf_surrendered_group_relief, 600);
    EXPECT_DOUBLE_EQ(r_->schedule_d_case_3.record.set_against_interest, 0);  // a neighbouring figure is left alone
    EXPECT_DOUBLE_EQ(r_->schedule_d_case_3.record.surrendered_group_relief, 200);
    EXPECT_DOUBLE_EQ(GetDouble(r_->excess_charges.data, 24), 300);
    EXPECT_DOUBLE_EQ(r_->schedule_a_losses.record.surrendered, 400);
    EXPECT_DOUBLE_EQ(r_->management_expenses.surrendered, 500);
    EXPECT_DOUBLE_EQ(r_->management_expenses.bf_surrendered, 700);
}

}  // namespace
