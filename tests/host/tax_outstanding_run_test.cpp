// The tax outstanding page (page 63) keyed through `ctax run` on the demo's ACME01: income tax deducted reaches the
// computation and comes off the tax payable, and is there at the next run; a figure that is not an amount stops the
// run at its line and stores nothing.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class TaxOutstandingRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write(name, script)));
    }
    json FirstCTAP() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
};

TEST_F(TaxOutstandingRunTest, IncomeTaxDeductedComesOffTheTaxPayableAndIsThereNextTime) {
    const json before = FirstCTAP();
    ASSERT_DOUBLE_EQ(before["income_tax_deducted"].get<double>(), 0.0);
    const double payable = before["tax_payable"].get<double>();
    ASSERT_GT(payable, 500.0);

    const Result r = Run("itd.key", "page 63\nexpect form Calculation of Tax Outstanding or Overpaid\n"
                                    "set 21514 = 500\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json after = FirstCTAP();
    EXPECT_DOUBLE_EQ(after["income_tax_deducted"].get<double>(), 500.0);
    EXPECT_DOUBLE_EQ(after["tax_payable"].get<double>(), payable - 500.0);

    const Result again = Run("again.key", "page 63\nexpect field 21514 = 500.00\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
    EXPECT_DOUBLE_EQ(FirstCTAP()["income_tax_deducted"].get<double>(), 500.0) << "Cancel without a change keeps it";
}

TEST_F(TaxOutstandingRunTest, AFigureThatIsNotAnAmountStopsTheRunAtItsLine) {
    const Result r = Run("bad.key", "page 63\nset 21514 = five\nok\nleave\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"five\" is not an amount"), std::string::npos) << r.err;
    EXPECT_DOUBLE_EQ(FirstCTAP()["income_tax_deducted"].get<double>(), 0.0);
}

}  // namespace
