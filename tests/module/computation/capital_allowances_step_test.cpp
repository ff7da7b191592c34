/*
 * Checks the capital allowances step, do_capallow, against figures worked out by hand, together
 * with the building allowance getters and the write-back of profit and losses before group relief.
 * The usual path is to load one calendar-year CTAP, fill the three pools of its result record,
 * store assets with their figures for the period, run the step and read the totals from the same
 * record. Client, period and trade come from the shared g_CTaxCurrency, so the CTAP has to be
 * loaded before anything is stored. The pools alone give 2,100 of allowances and 250 for the motor
 * pool, and many expectations below are those figures plus what one asset adds.
 */
#include "steps_fixture.h"

#include <cstdio>

#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "busobjects/GroupReliefValues.h"
#include "records/client/AccountPeriodSetup.h"

namespace {

// Holds the common starting point, so that a test states only what it changes. LoadPools comes
// first in a test that uses it, because StoreAsset files its records under the client and period
// then loaded.
class CapitalAllowancesStepTest : public StepsFixture {
protected:
    // Pools whose figures agree with one another, so that carrying them forward keeps every allowance.
    // The period is loaded once; a later call only sets the pools again.
    void LoadPools(bool merged) {
        // Tests that loop call LoadPools once per pass. Only the pools start afresh then: assets
        // stored and other record fields set in an earlier pass are still there.
        if (!loaded_) LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        loaded_ = true;
        ctap_datastruct* r = Result(1);
        // The pools are reached through pointers in the record, so their presence is checked
        // before they are written through. A failed ASSERT here leaves only this helper; the
        // calling test runs on.
        ASSERT_TRUE(ResultRecordHasBlocks(r));
        *r->general_pool = ap_data{};
        *r->special_pool = ap_data{};
        *r->motor_pool = ap_data{};
        // The pools were blanked just above, so no carried-forward value, balancing figure or
        // last-year flag from an earlier pass remains. The general pool comes to 5,000 + 40 + 200
        // + 500 = 5,740 before allowances, and 5,740 - 200 - 500 - 1,000 = 4,040 after them.
        r->general_pool->wdv_bf = 5000;
        r->general_pool->wda = 1000;
        r->general_pool->add_fya100 = 200;
        r->general_pool->fya100 = 200;
        r->general_pool->add_aia = 500;
        r->general_pool->aia = 500;
        r->general_pool->add = 40;
        // The merge flag sits on the general pool, though it decides where the motor pool's
        // allowance is reported.
        r->general_pool->mergeassets = merged ? 1 : 0;
        r->special_pool->wdv_bf = 2000;
        r->special_pool->wda = 400;
        r->motor_pool->wdv_bf = 3000;
        r->motor_pool->wda = 250;
        r->motor_pool->add = 5;
    }

    // An asset of the client and its figures for the loaded period.
    static void StoreAsset(const AssetData& asset, const AssetPeriodData& period) {
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, kChart, asset));
        // The caller's period figures are copied so that group, number and chart code can be taken
        // from the asset. The two records then agree on their keys, and a test fills in only the
        // amounts.
        AssetPeriodData p = period;
        p.group = asset.group;
        p.asset_no = asset.asset_no;
        std::snprintf(p.chart_code, sizeof p.chart_code, "%s", kChart);
        ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, p));
    }

    // Gives an individually held asset of the general kind, with its opening value equal to its
    // price. Tests for cars or pooled assets overwrite pool_type or pooled_flag before storing it.
    static AssetData Plant(std::uint32_t number, double price, long bought) {
        AssetData a;
        a.group = 100;
        a.asset_no = number;
        a.price = price;
        a.initial_wdv = price;
        a.purchase_date = static_cast<std::int32_t>(bought);
        a.pooled_flag = 'N';
        a.pool_type = 'G';
        return a;
    }

private:
    // GoogleTest builds a new fixture object for each test, so this starts false every time and
    // the first LoadPools of a test does load the period.
    bool loaded_ = false;
};

TEST_F(CapitalAllowancesStepTest, PoolsGiveAllowancesChargesAndExpenditure) {
    LoadPools(false);
    ctap_datastruct* r = Result(1);
    r->wda = 77;  // cleared first
    do_capallow(&g_CTaxCurrency, r, &g_PeriodData);
    // General pool 1,000 of writing-down allowance + 500 of AIA + 200 at 100%, and 400 from the
    // special rate pool. The motor pool's 250 is kept apart while the pools are not merged.
    EXPECT_DOUBLE_EQ(r->wda, 2100);
    EXPECT_DOUBLE_EQ(r->motor_wda, 250);
    EXPECT_DOUBLE_EQ(r->balancing_allowances, 0);
    EXPECT_DOUBLE_EQ(r->balancing_charges, 0);
    EXPECT_DOUBLE_EQ(r->motor_balancing_allowances, 0);
    EXPECT_DOUBLE_EQ(r->motor_balancing_charges, 0);
    EXPECT_DOUBLE_EQ(r->fya_expenditure, 200);
    // The plain additions of the general and motor pools, 40 + 5. The 500 bought with the AIA is
    // in neither expenditure figure.
    EXPECT_DOUBLE_EQ(r->non_fya_expenditure, 45);
    // carried forward: the general pool keeps its total less the allowance
    EXPECT_DOUBLE_EQ(r->general_pool->wdvcf, 4040);
    EXPECT_DOUBLE_EQ(r->special_pool->wdvcf, 1600);
    EXPECT_DOUBLE_EQ(r->motor_pool->wdvcf, 2755);
}

TEST_F(CapitalAllowancesStepTest, MergedPoolsPutTheMotorAllowanceWithTheOthers) {
    LoadPools(true);
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    // 2,100 from the other two pools + the motor pool's 250, which leaves nothing to report
    // separately below.
    EXPECT_DOUBLE_EQ(Result(1)->wda, 2350);
    EXPECT_DOUBLE_EQ(Result(1)->motor_wda, 0);
}

TEST_F(CapitalAllowancesStepTest, CarriedForwardPoolsGiveTheirBalancingFigures) {
    LoadPools(false);
    ctap_datastruct* r = Result(1);
    // 5,000 + 40 - 6,000 = -960: the 200 and the 500 do not count, since their own allowances
    // cancel them. The writing-down allowance of 1,000 set by LoadPools has to give way to the
    // charge.
    r->general_pool->disp = 6000;  // total -960: a charge and no allowance
    r->special_pool->last_yr = 1;  // closed by hand: the remaining 2000 is an allowance
    // An empty date stands for a trade that has not ceased. Any date left here could close the
    // pools and turn their balances into balancing allowances.
    g_CTaxCurrency.trade_ended = fpw_DATE_VALUE();
    do_capallow(&g_CTaxCurrency, r, &g_PeriodData);
    EXPECT_DOUBLE_EQ(r->general_pool->bchg, 960);
    EXPECT_DOUBLE_EQ(r->general_pool->wda, 0);
    EXPECT_DOUBLE_EQ(r->balancing_charges, 960);
    // the last-year flags follow the trade, which has not ceased: the special pool is open again
    EXPECT_EQ(r->special_pool->last_yr, 0);
    // Had the flag set on the special rate pool lasted until the carry forward, its 2,000 would
    // appear here. The step therefore has to refresh the flags before it carries the pools
    // forward.
    EXPECT_DOUBLE_EQ(r->balancing_allowances, 0);
}

TEST_F(CapitalAllowancesStepTest, TheLastYearOfTheTradeClosesEveryPool) {
    LoadPools(false);
    ctap_datastruct* r = Result(1);
    // Marks the period, not a pool, as the last one; the step passes the mark on to the pools. It
    // is put back straight after the call because g_PeriodData outlives this test's own variables.
    g_PeriodData.last_yr = 'Y';
    do_capallow(&g_CTaxCurrency, r, &g_PeriodData);
    g_PeriodData.last_yr = 'N';
    EXPECT_EQ(r->general_pool->last_yr, 1);
    // No writing-down allowance, AIA or first-year allowance in the final chargeable period (CAA 2001 s.38B and
    // s.46(2), general exclusion 1): the main pool's 5,000 + 40 + 200 bought at 100% + 500 bought with the AIA =
    // 5,740 and the special rate pool's 2,000 are balancing allowances.
    EXPECT_DOUBLE_EQ(r->balancing_allowances, 7740);
    // The motor pool closes with 3,000 brought forward + 5 added, its 250 of writing-down
    // allowance dropped. It keeps its own balancing total, apart from the 7,740 of the other two
    // pools.
    EXPECT_DOUBLE_EQ(r->motor_balancing_allowances, 3005);
    EXPECT_DOUBLE_EQ(r->wda, 0);
    EXPECT_DOUBLE_EQ(r->motor_wda, 0);
}

// A non-pooled car of 10,000 transferred to the pool in the CTAP.
TEST_F(CapitalAllowancesStepTest, TransferredCheapCarReachesTheMotorAllowanceOnlyWhenThePoolsAreNotMerged) {
    // Both passes use the same loaded period and store the same asset number; only the merge flag
    // differs.
    for (bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "not merged");
        LoadPools(merged);
        AssetData car = Plant(1, 10000, Day(2020, 5, 1));
        car.pool_type = 'M';
        AssetPeriodData p;
        p.wdv_bf = 8000;
        p.wda = 1440;
        p.trans_to_pool = 'Y';
        StoreAsset(car, p);
        do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
        // Not merged, the car's own 1,440 (18% of 8,000) joins the pool's 250, giving 1,690.
        // Merged, neither amount may stay in the motor figure.
        EXPECT_DOUBLE_EQ(Result(1)->motor_wda, merged ? 0 : 250 + 1440);
    }
}

TEST_F(CapitalAllowancesStepTest, ExpensiveCarKeepsItsAllowanceWithMergedPools) {
    LoadPools(true);
    AssetData car = Plant(1, 20000, Day(2020, 5, 1));
    car.pool_type = 'M';
    AssetPeriodData p;
    p.wdv_bf = 15000;
    p.wda = 2700;
    p.trans_to_pool = 'Y';
    StoreAsset(car, p);
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    // The car's own 2,700 (18% of 15,000) stays here although the pools are merged, unlike that of
    // the 10,000 car in the test above. The motor pool's 250 is not part of it, as merging moves
    // that to the other allowances.
    EXPECT_DOUBLE_EQ(Result(1)->motor_wda, 2700);
}

TEST_F(CapitalAllowancesStepTest, DisposedPlantWithABalancingAllowanceFeedsItsRestrictedBlock) {
    LoadPools(false);
    AssetData goods = Plant(1, 9000, Day(2020, 3, 1));
    // Two kinds are set on purpose, to pin down which block wins: the amount must land in one
    // block only, or it would be counted twice.
    goods.additional_flags = kAssetZeroEmissionsGoodsVehicle | kAssetEnterpriseZone;
    goods.disposal_date = static_cast<std::int32_t>(Day(2021, 6, 30));
    goods.disposal_value = 2000;
    AssetPeriodData p;
    p.wdv_bf = 5400.4;
    p.disp = 2000;
    StoreAsset(goods, p);
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    const ctap_datastruct* r = Result(1);
    // The exact shortfall is 5,400.4 - 2,000 = 3,400.4, and whole pounds are expected. The open
    // pools add no balancing allowance, so the total is this asset's alone.
    EXPECT_DOUBLE_EQ(r->balancing_allowances, 3400);  // rounded 2000 - 5400.4
    // both a zero-emission goods vehicle and in an enterprise zone: the enterprise-zone block
    EXPECT_DOUBLE_EQ(r->restricted_allowances[0].non_pooled_allowance, 3400);
    EXPECT_DOUBLE_EQ(r->restricted_allowances[1].non_pooled_allowance, 0);
    EXPECT_DOUBLE_EQ(r->balancing_charges, 0);
}

TEST_F(CapitalAllowancesStepTest, DisposedPlantWithABalancingChargeIsAChargeOfItsKind) {
    LoadPools(false);
    AssetData point = Plant(1, 3000, Day(2020, 3, 1));
    point.additional_flags = kAssetElectricChargePoint;
    point.disposal_date = static_cast<std::int32_t>(Day(2021, 6, 30));
    point.disposal_value = 2500;
    AssetPeriodData p;
    p.wdv_bf = 1000;
    p.disp = 2500;
    StoreAsset(point, p);
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    const ctap_datastruct* r = Result(1);
    // Proceeds of 2,500 exceed the 1,000 brought forward by 1,500. The excess goes to the charges
    // of the asset's block and must not show up there as an allowance.
    EXPECT_DOUBLE_EQ(r->balancing_charges, 1500);
    EXPECT_DOUBLE_EQ(r->restricted_allowances[2].charges, 1500);  // electric charge points
    EXPECT_DOUBLE_EQ(r->restricted_allowances[2].non_pooled_allowance, 0);
}

TEST_F(CapitalAllowancesStepTest, AdditionsOfIndividualAssetsAreSplitByTheirFirstYearRate) {
    LoadPools(false);
    AssetData plain = Plant(1, 4000, Day(2021, 2, 1));
    AssetPeriodData p1;
    p1.add_value = 4000.4;
    p1.aia = 4000;
    StoreAsset(plain, p1);
    AssetData car = Plant(2, 30000, Day(2021, 3, 1));
    car.additional_flags = kAssetZeroEmissionsCar;
    AssetPeriodData p2;
    p2.add_value = 30000;
    p2.wda = 30000;
    StoreAsset(car, p2);
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    const ctap_datastruct* r = Result(1);
    // The pools' 45 plus the plain asset's 4,000.4 in whole pounds. Its AIA does not take it out
    // of this figure; the car, relieved in full in its first year, counts in the line below
    // instead.
    EXPECT_DOUBLE_EQ(r->non_fya_expenditure, 45 + 4000);
    EXPECT_DOUBLE_EQ(r->fya_expenditure, 200 + 30000);
    // the short-life AIA joins the pools' allowances; the car's allowance is its own
    EXPECT_DOUBLE_EQ(r->wda, 2100 + 4000 + 30000);
}

TEST_F(CapitalAllowancesStepTest, EnvironmentalFlagComesFromPooledGreenAssets) {
    LoadPools(false);
    // An arbitrary value that the step would not produce itself, so finding it again shows that
    // the field was not touched.
    Result(1)->environmental_fya = 7;
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    EXPECT_EQ(Result(1)->environmental_fya, 7u) << "a client with no assets leaves it as it was";

    // Bought in 2018, before the loaded period, and still expected to set the flag below.
    AssetData green = Plant(1, 1000, Day(2018, 5, 1));
    green.pooled_flag = 'Y';
    green.environ_friend_flag = 'Y';
    StoreAsset(green, AssetPeriodData{});
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    EXPECT_EQ(Result(1)->environmental_fya, 1u);

    Result(1)->environmental_fya = 0;
    // The green asset is still stored, so a recomputation would turn the 0 back into 1; staying at
    // 0 shows that the kept mark prevents it.
    Result(1)->environmental_fya_kept = 1;
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    EXPECT_EQ(Result(1)->environmental_fya, 0u) << "kept: not recomputed";
}

TEST_F(CapitalAllowancesStepTest, OnlyTheSelectedTradesAssetsCount) {
    struct Case {
        std::uint32_t trade;
        // Trade 0 selects no single trade and takes the assets of both: 2,100 + 300 + 500 = 2,900.
        // Trade 2 leaves out the 300 of trade 1. The pools' 2,100 counts either way.
        double wda;
    } cases[] = {{0, 2100 + 300 + 500}, {2, 2100 + 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trade);
        LoadPools(false);
        AssetData one = Plant(1, 3000, Day(2019, 5, 1));
        one.multiple_trade_id = 1;
        AssetPeriodData p1;
        p1.wdv_bf = 2000;
        p1.wda = 300;
        StoreAsset(one, p1);
        AssetData two = Plant(2, 5000, Day(2019, 5, 1));
        two.multiple_trade_id = 2;
        AssetPeriodData p2;
        p2.wdv_bf = 4000;
        p2.wda = 500;
        StoreAsset(two, p2);
        g_CTaxCurrency.trade_no = c.trade;
        do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
        // Set back before the next pass, which loads pools and stores assets again with no trade
        // selected.
        g_CTaxCurrency.trade_no = 0;
        EXPECT_DOUBLE_EQ(Result(1)->wda, c.wda);
    }
}

TEST_F(CapitalAllowancesStepTest, PooledFirstYearAllowanceOfARestrictedKindIsItsShare) {
    LoadPools(false);
    AssetData van = Plant(1, 150, Day(2021, 4, 1));
    van.pooled_flag = 'Y';
    van.additional_flags = kAssetZeroEmissionsGoodsVehicle;
    // The period figures are left empty, so the 150 expected below can only come from the asset's
    // own record.
    StoreAsset(van, AssetPeriodData{});
    AssetData point = Plant(2, 1000, Day(2021, 4, 1));
    point.pooled_flag = 'Y';
    point.additional_flags = kAssetElectricChargePoint;
    StoreAsset(point, AssetPeriodData{});
    do_capallow(&g_CTaxCurrency, Result(1), &g_PeriodData);
    const ctap_datastruct* r = Result(1);
    EXPECT_DOUBLE_EQ(r->restricted_allowances[1].pooled_allowance, 150);  // goods vehicles
    // The van takes 150 of the pool's 200 first, so the charge point, which cost 1,000, gets 200 -
    // 150 = 50. Without the limit the restricted blocks would add up to more than the pool was
    // given.
    EXPECT_DOUBLE_EQ(r->restricted_allowances[2].pooled_allowance, 50);   // never more than what is left of 200
    EXPECT_DOUBLE_EQ(r->restricted_allowances[0].pooled_allowance, 0);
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
    // With nothing on the record, the module's figures are used net of charges: 900 - 100 = 800,
    // and 300 - 20 = 280 for the agricultural ones.
    EXPECT_DOUBLE_EQ(GetIndustrialBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 800);
    EXPECT_DOUBLE_EQ(GetAgriculturalBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 280);
    r->iba_allowances = 50;
    EXPECT_TRUE(HasBuildingAllowanceFigures(r));
    EXPECT_DOUBLE_EQ(GetIndustrialBuildingAllowances(r, kClient, g_CTaxCurrency.period_id), 50);
    // Once the record holds an industrial figure it replaces the module for both kinds, so the
    // agricultural result is the record's own 0 and not the module's 280.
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
    // Seven kinds of loss at 100 each make the expected total of 700, so leaving one out or adding
    // one twice would show.
    for (double* v : {&l.TradingLossesCaseIMaxAvail, &l.NonTradeDeficitsOnLoanRelationshipsMaxAvail,
                      &l.ScheduleALossesMaxAvail, &l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail,
                      &l.ExcessNonTradeCapitalAllowancesMaxAvail, &l.ExcessChargesMaxAvail,
                      &l.ExcessManagementExpensesMaxAvail})
        *v = 100;
    // A negative profit has to be stored as 0; the 20 is not added to the losses either, which
    // stay at 700.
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
    // The stored profit already equals the computed one, but the record is not marked as
    // calculated. An update that compared amounts only would skip the write and leave it unmarked.
    stored.SetProfitWithoutGroupRelief(500);
    ASSERT_TRUE(stored.EnsurePersisted());
    UpdateProfitAndLossWithoutGroupRelief(Return(), &g_CTaxCurrency, 1, Result(1));
    const CGroupReliefValues v = GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1);
    EXPECT_DOUBLE_EQ(v.GetProfitWithoutGroupRelief(), 500);
    EXPECT_EQ(v.GetGroupReliefValuesCalculated(), 1);
}

}  // namespace
