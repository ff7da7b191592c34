#include "steps_fixture.h"

#include "btba/btba010.h"
#include "busobjects/GroupReliefValues.h"
#include "client/AccountPeriodSetup.h"

namespace {

class CapitalAllowancesStepTest : public StepsFixture {
protected:
    void LoadPools(bool merged) {
        LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        ctap_datastruct* r = Result(1);
        ASSERT_TRUE(ResultRecordHasBlocks(r));
        *r->general_pool = ap_data{};
        r->general_pool->wda = 1000;
        r->general_pool->fya100 = 200;
        r->general_pool->aia = 500;
        r->general_pool->bchg = -300;
        r->general_pool->add = 40;
        r->general_pool->add_fya100 = 60;
        r->general_pool->mergeassets = merged ? 1 : 0;
        r->special_pool->wda = 400;
        r->special_pool->bchg = 150;
        r->motor_pool->wda = 250;
        r->motor_pool->bchg = -50;
        r->motor_pool->add = 5;
    }
};

TEST_F(CapitalAllowancesStepTest, PoolsGiveAllowancesChargesAndExpenditure) {
    LoadPools(false);
    ctap_datastruct* r = Result(1);
    r->wda = 77;  // cleared first
    do_capallow(&g_CTaxCurrency, r, &g_PeriodData);
    EXPECT_DOUBLE_EQ(r->wda, 2100);
    EXPECT_DOUBLE_EQ(r->motor_wda, 250);
    EXPECT_DOUBLE_EQ(r->balancing_allowances, 300);
    EXPECT_DOUBLE_EQ(r->balancing_charges, 150);
    EXPECT_DOUBLE_EQ(r->motor_balancing_allowances, 50);
    EXPECT_DOUBLE_EQ(r->motor_balancing_charges, 0);
    EXPECT_DOUBLE_EQ(r->fya_expenditure, 60);
    EXPECT_DOUBLE_EQ(r->non_fya_expenditure, 45);
}

TEST_F(CapitalAllowancesStepTest, MergedPoolsPutTheMotorAllowanceWithTheOthers) {
    LoadPools(true);
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    EXPECT_DOUBLE_EQ(Result(1)->wda, 2350);
    EXPECT_DOUBLE_EQ(Result(1)->motor_wda, 0);
}

TEST_F(CapitalAllowancesStepTest, StructuresAllowanceComesFromTheBuildingsAllowancesModule) {
    LoadPools(false);
    BuildingsAllowanceFigures f;
    f.structures_allowance = 1234;
    ASSERT_TRUE(btba010_store_figures(kClient, g_CTaxCurrency.period_id, 1, f));
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    EXPECT_DOUBLE_EQ(Result(1)->sba_wda, 1234);
}

TEST_F(CapitalAllowancesStepTest, BuildingsAllowancesOfTheRecordComeBeforeTheModules) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    BuildingsAllowanceFigures f;
    f.industrial_allowances = 900;
    f.industrial_charges = 100;
    f.agricultural_allowances = 300;
    f.agricultural_charges = 20;
    ASSERT_TRUE(btba010_store_figures(kClient, g_CTaxCurrency.period_id, 1, f));
    ctap_datastruct* r = Result(1);
    EXPECT_DOUBLE_EQ(GetIndustrialBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 800);
    EXPECT_DOUBLE_EQ(GetAgriculturalBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 280);
    r->iba_allowances = 50;
    EXPECT_TRUE(HasBuildingAllowanceFigures(r));
    EXPECT_DOUBLE_EQ(GetIndustrialBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 50);
    EXPECT_DOUBLE_EQ(GetAgriculturalBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 0);
    r->iba_allowances = 0;
    r->aba_allowances = 70;
    r->building_allowances_flag = 'Y';  // the agricultural figures are the record's own but do not decide
    EXPECT_FALSE(HasBuildingAllowanceFigures(r));
    EXPECT_DOUBLE_EQ(GetAgriculturalBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 70);
}

class GroupReliefWriteBackTest : public StepsFixture {};

TEST_F(GroupReliefWriteBackTest, ProfitAndLossesBeforeGroupReliefAreStoredAndMarked) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    CT600Losses& l = Return()->losses;
    for (double* v : {&l.TradingLossesCaseIMaxAvail, &l.NonTradeDeficitsOnLoanRelationshipsMaxAvail,
                      &l.ScheduleALossesMaxAvail, &l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail,
                      &l.ExcessNonTradeCapitalAllowancesMaxAvail, &l.ExcessChargesMaxAvail,
                      &l.ExcessManagementExpensesMaxAvail})
        *v = 100;
    Return()->deductions_and_reliefs.ProfitsBeforeChargesAndGroupRelief = -20;
    UpdateProfitAndLossWithoutGroupRelief(Return(), &g_CTaxCurrency, 1, Result(1));
    const CGroupReliefValues v = GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1);
    EXPECT_DOUBLE_EQ(v.GetProfitWithoutGroupRelief(), 0);
    EXPECT_DOUBLE_EQ(v.GetLossWithoutGroupRelief(), 700);
    EXPECT_DOUBLE_EQ(v.GetExcessChargesOverProfitsGR(), 100);
    EXPECT_EQ(v.GetGroupReliefValuesCalculated(), 1);
}

TEST_F(GroupReliefWriteBackTest, EqualValuesNotYetMarkedAreWrittenAndMarked) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Return()->deductions_and_reliefs.ProfitsBeforeChargesAndGroupRelief = 500;
    CGroupReliefValues stored = GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1);
    stored.SetProfitWithoutGroupRelief(500);
    ASSERT_TRUE(stored.EnsurePersisted());
    UpdateProfitAndLossWithoutGroupRelief(Return(), &g_CTaxCurrency, 1, Result(1));
    const CGroupReliefValues v = GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1);
    EXPECT_DOUBLE_EQ(v.GetProfitWithoutGroupRelief(), 500);
    EXPECT_EQ(v.GetGroupReliefValuesCalculated(), 1);
}

}  // namespace
