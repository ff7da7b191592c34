// The creative enhanced expenditure through the host: page 12 of the demo's ACME01 (a CTAP from 1 April 2023)
// opens the creative form from its "Edit" button; an adjustment confirmed there lowers the trading profit the next
// computation works out, and a negative amount stops the run at its line with nothing stored.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class CreativeEnhancedExpenditureRunTest : public DataFolderTest {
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
        r.out += Slurp(transcript);
        return r;
    }
    std::string Compute() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    static double TradingProfit(const std::string& json) {
        std::smatch m;
        if (!std::regex_search(json, m, std::regex("\"sch_d_case1\": (-?[0-9.]+)"))) {
            ADD_FAILURE() << json;
            return 0;
        }
        return std::stod(m[1]);
    }
};

TEST_F(CreativeEnhancedExpenditureRunTest, AFilmAdjustmentKeyedOnTheCreativeFormLowersTheTradingProfit) {
    const double before = TradingProfit(Compute());
    const Result r = Run("film", "page 12\nexpect form Enhanced Expenditure\npush 20054\n"
                                 "expect form Creative enhanced expenditure\n"
                                 "set 20041 = 10,000\nset 20049 = 2,000\nok\n"
                                 "expect field 1131 = 10,000.00\nexpect field 1130 = 2,000.00\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(TradingProfit(Compute()), before - 10000.0);
    // The figures are there the next time the form opens.
    const Result again = Run("again", "page 12\npush 20054\nexpect field 20041 = 10,000.00\n"
                                      "expect field 20067 = 10,000.00\nexpect field 20068 = 2,000.00\ncancel\n"
                                      "cancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

TEST_F(CreativeEnhancedExpenditureRunTest, ANegativeAmountStopsTheRunAndNothingIsStored) {
    const std::string before = Compute();
    const Result bad = Run("bad", "page 12\npush 20054\nset 20041 = -10\nok\nok\nleave\n");
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.err.find("bad.key:3"), std::string::npos) << bad.err;
    EXPECT_EQ(Compute(), before);
}

}  // namespace
