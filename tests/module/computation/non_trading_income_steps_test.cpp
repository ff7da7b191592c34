#include "steps_fixture.h"

#include "busobjects/ClaimsForCapitalAllowances.h"
#include "capassets/CGTDevuCalculation.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/Brokers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/ScheduleDVI.h"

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

// Loan-relationship credits of 7,000 (account 4900) and a debit (account 5100) in the accounts' loan-relationship
// groups, without any loan-relationship posting: the CTAP's figure is the credits less the debits, the same figure
// the non-trading deficits page works from.
struct LoanRelationshipAccountsCase {
    const char* name;
    std::uint32_t debitGroup;
    double debit;
    bool taxedAtSourcePosting;  // a taxed-at-source posting stands for group 311
    double expected;
    friend void PrintTo(const LoanRelationshipAccountsCase& c, std::ostream* os) { *os << c.name; }
};

class LoanRelationshipAccountsTest : public StepsFixture,
                                     public ::testing::WithParamInterface<LoanRelationshipAccountsCase> {};

TEST_P(LoanRelationshipAccountsTest, CreditsLessDebitsOfTheLoanRelationshipGroups) {
    const LoanRelationshipAccountsCase& c = GetParam();
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Result(1)->row_factor = 1.0;
    Result(1)->trading_days_fraction = 1.0;
    AddLedgerLine(1, 1200, 4900, 7000.0, Day(2021, 3, 1));
    AddLedgerLine(2, 5100, 1200, c.debit, Day(2021, 4, 1));
    if (c.debitGroup == 310) {
        MapGroup(310, {4900, 5100});
    } else {
        MapGroup(310, {4900});
        MapGroup(c.debitGroup, {5100});
    }
    BuildGroups();
    if (c.taxedAtSourcePosting) AddPosting(kPostingKindSpecific, 13, 100.0, Day(2021, 5, 1));
    BuildPostingMaster();
    DoLoanRelationshipsTotal(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->loan_relationships, c.expected);
    double pageResult = 0;
    static_cast<void>(CalculateNonTradeDeficitCarriedForward(6, &pageResult));
    EXPECT_DOUBLE_EQ(pageResult, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LoanRelationshipAccountsTest,
    ::testing::Values(LoanRelationshipAccountsCase{"BothIn310", 310, 3000, false, 4000},
                      LoanRelationshipAccountsCase{"DebitIn311", 311, 3000, false, 4000},
                      LoanRelationshipAccountsCase{"NetDeficit", 311, 10000, false, -3000},
                      LoanRelationshipAccountsCase{"TaxedAtSourcePostingsStandFor311", 311, 3000, true, 7000},
                      LoanRelationshipAccountsCase{"OtherGroupIsNotALoanRelationship", 303, 3000, false, 7000}),
    [](const ::testing::TestParamInfo<LoanRelationshipAccountsCase>& info) { return std::string(info.param.name); });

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

// The property expenses posted by a property company were added back to its trading figure with the trade's
// adjustments: they come off its rents again, so that the business's profit is the accounts' 3,800.
TEST_F(NonTradingIncomeStepsTest, APropertyCompanysPostedPropertyExpensesComeOffItsRents) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    g_CTaxCurrency.subtype = 1;
    AddPosting(kPostingKindSpecific, 5, 1200.0);
    BuildPostingMaster();
    Result(1)->sch_d_case1 = 5000;  // 3,800 in the accounts with the 1,200 added back
    do_sa(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->rents, 5000);
    EXPECT_DOUBLE_EQ(Result(1)->property_expenses, 1200);
    EXPECT_DOUBLE_EQ(Result(1)->sch_a_net, 3800);
    EXPECT_DOUBLE_EQ(Result(1)->sch_a_profit, 3800);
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

TEST_F(NonTradingIncomeStepsTest, APropertyLossIsCarriedForwardOnceWithTheStoredLossesWhateverTimesTheStepRuns) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    AddPosting(kPostingKindSpecific, 5, 2000.0);
    BuildPostingMaster();
    CT600ScheduleALossesRecord stored{};
    stored.brought_forward = 200;
    stored.bf_post = 200;
    g_ScheduleALossesImage = stored;
    ASSERT_TRUE(IsStored(WritePageRecord(96, 6, 0, ScheduleALossesFieldTable(), "test")));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        do_sa(&g_CTaxCurrency, Result(1));
        EXPECT_DOUBLE_EQ(Result(1)->sch_a_net, -2000);
        EXPECT_DOUBLE_EQ(Result(1)->sch_a_losses_bf, 200) << "read from the stored record";
        EXPECT_DOUBLE_EQ(Result(1)->sch_a_losses_cf, 2200);
    }
}

TEST_F(NonTradingIncomeStepsTest, CaseVIIncomeIsNetOfItsLossesBroughtForwardPlusNonTradingCharges) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    AddPosting(kPostingKindSpecific, 1, 900.0);
    BuildPostingMaster();
    // The other losses section, loaded, with 250 brought forward: the step takes it as it stands.
    const std::int32_t code = GetCTAPCodeOfCTAPData(Result(1));
    ASSERT_EQ(ReadScheduleDVI(code), 1);
    ScheduleDVIRecord page{};
    page.brought_forward = 250;
    ASSERT_TRUE(SetScheduleDVISection(code, page));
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

// The capital-gains figures of each CTAP of an 18-month period (two CTAPs), with the capital-assets module's
// results written for them, as step 9 of each CTAP's computation takes them in order.
class CapitalGainsFiguresTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        LoadComputationClient(Day(2022, 1, 1), Day(2023, 6, 30), {2.0 / 3, 1.0 / 3});
        g_PeriodData = PERIOD_DATA{};  // the period record brings no capital losses forward
    }
    void TearDown() override {
        g_PeriodData = PERIOD_DATA{};
        DestroyCapAssDataCollection();
        StepsFixture::TearDown();
    }
    void Collected(std::int32_t code, double gains, double losses, double broughtForward, double overridden = -1) {
        CAPASS_RESULTS f{};
        f.gains = gains;
        f.losses_of_period = losses;
        f.losses_bf = broughtForward;
        if (overridden >= 0) {
            f.override_flag = 1;
            f.overridden_allowable_losses = overridden;
        }
        ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id,
                                     code, f),
                  kBsOk);
    }
    // Step 9 of both CTAPs, in order, with the module's results read afresh.
    void TakeBoth() {
        DestroyCapAssDataCollection();
        CreateCapAssDataCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id,
                                   Day(2022, 1, 1), Day(2023, 6, 30));
        for (int n = 1; n <= 2; ++n) {
            g_ComputeCTAPCode = n == 1 ? 6 : 7;
            DoLossCarriedForward(Result(n));
        }
    }
    struct Figures {
        double gains, loss, broughtForward, carriedForward, net;
        std::uint32_t collected;
    };
    static void Expect(int n, const Figures& f) {
        SCOPED_TRACE("CTAP " + std::to_string(n));
        const ctap_datastruct* r = Result(n);
        EXPECT_DOUBLE_EQ(r->gains_for_period, f.gains);
        EXPECT_DOUBLE_EQ(r->capital_loss_for_period, f.loss);
        EXPECT_DOUBLE_EQ(r->capital_losses_bf, f.broughtForward);
        EXPECT_DOUBLE_EQ(r->capital_losses_cf, f.carriedForward);
        EXPECT_DOUBLE_EQ(GetNetChargeableGains(r), f.net);
        EXPECT_EQ(r->capital_gains_collected, f.collected);
    }
};

TEST_F(CapitalGainsFiguresTest, ALossOfTheFirstCTAPReducesTheGainsOfTheSecond) {
    // 8,000 lost in the first CTAP, 20,000 gained in the second: 12,000 of gains are left, nothing carried.
    Collected(6, 0, 8000, 0);
    Collected(7, 20000, 0, 0);
    TakeBoth();
    Expect(1, {0, 8000, 0, 8000, 0, 1});
    Expect(2, {20000, 0, 8000, 0, 12000, 1});
}

TEST_F(CapitalGainsFiguresTest, LossesTheGainsDoNotTakeAreCarriedOnAndBroughtForwardOnlyOnce) {
    // 5,000 of gains against 3,000 lost and 4,000 brought forward: 2,000 carried into the second CTAP, whose
    // 1,500 lost take it to 3,500.
    Collected(6, 5000, 3000, 4000);
    Collected(7, 0, 1500, 0);
    TakeBoth();
    Expect(1, {5000, 3000, 4000, 2000, 0, 1});
    Expect(2, {0, 1500, 2000, 3500, 0, 1});
    // Taken again (a second computation), nothing is counted twice.
    TakeBoth();
    Expect(2, {0, 1500, 2000, 3500, 0, 1});
}

TEST_F(CapitalGainsFiguresTest, KeyedFiguresStayAndTheModulesAreTakenAfresh) {
    Collected(6, 0, 8000, 0);
    Collected(7, 20000, 0, 0);
    // Gains keyed for the first CTAP stand; the module's loss for it is not taken.
    Result(1)->gains_for_period = 3000;
    TakeBoth();
    Expect(1, {3000, 0, 0, 0, 3000, 0});
    Expect(2, {20000, 0, 0, 0, 20000, 1});
    // Figures taken from the module earlier go when it no longer has any for the CTAP.
    Collected(7, 0, 0, 0);
    TakeBoth();
    Expect(2, {0, 0, 0, 0, 0, 0});
}

TEST_F(CapitalGainsFiguresTest, LossesThePeriodBringsForwardAddToTheModulesGainsAndItsOwnBroughtForward) {
    // The period record brings 4,000 forward (brought forward from the previous period, or keyed); the module holds
    // gains of 10,000 and 1,000 of its own brought forward: both are taken, and the gains are not lost.
    Collected(6, 10000, 0, 1000);
    g_PeriodData.field_42 = 4000;
    Result(1)->capital_losses_bf = 4000;
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        TakeBoth();
        Expect(1, {10000, 0, 5000, 0, 5000, 1});
    }
    // The period record keeps its own 4,000, not the module's part, so the next load counts each once.
    PERIOD_DATA gathered = g_PeriodData;
    ASSERT_TRUE(GatherCTAPDataIntoPeriodData(&gathered, &g_CTaxCurrency));
    EXPECT_DOUBLE_EQ(gathered.field_42, 4000);
}

TEST_F(CapitalGainsFiguresTest, AnOverrideOfTheAllowableLossesIsTheLossOfThePeriod) {
    // The module allows 2,500 against gains of 10,000 whatever it brings forward: 7,500 chargeable.
    Collected(6, 10000, 500, 4000, 2500);
    TakeBoth();
    Expect(1, {10000, 2500, 0, 0, 7500, 1});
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
