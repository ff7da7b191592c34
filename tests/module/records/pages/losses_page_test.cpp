// The losses, deficits and excess amounts page: the figures its reader works out, what its writer stores, the
// screen driven by keying scripts (both editions, the Northern Ireland checks) and the printed boxes.
#include "issue_pages_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outputs/ct600/LossesBoxes.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "records/pages/losses/LossesDataAccess.h"
#include "screens/pages/losses/LossesUI.h"
#include "records/pages/losses/ManagementExpenses.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class LossesPage : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    const CT600Losses& Read(std::int32_t code) {
        EXPECT_EQ(ReadLosses(code), 1);
        return Return(code).losses;
    }
    // Runs the screen of the first CTAP under the script; the screen's answer.
    bool Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "losses.key");
        ua::ScopedAgent scoped(agent_);
        return EditLosses(CTAPNo_1, 0);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }

    ua::ScriptAgent agent_;
};

TEST_F(LossesPage, TradingLossesArisingAndAvailableForSurrender) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    struct Case {
        double result, carriedBack, arising, available;
    } cases[] = {
        {-1000, 200, 1000, 800},  // a loss with part of it carried back
        {2500, 0, 0, 0},          // a profit: nothing arises
        {-300, 500, 300, 0},      // carried back beyond the loss: nothing left, never negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Result(1)->sch_d_case1 = c.result;
        Result(1)->losses_claimed_b = c.carriedBack;
        const CT600Losses& l = Read(6);
        EXPECT_DOUBLE_EQ(l.TradingLossesCaseIArising, c.arising);
        EXPECT_DOUBLE_EQ(l.TradingLossesCaseIMaxAvail, c.available);
    }
}

// Suppressing the trade computation is a choice of what the printed computation shows: the trading loss stands.
TEST_F(LossesPage, SuppressingTheTradeComputationKeepsTheTradingLoss) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->sch_d_case1 = -1000;
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no,
                                            g_CTaxCurrency.account_period->GetPeriodRecNo(), 0);
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    const CT600Losses& l = Read(6);
    EXPECT_DOUBLE_EQ(l.TradingLossesCaseIArising, 1000);
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, -1000) << "the result record's trading figure is kept";
}

TEST_F(LossesPage, PropertyLossesAndExcessDonationsLessWhatTheDeductionsPageUsed) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->rents = 1000;
    Result(1)->property_expenses = 1400;
    Result(1)->property_allowances = 200;
    Result(1)->property_charges = 100;  // 1000 - 1400 - 200 + 100 = -500
    Result(1)->non_trade_charges = -700;
    Return(6).deductions_and_reliefs.ScheduleALosses = 300;
    Return(6).deductions_and_reliefs.QualifyingDonations = 250;
    const CT600Losses& l = Read(6);
    EXPECT_DOUBLE_EQ(l.ScheduleALossesArising, 500);
    EXPECT_DOUBLE_EQ(l.ScheduleALossesMaxAvail, 200);
    EXPECT_DOUBLE_EQ(l.ExcessChargesMaxAvail, 450) << "charges taken as a positive amount";
}

// The excess charges a company may surrender as group relief are its charges beyond its profits: those the trading
// income took are relieved as much as those the deductions set against the total profits. Each case by hand:
// trading and other charges arising, less the period's trading charges the trading income took (those brought
// forward it took first are a loss of the trade, not charges of the period), less the charges the deductions took.
struct ExcessChargesCase {
    const char* name;
    int year;
    double trade, other, broughtForward, usedByTrade, setAgainstProfits, excess;
};

void PrintTo(const ExcessChargesCase& c, std::ostream* os) { *os << c.name; }

class LossesPageExcessCharges : public LossesPage, public ::testing::WithParamInterface<ExcessChargesCase> {};

TEST_P(LossesPageExcessCharges, AreThoseBeyondWhatTheTradingIncomeAndTheDeductionsTook) {
    const ExcessChargesCase& c = GetParam();
    LoadCTAPs(Day(c.year, 1, 1), Day(c.year, 12, 31), {1.0});
    Result(1)->trade_charges = c.trade;
    Result(1)->non_trade_charges = c.other;
    Result(1)->trade_charges_bf = c.broughtForward;
    Result(1)->trade_charges_used = c.usedByTrade;
    Return(6).deductions_and_reliefs.QualifyingDonations = c.setAgainstProfits;
    EXPECT_DOUBLE_EQ(Read(6).ExcessChargesMaxAvail, c.excess);
}

INSTANTIATE_TEST_SUITE_P(
    OldAndRecentYears, LossesPageExcessCharges,
    ::testing::Values(
        // 3,000 + 45,000 of charges, 3,000 taken by the trading income, 37,000 by the deductions: 8,000 over.
        ExcessChargesCase{"OtherChargesBeyondTheProfits", 2004, 3000, 45000, 0, 3000, 37000, 8000},
        // 20,000 of trading charges, 10,000 taken by the trading income and 10,000 by the deductions: none over.
        ExcessChargesCase{"TradingChargesAllRelieved", 2004, 20000, 0, 0, 10000, 10000, 0},
        // 5,000 brought forward and 5,000 of the period's taken by the trading income, none by the deductions:
        // 20,000 - 5,000 = 15,000 of the period's over (what the period carries forward).
        ExcessChargesCase{"BroughtForwardTakenFirst", 2004, 20000, 0, 5000, 10000, 0, 15000},
        // A recent year: 8,000 of trading charges all taken, 2,000 of donations of which 1,200 deducted: 800 over.
        ExcessChargesCase{"RecentYear", 2023, 8000, 2000, 0, 8000, 1200, 800}),
    [](const ::testing::TestParamInfo<ExcessChargesCase>& i) { return std::string(i.param.name); });

TEST_F(LossesPage, ManagementExpensesArisingAndAvailable) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double incurred = 100, bf = 50;
    const FAC_ROW stored[] = {{5201, 8, kFacNumber, &incurred}, {5200, 8, kFacNumber, &bf}, {}};
    Put(202, 6, stored);
    struct Case {
        double deducted, arising, available;
    } cases[] = {{120, 30, 30}, {20, 130, 100}, {200, -50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deducted);
        Return(6).deductions_and_reliefs.ManagementExpenses = c.deducted;
        const CT600Losses& l = Read(6);
        EXPECT_DOUBLE_EQ(l.ExcessManagementExpensesArising, c.arising) << "850 is not floored";
        EXPECT_DOUBLE_EQ(l.ExcessManagementExpensesMaxAvail, c.available);
    }
    // An overridden utilisation counts in place of the deductions page's figure.
    Return(6).management_expenses.loaded = 0;
    double overridden = 1, override = 10;
    const FAC_ROW flag[] = {{5205, 1, kFacNumber, &overridden}, {5204, 8, kFacNumber, &override}, {}};
    std::uint8_t one = 1;
    const FAC_ROW flagByte[] = {{5205, 1, kFacNumber, &one}, {5204, 8, kFacNumber, &override}, {}};
    static_cast<void>(flag);
    Put(202, 6, flagByte);
    Return(6).deductions_and_reliefs.ManagementExpenses = 120;
    EXPECT_DOUBLE_EQ(Read(6).ExcessManagementExpensesArising, 140);
}

TEST_F(LossesPage, WriterStoresTheKeyedFiguresAndNeverTheCapitalOrOverseasPropertyLosses) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // An empty page creates no record.
    ASSERT_EQ(WriteLosses(6), 1);
    EXPECT_FALSE(Get(71, 6, LossesFieldTable()));

    CT600Losses& l = Return(6).losses;
    ASSERT_EQ(ReadLosses(6), 1);
    l.NonTradingLossesOnIntangiableFixedAssetsArising = 75;
    l.ExcessInterestDistributionsArising = 12.5;
    l.NIGroupReliefNILossesAgainstNI = 40;
    l.CapitalLossesArising = 900;
    l.OverseasPropertyBusinessLossesCaseVArising = 60;
    ASSERT_EQ(WriteLosses(6), 1);
    EXPECT_EQ(l.loaded, 0);
    double capital = -1, overseas = -1, intangibles = 0, interest = 0, ni = 0;
    const FAC_ROW fields[] = {{2100, 8, kFacNumber, &capital},     {2103, 8, kFacNumber, &overseas},
                              {2113, 8, kFacNumber, &intangibles}, {2106, 8, kFacNumber, &interest},
                              {2116, 8, kFacNumber, &ni},          {}};
    ASSERT_TRUE(Get(71, 6, fields));
    EXPECT_DOUBLE_EQ(capital, 0);
    EXPECT_DOUBLE_EQ(overseas, 0);
    EXPECT_DOUBLE_EQ(intangibles, 75);
    EXPECT_DOUBLE_EQ(interest, 12.5);
    EXPECT_DOUBLE_EQ(ni, 40);

    // Read back: the keyed figures return, the worked-out ones are worked out again.
    l = CT600Losses{};
    ReadLosses(6);
    EXPECT_DOUBLE_EQ(l.NonTradingLossesOnIntangiableFixedAssetsArising, 75);
    EXPECT_DOUBLE_EQ(l.NIGroupReliefNILossesAgainstNI, 40);
    EXPECT_DOUBLE_EQ(l.OverseasPropertyBusinessLossesCaseVArising, 0);

    // Clearing every keyed figure deletes the record.
    l.NonTradingLossesOnIntangiableFixedAssetsArising = 0;
    l.ExcessInterestDistributionsArising = 0;
    l.NIGroupReliefNILossesAgainstNI = 0;
    l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail = 0;
    ASSERT_EQ(WriteLosses(6), 1);
    EXPECT_FALSE(Get(71, 6, LossesFieldTable()));
}

// The intangible fixed-assets record of a one-CTAP period from `start` to `end`, after the page read with 100 of
// non-trading intangible losses arising, 30 of them brought forward: the parts incurred before and after the reform.
class LossesPageIntangibles : public LossesPage {
protected:
    void Check(long start, long end, double pre, double post) {
        LoadCTAPs(start, end, {1.0});
        double arising = 100, bf = 30;
        const FAC_ROW page[] = {{2113, 8, kFacNumber, &arising}, {}};
        const FAC_ROW intangibles[] = {{6934, 8, kFacNumber, &bf}, {}};
        Put(71, 6, page);
        Put(234, 6, intangibles);
        ReadLosses(6);
        double storedPre = -1, storedPost = -1, keptBf = 0;
        const FAC_ROW stored[] = {{6950, 8, kFacNumber, &storedPre}, {6951, 8, kFacNumber, &storedPost},
                                  {6934, 8, kFacNumber, &keptBf}, {}};
        ASSERT_TRUE(Get(234, 6, stored));
        EXPECT_DOUBLE_EQ(storedPre, pre);
        EXPECT_DOUBLE_EQ(storedPost, post);
        EXPECT_DOUBLE_EQ(keptBf, 30) << "the record's other fields stay";
        EXPECT_DOUBLE_EQ(Return(6).losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail, 70);
    }
};
TEST_F(LossesPageIntangibles, BeforeTheReformTheLossesIncurredAreTheEarlierPart) {
    Check(Day(2016, 1, 1), Day(2016, 12, 31), 70, 0);
}
TEST_F(LossesPageIntangibles, StraddlingTheReformTheyAreTheEarlierPart) {
    Check(Day(2017, 1, 1), Day(2017, 12, 31), 70, 0);
}
TEST_F(LossesPageIntangibles, AfterTheReformTheyAreTheLaterPart) { Check(Day(2021, 1, 1), Day(2021, 12, 31), 0, 70); }

TEST_F(LossesPage, ScreenShowsTheWorkedOutFiguresAndStoresTheCapitalLossesOnOK) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->sch_d_case1 = -1000;
    Result(1)->losses_claimed_b = 200;
    ASSERT_TRUE(Run("expect form Losses, Deficits and Excess Amounts\n"
                    "expect field 11121 = 1,000.00\n"
                    "expect field 11164 = 800.00\n"
                    "set 11115 = 2,500\n"
                    "ok\n"))
        << Failure();
    EXPECT_DOUBLE_EQ(Result(1)->capital_loss_for_period, 2500);
    EXPECT_DOUBLE_EQ(Return(6).losses.CapitalLossesArising, 2500);
    EXPECT_EQ(g_LastPageCTAPCode, 6);
}

TEST_F(LossesPage, CancelStoresNothing) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    EXPECT_FALSE(Run("set 11115 = 2,500\nset 11250 = 40\ncancel\n")) << Failure();
    EXPECT_DOUBLE_EQ(Result(1)->capital_loss_for_period, 0);
    EXPECT_FALSE(Get(71, 6, LossesFieldTable()));
}

// The earlier edition keys the interest distributions and has no Northern Ireland boxes; the third edition the
// other way round.
TEST_F(LossesPage, EarlierEditionKeysInterestDistributionsOnly) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    EXPECT_TRUE(Run("set 11176 = 12.50\nok\n")) << Failure();
    EXPECT_DOUBLE_EQ(Return(6).losses.ExcessInterestDistributionsArising, 12.5);
    EXPECT_FALSE(Run("set 1089 = 5\nok\n"));
    EXPECT_NE(Failure().find("1089"), std::string::npos) << Failure();
}
TEST_F(LossesPage, ThirdEditionHasNoInterestDistributions) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    EXPECT_FALSE(Run("set 11176 = 12.50\nok\n"));
    EXPECT_NE(Failure().find("11176"), std::string::npos) << Failure();
}

TEST_F(LossesPage, NorthernIrelandAmountsNeedGroupReliefClaimed) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ASSERT_FALSE(Run("set 1089 = 100\n"
                     "set 1091 = 0\n"
                     "expect field 1089 = 0.00\n"
                     "cancel\n"))
        << Failure();
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Please ensure that group relief (Box 310) has been claimed prior to completing "
                            "'Northern Ireland information' (Boxes 856 - 858)"),
              std::string::npos)
        << boxes[0];
}

// The same figure confirmed with OK straight away, its field never left, meets the same check: the reminder, the
// figure cleared, the page kept open; OK then stores no Northern Ireland amount.
TEST_F(LossesPage, NorthernIrelandAmountsConfirmedWithOkStraightAwayNeedGroupReliefClaimed) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    for (const char* field : {"1089", "1091", "1094"}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(Run(std::string("set ") + field + " = 100\nok\nanswer OK\nexpect field " + field +
                        " = 0.00\nok\n"))
            << Failure();
        const std::vector<std::string> boxes = Boxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes[0].find("Please ensure that group relief (Box 310) has been claimed"), std::string::npos)
            << boxes[0];
        double stored[3] = {-1, -1, -1};
        const FAC_ROW fields[] = {{2115, 8, kFacNumber, &stored[0]},
                                  {2116, 8, kFacNumber, &stored[1]},
                                  {2117, 8, kFacNumber, &stored[2]},
                                  {}};
        static_cast<void>(Get(71, 6, fields));  // a record left without a figure is not kept: all read as 0
        for (double v : stored) EXPECT_DOUBLE_EQ(v, 0);
    }
}

TEST_F(LossesPage, ConfirmingNorthernIrelandAmountsAsksToContinue) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // The reminder needs no group relief claimed; a claim keeps the amount on the screen.
    double claimed = 500;
    std::memcpy(Return(6).group_relief_claimed.data, &claimed, sizeof claimed);
    ASSERT_TRUE(Run("set 1089 = 100\n"
                    "ok\n"
                    "answer cAncel\n"
                    "expect field 1089 = 100.00\n"
                    "ok\n"
                    "answer Continue\n"))
        << Failure();
    double stored = 0;
    const FAC_ROW fields[] = {{2115, 8, kFacNumber, &stored}, {}};
    ASSERT_TRUE(Get(71, 6, fields));
    EXPECT_DOUBLE_EQ(stored, 100);
}

TEST_F(LossesPage, ShortReturnPrintsThreeBoxesAndTheDetailedOneEverything) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    CT600Losses& l = Return(6).losses;
    l.TradingLossesCaseIArising = 1000;
    l.ScheduleALossesArising = 500;
    l.CapitalLossesArising = 250;
    l.LossesCaseVArising = 40;
    l.TradingLossesCaseIMaxAvail = 800;

    // A layout of the seventeen boxes, fetched in the fetcher's order.
    const long ids[kLossesBoxCount] = {996,  997,  998,  999,  9100, 9101, 9102, 9103, 9104,
                                       9105, 9106, 9107, 9108, 9109, 9110, 9172, 9173};
    const std::string path = ::testing::TempDir() + "/losses_boxes.layout";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "layout losses-test\n");
        for (int i = 0; i < kLossesBoxCount; ++i) std::fprintf(f, "box %ld 1 10 %d 14\n", ids[i], 10 + i);
        std::fclose(f);
    }
    const int layout = taxi_loadlayout(path.c_str(), 0);
    ASSERT_GT(layout, 0);
    TAXI_BOXDATA boxes[kLossesBoxCount];
    for (int i = 0; i < kLossesBoxCount; ++i) ASSERT_EQ(taxi_getbox(layout, ids[i], 0, &boxes[i]), 0);
    auto text = [&](int box) { return taxi_boxtext(layout, ids[LossesBoxSlot(box)]); };

    auto setDetailed = [&](std::uint32_t word) { std::memcpy(Return(6).lead, &word, sizeof word); };
    setDetailed(0);
    ASSERT_TRUE(FillLossesBoxes(boxes, 0));
    EXPECT_EQ(text(96), "1000.00");
    EXPECT_EQ(text(101), "500.00");
    EXPECT_EQ(text(105), "250.00");
    for (int box : {97, 98, 99, 104, 108, 172})
        EXPECT_FALSE(taxi_boxwritten(layout, ids[LossesBoxSlot(box)])) << box << ": the short return prints three";

    taxi_clearboxes(layout);
    setDetailed(1);
    ASSERT_TRUE(FillLossesBoxes(boxes, 0));
    EXPECT_EQ(text(104), "40.00");
    EXPECT_EQ(text(97), "800.00");
    EXPECT_EQ(text(109), "0.00");
    taxi_freelayout(layout);
    std::remove(path.c_str());
}

}  // namespace
