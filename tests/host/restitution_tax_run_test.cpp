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
    std::string Run(const std::string& name, const std::string& script, int expected = 0,
                    const std::string& client = "ACME01") {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(s) + " --transcript " +
                              Q(transcript));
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

// The self-assessment before restitution tax (K5) is the tax payable of box 525 as the computation has it, the
// loans to participators' tax among the rest, and the self-assessment after it (K30) is K5 + K20 - K25, the box 528
// of the return: restitution interest of 1,000 at 45% (K20 450.00) less 100 withheld adds 350.00.
// - ACME01: box 525 41,785.21, K30 42,135.21;
// - GRANGE06 (tax 20,597.00 on its profits and 3,375.00 on its loans to participators): 23,972.00, K30 24,322.00.
TEST_F(RestitutionTaxRunTest, TheSelfAssessmentBeforeRestitutionTaxIsTheTaxPayable) {
    const struct {
        const char* client;
        const char* k5;
        const char* k30;
    } cases[] = {{"ACME01", "41,785.21", "42,135.21"}, {"GRANGE06", "23,972.00", "24,322.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        Run("k5", std::string("page 39\nexpect field 20087 = ") + c.k5 +
                      "\nset 20090 = 1,000\nset 20098 = 100\nok\nleave\n",
            0, c.client);
        Run("again", std::string("page 39\nexpect field 20087 = ") + c.k5 + "\nexpect field 20094 = 450.00\n" +
                         "expect field 20102 = " + c.k30 + "\ncancel\nleave\n",
            0, c.client);
    }
}

}  // namespace
