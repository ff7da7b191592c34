// The "Tax Calculation" page through `ctax run` on the demo practice: its years and the corporation tax
// chargeable that `ctax compute` gives, and a display-only figure that cannot be keyed.
#include "ctax_runner.h"

#include <gtest/gtest.h>

namespace {

using namespace ctaxtest;

// Adds nothing to DataFolderTest but a suite name; the folder dir_ starts without the demo
// practice, so each test imports it first.
class TaxCalculationPageRun : public DataFolderTest {};

TEST_F(TaxCalculationPageRun, ThePageShowsTheYearsAndTheChargeableOfTheComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result computed = Ctax("compute " + Q(dir_) + " --client OLD05 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    // This search of the JSON text would also match 13320.04; the 13,320.00 expected on the page
    // settles the pennies.
    EXPECT_NE(computed.out.find("\"ct_chargeable\": 13320.0"), std::string::npos);
    const fs::path script = Write("tax.key",
                                  "page 7\n"
                                  "expect form Tax Calculation\n"
                                  "expect field 7860 = 2013\n"
                                  "expect field 7859 = 2014\n"
                                  "expect field 17947 = 13,320.00\n"
                                  "cancel\n"
                                  "leave\n");
    // The page's figures are compared by the script's expect lines, so the test sees the outcome
    // only through the exit code.
    const Result r = Ctax("run " + Q(dir_) + " --client OLD05 --script " + Q(script));
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

TEST_F(TaxCalculationPageRun, KeyingADisplayOnlyFigureStopsTheRunAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result before = Ctax("compute " + Q(dir_) + " --client OLD05 --json");
    ASSERT_EQ(before.code, 0) << before.err;
    // Taken after the first compute, so files which that command may write do not count as changes
    // made by the run.
    const auto files = Snapshot(dir_);
    const fs::path script = Write("bad.key", "page 7\nset 17947 = 1\nok\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client OLD05 --script " + Q(script));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(":2: field 17947 (Corporation Tax chargeable) is display only"), std::string::npos) << r.err;
    EXPECT_TRUE(Snapshot(dir_) == files) << "the stored figures changed";
    // Computed only after the folder comparison, so its own writes cannot disturb that check.
    const Result after = Ctax("compute " + Q(dir_) + " --client OLD05 --json");
    EXPECT_EQ(after.out, before.out);
}

}  // namespace
