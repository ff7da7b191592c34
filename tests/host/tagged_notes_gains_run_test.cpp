// A CTAP's notes and chargeable gains through the host: the notes of a practice file reach the tagged computation
// as printed lines and one hidden "TextNote" fact with the user's text escaped, entered gains print their table,
// a re-import without notes leaves none, and notes that are not lines of text, or too long for the note record,
// are refused naming their place with the data folder unchanged.
#include <gtest/gtest.h>

#include <string>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

namespace {

using namespace ctaxtest;

// The note record holds 16,010 bytes: less its key, the text item's header and the data area's end word.
constexpr std::size_t kNotesCapacity = 16010 - 10 - 4 - 2;

std::string Practice(const std::string& ctaps) {
    return R"({"clients":[{"id":"NOTES1","name":"Notes Ltd","accounts":[
        {"number":1000,"description":"Sales"},{"number":2000,"description":"Costs"}],
        "periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":90000,"2000":-30000},
        "ctaps":[)" + ctaps + "]}]}]}";
}

class TaggedNotesGainsRunTest : public DataFolderTest {
protected:
    void Import(const std::string& ctaps) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("notes.json", Practice(ctaps))));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // The tagged computation's document and, when written, its text rendering.
    void RunTagged(std::string* document, std::string* text) {
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        const Result r = Ctax("run " + Q(dir_) + " --client NOTES1 --event 1001 --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out)) {
                if (e.path().extension() == ".xhtml") *document = Slurp(e.path());
                if (e.path().extension() == ".txt") *text = Slurp(e.path());
            }
        ASSERT_FALSE(document->empty()) << r.out;
        const TaxonomyCheckResult check = CheckTaggedDocument(*document);
        EXPECT_TRUE(check.ok) << Describe(check);
    }
};

TEST_F(TaggedNotesGainsRunTest, NotesAndEnteredGainsReachTheTaggedComputation) {
    ASSERT_NO_FATAL_FAILURE(
        Import(R"({"notes":["Fees & charges <2023>",""],"chargeable_gains":5000,"allowable_losses":3000})"));
    std::string document, text;
    ASSERT_NO_FATAL_FAILURE(RunTagged(&document, &text));
    const TaggedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    const auto notes = parsed.Facts("TextNote");
    ASSERT_EQ(notes.size(), 1u);
    // Each line followed by a blank; the blank last line is the record's fill, which the notes leave out.
    EXPECT_EQ(notes[0], "Fees & charges <2023> ");
    EXPECT_NE(document.find("Fees &amp; charges &lt;2023&gt;"), std::string::npos);
    EXPECT_EQ(document.find("<2023>"), std::string::npos) << "the user's text never becomes mark-up";
    const std::string all = parsed.AllText();
    EXPECT_NE(all.find("Notes"), std::string::npos);
    // The gains table: gross gains, the losses of the year and the net gains.
    for (const char* row : {"CHARGEABLE GAINS", "Gross gains", "5,000", "Allowable losses in year", "3,000", "2,000"})
        EXPECT_NE(all.find(row), std::string::npos) << row;
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Fees & charges <2023>"), std::string::npos) << "the text shows it unchanged";

    // Imported again without notes: the CTAP keeps none.
    ASSERT_NO_FATAL_FAILURE(Import(R"({"chargeable_gains":5000,"allowable_losses":3000})"));
    ASSERT_NO_FATAL_FAILURE(RunTagged(&document, &text));
    EXPECT_TRUE(TaggedDocument(document).Facts("TextNote").empty());
    EXPECT_EQ(document.find("Fees &amp; charges"), std::string::npos);
}

TEST_F(TaggedNotesGainsRunTest, NotesThatAreNotLinesOrDoNotFitAreRefused) {
    const std::string at = "$.clients[0].periods[0].ctaps[0].notes";
    const std::string longLine(kNotesCapacity, 'x');
    const std::string half(kNotesCapacity / 2, 'y');
    ExpectImportRefused("not a list", Practice(R"({"notes":"one line"})"), at + ": must be a list of lines of text");
    ExpectImportRefused("a number", Practice(R"({"notes":["one",2]})"), at + "[1]: must be a line of text");
    ExpectImportRefused("a line break", Practice(R"({"notes":["one\ntwo"]})"), at + "[0]: holds the control character");
    ExpectImportRefused("a line longer than the record", Practice(R"({"notes":[")" + longLine + R"("]})"),
                        at + "[0]: the notes run past the " + std::to_string(kNotesCapacity) + " bytes");
    ExpectImportRefused("lines that together run past it",
                        Practice(R"({"notes":[")" + half + R"(",")" + half + R"("]})"),
                        at + "[1]: the notes run past the " + std::to_string(kNotesCapacity) + " bytes");
}

}  // namespace
