// The trade profit/loss and charges-paid calculators over a two-trade client, and the charges step's
// carry-forward of each trade's trading charges.

#include "steps_fixture.h"

#include <tuple>

#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/PeriodData.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

// The ledger lines and the trade allocations must name the same account, or a trade's share would
// have no accounts figure to belong to.
constexpr std::uint32_t kSales = 4000;
constexpr std::uint32_t kDepreciation = 5000;

// Two trades sharing the sales 60:40; the depreciation is the first trade's. Sales 10,000 and depreciation
// 2,000 make a net profit of 8,000: the first trade's 4,000 (6,000 - 2,000), the second's 4,000.
class TradeCalculatorsTest : public StepsFixture {
protected:
    // Loads the period, the trades, their allocations and the ledger, but leaves the posting
    // master unbuilt. The caller adds any further postings and then calls BuildPostingMaster,
    // before it runs a calculator.
    void LoadTwoTrades(long start, long end) {
        // This comes first because the client reference and the posting entry number used below
        // are read from the session it loads.
        LoadOneCTAP(start, end);
        Result(1)->trading_days_fraction = 1.0;
        const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", 0, 0)));
        const std::uint32_t entry = g_CTaxCurrency.posting_entry_no;
        // The allocations split each account in amounts, not percentages: 6,000 and 4,000 make up
        // the 10,000 of sales, and the whole 2,000 of depreciation goes to trade 1.
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 1, 6000}));
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 2, 4000}));
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kDepreciation, 0, 1, 2000}));
        AddLedgerLine(1, 0, kSales, 10000, start + 5);
        AddLedgerLine(2, kDepreciation, 0, 2000, start + 5);
        MapGroup(305, {kDepreciation});
        BuildGroups();
        // A deduction posted to the second trade.
        AddTradePosting(4, 500, 2, 'N', start + 20);
    }

    // Writes one business tax posting for a trade. In these tests type 4 with the flag 'N' is a
    // deduction, and type 2 with the flag 'Y' is a trading charge. The posting reaches the
    // calculators only if it is written before the posting master is built.
    void AddTradePosting(std::uint32_t type, double amount, std::uint32_t trade, char tradeFlag, long date) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = type;
        // Counting up first gives each posting added here a number of its own, above 100.
        p.number = ++number_ + 100;
        p.amount = amount;
        p.date = static_cast<std::uint32_t>(date);
        p.trade_flag = tradeFlag;
        p.trade_no = trade;
        std::snprintf(p.description, sizeof p.description, "posting %u", p.number);
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }

    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // Reads the period data again on each call, so a test sees what was stored and not a copy it
    // holds. Trade 0 stands for the company as a whole.
    static double StoredCarriedForward(long trade) {
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true)
            .GetTradingChargesCarriedForward();
    }
    static void StoreCarriedForward(long trade, double amount) {
        // The amount is set on a local object and has to be persisted, because
        // StoredCarriedForward fetches its own.
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true);
        data.SetTradingChargesCarriedForward(amount);
        ASSERT_TRUE(data.EnsurePersisted());
    }

    // The calculator is given pointers to these two lists, so they live in the fixture, which
    // outlasts any calculator a test holds. Building another calculator refills them.
    std::vector<CMultipleTrade> trades_;
    std::vector<CMultipleTradeAllocation> allocations_;

    // Returns a calculator that has already run for the first CTAP. The trades and allocations are
    // read at this point, so everything a test stores for them must be in place before the call,
    // and the posting master must be built.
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

// The loss is passed as a negative amount and the use as a positive one, and the remainder comes
// back positive. It never falls below 0: 1,500 used of a loss of 1,000 leaves 0, and so does a
// profit of 500.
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
    // The adjusted profit is formed before the charges are set, as they come off it: 1,000 + 300 -
    // 1,800 is -500, and charges of 200 take it to -700. A loss is therefore made larger by the
    // charges, not cut off at 0.
    f.CalculateAdjustedProfit();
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
    // The depreciation is added back and the deduction taken off for the trade that owns it: 4,000
    // + 2,000 is 6,000 for the first, and 4,000 - 500 is 3,500 for the second. Neither adjustment
    // is shared 60:40 like the sales.
    for (const Case& c : cases) {
        const TradeProfitLossFigures* f = calc->FindTradeFigures(c.trade);
        ASSERT_NE(f, nullptr) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->ctap_profit_per_accounts, c.profit) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->depreciation, c.depreciation) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->type4_total, c.deductions) << "trade " << c.trade;
        EXPECT_DOUBLE_EQ(f->adjusted_result, c.adjusted) << "trade " << c.trade;
    }
    // A trade number that is not stored gives null, which is why the loop asserts the pointer
    // before reading through it.
    EXPECT_EQ(calc->FindTradeFigures(3), nullptr);
    // With several trades the company's trading profit is the trades' together.
    EXPECT_DOUBLE_EQ(calc->GetMultipleTradesProfit(), 9500);
    EXPECT_DOUBLE_EQ(calc->GetNetTradingProfit(), 9500);
    // The session is back on the company, trade 0, after the calculator has dealt with the single
    // trades.
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u);
}

TEST_F(TradeCalculatorsTest, ATradeThatEndedBeforeTheCTAPGetsNoFigures) {
    LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
    // The last argument is the day the trade ended, here the day before the CTAP starts; the two
    // other trades have 0 there and are still running.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                           CMultipleTrade(3, "Closed", 0, Day(2020, 12, 31))));
    BuildPostingMaster();
    const auto calc = Calculator();
    EXPECT_EQ(calc->FindTradeFigures(3), nullptr);
    // The closed trade drops out alone, and the figures of a running trade are still found.
    EXPECT_NE(calc->FindTradeFigures(2), nullptr);
}

// Trading charges of 7,000 for the first trade (profit 6,000) and 1,000 for the second (profit 3,500).
class TradeChargesTest : public TradeCalculatorsTest {
protected:
    // Adds the two charges between loading the trades and building the posting master, because the
    // master is built from the postings that exist at that moment.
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

TEST_P(TradeChargesPaidTest, EachTradesChargesAreSetAgainstItsOwnProfit) {
    // The last two values say where the first trade's excess of 1,000 should end up.
    const auto [year, carried, unavailable] = GetParam();
    LoadCharges(Day(year, 1, 1), Day(year, 12, 31));
    // The charges step runs first, with its carry flag off, so that the result record holds the
    // charges before the calculators read it.
    do_charges(&g_CTaxCurrency, Result(1), false);
    const auto calc = Calculator();
    std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
    // This calculator is handed the trade figures and changes them, so the profit calculator must
    // have run already and must stay alive as long as this one is used.
    CorpTaxCalcChargesPaid charges(&g_CTaxCurrency, FirstCTAP(), Return(), &trades, calc.get());
    charges.Calculate();
    EXPECT_EQ(charges.charge_rows.size(), 2u);
    EXPECT_DOUBLE_EQ(charges.trading_charges_arising, 8000);
    // Charges set off are given as negative amounts and stop at the trade's own profit: 7,000
    // against 6,000 gives -6,000. The second trade's spare 2,500 of profit does not take up the
    // first trade's excess.
    EXPECT_DOUBLE_EQ(charges.GetTradeCharges(1), -6000);
    EXPECT_DOUBLE_EQ(charges.GetTradeCharges(2), -1000);
    // An unknown trade number is answered with 0 and is no error.
    EXPECT_DOUBLE_EQ(charges.GetTradeCharges(9), 0);
    // The entries go by trade number, so 1 is the first trade. Its 7,000 less the 6,000 set off
    // leaves 1,000, which is either carried forward or unavailable, never both.
    EXPECT_DOUBLE_EQ(charges.trade_charges[1].carry_forward, carried);
    EXPECT_DOUBLE_EQ(charges.trade_charges[1].unavailable, unavailable);
    EXPECT_DOUBLE_EQ(charges.trade_charges[2].carry_forward, 0);
    EXPECT_DOUBLE_EQ(charges.trade_charges[2].unavailable, 0);
    // The trades' figures now carry their charges.
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(1)->adjusted_result, 0);
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(2)->adjusted_result, 2500);
}

// Both years use the same trades and charges, and only the treatment of the 1,000 left over
// differs.
INSTANTIATE_TEST_SUITE_P(BeforeAndFromTheReform, TradeChargesPaidTest,
                         ::testing::Values(std::make_tuple(2016, 1000.0, 0.0), std::make_tuple(2021, 0.0, 1000.0)));

TEST_F(TradeChargesTest, TheChargesStepKeepsEachTradesChangedCarryForward) {
    LoadCharges(Day(2016, 1, 1), Day(2016, 12, 31));
    // The second trade starts from a stored 0. Its charges of 1,000 fit within its profit of
    // 3,500, so nothing is left to carry and the 0 must still be there after the step.
    StoreCarriedForward(2, 0);
    do_charges(&g_CTaxCurrency, Result(1), true);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(1), 1000);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(2), 0);
}

TEST_F(TradeChargesTest, WithoutTheCarryFlagNoTradeIsWritten) {
    LoadCharges(Day(2016, 1, 1), Day(2016, 12, 31));
    // An amount the step would not arrive at, so that a write by the run without the flag would
    // show.
    StoreCarriedForward(1, 250);
    do_charges(&g_CTaxCurrency, Result(1), false);
    EXPECT_DOUBLE_EQ(StoredCarriedForward(1), 250);
    do_charges(&g_CTaxCurrency, Result(1), true);
    // The new amount replaces the old one: 1,000, and not 1,250.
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
        // The one general pool of the result record serves as a work area. It is cleared and
        // filled for a trade, then saved to that trade's period data before the next turn. The
        // company, trade 0, comes last.
        for (const auto& [trade, value] : {std::pair{1L, 10000.0}, {2L, 5000.0}, {0L, 15000.0}}) {
            *Result(1)->general_pool = ap_data{};
            Result(1)->general_pool->wdv_bf = value;
            // At 18%, the pools of 10,000, 5,000 and 15,000 give 1,800, 900 and 2,700, so the
            // trades' allowances add up to the company's.
            Result(1)->general_pool->wda = value * 0.18;
            CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true);
            WritePoolsToPeriodData(data, Result(1));
            ASSERT_TRUE(data.EnsurePersisted());
        }
        // The company's computation, settled (the trading charges set off feed the next run).
        LoadOneCTAPPoolsFromPeriodData(
            GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true), &g_CTaxCurrency,
            Result(1));
        // Only the second run starts from a record that already holds the charges set off, so
        // tests that compare figures before and after must not start from the first.
        for (int run = 0; run < 2; ++run) ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
    }

    // The company figures that the calculator's recomputations must not leave changed.
    static std::vector<double> CompanyFigures() {
        // The values are copied out, so a list taken earlier does not change with the record. The
        // tests compare two lists for exact equality, without a tolerance, so even a small drift
        // in a recomputed figure fails.
        const ctap_datastruct* r = Result(1);
        return {r->wda, r->motor_wda, r->balancing_charges, r->sch_d_case1, r->total_profits, r->pcct,
                r->trade_charges, r->trade_charges_used, r->trade_charges_cf, r->trade_charges_excess_post,
                r->general_pool->wdv_bf, r->general_pool->wda, r->general_pool->wdvcf};
    }
};

TEST_F(TradePoolsTest, EachTradesDeductionsCarryItsOwnCapitalAllowances) {
    LoadPools();
    // Read before the calculator runs, so that the comparison below also shows that the
    // calculation reported the company's own figure and not the one of the trade handled last.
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
    // What remains besides the allowances is 0 for the first trade and the posting of 500 for the
    // second. The first trade's charge of 1,000 is not among its deductions.
    EXPECT_DOUBLE_EQ(first->deductions_total - first->capital_allowances, 0);
    EXPECT_DOUBLE_EQ(second->deductions_total - second->capital_allowances, 500);
}

TEST_F(TradePoolsTest, AfterTheCalculationTheRecordAndTheSessionAreAsBefore) {
    LoadPools();
    const std::vector<double> before = CompanyFigures();
    // A trade other than 0 is selected on purpose: a calculator that simply went back to the
    // company at the end would fail here, whereas one that restores the earlier selection passes.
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
    // Runs the whole computation with the trades' charges carried and then without. Working
    // through the trades uses the same result record and session, so any trade's figure left
    // behind would show in the company's list.
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), true), 1);
    EXPECT_EQ(CompanyFigures(), without);
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
    EXPECT_EQ(CompanyFigures(), without);
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u);
    EXPECT_EQ(g_ComputeCTAPCode, 6);
}

}  // namespace

#include "../records/schedules/leased_cars_store.h"

namespace {

// The first car belongs to trade 2 and the second names no trade. Each disallowed rental must
// appear once, so 300 and 1,000 stay apart and neither trade shows 1,300.
TEST_F(TradeCalculatorsTest, ALeasedCarAddsItsDisallowedRentalToItsOwnTradeOnly) {
    LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
    g_CTaxCurrency.business_type = 8002;
    BuildPostingMaster();
    StoreLeasedCars({{1, Day(2005, 6, 1), 0, 20000, 5000, -1, 2},      // the second trade's: 1,000
                     {2, Day(2019, 6, 1), 0, 40000, 2000, 150, 0}});  // no trade: the first trade's, 15% = 300
    const auto calc = Calculator();
    // Makes sure that the cars were really read; otherwise a missing store could be mistaken for a
    // wrong split.
    EXPECT_FALSE(calc->AreLeasedCarsUnread());
    ASSERT_NE(calc->FindTradeFigures(1), nullptr);
    ASSERT_NE(calc->FindTradeFigures(2), nullptr);
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(1)->leased_cars_disallowed, 300.0);
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(2)->leased_cars_disallowed, 1000.0);
    // The disallowed rental is added back like depreciation, which raises the trade's result from
    // 3,500 to 4,500.
    EXPECT_DOUBLE_EQ(calc->FindTradeFigures(2)->adjusted_result, 3500.0 + 1000.0);
    ResetLeasedCars();
}

}  // namespace

#include <functional>
#include <string>

#include "btba/btba010.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/CorpTradingLosses.h"

namespace {

// The trade profit/loss cases by what they need: a chart version, a CTAP, the buildings module, the enhanced
// expenditure, the trades' losses objects, a property business. Each case arranges its client and checks the
// figures of the CTAP it names.
class TradeProfitLossCasesTest;

struct TradeCase {
    // A label for the reader of the table. The generated test names use the case's index instead,
    // since GoogleTest does not accept spaces and punctuation in a name.
    const char* name;
    std::function<void(TradeProfitLossCasesTest&)> arrange;
    std::function<void(TradeProfitLossCasesTest&, CorpTaxCalcTradeProfitLoss&)> check;
    // Cases that name no CTAP are checked on the first one.
    CTAPNo ctap = CTAPNo_1;
};

// Runs one table row as a test. The arrange and check functions are lambdas outside the class, so
// the helpers they call, which are protected in the base fixture, are made public here.
class TradeProfitLossCasesTest : public TradeCalculatorsTest, public ::testing::WithParamInterface<TradeCase> {
public:
    using TradeCalculatorsTest::AddTradePosting;
    using TradeCalculatorsTest::BuildPostingMaster;
    using TradeCalculatorsTest::LoadOneCTAP;
    using TradeCalculatorsTest::LoadTwoTrades;
    using TradeCalculatorsTest::Result;

    // The two trades' accounts with only the first trade kept.
    void LoadOneTrade() {
        // Unlike LoadTwoTrades, this adds no deduction posting and builds the posting master
        // itself, so a case can go straight to the calculator.
        LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        Result(1)->trading_days_fraction = 1.0;
        const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
        const std::uint32_t entry = g_CTaxCurrency.posting_entry_no;
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 1, 6000}));
        // The allocation to trade 2 is kept although that trade is not stored, so part of the
        // sales is allocated to a trade the calculator will not find.
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 2, 4000}));
        AddLedgerLine(1, 0, kSales, 10000, Day(2021, 1, 6));
        AddLedgerLine(2, kDepreciation, 0, 2000, Day(2021, 1, 6));
        MapGroup(305, {kDepreciation});
        BuildGroups();
        BuildPostingMaster();
    }
    static constexpr std::uint32_t kDisallowed = 6000;   // account group 313
    static constexpr std::uint32_t kGroup315 = 6100;
    static constexpr std::uint32_t kGroup320 = 6200;
    static constexpr std::uint32_t kRents = 4100;        // account group 306

    // Expenses on accounts of groups 313, 315 and 320 and a type-10 posting of 250 on the group-313 account, all
    // dated `date`.
    void LoadDisallowedExpenses(long start, long end, std::initializer_list<double> shares, long date, bool version2) {
        LoadComputationClient(start, end, shares);
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        // The period may hold several CTAPs, and each one gets its own share as its trading
        // fraction; a loop over the first alone would leave a later CTAP without one.
        for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) {
            r->currency_factor = 1.0;
            r->trading_days_fraction = r->period_share;
        }
        g_CTaxCurrency.version2 = version2 ? 1 : 0;
        AddLedgerLine(1, kDisallowed, 0, 300, date);
        AddLedgerLine(2, kGroup315, 0, 200, date);
        AddLedgerLine(3, kGroup320, 0, 100, date);
        MapGroup(313, {kDisallowed});
        MapGroup(315, {kGroup315});
        MapGroup(320, {kGroup320});
        BuildGroups();
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 10;
        p.number = 901;
        p.amount = 250;
        p.date = static_cast<std::uint32_t>(date);
        // The posting names the same account as the 300 ledger line. That match is what can make
        // it count as already in the accounts.
        p.account.account = kDisallowed;
        std::snprintf(p.description, sizeof p.description, "Disallowed entertaining");
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
        BuildPostingMaster();
    }

    void LoadBuildings(int year, double resultIndustrial, double resultAgricultural) {
        LoadOneCTAP(Day(year, 1, 1), Day(year, 12, 31));
        Result(1)->trading_days_fraction = 1.0;
        // The record's own figures and the module's differ, so a check can tell by the amount
        // which source the calculator used: 999, 555 and 400 come from the module.
        Result(1)->iba_allowances = resultIndustrial;
        Result(1)->aba_allowances = resultAgricultural;
        BuildingsAllowanceFigures module;
        module.industrial_allowances = 999;
        module.agricultural_allowances = 555;
        module.renovation_allowance = 400;
        ASSERT_TRUE(btba010_store_figures(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, module));
        BuildPostingMaster();
    }

    // Stores what a trade brought forward for the first CTAP. The use before and after the reform
    // is stored only when it is overridden; otherwise pre and post are ignored.
    void StoreLosses(long trade, double bf, double pre, double post, bool overridden, double bfOtherTrades = 0) {
        CCorpTradingLosses l(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade);
        l.SetBroughtForward(bf);
        l.SetTradingProfitLoss(1e9);  // the trade's own result: far above what it brought forward
        if (overridden) l.SetLessUtilizedAgainstTradingIncomeOverride(pre, post);
        l.SetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome(bfOtherTrades);
        ASSERT_TRUE(l.Save());
    }

    // Both a rent of 1,200 and a land remediation figure of 700 are present whatever the subtype,
    // so the case shows which of them the calculator picks.
    void LoadRents(std::int32_t subtype) {
        LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        Result(1)->trading_days_fraction = 1.0;
        g_CTaxCurrency.subtype = subtype;
        AddLedgerLine(1, 0, kRents, 1200, Day(2021, 3, 1));
        MapGroup(306, {kRents});
        BuildGroups();
        BuildPostingMaster();
        Return()->enhanced_expenditure.LandRemEnhancedExpenditureAdjSchA = 700;
    }

    // Does the same as Calculator for any CTAP. The CTAP and its return are addressed differently,
    // by enum and by code, so the code is derived from the enum to keep the two on the same CTAP.
    std::unique_ptr<CorpTaxCalcTradeProfitLoss> CalculatorOf(CTAPNo n) {
        trades_ = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
        allocations_ = CMultipleTradeAllocation::ReadTradeAllocationList(g_CTaxCurrency.client_ref,
                                                                          g_CTaxCurrency.posting_entry_no);
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(n));
        auto calc = std::make_unique<CorpTaxCalcTradeProfitLoss>(
            &g_CTaxCurrency, g_CTaxCurrency.account_period->GetCTAPCollection()->Get(n), GetCT600StructForCTAP(code),
            nullptr, &trades_, &allocations_);
        calc->Calculate();
        return calc;
    }

    // Messages telling that a posting is already in the accounts.
    int AlreadyInAccountsMessages() const {
        // Searches the transcript of the scripted agent, so it counts the messages shown since the
        // fixture was made. Each search starts one character after the last hit, and the loop ends
        // when nothing more is found.
        const std::string text = agent_.transcript().Text();
        int n = 0;
        for (std::size_t at = text.find("already included in the accounts"); at != std::string::npos;
             at = text.find("already included in the accounts", at + 1))
            ++n;
        return n;
    }
    static int Group313EntriesOf(std::uint32_t account) {
        int n = 0;
        // Counts entries and does not add amounts, because the case expects one message for each
        // entry.
        for (const POSTING& e : g_CTaxCurrency.posting_master->GetAccountGroup313())
            if (e.account.account == account) ++n;
        return n;
    }
    static void ExpectNoBuildingFigures(const TradeProfitLossFigures& f) {
        // Covers allowances from both sources, the module and the result record. The industrial
        // balancing charge is not in the list and is checked by the case itself.
        for (double v : {f.industrial_buildings_allowances, f.industrial_buildings_balancing_allowances,
                         f.industrial_buildings_result_allowances, f.agricultural_buildings_allowances,
                         f.agricultural_buildings_balancing_allowances, f.agricultural_buildings_result_allowances,
                         f.renovation_allowances, f.renovation_balancing_charge})
            EXPECT_DOUBLE_EQ(v, 0);
        EXPECT_FALSE(f.HasBuildingAllowances());
    }

    // The agent is declared before the scope that refers to it: members are built in this order
    // and destroyed in reverse, so the scope never outlives its agent.
    ua::ScriptAgent agent_ = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped_{agent_};
};

TEST_P(TradeProfitLossCasesTest, TheFiguresFollowTheClientsCase) {
    const TradeCase& c = GetParam();
    c.arrange(*this);
    // A failed ASSERT inside a helper leaves only that helper. Without this test the calculator
    // would run on a client that is only partly arranged.
    if (HasFatalFailure()) return;
    const auto calc = CalculatorOf(c.ctap);
    c.check(*this, *calc);
}

using T = TradeProfitLossCasesTest;
using Calc = CorpTaxCalcTradeProfitLoss;

INSTANTIATE_TEST_SUITE_P(
    Cases, TradeProfitLossCasesTest,
    ::testing::Values(
        TradeCase{"a version-1 chart: no disallowed-expense items and no message",
                  [](T& t) { t.LoadDisallowedExpenses(Day(2021, 1, 1), Day(2021, 12, 31), {1.0}, Day(2021, 5, 1), false); },
                  [](T& t, Calc& calc) {
                      const TradeProfitLossFigures& f = calc.GetCompanyFigures();
                      EXPECT_DOUBLE_EQ(f.disallowed_expense_total, 0);
                      EXPECT_TRUE(f.disallowed_expense_lines.empty());
                      EXPECT_FALSE(calc.IsExpenseTypeMissing());
                      // With this chart version the posting is counted in full, although its
                      // account also has a ledger line.
                      EXPECT_DOUBLE_EQ(f.type10_total, 250);
                      EXPECT_EQ(t.AlreadyInAccountsMessages(), 0);
                  }},
        TradeCase{"a posting already in the accounts, first trading CTAP: nothing added, one message an entry",
                  [](T& t) { t.LoadDisallowedExpenses(Day(2021, 1, 1), Day(2021, 12, 31), {1.0}, Day(2021, 5, 1), true); },
                  [](T& t, Calc& calc) {
                      const TradeProfitLossFigures& f = calc.GetCompanyFigures();
                      EXPECT_DOUBLE_EQ(f.type10_total, 0);
                      EXPECT_TRUE(f.type10_lines.empty());
                      // Only the expense of group 313 makes a line here. The 200 and 100 of groups
                      // 315 and 320 are not in the total, which would otherwise be 600.
                      EXPECT_DOUBLE_EQ(f.disallowed_expense_total, 300);
                      EXPECT_EQ(f.disallowed_expense_lines.size(), 1u);
                      EXPECT_TRUE(calc.IsExpenseTypeMissing());
                      // At least one entry must exist, or the next comparison could pass as 0
                      // against 0.
                      ASSERT_GE(t.Group313EntriesOf(T::kDisallowed), 1);
                      EXPECT_EQ(t.AlreadyInAccountsMessages(), t.Group313EntriesOf(T::kDisallowed));
                  }},
        TradeCase{"the same posting in a later CTAP counts",
                  [](T& t) {
                      // The period has 546 days: 365 in the first CTAP and 181, from 1 January to
                      // 30 June 2022, in the second. The posting of 1 March 2022 falls in the
                      // second.
                      t.LoadDisallowedExpenses(Day(2021, 1, 1), Day(2022, 6, 30), {365.0 / 546, 181.0 / 546},
                                               Day(2022, 3, 1), true);
                  },
                  [](T& t, Calc& calc) {
                      EXPECT_DOUBLE_EQ(calc.GetCompanyFigures().type10_total, 250);
                      EXPECT_EQ(calc.GetCompanyFigures().type10_lines.size(), 1u);
                      EXPECT_EQ(t.AlreadyInAccountsMessages(), 0);
                  },
                  CTAPNo_2},
        TradeCase{"a CTAP ending after the building allowances ended has none",
                  [](T& t) { t.LoadBuildings(2017, 500, 300); },
                  [](T& t, Calc& calc) {
                      // Neither the 500 and 300 of the result record nor the module's figures may
                      // come through once the allowances have ended.
                      t.ExpectNoBuildingFigures(calc.GetCompanyFigures());
                      EXPECT_DOUBLE_EQ(calc.GetCompanyFigures().industrial_buildings_balancing_charges, 0);
                      EXPECT_FALSE(calc.HasBuildingAllowances());
                  }},
        TradeCase{"an earlier CTAP takes the buildings module's figures",
                  [](T& t) { t.LoadBuildings(2016, 0, 0); },
                  [](T&, Calc& calc) {
                      const TradeProfitLossFigures& f = calc.GetCompanyFigures();
                      EXPECT_DOUBLE_EQ(f.industrial_buildings_allowances, 999);
                      EXPECT_DOUBLE_EQ(f.agricultural_buildings_allowances, 555);
                      EXPECT_DOUBLE_EQ(f.renovation_allowances, 400);
                      EXPECT_DOUBLE_EQ(f.industrial_buildings_result_allowances, 0);
                      EXPECT_TRUE(calc.HasBuildingAllowances());
                  }},
        TradeCase{"a result record with its own building figures: the module's totals are not read",
                  [](T& t) { t.LoadBuildings(2016, 500, 300); },
                  [](T&, Calc& calc) {
                      const TradeProfitLossFigures& f = calc.GetCompanyFigures();
                      // The record's figures replace the module's and are not added to them, so
                      // 999 and 555 must not appear beside 500 and 300.
                      EXPECT_DOUBLE_EQ(f.industrial_buildings_result_allowances, 500);
                      EXPECT_DOUBLE_EQ(f.agricultural_buildings_result_allowances, 300);
                      EXPECT_DOUBLE_EQ(f.industrial_buildings_allowances, 0);
                      EXPECT_DOUBLE_EQ(f.industrial_buildings_balancing_allowances, 0);
                      EXPECT_DOUBLE_EQ(f.agricultural_buildings_allowances, 0);
                      EXPECT_DOUBLE_EQ(f.agricultural_buildings_balancing_allowances, 0);
                  }},
        TradeCase{"negative enhanced figures give 0",
                  [](T& t) {
                      t.LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
                      T::Result(1)->trading_days_fraction = 1.0;
                      CapitalAllowancesFigures e;
                      e.RAndDEnhancedExpenditureAdjDI = -500;
                      e.EnhancedExpenditureAdjDI[int(EnhancedSector::Films)] = 300.4;
                      e.EnhancedExpenditureAdjDI[int(EnhancedSector::Drama)] = -20;
                      ASSERT_TRUE(CCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, e));
                      t.BuildPostingMaster();
                  },
                  [](T&, Calc& calc) {
                      const TradeProfitLossFigures& f = calc.GetCompanyFigures();
                      EXPECT_DOUBLE_EQ(f.rd_enhanced_deduction, 0);
                      EXPECT_DOUBLE_EQ(f.drama, 0);
                      EXPECT_DOUBLE_EQ(f.films, 300);
                      // The negative -500 and -20 count as 0 and do not reduce the other reliefs.
                      // The 300.4 comes out as the whole amount 300, so that is all there is to
                      // deduct.
                      EXPECT_DOUBLE_EQ(f.deductions_total, 300);
                  }},
        TradeCase{"one multiple trade has its record but the whole totals",
                  [](T& t) { t.LoadOneTrade(); },
                  [](T&, Calc& calc) {
                      const TradeProfitLossFigures* f = calc.FindTradeFigures(1);
                      ASSERT_NE(f, nullptr);
                      // With a single stored trade its allocations are not applied: it has the
                      // whole 10,000 - 2,000, and not the 4,000 that its share of the sales would
                      // leave.
                      EXPECT_DOUBLE_EQ(f->profit_per_accounts, 8000);
                      EXPECT_DOUBLE_EQ(f->profit_per_accounts, calc.GetCompanyFigures().profit_per_accounts);
                      EXPECT_EQ(calc.GetTradeFigures().size(), 1u);
                  }},
        TradeCase{"a loss-making trade uses no losses brought forward",
                  [](T& t) {
                      t.LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
                      // Together with the 500 posted by LoadTwoTrades this makes deductions of
                      // 9,500, which turn the trade's 4,000 into a loss of 5,500.
                      t.AddTradePosting(4, 9000, 2, 'N', Day(2021, 2, 1));
                      t.BuildPostingMaster();
                      t.StoreLosses(2, 1000, 0, 0, false);
                  },
                  [](T&, Calc& calc) {
                      const TradeProfitLossFigures* f = calc.FindTradeFigures(2);
                      ASSERT_NE(f, nullptr);
                      EXPECT_DOUBLE_EQ(f->adjusted_result, -5500);
                      EXPECT_DOUBLE_EQ(f->GetProfitOrLoss(), -5500);
                      EXPECT_DOUBLE_EQ(f->losses_bf_used, 0);
                      EXPECT_DOUBLE_EQ(f->profit_after_losses, 0);
                      // The loss total takes in the loss-making trade alone; the first trade's
                      // profit of 6,000 is not set against it.
                      EXPECT_DOUBLE_EQ(calc.GetMultipleTradesLoss(), -5500);
                  }},
        TradeCase{"an overridden use of a trade's losses is taken, but never above its profit",
                  [](T& t) {
                      t.LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
                      t.BuildPostingMaster();
                      t.StoreLosses(1, 10000, 5000, 3000, true, -300);
                      t.StoreLosses(2, 1000, 200, 300, true);
                  },
                  [](T&, Calc& calc) {
                      const TradeProfitLossFigures* first = calc.FindTradeFigures(1);
                      const TradeProfitLossFigures* second = calc.FindTradeFigures(2);
                      ASSERT_NE(first, nullptr);
                      ASSERT_NE(second, nullptr);
                      // The overridden use is the two parts together, 5,000 + 3,000, cut down to
                      // the trade's profit of 6,000. The second trade's 200 + 300 is below its
                      // 3,500 and is taken as it is.
                      EXPECT_DOUBLE_EQ(first->losses_bf_used, 6000);
                      EXPECT_DOUBLE_EQ(first->profit_after_losses, 0);
                      EXPECT_DOUBLE_EQ(first->bf_utilised_against_other_trades, -300);
                      // The -300 used against other trades comes off after the trade's own losses,
                      // so the taxable result can go below 0 even though the profit after losses
                      // stops there.
                      EXPECT_DOUBLE_EQ(first->GetTaxableResult(), -300);
                      EXPECT_DOUBLE_EQ(second->losses_bf_used, 500);
                      EXPECT_DOUBLE_EQ(second->profit_after_losses, 3000);
                      EXPECT_DOUBLE_EQ(calc.GetMultipleTradesProfit(), 0 - 300 + 3000);
                  }},
        TradeCase{"a trade's losses brought forward without an override: what its result took",
                  [](T& t) {
                      t.LoadTwoTrades(Day(2021, 1, 1), Day(2021, 12, 31));
                      t.BuildPostingMaster();
                      t.StoreLosses(2, 1000, 0, 0, false);
                  },
                  [](T&, Calc& calc) {
                      ASSERT_NE(calc.FindTradeFigures(2), nullptr);
                      // All of the 1,000 brought forward is used, as the trade's profit of 3,500
                      // is larger, and 2,500 is left.
                      EXPECT_DOUBLE_EQ(calc.FindTradeFigures(2)->losses_bf_used, 1000);
                      EXPECT_DOUBLE_EQ(calc.FindTradeFigures(2)->profit_after_losses, 2500);
                  }},
        TradeCase{"a property business deducts land remediation, not rent",
                  [](T& t) { t.LoadRents(1); },
                  [](T&, Calc& calc) {
                      EXPECT_DOUBLE_EQ(calc.GetCompanyFigures().rent_receivable, 0);
                      EXPECT_DOUBLE_EQ(calc.GetCompanyFigures().land_remediation_property, 700);
                  }},
        TradeCase{"another business deducts rent, not land remediation",
                  [](T& t) { t.LoadRents(0); },
                  [](T&, Calc& calc) {
                      EXPECT_DOUBLE_EQ(calc.GetCompanyFigures().rent_receivable, 1200);
                      EXPECT_DOUBLE_EQ(calc.GetCompanyFigures().land_remediation_property, 0);
                  }}),
    [](const ::testing::TestParamInfo<TradeCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(TradeCalculatorsTest, OnlyTradingChargesBroughtForwardGiveTheTotalsWithoutRows) {
    LoadOneCTAP(Day(2016, 1, 1), Day(2016, 12, 31));
    Result(1)->trading_days_fraction = 1.0;
    CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    // Trade 0 is the company's own period data. No charge is posted, so this amount brought
    // forward is the only trading charge there is.
    data.SetTradingChargesBroughtForward(800);
    ASSERT_TRUE(data.EnsurePersisted());
    BuildPostingMaster();
    const auto calc = Calculator();
    // An empty list of trades is passed, not a null pointer; the flag for several trades then
    // comes out as 0 and no entries by trade are made.
    std::vector<CMultipleTrade> none;
    CorpTaxCalcChargesPaid charges(&g_CTaxCurrency, FirstCTAP(), Return(), &none, calc.get());
    charges.Calculate();
    EXPECT_DOUBLE_EQ(charges.trading_charges_bf, 800);
    EXPECT_TRUE(charges.charge_rows.empty());
    EXPECT_TRUE(charges.trade_charges.empty());
    EXPECT_EQ(charges.has_multiple_trades, 0);
    // Even without rows the total is filled in, and it must agree with the trading and non-trading
    // charges of the result record.
    EXPECT_DOUBLE_EQ(charges.total_charges, Result(1)->trade_charges + Result(1)->non_trade_charges);
}

}  // namespace
