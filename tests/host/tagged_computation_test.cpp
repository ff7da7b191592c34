// The tagged computation end to end: ctax prints it from the report table and writes the tagged document beside
// the printed report.
#include <gtest/gtest.h>

#include <string>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class TaggedComputationRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
        out_ = dir_ / "out";
    }
    fs::path out_;
};

TEST_F(TaggedComputationRunTest, TheComputationOfACTAPFromApril2023PassesTheTaxonomyCheck) {
    // ACME01's period runs from 1 April 2023: one CTAP, so no CTAP is asked for.
    for (const char* row : {"0", "16", "8"}) {
        fs::remove_all(out_);
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row " + row + " --out " + Q(out_));
        ASSERT_EQ(r.code, 0) << row << ": " << r.err;
        const fs::path xhtml = out_ / "ACME01-VAR.xhtml";
        EXPECT_NE(r.out.find(xhtml.string()), std::string::npos) << r.out;
        const std::string document = Slurp(xhtml);
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        EXPECT_EQ(check.schema, "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd");
        EXPECT_NE(document.find("Corporation Tax Computation"), std::string::npos);
        EXPECT_NE(document.find("for the period from 01/04/2023 to 31/03/2024"), std::string::npos);
        EXPECT_NE(Slurp(out_ / "ACME01-VAR.txt").find("Corporation Tax Computation"), std::string::npos);
        EXPECT_EQ(std::system(("xmllint --noout " + Q(xhtml) + " 2>/dev/null").c_str()), 0);
    }
}

TEST_F(TaggedComputationRunTest, TheReportsOfTheSharedContextWriteNoTaggedDocument) {
    const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 17 --out " + Q(out_));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(out_ / "ACME01-VAR.xhtml"));
    EXPECT_FALSE(fs::exists(out_ / "ACME01-GRP.xhtml"));
}

}  // namespace
