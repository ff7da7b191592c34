// The tagged computation's income notes through the host: a client with two investment income postings imported
// from a practice file gets, from the launched computation, the " INVESTMENT INCOME" note with its lines, rule,
// total and double rule, and the summary's "Investment Income" row beside that note's number; a posting's
// description with markup characters reads back as keyed; a posting of an unknown type or dated outside its period
// is refused by the import with its place, the data folder unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

constexpr const char* kMarkupDescription = "Interest <bank> & co";

// The lines of a printed text.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The line's words, blanks between them dropped.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line + " ") {
        if (c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

class TaggedIncomeRunTest : public DataFolderTest {
protected:
    // The demo's first company, its period's postings replaced by `postings`.
    json PracticeWith(const json& postings) const {
        json practice = json::parse(Slurp(Demo()));
        json client = practice["clients"][0];
        client["periods"][0]["postings"] = postings;
        json one = json::object();
        one["clients"] = json::array({client});
        one["agents"] = practice["agents"];
        return one;
    }
    static json TwoInvestmentPostings() {
        return json::array({json{{"type", 15}, {"amount", 600}, {"description", kMarkupDescription}},
                            json{{"type", 15}, {"amount", 400}, {"description", "Gilt interest"}}});
    }
};

TEST_F(TaggedIncomeRunTest, InvestmentIncomePostingsGiveTheirNoteAndTheSummaryRow) {
    const json practice = PracticeWith(TwoInvestmentPostings());
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", practice.dump(2))));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const std::string client = practice["clients"][0]["id"].get<std::string>();

    const fs::path out = dir_ / "out";
    const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1001 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path printed = out / (client + "-TaggedComputation-CTAP1.txt");
    const fs::path xhtml = out / (client + "-TaggedComputation-CTAP1.xhtml");
    ASSERT_TRUE(fs::exists(printed)) << r.out;
    ASSERT_TRUE(fs::exists(xhtml)) << r.out;

    // The note: its heading, the two lines, a rule, the total and a double rule.
    const std::vector<std::string> lines = SplitLines(Slurp(printed));
    std::size_t heading = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(" INVESTMENT INCOME") != std::string::npos) heading = i;
    ASSERT_LT(heading + 7, lines.size()) << "no investment income note";
    const std::vector<std::string> headingWords = Words(lines[heading]);
    ASSERT_EQ(headingWords.size(), 3u) << lines[heading];
    const std::string note = headingWords[0];
    EXPECT_EQ(Words(lines[heading + 1]), std::vector<std::string>{"£"});
    EXPECT_EQ(Words(lines[heading + 2]), (std::vector<std::string>{"Interest", "<bank>", "&", "co", "600"}));
    EXPECT_EQ(Words(lines[heading + 3]), (std::vector<std::string>{"Gilt", "interest", "400"}));
    EXPECT_NE(lines[heading + 4].find("─"), std::string::npos) << lines[heading + 4];
    EXPECT_EQ(Words(lines[heading + 5]), std::vector<std::string>{"1,000"});
    EXPECT_NE(lines[heading + 6].find("═"), std::string::npos) << lines[heading + 6];

    // The summary's row: the note's number and the total.
    bool summaryRow = false;
    for (const std::string& line : lines)
        if (line.find("Investment Income") != std::string::npos && line.find("Note") == std::string::npos) {
            EXPECT_EQ(Words(line), (std::vector<std::string>{"Investment", "Income", note, "1,000"})) << line;
            summaryRow = true;
        }
    EXPECT_TRUE(summaryRow);

    // The document passes the check; the description is escaped in it and reads back as keyed.
    const std::string document = Slurp(xhtml);
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    EXPECT_EQ(document.find("<bank>"), std::string::npos);
    EXPECT_NE(document.find("Interest &lt;bank&gt; &amp; co"), std::string::npos);
    const TaggedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    EXPECT_NE(parsed.AllText().find(kMarkupDescription), std::string::npos);
    EXPECT_NE(parsed.AllText().find("Note " + note + " - Investment Income"), std::string::npos);
}

TEST_F(TaggedIncomeRunTest, APostingOfAnUnknownTypeOrOutsideItsPeriodIsRefused) {
    json unknownType = TwoInvestmentPostings();
    unknownType[1]["type"] = 19;
    ExpectImportRefused("type 19", PracticeWith(unknownType).dump(),
                        "$.clients[0].periods[0].postings[1].type: must be from 1 to 18");
    json outside = TwoInvestmentPostings();
    outside[0]["date"] = "2024-04-01";  // the day after the period ends
    ExpectImportRefused("outside", PracticeWith(outside).dump(),
                        "$.clients[0].periods[0].postings[0].date: falls outside the period");
    // Both refusals exit with 1.
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("again.json", PracticeWith(outside).dump())));
    EXPECT_EQ(r.code, 1);
}

}  // namespace
