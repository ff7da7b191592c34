// The ledger's account analysis in the practice file: what the import refuses, and the note a launched tagged
// computation ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

namespace {

using namespace ctaxtest;

// Takes a company's account analysis through the program from import to printed result. Company()
// wraps a JSON list in an otherwise valid client, so that the analysis is the one thing that
// differs between cases. The first test feeds it faulty lists and expects each import to be
// refused with the JSON path of the fault. The second imports a good list, runs the client and
// reads the note back from both outputs, the plain text and the tagged XHTML.
class AccountAnalysisRunTest : public DataFolderTest {};

// A company with two trades and the period's account analysis `analysis` (a JSON list).
std::string Company(const std::string& analysis) {
    // `analysis` goes in as it stands, unchecked, which is what lets a test pass misspelt or
    // wrongly typed fields.
    return R"({"clients":[{"id":"AN01","name":"Analysis Ltd","trades":[{"id":1,"name":"Widgets"},{"id":2,"name":"Gadgets"}],)"
           R"("accounts":[{"number":1000,"description":"Sales"},{"number":3300,"description":"Entertaining"},)"
           R"({"number":3400,"description":"Repairs & renewals"}],)"
           R"("periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":90000,"3300":-1500,"3400":-2200},)"
           // Every account whole to the first trade, so that the company opens without the warning of figures
           // not allocated.
           R"("trade_allocations":[{"account":1000,"trade":1,"percent":100},{"account":3300,"trade":1,"percent":100},)"
           R"({"account":3400,"trade":1,"percent":100}],)"
           R"("account_analysis":)" +
           analysis + "}]}]}";
}

TEST_F(AccountAnalysisRunTest, BadAnalysesAreRefusedWithTheirPlaceAndChangeNothing) {
    // A fatal failure inside a helper ends only that helper; the macro ends this test as well.
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // The path of the first analysis entry. The account given twice is reported at the second
    // entry, [1], so that case writes its path out.
    const std::string at = "$.clients[0].periods[0].account_analysis[0]";
    struct Case {
        const char* name;
        std::string analysis;
        std::string expected;
    };
    // Each case breaks one rule. The period has one CTAP, so 2 is refused just as -1 is; the long
    // text has 121 characters, one over the limit; and the lunch names a trade without
    // analysed_postings.
    const Case cases[] = {
        {"an account not in the chart", R"([{"account":3900,"narratives":[]}])",
         at + ".account: account 3900 is not in the client's chart"},
        {"a negative CTAP", R"([{"account":3400,"analysed_postings":true,"narratives":[{"text":"Roof","amount":5,"ctap":-1}]}])",
         at + ".narratives[0].ctap: must be from 0 to 1"},
        {"a CTAP the period lacks", R"([{"account":3400,"analysed_postings":true,"narratives":[{"text":"Roof","amount":5,"ctap":2}]}])",
         at + ".narratives[0].ctap: must be from 0 to 1"},
        {"an amount that is no number", R"([{"account":3400,"narratives":[{"text":"Roof","amount":"5"}]}])",
         at + ".narratives[0].amount: must be an amount"},
        {"a narrative over its limit", R"([{"account":3400,"narratives":[{"text":")" + std::string(121, 'x') + R"(","amount":5}]}])",
         at + ".narratives[0].text: is longer than 120 characters"},
        {"a total's narrative tied to a trade", R"([{"account":3300,"narratives":[{"text":"Lunch","amount":5,"trade":1}]}])",
         at + ".narratives[0].trade: only a narrative of analysed postings belongs to a trade or a CTAP"},
        {"a trade the company lacks", R"([{"account":3400,"analysed_postings":true,"narratives":[{"text":"Roof","amount":5,"trade":9}]}])",
         at + ".narratives[0].trade: names a trade the company does not have"},
        {"an account given twice", R"([{"account":3400},{"account":3400}])",
         "$.clients[0].periods[0].account_analysis[1].account: the account's analysis is given twice in the period"},
        {"a misspelt field", R"([{"account":3400,"narative":[]}])", at + ".narative: unknown field"},
    };
    for (const Case& c : cases) ExpectImportRefused(c.name, Company(c.analysis), c.expected);
}

TEST_F(AccountAnalysisRunTest, TheLaunchedComputationEndsWithTheAnalysisOfBothAccounts) {
    const fs::path file = Write("analysis.json", Company(R"([
        {"account":3300,"analysed_postings":true,"narratives":[{"text":"Client lunch <Caf\u00e9>","amount":1000,"disallowed":1000}]},
        {"account":3400,"analysed_postings":true,"narratives":[{"text":"Roof repair","amount":1800,"disallowed":1200,"trade":1,"ctap":1},
                                                               {"text":"Window","amount":400}]}])"));
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const fs::path out = dir_ / "out";
    const Result r = Ctax("run " + Q(dir_) + " --client AN01 --event 1001 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string document = Slurp(out / "AN01-TaggedComputation-CTAP1.xhtml");
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);

    // The last note of the printed computation is the analysis, account by account.
    const std::string text = Slurp(out / "AN01-TaggedComputation-CTAP1.txt");
    // The last occurrence is taken, so that an earlier mention of the heading is not mistaken for
    // the note.
    const std::size_t note = text.rfind(" ACCOUNT ANALYSIS");
    ASSERT_NE(note, std::string::npos) << text;
    const std::string analysis = text.substr(note);
    const std::vector<std::string> expected = {"Entertaining", "Client lunch <Caf\u00e9>", "1,000",
                                               "Repairs & renewals", "Roof repair", "Widgets", "1,800", "1,200",
                                               "Window", "400", "2,200"};
    // Each search starts where the last hit ended, so the order is checked along with the
    // presence: "1,800" has to follow "Widgets". A text not found leaves the position alone, and
    // the later ones are still looked for.
    std::size_t from = 0;
    for (const std::string& e : expected) {
        const std::size_t at = analysis.find(e, from);
        EXPECT_NE(at, std::string::npos) << e << " in\n" << analysis;
        if (at != std::string::npos) from = at + e.size();
    }
    EXPECT_EQ(text.find(" ACCOUNT ANALYSIS", note + 1), std::string::npos) << "the analysis is the last note";

    // In the tagged document the texts stand escaped, and nothing of the note is a fact.
    EXPECT_NE(document.find("Client lunch &lt;Caf\u00e9&gt;"), std::string::npos);
    const std::size_t noteInDocument = document.rfind("ACCOUNT ANALYSIS");
    ASSERT_NE(noteInDocument, std::string::npos);
    // The tail runs to the end of the document, so the two checks below also cover whatever markup
    // follows the note. They look for the inline XBRL elements that mark a number or a text as a
    // fact.
    const std::string tail = document.substr(noteInDocument);
    EXPECT_EQ(tail.find("<ix:nonFraction"), std::string::npos) << tail;
    EXPECT_EQ(tail.find("<ix:nonNumeric"), std::string::npos) << tail;
    // The raw markup has to write "&" as an entity, so the account's name is looked for in the
    // parsed text, where it reads as it was imported.
    const TaggedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    EXPECT_NE(parsed.AllText().find("Repairs & renewals"), std::string::npos);
}

}  // namespace
