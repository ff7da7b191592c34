// The period details screen: the trade commenced and ceased ticks as stored in the period record, the question asked
// when a later period exists, and Cancel.
#include "issue_pages_fixture.h"

#include <memory>
#include <string>

#include "records/client/AccountPeriodSetup.h"
#include "screens/pages/return/PeriodDetailsUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Drives the period details screen with keying scripts and checks the outcome both in g_PeriodData
// and in the record read back from the store. Each test loads a period, then calls Run, which
// plays one script against the screen and returns the screen's own result. The agent of the latest
// run stays in agent_, so Failure and the transcript checks describe that run alone and need a Run
// before them.
class PeriodDetailsTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    bool Run(const std::string& script) {
        // A new agent for each run starts with an empty transcript, so boxes from an earlier run
        // cannot satisfy or spoil a later check.
        agent_ = std::make_unique<ua::ScriptAgent>(ua::ScriptAgent::FromText(script, "period.key"));
        ua::ScopedAgent scoped(*agent_);
        return RunPeriodDetailsScreen();
    }
    // Lists the transcript by kind (actions, notes, errors, boxes), not in the order things
    // happened.
    std::string Failure() const {
        std::string out = agent_->Failure() ? agent_->Failure()->Message() : "";
        for (auto k : {ua::EntryKind::Action, ua::EntryKind::Note, ua::EntryKind::Error, ua::EntryKind::Box})
            for (const auto& e : agent_->transcript().Of(k)) out += "\n  " + e;
        return out;
    }
    // Reads the record afresh into a zeroed structure, so a change made only to g_PeriodData would
    // not pass for a stored one.
    static PERIOD_DATA Stored() {
        PERIOD_DATA p{};
        EXPECT_TRUE(BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &p, 0,
                                                        g_PeriodData.trade_no));
        return p;
    }
    std::unique_ptr<ua::ScriptAgent> agent_;
};

TEST_F(PeriodDetailsTest, TheTicksAreStoredInThePeriodRecordAndShownAgain) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ASSERT_FALSE(HasLaterAccountingPeriod(&g_CTaxCurrency));
    EXPECT_TRUE(Run("expect form Account Period Details\n"
                    "expect field 1014 = Period ending - 31/12/2021\n"
                    "expect field 1012 = not ticked\n"
                    "expect field 1013 = not ticked\n"
                    "tick 1012\n"
                    "tick 1013\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_TRUE(agent_->transcript().Of(ua::EntryKind::Box).empty()) << Failure();  // no later period: no question
    EXPECT_EQ(g_PeriodData.field_15, 'Y');
    EXPECT_EQ(g_PeriodData.last_yr, 'Y');
    PERIOD_DATA stored = Stored();
    EXPECT_EQ(stored.field_15, 'Y');
    EXPECT_EQ(stored.last_yr, 'Y');

    // Opened again the screen shows what was stored; unticking the ceased trade stores "N".
    EXPECT_TRUE(Run("expect field 1012 = ticked\n"
                    "expect field 1013 = ticked\n"
                    "untick 1013\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    stored = Stored();
    // Only 1013 was unticked, so field_15 keeping 'Y' shows that 1012 feeds field_15, 1013 feeds
    // last_yr, and neither disturbs the other.
    EXPECT_EQ(stored.field_15, 'Y');
    EXPECT_EQ(stored.last_yr, 'N');
}

TEST_F(PeriodDetailsTest, YesToTheLaterPeriodQuestionStoresTheCeasedTradeAndCancelStoresNothing) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // A period ending 31/12/2022 follows the loaded one ending 31/12/2021, which is what makes the
    // screen ask its question.
    AddPeriod(g_CTaxCurrency.client_no, Day(2022, 12, 31), 9001);
    ASSERT_TRUE(HasLaterAccountingPeriod(&g_CTaxCurrency));

    // Cancel (confirmed) after ticking: nothing stored, the period record as it was.
    const PERIOD_DATA before = g_PeriodData;
    // The Yes here confirms the cancel; the later-period question comes after ok, as the next
    // script shows.
    EXPECT_FALSE(Run("tick 1013\ntick 1012\ncancel\nanswer Yes\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_EQ(g_PeriodData.last_yr, before.last_yr);
    EXPECT_EQ(g_PeriodData.field_15, before.field_15);

    EXPECT_TRUE(Run("tick 1013\n"
                    "ok\n"
                    "expect box Periods\n"
                    "answer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_EQ(Stored().last_yr, 'Y');

    // A tick already stored is not asked about again.
    EXPECT_TRUE(Run("expect field 1013 = ticked\nok\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // The later period still exists, so the absence of a box comes from the stored tick, unlike in
    // the first test.
    EXPECT_TRUE(agent_->transcript().Of(ua::EntryKind::Box).empty()) << Failure();
    EXPECT_EQ(Stored().last_yr, 'Y');
}

}  // namespace
