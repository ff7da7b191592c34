// The enhanced expenditure page of a company with two trades, keyed through `ctax run --script`: each trade keeps
// its own figures, "Show business total" shows their sum (whatever trade the picker still names), every save stores
// that sum as the company's figures and each trade's own, and Apply is available only after a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "demo_trades.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class EnhancedExpenditureTradesRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        const std::string practice = DemoPracticeWithTrades(Slurp(Demo()), "ACME01", kAcmeTwoTrades);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("trades.json", practice)));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    Result Run(const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write(name, "page 12\n" + script + "leave\n")));
    }
};

TEST_F(EnhancedExpenditureTradesRunTest, EachTradeKeepsItsFiguresAndTheBusinessTotalIsTheirSum) {
    // The business total comes first and takes nothing keyed; Apply waits for a change.
    Result r = Run("total.txt", "expect field 50082 = chosen\nset 1137 = 5\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("display only"), std::string::npos) << r.err;
    r = Run("apply.txt", "tick 50081\nchoose 50083 = Widgets\npush Apply\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("apply.txt:4: field 50092 (Apply) is disabled"), std::string::npos) << r.err;

    // Widgets 1,000 and Repairs 250 (pence not kept); each shows again when picked; the total is their sum even
    // though the picker still names Widgets.
    r = Run("keyed.txt",
            "tick 50081\nchoose 50083 = Widgets\nset 1137 = 1,000\nset 1136 = 100\n"
            "choose 50083 = Repairs\nexpect field 1137 = 0.00\nset 1137 = 250.40\nset 1136 = 50\n"
            "choose 50083 = Widgets\nexpect field 1137 = 1,000.00\n"
            "tick 50082\nexpect field 1137 = 1,250.00\nexpect field 1136 = 150.00\nexpect field 50083 = Widgets\n"
            "push Apply\nexpect field 1136 = 150.00\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;

    // Stored per trade and as the total; OK from a trade's view stores the total too.
    r = Run("again.txt",
            "tick 50081\nchoose 50083 = Repairs\nexpect field 1137 = 250.00\nset 1137 = 750\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Run("shown.txt", "expect field 1137 = 1,750.00\nexpect field 1136 = 150.00\n"
                         "tick 50081\nchoose 50083 = Widgets\nexpect field 1137 = 1,000.00\ncancel\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

TEST_F(EnhancedExpenditureTradesRunTest, TheRAndDOverviewOfEachTradeAddsUpToTheCompanysFigures) {
    const Result r = Run("overview.txt",
                         "tick 50081\nchoose 50083 = Widgets\npush 20056\nset 39901 = 100\nset 39902 = 100\nok\n"
                         "expect field 4140 = 100.00\n"
                         "choose 50083 = Repairs\npush 20056\nset 39901 = 50\nset 39902 = 50\nok\n"
                         "expect field 4140 = 50.00\ntick 50082\nexpect field 4140 = 150.00\n"
                         "expect field 4142 = 150.00\ncancel\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    // Each overview saved at once, so the Cancel after them keeps them, each trade's with its trade.
    const Result shown = Run("shown.txt", "expect field 4140 = 150.00\nexpect field 4142 = 150.00\ntick 50081\n"
                                          "choose 50083 = Repairs\nexpect field 4140 = 50.00\ncancel\n");
    EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
}

// A period of 18 months has two CTAPs: choosing the other CTAP keeps the one left as OK does, the figures keyed for
// the trade shown with the rest, after the check OK makes (relief taken off the profits without box 685 is refused
// and the CTAP stays shown).
TEST_F(EnhancedExpenditureTradesRunTest, ChoosingAnotherCTAPKeepsTheTradeShownAsOKDoes) {
    json practice = json::parse(DemoPracticeWithTrades(Slurp(Demo()), "ACME01", kAcmeTwoTrades));
    for (json& c : practice["clients"])
        if (c["id"] == "ACME01") c["periods"][0]["start"] = "2022-10-01";
    const std::string file = Write("long.json", practice.dump());
    const struct {
        const char* name;
        const char* leave;  // after Widgets' figures are keyed on CTAP 1
    } cases[] = {
        {"OK", "ok\n"},
        {"CTAP 2 chosen, then OK", "choose 1126 = #2\nexpect field 1126 = 2: 01/10/2023 - 31/03/2024\nok\n"},
        {"CTAP 2 chosen, then Cancel", "choose 1126 = #2\ncancel\n"},
    };
    // Each case keys a folder of its own: an import replacing the client would keep the figures keyed before.
    const auto fresh = [&] {
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(file)).code, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(fresh());
        const Result keyed =
            Run("keyed.txt", std::string("tick 50081\nchoose 50083 = Widgets\nset 1137 = 1,000\nset 1136 = 1,500\n") +
                                 c.leave);
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const Result shown = Run("shown.txt", "expect field 1126 = 1: 01/10/2022 - 30/09/2023\n"
                                              "expect field 1137 = 1,000.00\nexpect field 1136 = 1,500.00\n"
                                              "tick 50081\nchoose 50083 = Widgets\n"
                                              "expect field 1137 = 1,000.00\nexpect field 1136 = 1,500.00\ncancel\n");
        EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
    }
    ASSERT_NO_FATAL_FAILURE(fresh());
    const Result refused = Run("refused.txt", "tick 50081\nchoose 50083 = Widgets\nset 1137 = 1,000\n"
                                              "choose 1126 = #2\nexpect box Enhanced Expenditure\nanswer OK\n"
                                              "expect field 1126 = 1: 01/10/2022 - 30/09/2023\ncancel\nanswer Yes\n");
    EXPECT_EQ(refused.code, 0) << refused.err << refused.out;
    const Result kept = Run("kept.txt", "expect field 1137 = 0.00\ncancel\n");
    EXPECT_EQ(kept.code, 0) << kept.err << kept.out;
}

// Land remediation of a company of several trades is keyed for the trade it belongs to: TWIN07 (Retail and
// Wholesale, 1 April 2023 to 31 March 2024) keys, under "Show trade specific values", Retail's additional deduction
// of 5,000 (50% of 10,000 spent) with box 685's 15,000 (150% of it), and Wholesale's 1,000 with 3,000. The business
// total shows 6,000 and 18,000; the trading profits fall by 5,000 + 1,000 = 6,000 (209,800 to 203,800) and the
// return states box 685 as 18,000, passing the schema and the rules but those of a return's attachments.
TEST_F(EnhancedExpenditureTradesRunTest, LandRemediationOfSeveralTradesIsKeyedForEachTradeAndReachesTheReturn) {
    const auto profits = [this] {
        const Result r = Ctax("compute " + Q(dir_) + " --client TWIN07 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0]["sch_d_case1"].get<double>();
    };
    EXPECT_DOUBLE_EQ(profits(), 209800.0);
    const Result r = Ctax("run " + Q(dir_) + " --client TWIN07 --script " +
                          Q(Write("land.key", "page 12\ntick 50081\nchoose 50083 = Retail\nset 1137 = 5,000\n"
                                              "set 1136 = 15,000\nchoose 50083 = Wholesale\nset 1137 = 1,000\n"
                                              "set 1136 = 3,000\ntick 50082\nexpect field 1137 = 6,000.00\n"
                                              "expect field 1136 = 18,000.00\nok\nleave\n")));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(profits(), 203800.0);
    const std::vector<fs::path> returns = ViewedReturnFiles("TWIN07");
    ASSERT_EQ(returns.size(), 1u);
    const std::string xml = Slurp(returns[0]);
    EXPECT_EQ(ElementText(xml, "LandRemediationEnhancedExpenditure"), "18000.00") << xml;
    ExpectFileable(returns[0], dir_.string(), written_, {"9113", "9965"});
}

// The R&D enhanced expenditure and its adjustment are a trade's figures: TWIN07's business total adds up its trades'
// (Retail and Wholesale), so the R&D overview opened from it shows them display only (a figure keyed there could not
// be kept), and the trading profits stay 209,800. Keyed with Retail chosen, the adjustment of 1,001 is kept: the
// trading profits fall to 208,799, Retail's overview reopens with it and the business total's shows it.
TEST_F(EnhancedExpenditureTradesRunTest, TheRAndDAdjustmentIsKeyedForATradeAndShownOnlyInTheBusinessTotal) {
    const auto profits = [this] {
        const Result r = Ctax("compute " + Q(dir_) + " --client TWIN07 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0]["sch_d_case1"].get<double>();
    };
    const auto run = [this](const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client TWIN07 --script " + Q(Write(name, "page 12\n" + script + "leave\n")));
    };
    for (const char* field : {"39901", "39902"}) {
        const Result total = run("total.key", std::string("push 20056\nset ") + field + " = 1,001\nok\nok\n");
        EXPECT_EQ(total.code, 1) << field;
        EXPECT_NE(total.err.find("display only"), std::string::npos) << field << ": " << total.err;
    }
    EXPECT_DOUBLE_EQ(profits(), 209800.0);
    const Result keyed = run("trade.key", "tick 50081\nchoose 50083 = Retail\npush 20056\nset 39901 = 1,001\nok\nok\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_DOUBLE_EQ(profits(), 208799.0);
    const Result shown = run("shown.key", "tick 50081\nchoose 50083 = Retail\npush 20056\n"
                                          "expect field 39901 = 1,001.00\ncancel\ntick 50082\npush 20056\n"
                                          "expect field 39901 = 1,001.00\ncancel\ncancel\n");
    EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
}

}  // namespace
