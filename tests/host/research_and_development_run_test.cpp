// The R&D credits through the host: command 39998 on the demo's ACME01 (a CTAP from 1 April 2023) opens the R&D
// overview; an enhanced expenditure adjustment confirmed there lowers the trading profit the next computation
// works out, a cancelled overview or a line keyed wrong changes nothing. Page 12 opens the creative enhanced
// expenditure form from its "Edit" button: a film adjustment keyed there lowers the trading profit the same way.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class ResearchAndDevelopmentRunTest : public DataFolderTest {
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
    // The trading profit of ACME01's CTAP as `ctax compute --json` gives it.
    double TradingProfit() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        std::smatch m;
        const std::regex figure("\"sch_d_case1\": (-?[0-9.]+)");
        if (!std::regex_search(r.out, m, figure)) {
            ADD_FAILURE() << r.out;
            return 0;
        }
        return std::stod(m[1]);
    }
};

TEST_F(ResearchAndDevelopmentRunTest, AnAdjustmentConfirmedInTheOverviewLowersTheTradingProfit) {
    const double before = TradingProfit();
    const Result r = Run("confirm", "menu 39998\nexpect form Research and Development\n"
                                    "set R&D enhanced expenditure adjustment = 13,000\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(TradingProfit(), before - 13000.0);
    // The overview shows what was stored the next time.
    const Result again = Run("again", "menu 39998\nexpect field R&D enhanced expenditure adjustment = 13,000.00\n"
                                      "cancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

TEST_F(ResearchAndDevelopmentRunTest, ACancelledOverviewOrAnAmountKeyedAsTextChangesNothing) {
    const std::string before = Ctax("compute " + Q(dir_) + " --client ACME01 --json").out;
    const Result cancelled =
        Run("cancel", "menu 39998\nset R&D enhanced expenditure adjustment = 13,000\ncancel\nanswer Yes\nleave\n");
    EXPECT_EQ(cancelled.code, 0) << cancelled.err << cancelled.out;
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out, before);

    const Result bad = Run("bad", "menu 39998\nset R&D enhanced expenditure adjustment = thirteen\nok\nleave\n");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("is not an amount"), std::string::npos) << bad.err;
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out, before);
}

TEST_F(ResearchAndDevelopmentRunTest, AFilmAdjustmentKeyedOnTheCreativeFormLowersTheTradingProfit) {
    const double before = TradingProfit();
    const Result r = Run("film", "page 12\nexpect form Enhanced Expenditure\npush 20054\n"
                                 "expect form Creative enhanced expenditure\n"
                                 "set 20041 = 10,000\nset 20049 = 2,000\nok\n"
                                 "expect field 1131 = 10,000.00\nexpect field 1130 = 2,000.00\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(TradingProfit(), before - 10000.0);
    // The figures are there the next time the form opens.
    const Result again = Run("again", "page 12\npush 20054\nexpect field 20041 = 10,000.00\n"
                                      "expect field 20067 = 10,000.00\nexpect field 20068 = 2,000.00\ncancel\n"
                                      "cancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

TEST_F(ResearchAndDevelopmentRunTest, ANegativeCreativeAmountStopsTheRunAndNothingIsStored) {
    const std::string before = Ctax("compute " + Q(dir_) + " --client ACME01 --json").out;
    const Result bad = Run("negative", "page 12\npush 20054\nset 20041 = -10\nok\nok\nleave\n");
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.err.find("negative.key:3"), std::string::npos) << bad.err;
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out, before);
}

}  // namespace
