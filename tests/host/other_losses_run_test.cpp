// The summary of other losses end to end: a company whose other-income postings net to a loss, launched for the
// tagged computation by the practice manager's event, writes the summary note with the loss arising and the
// losses carried forward, and the document passes the taxonomy check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

std::string Company(const std::string& postings) {
    return R"({"clients":[{"id":"LOSS01","name":"Sundry Losses Ltd","company_number":"09876543",)"
           R"("tax_reference":"3456789012","business_type":8002,)"
           R"("accounts":[{"number":1000,"description":"Sales"},{"number":3000,"description":"Wages and salaries"}],)"
           R"("periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":90000,"3000":-30000},)"
           R"("postings":[)" +
           postings + "]}]}]}";
}

class OtherLossesRunTest : public DataFolderTest {
protected:
    std::string Run(const std::string& postings) {
        EXPECT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("company.json", Company(postings)))).code, 0);
        const fs::path out = dir_ / "out";
        const Result r = Ctax("run " + Q(dir_) + " --client LOSS01 --event 1001 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<fs::path> documents;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".xhtml") documents.push_back(e.path());
        EXPECT_EQ(documents.size(), 1u) << r.out;
        return documents.empty() ? std::string() : Slurp(documents[0]);
    }
};

TEST_F(OtherLossesRunTest, OtherIncomeNettingToALossWritesTheSummaryOfOtherLosses) {
    const std::string document =
        Run(R"({"type":1,"amount":400,"description":"Sundry commission"},)"
            R"({"type":1,"amount":-2500,"description":"Loss on sundry venture"})");
    ASSERT_FALSE(document.empty());
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    const std::size_t at = document.find(" SUMMARY OF OTHER LOSSES");
    ASSERT_NE(at, std::string::npos);
    std::size_t digits = at;
    while (digits > 0 && document[digits - 1] >= '0' && document[digits - 1] <= '9') --digits;
    const std::string number = document.substr(digits, at - digits);
    ASSERT_FALSE(number.empty()) << "the note's heading carries its number";
    EXPECT_NE(document.find("Note " + number + " - Summary of Other Losses"), std::string::npos);
    const std::string note = document.substr(at, 4000);
    EXPECT_NE(note.find("Arising"), std::string::npos);
    EXPECT_NE(note.find("2,100"), std::string::npos) << "the net loss arising";
    EXPECT_NE(note.find("Losses carried forward"), std::string::npos);
}

TEST_F(OtherLossesRunTest, OtherIncomeInProfitWritesNoSummary) {
    const std::string document = Run(R"({"type":1,"amount":400,"description":"Sundry commission"})");
    ASSERT_FALSE(document.empty());
    EXPECT_TRUE(CheckTaggedDocument(document).ok);
    EXPECT_EQ(document.find("SUMMARY OF OTHER LOSSES"), std::string::npos);
}

}  // namespace
