// The Summary screen's CTAP picker: moving to another CTAP stores the CTAP shown first, and when its answers are
// refused the screen stays on it with the picker put back, so nothing keyed is lost.
#include "pages_fixture.h"

#include <cstring>

#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/SummaryDataAccess.h"
#include "screens/pages/losses/SummaryUI.h"
#include "useragent/agents.h"

namespace {

class SummaryCTAPChangeTest : public PagesFixture {
protected:
    bool Run(CTAPNo ctap, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "summary.key");
        ua::ScopedAgent scoped(agent_);
        return EditSummary(ctap);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    // The stored record 10 of the CTAP as bytes of its block (read afresh).
    static CT600Summary Stored(std::int32_t code) {
        GetCT600StructForCTAP(code)->summary.loaded = 0;
        EXPECT_TRUE(ReadSummary(code));
        return GetCT600StructForCTAP(code)->summary;
    }
    ua::ScriptAgent agent_;
};

TEST_F(SummaryCTAPChangeTest, ARefusedSaveKeepsTheCTAPShownAndItsStoredRecord) {
    LoadTwoCTAPs();
    ASSERT_TRUE(ReadSummary(6));
    CT600Summary& s = GetCT600StructForCTAP(6)->summary;
    s.accounts_for_return_period = 1;
    s.accounts_for_different_period = 1;  // both, as an import may leave them
    s.estimated_figures = 0;
    ASSERT_TRUE(WriteSummary(6));
    const CT600Summary before = Stored(6);

    const bool confirmed = Run(CTAPNo_1,
                               "tick Does this return contain estimated figures?\n"
                               "choose 4871 = #2\n"
                               "expect box Information\n"
                               "answer OK\n"
                               "expect field 4868 = ticked\n"
                               "untick 4811\n"
                               "choose 4871 = #2\n"
                               "cancel\n");
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(Failure().empty()) << Failure();
    const std::vector<std::string> boxes = agent_.transcript().Of(ua::EntryKind::Box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Accounts must be attached for the return period or a different period"),
              std::string::npos)
        << boxes[0];

    // The second move stored CTAP 1 with what was keyed, after the refusal had kept it on screen.
    const CT600Summary after = Stored(6);
    EXPECT_EQ(after.estimated_figures, 1);
    EXPECT_EQ(after.accounts_for_different_period, 0);
    EXPECT_EQ(g_CurrentCTAPCode, 7);
    EXPECT_EQ(before.estimated_figures, 0);
}

TEST_F(SummaryCTAPChangeTest, TheRefusalLeavesTheStoredRecordAsItWasAndThePickerOnTheCTAPShown) {
    LoadTwoCTAPs();
    ASSERT_TRUE(ReadSummary(6));
    CT600Summary& s = GetCT600StructForCTAP(6)->summary;
    s.accounts_for_return_period = 1;
    s.accounts_for_different_period = 1;
    ASSERT_TRUE(WriteSummary(6));
    const CT600Summary before = Stored(6);
    g_CurrentCTAPCode = 6;

    EXPECT_FALSE(Run(CTAPNo_1,
                     "tick Does this return contain estimated figures?\n"
                     "choose 4871 = #2\n"
                     "answer OK\n"
                     "expect field 4871 = 1: 01/01/2021 - 31/12/2021\n"
                     "cancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CT600Summary after = Stored(6);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "record 10 is unchanged";
    EXPECT_EQ(g_CurrentCTAPCode, 6);
}

}  // namespace
