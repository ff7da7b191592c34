// The "Income" sheet: the page it starts on, the buttons a property company cannot use, and what the pages show
// of the worked-out section.
#include "issue_pages_fixture.h"

#include "records/pages/return/IncomeDataAccess.h"
#include "screens/pages/return/IncomeUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Run returns what EditIncome returns, 1 after OK and 0 otherwise, and agent_ keeps the transcript
// and any failure for the checks that follow.
class IncomePageTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        // The subtype is a global that outlives the test, so it goes back to -1 before the next
        // test can inherit a property company.
        g_CTaxCurrency.subtype = -1;
        ReliefPagesFixture::TearDown();
    }
    int Run(int startPage, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "income.key");
        ua::ScopedAgent scoped(agent_);
        return EditIncome(CTAPNo_1, startPage);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    ua::ScriptAgent agent_;
};

TEST_F(IncomePageTest, TheThirdPageOpensOnProfitsBeforeDeductionsAndReliefs) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // Cancel gives 0, and so does a script that stops on a failure, which is why the failure text
    // is checked as well.
    EXPECT_EQ(Run(3, "expect field Profits before other deductions and reliefs = 0.00\ncancel\n"), 0);
    EXPECT_TRUE(Failure().empty()) << Failure();
    const auto forms = agent_.transcript().Of(ua::EntryKind::FormOpened);
    // The assertion guards the call to front below, which needs at least one opened form.
    ASSERT_FALSE(forms.empty());
    EXPECT_NE(forms.front().find("on tab \"Profits before deductions and reliefs\""), std::string::npos) << forms.front();
}

TEST_F(IncomePageTest, APropertyCompanyCannotOpenTradingProfitsOrTradingLosses) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    g_CTaxCurrency.subtype = 1;
    // The script has no OK or Cancel because it ends at the push: a disabled button fails the
    // step, and the failure text says so.
    EXPECT_EQ(Run(1, "push 21017\n"), 0);
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
    EXPECT_EQ(Run(1, "push 21055\n"), 0);
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
}

TEST_F(IncomePageTest, ATradingCompanyOpensTradingProfits) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // With subtype 0 the same button 21017 that was refused for subtype 1 can be pushed, and the
    // script runs on to Cancel.
    g_CTaxCurrency.subtype = 0;
    EXPECT_EQ(Run(1, "push 21017\ncancel\n"), 0);
    EXPECT_TRUE(Failure().empty()) << "a trading company can: " << Failure();
}

TEST_F(IncomePageTest, NetTradingProfitsShowZeroWithoutProfitsOrLossesAndTheDeficitsShowTheirSize) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double deficits = -700;  // stored with a sign: shown as its size
    const FAC_ROW rows[] = {{3501, 8, kFacNumber, &deficits}, {}};
    Put(kIncomeRecordTypeB, 6, rows);
    // With no trading profits or losses loaded, field 21014 shows 0.00 and not a blank. The
    // deficit stored as -700 appears on the other tab as 700.00, and OK ends the run with 1.
    EXPECT_EQ(Run(1,
                  "expect field 21014 = 0.00\n"
                  "tab Profits before deductions and reliefs\n"
                  "expect field 21215 = 700.00\n"
                  "ok\n"),
              1);
    EXPECT_TRUE(Failure().empty()) << Failure();
}

}  // namespace
