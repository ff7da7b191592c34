// The CTAP records of the period-pools file with their pools, the CTAP set-up that reads them or spreads the period
// record, the gather of the CTAPs back into the period record, the load of a CTAP's pools from the period data, and
// a whole computation that keeps its pools from one load of the client to the next.
#include "../computation_fixture.h"

#include <cstring>

#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientSetup.h"
#include "computation/ComputationCurrency.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr std::uint32_t kPeriod = 1001;  // the fixture's period id

// Members of the result record that the CTAP record carries, filled with figures no other path would give.
constexpr double ctap_datastruct::*kCTAPAmounts[] = {
    &ctap_datastruct::gains_for_period,   &ctap_datastruct::capital_losses_bf, &ctap_datastruct::trading_losses_bf,
    &ctap_datastruct::trading_losses_cf,  &ctap_datastruct::losses_claimed_a,  &ctap_datastruct::act_paid,
    &ctap_datastruct::shadow_act_cf,      &ctap_datastruct::sch_a_losses_cf,   &ctap_datastruct::iba_allowances,
    &ctap_datastruct::field_97,           &ctap_datastruct::field_200,         &ctap_datastruct::aia_used,
    &ctap_datastruct::pooled_additions_100, &ctap_datastruct::shadow_act_paid,
};
// Amounts of the pools, the motor pool's being the first six.
constexpr double ap_data::*kPoolAmounts[] = {
    &ap_data::wdv_bf, &ap_data::add,     &ap_data::disp,        &ap_data::wda, &ap_data::bchg,
    &ap_data::wdvcf,  &ap_data::add_aia, &ap_data::add_aia_fy3, &ap_data::aia, &ap_data::write_off_small_pool_value,
};
constexpr std::size_t kMotorPoolAmounts = 6;

std::size_t AmountsOf(int pool) { return pool == 2 ? kMotorPoolAmounts : std::size(kPoolAmounts); }

// A figure with pence and fractions of a penny, different for every CTAP, member and pool.
double Figure(int ctap, int member, int pool = 0) { return 1000.0 * ctap + 37.0 * member + 5.0 * pool + 0.3125; }

void Fill(ctap_datastruct* r, int ctap) {
    for (std::size_t m = 0; m < std::size(kCTAPAmounts); ++m) r->*kCTAPAmounts[m] = Figure(ctap, int(m));
    std::strcpy(r->field_11, "1234");
    r->associates_fy1 = ctap;
    r->override_gp_wdvbf = 1;
    int pool = 0;
    for (ap_data* p : {r->general_pool, r->motor_pool, r->special_pool}) {
        ++pool;
        for (std::size_t m = 0; m < AmountsOf(pool); ++m) p->*kPoolAmounts[m] = Figure(ctap, int(m), pool);
    }
    r->general_pool->fya40 = 12.5;
    r->special_pool->fromLLP = 333.25;
    r->motor_pool->alldisp = 1;
    r->general_pool->mergeassets = 1;
}

void Clear(ctap_datastruct* r) {
    for (double ctap_datastruct::*m : kCTAPAmounts) r->*m = 0;
    std::memset(r->field_11, 0, sizeof r->field_11);
    r->associates_fy1 = 0;
    r->override_gp_wdvbf = 0;
    for (ap_data* p : {r->general_pool, r->motor_pool, r->special_pool}) *p = ap_data{};
}

// `loaded`: the CTAPs as loading the client sets them up, where the loss brought back into each CTAP is the share
// the Trading Losses page stored for it (none here), not the figure the CTAP's record kept from its last computation.
void ExpectFilled(const ctap_datastruct* r, int ctap, bool loaded = false) {
    SCOPED_TRACE(ctap);
    for (std::size_t m = 0; m < std::size(kCTAPAmounts); ++m) {
        if (loaded && kCTAPAmounts[m] == &ctap_datastruct::losses_claimed_a) {
            EXPECT_EQ(r->losses_claimed_a, 0.0);
            continue;
        }
        EXPECT_EQ(r->*kCTAPAmounts[m], Figure(ctap, int(m))) << m;
    }
    EXPECT_STREQ(r->field_11, "1234");
    EXPECT_EQ(r->associates_fy1, ctap);
    EXPECT_EQ(r->override_gp_wdvbf, 1);
    int pool = 0;
    for (const ap_data* p : {r->general_pool, r->motor_pool, r->special_pool}) {
        ++pool;
        for (std::size_t m = 0; m < std::size(kPoolAmounts); ++m)
            EXPECT_EQ(p->*kPoolAmounts[m], m < AmountsOf(pool) ? Figure(ctap, int(m), pool) : 0.0)
                << "pool " << pool << " member " << m;
    }
    EXPECT_EQ(r->general_pool->fya40, 12.5);
    EXPECT_EQ(r->special_pool->fromLLP, 333.25);
    EXPECT_EQ(r->motor_pool->alldisp, 1);
    EXPECT_EQ(r->general_pool->mergeassets, 1);
}

class CTAPPoolRecordsTest : public ComputationFixture {
protected:
    // An eighteen-month period: a twelve-month and a six-month CTAP.
    void LoadTwoCTAPs() { LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.67, 0.33}); }

    // Sets the loaded period up again, as loading the client once more does.
    static void SetUpAgain() { ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency)); }

    static PMCO_INT_REF Client() { return PMCO_INT_REF{kClientKindCompany, kClient}; }
};

TEST_F(CTAPPoolRecordsTest, TheRecordsOfTwoCTAPsComeBackExactlyAsWritten) {
    LoadTwoCTAPs();
    Fill(Result(1), 1);
    Fill(Result(2), 2);
    ASSERT_TRUE(WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency));
    Clear(Result(1));
    Clear(Result(2));

    ASSERT_TRUE(ReadAssetCTAPData(&g_CTaxCurrency));
    ExpectFilled(Result(1), 1);
    ExpectFilled(Result(2), 2);

    // Loading the client again reads them: the period record is not spread over them.
    SetUpAgain();
    ExpectFilled(Result(1), 1, true);
    ExpectFilled(Result(2), 2, true);
}

TEST_F(CTAPPoolRecordsTest, RecordsOfAnotherTradeAreKeptApart) {
    LoadTwoCTAPs();
    Fill(Result(1), 1);
    Fill(Result(2), 2);
    ASSERT_TRUE(WriteAssetCTAPData(&g_CTaxCurrency, 3));
    EXPECT_FALSE(ReadAssetCTAPData(&g_CTaxCurrency));  // trade 0 has none
    g_CTaxCurrency.trade_no = 3;
    Clear(Result(1));
    Clear(Result(2));
    ASSERT_TRUE(ReadAssetCTAPData(&g_CTaxCurrency));
    ExpectFilled(Result(2), 2);
}

TEST_F(CTAPPoolRecordsTest, ARecordLeftEmptyIsDeleted) {
    LoadTwoCTAPs();
    Fill(Result(1), 1);
    Fill(Result(2), 2);
    ASSERT_TRUE(WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency));
    Clear(Result(2));
    ASSERT_EQ(AssetCTAPDataAccess().Write(&g_CTaxCurrency, Result(2), 3, 0), kBsOk);
    EXPECT_EQ(CTAPDataCheck().FindLastCTAPWithPoolRecord(kPeriod), 2);  // only CTAP 1's record is left
    EXPECT_FALSE(ReadAssetCTAPData(&g_CTaxCurrency));
}

TEST_F(CTAPPoolRecordsTest, AMissingSecondRecordSpreadsThePeriodRecordAndLoadsThePeriodData) {
    LoadTwoCTAPs();
    // The period record and each CTAP's period data.
    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = kPeriod;
    g_PeriodData.field_40 = 500;
    g_PeriodData.field_91 = 1000;
    ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    for (int n : {1, 2}) {
        CPeriodData data = GetPeriodData(Client(), kPeriod, n, 0, false);
        data.SetGp_wdv_bf(n * 10000.4);
        data.SetSp_add(n * 100.25);
        ASSERT_TRUE(data.EnsurePersisted());
    }
    // Only the first CTAP has a record of its own.
    Fill(Result(1), 1);
    ASSERT_EQ(AssetCTAPDataAccess().Write(&g_CTaxCurrency, Result(1), 2, 0), kBsOk);

    SetUpAgain();
    ctap_datastruct* first = Result(1);
    ctap_datastruct* second = Result(2);
    EXPECT_EQ(first->gains_for_period, 500);  // spread, not the record's figure
    EXPECT_EQ(second->gains_for_period, 0);
    EXPECT_EQ(first->iba_allowances + second->iba_allowances, 1000);
    EXPECT_EQ(first->iba_allowances, kqround(1000 * first->period_share, 0, 2));
    EXPECT_EQ(first->general_pool->wdv_bf, 10000);  // whole pounds
    EXPECT_EQ(second->general_pool->wdv_bf, 20001);
    EXPECT_EQ(first->special_pool->add, 100.25);  // as stored
    EXPECT_EQ(second->special_pool->add, 200.5);
    EXPECT_EQ(first->general_pool->wdvcf, 10000 - first->general_pool->wda);  // carried forward again
}

TEST_F(CTAPPoolRecordsTest, ASingleCTAPTakesItsPoolsFromThePeriodDataAndKeepsNoRecord) {
    {
        CPeriodData data(Client(), kPeriod, 1, 0, true);
        data.SetGp_wdv_bf(5000.6);
        data.SetMp_wdv_bf(1200.4);
        ASSERT_TRUE(data.EnsurePersisted());
    }
    LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    EXPECT_EQ(Result(1)->general_pool->wdv_bf, 5001);
    EXPECT_EQ(Result(1)->motor_pool->wdv_bf, 1200);
    ASSERT_TRUE(WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency));  // one CTAP of trade 0: no CTAP record
    EXPECT_EQ(CTAPDataCheck().FindLastCTAPWithPoolRecord(kPeriod), 0);
}

TEST_F(CTAPPoolRecordsTest, GatheringTwoCTAPsTakesOpeningsFromTheFirstClosingsFromTheLastAndAddsTheRest) {
    LoadTwoCTAPs();
    ctap_datastruct* first = Result(1);
    ctap_datastruct* last = Result(2);
    std::strcpy(first->field_10, "AAA");
    std::strcpy(last->field_10, "ZZZ");
    first->capital_losses_bf = 300;
    last->capital_losses_bf = 999;
    first->capital_losses_cf = 111;
    last->capital_losses_cf = 222;
    first->trading_losses_cf = 50;
    last->trading_losses_cf = -40;  // a negative closing loss is stored as 0
    first->losses_claimed_b = 12.6;
    first->gains_for_period = 1000;
    last->gains_for_period = 250.5;
    first->iba_allowances = 700;
    last->iba_allowances = 300;
    first->building_allowances_flag = 'N';
    last->building_allowances_flag = 'Y';
    // Advance corporation tax: brought forward 100.125, paid 50.005 and 10, set off 20 and 5, brought back 1.111,
    // carried back 3.3333: surplus 100.125 + 1.111 + 50.005 - 20 + 10 - 5 - 3.3333 = 132.9077.
    first->act_bf = 100.125;
    first->act_paid = 50.005;
    first->act_set_off = 20;
    last->act_paid = 10;
    last->act_set_off = 5;
    last->act_brought_back = 1.111;
    first->act_carried_back = 3.3333;
    // Shadow: 40 + 2 + 30 - 10 + 6 - 1 - 4.004 = 62.996, the amount carried back taken off once.
    first->shadow_act_bf = 40;
    last->shadow_act_brought_back = 2;
    first->shadow_act_paid = 30;
    first->shadow_act_set_off = 10;
    last->shadow_act_paid = 6;
    last->shadow_act_set_off = 1;
    first->shadow_act_carried_back = 4.004;

    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = kPeriod;
    EXPECT_TRUE(GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency));
    const PERIOD_DATA& p = g_PeriodData;
    EXPECT_STREQ(p.field_10, "ZZZ");
    EXPECT_EQ(p.field_42, 300);
    EXPECT_EQ(p.field_43, 222);
    EXPECT_EQ(p.field_51, 0);
    EXPECT_DOUBLE_EQ(p.field_53, 12.6);  // the loss carried back keeps its pence, as the earlier periods take it
    EXPECT_EQ(p.field_40, 1250.5);
    EXPECT_EQ(p.field_91, 1000);
    EXPECT_EQ(p.field_249, 'Y');
    EXPECT_EQ(p.field_70, 60.005);
    EXPECT_EQ(p.field_71, 132.91);
    EXPECT_EQ(p.field_74, 3.33);
    EXPECT_EQ(p.field_77, 63.0);
    EXPECT_EQ(p.field_79, 4.0);

    // And the period record was written.
    PERIOD_DATA stored{};
    ASSERT_TRUE(BusinessTaxPeriods().ReadPeriodData(kClient, kPeriod, &stored, kPeriod, 0));
    EXPECT_EQ(stored.field_71, 132.91);
    EXPECT_EQ(stored.field_40, 1250.5);
}

// Capital-gains figures that the computation took from the capital-assets module stay out of the period record,
// whose figures are spread back as keyed figures of the first CTAP; keyed ones go in; the balance carried forward
// is the last CTAP's whichever they are.
TEST_F(CTAPPoolRecordsTest, GatheringLeavesTheCapitalAssetsModulesGainsOutOfThePeriodRecord) {
    LoadTwoCTAPs();
    ctap_datastruct* first = Result(1);
    ctap_datastruct* last = Result(2);
    first->gains_for_period = 1000;
    first->capital_loss_for_period = 8000;
    first->capital_losses_bf = 300;
    first->capital_gains_collected = 1;
    last->gains_for_period = 250.5;
    last->capital_loss_for_period = 40;
    last->capital_losses_cf = 222;
    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = kPeriod;
    EXPECT_TRUE(GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency));
    EXPECT_EQ(g_PeriodData.field_40, 250.5);
    EXPECT_EQ(g_PeriodData.field_41, 40);
    EXPECT_EQ(g_PeriodData.field_42, 0);
    EXPECT_EQ(g_PeriodData.field_43, 222);

    // The CTAP records keep which figures were taken, so that the next computation takes them afresh.
    ASSERT_TRUE(WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency));
    first->capital_gains_collected = 0;
    ASSERT_TRUE(ReadAssetCTAPData(&g_CTaxCurrency));
    EXPECT_EQ(first->capital_gains_collected, 1u);
    EXPECT_EQ(last->capital_gains_collected, 0u);
}

TEST_F(CTAPPoolRecordsTest, GatheringWithoutAChainChangesNothing) {
    PERIOD_DATA p{};
    p.field_40 = 5;
    EXPECT_TRUE(GatherCTAPDataIntoPeriodData(&p, &g_CTaxCurrency));
    EXPECT_EQ(p.field_40, 5);
    EXPECT_TRUE(GatherCTAPDataIntoPeriodData(nullptr, &g_CTaxCurrency));
}

TEST_F(CTAPPoolRecordsTest, LoadedPoolsAreWholePoundsUnlessMerged) {
    LoadTwoCTAPs();
    struct Case {
        const char* name;
        std::int32_t merge;
        double general_add, motor_wdv_bf, write_off, special_add;
    };
    const Case cases[] = {
        {"apart", 0, 1235, 2000, 0, 99.75},
        {"merged", 1, 1234.5, 1999.6, 48.25, 99.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPeriodData data(Client(), kPeriod, 1, 0, false);
        data.SetGp_add(1234.5);
        data.SetGp_write_off_small_pool_value(48.25);
        data.SetMp_wdv_bf(1999.6);
        data.SetSp_add(99.75);
        data.SetGp_mergeassets(c.merge);
        LoadCTAPPoolsFromPeriodData(data, &g_CTaxCurrency, nullptr);
        const ctap_datastruct* r = Result(1);
        EXPECT_EQ(r->general_pool->add, c.general_add);
        EXPECT_EQ(r->general_pool->write_off_small_pool_value, c.write_off);
        EXPECT_EQ(r->motor_pool->wdv_bf, c.motor_wdv_bf);
        EXPECT_EQ(r->special_pool->add, c.special_add);
        EXPECT_EQ(r->general_pool->mergeassets, c.merge);  // the period is after the merge cut-off
        EXPECT_EQ(r->general_pool->wdvcf, c.general_add - c.write_off);  // no allowance stored: all carried forward
    }
}

TEST_F(CTAPPoolRecordsTest, PoolsWrittenToThePeriodDataLoadBack) {
    LoadTwoCTAPs();
    ap_data& gp = *Result(2)->general_pool;
    gp.wdv_bf = 5000;
    gp.add_aia = 2000;
    gp.aia = 2000;
    gp.wda = 900;
    Result(2)->special_pool->add = 800;
    Result(2)->special_pool->wda = 48;
    CPeriodData data(Client(), kPeriod, 2, 0, false);
    WritePoolsToPeriodData(data, Result(2));
    ASSERT_TRUE(data.EnsurePersisted());

    const CPeriodData stored(Client(), kPeriod, 2, 0, false);
    EXPECT_EQ(stored.GetGp_add_aia(), 2000);
    EXPECT_EQ(stored.CalculateGPoolWDVCarriedForwards(), 4100);
    EXPECT_EQ(stored.CalculateSPoolWDVCarriedForwards(), 752);
    Clear(Result(2));
    LoadCTAPPoolsFromPeriodData(stored, &g_CTaxCurrency, Result(2));
    EXPECT_EQ(Result(2)->general_pool->wdvcf, 4100);
    EXPECT_EQ(Result(2)->special_pool->wdvcf, 752);
}

TEST_F(CTAPPoolRecordsTest, TheCompanysPoolsAreTheSumsOfItsTrades) {
    using Orba::Tax::DAL::Wrappers::CMultipleTrade;
    LoadTwoCTAPs();
    ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(2, "Haulage", 0, 0)));
    const double additions[] = {1000, 2500};
    for (long trade : {1L, 2L}) {
        CPeriodData data(Client(), kPeriod, 1, trade, false);
        data.SetGp_add(additions[trade - 1]);
        data.SetGp_wdv_bf(10000);
        data.SetMp_wdv_bf(700);  // the motor pool's value brought forward is not summed
        data.SetSp_fromLLP(trade * 10.0);
        ASSERT_TRUE(data.EnsurePersisted());
    }
    ASSERT_TRUE(SumMultipleTradePoolsForClient(&g_CTaxCurrency));
    const ap_data& gp = *Result(1)->general_pool;
    EXPECT_EQ(gp.add, 3500);
    EXPECT_EQ(gp.wdv_bf, 20000);
    EXPECT_EQ(gp.wdvcf, 0);
    EXPECT_EQ(gp.bchg, 0);
    EXPECT_EQ(Result(1)->motor_pool->wdv_bf, 0);
    EXPECT_EQ(Result(1)->special_pool->fromLLP, 30);
    EXPECT_EQ(Result(2)->general_pool->add, 0);
    // Stored as the company's pools.
    EXPECT_EQ(CPeriodData(Client(), kPeriod, 1, 0, false).GetGp_add(), 3500);
}

TEST_F(CTAPPoolRecordsTest, ComputingTwiceAcrossALoadGivesTheSameFigures) {
    // The pools stored in the period data before the client is loaded.
    for (int n : {1, 2}) {
        CPeriodData data(Client(), kPeriod, n, 0, false);
        data.SetGp_wdv_bf(n == 1 ? 20000 : 0);
        data.SetGp_add(n == 1 ? 3000 : 1500);
        data.SetSp_wdv_bf(n == 1 ? 8000 : 0);
        data.SetMp_wdv_bf(n == 1 ? 4000 : 0);
        data.SetGp_wda(n == 1 ? 4140 : 500);
        data.SetSp_wda(n == 1 ? 480 : 0);
        ASSERT_TRUE(data.EnsurePersisted());
    }
    LoadTwoCTAPs();
    ASSERT_EQ(Result(1)->general_pool->wdv_bf, 20000);
    ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    struct Figures {
        double wda, motor_wda, gp_wdvcf, sp_wdvcf, gp_add;
    };
    auto take = [] {
        std::vector<Figures> f;
        for (int n : {1, 2}) {
            const ctap_datastruct* r = Result(n);
            f.push_back({r->wda, r->motor_wda, r->general_pool->wdvcf, r->special_pool->wdvcf, r->general_pool->add});
        }
        return f;
    };
    const std::vector<Figures> once = take();
    EXPECT_GT(once[0].wda, 0);

    // The period data changes behind the module's back: the next load reads the CTAP records instead.
    CPeriodData changed(Client(), kPeriod, 1, 0, false);
    changed.SetGp_wdv_bf(1);
    ASSERT_TRUE(changed.EnsurePersisted());
    SetUpAgain();
    ASSERT_EQ(Result(1)->general_pool->wdv_bf, 20000);
    ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    const std::vector<Figures> twice = take();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(twice[i].wda, once[i].wda);
        EXPECT_EQ(twice[i].motor_wda, once[i].motor_wda);
        EXPECT_EQ(twice[i].gp_wdvcf, once[i].gp_wdvcf);
        EXPECT_EQ(twice[i].sp_wdvcf, once[i].sp_wdvcf);
        EXPECT_EQ(twice[i].gp_add, once[i].gp_add);
    }
}

}  // namespace
