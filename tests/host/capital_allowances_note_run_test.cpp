// The capital allowances note of the tagged computation through `ctax`: the demo practice's director's car, the
// recalculated pools of BRIDGE02, a client with no assets or pools, and an unknown client.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

namespace {

using namespace ctaxtest;

class CapitalAllowancesNoteRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    // The tagged computation of row 16 for the client.
    std::string Report(const std::string& client) {
        fs::remove_all(out_);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 16 --out " + Q(out_));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(out_ / (client + "-TaggedComputationPractice-CTAP1.xhtml"));
    }
    fs::path out_;
};

TEST_F(CapitalAllowancesNoteRunTest, TheDirectorsCarOfACME01) {
    const std::string document = Report("ACME01");
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    const TaggedDocument doc(document);
    const std::string text = doc.AllText();
    EXPECT_NE(text.find(" CAPITAL ALLOWANCES"), std::string::npos);
    EXPECT_NE(text.find("Director's car"), std::string::npos);
    // The car's allowance of 2,369 is the capital allowances total and the net allowances.
    EXPECT_EQ(doc.Facts("TotalCapitalAllowances"), (std::vector<std::string>{"2,369"}));
    const std::string printed = Slurp(out_ / "ACME01-TaggedComputationPractice-CTAP1.txt");
    const std::size_t note = printed.find(" CAPITAL ALLOWANCES");
    ASSERT_NE(note, std::string::npos);
    EXPECT_NE(printed.find("Writing down allowances", note), std::string::npos);
    EXPECT_NE(printed.find("AIA Limit Calculation", note), std::string::npos);

    // The launched computation writes the same note.
    const fs::path launched = dir_ / "launched";
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --event 1001 --out " + Q(launched));
    ASSERT_EQ(r.code, 0) << r.err;
    const TaggedDocument again(Slurp(launched / "ACME01-TaggedComputation-CTAP1.xhtml"));
    EXPECT_EQ(again.Facts("TotalCapitalAllowances"), (std::vector<std::string>{"2,369"}));
}

TEST_F(CapitalAllowancesNoteRunTest, BRIDGE02sRecalculatedGeneralPool) {
    const fs::path script = dir_ / "pools.txt";
    {
        std::ofstream out(script);
        out << "menu 11844\npush D\nexpect form Pools Brought Forward\nok\nanswer OK\ncancel\nleave\n";
    }
    const Result r = Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(script));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string document = Report("BRIDGE02");
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    const TaggedDocument doc(document);
    // The main pool's 42,000 brought forward and 34,440 carried forward, in the UK trade context of the company.
    EXPECT_EQ(doc.Facts("MainPoolWrittenDownValue"), (std::vector<std::string>{"42,000", "34,440"}));
    EXPECT_NE(document.find("name=\"ct-comp:MainPoolWrittenDownValue\" contextRef=\"UKTradeHypercube"),
              std::string::npos);
    EXPECT_NE(doc.AllText().find("General Pool"), std::string::npos);
}

TEST_F(CapitalAllowancesNoteRunTest, NoNoteWithoutAssetsOrPoolsAndNothingForAnUnknownClient) {
    Report("SMALL04");
    EXPECT_EQ(Slurp(out_ / "SMALL04-TaggedComputationPractice-CTAP1-2022-12-31.txt").find("CAPITAL ALLOWANCES"), std::string::npos);

    fs::remove_all(out_);
    const Result r = Ctax("report " + Q(dir_) + " --client NOSUCH9 --row 16 --out " + Q(out_));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("NOSUCH9"), std::string::npos) << r.err;
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_));
}

}  // namespace
