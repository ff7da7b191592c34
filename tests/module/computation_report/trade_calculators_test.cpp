// The trade profit/loss and charges-paid calculators over a two-trade client, and the charges step's
// carry-forward of each trade's trading charges.

#include "../computation/steps_fixture.h"

#include <tuple>

#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/PeriodData.h"
#include "bustaxperiod/AccountPeriod.h"
#include "capital_allowances/pools/AssetCTAPPasses.h"
#include "client/AccountPeriodSetup.h"
#include "client/ClientRecord.h"
#include "computation_report/calculators/CorpTaxCalcChargesPaid.h"
#include "computation_report/calculators/CorpTaxCalcTradeProfitLoss.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

constexpr std::uint32_t kSales = 4000;
constexpr std::uint32_t kDepreciation = 5000;

// Two trades sharing the sales 60:40; the depreciation is the first trade's. Sales 10,000 and depreciation
// 2,000 make a net profit of 8,000: the first trade's 4,000 (6,000 - 2,000), the second's 4,000.
class TradeCalculatorsTest : public StepsFixture {
protected:
    // Leaves BuildPostingMaster to the caller, so that a test can add trades and postings of its
    // own first. It returns void because the ASSERT macros need that. The client reference and
    // entry number are taken from the session, so LoadOneCTAP comes first.
    void LoadTwoTrades(long start, long end) {
        LoadOneCTAP(start, end);
        Result(1)->trading_days_fraction = 1.0;
        const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", 0, 0)));
        const std::uint32_t entry = g_CTaxCurrency.posting_entry_no;
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 1, 6000}));
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 2, 4000}));
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kDepreciation, 0, 1, 2000}));
        // The ledger amounts must equal the sums of the allocations above: sales 6,000 + 4,000 =
        // 10,000 and depreciation 2,000. Change one side and the trades' shares no longer add up
        // to the company's profit.
        AddLedgerLine(1, 0, kSales, 10000, start + 5);
        AddLedgerLine(2, kDepreciation, 0, 2000, start + 5);
        // The mapping goes in before BuildGroups. The tests then expect the depreciation to be
        // added back to the first trade's profit: 4,000 + 2,000 = 6,000.
        MapGroup(305, {kDepreciation});
        BuildGroups();
        // A deduction posted to the second trade.
        AddTradePosting(4, 500, 2, 'N', start + 20);
    }

    // Writes one posting tied to a trade. The tests use type 4 with flag 'N' for a deduction and
    // type 2 with flag 'Y' for a trading charge. The number moves on with each call, so postings
    // made in one test do not share one.
    void AddTradePosting(std::uint32_t type, double amount, std::uint32_t trade, char tradeFlag, long date) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = type;
        p.number = ++number_ + 100;
        p.amount = amount;
        p.date = static_cast<std::uint32_t>(date);
        p.trade_flag = tradeFlag;
        p.trade_no = trade;
        std::snprintf(p.description, sizeof p.description, "posting %u", p.number);
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }

    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // Reads the stored figure of CTAP 1 for one trade; trade 0 stands for the company as a whole.
    static double StoredCarriedForward(long trade) {
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true)
            .GetTradingChargesCarriedForward();
    }
    // Reads the record first and changes one figure in it, so whatever else is stored for that
    // trade is written back as it was.
    static void StoreCarriedForward(long trade, double amount) {
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true);
        data.SetTradingChargesCarriedForward(amount);
        ASSERT_TRUE(data.EnsurePersisted());
    }

    // The calculator is given the addresses of these two vectors. They are members, not locals of
    // Calculator(), so that they outlive the object it returns; a second call refills them under
    // any calculator made earlier in the test.
    std::vector<CMultipleTrade> trades_;
    std::vector<CMultipleTradeAllocation> allocations_;

    // Reads the trades and allocations afresh from the store and returns the calculator already
    // calculated, so everything a test stores or posts has to be in place before this call.
    std::unique_ptr<CorpTaxCalcTradeProfitLoss> Calculator() {
        trades_ = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
        allocations_ = CMultipleTradeAllocation::ReadTradeAllocationList(g_CTaxCurrency.client_ref,
                                                                          g_CTaxCurrency.posting_entry_no);
        auto calc = std::make_unique<CorpTaxCalcTradeProfitLoss>(&g_CTaxCurrency, FirstCTAP(), Return(), nullptr,
                                                                 &trades_, &allocations_);
        calc->Calculate();
        return calc;
    }
};

// Losses go in negative and what remains comes out positive: -1,000 with 300 used leaves 700. Use
// beyond the loss leaves 0, not a negative figure, and a profit has no loss remaining.
TEST(TradeProfitLossFiguresTest, LossRemainingIsWhatTheUseLeavesOfALoss) {
    struct Case {
        double loss, used, remaining;
    } cases[] = {{-1000, 300, 700}, {-1000, 1000, 0}, {-1000, 1500, 0}, {500, 0, 0}, {-250, 0, 250}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CorpTaxCalcTradeProfitLoss::GetLossRemaining(c.loss, c.used), c.remaining)
            << c.loss << " less " << c.used;
}

TEST(TradeProfitLossFiguresTest, ChargesComeOffTheAdjustedProfitAndALossKeepsItsSign) {
    TradeProfitLossFigures f;
    f.ctap_profit_per_accounts = 1000;
    f.additions_total = 300;
    f.deductions_total = 1800;
    f.CalculateAdjustedProfit();
    // Charges are taken off the figure worked out just before: 1,000 + 300 - 1,800 = -500, then
    // -500 - 200 = -700. The figure before charges stays at -500.
    f.SetTradingCharges(200);
    EXPECT_DOUBLE_EQ(f.adjusted_profit_before_charges, -500);
    EXPECT_DOUBLE_EQ(f.adjusted_result, -700);
    f.profit_after_losses = 999;  // not read for a loss
    EXPECT_DOUBLE_EQ(f.GetProfitOrLoss(), -700);
}

TEST_F(TradeCalculatorsTest, EachTradeTakesItsShareOfTheNetProfitWithItsOwnAdjustments) {
    LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
    BuildPostingMaster();
    const auto calc = Calculator();
    ASSERT_TRUE(calc->HasMultipleTrades());
    struct Case {
        std::uint32_t trade;
        double profit, depreciation, deductions, adjusted;
    } cases[] = {{1, 4000, 2000, 0, 6000}, {2, 4000, 0, 500, 3500}};
    // First trade: 4,000 + 2,000 depreciation = 6,000. Second trade: 4,000 - 500 posted deduction
    // = 3,500. The depreciation was allocated to the first trade alone, so the second has none to
    // add back.
    for (const Case& c : cases) {
        const TradeProfitLossFigures* f = calc->FindTradeFigures(c.trade);
        ASSERT_NE(f, nullptr) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->ctap_profit_per_accounts, c.profit) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->depreciation, c.depreciation) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->type4_total, c.deductions) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->adjusted_result, c.adjusted) << "trade " << c.trade;
    }
    EXPECT_EQ(calc->FindTradeFigures(3), nullptr);
    // With several trades the company's trading profit is the trades' together.
    EXPECT_DOUBLE_EQ(calc->GetMultipleTradesProfit(), 9500);
    // The sum is 6,000 + 3,500 = 9,500, and the net trading profit must agree with it. The
    // session's trade number must be back at 0, the company, once the trades have been worked
    // through.
    EXPECT_DOUBLE_EQ(calc->GetNetTradingProfit(), 9500);
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u);
}

// The third trade ends on the day before the CTAP starts, the latest end date that still keeps it
// out. The other trades have an end date of 0 and are treated as still running.
TEST_F(TradeCalculatorsTest, ATradeThatEndedBeforeTheCTAPGetsNoFigures) {
    LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                           CMultipleTrade(3, "Closed", 0, Day(2020, 12, 31))));
    BuildPostingMaster();
    const auto calc = Calculator();
    EXPECT_EQ(calc->FindTradeFigures(3), nullptr);
    EXPECT_NE(calc->FindTradeFigures(2), nullptr);
}

// Trading charges of 7,000 for the first trade (profit 6,000) and 1,000 for the second (profit 3,500).
class TradeChargesTest : public TradeCalculatorsTest {
protected:
    void LoadCharges(long start, long end) {
        LoadTwoTrades(start, end);
        AddTradePosting(2, 7000, 1, 'Y', start + 30);
        AddTradePosting(2, 1000, 2, 'Y', start + 30);
        BuildPostingMaster();
    }
};

// The first trade's excess over its profit is carried forward before the losses reform and unavailable from it.
class TradeChargesPaidTest : public TradeChargesTest,
                             public ::testing::WithParamInterface<std::tuple<int, double, double>> {};

// The first trade can use 6,000 of its 7,000, leaving an excess of 1,000; the second uses its
// whole 1,000 against 3,500. The first trade's excess is not set against the second's spare profit
// of 2,500.
TEST_P(TradeChargesPaidTest, EachTradesChargesAreSetAgainstItsOwnProfit) {
    const auto [year, carried, unavailable] = GetParam();
    LoadCharges(Day(year, 1, 1), Day(year, 12, 31));
    do_charges(&g_CTaxCurrency, Result(1), false);
    const auto calc = Calculator();
    std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
    CorpTaxCalcChargesPaid charges(&g_CTaxCurrency, FirstCTAP(), Return(), &trades, calc.get());
    // Besides filling its own rows this changes the profit calculator passed in, whose trade
    // figures are checked after charges below: 6,000 - 6,000 = 0 and 3,500 - 1,000 = 2,500.
    charges.Calculate();
    EXPECT_EQ(charges.charge_rows.size(), 2u);
    EXPECT_DOUBLE_EQ(charges.trading_charges_arising, 8000);
    // The charges used come back negative and stop at the trade's profit, hence -6,000 and not
    // -7,000. A trade number that does not exist gives 0.
    EXPECT_DOUBLE_EQ(charges.GetTradeCharges(1), -6000);
    EXPECT_DOUBLE_EQ(charges.GetTradeCharges(2), -1000);
    EXPECT_DOUBLE_EQ(charges.GetTradeCharges(9), 0);
    EXPECT_DOUBLE_EQ(charges.trade_charges[1].carry_forward, carried);
    EXPECT_DOUBLE_EQ(charges.trade_charges[1].unavailable, unavailable);
    EXPECT_DOUBLE_EQ(charges.trade_charges[2].carry_forward, 0);
    EXPECT_DOUBLE_EQ(charges.trade_charges[2].unavailable, 0);
    // The trades' figures now carry their charges.
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(1)->adjusted_result, 0);
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(2)->adjusted_result, 2500);
}

// The same excess of 1,000 is expected in one column or the other, never in both: carried forward
// for the 2016 period, unavailable for the 2021 one.
INSTANTIATE_TEST_SUITE_P(BeforeAndFromTheReform, TradeChargesPaidTest,
                         ::testing::Values(std::make_tuple(2016, 1000.0, 0.0), std::make_tuple(2021, 0.0, 1000.0)));

TEST_F(TradeChargesTest, TheChargesStepKeepsEachTradesChangedCarryForward) {
    LoadCharges(Day(2016, 1, 1), Day(2016, 12, 31));
    // The second trade's record already holds the 0 that the step works out for it, as its charges
    // of 1,000 fit within its profit; the figure must still be 0 afterwards.
    StoreCarriedForward(2, 0);
    do_charges(&g_CTaxCurrency, Result(1), true);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(1), 1000);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(2), 0);
}

TEST_F(TradeChargesTest, WithoutTheCarryFlagNoTradeIsWritten) {
    LoadCharges(Day(2016, 1, 1), Day(2016, 12, 31));
    // 250 differs from both 0 and the computed 1,000, so finding it unchanged shows that nothing
    // was written. With the flag set the new figure replaces it and is not added to it.
    StoreCarriedForward(1, 250);
    do_charges(&g_CTaxCurrency, Result(1), false);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(1), 250);
    do_charges(&g_CTaxCurrency, Result(1), true);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(1), 1000);
}

// Main pools of 10,000 for the first trade, 5,000 for the second and 15,000 for the company, with writing-down
// allowances claimed of 1,800, 900 and 2,700, kept in each one's period data (a period of one CTAP keeps its
// pools there).
class TradePoolsTest : public TradeCalculatorsTest {
protected:
    void LoadPools() {
        LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
        AddTradePosting(2, 1000, 1, 'Y', Day(2021, 2, 1));
        BuildPostingMaster();
        // The CTAP's result record serves as scratch space here: its main pool is cleared and
        // filled for each trade in turn, then copied to that trade's period data. The company's
        // pools are loaded back after the loop.
        for (const auto& [trade, value] : {std::pair{1L, 10000.0}, {2L, 5000.0}, {0L, 15000.0}}) {
            *Result(1)->general_pool = ap_data{};
            Result(1)->general_pool->wdv_bf = value;
            Result(1)->general_pool->wda = value * 0.18;
            CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true);
            WritePoolsToPeriodData(data, Result(1));
            ASSERT_TRUE(data.EnsurePersisted());
        }
        // The company's computation, settled (the trading charges set off feed the next run).
        LoadOneCTAPPoolsFromPeriodData(
            GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true), &g_CTaxCurrency,
            Result(1));
        // Two runs are needed because the charges set off in the first feed the second; after a
        // single run the company's figures could still move when a test computes again.
        for (int run = 0; run < 2; ++run) ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
    }

    // The company figures that the calculator's recomputations must not leave changed.
    static std::vector<double> CompanyFigures() {
        // The tests compare these lists with exact equality, without a tolerance, so the figures
        // have to be restored and not merely come out close.
        const ctap_datastruct* r = Result(1);
        return {r->wda, r->motor_wda, r->balancing_charges, r->sch_d_case1, r->total_profits, r->pcct,
                r->trade_charges, r->trade_charges_used, r->trade_charges_cf, r->trade_charges_excess_post,
                r->general_pool->wdv_bf, r->general_pool->wda, r->general_pool->wdvcf};
    }
};

TEST_F(TradePoolsTest, EachTradesDeductionsCarryItsOwnCapitalAllowances) {
    LoadPools();
    const double company = Result(1)->wda;
    ASSERT_GT(company, 0);
    const auto calc = Calculator();
    const TradeProfitLossFigures* first = calc->FindTradeFigures(1);
    const TradeProfitLossFigures* second = calc->FindTradeFigures(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The writing-down allowance goes with the pool: no trade is given the company's figure.
    EXPECT_DOUBLE_EQ(first->capital_allowances, 1800);
    EXPECT_DOUBLE_EQ(second->capital_allowances, 900);
    EXPECT_DOUBLE_EQ(company, 2700);
    EXPECT_DOUBLE_EQ(calc->GetCompanyFigures().capital_allowances, company);
    // What is left of the deductions after the allowances is 0 for the first trade and the posted
    // 500 for the second. The first trade's charge of 1,000 is therefore not counted among its
    // deductions.
    EXPECT_DOUBLE_EQ(first->deductions_total - first->capital_allowances, 0);
    EXPECT_DOUBLE_EQ(second->deductions_total - second->capital_allowances, 500);
}

TEST_F(TradePoolsTest, AfterTheCalculationTheRecordAndTheSessionAreAsBefore) {
    LoadPools();
    const std::vector<double> before = CompanyFigures();
    // The trade number is set to 2 so that putting the old value back can be told apart from
    // simply resetting it to 0.
    g_CTaxCurrency.trade_no = 2;
    g_ComputeCTAPCode = 6;
    g_CurrentCTAPCode = 6;
    g_PeriodData.last_yr = 'N';
    const auto calc = Calculator();
    EXPECT_EQ(CompanyFigures(), before);
    EXPECT_EQ(g_CTaxCurrency.trade_no, 2u);
    EXPECT_EQ(g_ComputeCTAPCode, 6);
    EXPECT_EQ(g_CurrentCTAPCode, 6);
    EXPECT_EQ(g_PeriodData.last_yr, 'N');
    // The company computed last left its own trading charges carried forward in the period data.
    EXPECT_DOUBLE_EQ(StoredCarriedForward(0), Result(1)->trade_charges_cf);
}

TEST_F(TradePoolsTest, TheChargesStepCarryingEachTradesChargesGivesTheCompanyTheSameFigures) {
    LoadPools();
    const std::vector<double> without = CompanyFigures();
    // Computes once with the carry flag and once without, starting from settled figures. Neither
    // run may shift a company figure, and the session must end on trade 0.
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), true), 1);
    EXPECT_EQ(CompanyFigures(), without);
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
    EXPECT_EQ(CompanyFigures(), without);
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u);
    EXPECT_EQ(g_ComputeCTAPCode, 6);
}

}  // namespace

#include "../schedules/leased_cars_store.h"

namespace {

TEST_F(TradeCalculatorsTest, ALeasedCarAddsItsDisallowedRentalToItsOwnTradeOnly) {
    LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
    g_CTaxCurrency.business_type = 8002;
    BuildPostingMaster();
    // The last value of each car is its trade. The first car's 1,000 is a fifth of its 5,000
    // rental; the second car's 300 is 15% of 2,000, and having trade 0 it falls to the first
    // trade.
    StoreLeasedCars({{1, Day(2005, 6, 1), 0, 20000, 5000, -1, 2},      // the second trade's: 1,000
                     {2, Day(2019, 6, 1), 0, 40000, 2000, 150, 0}});  // no trade: the first trade's, 15% = 300
    const auto calc = Calculator();
    EXPECT_FALSE(calc->AreLeasedCarsUnread());
    ASSERT_NE(calc->FindTradeFigures(1), nullptr);
    ASSERT_NE(calc->FindTradeFigures(2), nullptr);
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(1)->leased_cars_disallowed, 300.0);
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(2)->leased_cars_disallowed, 1000.0);
    // The disallowed rental is added to the trade's profit, 3,500 + 1,000 = 4,500, while the other
    // car's 300 stays out of this trade.
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(2)->adjusted_result, 3500.0 + 1000.0);
    ResetLeasedCars();
}

}  // namespace
