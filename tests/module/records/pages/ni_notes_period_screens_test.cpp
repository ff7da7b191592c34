// The Northern Ireland page's opening of the split screen, the period notes screen and the period details screen.
#include "issue_pages_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "busobjects/NorthernIrelandWrapper.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/NotesDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "screens/pages/return/NorthernIrelandUI.h"
#include "screens/pages/return/NotesUI.h"
#include "screens/pages/return/PeriodDetailsUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

using Orba::Tax::Wrappers::NorthernIrelandWrapper;

class ScreensOfThePeriod : public ReliefPagesFixture {
protected:
    // The wrapper's record of what was shown is static and outlives a test; left in place, it
    // could upset the ShownCount check of a later one.
    void TearDown() override {
        NorthernIrelandWrapper::ForgetShown();
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Each call replaces the agent, so Failure and Of report on the latest script alone, and
    // neither may be called before the first Run. The agent is current just while fn runs, and
    // fn's result is handed back.
    template <class Fn>
    auto Run(const std::string& script, Fn fn) {
        agent_ = std::make_unique<ua::ScriptAgent>(ua::ScriptAgent::FromText(script, "screens.key"));
        ua::ScopedAgent scoped(*agent_);
        return fn();
    }
    // Adds the transcript to the message even when the script did not fail, so a failed check
    // shows what happened on screen. Text here is therefore no sign of failure; the tests ask
    // agent_->Failure() for that.
    std::string Failure() const {
        std::string out = agent_->Failure() ? agent_->Failure()->Message() : "";
        for (auto k : {ua::EntryKind::Action, ua::EntryKind::Note, ua::EntryKind::Error, ua::EntryKind::Box})
            for (const auto& e : agent_->transcript().Of(k)) out += "\n  " + e;
        return out;
    }
    std::vector<std::string> Of(ua::EntryKind kind) const { return agent_->transcript().Of(kind); }
    // Amounts are numbered from 1 and take 8 bytes each, so amount 3 starts at byte 16. Split 0 is
    // the whole company and split 1 the first split. The bytes are copied out because the block is
    // raw data, not an array of doubles.
    static double Figure(int split, int amount) {
        double v = 0;
        std::memcpy(&v, Return(6).northern_ireland.trading[split].data + (amount - 1) * 8, sizeof v);
        return v;
    }

    std::unique_ptr<ua::ScriptAgent> agent_;
};

TEST_F(ScreensOfThePeriod, TheNorthernIrelandScreenOpensOverAFreshWholeCompanyRecordAndItsSplitsAreReadBack) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    // Not selected, which is what brings up the box that the script answers with OK.
    Return(6).company_information.ni_trading_activity = 0;
    Return(6).income.a.TradingProfits = 5000;
    NorthernIrelandWrapper::SetAnswer(true);
    // The split screen stores the first split as the person keyed it.
    NorthernIrelandWrapper::SetOnShow([](const NorthernIrelandWrapper::Shown&) {
        NorthernIrelandRecord ni{};
        // The hook runs while the screen counts as open, so this record 1 is in the store by the
        // time the page reads the splits back, and Figure(1, 1) gives 1200. The 5000 of trading
        // profits ends up in the whole-company figures.
        ni.amounts1[0] = 1200;
        NorthernIrelandFieldMap map(ni);
        ASSERT_EQ(WriteTypedPageRecord(kNorthernIrelandRecordType, 6, 1, map.Rows(), "test"), 0);
    });
    EXPECT_TRUE(Run("answer OK\n", [] { return ShowNorthernIrelandPage(CTAPNo(1), 11, 22); })) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Of(ua::EntryKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("NI Trading Activity must be selected when completing the CT600(G)."), std::string::npos)
        << boxes[0];
    EXPECT_EQ(NorthernIrelandWrapper::ShownCount(), 1);
    EXPECT_EQ(NorthernIrelandWrapper::LastShown().ctap_no, 1);
    EXPECT_EQ(NorthernIrelandWrapper::LastShown().window2, 22);
    EXPECT_EQ(NorthernIrelandWrapper::LastShown().period_no, static_cast<long>(g_CTaxCurrency.period_id));
    EXPECT_DOUBLE_EQ(Figure(0, 1), 5000);
    EXPECT_DOUBLE_EQ(Figure(1, 1), 1200);
}

TEST_F(ScreensOfThePeriod, ACTAPBeforeTheVersion3ReturnWritesNoNorthernIrelandRecord) {
    LoadCTAPs(Day(2013, 1, 1), Day(2013, 12, 31), {1.0});
    Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2013, 1, 1)));
    // Selected, and with profits present, so the CTAP's date is what keeps the record from being
    // written.
    Return(6).company_information.ni_trading_activity = 1;
    Return(6).income.a.TradingProfits = 5000;
    static_cast<void>(Run("", [] { return ShowNorthernIrelandPage(CTAPNo(1), 0, 0); }));
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    NorthernIrelandRecord stored{};
    NorthernIrelandFieldMap map(stored);
    // Sequence 0 is the whole-company record. Zero means success for these calls, so any other
    // result shows that it could not be read.
    EXPECT_NE(ReadTypedPageRecord(kNorthernIrelandRecordType, 6, 0, map.Rows(), "test"), 0);
    EXPECT_DOUBLE_EQ(Figure(0, 1), 0);
}

TEST(NotesTextConversion, ScreenTextAndStoredTextRoundTripUnchanged) {
    // In storage each line ends with a NUL; on screen CR LF stands between lines and none follows
    // the last. An empty line is a NUL by itself, and an empty text is stored as one NUL. The
    // lengths are passed explicitly because a string built from the bare literal would stop at the
    // first NUL.
    const struct {
        std::string stored, shown;
    } cases[] = {
        {std::string("\0", 1), ""},
        {std::string("One\0", 4), "One"},
        {std::string("One\0Two\0", 8), "One\r\nTwo"},
        {std::string("One\0\0Three\0", 11), "One\r\n\r\nThree"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesTextForScreen(c.stored), c.shown);
        EXPECT_EQ(NotesTextFromScreen(c.shown), c.stored);
    }
}

class NotesScreen : public ScreensOfThePeriod {
protected:
    void SetUp() override {
        ScreensOfThePeriod::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.7, 0.3});  // two CTAPs
    }
    // The marker tells a missing record from one that holds an empty text.
    static std::string Stored(std::uint16_t ctap) {
        std::string text;
        return ReadNotes(g_CTaxCurrency.period_id, ctap, &text) == NotesRead::Found ? text : "<none>";
    }
};

TEST_F(NotesScreen, NotesOfTheSecondCTAPOfferTheFirstCTAPsAndNoLeavesThemEmpty) {
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 1, std::string("First\0", 6), false));
    // The notes screen works on the CTAP held in this global, so copying the second one of the
    // chain into it decides whose notes are opened.
    g_CurrentCTAPData = *g_CTaxCurrency.ctap_data->next;
    Run("expect box Notes\n"
        "answer No\n"
        "expect form Notes\n"
        "expect field 4400 = \n"
        "cancel\n",
        [] { return EditNotesForCTAP(); });
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Of(ua::EntryKind::Box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Bring forward previous notes ? "), std::string::npos) << boxes[0];
    bool said = false;
    for (const std::string& s : Of(ua::EntryKind::Status)) said = said || s.find("No notes to bring forward") != std::string::npos;
    EXPECT_TRUE(said);
    // Refusing the offer and cancelling must store nothing. That also leaves the second CTAP
    // without notes, so the next run gets the same offer again.
    EXPECT_EQ(Stored(2), "<none>");

    // Yes brings the text and OK stores it as the second CTAP's own.
    Run("answer Yes\nexpect field 4400 = First\nok\n", [] { return EditNotesForCTAP(); });
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_EQ(Stored(2), std::string("First\0", 6));
    // Bringing the text forward copies it; the first CTAP keeps its own.
    EXPECT_EQ(Stored(1), std::string("First\0", 6));
}

TEST_F(NotesScreen, AStoredTextLongerThanTheOldBufferIsShownAndSavedWhole) {
    // A line is 28 characters and its NUL, 29 bytes, so the loop stops after 483 lines at 14007
    // bytes, past the 13280 checked below.
    std::string longText;
    while (longText.size() < 14000) longText += std::string("A line of the period's notes") + '\0';
    ASSERT_GT(longText.size(), 13280u);
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 1, longText, false));
    g_CurrentCTAPData = *g_CTaxCurrency.ctap_data;
    // Pressing OK without an edit takes the text to the screen form and back, so a cut or a
    // changed line ending would show in the comparison.
    Run("expect form Notes\nok\n", [] { return EditNotesForCTAP(); });
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_EQ(Stored(1), longText);
    // A text the record cannot hold is refused, and nothing stored is lost.
    EXPECT_FALSE(WriteNotes(g_CTaxCurrency.period_id, 1, std::string(kNotesTextCapacity + 1, 'x'), true));
    EXPECT_EQ(Stored(1), longText);
}

TEST_F(ScreensOfThePeriod, TickingTradeCeasedWithALaterPeriodAsksAndNoKeepsTheScreenUnticked) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // Asked before and after the 2022 period is added, which shows that this period is what makes
    // the answer change.
    EXPECT_FALSE(HasLaterAccountingPeriod(&g_CTaxCurrency));
    AddPeriod(g_CTaxCurrency.client_no, Day(2022, 12, 31), 9001);
    EXPECT_TRUE(HasLaterAccountingPeriod(&g_CTaxCurrency));
    // A copy by value, so it keeps the figures from before the screen ran even if the global is
    // altered.
    const PERIOD_DATA before = g_PeriodData;
    // Answering No returns to the form with 1013 unticked instead of closing it. The cancel that
    // follows makes the screen return false, and last_yr must be as it was.
    EXPECT_FALSE(Run("expect form Account Period Details\n"
                     "tick 1013\n"
                     "ok\n"
                     "answer No\n"
                     "expect form Account Period Details\n"
                     "expect field 1013 = not ticked\n"
                     "cancel\n",
                     [] { return RunPeriodDetailsScreen(); }))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Of(ua::EntryKind::Box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Later period are registered in ORBA. Did trade really cease in this period?"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(g_PeriodData.last_yr, before.last_yr);
}

}  // namespace
