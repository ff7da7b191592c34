// The losses page through `ctax run`: a company with a 2019 trading loss shows it in boxes 780 and 785, capital
// losses keyed on the page reach the computation, and a keyed amount that is not an amount stops the script with
// nothing stored.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

const char* const kCompany =
    R"({"clients":[{"id":"LOSS19","name":"Loss Nineteen Ltd","company_number":"09876543",)"
    R"("tax_reference":"3456789012","business_type":8002,)"
    R"("accounts":[{"number":1000,"description":"Sales"},{"number":3000,"description":"Wages and salaries"}],)"
    R"("periods":[{"start":"2019-01-01","end":"2019-12-31","totals":{"1000":9000,"3000":-10000}}]}]})";

class LossesPageRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            UseSharedFolder("losses-2019", {"import {DIR} " + Q(Write("company.json", kCompany))}, {}));
    }
    Result RunScript(const std::string& name, const std::string& text) {
        return Ctax("run " + Q(dir_) + " --client LOSS19 --script " + Q(Write(name, text)));
    }
    // The capital losses of the period in the computed CTAP, as `ctax compute --json` shows them.
    std::string CapitalLosses() {
        const Result r = Ctax("compute " + Q(dir_) + " --client LOSS19 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string key = "\"capital_loss_for_period\": ";
        const std::size_t at = r.out.find(key);
        if (at == std::string::npos) return "missing";
        const std::size_t end = r.out.find_first_of(",\n}", at + key.size());
        return r.out.substr(at + key.size(), end - at - key.size());
    }
};

TEST_F(LossesPageRunTest, CapitalLossesKeyedOnThePageReachTheComputation) {
    const Result run = RunScript("losses.key",
                                 "page 17\n"
                                 "expect field 11121 = 1,000.00\n"
                                 "expect field 11164 = 1,000.00\n"
                                 "set 11115 = 2,500\n"
                                 "ok\n"
                                 "leave\n");
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_EQ(CapitalLosses(), "2500.0");
}

TEST_F(LossesPageRunTest, AKeyedTextThatIsNoAmountStopsTheScriptAndStoresNothing) {
    const Result run = RunScript("bad.key",
                                 "page 17\n"
                                 "set 11115 = abc\n"
                                 "ok\n"
                                 "leave\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE((run.err + run.out).find("bad.key:2"), std::string::npos) << run.err << run.out;
    EXPECT_NE((run.err + run.out).find("abc"), std::string::npos) << run.err << run.out;
    EXPECT_EQ(CapitalLosses(), "0.0");
}

}  // namespace
