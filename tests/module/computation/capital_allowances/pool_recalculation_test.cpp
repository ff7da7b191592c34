// The recalculation of a loaded period's pools from its register: a period before the AIA, a period in which
// environmentally beneficial plant was bought, the motor pool merged into the main pool, the brought-forward
// figures that stand in an unattended run, and the company's period record summed from its trades' records.
#include "../steps_fixture.h"

#include "busobjects/Assets.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/PoolRecalculation.h"
#include "records/client/AccountPeriodSetup.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

class PoolRecalculationTest : public StepsFixture {
protected:
    static void AddAsset(std::uint32_t number, long bought, char pool, double value, char environmental = 'N') {
        AssetData d;
        d.group = 2;
        d.asset_no = number;
        d.purchase_date = static_cast<std::int32_t>(bought);
        d.price = d.initial_wdv = value;
        d.pool_type = pool;
        d.pooled_flag = 'Y';
        d.environ_friend_flag = environmental;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, d));
    }
    // Brought-forward figures keyed for CTAP 1: they stand when nobody is at the keyboard.
    static void KeyBroughtForward(double general, double motor, std::int32_t merge = 0) {
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
        data.SetGp_wdv_bf(general);
        data.SetMp_wdv_bf(motor);
        data.SetGp_mergeassets(merge);
        data.SetOverride_gp_wdvbf(1);
        ASSERT_TRUE(data.EnsurePersisted());
        Result(1)->general_pool->wdv_bf = general;
        Result(1)->motor_pool->wdv_bf = motor;
        Result(1)->general_pool->mergeassets = merge;
    }
    static bool Recalculate() {
        bool recorded = false;
        return AssetPoolsCalculation().RecalculatePools(&g_CTaxCurrency, g_CTaxCurrency.period_id, recorded);
    }
    static CPeriodData Stored() {
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    }
};

// 2007: no AIA yet. A medium-sized company's main-pool purchase takes 40% first-year allowance: 5,000 gives 2,000;
// 20,000 brought forward gives 25% WDA, 5,000.
TEST_F(PoolRecalculationTest, APeriodBeforeTheAIAHasNoAllocation) {
    LoadOneCTAP(Day(2007, 1, 1), Day(2007, 12, 31));
    AddAsset(1, Day(2007, 6, 1), 'G', 5000);
    KeyBroughtForward(20000, 0);
    g_PeriodData.spflag = 'N';
    ASSERT_TRUE(Recalculate());
    EXPECT_EQ(g_PeriodData.spflag, 'N');
    const CPeriodData stored = Stored();
    EXPECT_DOUBLE_EQ(stored.GetGp_add_fya40(), 5000);
    EXPECT_DOUBLE_EQ(stored.GetGp_fya40(), 2000);
    EXPECT_DOUBLE_EQ(stored.GetGp_aia(), 0);
    EXPECT_DOUBLE_EQ(stored.GetGp_wda(), 5000);
    EXPECT_EQ(stored.GetPflag(), 'Y');
    EXPECT_EQ(stored.GetSpflag(), 'Y');
    EXPECT_EQ(stored.GetOverride_gp_wdvbf(), 1);  // the keyed figures stay marked as keyed
}

// Any qualifying asset marks the period, even when a later asset does not qualify.
TEST_F(PoolRecalculationTest, AnyEnvironmentallyBeneficialAssetMarksThePeriod) {
    LoadOneCTAP(Day(2010, 1, 1), Day(2010, 12, 31));
    AddAsset(1, Day(2010, 3, 1), 'G', 2000, 'Y');
    AddAsset(2, Day(2010, 4, 1), 'G', 1000);
    KeyBroughtForward(0, 0);
    ASSERT_TRUE(Recalculate());
    EXPECT_EQ(g_PeriodData.green_flag, 1);
    EXPECT_EQ(Result(1)->environmental_fya, 1u);
}

// Merged: the motor pool's 5,000 brought forward and a 3,000 car join the main pool's 10,000; the motor pool is
// left empty.
TEST_F(PoolRecalculationTest, AMergedMotorPoolJoinsTheMainPool) {
    LoadOneCTAP(Day(2010, 1, 1), Day(2010, 12, 31));
    AddAsset(1, Day(2010, 5, 1), 'M', 3000);
    KeyBroughtForward(10000, 5000, 1);
    ASSERT_TRUE(Recalculate());
    const ap_data& g = *Result(1)->general_pool;
    const ap_data& m = *Result(1)->motor_pool;
    EXPECT_DOUBLE_EQ(g.wdv_bf, 15000);
    EXPECT_DOUBLE_EQ(g.add, 3000);
    EXPECT_DOUBLE_EQ(m.wdv_bf, 0);
    EXPECT_DOUBLE_EQ(m.add, 0);
    EXPECT_DOUBLE_EQ(m.disp, 0);
    EXPECT_DOUBLE_EQ(m.wda, 0);
    EXPECT_DOUBLE_EQ(g.wda, 3600);  // 20% of 18,000
}

// Nobody at the keyboard and no figures keyed: the pools are not worked out and nothing is stored.
TEST_F(PoolRecalculationTest, UnattendedWithoutKeyedFiguresWorksNothingOut) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    AddAsset(1, Day(2023, 6, 1), 'G', 4000);
    EXPECT_FALSE(Recalculate());
    EXPECT_NE(Stored().GetPflag(), 'Y');
    EXPECT_DOUBLE_EQ(Stored().GetGp_add_aia(), 0);
}

TEST_F(PoolRecalculationTest, TheCompanysRecordIsTheSumOfItsTrades) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    for (long id : {1L, 2L})
        ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(id, "Trade", 0, 0)));
    struct Case {
        char first, second, summed;
    } cases[] = {{'Y', 'N', 'Y'}, {'N', 'N', 0}};
    for (const Case& c : cases) {
        const char flags[] = {c.first, c.second};
        for (std::uint32_t trade : {1u, 2u}) {
            // The trade's record as the period read leaves it (found or not), then its flag.
            (void)BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id,
                                                      &g_PeriodData, g_CTaxCurrency.period_id, trade);
            g_PeriodData.pflag = flags[trade - 1];
            g_PeriodData.gp_wdv_bf = 100.0 * trade;
            ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, trade));
        }
        ASSERT_TRUE(TradePeriodTotals().SumTradePeriodRecords());
        PERIOD_DATA company{};
        // A company record left with nothing in it is not kept: it then reads as empty.
        (void)BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &company,
                                                  g_CTaxCurrency.period_id, 0);
        EXPECT_EQ(company.pflag, c.summed) << c.first << c.second;
    }
}

}  // namespace
