// Which pool and which kind of addition each asset of the register makes in a CTAP, the first-year allowances of
// a pool, the expensive-car cap, the AIA given to the pools within the limit and its windows, and the period
// record's pool totals.
#include "../steps_fixture.h"

#include <cstring>
#include <memory>
#include <string>

#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustax/assetfiles.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/PoolRecalculation.h"
#include "records/client/AccountPeriodSetup.h"

namespace {

class AssetPoolsRoutingTest : public StepsFixture {
protected:
    static counted_ptr<CAsset> Asset(long bought, char pool, double value, std::uint32_t flags = 0) {
        AssetData d;
        d.group = 2;
        d.asset_no = 1;
        d.purchase_date = static_cast<std::int32_t>(bought);
        d.price = d.initial_wdv = value;
        d.pool_type = pool;
        d.pooled_flag = 'Y';
        d.additional_flags = flags;
        return std::make_shared<CAsset>(d);
    }
    static ap_data& General() { return *Result(1)->general_pool; }
    static ap_data& Motor() { return *Result(1)->motor_pool; }
    static ap_data& Special() { return *Result(1)->special_pool; }
};

// Every member of a pool that carries an addition, by name.
double ap_data::*const kAdditions[] = {&ap_data::add, &ap_data::add_aia, &ap_data::add_fya, &ap_data::add_fya40,
                                       &ap_data::add_fya100};

TEST_F(AssetPoolsRoutingTest, MainPoolAdditionsByDateRateAndFlags) {
    LoadOneCTAP(Day(2008, 1, 1), Day(2008, 12, 31));  // reaches before and after the AIA's start
    struct Case {
        const char* what;
        long bought;
        double rate;
        std::uint32_t flags;
        std::uint8_t lastYear;
        double ap_data::*member;  // null: the asset adds nothing
    } cases[] = {
        {"before the AIA at 40", Day(2008, 3, 31), 40, 0, 0, &ap_data::add_fya40},
        {"before the AIA at 50", Day(2008, 3, 31), 50, 0, 0, &ap_data::add_fya},
        {"before the AIA at 100", Day(2008, 3, 31), 100, 0, 0, &ap_data::add_fya100},
        {"before the AIA without a rate", Day(2008, 3, 31), 0, 0, 0, &ap_data::add},
        {"zero-emission goods vehicle at rate 0", Day(2008, 6, 1), 0, kAssetZeroEmissionsGoodsVehicle, 0, nullptr},
        {"zero-emission goods vehicle at 100", Day(2008, 6, 1), 100, kAssetZeroEmissionsGoodsVehicle, 0,
         &ap_data::add_fya100},
        {"after the AIA came in", Day(2008, 6, 1), 0, 0, 0, &ap_data::add_aia},
        {"in the trade's last CTAP", Day(2008, 6, 1), 0, 0, 1, &ap_data::add},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        General() = ap_data{};
        General().last_yr = c.lastYear;
        ap_data accumulator{};
        AssetPoolTotals totals;
        AssetPoolsCalculation().CalculateGeneralPool(Asset(c.bought, 'G', 3000, c.flags), false, {}, false, Result(1),
                                                     accumulator, totals, c.rate, true);
        for (double ap_data::*m : kAdditions) {
            const double expected = m == c.member ? 3000 : 0;
            EXPECT_DOUBLE_EQ(General().*m, expected);
            EXPECT_DOUBLE_EQ(accumulator.*m, expected);
        }
    }
}

TEST_F(AssetPoolsRoutingTest, AdditionsBelongToTheCTAPOfThePurchaseAndDisposalsToTheirOwn) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    AssetPoolsCalculation calc;
    ap_data g{}, s{}, m{};
    AssetPoolTotals totals;
    calc.CalculateAssetPools(Asset(Day(2023, 12, 31), 'G', 1000), false, {}, false, Result(1), g, s, m, totals);
    EXPECT_DOUBLE_EQ(General().add_aia, 1000);
    // Bought a day after the CTAP, disposed of in it: the disposal counts, the addition does not.
    AssetData later = Asset(Day(2024, 1, 1), 'G', 500)->Data();
    later.disposal_date = Day(2023, 12, 1);
    later.disposal_value = 700;  // more than the price: the pool loses the price
    calc.CalculateAssetPools(std::make_shared<CAsset>(later), false, {}, false, Result(1), g, s, m, totals);
    EXPECT_DOUBLE_EQ(General().add_aia, 1000);
    EXPECT_DOUBLE_EQ(General().disp, 500);
    // An asset not pooled, or excluded from allowances, reaches no pool.
    AssetData own = Asset(Day(2023, 5, 1), 'G', 800)->Data();
    own.pooled_flag = 'N';
    calc.CalculateAssetPools(std::make_shared<CAsset>(own), false, {}, false, Result(1), g, s, m, totals);
    own.pooled_flag = 'Y';
    own.ca_exclude_flag = 'Y';
    calc.CalculateAssetPools(std::make_shared<CAsset>(own), false, {}, false, Result(1), g, s, m, totals);
    EXPECT_DOUBLE_EQ(General().add_aia, 1000);
}

// What a disposal takes out of its pool is its disposal value, never more than the asset cost (CAA 2001 s.62): the
// car pool as the others. Each asset bought in 2019, sold in 2023:
//   main pool, cost 20,000, sold for 25,000: 20,000 leaves the pool; sold for 12,000: 12,000;
//   special rate pool, cost 8,000, sold for 9,500: 8,000;
//   car pool, cost 20,000, sold for 25,000: 20,000 (not 25,000); sold for 7,000: 7,000;
//   a car kept without a price (its value entered the pool as its initial value), sold for 5,000: 5,000.
TEST_F(AssetPoolsRoutingTest, ADisposalTakesNoMoreThanTheCostOutOfAnyPool) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    struct Case {
        const char* what;
        char pool;
        double price, initial, proceeds, leaves;
    } cases[] = {
        {"main pool above cost", 'G', 20000, 20000, 25000, 20000},
        {"main pool below cost", 'G', 20000, 20000, 12000, 12000},
        {"special rate pool above cost", 'S', 8000, 8000, 9500, 8000},
        {"car pool above cost", 'M', 20000, 20000, 25000, 20000},
        {"car pool below cost", 'M', 20000, 20000, 7000, 7000},
        {"car pool without a price", 'M', 0, 6000, 5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        General() = Special() = Motor() = ap_data{};
        AssetData sold = Asset(Day(2019, 5, 1), c.pool, c.price)->Data();
        sold.initial_wdv = c.initial;
        sold.disposal_date = static_cast<std::int32_t>(Day(2023, 6, 1));
        sold.disposal_value = c.proceeds;
        ap_data g{}, s{}, m{};
        AssetPoolTotals totals;
        AssetPoolsCalculation().CalculateAssetPools(std::make_shared<CAsset>(sold), false, {}, false, Result(1), g, s,
                                                    m, totals);
        const ap_data& pool = c.pool == 'G' ? General() : c.pool == 'S' ? Special() : Motor();
        const ap_data& accumulator = c.pool == 'G' ? g : c.pool == 'S' ? s : m;
        EXPECT_DOUBLE_EQ(pool.disp, c.leaves);
        EXPECT_DOUBLE_EQ(accumulator.disp, c.leaves);
        EXPECT_DOUBLE_EQ(General().disp + Special().disp + Motor().disp, c.leaves);  // one pool only
    }
}

TEST_F(AssetPoolsRoutingTest, EnvironmentallyFriendlyCarsAndTheSpecialRatePool) {
    LoadOneCTAP(Day(2009, 1, 1), Day(2009, 12, 31));
    AssetPoolsCalculation calc;
    ap_data g{}, s{}, m{};
    AssetPoolTotals totals;
    // A car with the 100% flag and the environmental allowance goes to the main pool at 100%, not the motor pool.
    AssetData car = Asset(Day(2009, 5, 1), 'M', 9000)->Data();
    car.environ_friend_flag = 'Y';
    car.fya100_flag = 'Y';
    calc.CalculateAssetPools(std::make_shared<CAsset>(car), false, {}, true, Result(1), g, s, m, totals);
    EXPECT_DOUBLE_EQ(General().add_fya100, 9000);
    EXPECT_DOUBLE_EQ(Motor().add, 0);
    EXPECT_DOUBLE_EQ(Result(1)->pooled_additions_100, 9000);
    // Without the flag the car joins the motor pool.
    car.environ_friend_flag = 'N';
    car.fya100_flag = 'N';
    calc.CalculateAssetPools(std::make_shared<CAsset>(car), false, {}, true, Result(1), g, s, m, totals);
    EXPECT_DOUBLE_EQ(Motor().add, 9000);
    // Special rate: AIA unless refused, 100% for an electric charge point.
    calc.CalculateAssetPools(Asset(Day(2009, 6, 1), 'S', 4000), false, {}, true, Result(1), g, s, m, totals);
    calc.CalculateAssetPools(Asset(Day(2009, 6, 1), 'S', 600, kAssetElectricChargePoint), false, {}, true, Result(1),
                             g, s, m, totals);
    AssetData refused = Asset(Day(2009, 6, 1), 'S', 250)->Data();
    refused.do_not_apply_aia = 'Y';
    calc.CalculateAssetPools(std::make_shared<CAsset>(refused), false, {}, true, Result(1), g, s, m, totals);
    EXPECT_DOUBLE_EQ(Special().add_aia, 4000);
    EXPECT_DOUBLE_EQ(Special().add_fya100, 600);
    EXPECT_DOUBLE_EQ(Special().add, 250);
}

TEST_F(AssetPoolsRoutingTest, WindowTotalsOnlyForAStraddlingCTAP) {
    LoadOneCTAP(Day(2012, 1, 1), Day(2012, 12, 31));
    const AIAWindowDates windows = GetAIAWindowDates(Day(2012, 1, 1), Day(2012, 12, 31));
    AssetPoolsCalculation calc;
    ap_data g{}, s{}, m{};
    AssetPoolTotals straddling, plain;
    calc.CalculateAssetPools(Asset(Day(2012, 2, 1), 'G', 1000), true, windows, false, Result(1), g, s, m, straddling);
    calc.CalculateAssetPools(Asset(Day(2012, 4, 1), 'S', 300), true, windows, false, Result(1), g, s, m, straddling);
    calc.CalculateAssetPools(Asset(Day(2012, 4, 1), 'G', 50), false, windows, false, Result(1), g, s, m, plain);
    EXPECT_DOUBLE_EQ(straddling.general_fy[0], 1000);
    EXPECT_DOUBLE_EQ(straddling.special_fy[1], 300);
    EXPECT_DOUBLE_EQ(plain.general_fy[0] + plain.general_fy[1] + plain.general_fy[2], 0);
}

TEST_F(AssetPoolsRoutingTest, AIAGoesToTheSpecialRatePoolFirstWithinTheWindows) {
    // 1 January to 31 December 2012: limit 43,647.54, of which at most 18,784.15 for spending from 1 April 2012.
    LoadOneCTAP(Day(2012, 1, 1), Day(2012, 12, 31));
    ap_data& gp = General();
    ap_data& sp = Special();
    gp.add_aia = 30000;
    sp.add_aia = 20000;
    AssetPoolTotals totals;
    totals.general_fy[0] = 30000;  // bought before 1 April 2012
    totals.special_fy[1] = 20000;  // bought after it
    AIAAllocator::AllocateAIAToPools(8002, Day(2012, 1, 1), Day(2012, 12, 31), &gp, &sp, Result(1), 0, totals, 0);
    EXPECT_DOUBLE_EQ(sp.aia, 18784.15);
    EXPECT_DOUBLE_EQ(gp.aia, 43647.54 - 18784.15);
    EXPECT_DOUBLE_EQ(Result(1)->aia_used, 43647.54);

    // What other trades used comes off the limit; a CTAP inside one cap has no windows.
    ap_data& g2 = General();
    ap_data& s2 = Special();
    g2 = s2 = ap_data{};
    g2.add_aia = 600000;
    s2.add_aia = 4000;
    AIAAllocator::AllocateAIAToPools(8002, Day(2023, 1, 1), Day(2023, 7, 3), &g2, &s2, Result(1), 100000,
                                     AssetPoolTotals{}, 0);  // 184 days: 504,109.59
    EXPECT_DOUBLE_EQ(s2.aia, 4000);
    EXPECT_DOUBLE_EQ(g2.aia, 400109.59);
}

// 3,000 at the standard first-year rate: 40% for a period starting on or before 31 October 1993, 50% after.
TEST_F(AssetPoolsRoutingTest, FirstYearAllowancesOfAPeriodStartingOn31October1993) {
    LoadOneCTAP(Day(1993, 10, 31), Day(1994, 10, 30));
    ap_data pool{};
    pool.add_fya = 3000;
    pool.add_fya40 = 1001;
    pool.add_fya100 = 250.4;
    EXPECT_DOUBLE_EQ(CalculateFYA(&pool, true), 1200);
    EXPECT_DOUBLE_EQ(CalculateFYA40(&pool, false), 400.4);
    EXPECT_DOUBLE_EQ(CalculateFYA40(&pool, true), 400);
    EXPECT_DOUBLE_EQ(CalculateFYA100(&pool, true), 250);
    pool.add_fya = pool.add_fya40 = pool.add_fya100 = -3000;  // negative additions take nothing
    EXPECT_DOUBLE_EQ(CalculateFYA(&pool, true), 0);
    EXPECT_DOUBLE_EQ(CalculateFYA40(&pool, true), 0);
    EXPECT_DOUBLE_EQ(CalculateFYA100(&pool, true), 0);
    EXPECT_DOUBLE_EQ(CalculateFYA(nullptr, true), 0);
}

TEST_F(AssetPoolsRoutingTest, FirstYearAllowancesOfAPeriodStarting1November1993) {
    LoadOneCTAP(Day(1993, 11, 1), Day(1994, 10, 31));
    ap_data pool{};
    pool.add_fya = 3000;
    EXPECT_DOUBLE_EQ(CalculateFYA(&pool, true), 1500);
}

TEST_F(AssetPoolsRoutingTest, ExpensiveCarCapEndsWithTheOldRules) {
    // An expensive car bought in 2008 with 40,000 brought forward: 18% is 7,200, capped at 3,000 a year while the
    // CTAP starts before 1 April 2014; from then on the cap is gone. A car bought from 1 April 2009 has no cap.
    LoadOneCTAP(Day(2013, 1, 1), Day(2013, 12, 31));
    Result(1)->year_factor = 1.0;
    EXPECT_DOUBLE_EQ(CalculateAssetWDA(Result(1), 40000, 0, 0, 0, true, false, Day(2008, 5, 1), 8002, 0), 3000);
    EXPECT_DOUBLE_EQ(CalculateAssetWDA(Result(1), 40000, 0, 0, 0, true, false, Day(2009, 4, 1), 8002, 0), 7200);
    Result(1)->ctap_start = fpw_DATE_VALUE::FromDay(Day(2014, 4, 1));
    Result(1)->ctap_end = fpw_DATE_VALUE::FromDay(Day(2015, 3, 31));
    EXPECT_DOUBLE_EQ(CalculateAssetWDA(Result(1), 40000, 0, 0, 0, true, false, Day(2008, 5, 1), 8002, 0), 7200);
}

TEST_F(AssetPoolsRoutingTest, PoolTotalsOfThePeriodRecordRoundTrip) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    PERIOD_DATA period{};
    period.flags = 0x06;
    ap_data g{}, m{}, s{};
    g.wdv_bf = 1000.4;
    g.add_aia = 250;
    g.aia = 250;
    m.wdv_bf = 300;
    m.alldisp = 1;
    s.wdv_bf = 500;
    s.fromLLP = 20;
    StorePoolsInPeriodRecord(&period, &g, &m, &s, 77);
    EXPECT_EQ(period.flags, 0x07);  // bit 0 from the motor pool, the others kept
    EXPECT_DOUBLE_EQ(period.gp_wdv_bf, 1000.4);
    EXPECT_DOUBLE_EQ(period.sp_fromLLP, 20);
    EXPECT_DOUBLE_EQ(period.pooled_additions_at_100_percent, 77);
    m.alldisp = 0;
    StorePoolsInPeriodRecord(&period, nullptr, &m, nullptr, 0);
    EXPECT_EQ(period.flags, 0x06);
    EXPECT_DOUBLE_EQ(period.gp_wdv_bf, 1000.4);  // a null block leaves its totals

    // Loaded back for a period after the motor pool's merge cut-off: the main pool as stored, with its AIA, and
    // carried forward with the allowance the record holds (none here); the motor pool, not merged, in whole pounds.
    period.mp_wdv_bf = 300.6;
    ap_data lg{}, lm{}, ls{};
    LoadPeriodPoolsAndCarryForward(&period, &lg, &lm, &ls);
    EXPECT_DOUBLE_EQ(lg.wdv_bf, 1000.4);
    EXPECT_DOUBLE_EQ(lg.aia, 250);
    EXPECT_DOUBLE_EQ(lg.wdvcf, 1000.4);
    EXPECT_DOUBLE_EQ(lm.wdv_bf, 301);
    EXPECT_DOUBLE_EQ(lm.wdvcf, 301);
    EXPECT_DOUBLE_EQ(ls.wdv_bf, 500);
    EXPECT_DOUBLE_EQ(ls.wdvcf, 520);
}

TEST_F(AssetPoolsRoutingTest, TransitionalBasisMarker) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    struct Case {
        int status;
        long start, length;
        int kind;
    } cases[] = {
        {4, Day(1994, 6, 1), 365, 0},     // a year exactly
        {4, Day(1995, 6, 1), 366, 0},     // a year exactly, across 29 February 1996
        {4, Day(1994, 6, 1), 200, 1},     // shorter
        {4, Day(1994, 6, 1), 400, 2},     // longer
        {4, Day(1996, 6, 1), 400, 3},     // past the transitional year
        {2, Day(1996, 6, 1), 400, 3},     // another status leaves it as it was
    };
    for (const Case& c : cases) {
        SetTransitionalBasisKind(c.status, c.start, c.length);
        EXPECT_EQ(g_PeriodData.transitional_basis_kind, c.kind) << c.start << " " << c.length;
    }
}

TEST_F(AssetPoolsRoutingTest, PickersAndTheOtherTradesOfACompanyWithOne) {
    EXPECT_DOUBLE_EQ(PickByFlag(true, 1, 2), 2);
    EXPECT_DOUBLE_EQ(PickByFlag(false, 1, 2), 1);
    EXPECT_DOUBLE_EQ(PickIfOne(1, 5, 0), 5);
    EXPECT_DOUBLE_EQ(PickIfOne(2, 5, 0), 0);
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    ASSERT_TRUE(Orba::Tax::DAL::Wrappers::CMultipleTrade::StoreTrade(
        g_CTaxCurrency.client_ref, Orba::Tax::DAL::Wrappers::CMultipleTrade(1, "Only", 0, 0)));
    CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 1, true);
    data.SetGp_aia(5000);
    ASSERT_TRUE(data.EnsurePersisted());
    EXPECT_DOUBLE_EQ(BusinessTaxPeriods().GetAIAUsedByOtherTrades(g_CTaxCurrency.client_ref, Day(2023, 1, 1),
                                                                  Day(2023, 12, 31), 1),
                     0);
    EXPECT_DOUBLE_EQ(BusinessTaxPeriods().GetAIAUsedByOtherTrades(g_CTaxCurrency.client_ref, Day(2023, 1, 1),
                                                                  Day(2023, 12, 31), 2),
                     5000);
}

TEST_F(AssetPoolsRoutingTest, TheRegistersAdditionsOfACTAPByPoolAndPooling) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    std::strcpy(g_CTaxCurrency.chart_code, kChart);
    struct Stored {
        std::uint32_t assetNo;
        char pool;
        char pooled;
        char excluded;
        double price;
    } register_[] = {
        {1, 'G', 'Y', 'N', 1000},  // main pool, pooled
        {2, 'G', 'N', 'N', 200},   // main pool, treated on its own
        {3, 'S', 'Y', 'N', 300},   // special rate, pooled
        {4, 'S', 'N', 'N', 40},    // special rate, treated on its own
        {5, 'G', 'Y', 'Y', 5000},  // takes no allowances
    };
    for (const Stored& r : register_) {
        AssetData a = Asset(Day(2023, 5, 1), r.pool, r.price)->Data();
        a.asset_no = r.assetNo;
        a.pooled_flag = r.pooled;
        a.ca_exclude_flag = r.excluded;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, kChart, a));
    }
    AssetPoolsCalculation calc;
    const struct {
        bool general;
        bool pooled;
        double additions;
    } cases[] = {{true, true, 1000}, {true, false, 200}, {false, true, 300}, {false, false, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.general ? "main" : "special") + (c.pooled ? " pooled" : " on its own"));
        ap_data block{};
        if (c.general) calc.CalculateGeneralAssets(Result(1), block, c.pooled);
        else calc.CalculateSpecialAssets(Result(1), block, c.pooled);
        EXPECT_DOUBLE_EQ(block.add + block.add_aia, c.additions);
    }
    EXPECT_DOUBLE_EQ(calc.GetIndividualAssetGeneralAdditions(Result(1)), 200);
    EXPECT_DOUBLE_EQ(calc.GetIndividualAssetSpecialAdditions(Result(1)), 40);
    // The pools' additions agree with the register's pooled assets, or were edited.
    EXPECT_FALSE(calc.HasUserEditedGeneralPoolAddition(Result(1), 400, 600));
    EXPECT_TRUE(calc.HasUserEditedGeneralPoolAddition(Result(1), 1000, 200));
    EXPECT_FALSE(calc.HasUserEditedSpecialPoolAddition(Result(1), 0, 300));
    EXPECT_TRUE(calc.HasUserEditedSpecialPoolAddition(Result(1), 0, 340));
    // Without a CTAP nothing is added.
    ap_data none{};
    calc.CalculateGeneralAssets(nullptr, none, true);
    EXPECT_DOUBLE_EQ(none.add + none.add_aia, 0);
}

}  // namespace
