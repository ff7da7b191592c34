#include "steps_fixture.h"

#include "busobjects/ClaimsForCapitalAllowances.h"

namespace {

class NonTradingIncomeStepsTest : public StepsFixture {};

TEST_F(NonTradingIncomeStepsTest, LoanRelationshipsComeFromTheInterestGroupOnlyWithoutAnyPosting) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Result(1)->row_factor = 1.0;
    Result(1)->trading_days_fraction = 1.0;
    AddLedgerLine(1, 1200, 4900, 750.0, Day(2021, 3, 1));
    MapGroup(310, {4900});
    BuildGroups();
    BuildPostingMaster();
    DoLoanRelationshipsTotal(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->loan_relationships, 750);
}

TEST_F(NonTradingIncomeStepsTest, ALoanRelationshipPostingElsewhereLeavesTheCTAPAtZero) {
    LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.7, 0.3});
    g_ComputeCTAPCode = 6;
    AddLedgerLine(1, 1200, 4900, 750.0, Day(2021, 3, 1));
    MapGroup(310, {4900});
    BuildGroups();
    AddPosting(kPostingKindSpecific, 8, 400.0, Day(2022, 3, 1));
    BuildPostingMaster();
    DoLoanRelationshipsTotal(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->loan_relationships, 0);
}

TEST_F(NonTradingIncomeStepsTest, APropertyCompanysTradingFigureIsItsRents) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    g_CTaxCurrency.subtype = 1;
    BuildPostingMaster();
    Result(1)->sch_d_case1 = 5000;
    do_sa(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->rents, 5000);
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 0);
    EXPECT_DOUBLE_EQ(Result(1)->sch_a_profit, 5000);
}

TEST_F(NonTradingIncomeStepsTest, APropertyLossIsCarriedForward) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    AddPosting(kPostingKindSpecific, 18, 1000.0);
    AddPosting(kPostingKindSpecific, 5, 2500.0);
    BuildPostingMaster();
    CapitalAllowanceClaimFigures claims;
    claims.UKLandAndBuildingsCA = 600;
    claims.NonTradingAnnualInvestmentAllowance = -50;  // counts 0
    claims.UKLandAndBuildingsBC = 100;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, claims));
    do_sa(&g_CTaxCurrency, Result(1));
    const ctap_datastruct* r = Result(1);
    EXPECT_DOUBLE_EQ(r->rents, 1000);
    EXPECT_DOUBLE_EQ(r->property_expenses, 2500);
    EXPECT_DOUBLE_EQ(r->property_allowances, 600);
    EXPECT_DOUBLE_EQ(r->property_charges, 100);
    EXPECT_DOUBLE_EQ(r->sch_a_net, -2000);
    EXPECT_DOUBLE_EQ(r->sch_a_profit, 0);
    EXPECT_DOUBLE_EQ(r->sch_a_losses_cf, 2000);
}

TEST_F(NonTradingIncomeStepsTest, CaseVIIncomeIsNetOfItsLossesBroughtForwardPlusNonTradingCharges) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    AddPosting(kPostingKindSpecific, 1, 900.0);
    BuildPostingMaster();
    const double bf = 250;
    std::memcpy(Return()->schedule_d_case_6.data, &bf, sizeof bf);
    CapitalAllowanceClaimFigures claims;
    claims.BusinessManagementBalancingCharges = 40;
    claims.OtherNonTradingBalancingCharges = 10;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, claims));
    DoScheduleDCaseVI(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case6, 700);
}

TEST_F(NonTradingIncomeStepsTest, CapitalLossesCarriedForward) {
    ctap_datastruct r{};
    r.capital_losses_bf = 1000;
    r.capital_loss_for_period = 500;
    r.gains_for_period = 800;
    DoLossCarriedForward(&r);
    EXPECT_DOUBLE_EQ(r.capital_losses_cf, 700);
}

TEST(ScheduleDCaseV, TradeRowsFloorAtZeroAsTheyGo) {
    const std::vector<ScheduleDVRow> trades = {{100, 300, 0, 0}, {500, 0, 0, 0}};
    const std::vector<ScheduleDVRow> dividends = {{10, 0, 2, 3}};
    const std::vector<ScheduleDVRow> interest = {{7, 0, 0, 0}};
    const std::vector<ScheduleDVRow> property = {{100, 150, 0, 0}, {300, 100, 0, 0}};
    EXPECT_DOUBLE_EQ(ScheduleDCaseVTotal(trades, {}, {}, {}), 500);
    EXPECT_DOUBLE_EQ(ScheduleDCaseVTotal(trades, dividends, interest, property), 500 + 15 + 7 + 200);
}

}  // namespace
