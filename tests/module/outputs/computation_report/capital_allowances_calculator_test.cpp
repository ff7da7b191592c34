// The capital allowances schedule of a CTAP as the tagged computations read it: the rows of individually held
// assets, the pool rows from the trade's stored pool figures, the 100% items, the items scrapped, the summary
// figures, the note line and the additions warning.
#include "../../computation/steps_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/Assets.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"
#include "taxdata/LegislationDates.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// An individually held asset of the loaded period and its figures.
struct HeldAsset {
    // The tables below fill this struct by position, so the order of the members is part of each
    // case. {1, "Lathe", Day(2020, 1, 1), 0, 9000, 0, 8000, 0, 1440} reads as price 9000, no
    // disposal, 8000 brought forward, no additions and an allowance of 1440.
    std::uint32_t number = 1;
    const char* name = "Lathe";
    long bought = 0;
    // Zero stands for an asset that has not been disposed of.
    long disposed = 0;
    double price = 0;
    double disposal = 0;
    double wdvBf = 0;
    double additions = 0;
    double wda = 0;
    char transferred = 'N';
    // In these cases 0 goes with a transfer in the CTAP being calculated and -1 with one made
    // earlier, which gives no row.
    std::int32_t transferCTAP = 0;
    // Zero leaves the asset's row in the single-trade summary; a trade number sends it to the
    // summary of that trade.
    std::uint32_t trade = 0;
};

// Each test stores assets or pool figures for the loaded client, runs Calculate() and reads the
// summaries off the calculator it returns. The stored records have to be in place before
// Calculate(), since the constructor and the calculation are both run there.
class CapitalAllowancesCalculatorTest : public StepsFixture {
protected:
    // The base fixture sets up the session before the CTAP is loaded into it. Period() is virtual
    // and gtest calls SetUp() on the finished object, so a derived fixture changes the dates just
    // by overriding Period().
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Period().first, Period().second);
    }
    virtual std::pair<long, long> Period() const { return {Day(2022, 4, 1), Day(2023, 3, 31)}; }
    static CCTAP* CTAP1() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // Writes the two records that make up an asset: the asset itself and its figures for the
    // loaded period, joined by group and asset number. The ASSERTs leave only this function when
    // they fail, which is why the tests call it inside ASSERT_NO_FATAL_FAILURE.
    static void Store(const HeldAsset& h) {
        AssetData a;
        a.group = 100;
        a.asset_no = h.number;
        a.purchase_date = static_cast<std::int32_t>(h.bought);
        a.disposal_date = static_cast<std::int32_t>(h.disposed);
        // The price also becomes the initial written-down value, so a case gives one figure for
        // both.
        a.price = a.initial_wdv = h.price;
        a.disposal_value = h.disposal;
        a.pooled_flag = 'N';
        a.pool_type = 'G';
        a.no_fya_flag = 'Y';
        a.multiple_trade_id = h.trade;
        a.description = h.name;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, a));
        AssetPeriodData p;
        p.group = 100;
        p.asset_no = h.number;
        std::strcpy(p.chart_code, g_CTaxCurrency.chart_code);
        p.wdv_bf = h.wdvBf;
        // The additions go in twice, as the figure for the period and as that of the first CTAP,
        // the one at index 0. With a single CTAP the two are equal; the allowance on the next line
        // follows the same rule.
        p.add_value = p.add_ctap[0] = h.additions;
        p.wda = p.wda_ctap[0] = h.wda;
        p.disp = h.disposal;
        p.trans_to_pool = h.transferred;
        p.trans_ctap = h.transferCTAP;
        ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, p));
    }
    // The stored pool figures of CTAP 1 of the trade, marked worked out.
    template <class Fill>
    static void StorePools(Fill fill, long trade = 0) {
        // Reads the record of CTAP 1 for the given trade, lets the caller's function change the
        // figures it cares about and writes the record back. Figures the caller does not set stay
        // as they were read.
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true);
        fill(data);
        // Set after fill() so that the caller's function cannot leave the record without its
        // worked-out mark.
        data.SetPflag('Y');
        ASSERT_TRUE(data.EnsurePersisted());
    }
    // Runs the calculator on CTAP 1 and hands it over with its results. Passing no trades puts the
    // figures in single_trade_summary; with a list they are looked up through FindTradeSummary().
    // The calculator is given the addresses of flags_ and of the list, so both must outlive the
    // calculation.
    std::unique_ptr<CorpTaxCalcCapitalAllowances> Calculate(std::vector<CMultipleTrade>* trades = nullptr) {
        // flags_ belongs to the fixture and is shared by the runs of one test, so a warning raised
        // by an earlier run would otherwise still be set.
        flags_.Clear();
        auto calc = std::make_unique<CorpTaxCalcCapitalAllowances>(&g_CTaxCurrency, CTAP1(), nullptr, &flags_, trades);
        calc->Calculate();
        return calc;
    }
    CTAPWarningFlags flags_;
};

// Runs four combinations, two values of ca_basis with and without a trade list. An empty list has
// to give the same result as no list at all.
TEST_F(CapitalAllowancesCalculatorTest, NothingToClaimGivesNoRowsAndTheNoAllowancesNote) {
    for (std::int32_t basis : {0, 4}) {
        SCOPED_TRACE(basis);
        g_CTaxCurrency.ca_basis = basis;
        for (const bool withTradeList : {false, true}) {
            // Declared before the calculator so that it is destroyed after it, as the calculator
            // was given its address.
            std::vector<CMultipleTrade> none;
            const auto calc = Calculate(withTradeList ? &none : nullptr);
            EXPECT_FALSE(calc->HasAllowances());
            const CapitalAllowancesPoolSummary& s = calc->single_trade_summary;
            EXPECT_EQ(s.asset_row_count, 0);
            EXPECT_EQ(s.car_pool_present + s.general_pool_present + s.special_pool_present, 0);
            EXPECT_EQ(calc->GetNoteText(), "NO CAPITAL ALLOWANCES CLAIMED");
            EXPECT_EQ(calc->GetSummaryTotal(), 0.0);
            // Looking up a trade that has no summary gives null, so callers have to test the
            // result before using it.
            EXPECT_EQ(calc->FindTradeSummary(7), nullptr);
        }
    }
}

// Takes one asset at a time through the ways a row can come out. The expected values follow the
// row's order: name, brought forward, additions, disposals, balancing charge, balancing allowance,
// capital allowances, carried forward.
TEST_F(CapitalAllowancesCalculatorTest, RowsOfIndividuallyHeldAssets) {
    struct Case {
        const char* name;
        HeldAsset asset;
        bool row;
        CapitalAllowancesPoolRow expected;
    };
    const long start = Day(2022, 4, 1);
    // The lathe carries forward 8000 - 1440 = 6560. The press moved to the pool shows additions of
    // 1000 - 700 = 300 and carries nothing forward. The van sold for 1500 against 2000 gives a
    // balancing allowance of 500, and sold for 2400 a charge of 400.
    const Case cases[] = {
        {"bought in the CTAP with nothing to show", {1, "Nothing", Day(2022, 6, 1)}, false, {}},
        {"held all year", {1, "Lathe", Day(2020, 1, 1), 0, 9000, 0, 8000, 0, 1440}, true,
         {"Lathe", 8000, 0, 0, 0, 0, 1440, 6560}},
        {"transferred to the pool in this CTAP",
         {1, "Press", Day(2020, 1, 1), 0, 5000, 700, 3000, 1000, 0, 'Y', 0}, true,
         {"Press", 3000, 300, 0, 0, 0, 0, 0}},
        {"transferred to the pool in an earlier CTAP",
         {1, "Press", start - 400, 0, 5000, 0, 3000, 0, 0, 'Y', -1}, false, {}},
        {"disposed of at a loss of 500", {1, "Van", Day(2020, 1, 1), Day(2022, 9, 1), 9000, 1500, 2000}, true,
         {"Van", 2000, 0, 1500, 0, 500, 0, 0}},
        {"disposed of at a profit of 400", {1, "Van", Day(2020, 1, 1), Day(2022, 9, 1), 9000, 2400, 2000}, true,
         {"Van", 2000, 0, 2400, 400, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses asset number 1, so storing it replaces the asset of the case before.
        // With different numbers the rows would pile up and the size check below would fail.
        ASSERT_NO_FATAL_FAILURE(Store(c.asset));
        const auto calc = Calculate();
        const CapitalAllowancesPoolSummary& s = calc->single_trade_summary;
        // A fatal check, because front() on an empty container is undefined.
        ASSERT_EQ(s.asset_rows.size(), c.row ? 1u : 0u);
        EXPECT_EQ(s.asset_row_count, c.row ? 1 : 0);
        EXPECT_EQ(calc->HasAllowances(), c.row);
        if (!c.row) continue;
        const CapitalAllowancesPoolRow& r = s.asset_rows.front();
        EXPECT_EQ(r.name, c.expected.name);
        EXPECT_DOUBLE_EQ(r.wdv_bf, c.expected.wdv_bf);
        EXPECT_DOUBLE_EQ(r.additions, c.expected.additions);
        EXPECT_DOUBLE_EQ(r.disposals, c.expected.disposals);
        EXPECT_DOUBLE_EQ(r.balancing_charge, c.expected.balancing_charge);
        EXPECT_DOUBLE_EQ(r.balancing_allowance, c.expected.balancing_allowance);
        EXPECT_DOUBLE_EQ(r.capital_allowances, c.expected.capital_allowances);
        EXPECT_DOUBLE_EQ(r.wdv_cf, c.expected.wdv_cf);
        // With one row and no pools stored, the totals of the summary must equal the figures of
        // that row.
        EXPECT_DOUBLE_EQ(s.GetBalancingAllowances(), c.expected.balancing_allowance);
        EXPECT_DOUBLE_EQ(s.GetWDVCarriedForward(), c.expected.wdv_cf);
    }
}

TEST_F(CapitalAllowancesCalculatorTest, AnAssetOfAnEndedTradeStillGetsItsTradesRow) {
    // The only trade ended before the CTAP: its pools are not filled, but the asset's row goes to its summary.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                           CMultipleTrade(7, "Old shop", Day(2015, 1, 1), Day(2021, 12, 31))));
    std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
    // 800 brought forward and an allowance of 144 give the asset something to show; an asset with
    // no figures would get no row, whatever its trade.
    HeldAsset a{1, "Till", Day(2020, 1, 1), 0, 900, 0, 800, 0, 144};
    a.trade = 7;
    ASSERT_NO_FATAL_FAILURE(Store(a));
    const auto calc = Calculate(&trades);
    // The row must not be counted twice: once it is in the summary of trade 7, the single-trade
    // summary stays empty.
    EXPECT_FALSE(calc->single_trade_summary.HasData());
    ASSERT_NE(calc->FindTradeSummary(7), nullptr);
    EXPECT_EQ(calc->FindTradeSummary(7)->GetTradeNumber(), 7);
    EXPECT_EQ(calc->FindTradeSummary(7)->asset_rows.size(), 1u);
    EXPECT_TRUE(calc->HasAllowances());
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u) << "no trade's pools were loaded";
}

// Mixes two sources. Values brought forward and writing-down allowances come from the stored
// period data, while balancing figures and values carried forward are read from the result record,
// which the test fills by hand.
TEST_F(CapitalAllowancesCalculatorTest, PoolRowsFromTheStoredFigures) {
    ctap_datastruct* r = Result(1);
    StorePools([](CPeriodData& d) {
        d.SetGp_wdv_bf(10000);
        d.SetMp_wdv_bf(2000);
        d.SetGp_wda(1800);
        d.SetSp_wdv_bf(4000);
        d.SetSp_wda(240);
    });
    // The balancing figures and values carried forward stand as the computation left them.
    r->general_pool->wdvcf = 8200;
    // A negative bchg is a balancing allowance and a positive one a balancing charge, so -150
    // shows as an allowance of 150.
    r->general_pool->bchg = -150;
    r->motor_pool->bchg = -50;
    r->motor_pool->wdvcf = 1640;
    r->special_pool->wdvcf = 3760;
    const auto calc = Calculate();
    const CapitalAllowancesPoolSummary& s = calc->single_trade_summary;
    EXPECT_EQ(s.car_pool_present, 1);
    EXPECT_DOUBLE_EQ(s.car_pool.wdv_bf, 2000);
    EXPECT_DOUBLE_EQ(s.car_pool.balancing_allowance, 50);
    EXPECT_EQ(s.general_pool_present, 1);
    EXPECT_EQ(s.general_pool_other_allowances, 0);
    // The general pool row takes in the motor pool: 10000 + 2000 = 12000 brought forward and,
    // further down, 150 + 50 = 200 of balancing allowance.
    EXPECT_DOUBLE_EQ(s.general_pool.wdv_bf, 12000);
    EXPECT_DOUBLE_EQ(s.general_pool.capital_allowances, 1800);
    EXPECT_DOUBLE_EQ(s.general_pool.wdv_cf, 8200);
    EXPECT_DOUBLE_EQ(s.general_pool.balancing_allowance, 200);
    EXPECT_DOUBLE_EQ(s.general_pool.balancing_charge, 0);
    EXPECT_EQ(s.special_pool_present, 1);
    EXPECT_DOUBLE_EQ(s.special_pool.capital_allowances, 240);
    EXPECT_DOUBLE_EQ(s.GetBalancingAllowances(), 250);
    // Writing-down allowances: the table's 1,800 + 0 car + 240, less the special pool's own 240.
    EXPECT_DOUBLE_EQ(s.summary_figures[CapitalAllowancesPoolSummary::kWritingDownFigure], 1800);
    EXPECT_DOUBLE_EQ(s.summary_figures[CapitalAllowancesPoolSummary::kSpecialRateWritingDownFigure], 240);
    EXPECT_DOUBLE_EQ(s.summary_figures[CapitalAllowancesPoolSummary::kBalancingAllowanceFigure], 250);
    // The net is the sum of the three figures above it: 1800 + 240 + 250 = 2290.
    EXPECT_DOUBLE_EQ(s.net_allowances, 2290);
    EXPECT_DOUBLE_EQ(calc->GetSummaryTotal(), 2290);
    EXPECT_EQ(calc->GetNoteText(), "");
}

TEST_F(CapitalAllowancesCalculatorTest, ALoneBalancingChargeIsANegativeNet) {
    StorePools([](CPeriodData& d) { d.SetGp_wdv_bf(100); d.SetGp_disp(400); });
    // Disposals of 400 against 100 brought forward leave a charge of 300. The pool row shows it as
    // a positive charge, while the summary figure and the net carry it as -300 because it reduces
    // the allowances.
    Result(1)->general_pool->bchg = 300;
    const auto calc = Calculate();
    const CapitalAllowancesPoolSummary& s = calc->single_trade_summary;
    EXPECT_DOUBLE_EQ(s.general_pool.balancing_charge, 300);
    EXPECT_DOUBLE_EQ(s.summary_figures[CapitalAllowancesPoolSummary::kBalancingChargeFigure], -300);
    EXPECT_DOUBLE_EQ(s.net_allowances, -300);
    EXPECT_DOUBLE_EQ(calc->summary_totals[0], -300);
    EXPECT_EQ(calc->GetNoteText(), "") << "a non-zero net is not 'no allowances'";
}

// Two kinds of first-year allowance in the general pool become two items, the 50% one ahead of the
// 100% one. Half of 1000 is 500 but 400 was claimed, so the first item is marked; the second
// claims its full 600 and is not.
TEST_F(CapitalAllowancesCalculatorTest, PoolFirstYearAllowancesBecomeHundredPercentItems) {
    StorePools([](CPeriodData& d) {
        d.SetGp_add_fya(1000);
        d.SetGp_fya(400);
        d.SetGp_add_fya100(600);
        d.SetGp_fya100(600);
    });
    const auto calc = Calculate();
    const CapitalAllowancesPoolSummary& s = calc->single_trade_summary;
    EXPECT_EQ(calc->first_year_allowance_flag, 1);
    ASSERT_EQ(s.hundred_percent_items.size(), 2u);
    const HundredPercentAllowanceItem& half = s.hundred_percent_items.front();
    EXPECT_EQ(half.description, "General pool");
    EXPECT_DOUBLE_EQ(half.expenditure, 1000);
    EXPECT_DOUBLE_EQ(half.allowance, 400);
    EXPECT_EQ(half.rate_text, "@ 50%");
    EXPECT_EQ(half.marker, "*") << "500 at the full rate is more than the 400 claimed";
    EXPECT_EQ(half.kind, 1);
    EXPECT_EQ(s.hundred_percent_items.back().rate_text, "@ 100%");
    EXPECT_EQ(s.hundred_percent_items.back().marker, "");
    // This adds the allowances, 400 + 600. That it equals the expenditure of the first item is a
    // coincidence of the numbers.
    EXPECT_DOUBLE_EQ(s.hundred_percent_total, 1000);
    EXPECT_EQ(s.general_pool_other_allowances, 1);
    EXPECT_DOUBLE_EQ(s.summary_figures[CapitalAllowancesPoolSummary::kHundredPercentFigure], 1000);
    EXPECT_DOUBLE_EQ(s.summary_figures[CapitalAllowancesPoolSummary::kWritingDownFigure], 0);
}

// Both assets have a disposal date and no proceeds and differ in the transfer flag. The
// transferred one is stored alone first, so the empty list shows that the flag keeps it out,
// before the other asset joins it.
TEST_F(CapitalAllowancesCalculatorTest, ItemsScrappedLeaveOutAssetsTransferredToThePool) {
    HeldAsset scrapped{1, "Old drill", Day(2019, 1, 1), Day(2022, 5, 1), 800, 0, 100};
    HeldAsset moved{2, "Old saw", Day(2019, 1, 1), Day(2022, 5, 1), 800, 0, 100, 0, 0, 'Y', 0};
    ASSERT_NO_FATAL_FAILURE(Store(moved));
    EXPECT_TRUE(Calculate()->single_trade_summary.items_scrapped.empty()) << "the only one went into the pool";
    ASSERT_NO_FATAL_FAILURE(Store(scrapped));
    const auto calc = Calculate();
    EXPECT_EQ(calc->single_trade_summary.items_scrapped, (std::list<std::string>{"Old drill"}));
}

// A period of 2007, before companies had a special-rate pool.
class CapitalAllowancesCalculator2007Test : public CapitalAllowancesCalculatorTest {
protected:
    // SetUp() of the base class loads these dates in place of the 2022 ones.
    std::pair<long, long> Period() const override { return {Day(2007, 1, 1), Day(2007, 12, 31)}; }
};

TEST_F(CapitalAllowancesCalculator2007Test, EarlyPeriodsHaveNoSpecialRatePool) {
    // The special-rate figure is stored on purpose. It must be left out of the row and of the
    // total, which is 5000 and not 8000.
    StorePools([](CPeriodData& d) { d.SetGp_wdv_bf(5000); d.SetSp_wdv_bf(3000); });
    const auto calc = Calculate();
    EXPECT_EQ(calc->single_trade_summary.general_pool_present, 1);
    EXPECT_EQ(calc->single_trade_summary.special_pool_present, 0);
    EXPECT_DOUBLE_EQ(calc->single_trade_summary.GetWDVBroughtForward(), 5000);
}

TEST_F(CapitalAllowancesCalculatorTest, AdditionsAgainstTheTrialBalance) {
    // Pool additions of 5,000 on the asset records and none in the trial balance.
    StorePools([](CPeriodData& d) { d.SetGp_add(5000); });
    // The stored additions stay the same for both passes, so the profits record alone decides the
    // flag: without one the disagreement raises flags[3], with one it does not. Calculate() clears
    // the flags in between.
    for (std::uint8_t profitsRecord : {0, 1}) {
        // The cast makes the trace print a number, since a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(static_cast<int>(profitsRecord));
        g_CTaxCurrency.has_profits_record = profitsRecord;
        const auto calc = Calculate();
        EXPECT_EQ(flags_.flags[3], profitsRecord == 0 ? 1 : 0);
        EXPECT_EQ(flags_.flags[0] + flags_.flags[1] + flags_.flags[2], 0);
    }
}

}  // namespace

namespace {

// Needs no client or session, as the answer depends on the dates passed in, and so uses no
// fixture.
TEST(CapitalAllowancesAIARelevance, TheAllowanceIsRelevantForPeriodsEndingFromApril2008) {
    struct Case {
        const char* name;
        std::int32_t start, end;
        bool relevant;
    };
    const auto day = [](int y, int m, int d) { return taxdata::DayNumber(y, m, d); };
    // The end date decides. A year ending on 31 March 2008 is out and one ending a day later is
    // in, although nearly all of it lies before April 2008. Reversed or zero dates count as not
    // relevant.
    const Case cases[] = {
        {"a year ending the day before", day(2007, 4, 1), day(2008, 3, 31), false},
        {"a year ending on the first day", day(2007, 4, 2), day(2008, 4, 1), true},
        {"a recent year", day(2023, 4, 1), day(2024, 3, 31), true},
        {"dates reversed", day(2024, 3, 31), day(2023, 4, 1), false},
        {"no dates", 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBusinessTaxLegislation::GetAIARelevantForPeriod(0, c.start, c.end), c.relevant) << c.name;
}

}  // namespace
