// Trading losses set against the other profits of their CTAP and capital losses carried from CTAP to CTAP, through
// `ctax import` and `ctax compute --json` on small practices.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

constexpr double kPenny = 0.005;

class TaxLossesGainsTest : public DataFolderTest {
protected:
    // Imports one client: accounts Sales 1000, Costs 2000 and Interest 3000 (group 310, loan relationships); the
    // period's fields follow the totals (`extra`, starting with a comma, or empty).
    void ImportClient(const std::string& id, const std::string& start, const std::string& end, double sales,
                      double costs, double interest, const std::string& extra) {
        const std::string text =
            R"({"clients":[{"id":")" + id + R"(","name":"Test Company Ltd","accounts":[
            {"number":1000,"description":"Sales"},{"number":2000,"description":"Costs"},
            {"number":3000,"description":"Interest received","group":310}],
            "periods":[{"start":")" + start + R"(","end":")" + end + R"(","totals":{"1000":)" +
            std::to_string(sales) + R"(,"2000":)" + std::to_string(-costs) + R"(,"3000":)" +
            std::to_string(interest) + "}" + extra + "}]}]}";
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write(id + ".json", text)));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    json Ctaps(const std::string& id) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        EXPECT_EQ(r.code, 0) << id << ": " << r.err;
        const json j = json::parse(r.out, nullptr, false);
        return j.is_discarded() ? json::array() : j["ctaps"];
    }
    static double At(const json& ctap, const char* member) { return ctap[member].get<double>(); }
};

// A trading loss set against the other profits of its own CTAP comes off the profits chargeable; what those
// profits cannot take is carried forward whole. Worked:
// - FY2023, loss 12,000 (sales 30,000 less costs 42,000) against gains of 40,000, or against 40,000 of interest
//   (a loan relationship): profits chargeable 40,000 - 12,000 = 28,000, below the lower limit of 50,000, so tax at
//   the small profits rate of 19% = 5,320; nothing carried forward.
// - FY2023, loss 50,000 against gains of 40,000: 40,000 used, profits chargeable 0, 10,000 carried forward.
// - FY2014, loss 12,000 against gains of 40,000: profits chargeable 28,000 at the small profits rate of 20% = 5,600.
// - FY2023, loss 12,000 and no other profits: nothing used, 12,000 carried forward.
TEST_F(TaxLossesGainsTest, ATradingLossComesOffTheOtherProfitsOfItsCTAPOrIsCarriedForwardWhole) {
    struct Case {
        const char* id;
        const char* start;
        const char* end;
        double costs, interest, gains;
        double used, pcct, tax, carried;
    };
    const Case cases[] = {
        {"GAINS23", "2023-04-01", "2024-03-31", 42000, 0, 40000, 12000, 28000, 5320, 0},
        {"LOAN23", "2023-04-01", "2024-03-31", 42000, 40000, 0, 12000, 28000, 5320, 0},
        {"BIGLOSS23", "2023-04-01", "2024-03-31", 80000, 0, 40000, 40000, 0, 0, 10000},
        {"GAINS14", "2014-04-01", "2015-03-31", 42000, 0, 40000, 12000, 28000, 5600, 0},
        {"ONLYLOSS23", "2023-04-01", "2024-03-31", 42000, 0, 0, 0, 0, 0, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string gains =
            c.gains > 0 ? R"(,"ctaps":[{"chargeable_gains":)" + std::to_string(c.gains) + "}]" : std::string();
        ImportClient(c.id, c.start, c.end, 30000, c.costs, c.interest, gains);
        const json ctaps = Ctaps(c.id);
        ASSERT_EQ(ctaps.size(), 1u);
        const json& t = ctaps[0];
        const double loss = c.costs - 30000;
        EXPECT_NEAR(At(t, "sch_d_case1"), -loss, kPenny);
        EXPECT_NEAR(At(t, "total_profits"), c.gains + c.interest, kPenny);
        EXPECT_NEAR(At(t, "loss_against_total_profits"), c.used, kPenny);
        EXPECT_NEAR(At(t, "pcct"), c.pcct, kPenny);
        EXPECT_NEAR(At(t, "ct_chargeable"), c.tax, kPenny);
        EXPECT_NEAR(At(t, "trading_losses_cf"), c.carried, kPenny);
        // Used once, never lost: what the profits take and what is carried forward make the loss.
        EXPECT_NEAR(At(t, "loss_against_total_profits") + At(t, "trading_losses_cf"), loss, kPenny);
        EXPECT_NEAR(At(t, "pcct"), At(t, "total_profits") - At(t, "loss_against_total_profits"), kPenny);
    }
}

// The same loss of 12,000 against gains of 40,000 (FY2023) after a page of the return was saved in an interactive
// run, which recomputes the client and stores its figures: still 28,000 chargeable, tax 5,320, nothing carried.
TEST_F(TaxLossesGainsTest, TheLossStillComesOffTheProfitsAfterAPageIsSaved) {
    ImportClient("SAVED23", "2023-04-01", "2024-03-31", 30000, 42000, 0, R"(,"ctaps":[{"chargeable_gains":40000}])");
    const fs::path keying = Write("page.key", R"(menu 19000        # Data Entry > Company Information
expect form Company Information
tick Show the address on the return
ok
leave
)");
    const Result run = Ctax("run " + Q(dir_) + " --client SAVED23 --script " + Q(keying));
    ASSERT_EQ(run.code, 0) << run.err;
    const json ctaps = Ctaps("SAVED23");
    ASSERT_EQ(ctaps.size(), 1u);
    EXPECT_NEAR(At(ctaps[0], "loss_against_total_profits"), 12000, kPenny);
    EXPECT_NEAR(At(ctaps[0], "pcct"), 28000, kPenny);
    EXPECT_NEAR(At(ctaps[0], "ct_chargeable"), 5320, kPenny);
    EXPECT_NEAR(At(ctaps[0], "trading_losses_cf"), 0, kPenny);
}

// An 18-month period with a trading loss of 18,000 shared between its CTAPs by days (365 and 182 of 547), gains of
// 5,000 in the first and 40,000 in the second: each CTAP's loss comes off its own gains; the first's gains take
// 5,000 of its share and the rest goes forward to the second CTAP, where losses brought forward only meet trading
// profits, so they are carried on. Nothing is lost: the losses used and the last CTAP's carried forward make 18,000.
TEST_F(TaxLossesGainsTest, TheLossOfEachCTAPOfALongPeriodIsUsedOnceAndTheRestCarriedOn) {
    ImportClient("LONGLOSS", "2023-01-01", "2024-06-30", 30000, 48000, 0,
                 R"(,"ctaps":[{"chargeable_gains":5000},{"chargeable_gains":40000}])");
    const json ctaps = Ctaps("LONGLOSS");
    ASSERT_EQ(ctaps.size(), 2u);
    const json& first = ctaps[0];
    const json& second = ctaps[1];
    EXPECT_NEAR(At(first, "sch_d_case1") + At(second, "sch_d_case1"), -18000, 1.0);
    EXPECT_NEAR(At(first, "loss_against_total_profits"), 5000, kPenny);
    EXPECT_NEAR(At(first, "pcct"), 0, kPenny);
    EXPECT_NEAR(At(first, "trading_losses_cf"), -At(first, "sch_d_case1") - 5000, kPenny);
    EXPECT_NEAR(At(second, "trading_losses_bf"), At(first, "trading_losses_cf"), kPenny);
    EXPECT_NEAR(At(second, "loss_against_total_profits"), -At(second, "sch_d_case1"), kPenny);
    EXPECT_NEAR(At(second, "pcct"), 40000 + At(second, "sch_d_case1"), kPenny);
    EXPECT_NEAR(At(second, "trading_losses_cf"), At(first, "trading_losses_cf"), kPenny);
    EXPECT_NEAR(At(first, "loss_against_total_profits") + At(second, "loss_against_total_profits") +
                    At(second, "trading_losses_cf"),
                -(At(first, "sch_d_case1") + At(second, "sch_d_case1")), kPenny);
}

// The capital figures of one CTAP: gains 5,000 against losses of the period of 3,000 and 4,000 brought forward:
// the gains take 5,000 of the 7,000 losses, none are chargeable and 2,000 are carried forward. With trading
// profits of 10,000 the profits chargeable are 10,000.
TEST_F(TaxLossesGainsTest, CapitalLossesTheGainsDoNotTakeAreCarriedForward) {
    ImportClient("CAPLOSS", "2023-04-01", "2024-03-31", 10000, 0, 0,
                 R"(,"ctaps":[{"chargeable_gains":5000,"allowable_losses":3000,"capital_losses_brought_forward":4000}])");
    const json ctaps = Ctaps("CAPLOSS");
    ASSERT_EQ(ctaps.size(), 1u);
    const json& c = ctaps[0];
    EXPECT_NEAR(At(c, "gains_for_period"), 5000, kPenny);
    EXPECT_NEAR(At(c, "capital_loss_for_period"), 3000, kPenny);
    EXPECT_NEAR(At(c, "capital_losses_bf"), 4000, kPenny);
    EXPECT_NEAR(At(c, "capital_losses_cf"), 2000, kPenny);
    EXPECT_NEAR(At(c, "net_chargeable_gains"), 0, kPenny);
    EXPECT_NEAR(At(c, "total_profits"), 10000, kPenny);
    EXPECT_NEAR(At(c, "pcct"), 10000, kPenny);
}

// An 18-month period, 1 January 2023 to 30 June 2024, without trading profits: the first CTAP has a capital loss of
// 8,000, the second gains of 20,000. The second brings forward the 8,000 and is taxed on 12,000 of gains; it lies
// half in FY2023 and half in FY2024 (91 days each), 6,000 in each below the small profits limits (50,000 x 182 /
// 365 = 24,931.51 for the CTAP), so tax at 19% = 2,280. The same figures come back from a second computation after
// an interactive run of the client, and a new import of the figures is taken afresh: gains of 5,000 in the second
// CTAP are all taken by the 8,000, leaving 3,000 carried forward.
TEST_F(TaxLossesGainsTest, ACapitalLossOfOneCTAPReducesTheGainsOfTheNext) {
    const auto figures = [](double secondGains) {
        return R"(,"ctaps":[{"allowable_losses":8000},{"chargeable_gains":)" + std::to_string(secondGains) + "}]";
    };
    ImportClient("LONGCAP", "2023-01-01", "2024-06-30", 0, 0, 0, figures(20000));
    struct Expected {
        double gains, loss, broughtForward, carriedForward, net, pcct, tax;
    };
    const auto check = [&](const char* when, const Expected (&e)[2]) {
        SCOPED_TRACE(when);
        const json ctaps = Ctaps("LONGCAP");
        ASSERT_EQ(ctaps.size(), 2u);
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE("CTAP " + std::to_string(n + 1));
            const json& c = ctaps[n];
            EXPECT_NEAR(At(c, "gains_for_period"), e[n].gains, kPenny);
            EXPECT_NEAR(At(c, "capital_loss_for_period"), e[n].loss, kPenny);
            EXPECT_NEAR(At(c, "capital_losses_bf"), e[n].broughtForward, kPenny);
            EXPECT_NEAR(At(c, "capital_losses_cf"), e[n].carriedForward, kPenny);
            EXPECT_NEAR(At(c, "net_chargeable_gains"), e[n].net, kPenny);
            EXPECT_NEAR(At(c, "pcct"), e[n].pcct, kPenny);
            EXPECT_NEAR(At(c, "ct_chargeable"), e[n].tax, kPenny);
        }
    };
    const Expected taxed[2] = {{0, 8000, 0, 8000, 0, 0, 0}, {20000, 0, 8000, 0, 12000, 12000, 2280}};
    check("first computation", taxed);
    const Result run = Ctax("run " + Q(dir_) + " --client LONGCAP");
    ASSERT_EQ(run.code, 0) << run.err;
    check("after an interactive run", taxed);

    ImportClient("LONGCAP", "2023-01-01", "2024-06-30", 0, 0, 0, figures(5000));
    const Expected fewer[2] = {{0, 8000, 0, 8000, 0, 0, 0}, {5000, 0, 8000, 3000, 0, 0, 0}};
    check("after a new import", fewer);
}

TEST_F(TaxLossesGainsTest, CapitalLossesAreBroughtForwardOnlyIntoThePeriodsFirstCTAP) {
    ExpectImportRefused(
        "later CTAP", R"({"clients":[{"id":"BFLATE","name":"Late Ltd","accounts":[{"number":1000,"description":"Sales"}],
        "periods":[{"start":"2023-01-01","end":"2024-06-30","totals":{"1000":100},
        "ctaps":[{"allowable_losses":8000},{"chargeable_gains":20000,"capital_losses_brought_forward":8000}]}]}]})",
        "$.clients[0].periods[0].ctaps[1].capital_losses_brought_forward: only the period's first CTAP brings capital "
        "losses forward");
}

// Losses brought forward (arisen after April 2017) used against profits above the deduction allowance of 5,000,000:
// the client opens with the loss restriction warning. A run with nobody at the keyboard closes it, names it and does
// what it was started for; ticked "Do not show this warning again" for the CTAP, it is not shown again. Against
// profits the allowance covers, nothing is warned of.
TEST_F(TaxLossesGainsTest, ALossRestrictionWarningIsClosedByARunWithoutAScriptUntilTickedAway) {
    const std::string losses = R"(,"trading_losses_brought_forward":15000,"trading_losses_brought_forward_pre_2017":0)";
    ASSERT_NO_FATAL_FAILURE(ImportClient("BIG21", "2021-01-01", "2021-12-31", 6000000, 0, 0, losses));
    ASSERT_NO_FATAL_FAILURE(ImportClient("SMALL21", "2021-01-01", "2021-12-31", 200000, 0, 0, losses));
    // A company of such profits pays by quarterly instalments too: that warning is named beside it.
    const std::string warned = "opened with client warnings, closed unanswered: ";
    const std::string restriction = "Loss restriction may be applicable";

    Result r = Ctax("run " + Q(dir_) + " --client SMALL21");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("client warnings"), std::string::npos) << r.err;

    r = Ctax("run " + Q(dir_) + " --client BIG21");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("client BIG21 " + warned), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(restriction), std::string::npos) << r.err;
    const fs::path out = dir_ / "out";
    r = Ctax("run " + Q(dir_) + " --client BIG21 --event 1001 --out " + Q(out));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(restriction), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(out) && !fs::is_empty(out)) << "the launched computation was printed";

    const fs::path ticked = Write("tick.key", "expect form Client Warnings\n"
                                              "dblclick Warnings = Loss restriction may be applicable\n"
                                              "expect form Loss restriction\ntick 50561\nok\nok\nleave\n");
    r = Ctax("run " + Q(dir_) + " --client BIG21 --script " + Q(ticked));
    ASSERT_EQ(r.code, 0) << r.err;
    r = Ctax("run " + Q(dir_) + " --client BIG21");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find(restriction), std::string::npos) << r.err;
}

}  // namespace
