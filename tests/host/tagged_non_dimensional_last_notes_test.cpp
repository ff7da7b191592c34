// The last notes of the tagged computation of a period before the dimensional taxonomies, end to end: a company of
// 2012 (the demo's OLD05 moved to 2012) with a director's remuneration, buildings allowances kept with its CTAP,
// surplus advance corporation tax brought forward and an analysed account. `ctax report --row 16` writes a document
// that passes the taxonomy check and xmllint, lists each note in its contents and ends with the account analysis;
// advance corporation tax paid for 2012 is refused by the import, which leaves the data folder as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// OLD05 moved to 2012, with the figures that give the last notes.
json Company2012(const std::string& demoPath) {
    const json demo = json::parse(Slurp(demoPath));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "OLD05") company = c;
    company["id"] = "DIR12";
    company["name"] = "Directors & <Sons> Ltd";
    company["directors"] = json::array({json{{"name", "Ann Smith"}}});
    company["accounts"].push_back(json{{"number", 335}, {"description", "Directors' remuneration"}});
    json& period = company["periods"][0];
    period["start"] = "2012-01-01";
    period["end"] = "2012-12-31";
    period["totals"]["335"] = -30000;
    period["advance_corporation_tax_brought_forward"] = 500;
    period["ctaps"] = json::array(
        {json{{"buildings_allowances", json{{"renovation_allowance", 3000}, {"agricultural_allowances", 400}}}}});
    period["account_analysis"] = json::array(
        {json{{"account", 3400},
              {"analysed_postings", true},
              {"narratives", json::array({json{{"text", "Roof repair <west>"}, {"amount", 1800}, {"disallowed", 1200}},
                                          json{{"text", "Window"}, {"amount", 400}}})}}});
    json practice = json::object();
    practice["clients"] = json::array({company});
    return practice;
}

class TaggedNonDimensionalLastNotesTest : public DataFolderTest {};

TEST_F(TaggedNonDimensionalLastNotesTest, DirectorsBuildingsAndACTNotesThenTheAccountAnalysis) {
    const fs::path file = Write("dir12.json", Company2012(Demo()).dump());
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(imported.code, 0) << imported.err;

    const fs::path out = dir_ / "out";
    const Result r = Ctax("report " + Q(dir_) + " --client DIR12 --row 16 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path xhtml = out / "DIR12-TaggedComputationPractice-CTAP1.xhtml";
    ASSERT_TRUE(fs::exists(xhtml)) << r.out << r.err;
    const std::string document = Slurp(xhtml);
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    EXPECT_EQ(std::system(("xmllint --nonet --noout " + Q(xhtml) + " 2>/dev/null").c_str()), 0);

    const TaggedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    const std::string text = parsed.AllText();
    // Each note is listed in the contents with its number, before the notes themselves.
    const std::size_t summary = text.find("CORPORATION TAX SUMMARY");
    ASSERT_NE(summary, std::string::npos);
    std::vector<std::size_t> listed;
    for (const char* title : {" - Building Allowances", " - Directors' Remuneration",
                              " - Summary Of Advance Corporation Tax", " - Account Analysis"}) {
        const std::size_t at = text.find(title);
        ASSERT_NE(at, std::string::npos) << title;
        EXPECT_LT(at, summary) << title;
        const std::size_t note = text.rfind("Note ", at);
        ASSERT_NE(note, std::string::npos);
        const std::string number = text.substr(note + 5, at - note - 5);
        ASSERT_FALSE(number.empty()) << title;
        EXPECT_NE(number.find_first_of("0123456789"), std::string::npos) << title << ": " << number;
        listed.push_back(at);
    }
    // The notes' bodies: the director's remuneration voted, the module's buildings allowances, the ACT set off.
    for (const char* line :
         {"BUILDING ALLOWANCES", "Business premises renovation allowance", "DIRECTORS' REMUNERATION", "Ann Smith",
          "30,000", "SUMMARY OF ADVANCE CORPORATION TAX", "Surplus ACT brought forward", "500.00"})
        EXPECT_NE(text.find(line, summary), std::string::npos) << line;
    // The account analysis follows every CTAP's notes, its narratives escaped.
    const std::size_t analysis = text.find("ACCOUNT ANALYSIS", summary);
    ASSERT_NE(analysis, std::string::npos);
    EXPECT_GT(analysis, text.find("SUMMARY OF ADVANCE CORPORATION TAX", summary));
    EXPECT_NE(text.find("Roof repair <west>", analysis), std::string::npos);
    EXPECT_EQ(document.find("Roof repair <west>"), std::string::npos) << "the narrative reaches the document escaped";
}

TEST_F(TaggedNonDimensionalLastNotesTest, ACTPaidFor2012IsRefusedAndNothingChanges) {
    json practice = Company2012(Demo());
    practice["clients"][0]["periods"][0]["advance_corporation_tax_paid"] = 100;
    ExpectImportRefused("ACT paid in 2012", practice.dump(),
                        "$.clients[0].periods[0].advance_corporation_tax_paid: advance corporation tax ended on "
                        "5 April 1999");
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

}  // namespace
