/*
 * Checks how a CTAP's result record is turned into total profits and then into profits chargeable.
 * DoProfits adds up the income fields and the chargeable gains into total_profits, from which
 * DoPCCT derives pcct when there is no return record. The steps work on shared global state, so
 * each fixture test loads a client before touching Result(1).
 */
#include "steps_fixture.h"

#include "records/client/Brokers.h"
#include "taxdata/TaxRatesDataAccess.h"

namespace {

class ProfitsStepTest : public StepsFixture {
protected:
    // One CTAP without a return record: the profits come from the result record alone.
    void LoadWithoutReturn() {
        LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        // The capital-assets results further down are written under this same code 6.
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
};

// 10,000 less 12,000 would be -2,000; the floor makes it 0.
TEST_F(ProfitsStepTest, TradingFigureNetOfLossesUsedIsNotBelowZero) {
    LoadWithoutReturn();
    Result(1)->sch_d_case1 = 10000;
    Result(1)->trading_losses_bf = 12000;
    DoProfits(Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->total_profits, 0);
}

// Negative amounts are left out, not deducted: 1,000 + 100 + 200 + 50 = 1,350. Once both turn
// positive, 800 more gives 2,150, which also shows that a second run replaces the total instead of
// adding to it.
TEST_F(ProfitsStepTest, OnlyPositiveLoanRelationshipsAndCaseVIIncomeCount) {
    LoadWithoutReturn();
    ctap_datastruct* r = Result(1);
    r->sch_d_case1 = 1000;
    r->sch_d_case6 = -300;
    r->loan_relationships = -500;
    r->taxed_income = 100;
    r->sch_a_profit = 200;
    r->investment_income = 50;
    DoProfits(r);
    EXPECT_DOUBLE_EQ(r->total_profits, 1350);
    r->loan_relationships = 500;
    r->sch_d_case6 = 300;
    DoProfits(r);
    EXPECT_DOUBLE_EQ(r->total_profits, 2150);
}

// 10,000.4 - 3,000 - 1,000 = 6,000.4, rounded to 6,000; with 12,000 of losses the result would be
// negative and becomes 0.
TEST_F(ProfitsStepTest, ProfitsChargeableWithoutAReturnRecordAreRoundedAndNotBelowZero) {
    LoadWithoutReturn();
    ctap_datastruct* r = Result(1);
    r->total_profits = 10000.4;
    r->loss_against_total_profits = 3000;
    r->non_trade_charges = 1000;
    DoPCCT(r);
    EXPECT_DOUBLE_EQ(r->pcct, 6000);
    r->loss_against_total_profits = 12000;
    DoPCCT(r);
    EXPECT_DOUBLE_EQ(r->pcct, 0);
}

// The two figures differ on purpose, so 4,321 can only have come from the return.
TEST_F(ProfitsStepTest, ProfitsChargeableWithAReturnRecordAreTheDeductionsPagesFigure) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Return()->deductions_and_reliefs.profits = 4321;
    Result(1)->total_profits = 10000;
    DoPCCT(Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->pcct, 4321);
}

// 5,000 - 1,000 - 6,000 is floored at 0, whereas 1,500 brought forward leaves 2,500.
TEST_F(ProfitsStepTest, GainsOfTheRecordLessLossesAreNotBelowZero) {
    LoadWithoutReturn();
    ctap_datastruct* r = Result(1);
    r->gains_for_period = 5000;
    r->capital_loss_for_period = 1000;
    r->capital_losses_bf = 6000;
    EXPECT_DOUBLE_EQ(GetChargeableGains(r), 0);
    r->capital_losses_bf = 1500;
    EXPECT_DOUBLE_EQ(GetChargeableGains(r), 2500);
    r->sch_d_case1 = 0;
    DoProfits(r);
    EXPECT_DOUBLE_EQ(r->total_profits, 2500);
}

TEST_F(ProfitsStepTest, GainsOfTheCapitalAssetsModuleWhenTheRecordHasNone) {
    LoadWithoutReturn();
    CAPASS_RESULTS results{};
    results.gains = 8000;
    results.losses_of_period = 500;
    results.losses_bf = 1000;
    ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id, 6,
                                 results),
              kBsOk);
    // The results must be written before the collection is created from them: 8,000 - 500 - 1,000
    // = 6,500. Once it is destroyed, the empty record gives 0.
    CreateCapAssDataCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id,
                               Day(2021, 1, 1), Day(2021, 12, 31));
    EXPECT_DOUBLE_EQ(GetChargeableGains(Result(1)), 6500);
    DestroyCapAssDataCollection();
    EXPECT_DOUBLE_EQ(GetChargeableGains(Result(1)), 0);
}

TEST_F(ProfitsStepTest, IncomeTaxedAtSourceIsGrossedUpAtTheRateOfItsDate) {
    LoadOneCTAP(Day(2010, 1, 1), Day(2010, 12, 31));
    const long date = Day(2010, 6, 1);
    // The expected 100 depends on this rate: 80 received is what remains of 100 after 20%.
    ASSERT_DOUBLE_EQ(CTaxRatesDataAccess::get_tax_rate(date, 0), 20.0);
    AddPosting(kPostingKindSpecific, 13, 80.0, date);
    BuildPostingMaster();
    CCTAP* ctap = g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1);
    ASSERT_NE(ctap, nullptr);
    DoPostingsByFinancialYear(&g_CTaxCurrency, ctap);
    EXPECT_DOUBLE_EQ(Result(1)->taxed_income, 100);
}

// The gross is 80 × 100 / (100 - rate), so a rate of 100 would divide by zero and gives 0 instead.
TEST(GrossUp, ARateOfOneHundredGivesNothing) {
    EXPECT_DOUBLE_EQ(GrossUpAtRate(80, 20), 100);
    EXPECT_DOUBLE_EQ(GrossUpAtRate(80, 0), 80);
    EXPECT_DOUBLE_EQ(GrossUpAtRate(80, 100), 0);
}

}  // namespace
