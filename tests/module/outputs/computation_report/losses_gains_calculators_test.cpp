// The chargeable-gains and trading-losses calculators of the computation report: the gains from the result record
// or the capital-assets module, the trading losses of a single trade from the result and return records, of each
// trade of a multiple-trade client from its losses object, the row orders at the losses reform, and a CTAP
// without a result record.

#include "../../computation/steps_fixture.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "capassets/CGTDevuCalculation.h"
#include "records/client/Brokers.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "taxdata/daynumber.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// ---- Chargeable gains from the result record: no data folder is read ----

struct GainsCase {
    const char* name;
    double gains, lossOfPeriod, broughtForward;
    std::int32_t standAlone;
    double gross, inYear, bf, total, carried, net;
};

// The losses of the year and those brought forward are taken together, and the net gains stop at
// nil. With gains of 5,000 against 3,000 + 4,000, the net is 0 and 7,000 - 5,000 = 2,000 is
// carried forward.
TEST(ChargeableGainsCalculatorTest, TheResultRecordsFiguresGiveTheSummaryLines) {
    // The total of losses is negative and is filled only where gains, a loss of the year and
    // losses brought forward are all present: 1,500 and 2,500 against gains of 4,000 give -4,000.
    // With any of the three at nil it stays 0, even where there are losses. Gains stand alone only
    // in the first case, where no losses of either kind exist.
    const GainsCase cases[] = {
        {"gains alone stand alone", 5000, 0, 0, 1, 5000, 0, 0, 0, 0, 5000},
        {"a loss of the year", 5000, 2000, 0, 0, 5000, 2000, 0, 0, 0, 3000},
        {"losses brought forward", 5000, 0, 1000, 0, 5000, 0, 1000, 0, 0, 4000},
        {"all three figures set the total losses", 5000, 3000, 4000, 0, 5000, 3000, 4000, -7000, 2000, 0},
        {"losses above the gains are carried forward", 1000, 3000, 0, 0, 1000, 3000, 0, 0, 2000, 0},
        {"a loss without gains", 0, 3000, 0, 0, 0, 3000, 0, 0, 3000, 0},
        {"only losses brought forward", 0, 0, 2500, 0, 0, 0, 2500, 0, 2500, 0},
        {"gains taken exactly", 4000, 1500, 2500, 0, 4000, 1500, 2500, -4000, 0, 0},
    };
    for (const GainsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctap_datastruct result{};
        result.gains_for_period = c.gains;
        result.capital_loss_for_period = c.lossOfPeriod;
        result.capital_losses_bf = c.broughtForward;
        CCTAP ctap(CTAPNo_1, Day(2023, 4, 1), Day(2024, 3, 31), &result);
        // The calculator gets by without the tax state and the return record when the result
        // record has capital figures. The result record is declared before the CTAP that points to
        // it, so it lives long enough.
        CorpTaxCalcChargeableGains calc(nullptr, &ctap, nullptr);
        calc.Calculate();
        EXPECT_EQ(calc.taken_from_result, 1);
        EXPECT_EQ(calc.gains_stand_alone, c.standAlone);
        EXPECT_DOUBLE_EQ(calc.gross_gains, c.gross);
        EXPECT_DOUBLE_EQ(calc.allowable_losses_in_year, c.inYear);
        EXPECT_DOUBLE_EQ(calc.losses_brought_forward, c.bf);
        EXPECT_DOUBLE_EQ(calc.total_losses, c.total);
        EXPECT_DOUBLE_EQ(calc.losses_carried_forward, c.carried);
        EXPECT_DOUBLE_EQ(calc.net_chargeable_gains, c.net);
    }
}

// ---- Fixtures over a loaded client ----

class LossesGainsCalculatorsTest : public StepsFixture {
protected:
    void TearDown() override {
        // The capital-assets collection is created and destroyed by free functions, so it would
        // live on into the next test. It is destroyed before the base fixture takes the client
        // down, and also after tests that never made one.
        DestroyCapAssDataCollection();
        StepsFixture::TearDown();
    }

    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }


    std::unique_ptr<CorpTaxCalcTradingLosses> TradingLosses() {
        // The trades are read from the data folder at this point, so a trade or losses record has
        // to be stored before TradingLosses is called. They are kept in a member because the
        // calculator is handed the address of the vector and is returned to the test, where a
        // local vector would be gone.
        trades_ = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
        auto calc = std::make_unique<CorpTaxCalcTradingLosses>(&g_CTaxCurrency, FirstCTAP(), Return(), &trades_);
        calc->Calculate();
        return calc;
    }

    std::vector<CMultipleTrade> trades_;
};

// ---- Chargeable gains from the capital-assets module ----

struct CapitalAssetsCase {
    const char* name;
    // Nil is a possible overridden figure, so a negative number is needed to say that there is no
    // override.
    double gains, lossOfPeriod, broughtForward, overridden;  // overridden < 0: not overridden
    std::int32_t standAlone;
    double gross, utilised, net;
};

class CapitalAssetsGainsTest : public LossesGainsCalculatorsTest,
                               public ::testing::WithParamInterface<CapitalAssetsCase> {};

TEST_P(CapitalAssetsGainsTest, WithoutCapitalFiguresInTheResultTheCapitalAssetsResultsAnswer) {
    const CapitalAssetsCase& c = GetParam();
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    // Braces clear the flag and the figures that a case doesn't set, so without an override the
    // flag stays 0.
    CAPASS_RESULTS r{};
    r.gains = c.gains;
    r.losses_of_period = c.lossOfPeriod;
    r.losses_bf = c.broughtForward;
    if (c.overridden >= 0) {
        r.override_flag = 1;
        r.overridden_allowable_losses = c.overridden;
    }
    // The results are stored before the collection is created, under the same client and periods.
    // A failed write stops the test here, since each figure checked below depends on it.
    ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id, 6,
                                 r),
              kBsOk);
    CreateCapAssDataCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id,
                               Day(2021, 1, 1), Day(2021, 12, 31));
    CorpTaxCalcChargeableGains calc(&g_CTaxCurrency, FirstCTAP(), Return());
    calc.Calculate();
    // The result record has none of the capital figures at this stage, which is what sends the
    // calculator to the module. Both flags are checked, as amounts alone would not show which
    // source answered.
    EXPECT_EQ(calc.taken_from_result, 0);
    EXPECT_EQ(calc.has_capital_assets_data, 1);
    EXPECT_EQ(calc.gains_stand_alone, c.standAlone);
    EXPECT_DOUBLE_EQ(calc.gross_gains, c.gross);
    EXPECT_DOUBLE_EQ(calc.losses_utilised, c.utilised);
    EXPECT_DOUBLE_EQ(calc.losses_brought_forward, c.broughtForward);
    EXPECT_DOUBLE_EQ(calc.net_chargeable_gains, c.net);

    // A figure of the result record takes the place of the module's.
    Result(1)->gains_for_period = 100;
    // A second calculator is used so that nothing left from the first run can affect the answer.
    // The collection still exists, so this shows a preference and not a lack of module data.
    CorpTaxCalcChargeableGains own(&g_CTaxCurrency, FirstCTAP(), Return());
    own.Calculate();
    EXPECT_EQ(own.taken_from_result, 1);
    EXPECT_DOUBLE_EQ(own.net_chargeable_gains, 100);
}

// Losses utilised are held to the gains unless overridden: 500 + 1,000 = 1,500 fits within 8,000,
// while 3,000 against 2,000 gives 2,000. The overridden 700 is kept though there are no gains, and
// the net stops at nil. Here losses without gains also count as standing alone, unlike a loss
// without gains in the result record.
INSTANTIATE_TEST_SUITE_P(
    Results, CapitalAssetsGainsTest,
    ::testing::Values(CapitalAssetsCase{"gains with losses utilised", 8000, 500, 1000, -1, 0, 8000, 1500, 6500},
                      CapitalAssetsCase{"gains alone", 6000, 0, 0, -1, 1, 6000, 0, 6000},
                      CapitalAssetsCase{"losses alone (overridden)", 0, 0, 0, 700, 1, 0, 700, 0},
                      CapitalAssetsCase{"losses above the gains: what the gains take", 2000, 3000, 0, -1, 0, 2000,
                                        2000, 0}));

// ---- Trading losses: row orders and the reform's fractions ----

struct RowOrderCase {
    const char* name;
    int fromYear, fromMonth;  // the CTAP runs a year from the first of this month
    // The order in which the rows are shown, by row number. The whole list is compared, so a row
    // missing, added or out of place fails the case.
    std::vector<int> rows;
    bool reform, type1;
    double pre;
};

class RowOrderTest : public LossesGainsCalculatorsTest, public ::testing::WithParamInterface<RowOrderCase> {};

TEST_P(RowOrderTest, TheRowOrderAndTheFractionsFollowTheLossesLegislationType) {
    const RowOrderCase& c = GetParam();
    // Dates are day numbers, so taking 1 from the same day of the next year gives the last day of
    // the CTAP whatever the month's length: 1 April 2017 runs to 31 March 2018.
    LoadOneCTAP(Day(c.fromYear, c.fromMonth, 1), Day(c.fromYear + 1, c.fromMonth, 1) - 1);
    // A loss gives the calculator something to work on. Its size doesn't matter, as only the row
    // order and the fractions are checked.
    Result(1)->sch_d_case1 = -1000;
    const auto calc = TradingLosses();
    EXPECT_EQ(calc->GetRowOrder(), c.rows);
    EXPECT_EQ(calc->LossesReformApplies(), c.reform);
    EXPECT_EQ(calc->LossesReformType1(), c.type1);
    EXPECT_NEAR(calc->GetPre2017Fraction(), c.pre, 1e-12);
    EXPECT_NEAR(calc->GetPost2017Fraction(), 1.0 - c.pre, 1e-12);
    // The company's figures carry their own copy of the fractions, which has to agree with the
    // calculator's, or the losses would be split differently from the rows.
    EXPECT_NEAR(calc->GetCompanyLosses().pre_2017_fraction, c.pre, 1e-12);
    EXPECT_NEAR(calc->GetCompanyLosses().post_2017_fraction, 1.0 - c.pre, 1e-12);
}

// The type follows from where the CTAP lies against 1 April 2017: wholly before is 0, across is 1
// and wholly from that day is 2. Type 1 adds row 4, while type 2 adds rows 4, 5 and 6 and moves
// row 2 behind row 7. January to March 2017 has 31 + 28 + 31 = 90 days, hence 90/365. The last two
// cases sit on either side of the date and catch a comparison that is a day out.
INSTANTIATE_TEST_SUITE_P(
    LossesReform, RowOrderTest,
    ::testing::Values(
        RowOrderCase{"type 0", 2015, 1, {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14}, false, false, 1.0},
        RowOrderCase{"type 1", 2017, 1, {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14}, true, true, 90.0 / 365.0},
        RowOrderCase{"type 2", 2019, 1, {0, 1, 3, 4, 5, 6, 7, 2, 8, 9, 10, 11, 12, 13, 14}, true, false, 0.0},
        RowOrderCase{"type 2 from the day", 2017, 4, {0, 1, 3, 4, 5, 6, 7, 2, 8, 9, 10, 11, 12, 13, 14}, true, false,
                     0.0},
        RowOrderCase{"type 0 ending the day before", 2016, 4, {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14}, false, false,
                     1.0}));

// ---- Trading losses of a single trade ----

struct SingleCase {
    const char* name;
    long start;                   // the CTAP runs a year from here
    // The result has one sign for two things, so a case has either a loss or a profit. The losses
    // brought forward are positive whichever it is.
    double result, bf;            // the trading result (negative: a loss) and the losses brought forward
    double surrendered, broughtBack, carriedBack, claim;  // claim: the losses set against total profits
    double credits;               // loss surrendered for a tax credit
    bool overridden;
    double overridePre, overridePost;
    long ended;                   // the date the trade ended, 0 none
    // Expected:
    double arising, usedAgainstProfits, bfUsedSigned, unavailable, carried;
    std::uint8_t endedBefore;
};

class SingleTradeLossesTest : public LossesGainsCalculatorsTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleTradeLossesTest, ASingleTradesLossesComeFromItsResultAndReturnRecords) {
    const SingleCase& c = GetParam();
    const taxdata::CivilDate from = taxdata::ToCivil(c.start);
    // The CTAP ends on 31 December of the year it starts in, so a start other than 1 January would
    // give a shorter CTAP and not the year the case describes.
    LoadOneCTAP(c.start, Day(from.year, 12, 31));
    // The end date is set only when the case has one, as 0 means that the trade goes on.
    if (c.ended != 0) SetTradeEnded(c.start, c.ended);
    // Taken by reference, so the figures go into the loaded record itself; a copy would leave the
    // calculator with the old ones.
    ctap_datastruct& r = *Result(1);
    r.sch_d_case1 = c.result;
    r.trading_losses_bf = c.bf;
    r.losses_claimed_a = c.broughtBack;
    r.losses_claimed_b = c.carriedBack;
    CT600Struct& ret = *Return();
    ret.trading_losses.record.surrendered_group_relief = c.surrendered;
    ret.deductions_and_reliefs.TradingLosses = c.claim;
    ret.reconciliation.SurrenderedTaxLoss = c.credits;
    ret.trading_losses.record.used_entered = c.overridden ? 1 : 0;
    ret.trading_losses.record.used_pre = c.overridePre;
    ret.trading_losses.record.used_post = c.overridePost;

    const auto calc = TradingLosses();
    const TradingLossesFigures& f = calc->GetCompanyLosses();
    // Either a loss or losses brought forward is enough. A nil result with nothing brought forward
    // answers no, even if the trade has ended.
    EXPECT_EQ(calc->HasTradingLosses(), c.result < 0 || c.bf > 0);
    EXPECT_DOUBLE_EQ(f.loss_arising, c.arising);
    EXPECT_DOUBLE_EQ(f.GetUsedAgainstTotalProfits(), c.usedAgainstProfits);
    EXPECT_DOUBLE_EQ(f.bf_used_against_same_trade_signed, c.bfUsedSigned);
    EXPECT_DOUBLE_EQ(f.GetUnavailableToCarryForward(), c.unavailable);
    EXPECT_DOUBLE_EQ(f.GetLossesCarriedForward(), c.carried);
    EXPECT_EQ(f.trade_ended_before_ctap, c.endedBefore);
    EXPECT_DOUBLE_EQ(f.GetLossBroughtBack(), c.broughtBack);
    EXPECT_DOUBLE_EQ(f.GetLossCarriedBack(), c.carriedBack);
    EXPECT_DOUBLE_EQ(f.GetSurrenderedToGroup(), c.surrendered);
    EXPECT_DOUBLE_EQ(f.GetTaxCreditAdjustment(), c.credits);
    // Records by trade exist only for a client with multiple trades. For a single trade the
    // company's figures are the whole answer, and a search for trade 0 finds nothing.
    EXPECT_TRUE(calc->GetTradeLosses().empty());
    EXPECT_EQ(calc->FindTradeLosses(0), nullptr);
}

const long kY21 = Day(2021, 1, 1);

// What is carried forward can be traced in the second case: 10,000 + 1,000 brought back - 2,000
// surrendered - 1,500 carried back - 4,000 claimed = 3,500. A claim is held to what is left, so
// 9,000 against 5,000 - 1,000 takes 4,000. An overridden use is not held to the profit: 2,500 +
// 1,500 = 4,000 is taken against 3,000. A loss becomes unavailable only if the trade ended on the
// very last day of the CTAP and nothing was brought forward.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleTradeLossesTest,
    ::testing::Values(
        SingleCase{"a loss set against other income", kY21, -5000, 0, 0, 0, 0, 3000, 0, false, 0, 0, 0, 5000, -3000,
                   0, 0, 2000, 0},
        SingleCase{"a loss surrendered, brought back and carried back", kY21, -10000, 0, 2000, 1000, 1500, 4000, 0,
                   false, 0, 0, 0, 10000, -4000, 0, 0, 3500, 0},
        SingleCase{"a loss given up for a tax credit", kY21, -5000, 0, 0, 0, 0, 0, 800, false, 0, 0, 0, 5000, 0, 0, 0,
                   4200, 0},
        SingleCase{"a claim beyond what is left takes what is left", kY21, -5000, 0, 1000, 0, 0, 9000, 0, false, 0, 0,
                   0, 5000, -4000, 0, 0, 0, 0},
        SingleCase{"a loss whose trade ended on the CTAP's last day", kY21, -5000, 0, 0, 0, 0, 0, 0, false, 0, 0,
                   Day(2021, 12, 31), 5000, 0, 0, 5000, 0, 0},
        SingleCase{"a loss whose trade ended before the CTAP", kY21, -5000, 0, 0, 0, 0, 0, 0, false, 0, 0,
                   Day(2020, 6, 30), 5000, 0, 0, 0, 5000, 1},
        SingleCase{"a loss whose trade ends within the CTAP", kY21, -5000, 0, 0, 0, 0, 0, 0, false, 0, 0,
                   Day(2021, 6, 30), 5000, 0, 0, 0, 5000, 0},
        SingleCase{"with losses brought forward the end date is not consulted", kY21, -5000, 2000, 0, 0, 0, 0, 0,
                   false, 0, 0, Day(2021, 12, 31), 5000, 0, 0, 0, 7000, 0},
        SingleCase{"a profit uses the losses brought forward", kY21, 3000, 5000, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0,
                   -3000, 0, 2000, 0},
        SingleCase{"a profit above the losses brought forward uses them all", kY21, 9000, 5000, 0, 0, 0, 0, 0, false,
                   0, 0, 0, 0, 0, -5000, 0, 0, 0},
        SingleCase{"an overridden use above the profit is taken", kY21, 3000, 5000, 0, 0, 0, 0, 0, true, 2500, 1500,
                   0, 0, 0, -4000, 0, 1000, 0},
        SingleCase{"an old year before the reform", Day(2014, 1, 1), 3000, 5000, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0,
                   -3000, 0, 2000, 0},
        SingleCase{"neither a loss nor losses brought forward", kY21, 3000, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0,
                   0, 0, 0},
        SingleCase{"a nil result whose trade ended on the last day", kY21, 0, 0, 0, 0, 0, 0, 0, false, 0, 0,
                   Day(2021, 12, 31), 0, 0, 0, 0, 0, 0}));

// The calculator's losses carried forward are the computation's, whatever the trading losses step made of the CTAP.
struct AgreementCase {
    const char* name;
    int year;
    double result, bf, otherProfits;
};

// The computation and the report work out the same losses in separate code. These tests hold the
// two together, so a change to the rules in one of them has to be made in the other.
class LossesAgreementTest : public LossesGainsCalculatorsTest, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(LossesAgreementTest, TheCarriedForwardLossesAgreeWithTheComputation) {
    const AgreementCase& c = GetParam();
    LoadOneCTAP(Day(c.year, 1, 1), Day(c.year, 12, 31));
    // The other profits are what a trading loss can be set against. They are put into the return
    // before the step runs, so that the step and the calculator start from the same position.
    Return()->deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs = c.otherProfits;
    Result(1)->sch_d_case1 = c.result;
    Result(1)->trading_losses_bf = c.bf;
    // The whole of the losses brought forward is entered as arising before the reform. Otherwise
    // the pre-reform part would not match the total, and the split compared below would start from
    // unequal figures.
    Result(1)->trading_losses_bf_pre = c.bf;
    // The step writes the carried forward losses into the result record, and the calculator is run
    // only afterwards. The order matters: the checks compare the calculator with what this call
    // has left there.
    do_trade_loss(&g_CTaxCurrency, Result(1));
    const auto calc = TradingLosses();
    const TradingLossesFigures& f = calc->GetCompanyLosses();
    // Half a penny is allowed, since the two sides may round at different points. The last check
    // makes sure that the two parts of the split add up to the total, so that no loss is dropped
    // or counted twice.
    EXPECT_NEAR(f.GetLossesCarriedForward(), Result(1)->trading_losses_cf, 0.005);
    EXPECT_NEAR(f.losses_cf_pre, Result(1)->trading_losses_cf_pre, 0.005);
    EXPECT_NEAR(f.losses_cf_pre + f.losses_cf_post, f.GetLossesCarriedForward(), 0.005);
}

// The cases for 2017 run across 1 April 2017 and so test the split between the two parts. The loss
// of 3,650 is 10 for each of the year's 365 days, so a split by days falls on whole pounds: 900
// for the first 90 days and 2,750 for the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, LossesAgreementTest,
    ::testing::Values(AgreementCase{"a loss against other profits", 2021, -5000, 0, 3000},
                      AgreementCase{"a loss beyond the other profits, losses brought forward", 2021, -5000, 1200, 3000},
                      AgreementCase{"a profit using losses brought forward", 2021, 2500, 4000, 0},
                      AgreementCase{"a profit straddling the reform", 2017, 2500, 4000, 0},
                      AgreementCase{"a loss straddling the reform", 2017, -3650, 0, 0},
                      AgreementCase{"a loss of an old year", 2012, -700, 300, 0}));

// ---- Trading losses of a client with multiple trades ----

class TradeLossesTest : public LossesGainsCalculatorsTest {
protected:
    // Trade 1 made a loss of 4,000: 500 surrendered, 1,000 set against total profits. Trade 2 made a profit that
    // took 2,000 of its 3,000 brought forward. Trade 3 ended before the CTAP.
    void LoadTrades() {
        // The client is loaded first, because the trades and the losses records are stored under
        // its reference and its period.
        LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", 0, 0)));
        // The last argument is the date the trade ended, here the day before the CTAP begins; the
        // other two trades have 0 and go on.
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(3, "Closed", 0, Day(2020, 12, 31))));
        // The last argument is the trade number and ties the losses to the trade stored above. The
        // figures reach the calculator only through Save, as TradingLosses reads them back from
        // the data folder.
        CCorpTradingLosses first(client, g_CTaxCurrency.period_id, 1, 1);
        first.SetLossesArisingInTheCTAP(4000);
        first.SetSurrenderedToGroup(500);
        first.SetLessUtilizedAgainstTotalProfits(1000);
        first.SetLessUtilizedAgainstInvestIncome(200);
        ASSERT_TRUE(first.Save());
        CCorpTradingLosses second(client, g_CTaxCurrency.period_id, 1, 2);
        second.SetBroughtForward(3000);
        second.SetUtilisedAgainstTradingProfit(2000);
        // This figure is stored as a negative one, and the company's sum below shows it as a
        // positive 300.
        second.SetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome(-300);
        ASSERT_TRUE(second.Save());
        CCorpTradingLosses closed(client, g_CTaxCurrency.period_id, 1, 3);
        // An amount large enough to stand out: if the closed trade were counted, the company's
        // losses brought forward would be 12,999 and not 3,000.
        closed.SetBroughtForward(9999);
        ASSERT_TRUE(closed.Save());
    }
};

TEST_F(TradeLossesTest, EachTradeHasItsRecordAndTheCompanyTheirSums) {
    LoadTrades();
    const auto calc = TradingLosses();
    // These checks stop the test before the references below are taken from a null pointer.
    ASSERT_NE(calc->FindTradeLosses(1), nullptr);
    ASSERT_NE(calc->FindTradeLosses(2), nullptr);
    EXPECT_EQ(calc->FindTradeLosses(3), nullptr);
    const TradingLossesFigures& first = *calc->FindTradeLosses(1);
    // A trade's loss is stored as a positive figure and turned round here, so that a loss reads as
    // a negative result in the same way as for a single trade.
    EXPECT_DOUBLE_EQ(first.trading_result, -4000);
    EXPECT_DOUBLE_EQ(first.loss_after_group_surrender, 3500);
    EXPECT_DOUBLE_EQ(first.used_against_total_profits, -1000);
    // 4,000 - 500 surrendered - 1,000 against total profits = 2,500. The 200 against investment
    // income is not taken off again, which would give 2,300.
    EXPECT_DOUBLE_EQ(first.GetLossesCarriedForward(), 2500);
    const TradingLossesFigures& second = *calc->FindTradeLosses(2);
    // The sign differs from the single trade's, where a use of 3,000 reads -3,000; here the stored
    // 2,000 comes through as positive. Code that handles both kinds of client has to allow for
    // this.
    EXPECT_DOUBLE_EQ(second.bf_used_against_same_trade_signed, 2000);
    EXPECT_DOUBLE_EQ(second.GetLossesCarriedForward(), 1000);

    const TradingLossesFigures& company = calc->GetCompanyLosses();
    // The sums cover trades 1 and 2 only. The amount against investment income is held twice, once
    // with each sign, and both have to be kept in step.
    EXPECT_DOUBLE_EQ(company.losses_bf, 3000);
    EXPECT_DOUBLE_EQ(company.surrendered_to_group, 500);
    EXPECT_DOUBLE_EQ(company.losses_arising_in_ctap, 4000);
    EXPECT_DOUBLE_EQ(company.bf_used_elsewhere, 2000);
    EXPECT_DOUBLE_EQ(company.used_against_total_profits, -1000);
    EXPECT_DOUBLE_EQ(company.used_against_investment_income, -200);
    EXPECT_DOUBLE_EQ(company.loss_against_investment_income, 200);
    EXPECT_DOUBLE_EQ(company.bf_used_against_other_trades, 300);
    // The sum of the trades, 2,500 + 1,000 = 3,500. The 300 used against other trades doesn't
    // reduce it, neither for trade 2 nor for the company.
    EXPECT_DOUBLE_EQ(company.GetLossesCarriedForward(), 3500);
    EXPECT_TRUE(calc->HasTradingLosses());
}

TEST_F(TradeLossesTest, AnOverriddenUtilisationOfATradeTakesThePlaceOfItsOwn) {
    LoadTrades();
    // Opening a record under keys already stored brings back its figures, so the 3,000 brought
    // forward by LoadTrades is still there when the override is added and saved.
    CCorpTradingLosses second(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 2);
    second.SetLessUtilizedAgainstTradingIncomeOverride(500, 1000);
    ASSERT_TRUE(second.Save());
    const auto calc = TradingLosses();
    ASSERT_NE(calc->FindTradeLosses(2), nullptr);
    // The two parts of the override are added, 500 + 1,000 = 1,500, and replace the 2,000 stored
    // as utilised. That leaves 3,000 - 1,500 = 1,500 for the trade and 2,500 + 1,500 = 4,000 for
    // the company.
    EXPECT_DOUBLE_EQ(calc->FindTradeLosses(2)->bf_used_elsewhere, 1500);
    EXPECT_DOUBLE_EQ(calc->FindTradeLosses(2)->GetLossesCarriedForward(), 1500);
    EXPECT_DOUBLE_EQ(calc->GetCompanyLosses().GetLossesCarriedForward(), 4000);
}

// The further reliefs of a trade's losses are kept beside its losses record; a record without them keeps its file
// as it was.
TEST_F(TradeLossesTest, TheFurtherReliefsOfATradeAreKeptAndReadBack) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    const std::filesystem::path reliefs = std::filesystem::path(GetDBPath()) / kCorpTradingLossesReliefsFile;
    CCorpTradingLosses plain(g_CTaxCurrency.client_ref, 7, 1, 4);
    plain.SetBroughtForward(100);
    ASSERT_TRUE(plain.Save());
    // Checked before any further relief is saved: once the file exists, this test could no longer
    // show that a plain record does without it.
    EXPECT_FALSE(std::filesystem::exists(reliefs));

    CCorpTradingLosses l(g_CTaxCurrency.client_ref, 7, 1, 4);
    // Each setter gets a number of its own, so two fields stored in each other's place show up
    // below. The negative one shows that the sign survives as well.
    l.SetBroughtBack(1);
    l.SetLossCarriedBack(2);
    l.SetLessUnavailableToCarryForward(3);
    l.SetLessUtilizedAgainstInvestIncome(4);
    l.SetLessUtilizedAgainstNonTradeIncome(5);
    l.SetLessBfwdSurrenderedToGroup(6);
    l.SetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome(-7);
    l.SetLessUtilizedAgainstTradingIncomeOverride(8, 9);
    l.SetNoS393AClaim(true);
    ASSERT_TRUE(l.Save());
    // A new object reads the figures back from storage; asking the one that was saved would only
    // show what it still has in memory. The 100 saved by the plain record has to be there too, as
    // a later save must not wipe what it didn't change.
    const CCorpTradingLosses back(g_CTaxCurrency.client_ref, 7, 1, 4);
    EXPECT_DOUBLE_EQ(back.GetBroughtForward(), 100);
    const double figures[] = {back.GetBroughtBack(),
                              back.GetLossCarriedBack(),
                              back.GetLessUnavailableToCarryForward(),
                              back.GetLessUtilizedAgainstInvestIncome(),
                              back.GetLessUtilizedAgainstNonTradeIncome(),
                              back.GetLessBfwdSurrenderedToGroup(),
                              back.GetLessBroughtForwardUtilisedAgainstOtherMultipleTradesIncome(),
                              back.GetLessUtilizedAgainstTradingIncomePre2017(),
                              back.GetLessUtilizedAgainstTradingIncomePost2017()};
    const double expected[] = {1, 2, 3, 4, 5, 6, -7, 8, 9};
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(figures[i], expected[i]) << i;
    EXPECT_TRUE(back.GetLessUtilizedAgainstTradingIncomeOverridden());
    EXPECT_TRUE(back.GetNoS393AClaim());

    // Cleared again, the cleared figures are stored rather than left as they were.
    CCorpTradingLosses cleared(g_CTaxCurrency.client_ref, 7, 1, 4);
    // A field back at its default is easily taken for one that was never set and left out of the
    // save, and the old override would then return at the next read. The amounts have to go back
    // to 0 together with the flag.
    cleared.ClearLessUtilizedAgainstTradingIncomeOverride();
    cleared.SetNoS393AClaim(false);
    ASSERT_TRUE(cleared.Save());
    const CCorpTradingLosses again(g_CTaxCurrency.client_ref, 7, 1, 4);
    EXPECT_FALSE(again.GetLessUtilizedAgainstTradingIncomeOverridden());
    EXPECT_FALSE(again.GetNoS393AClaim());
    EXPECT_DOUBLE_EQ(again.GetLessUtilizedAgainstTradingIncomePre2017(), 0);
    // Clearing the override leaves the other reliefs of the same record alone.
    EXPECT_DOUBLE_EQ(again.GetBroughtBack(), 1);
}

// ---- A CTAP without a result record ----

// The record files of the data folder with their sizes; the log, where the errors go, is left out.
std::map<std::string, std::string> Folder() {
    // A map sorts by name, so two snapshots can be compared whatever order the directory is listed
    // in. Only sizes are compared, so a file rewritten at the same length would not be noticed.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(GetDBPath()))
        if (e.is_regular_file() && e.path().filename() != "ctax.log")
            files[e.path().filename().string()] = std::to_string(e.file_size());
    return files;
}

TEST_F(LossesGainsCalculatorsTest, ACTAPWithoutAResultRecordGivesNothingAndOneErrorEach) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(1, "Retail", 0, 0)));
    std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
    // This CTAP has the same dates as the loaded one but no result record. The client, its return
    // and its trade are all in place, so the missing record is the only reason for the calculators
    // to stop.
    CCTAP bare(CTAPNo_1, Day(2021, 1, 1), Day(2021, 12, 31), nullptr);
    // Taken after the trade is stored, so that its file belongs to the starting state and only
    // what the calculators write can make a difference.
    const auto before = Folder();
    const std::uint32_t tradeBefore = g_CTaxCurrency.trade_no;

    // Loading and storing may have left errors behind, and the count below has to be that of the
    // four calculators alone.
    kq::ClearErrors();
    CorpTaxCalcChargeableGains gains(&g_CTaxCurrency, &bare, Return());
    gains.Calculate();
    CorpTaxCalcTradingLosses losses(&g_CTaxCurrency, &bare, Return(), &trades);
    losses.Calculate();
    CorpTaxCalcTradeProfitLoss trade(&g_CTaxCurrency, &bare, Return(), nullptr, &trades, nullptr);
    trade.Calculate();
    // The charges calculator is given the trade calculator, so that one is run first. It too must
    // report the missing record just once, although the calculator it relies on has come out
    // empty.
    CorpTaxCalcChargesPaid charges(&g_CTaxCurrency, &bare, Return(), &trades, &trade);
    charges.Calculate();

    const std::vector<kq::ErrorReport> errors = kq::Errors();
    // Exactly one error from each of the four. The check stops the test if the count is wrong,
    // before the codes are looked at.
    ASSERT_EQ(errors.size(), 4u);
    for (const kq::ErrorReport& e : errors) EXPECT_EQ(e.sub_code, 373);
    EXPECT_DOUBLE_EQ(gains.net_chargeable_gains, 0);
    EXPECT_DOUBLE_EQ(gains.gross_gains, 0);
    // Every list has to be empty and every figure nil, so that the report shows nothing rather
    // than part of a calculation.
    EXPECT_FALSE(losses.HasTradingLosses());
    EXPECT_TRUE(losses.GetTradeLosses().empty());
    EXPECT_TRUE(losses.GetRowOrder().empty());
    EXPECT_TRUE(trade.GetTradeFigures().empty());
    EXPECT_DOUBLE_EQ(trade.GetTradingResult(), 0);
    EXPECT_TRUE(charges.charge_rows.empty());
    EXPECT_DOUBLE_EQ(charges.total_charges, 0);
    // A calculator that goes through the trades may move the current trade number of the global
    // state. Stopping early must not leave it changed, or later steps would work on the wrong
    // trade.
    EXPECT_EQ(g_CTaxCurrency.trade_no, tradeBefore);
    EXPECT_EQ(Folder(), before);
}

}  // namespace
