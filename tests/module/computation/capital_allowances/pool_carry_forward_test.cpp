#include "../steps_fixture.h"

#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"

namespace {

class PoolCarryForwardTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        g_CTaxCurrency.trade_ended = fpw_DATE_VALUE();
    }
};

TEST_F(PoolCarryForwardTest, MainPoolWithAdditionsDisposalsAndAllowances) {
    ap_data p{};
    p.wdv_bf = 10000;
    p.add = 2000;
    p.add_aia = 5000;
    p.aia = 5000;
    p.add_fya100 = 300;
    p.fya100 = 300;
    p.disp = 1500;
    p.wda = GetPoolWDARounded(&p, Result(1));
    EXPECT_DOUBLE_EQ(p.wda, 1890);  // 18% of 10,500 for a full year
    CarryForwardPool(&p, kPoolTypeGeneral);
    EXPECT_DOUBLE_EQ(p.wdvcf, 8610);
    EXPECT_DOUBLE_EQ(p.bchg, 0);
    EXPECT_EQ(p.balca, 0);
}

TEST_F(PoolCarryForwardTest, DisposalsAboveThePoolGiveACharge) {
    ap_data p{};
    p.wdv_bf = 1000;
    p.disp = 1600;
    p.wda = 180;
    CarryForwardPool(&p, kPoolTypeGeneral);
    EXPECT_DOUBLE_EQ(p.bchg, 600);
    EXPECT_DOUBLE_EQ(p.wda, 0);
    EXPECT_DOUBLE_EQ(p.wdvcf, 0);
}

TEST_F(PoolCarryForwardTest, ClosedPoolsGiveABalancingAllowance) {
    ap_data motor{};
    motor.wdv_bf = 4000;
    motor.disp = 1000;
    motor.alldisp = 1;
    CarryForwardPool(&motor, kPoolTypeMotor);
    EXPECT_DOUBLE_EQ(motor.bchg, -3000);
    EXPECT_EQ(motor.balca, 1);
    EXPECT_DOUBLE_EQ(GetPoolWDARounded(&motor, Result(1)), 0);

    ap_data general{};
    general.wdv_bf = 4000;
    general.alldisp = 1;  // all assets disposed of closes only the motor pool
    general.wda = 720;
    CarryForwardPool(&general, kPoolTypeGeneral);
    EXPECT_DOUBLE_EQ(general.wdvcf, 3280);

    // the trade ceased before the period began
    g_CTaxCurrency.trade_ended = fpw_DATE_VALUE::FromDay(Day(2020, 6, 30));
    ap_data ceased{};
    ceased.wdv_bf = 500;
    CarryForwardPool(&ceased, kPoolTypeGeneral);
    EXPECT_DOUBLE_EQ(ceased.bchg, -500);
}

TEST_F(PoolCarryForwardTest, SpecialRatePoolInItsLastYear) {
    ap_data p{};
    p.wdv_bf = 3000;
    p.add_aia = 800;
    p.aia = 800;
    p.add_fya100 = 200;
    p.fya100 = 200;
    p.last_yr = 1;
    CarryForwardSpecialPool(&p);
    // No AIA or first-year allowance in the final chargeable period: the 1,000 spent stays in the pool, which closes
    // with a balancing allowance of 3,000 + 1,000 = 4,000 (the 1,000 was relieved by nothing before).
    EXPECT_DOUBLE_EQ(p.bchg, -4000);
    EXPECT_DOUBLE_EQ(p.aia, 0);
    EXPECT_DOUBLE_EQ(p.fya100, 0);
    EXPECT_DOUBLE_EQ(p.add, 1000);  // the AIA and 100% additions become plain additions
    EXPECT_EQ(p.balca, 1);

    ap_data open{};
    open.wdv_bf = 1000;
    open.disp = 1250;
    CarryForwardSpecialPool(&open);
    EXPECT_DOUBLE_EQ(open.bchg, 250);
    EXPECT_EQ(open.balca, 0);
}

// The main pool in the final chargeable period: no AIA, first-year allowance or small-pool write-off (CAA 2001 s.38B
// and s.46(2), general exclusion 1; s.56A): 5,000 brought forward + 2,000 bought with the AIA + 1,000 at 100% - 1,500
// of disposals = 6,500 of balancing allowance. The same pool in an earlier period keeps its AIA and 100% allowance.
TEST_F(PoolCarryForwardTest, MainPoolInItsLastYearTakesNoAIAOrFirstYearAllowance) {
    ap_data p{};
    p.wdv_bf = 5000;
    p.add_aia = 2000;
    p.aia = 2000;
    p.add_fya100 = 1000;
    p.fya100 = 1000;
    p.disp = 1500;
    p.write_off_small_pool_value = 300;
    ap_data open = p;
    p.last_yr = 1;
    CarryForwardPool(&p, kPoolTypeGeneral);
    EXPECT_DOUBLE_EQ(p.bchg, -6500);
    EXPECT_DOUBLE_EQ(p.aia + p.fya100 + p.write_off_small_pool_value + p.wda, 0);
    EXPECT_DOUBLE_EQ(p.add, 3000);
    EXPECT_DOUBLE_EQ(p.wdvcf, 0);
    EXPECT_EQ(p.balca, 1);

    open.wda = 500;
    CarryForwardPool(&open, kPoolTypeGeneral);
    EXPECT_DOUBLE_EQ(open.aia, 2000);
    EXPECT_DOUBLE_EQ(open.fya100, 1000);
    EXPECT_DOUBLE_EQ(open.bchg, 0);
    EXPECT_DOUBLE_EQ(open.wdvcf, 5000 - 1500 - 300 - 500);  // the AIA and 100% additions are written off
}

TEST_F(PoolCarryForwardTest, ShortCTAPAndRateChangeGiveAProportionedAllowance) {
    ctap_datastruct* r = Result(1);
    ap_data p{};
    p.wdv_bf = 36500;
    r->ctap_start = fpw_DATE_VALUE::FromDay(Day(2021, 1, 1));
    r->ctap_end = fpw_DATE_VALUE::FromDay(Day(2021, 6, 30));  // 181 days at 18%
    EXPECT_DOUBLE_EQ(GetPoolWDARounded(&p, r), 3258);
    r->ctap_start = fpw_DATE_VALUE::FromDay(Day(2011, 4, 1));
    r->ctap_end = fpw_DATE_VALUE::FromDay(Day(2012, 3, 31));  // 366 days at 20%, a full year
    EXPECT_DOUBLE_EQ(GetPoolWDARounded(&p, r), 7300);
}

TEST_F(PoolCarryForwardTest, MergedPoolsAllowance) {
    ctap_datastruct* r = Result(1);
    ap_data general{};
    general.wdv_bf = 10000;
    ap_data motor{};
    motor.wdv_bf = 5000;
    EXPECT_DOUBLE_EQ(CalculateMergedPoolsWDA(&general, &motor, r), 2700);
    motor.alldisp = 1;
    EXPECT_DOUBLE_EQ(CalculateMergedPoolsWDA(&general, &motor, r), 1800);
    motor.last_yr = 1;
    EXPECT_DOUBLE_EQ(CalculateMergedPoolsWDA(&general, &motor, r), 0);
}

class LastYearFlagsTest : public StepsFixture {};

TEST_F(LastYearFlagsTest, TheLastTradingCTAPTakesTheFlags) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 3, 31), {0.8, 0.2});
    CCTAPCollection* c = g_CTaxCurrency.account_period->GetCTAPCollection();
    ASSERT_EQ(c->GetNumberOfCTAPs(), 2);
    const long end2 = c->Get(CTAPNo_2)->GetEndDate();
    PoolsLastYearFlags flags;

    flags.Update(c, false, static_cast<std::int32_t>(end2), 0);  // ceases on the CTAP's last day
    EXPECT_EQ(Result(2)->general_pool->last_yr, 1);
    EXPECT_EQ(Result(2)->special_pool->last_yr, 1);
    EXPECT_EQ(Result(1)->general_pool->last_yr, 0);

    flags.Update(c, false, static_cast<std::int32_t>(end2 - 1), 0);  // elsewhere, not kept: cleared
    EXPECT_EQ(Result(2)->motor_pool->last_yr, 0);

    flags.Update(c, true, 0, 0);  // kept by the period record
    EXPECT_EQ(Result(2)->motor_pool->last_yr, 1);

    c->Get(CTAPNo_2)->SetIsTrading(false);  // the last trading CTAP is now the first
    flags.Update(c, true, 0, 0);
    EXPECT_EQ(Result(1)->general_pool->last_yr, 1);
}

}  // namespace
