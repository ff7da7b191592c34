// Excess charges surrendered as group relief: the record, the group-relief surrender limit, and the screen whose
// check refuses a surrender beyond the lesser of the limit and the charges without storing anything until OK.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "records/client/ExcessChargesSection.h"
#include "records/pages/losses/ExcessChargesDataAccess.h"
#include "screens/pages/losses/ExcessChargesUI.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class ExcessCharges : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    bool Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "excess.key");
        ua::ScopedAgent scoped(agent_);
        g_CurrentCTAPCode = 6;
        g_LastPageCTAPCode = 0;
        return EditExcessChargesGroupRelief(6);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }

    // The four stored amounts of record 97; false when there is none.
    static bool Stored(double* amounts) {
        const FAC_ROW rows[] = {{4400, 8, kFacNumber, &amounts[0]},
                                {4401, 8, kFacNumber, &amounts[1]},
                                {4402, 8, kFacNumber, &amounts[2]},
                                {4403, 8, kFacNumber, &amounts[3]},
                                {}};
        return Get(97, 6, rows);
    }

    ua::ScriptAgent agent_;
};

TEST_F(ExcessCharges, SurrenderLimitIsWhatMayBeSurrenderedBeyondTheGrossProfits) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->non_trade_charges = -300;  // charges, taken as positive
    Result(1)->sch_a_net = -50;           // a property business loss
    double incurred = 25;
    const FAC_ROW expenses[] = {{5201, 8, kFacNumber, &incurred}, {}};
    Put(202, 6, expenses);
    EXPECT_DOUBLE_EQ(ChargesOfCTAP(6), 300);
    EXPECT_DOUBLE_EQ(GetGroupReliefSurrenderLimit(6), 375);
    // Gross profits at least as large leave no limit.
    ReadIncome(6);
    Return(6).income.a.TradingProfits = 5000;  // as the income section holds it
    EXPECT_DOUBLE_EQ(GetGroupReliefSurrenderLimit(6), 0) << "trading profits count among the gross profits";
}

TEST_F(ExcessCharges, OKStoresOnlyTheSurrenderAndReadsItBack) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->non_trade_charges = -300;
    ASSERT_TRUE(Run("expect form Excess charges\n"
                    "expect field Total charges = 300.00\n"
                    "set Group Surrender = 120.40\n"
                    "ok\n"))
        << Failure();
    EXPECT_TRUE(Boxes().empty());
    double amounts[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(Stored(amounts));
    EXPECT_DOUBLE_EQ(amounts[0], 0);
    EXPECT_DOUBLE_EQ(amounts[1], 0);
    EXPECT_DOUBLE_EQ(amounts[2], 120.40);
    EXPECT_DOUBLE_EQ(amounts[3], 0);
    EXPECT_EQ(g_LastPageCTAPCode, 6);
    ReadExcessCharges(6);
    EXPECT_DOUBLE_EQ(ExcessChargesSurrendered(Return(6)), 120.40);
}

TEST_F(ExcessCharges, NoChargesOrNoLimitRefusesAnySurrender) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    struct Case {
        double charges, property;
    } cases[] = {{0, -500}, {-300, 1000}};  // no charges; a trading profit covers everything (limit 0)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charges);
        Result(1)->non_trade_charges = c.charges;
        Result(1)->sch_a_net = c.property < 0 ? c.property : 0;
        ReadIncome(6);
        Return(6).income.a.TradingProfits = c.property > 0 ? c.property : 0;
        // Leaving the field on OK refuses the amount; the 0 left on the screen is what OK stores.
        ASSERT_TRUE(Run("set Group Surrender = 10\nok\n")) << Failure();
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("No group relief can be surrendered"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("Warning"), std::string::npos) << boxes[0];
        double amounts[4] = {};
        EXPECT_FALSE(Stored(amounts)) << "an empty record is never created";
    }
}

TEST_F(ExcessCharges, TheCapIsTheLesserOfLimitAndChargesToThePenny) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->non_trade_charges = -100.55;
    agent_ = ua::ScriptAgent::FromText("", "none.key");
    ua::ScopedAgent scoped(agent_);
    EXPECT_TRUE(CheckExcessChargesSurrender(6, 100.55, nullptr, kExcessChargesSurrender));
    EXPECT_FALSE(CheckExcessChargesSurrender(6, 100.56, nullptr, kExcessChargesSurrender));
    EXPECT_TRUE(CheckExcessChargesSurrender(6, 0, nullptr, kExcessChargesSurrender)) << "0 is never checked";
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Group relief cannot exceed \u00a3100.55"), std::string::npos) << boxes[0];
}

TEST_F(ExcessCharges, ARefusedAmountIsNeverStoredByTheCheckNorByCancel) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double stored[4] = {7, 0, 25, 0};
    const FAC_ROW rows[] = {{4400, 8, kFacNumber, &stored[0]}, {4402, 8, kFacNumber, &stored[2]}, {}};
    Put(97, 6, rows);
    Result(1)->non_trade_charges = -50;
    double checked[4] = {-1, -1, -1, -1};
    {
        agent_ = ua::ScriptAgent::FromText("", "none.key");
        ua::ScopedAgent scoped(agent_);
        EXPECT_FALSE(CheckExcessChargesSurrender(6, 500, nullptr, kExcessChargesSurrender));
        // The check recomputes the CTAP (whose group relief write-back keeps the record): never the amount checked.
        ASSERT_TRUE(Stored(checked));
        EXPECT_NE(checked[2], 500);
        EXPECT_DOUBLE_EQ(checked[0], 7);
    }
    ASSERT_FALSE(Run("set Group Surrender = 500\ncancel\n")) << Failure();
    double after[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(Stored(after));
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(after[i], checked[i]) << "field " << i;
}

TEST_F(ExcessCharges, GroupReliefWriteBackKeepsTheRecordsOtherAmounts) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double stranger = 7;
    const FAC_ROW rows[] = {{4401, 8, kFacNumber, &stranger}, {}};
    Put(97, 6, rows);
    const double surrendered = 80;
    std::memcpy(Return(6).excess_charges.data + kExcessChargesSurrendered, &surrendered, sizeof surrendered);
    ASSERT_EQ(SaveExcessChargesGroupRelief(6), 1);
    double amounts[4] = {};
    ASSERT_TRUE(Stored(amounts));
    EXPECT_DOUBLE_EQ(amounts[1], 7);
    EXPECT_DOUBLE_EQ(amounts[2], 80);
}

// The property losses surrender check with the CTAP's own figures: the real limit and the losses available.
TEST_F(ExcessCharges, PropertyLossSurrenderUsesTheCTAPsLimitAndAvailableLosses) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->sch_a_net = -40;           // the limit: 40 (no other figures)
    Result(1)->property_expenses = 60;    // 60 available on the losses page
    agent_ = ua::ScriptAgent::FromText("", "none.key");
    ua::ScopedAgent scoped(agent_);
    EXPECT_FALSE(CheckPropertyLossSurrenderForCTAP(6, 50, nullptr, 1));
    EXPECT_TRUE(CheckPropertyLossSurrenderForCTAP(6, 40, nullptr, 1));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Group relief cannot exceed \u00a340.00"), std::string::npos) << boxes[0];
}

}  // namespace
