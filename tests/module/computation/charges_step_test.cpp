#include "steps_fixture.h"

#include "busobjects/PeriodData.h"

namespace {

class ChargesStepTest : public StepsFixture {
protected:
    // Trading charges of 3,000 with 1,000 brought forward in the period data.
    void LoadCharges(long start, long end) {
        LoadOneCTAP(start, end);
        AddCharge(3000.0, true, 2, start + 10);
        BuildPostingMaster();
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
        data.SetTradingChargesBroughtForward(1000);
        ASSERT_TRUE(data.EnsurePersisted());
    }
};

TEST_F(ChargesStepTest, ChargesBeyondTheIncomeAreExcessFromTheReform) {
    LoadCharges(Day(2021, 1, 1), Day(2021, 12, 31));
    Result(1)->sch_d_case1 = 2500;
    do_charges(&g_CTaxCurrency, Result(1), false);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges, 3000);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_bf, 1000);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_used, 2500);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_excess_post, 1500);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_cf, 0);
}

TEST_F(ChargesStepTest, ChargesBeyondTheIncomeAreCarriedForwardBeforeTheReformAndKeptInThePeriodData) {
    LoadCharges(Day(2016, 1, 1), Day(2016, 12, 31));
    Result(1)->sch_d_case1 = 2500;
    do_charges(&g_CTaxCurrency, Result(1), false);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_used, 2500);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_cf, 1500);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_excess_post, 0);
    EXPECT_DOUBLE_EQ(GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true)
                         .GetTradingChargesCarriedForward(),
                     1500);
}

TEST_F(ChargesStepTest, NothingToSetOffReplacesAStoredCarriedForwardByZero) {
    LoadOneCTAP(Day(2016, 1, 1), Day(2016, 12, 31));
    BuildPostingMaster();
    CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    data.SetTradingChargesCarriedForward(800);
    ASSERT_TRUE(data.EnsurePersisted());
    Result(1)->sch_d_case1 = 2500;
    do_charges(&g_CTaxCurrency, Result(1), false);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_used, 0);
    EXPECT_DOUBLE_EQ(Result(1)->trade_charges_cf, 0);
    EXPECT_DOUBLE_EQ(GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true)
                         .GetTradingChargesCarriedForward(),
                     0);
}

TEST_F(ChargesStepTest, PostingsAreRoundedAndTotalledByTradeFlagAndKind) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    AddCharge(100.4, true, 0, Day(2021, 2, 1));
    AddCharge(50.0, false, 4, Day(2021, 2, 1));
    AddCharge(20.0, false, 1, Day(2021, 2, 1));
    AddCharge(30.0, true, 5, Day(2021, 2, 1));
    BuildPostingMaster();
    // The charge kinds as the posting screen tags them.
    PostingList& charges = g_CTaxCurrency.posting_master->GetType2PostingsForCTAP(1);
    ASSERT_EQ(charges.size(), 4u);
    const std::int32_t kinds[] = {0, 4, 1, 5};
    for (std::size_t i = 0; i < charges.size(); ++i) charges[i].tag = kinds[i];
    do_charges(&g_CTaxCurrency, Result(1), false);
    const ctap_datastruct* r = Result(1);
    EXPECT_DOUBLE_EQ(r->trade_charges, 130);
    EXPECT_DOUBLE_EQ(r->trade_charges_kind0, 100);
    EXPECT_DOUBLE_EQ(r->non_trade_charges, 70);
    EXPECT_DOUBLE_EQ(r->non_trade_charges_kind1, 20);
    EXPECT_DOUBLE_EQ(r->charges_kind4, 50);
    EXPECT_DOUBLE_EQ(r->charges_kind5, 30);
}

TEST_F(ChargesStepTest, UnrelievedNonTradingChargesAreThoseOfTheRecordComputed) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    AddCharge(600.0, false, 2, Day(2021, 2, 1));
    BuildPostingMaster();
    Return()->deductions_and_reliefs.QualifyingDonations = 250;
    g_CurrentCTAPData = ctap_datastruct{};
    g_CurrentCTAPData.non_trade_charges = 5000;  // a copy of some other CTAP's record
    do_charges(&g_CTaxCurrency, Result(1), false);
    EXPECT_DOUBLE_EQ(Result(1)->charges_unrelieved, 350);
}

// Trading income 2,500, charges 3,000 and 1,000 brought forward: 2,500 of them are set off and the income is
// nil from the first computation on; 1,500 are excess (a 2021 period, after the reform).
TEST_F(ChargesStepTest, TradingIncomeIsNetOfTheChargesFromTheFirstComputationAndThenSettles) {
    LoadCharges(Day(2021, 1, 1), Day(2021, 12, 31));
    // The income section is read already: reading it would compute the CTAP within the computation.
    Return()->income.a.loaded = 1;
    Return()->income.b.loaded = 1;
    SetNetProfit(2500);
    ctap_datastruct* r = Result(1);
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 1);
    EXPECT_DOUBLE_EQ(r->sch_d_case1, 0);
    EXPECT_DOUBLE_EQ(r->trade_charges_used, 2500);
    EXPECT_DOUBLE_EQ(r->trade_charges_excess_post, 1500);
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 1);
    EXPECT_DOUBLE_EQ(r->sch_d_case1, 0);
    EXPECT_DOUBLE_EQ(r->trade_charges_used, 2500);
    EXPECT_DOUBLE_EQ(r->trade_charges_excess_post, 1500);
    ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 1);
    EXPECT_DOUBLE_EQ(r->sch_d_case1, 0);
    EXPECT_DOUBLE_EQ(r->trade_charges_used, 2500);
    EXPECT_DOUBLE_EQ(r->trade_charges_excess_post, 1500);
}

}  // namespace

namespace {

// One computation of a single-trade CTAP with trading charges (ICTA 1988 s.338; from the losses reform the excess
// is no longer carried forward as charges): the trading income is taken net of the charges set off, and the total
// profits the tax is charged on with it. Figures by hand: the charges set off are the charges of the period plus
// those brought forward, within the trading income; the rest is carried forward (excess after the reform).
struct ChargesCase {
    const char* name;
    int year;
    double profit, charges, broughtForward;
    double income, carriedForward, excess;
};

void PrintTo(const ChargesCase& c, std::ostream* os) { *os << c.name; }

class ChargesComputationTest : public StepsFixture, public ::testing::WithParamInterface<ChargesCase> {};

TEST_P(ChargesComputationTest, TheTotalProfitsAreAfterTheChargesFromTheFirstComputation) {
    const ChargesCase& c = GetParam();
    const long start = Day(c.year, 1, 1);
    LoadOneCTAP(start, Day(c.year, 12, 31));
    if (c.charges > 0) AddCharge(c.charges, true, 2, start + 10);
    BuildPostingMaster();
    CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    data.SetTradingChargesBroughtForward(c.broughtForward);
    ASSERT_TRUE(data.EnsurePersisted());
    // The income section is read already: reading it would compute the CTAP within the computation.
    Return()->income.a.loaded = 1;
    Return()->income.b.loaded = 1;
    SetNetProfit(c.profit);
    ctap_datastruct* r = Result(1);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 1);
        EXPECT_DOUBLE_EQ(r->sch_d_case1, c.income);
        EXPECT_DOUBLE_EQ(r->total_profits, c.income);
        EXPECT_DOUBLE_EQ(r->trade_charges_used, c.profit - c.income);
        EXPECT_DOUBLE_EQ(r->trade_charges_cf, c.carriedForward);
        EXPECT_DOUBLE_EQ(r->trade_charges_excess_post, c.excess);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OldAndRecentYears, ChargesComputationTest,
    ::testing::Values(
        // 60,000 less 20,000 of patent royalties paid for the trade: 40,000.
        ChargesCase{"CurrentChargeOf2004", 2004, 60000, 20000, 0, 40000, 0, 0},
        // Year 2 of an excess: 15,000 brought forward set against 50,000: 35,000.
        ChargesCase{"ExcessBroughtForwardInto2005", 2005, 50000, 0, 15000, 35000, 0, 0},
        // 10,000 of income takes 10,000 of 25,000 charges: 15,000 carried forward (before the reform).
        ChargesCase{"ChargesBeyondTheIncomeIn2016", 2016, 10000, 25000, 0, 0, 15000, 0},
        // Charges of a recent year and charges brought forward: 60,000 - 20,000 - 5,000 = 35,000.
        ChargesCase{"CurrentAndBroughtForwardIn2023", 2023, 60000, 20000, 5000, 35000, 0, 0},
        // A recent year's charges beyond the income are excess, not carried forward: 8,000 - 8,000 = 0, 4,000 over.
        ChargesCase{"ChargesBeyondTheIncomeIn2023", 2023, 8000, 12000, 0, 0, 0, 4000}),
    [](const ::testing::TestParamInfo<ChargesCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A single-trade CTAP with trading losses brought forward and trading charges. Before the losses reform the losses
// brought forward go against the trade's own income first (ICTA 1988 s.393(1)), and the charges come off the total
// profits they leave (s.338): the trading income takes the charges (those brought forward first) only as far as
// the losses leave it, and the rest of the period's charges is left for the total profits (here none beyond the
// trade's), so that, with no other profits, it goes forward as a loss of the trade (s.393(9)). From the reform the
// trading income takes the charges before the losses, as it always has. Figures by hand from those rules.
struct LossesFirstCase {
    const char* name;
    int year;
    double profit, charges, chargesBroughtForward, lossesBroughtForward;
    double income;            // the trading income net of the charges it takes
    double lossesUsed;        // losses brought forward set against it
    double lossesCarried;     // trading losses carried forward
    double leftForProfits;    // trading charges of the period left for the total profits
    double chargesCarried;    // trading charges carried forward (before the reform)
};

void PrintTo(const LossesFirstCase& c, std::ostream* os) { *os << c.name; }

class ChargesAfterLossesTest : public StepsFixture, public ::testing::WithParamInterface<LossesFirstCase> {};

TEST_P(ChargesAfterLossesTest, TheLossesBroughtForwardTakeTheTradingIncomeBeforeTheCharges) {
    const LossesFirstCase& c = GetParam();
    const long start = Day(c.year, 1, 1);
    LoadOneCTAP(start, Day(c.year, 12, 31));
    if (c.charges > 0) AddCharge(c.charges, true, 2, start + 10);
    BuildPostingMaster();
    CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    data.SetTradingChargesBroughtForward(c.chargesBroughtForward);
    ASSERT_TRUE(data.EnsurePersisted());
    // The income section is read already: reading it would compute the CTAP within the computation.
    Return()->income.a.loaded = 1;
    Return()->income.b.loaded = 1;
    SetNetProfit(c.profit);
    ctap_datastruct* r = Result(1);
    r->trading_losses_bf = c.lossesBroughtForward;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 1);
        EXPECT_DOUBLE_EQ(r->sch_d_case1, c.income);
        EXPECT_DOUBLE_EQ(r->trading_losses_used, c.lossesUsed);
        EXPECT_DOUBLE_EQ(r->total_profits, c.income - c.lossesUsed);
        EXPECT_DOUBLE_EQ(r->trading_losses_cf, c.lossesCarried);
        EXPECT_DOUBLE_EQ(TradeChargesLeftForTotalProfits(*r), c.leftForProfits);
        EXPECT_DOUBLE_EQ(r->trade_charges_cf, c.chargesCarried);
    }
}

// A later CTAP of a period brings forward what the CTAP before it carries forward, whatever its record held: in the
// second CTAP (January to June 2005) the 2,500 of losses the first carries forward take 2,500 of its trading
// income of 4,000, and the charges of 3,000 take the 1,500 left; the other 1,500 are left for the total profits.
TEST_F(ChargesStepTest, ALaterCTAPsChargesComeAfterTheLossesThePreviousCTAPCarriesForward) {
    LoadComputationClient(Day(2004, 1, 1), Day(2005, 6, 30), {0.7, 0.3});
    AddCharge(3000.0, true, 2, Day(2005, 3, 1));
    BuildPostingMaster();
    g_ComputeCTAPCode = 7;
    g_CurrentCTAPCode = 7;
    Result(1)->trading_losses_cf = 2500;
    Result(2)->trading_losses_bf = 99;
    Result(2)->sch_d_case1 = 4000;
    do_charges(&g_CTaxCurrency, Result(2), false);
    EXPECT_DOUBLE_EQ(Result(2)->trade_charges, 3000);
    EXPECT_DOUBLE_EQ(Result(2)->trade_charges_used, 1500);
    EXPECT_DOUBLE_EQ(Result(2)->sch_d_case1, 2500);
    EXPECT_DOUBLE_EQ(TradeChargesLeftForTotalProfits(*Result(2)), 1500);
}

INSTANTIATE_TEST_SUITE_P(
    OldAndRecentYears, ChargesAfterLossesTest,
    ::testing::Values(
        // 60,000 - 50,000 of losses leaves 10,000 for the charges of 20,000: the income net of them is 50,000,
        // which the losses take whole; 10,000 of charges are left, and with no other profits go forward.
        LossesFirstCase{"LossesThenChargesIn2004", 2004, 60000, 20000, 0, 50000, 50000, 50000, 0, 10000, 10000},
        // Losses of 80,000 take all 60,000 and 20,000 go forward; the charges of 15,000 find no trading income.
        LossesFirstCase{"LossesBeyondTheIncomeIn2004", 2004, 60000, 15000, 0, 80000, 60000, 60000, 20000, 15000,
                        15000},
        // Charges brought forward are a loss of the trade, taken before the period's: 5,000 of them and 5,000 of
        // the 20,000 fill the 10,000 the losses leave; 15,000 of the period's are left and go forward.
        LossesFirstCase{"ChargesBroughtForwardIn2004", 2004, 60000, 20000, 5000, 50000, 50000, 50000, 0, 15000,
                        15000},
        // Without losses brought forward nothing changes: 60,000 - 20,000 = 40,000.
        LossesFirstCase{"NoLossesIn2004", 2004, 60000, 20000, 0, 0, 40000, 0, 0, 0, 0},
        // From the reform the charges come off the income first, as before: 60,000 - 20,000 = 40,000, of which
        // the losses take 40,000 and 10,000 go forward.
        LossesFirstCase{"RecentYearUnchanged", 2023, 60000, 20000, 0, 50000, 40000, 40000, 10000, 0, 0}),
    [](const ::testing::TestParamInfo<LossesFirstCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The charges relieved by kind, as the computation's charges table prints them. Before the losses reform the
// excess of the charges over the profits is carried forward up to the trading charges among it (ICTA 1988
// s.393(9)), so that the other charges count as relieved first; each column then adds up: brought forward and
// arising less relieved is what goes forward (trading) or is lost (other). From the reform the figures are what the
// trading income and the deductions took.
struct RelievedCase {
    const char* name;
    int year;
    double trade, other, broughtForward;  // charges arising and trading charges brought forward
    double usedByTrade, carried, setAgainstProfits;
    double tradeRelieved, otherRelieved;
};

void PrintTo(const RelievedCase& c, std::ostream* os) { *os << c.name; }

class ChargesRelievedTest : public StepsFixture, public ::testing::WithParamInterface<RelievedCase> {};

TEST_P(ChargesRelievedTest, EachKindsReliefAddsUpToWhatGoesForwardOrIsLost) {
    const RelievedCase& c = GetParam();
    LoadOneCTAP(Day(c.year, 1, 1), Day(c.year, 12, 31));
    ctap_datastruct* r = Result(1);
    r->trade_charges = c.trade;
    r->non_trade_charges = c.other;
    r->trade_charges_bf = c.broughtForward;
    r->trade_charges_used = c.usedByTrade;
    r->trade_charges_cf = c.carried;
    const ChargesRelieved relieved = ChargesRelievedOf(*r, c.setAgainstProfits);
    EXPECT_DOUBLE_EQ(relieved.trade, c.tradeRelieved);
    EXPECT_DOUBLE_EQ(relieved.non_trade, c.otherRelieved);
    if (c.year < 2017) EXPECT_DOUBLE_EQ(c.broughtForward + c.trade - relieved.trade, c.carried);
}

INSTANTIATE_TEST_SUITE_P(
    OldAndRecentYears, ChargesRelievedTest,
    ::testing::Values(
        // 20,000 of trading charges: 10,000 taken by the trading income the losses left, 10,000 by the other
        // profits: all relieved as trading charges.
        RelievedCase{"TradingChargesPartlyOffOtherProfits", 2004, 20000, 0, 0, 10000, 0, 10000, 20000, 0},
        // Profits of 40,000 against 3,000 of trading and 45,000 of other charges: 8,000 over, of which 3,000 are
        // the trading charges carried forward; the other charges are relieved 40,000 and 5,000 are lost.
        RelievedCase{"ExcessCarriedAsTheTradingCharges", 2004, 3000, 45000, 0, 3000, 3000, 37000, 0, 40000},
        // 5,000 brought forward and 5,000 of the period's taken by the trading income, 15,000 carried forward.
        RelievedCase{"BroughtForwardFirst", 2004, 20000, 0, 5000, 10000, 15000, 0, 10000, 0},
        // A recent year: what the trading income and the deductions took.
        RelievedCase{"RecentYearAsTaken", 2023, 20000, 500, 0, 20000, 0, 300, 20000, 300}),
    [](const ::testing::TestParamInfo<RelievedCase>& i) { return std::string(i.param.name); });

}  // namespace
