// The period notes beyond their screen: the spelling check the notes form runs on F7, the printed computation's
// read-only reader, the bring forward of a period's notes into a new period and the removal of a second CTAP's
// notes when a period becomes one CTAP, all through the notes file's one owner.
#include "issue_pages_fixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "forms/spellcheck.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/pages/return/NotesDataAccess.h"
#include "screens/pages/return/NotesUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

namespace fs = std::filesystem;

TEST(NotesSpelling, OnlyTheWordsNotInTheListAreFoundOnceEach) {
    // The list as the check keeps it: sorted.
    const std::vector<std::string> words = {"a", "ceased", "company", "it's", "the", "trade", "trading"};
    struct Case {
        const char* text;
        std::vector<std::string> unknown;
    };
    const Case cases[] = {
        {"The company ceased trading", {}},
        {"The compnay ceased trding.\nThe compnay", {"compnay", "trding"}},
        {"HMRC 12AB34, CTAP 2 ceased", {}},       // capitals alone and words with digits are not checked
        {"It's the trade; its trade", {"its"}},   // an apostrophe inside a word belongs to it
        {"Trade'  'trade'", {}},                   // quotes around a word are not part of it
        {"caf\xC3\xA9 company", {"caf\xC3\xA9"}},   // a UTF-8 word is one word
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UnknownWords(c.text, words), c.unknown) << c.text;
}

class NotesFileTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        SetSpellingWordList("");
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    static std::string Stored(std::uint32_t period, std::uint16_t ctap) {
        std::string text;
        return ReadNotes(period, ctap, &text) == NotesRead::Found ? text : "<none>";
    }
    std::unique_ptr<ua::ScriptAgent> agent_;
};

TEST_F(NotesFileTest, F7OnTheNotesFormListsTheUnknownWordsAndChangesNothing) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    const fs::path list = fs::temp_directory_path() / ("ctax-words-" + std::to_string(::getpid()));
    {
        std::ofstream out(list);
        out << "the\r\ncompany\nceased\ntrading\n";
    }
    SetSpellingWordList(list.string());
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 1, std::string("The compnay ceased trading\0", 27), false));
    g_CurrentCTAPData = *g_CTaxCurrency.ctap_data;
    agent_ = std::make_unique<ua::ScriptAgent>(ua::ScriptAgent::FromText(
        "expect form Notes\n"
        "press F7\n"
        "expect box Spelling\n"
        "answer OK\n"
        "expect field 4400 = The compnay ceased trading\n"
        "set 4400 = The company ceased trading\n"
        "press F7\n"
        "expect box Spelling\n"
        "answer OK\n"
        "ok\n",
        "notes.key"));
    {
        ua::ScopedAgent scoped(*agent_);
        EXPECT_EQ(EditNotesForCTAP(), 1);
    }
    ASSERT_FALSE(agent_->Failure().has_value()) << agent_->Failure()->Message();
    const auto boxes = agent_->transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("These words are not in the dictionary:\ncompnay"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("ceased"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find("The spelling check is complete."), std::string::npos) << boxes[1];
    EXPECT_EQ(Stored(g_CTaxCurrency.period_id, 1), std::string("The company ceased trading\0", 27));

    // Without a word list the check says so and the notes stay as keyed.
    SetSpellingWordList((list.string() + ".missing"));
    fs::remove(list);
    agent_ = std::make_unique<ua::ScriptAgent>(
        ua::ScriptAgent::FromText("press F7\nexpect box Spelling\nanswer OK\nok\n", "notes.key"));
    {
        ua::ScopedAgent scoped(*agent_);
        EXPECT_EQ(EditNotesForCTAP(), 1);
    }
    ASSERT_FALSE(agent_->Failure().has_value()) << agent_->Failure()->Message();
    const auto more = agent_->transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_NE(more[0].find("no word list could be read"), std::string::npos) << more[0];
    EXPECT_EQ(Stored(g_CTaxCurrency.period_id, 1), std::string("The company ceased trading\0", 27));
}

TEST_F(NotesFileTest, ThePrintedComputationReadsTheNotesAsStoredLineByLine) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.7, 0.3});
    const std::uint32_t period = g_CTaxCurrency.period_id;
    ASSERT_TRUE(WriteNotes(period, 2, std::string("First\0\0Third\0", 13), false));
    std::string text;
    EXPECT_EQ(ReadNotesForPrint(period, 1, &text), NotesRead::Missing);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(ReadNotesForPrint(period, 2, &text), NotesRead::Found);
    EXPECT_EQ(text, std::string("First\0\0Third\0", 13));

    g_CurrentCTAPData = *g_CTaxCurrency.ctap_data->next;
    CorpTaxCalcNotes notes(&g_CTaxCurrency, nullptr, nullptr, nullptr);
    notes.Calculate();
    EXPECT_EQ(notes.has_notes, 1);
    EXPECT_EQ(notes.lines, (std::vector<std::string>{"First", "\r\n", "Third"}));
    g_CurrentCTAPData = *g_CTaxCurrency.ctap_data;
    notes.Calculate();
    EXPECT_EQ(notes.has_notes, 0);
    EXPECT_TRUE(notes.lines.empty());
}

TEST_F(NotesFileTest, BringingNotesForwardCopiesTheLastCTAPsAndRemovesTheNewPeriodsOthers) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    const std::uint32_t previous = 7001, next = 7002, other = 7003;
    std::uint16_t ctap = 0;
    EXPECT_FALSE(FindLastNotes(previous, 2, &ctap));
    ASSERT_TRUE(WriteNotes(previous, 1, std::string("One\0", 4), false));
    ASSERT_TRUE(WriteNotes(previous, 2, std::string("Two\0", 4), false));
    ASSERT_TRUE(WriteNotes(previous, 3, std::string("Three\0", 6), false));
    ASSERT_TRUE(WriteNotes(other, 1, std::string("Other\0", 6), false));
    ASSERT_TRUE(FindLastNotes(previous, 2, &ctap));
    EXPECT_EQ(ctap, 2);  // the highest up to the limit, not the third
    EXPECT_FALSE(FindLastNotes(next, 2, &ctap));

    ASSERT_TRUE(WriteNotes(next, 1, std::string("Old first\0", 10), false));
    ASSERT_TRUE(WriteNotes(next, 2, std::string("Old second\0", 11), false));
    ASSERT_TRUE(CopyNotes(previous, 2, next));
    EXPECT_EQ(Stored(next, 2), std::string("Two\0", 4));  // updated in place
    ASSERT_TRUE(DeleteNotesExcept(next, 2));
    EXPECT_EQ(Stored(next, 1), "<none>");
    EXPECT_EQ(Stored(next, 2), std::string("Two\0", 4));
    // The earlier period and the neighbouring one keep all theirs.
    EXPECT_EQ(Stored(previous, 1), std::string("One\0", 4));
    EXPECT_EQ(Stored(previous, 3), std::string("Three\0", 6));
    EXPECT_EQ(Stored(other, 1), std::string("Other\0", 6));
    EXPECT_FALSE(CopyNotes(previous, 4, next));  // nothing to copy
}

TEST_F(NotesFileTest, APeriodMadeOneCTAPLosesTheSecondCTAPsNotesOnly) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    const std::uint32_t period = g_CTaxCurrency.period_id;
    ASSERT_TRUE(WriteNotes(period, 1, std::string("Kept\0", 5), false));
    ASSERT_TRUE(WriteNotes(period, 2, std::string("Gone\0", 5), false));
    EXPECT_TRUE(CTAPsInitialisation().RemoveSingleCTAPRecords(&g_CTaxCurrency, 0));
    EXPECT_EQ(Stored(period, 1), std::string("Kept\0", 5));
    EXPECT_EQ(Stored(period, 2), "<none>");
    // Nothing left to remove is not a failure.
    EXPECT_TRUE(CTAPsInitialisation().RemoveSingleCTAPRecords(&g_CTaxCurrency, 0));
}

}  // namespace
