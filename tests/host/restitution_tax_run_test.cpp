// The restitution tax page through the host: amounts keyed on page 39 of the demo's ACME01 are stored and shown
// again at the next run, a withheld amount above the total is refused, and Cancel stores nothing.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class RestitutionTaxRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Runs the script for ACME01; the transcript's text.
    std::string Run(const std::string& name, const std::string& script, int expected = 0) {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(s) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, expected) << r.err << r.out;
        return Slurp(transcript);
    }
};

TEST_F(RestitutionTaxRunTest, KeyedAmountsAreStoredAndTheWithheldTaxIsCheckedAgainstTheTotal) {
    Run("first", "page 39\nexpect form Restitution Tax (CT600K)\nset 20090 = 1,000\nset 20098 = 100\nok\nleave\n");
    // The demo's CTAP lies in one financial year (main rate 25%); restitution interest pays 45%: K20 is 450 and K35
    // is 450 less the 100 withheld.
    const std::string shown = Run("second", "page 39\nexpect field 20090 = 1,000.00\nexpect field 20098 = 100.00\n"
                                            "expect field 20118 = 45.00\nexpect field 20094 = 450.00\n"
                                            "expect field 20106 = 350.00\nok\nleave\n");
    EXPECT_EQ(shown.find("error"), std::string::npos) << shown;

    const std::string refused =
        Run("refused", "page 39\nset 20098 = 450.01\nok\nanswer OK\ncancel\nanswer Yes\nleave\n");
    EXPECT_NE(refused.find("Tax already withheld cannot exceed the total restitution tax.\nPlease amend this entry."),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("stays at field 20098"), std::string::npos) << refused;
    // Cancel left the stored amounts.
    Run("after", "page 39\nexpect field 20098 = 100.00\nok\nleave\n");
}

}  // namespace
