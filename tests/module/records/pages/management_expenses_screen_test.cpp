// The "Excess management expenses" screen driven by keying scripts: the carried-forward split checked on OK by the
// CTAP's losses rules, the utilisation worked out and its cap, and what OK and Cancel store.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "records/pages/losses/ManagementExpenses.h"
#include "screens/pages/losses/ManagementExpensesUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class ManagementExpensesScreen : public ReliefPagesFixture {
protected:
    // Windows go first and the base fixture's set-up last, the reverse of the order in which they
    // came into being.
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Parses the script into agent_, then makes that agent the current one just while the screen
    // runs. The screen is expected to return 1 whether the script ends with OK or with a cancel
    // answered Yes.
    void Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "me.key");
        ua::ScopedAgent scoped(agent_);
        EXPECT_EQ(EditManagementExpenses(6), 1);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    // Gives -1 when record 202 cannot be fetched, which keeps "nothing stored" distinct from a
    // stored 0.
    double StoredIncurred() {
        double incurred = -1;
        const FAC_ROW rows[] = {{5201, 8, kFacNumber, &incurred}, {}};
        return Get(202, 6, rows) ? incurred : -1;
    }
    // A split keyed, then the total changed: the parts no longer add up when OK is asked.
    void SplitThatDoesNotAddUp(const char* incurredField) {
        // Leaving a field runs its exit: another field is keyed after it.
        Run(std::string("expect form Excess management expenses\n"
                        "tick Split entered\n"
                        "set 50162 = 10\n"
                        "set ") +
            incurredField +
            " = 100\n"
            "set 50158 = 0\n"
            "ok\n"
            "expect form Excess management expenses\n"
            "cancel\n"
            "answer Yes\n");
        // A failed assertion returns from this helper alone, not from the test that called it, so
        // calls to it belong at the end of a test.
        ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 2u) << "the refusal, then the question on cancelling";
        EXPECT_NE(boxes[0].find("Amount carried forward does not match the user entered values."), std::string::npos)
            << boxes[0];
        EXPECT_DOUBLE_EQ(StoredIncurred(), -1) << "nothing stored";
    }

    // A member, so that the failure and the transcript can still be read once Run has returned.
    ua::ScriptAgent agent_;
};

TEST_F(ManagementExpensesScreen, SplitNotAddingUpIsRefusedForACTAPStraddlingTheReform) {
    LoadCTAPs(Day(2017, 1, 1), Day(2017, 12, 31), {1.0});
    // Here the figure is keyed in 50160 because under the straddling rules 50115 is a sum worked
    // out from its parts.
    SplitThatDoesNotAddUp("50160");
}

TEST_F(ManagementExpensesScreen, SplitNotAddingUpIsRefusedAfterTheReform) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    SplitThatDoesNotAddUp("50115");
}

TEST_F(ManagementExpensesScreen, BeforeTheReformThereIsNoSplitAndOKStores) {
    LoadCTAPs(Day(2015, 1, 1), Day(2015, 12, 31), {1.0});
    Run("set 50115 = 100\n"
        "set 50108 = 0\n"
        "expect field 50109 = 100.00\n"
        "ok\n");
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_DOUBLE_EQ(StoredIncurred(), 100);
}

TEST_F(ManagementExpensesScreen, UnderTheStraddlingRulesTheIncurredTotalIsTheSumOfItsParts) {
    LoadCTAPs(Day(2017, 1, 1), Day(2017, 12, 31), {1.0});
    // 30 + 45 must show as 75.00 in 50115. That is checked on the open screen, and the cancel then
    // leaves nothing stored.
    Run("set 50160 = 30\n"
        "set 50161 = 45\n"
        "set 50158 = 0\n"
        "expect field 50115 = 75.00\n"
        "cancel\n"
            "answer Yes\n");
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    EXPECT_DOUBLE_EQ(StoredIncurred(), -1);
}

TEST_F(ManagementExpensesScreen, OverriddenUtilisationIsCappedInWholePounds) {
    LoadCTAPs(Day(2015, 1, 1), Day(2015, 12, 31), {1.0});
    // The profits set the cap. The 90 keyed with the override ticked is above 60.40, so OK is
    // refused and the field is put back to 60.40, pence included, while the message speaks of
    // whole pounds.
    SetIncomeProfits(6, 60.40);
    Run("set 50115 = 100\n"
        "set 50108 = 0\n"
        "tick 50119\n"
        "set 50117 = 90\n"
        "ok\n"
        "expect form Excess management expenses\n"
        "expect field 50117 = 60.40\n"
        "cancel\n"
            "answer Yes\n");
    ASSERT_FALSE(agent_.Failure().has_value()) << Failure();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u) << "the cap, then the question on cancelling";
    EXPECT_NE(boxes[0].find("Amount utilised cannot exceed \u00a360"), std::string::npos) << boxes[0];
    // The search above would also match a message reading 60.40, as that begins with the same
    // characters, so the pence need a check of their own.
    EXPECT_EQ(boxes[0].find("60.40"), std::string::npos) << "whole pounds, without pence";
}

}  // namespace
