// The "Schedule D case III" screen driven by keying scripts: its checks on group relief, carry-backs and the
// trading loss set against interest, the deficit carried forward kept up to date, and what OK and Cancel store.
#include "issue_pages_fixture.h"

#include "bustaxaccounts/PostingsHelper.h"

#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "screens/pages/losses/ScheduleDIIIUI.h"
#include "records/pages/losses/TradingLosses.h"
#include "useragent/agents.h"
#include "winctl/window.h"
#include "../../../recordstore/read_only_handle.h"

namespace {

// Plays a keying script against EditScheduleDIII and checks the boxes shown, the answer and the
// stored records. A test loads the CTAPs and sets the period's result before Run, since the
// screen's limits come from those figures; Run then points the CTAP globals at the code. The agent
// stays a member, so its failure and transcript can be read after the screen has closed. A figure
// is checked when the script leaves its field, which happens at the next set.
class ScheduleDIIIScreen : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Runs the screen of the CTAP under the script; the screen's answer.
    bool Run(std::int32_t code, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "sdiii.key");
        ua::ScopedAgent scoped(agent_);
        g_CurrentCTAPCode = code;
        g_ComputeCTAPCode = code;
        // Reset so that a later value of 6 can only have been set by the screen.
        g_LastPageCTAPCode = 0;
        return EditScheduleDIII(code);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }

    ua::ScriptAgent agent_;
};

TEST_F(ScheduleDIIIScreen, GroupReliefWithoutALossIsRefusedAndOKStoresTheFigures) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->loan_relationships = 500;  // a profit of the period
    ASSERT_TRUE(Run(6,
                    "expect form Schedule D case III\n"
                    "set Group Relief = 100\n"
                    "set Brought Back = 300\n"
                    "set Carried Back = 50\n"
                    "expect field Group Relief = 0\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    const std::vector<std::string> boxes = Boxes();
    // One box for three keyed figures: the group relief is refused and set back to zero, while the
    // 300 and the 50 are accepted although the period has a profit.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Warning"), std::string::npos);
    EXPECT_NE(boxes[0].find("You can not have group relief when there is no loss"), std::string::npos);
    EXPECT_EQ(g_LastPageCTAPCode, 6);

    // The -1 tells a stored zero from a field that was not read.
    double broughtBack = 0, carriedBack = 0, groupRelief = -1;
    const FAC_ROW rows[] = {{3201, 8, kFacNumber, &broughtBack},
                            {3203, 8, kFacNumber, &carriedBack},
                            {3205, 8, kFacNumber, &groupRelief},
                            {}};
    ASSERT_TRUE(Get(86, 6, rows));
    EXPECT_DOUBLE_EQ(broughtBack, 300);
    EXPECT_DOUBLE_EQ(carriedBack, 50);
    EXPECT_DOUBLE_EQ(groupRelief, 0);
}

TEST_F(ScheduleDIIIScreen, TheLossSetAgainstInterestStaysWithinBothLimitsAndReachesTheTradingLosses) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->loan_relationships = 500;  // interest profits: the second limit
    Result(1)->trading_losses_bf = 1000;  // losses available: the first limit
    // 600 is within the losses of 1000 but above the interest of 500, so the first ok is refused
    // and the screen stays open. 400 is within both limits, and the second ok stores it.
    ASSERT_TRUE(Run(6,
                    "set Sch DI loss set against interest = 600\n"
                    "ok\n"
                    "answer OK\n"
                    "set Sch DI loss set against interest = 400\n"
                    "ok\n"))
        << Failure();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Amount cannot exceed \u00a31000.00 and \u00a3500.00"), std::string::npos) << boxes[0];

    double interest = 0, trading = 0;
    const FAC_ROW deficits[] = {{3204, 8, kFacNumber, &interest}, {}};
    const FAC_ROW losses[] = {{5100, 8, kFacNumber, &trading}, {}};
    ASSERT_TRUE(Get(86, 6, deficits));
    // The figure is stored on two pages, 86 for the deficits and 201 for the trading losses, and
    // the two must agree.
    ASSERT_TRUE(Get(201, 6, losses));
    EXPECT_DOUBLE_EQ(interest, 400);
    EXPECT_DOUBLE_EQ(trading, 400);
}

TEST_F(ScheduleDIIIScreen, WithPostingsTheDeficitCarriedForwardFollowsWhatIsKeyedAndCancelStoresNothing) {
    LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ASSERT_TRUE(CPostingsHelper::FindPostings(&g_CTaxCurrency));
    Result(1)->loan_relationships = -2000;  // a deficit of the period
    // The expected figures run one step behind the keying, as an amount counts once its field is
    // left. From the deficit of 2000: less 1000 brought back is 1000; less 100 carried back is
    // 900; the refused 2500 changes nothing; less 500 group relief is 400; with 150 carried back
    // in place of 100 it is 350.
    EXPECT_FALSE(Run(6,
                     "expect field Carried Forward = 0\n"
                     "set Brought Back = 1000\n"
                     "set Carried Back = 100\n"  // leaves Brought Back
                     "expect field Carried Forward = 1000\n"
                     "set Group Relief = 2500\n"  // leaves Carried Back
                     "expect field Carried Forward = 900\n"
                     "set Brought Forward = -20\n"  // leaves Group Relief: beyond the deficit
                     "expect field Group Relief = 0\n"
                     "set Group Relief = 500\n"  // leaves Brought Forward: negative
                     "expect field Brought Forward = 0\n"
                     "set Carried Back = 150\n"  // leaves Group Relief, within the deficit
                     "expect field Carried Forward = 400\n"
                     "set Brought Back = 1000\n"  // leaves Carried Back
                     "expect field Carried Forward = 350\n"
                     "cancel\n"
                     "answer Yes\n"));
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    const std::vector<std::string> boxes = Boxes();
    // Two boxes come from the checks; Cancel asks a question too, so the count is left open.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Group Relief can not exceed Schedule D case III losses"), std::string::npos);
    EXPECT_NE(boxes[1].find("You cannot enter a negative number to bring forward"), std::string::npos);
    double broughtBack = 0;
    const FAC_ROW rows[] = {{3201, 8, kFacNumber, &broughtBack}, {}};
    EXPECT_FALSE(Get(86, 6, rows)) << "nothing stored on Cancel";
    EXPECT_EQ(g_LastPageCTAPCode, 6);
}

TEST_F(ScheduleDIIIScreen, FiguresThePageTableRefusesAreSaidNotSavedAndOKAnswersFalse) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Result(1)->loan_relationships = 500;
    // Starts as true, so a false must come from the screen.
    bool answer = true;
    {
        // The handle lives for this block alone, so the checks that follow run after it has gone.
        ReadOnlyHandle readOnly(dvar1350_fcb, GetDBPath(), owner);
        answer = Run(6, "set Brought Back = 300\nok\n");
    }
    EXPECT_FALSE(answer);
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The Schedule D case III page could not be saved."), std::string::npos) << boxes[0];
    double broughtBack = 0;
    const FAC_ROW rows[] = {{3201, 8, kFacNumber, &broughtBack}, {}};
    EXPECT_FALSE(Get(86, 6, rows)) << "nothing was stored";
    EXPECT_FALSE(kq::Errors().empty()) << "the refusal is reported";
    // The error was expected and is taken off the list, so that it is not counted against later
    // code.
    kq::ClearErrors();
}

TEST_F(ScheduleDIIIScreen, BroughtForwardIsKeyedOnlyInTheFirstCTAP) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    EXPECT_FALSE(Run(7, "set Brought Forward = 10\nok\n"));
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(agent_.Failure()->line, 1);
}

}  // namespace
