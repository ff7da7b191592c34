// The coronavirus support schemes form: boxes 471 to 474 of a CTAP kept by the business object, box 471 checked
// against boxes 472 and 473, amounts out of range refused, F8 clearing the four boxes, Cancel storing nothing.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "busobjects/CoronavirusSupportSchemes.h"
#include "screens/pages/return/CoronavirusSupportUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Plays keying scripts against the form for a one-year CTAP of 2021 and checks the amounts through
// the business object. What one run stores stays for the next run in the same test, and the later
// runs build on it. Each run replaces the agent, so the failure and the message boxes are those of
// the latest run.
class CoronavirusSupportForm : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    }
    // The agent is detached and leftover windows are destroyed before the base fixture takes its
    // own state down.
    void TearDown() override {
        ua::SetAgent(nullptr);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Answers true when the form ends with OK and false when it is cancelled.
    bool Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "coronavirus.key");
        ua::ScopedAgent scoped(agent_);
        return RunCoronavirusSupportSchemeAndOverpaymentsForm(g_CTaxCurrency.client_no, CTAPNo_1,
                                                              g_CTaxCurrency.period_id, 0);
    }
    static counted_ptr<CCoronavirusSupportSchemesAndOverpayments> Stored() {
        return busobjects::GetCoronavirusSupportSchemesAndOverpayments(g_CTaxCurrency.client_ref,
                                                                       g_CTaxCurrency.period_id, 1);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    ua::ScriptAgent agent_;
};

// Needs no fixture, as the rule works on three plain amounts. Equality passes, one pound over (600
// + 401 against 1,000) fails, and pence count: 0.50 + 0.50 is more than 0.99.
TEST(CoronavirusBoxesRule, Box471CoversBoxes472And473) {
    EXPECT_TRUE(CoronavirusBoxesConsistent(1000, 600, 400));
    EXPECT_FALSE(CoronavirusBoxesConsistent(1000, 600, 401));
    EXPECT_TRUE(CoronavirusBoxesConsistent(0, 0, 0));
    EXPECT_FALSE(CoronavirusBoxesConsistent(0.99, 0.5, 0.5));
}

TEST_F(CoronavirusSupportForm, ConsistentBoxesAreStoredAndAShortfallIsRefused) {
    // Fields 20108 to 20111 are the four boxes in the order of the getters below; a thousands
    // comma is accepted.
    EXPECT_TRUE(Run("expect form Coronavirus Support Schemes and Overpayments\nset 20108 = 1,000\nset 20109 = 600\n"
                    "set 20110 = 400\nset 20111 = 25\nok\n"))
        << Failure();
    auto s = Stored();
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->GetCJRSAndJSSReceived(), 1000);
    EXPECT_DOUBLE_EQ(s->GetCJRSAndJSSEntitlement(), 600);
    EXPECT_DOUBLE_EQ(s->GetCJRSAndJSSOverpayment(), 400);
    EXPECT_DOUBLE_EQ(s->GetJRBAndOTHOOverpayments(), 25);

    // Only one box is keyed; the 1,000 and 600 come from the first run, and 600 + 401 exceeds
    // 1,000. The script closes the message, cancels and confirms.
    EXPECT_FALSE(Run("set 20110 = 401\nok\nanswer OK\ncancel\nanswer Yes\n")) << Failure();
    const std::vector<std::string> shown = Boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find("Box 471 must be equal to or greater than the sum of boxes 472 and 473"), std::string::npos)
        << shown[0];
    EXPECT_DOUBLE_EQ(Stored()->GetCJRSAndJSSOverpayment(), 400);
}

TEST_F(CoronavirusSupportForm, AnAmountOutOfRangeIsRefusedAndF8ClearsTheBoxes) {
    EXPECT_TRUE(Run("set 20108 = 1,000\nok\n")) << Failure();
    // The amount is 2 to the power 31, one more than a signed 32-bit integer holds. Keying the
    // next field makes the form leave this one, which brings up the message.
    EXPECT_FALSE(Run("set 20108 = 2,147,483,648\nset 20109 = 0\nanswer OK\ncancel\nanswer Yes\n")) << Failure();
    const std::vector<std::string> shown = Boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find("Money value entered out of range"), std::string::npos) << shown[0];
    EXPECT_DOUBLE_EQ(Stored()->GetCJRSAndJSSReceived(), 1000);

    // F8 changes the boxes on the form, and the OK that follows stores the 0 over the 1,000.
    EXPECT_TRUE(Run("press F8\nexpect field 20108 = 0.00\nok\n")) << Failure();
    EXPECT_DOUBLE_EQ(Stored()->GetCJRSAndJSSReceived(), 0);
}

}  // namespace
