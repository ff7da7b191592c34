// The CT600 (2002) data-entry screen through the host: on the demo's ACME01 (a CTAP long after 6 April 2002) the
// ACT on foreign dividends and the intra-group income keyed from command 19026 are shown at the next run and the
// ACT comes off the tax payable of `ctax compute`; the repayment entries are closed; Cancel stores nothing.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class LegacyCT600Run2002Test : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& name, const std::string& script) {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(s) + " --transcript " + Q(transcript));
        r.out = Slurp(transcript);
        return r;
    }
    // The tax payable of ACME01's only CTAP as `ctax compute --json` gives it.
    double ComputedTaxPayable() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json parsed = json::parse(r.out);
        EXPECT_EQ(parsed["ctaps"].size(), 1u);
        return parsed["ctaps"][0]["tax_payable"].get<double>();
    }
};

TEST_F(LegacyCT600Run2002Test, FiguresKeyedOnTheScreenAreKeptAndTheACTComesOffTheTaxPayable) {
    const double before = ComputedTaxPayable();
    ASSERT_GT(before, 1'000.0);

    // Cancel after keying leaves everything as it was.
    const Result cancelled = Run("cancelled", "menu 19026\nexpect form CT600 (2002) Data Entry\nset 1032 = 900\n"
                                              "cancel\nanswer Yes\nleave\n");
    EXPECT_EQ(cancelled.code, 0) << cancelled.err << cancelled.out;
    EXPECT_DOUBLE_EQ(ComputedTaxPayable(), before);

    const Result first = Run("first", "menu 19026\nexpect form CT600 (2002) Data Entry\nexpect field 1032 = 0\n"
                                      "set 1032 = 1,000.25\nok\nleave\n");
    EXPECT_EQ(first.code, 0) << first.err << first.out;
    const double afterACT = ComputedTaxPayable();
    EXPECT_NEAR(afterACT, before - 1'000.25, 0.005);

    // The next run shows the ACT kept; intra-group income keyed there is charged to tax.
    const Result second = Run("second", "menu 19026\nexpect field 1032 = 1,000.25\nset 1030 = 2,500\nok\nleave\n");
    EXPECT_EQ(second.code, 0) << second.err << second.out;
    EXPECT_GT(ComputedTaxPayable(), afterACT + 0.005);
    const Result third = Run("third", "menu 19026\nexpect field 1030 = 2,500.00\nexpect field 1032 = 1,000.25\n"
                                      "cancel\nleave\n");
    EXPECT_EQ(third.code, 0) << third.err << third.out;

    // The CTAP starts long after 6 April 2002: the repayment amount cannot be keyed.
    const Result closed = Run("closed", "menu 19026\nset 1033 = 10\nok\nleave\n");
    EXPECT_NE(closed.code, 0) << closed.out;
    EXPECT_NE((closed.err + closed.out).find("disabled"), std::string::npos) << closed.err << closed.out;
}

}  // namespace
