#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "../base/base_test_folder.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MarginalReliefComputation.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/NorthernIrelandWrapper.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

const PMCO_INT_REF kClient{kClientKindCompany, 42};
const PMCO_INT_REF kOtherClient{kClientKindCompany, 43};

struct MarginalCase {
    double profits, fii, upper;
    long numerator, denominator;
    double relief;
};

TEST(MarginalReliefComputation, FollowsTheStatutoryFormula) {
    const MarginalCase cases[] = {
        // 3/200 × (250,000 − 100,000) × 100,000 / 100,000
        {100000, 0, 250000, 3, 200, 2250},
        // with franked investment income: 3/200 × (250,000 − 120,000) × 100,000 / 120,000
        {100000, 20000, 250000, 3, 200, 3.0 / 200 * 130000 * 100000 / 120000},
        // profits plus income reach the upper limit: none
        {230000, 20000, 250000, 3, 200, 0},
        {250000, 0, 250000, 3, 200, 0},
        // no profits, and a fraction without denominator: none (and no division by zero)
        {0, 0, 250000, 3, 200, 0},
        {-5000, 10000, 250000, 3, 200, 0},
        {100000, 0, 250000, 3, 0, 0},
    };
    for (const MarginalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profits << " + " << c.fii << " against " << c.upper);
        EXPECT_NEAR(CMarginalReliefComputation(c.profits, c.fii, c.upper, c.numerator, c.denominator).Calculate(),
                    c.relief, 1e-9);
    }
}

// The Northern Ireland screen's split: the Northern Ireland figures keyed, its totals worked out from them as the
// main return works its boxes out (net trading profits box 155 less 160; profits before other deductions the total
// profits, Northern Ireland having trading profits alone; profits before donations box 235 less the deductions of
// box 295; chargeable profits box 300 less 305, 310 and 312; the credit totals 125 + 130 and 140 + 145), and the rest
// of the UK the whole company less Northern Ireland, figure by figure. Items are the page's figures in order
// (0 trading profits, 1 losses brought forward, 3 net trading profits, 5 total profits, 8 profits before other
// deductions, 16 trading losses, 21 total deductions, 22 before donations, 23 qualifying donations, 26 chargeable,
// 27 R&D credit, 29 R&D or creative, 30 land remediation, 32 land and life).
struct NorthernIrelandSplitCase {
    const char* name;
    std::vector<std::pair<int, double>> company, keyed, northern_ireland, rest_of_uk;
};

TEST(NorthernIrelandScreen, WorksOutTheTotalsOfNorthernIrelandAndTheRestOfTheUKFromWhatIsKeyed) {
    using Orba::Tax::Wrappers::NorthernIrelandFigures;
    using Orba::Tax::Wrappers::NorthernIrelandWrapper;
    const NorthernIrelandSplitCase cases[] = {
        // Trading profits of 173,000 and interest of 1,200 (the rest of the UK's alone): 40,000 of the trading
        // profits in Northern Ireland leaves the rest of the UK 133,000 of them and 134,200 of the total profits.
        {"profits alone",
         {{0, 173000}, {3, 173000}, {4, 1200}, {5, 174200}, {8, 174200}, {22, 174200}, {26, 174200}},
         {{0, 40000}},
         {{0, 40000}, {3, 40000}, {5, 40000}, {8, 40000}, {22, 40000}, {26, 40000}},
         {{0, 133000}, {3, 133000}, {4, 1200}, {5, 134200}, {8, 134200}, {22, 134200}, {26, 134200}}},
        // A trade's losses brought forward against its own profits (CTA 2010 s.45): 100,000 less 30,000, all of the
        // losses Northern Ireland's, against 60,000 of its profits, is 30,000 there and 40,000 in the rest of the
        // UK; qualifying donations of 5,000, 1,000 of them Northern Ireland's, leave 29,000 and 36,000 chargeable.
        {"losses brought forward and donations",
         {{0, 100000}, {1, 30000}, {3, 70000}, {5, 70000}, {8, 70000}, {22, 70000}, {23, 5000}, {26, 65000}},
         {{0, 60000}, {1, 30000}, {23, 1000}},
         {{0, 60000}, {1, 30000}, {3, 30000}, {5, 30000}, {8, 30000}, {22, 30000}, {23, 1000}, {26, 29000}},
         {{0, 40000}, {1, 0}, {3, 40000}, {5, 40000}, {8, 40000}, {22, 40000}, {23, 4000}, {26, 36000}}},
        // A trading loss of this period set against total profits (box 275) comes into the total of deductions;
        // credits in pounds and pence: R&D 2,000.50 of which 500.25 Northern Ireland's, land remediation 300.10
        // all of it the rest of the UK's.
        {"a loss set off and credits",
         {{0, 50000}, {3, 50000}, {5, 50000}, {8, 50000}, {16, 8000}, {21, 8000}, {22, 42000}, {26, 42000},
          {27, 2000.50}, {29, 2000.50}, {30, 300.10}, {32, 300.10}},
         {{0, 20000}, {16, 8000}, {27, 500.25}},
         {{0, 20000}, {3, 20000}, {5, 20000}, {8, 20000}, {16, 8000}, {21, 8000}, {22, 12000}, {26, 12000},
          {27, 500.25}, {29, 500.25}, {30, 0}, {32, 0}},
         {{0, 30000}, {3, 30000}, {16, 0}, {21, 0}, {22, 30000}, {26, 30000}, {27, 1500.25}, {29, 1500.25},
          {30, 300.10}, {32, 300.10}}},
    };
    for (const NorthernIrelandSplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        NorthernIrelandFigures f;
        for (const auto& [item, amount] : c.company) f.company[item] = amount;
        for (const auto& [item, amount] : c.keyed) f.northern_ireland[item] = amount;
        // What was in a figure Northern Ireland has no part of, or in a worked-out one, does not stay.
        f.northern_ireland[4] = 999;
        f.northern_ireland[26] = 999;
        NorthernIrelandWrapper::WorkOut(&f);
        for (const auto& [item, amount] : c.northern_ireland)
            EXPECT_NEAR(f.northern_ireland[item], amount, 0.001) << NorthernIrelandWrapper::ItemCaption(item);
        for (const auto& [item, amount] : c.rest_of_uk)
            EXPECT_NEAR(f.rest_of_uk[item], amount, 0.001) << NorthernIrelandWrapper::ItemCaption(item);
        EXPECT_EQ(f.northern_ireland[4], 0.0);
        for (int k = 0; k < NorthernIrelandWrapper::kItems; ++k)
            EXPECT_NEAR(f.northern_ireland[k] + f.rest_of_uk[k], f.company[k], 0.001)
                << NorthernIrelandWrapper::ItemCaption(k);
    }
    EXPECT_TRUE(NorthernIrelandWrapper::KeyedNorthernIreland(0));
    EXPECT_FALSE(NorthernIrelandWrapper::KeyedNorthernIreland(26));
    EXPECT_FALSE(NorthernIrelandWrapper::HasNorthernIreland(35));
}

TEST(GroupCompanies, TheLimitsAreSharedByTheCompanyAndItsAssociates) {
    EXPECT_EQ(CBusinessTaxLegislation::GetNumberOfGroupCompanies(Day(2023, 4, 1), 0), 1);
    EXPECT_EQ(CBusinessTaxLegislation::GetNumberOfGroupCompanies(Day(2023, 4, 1), 3), 4);
    EXPECT_EQ(CBusinessTaxLegislation::GetNumberOfGroupCompanies(Day(2010, 4, 1), -2), 1);
}

class BusinessObjectsTest : public DataFolderTest {};

TEST_F(BusinessObjectsTest, WithoutTheFileAClientHasNoTrades) {
    EXPECT_FALSE(CMultipleTrade::HasMultipleTrades(kClient));
    EXPECT_TRUE(CMultipleTrade::ReadTrades(kClient, Day(2020, 1, 1), Day(2020, 12, 31)).empty());
}

TEST_F(BusinessObjectsTest, TradesAreReadForTheirClientAndTheirDates) {
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(2, "Haulage", Day(2019, 1, 1), 0)));
    EXPECT_FALSE(CMultipleTrade::HasMultipleTrades(kClient));  // one trade is a single trade
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(1, "Retail", 0, Day(2020, 3, 31))));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(5, "Consulting", Day(2021, 1, 1), 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kOtherClient, CMultipleTrade(9, "Other", 0, 0)));
    EXPECT_TRUE(CMultipleTrade::HasMultipleTrades(kClient));
    EXPECT_FALSE(CMultipleTrade::HasMultipleTrades(kOtherClient));
    EXPECT_FALSE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(0, "No id", 0, 0)));

    const auto in2020 = CMultipleTrade::ReadTrades(kClient, Day(2020, 1, 1), Day(2020, 12, 31));
    ASSERT_EQ(in2020.size(), 2u);
    EXPECT_EQ(in2020[0].GetMultipleTradeId(), 1);
    EXPECT_EQ(in2020[0].GetName(), "Retail");
    EXPECT_EQ(in2020[0].GetEndDate(), Day(2020, 3, 31));
    EXPECT_EQ(in2020[1].GetMultipleTradeId(), 2);

    const auto onDay = CMultipleTrade::ReadTrades(kClient, Day(2021, 6, 30));
    ASSERT_EQ(onDay.size(), 2u);
    EXPECT_EQ(onDay[0].GetMultipleTradeId(), 2);
    EXPECT_EQ(onDay[1].GetMultipleTradeId(), 5);

    // Storing a trade again replaces it.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(2, "Haulage and storage", Day(2019, 1, 1), 0)));
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient, Day(2019, 6, 1))[1].GetName(), "Haulage and storage");
}

TEST_F(BusinessObjectsTest, TradingLossesAreKeptPerPeriodCTAPAndTrade) {
    CCorpTradingLosses fresh(kClient, 1001, 2, 7);
    EXPECT_EQ(fresh.GetBroughtForward(), 0);
    EXPECT_FALSE(fresh.GetAmountToCarryForwardOverridden());

    CCorpTradingLosses losses(kClient, 1001, 2, 7);
    losses.SetBroughtForward(1500);
    losses.SetBroughtForwardPre2017(1000);
    losses.SetBroughtForwardPost2017(500);
    losses.SetTradingProfitLoss(-800);
    losses.SetSurrenderedToGroup(100);
    losses.SetLessUtilizedAgainstTotalProfits(50);
    ASSERT_TRUE(losses.Save());

    const CCorpTradingLosses again(kClient, 1001, 2, 7);
    EXPECT_EQ(again.GetBroughtForward(), 1500);
    EXPECT_EQ(again.GetBroughtForwardPre2017(), 1000);
    EXPECT_EQ(again.GetBroughtForwardPost2017(), 500);
    EXPECT_EQ(again.GetTradingProfitLoss(), -800);
    EXPECT_EQ(again.GetSurrenderedToGroup(), 100);
    EXPECT_EQ(again.GetLessUtilizedAgainstTotalProfits(), 50);
    // Another CTAP, trade or period is another object.
    EXPECT_EQ(CCorpTradingLosses(kClient, 1001, 1, 7).GetBroughtForward(), 0);
    EXPECT_EQ(CCorpTradingLosses(kClient, 1001, 2, 8).GetBroughtForward(), 0);
    EXPECT_EQ(CCorpTradingLosses(kClient, 1002, 2, 7).GetBroughtForward(), 0);
}

struct CarryCase {
    const char* name;
    long start, end;
    double bfPre, bfPost, result, used;
    double cf, cfPre, cfPost;
};

TEST_F(BusinessObjectsTest, TheAmountToCarryForwardFollowsTheLossesRules) {
    const CarryCase cases[] = {
        // Wholly before 1 April 2017: the CTAP's loss joins the earlier losses.
        {"before the reform", Day(2015, 1, 1), Day(2015, 12, 31), 1000, 0, -400, 0, 1400, 1400, 0},
        // Wholly after it: the loss is a later loss; a profit uses the earlier losses first.
        {"after the reform, a loss", Day(2019, 1, 1), Day(2019, 12, 31), 1000, 300, -400, 0, 1700, 1000, 700},
        {"after the reform, a profit", Day(2019, 1, 1), Day(2019, 12, 31), 1000, 300, 1200, 1200, 100, 0, 100},
        // Straddling it: the loss is shared by days (90 of 365 days fall before 1 April 2017).
        {"straddling", Day(2017, 1, 1), Day(2017, 12, 31), 0, 0, -3650, 0, 3650, 900, 2750},
        // Using more than was brought forward leaves nothing, never a negative amount.
        {"over-used", Day(2019, 1, 1), Day(2019, 12, 31), 100, 0, 500, 900, 0, 0, 0},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCorpTradingLosses l(kClient, 1, 1, 0);
        l.SetBroughtForwardPre2017(c.bfPre);
        l.SetBroughtForwardPost2017(c.bfPost);
        l.SetBroughtForward(c.bfPre + c.bfPost);
        l.SetTradingProfitLoss(c.result);
        l.SetUtilisedAgainstTradingProfit(c.used);
        l.CalculateAmountToCarryForward(c.start, c.end);
        EXPECT_NEAR(l.GetAmountToCarryForward(), c.cf, 1e-9);
        EXPECT_NEAR(l.GetAmountToCarryForwardPre2017(), c.cfPre, 1e-9);
        EXPECT_NEAR(l.GetAmountToCarryForwardPost2017(), c.cfPost, 1e-9);
    }
}

TEST_F(BusinessObjectsTest, ReliefsTakenFromTheLossAreNotCarriedForwardAndAnOverrideStays) {
    CCorpTradingLosses l(kClient, 1, 1, 0);
    l.SetTradingProfitLoss(-1000);
    l.SetLessUtilisedAgainstOtherMultipleTradesIncome(200);
    l.SetLessUtilizedAgainstTotalProfits(300);
    l.SetSurrenderedToGroup(100);
    l.CalculateAmountToCarryForward(Day(2020, 1, 1), Day(2020, 12, 31));
    EXPECT_DOUBLE_EQ(l.GetAmountToCarryForward(), 400);

    l.SetAmountToCarryForwardOverride(250, 50, 200);
    l.CalculateAmountToCarryForward(Day(2020, 1, 1), Day(2020, 12, 31));
    EXPECT_DOUBLE_EQ(l.GetAmountToCarryForward(), 250);
    ASSERT_TRUE(l.Save());
    const CCorpTradingLosses stored(kClient, 1, 1, 0);
    EXPECT_TRUE(stored.GetAmountToCarryForwardOverridden());
    EXPECT_DOUBLE_EQ(stored.GetAmountToCarryForwardPre2017(), 50);
    EXPECT_DOUBLE_EQ(stored.GetAmountToCarryForwardPost2017(), 200);
}

// The record of a file as the file holds it, read past the objects: its figure at `offset`; -1 without a record.
double OnFile(const char* file, int recordLength, std::uint32_t period, int offset) {
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, recordLength, 16, GetDBPath(), file, owner, kBtModeReadOnly, "test", __LINE__, 0) != kBsOk)
        return -1;
    const std::uint32_t key[4] = {kClient.client_no, period, 1, 7};
    std::memcpy(fcb->key, key, sizeof key);
    double v = -1;
    if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk) std::memcpy(&v, fcb->rec + offset, 8);
    _btclose(&fcb, "test", __LINE__, 0);
    return v;
}

TEST_F(BusinessObjectsTest, RecordsStoredWhileAHoldLivesAreReadFromItAndWrittenWhenTheOutermostStores) {
    CCorpTradingLosses first(kClient, 5, 1, 7);
    first.SetBroughtForward(100);
    ASSERT_TRUE(first.Save());
    const auto broughtForward = [] { return OnFile(kCorpTradingLossesFile, kCorpTradingLossesRecordLength, 5, 16); };
    const auto carriedBack = [] {
        return OnFile(kCorpTradingLossesReliefsFile, kCorpTradingLossesReliefsRecordLength, 5, 24);
    };
    {
        CCorpTradingLossesHold outer;
        {
            CCorpTradingLossesHold inner;
            for (double figure : {200.0, 300.0}) {
                CCorpTradingLosses l(kClient, 5, 1, 7);
                l.SetBroughtForward(figure);
                l.SetLossCarriedBack(30);
                ASSERT_TRUE(l.Save());
                const CCorpTradingLosses kept(kClient, 5, 1, 7);
                EXPECT_EQ(kept.GetBroughtForward(), figure);
                EXPECT_EQ(kept.GetLossCarriedBack(), 30);
            }
            // A record of another period is not the kept one.
            EXPECT_EQ(CCorpTradingLosses(kClient, 6, 1, 7).GetBroughtForward(), 0);
            EXPECT_TRUE(inner.Store());
        }
        // The inner hold's Store writes nothing: the file holds the record from before.
        EXPECT_EQ(broughtForward(), 100);
        EXPECT_EQ(carriedBack(), -1);
        EXPECT_EQ(CCorpTradingLosses(kClient, 5, 1, 7).GetBroughtForward(), 300);
        EXPECT_TRUE(outer.Store());
    }
    // The outermost writes the record it ends with, the reliefs' with it.
    EXPECT_EQ(broughtForward(), 300);
    EXPECT_EQ(carriedBack(), 30);
    const CCorpTradingLosses stored(kClient, 5, 1, 7);
    EXPECT_EQ(stored.GetBroughtForward(), 300);
    EXPECT_EQ(stored.GetLossCarriedBack(), 30);
    // Once stored, a Save writes at once again.
    CCorpTradingLosses after(kClient, 5, 1, 7);
    after.SetBroughtForward(400);
    ASSERT_TRUE(after.Save());
    EXPECT_EQ(broughtForward(), 400);
    // A write batch inside a hold takes the saves made in it, with what was kept of the record: rolled back, they are
    // gone with it.
    {
        CCorpTradingLossesHold hold;
        CCorpTradingLosses kept(kClient, 5, 1, 7);
        kept.SetBroughtForward(450);
        ASSERT_TRUE(kept.Save());
        ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
        CCorpTradingLosses batched(kClient, 5, 1, 7);
        EXPECT_EQ(batched.GetBroughtForward(), 450);
        batched.SetBroughtForward(500);
        ASSERT_TRUE(batched.Save());
        EXPECT_EQ(broughtForward(), 500);
        EXPECT_EQ(recordstore::EndWriteBatch(false), kBsOk);
        EXPECT_TRUE(hold.Store());
    }
    EXPECT_EQ(broughtForward(), 400);
    EXPECT_EQ(CCorpTradingLosses(kClient, 5, 1, 7).GetBroughtForward(), 400);
}

}  // namespace
