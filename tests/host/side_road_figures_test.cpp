// Computed figures of companies off the plain road (property income beside a trade, long periods, distributions
// to non-corporate shareholders), through `ctax import` and `ctax compute --json` on small practices, each figure
// worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

constexpr double kPenny = 0.005;

class SideRoadFiguresTest : public DataFolderTest {
protected:
    // Imports one client with accounts Sales 1000, Costs 2000 and Rent received 3000 (group 306, property
    // income); `period` is the text of its one period object.
    void ImportClient(const std::string& id, const std::string& period) {
        const std::string text = R"({"clients":[{"id":")" + id + R"(","name":"Side Road Ltd","accounts":[
            {"number":1000,"description":"Sales"},{"number":2000,"description":"Costs"},
            {"number":3000,"description":"Rent received","group":306}],"periods":[)" +
                                 period + "]}]}";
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

// Property income beside a trade is charged as the property business's profit, after its expenses; a property
// loss comes off the other profits of the CTAP. Worked (FY2023, profits below the lower limit of 50,000, so the
// small profits rate of 19%):
// - rent 12,000 and a trade of 20,000 (sales 40,000 less costs 20,000): profits chargeable 32,000, tax 6,080;
// - rent 12,000 with 2,000 of property expenses posted out of the costs: the trade is 10,000 + 2,000 = 12,000, the
//   property business 10,000, profits chargeable 22,000, tax 4,180;
// - rent 5,000 with 9,000 of property expenses: the trade is 10,000 + 9,000 = 19,000 and the property loss of
//   4,000 comes off it: profits chargeable 15,000, tax 2,850;
// - an 18-month period (1 October 2022 to 31 March 2024) with a trade of 27,400 and rent of 10,960, split by days
//   365 : 183: CTAP 1 has 18,250 + 7,300 = 25,550 (tax 4,854.50: 12,740 in FY2022 and 12,810 in FY2023 at 19%),
//   CTAP 2 has 9,150 + 3,660 = 12,810 (tax 2,433.90);
// - the same period and trade with a property loss of 5,480 (3,650 : 1,830): each CTAP sets its own loss against its
//   own profits and CTAP 1's, all used there, is not brought forward again: CTAP 1 has 18,250 - 3,650 = 14,600 (tax
//   2,774 at 19%), CTAP 2 9,150 - 1,830 = 7,320 (tax 1,390.80).
TEST_F(SideRoadFiguresTest, PropertyIncomeIsChargedAsTheBusinessProfitAndALossComesOffTheOtherProfits) {
    struct Ctap {
        double trading, property, pcct, tax;
    };
    struct Case {
        const char* id;
        const char* start;
        const char* end;
        double sales, costs, rent, property_expenses;
        std::vector<Ctap> ctaps;
    };
    const Case cases[] = {
        {"RENT", "2023-04-01", "2024-03-31", 40000, 20000, 12000, 0, {{20000, 12000, 32000, 6080}}},
        {"RENTEXP", "2023-04-01", "2024-03-31", 30000, 20000, 12000, 2000, {{12000, 10000, 22000, 4180}}},
        {"RENTLOSS", "2023-04-01", "2024-03-31", 30000, 20000, 5000, 9000, {{19000, 0, 15000, 2850}}},
        {"RENTLONG", "2022-10-01", "2024-03-31", 54800, 27400, 10960, 0,
         {{18250, 7300, 25550, 4854.50}, {9150, 3660, 12810, 2433.90}}},
        {"RENTLOSS18", "2022-10-01", "2024-03-31", 54800, 27400, -5480, 0,
         {{18250, 0, 14600, 2774}, {9150, 0, 7320, 1390.80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string period = R"({"start":")" + std::string(c.start) + R"(","end":")" + c.end + R"(","totals":{"1000":)" +
                             std::to_string(c.sales) + R"(,"2000":)" + std::to_string(-c.costs) + R"(,"3000":)" +
                             std::to_string(c.rent) + "}";
        if (c.property_expenses > 0)
            period += R"(,"postings":[{"type":5,"amount":)" + std::to_string(c.property_expenses) +
                      R"(,"description":"Property repairs"}])";
        ImportClient(c.id, period + "}");
        const json ctaps = Ctaps(c.id);
        ASSERT_EQ(ctaps.size(), c.ctaps.size());
        for (std::size_t i = 0; i < c.ctaps.size(); ++i) {
            SCOPED_TRACE("CTAP " + std::to_string(i + 1));
            const json& t = ctaps[i];
            const Ctap& want = c.ctaps[i];
            EXPECT_NEAR(At(t, "sch_d_case1"), want.trading, kPenny);
            EXPECT_NEAR(At(t, "sch_a_profit"), want.property, kPenny);
            EXPECT_NEAR(At(t, "pcct"), want.pcct, kPenny);
            EXPECT_NEAR(At(t, "ct_chargeable"), want.tax, kPenny);
            EXPECT_NEAR(At(t, "tax_payable"), want.tax, kPenny);
            // Every loss here is used in its own CTAP: none is carried forward or brought forward.
            EXPECT_NEAR(At(t, "sch_a_losses_bf"), 0.0, kPenny);
            EXPECT_NEAR(At(t, "sch_a_losses_cf"), 0.0, kPenny);
        }
    }
}

// Profits of financial years 2004 and 2005 distributed to non-corporate shareholders pay at least the NCD rate of
// 19%: the distributed part pays 19% and the rest the underlying rate (the tax without the rules, after marginal
// relief, over the profits), when that rate is below 19%. Worked:
// - FY2004, profits 8,000 (starting rate 0%), 5,000 distributed: 5,000 at 19% = 950;
// - FY2004, profits 20,000, 15,000 distributed: the tax without the rules is 3,800 less marginal relief of
//   19/400 x (50,000 - 20,000) = 1,425, so 2,375 and an underlying rate of 11.875%; under the rules 15,000 at 19%
//   = 2,850 and 5,000 at 11.875% = 593.75, 3,443.75 in all;
// - FY2004, profits 400,000, 100,000 distributed: 120,000 less marginal relief of 11/400 x (1,500,000 - 400,000)
//   = 30,250 gives 89,750, an underlying rate of 22.4375%, above 19%: the rules do not apply;
// - FY2006, when the rules had gone: 20,000 at 19% = 3,800 whatever was distributed.
TEST_F(SideRoadFiguresTest, DistributionsToNonCorporateShareholdersPayAtLeastTheNCDRate) {
    struct Case {
        const char* id;
        const char* start;
        const char* end;
        double profits, distributed, chargeable;
        bool rules;
    };
    const Case cases[] = {
        {"NCD04A", "2004-04-01", "2005-03-31", 8000, 5000, 950, true},
        {"NCD04B", "2004-04-01", "2005-03-31", 20000, 15000, 3443.75, true},
        {"NCD04C", "2004-04-01", "2005-03-31", 400000, 100000, 89750, false},
        {"NCD06", "2006-04-01", "2007-03-31", 20000, 15000, 3800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ImportClient(c.id, R"({"start":")" + std::string(c.start) + R"(","end":")" + c.end + R"(","totals":{"1000":)" +
                               std::to_string(c.profits) + R"(},"ctaps":[{"non_corporate_distributions":)" +
                               std::to_string(c.distributed) + "}]}");
        const json ctaps = Ctaps(c.id);
        ASSERT_EQ(ctaps.size(), 1u);
        const json& t = ctaps[0];
        EXPECT_NEAR(At(t, "pcct"), c.profits, kPenny);
        EXPECT_NEAR(At(t, "ct_chargeable"), c.chargeable, kPenny);
        EXPECT_NEAR(At(t, "tax_payable"), c.chargeable, kPenny);
        EXPECT_EQ(t["ncd_tax_higher"].get<bool>(), c.rules);
    }
}

}  // namespace

namespace {

// A trading loss of which part is surrendered as group relief: the company sets against its own total profits only
// what it does not surrender (a loss is relieved once), and its losses brought forward stay carried forward. Worked
// (sales 100,000, costs 130,000: a loss of 30,000; rent 20,000 the other profits; 5,000 of losses brought forward,
// which neither the loss-making trade nor a surrender can use):
// - FY2011, 12,000 surrendered: 18,000 against the 20,000 of rent, profits chargeable 2,000 at the small profits
//   rate of 20%, 400; nothing of the period's loss is left, so 5,000 is carried forward;
// - FY2023, the same: 2,000 at 19% (below the lower limit), 380; 5,000 carried forward;
// - FY2023, all 30,000 surrendered: nothing against the rent, 20,000 at 19%, 3,800; 5,000 carried forward.
TEST_F(SideRoadFiguresTest, ALossSurrenderedAsGroupReliefIsNotAlsoSetAgainstTheCompanysOwnProfits) {
    struct Case {
        const char* id;
        const char* start;
        const char* end;
        double surrendered, against, pcct, tax;
    };
    const Case cases[] = {
        {"GRS11", "2011-04-01", "2012-03-31", 12000, 18000, 2000, 400},
        {"GRS23", "2023-04-01", "2024-03-31", 12000, 18000, 2000, 380},
        {"GRSALL23", "2023-04-01", "2024-03-31", 30000, 0, 20000, 3800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string amount = std::to_string(c.surrendered);
        ImportClient(c.id, R"({"start":")" + std::string(c.start) + R"(","end":")" + c.end +
                               R"(","totals":{"1000":100000,"2000":-130000,"3000":20000},)"
                               R"("trading_losses_brought_forward":5000,"group_relief":[{"kind":2,"company":"Parent Ltd",)"
                               R"("period_start":")" + c.start + R"(","period_end":")" + c.end + R"(","amount":)" +
                               amount + R"(,"analysis":{"trading_losses":)" + amount + "}}]}");
        const json ctaps = Ctaps(c.id);
        ASSERT_EQ(ctaps.size(), 1u);
        const json& t = ctaps[0];
        EXPECT_NEAR(At(t, "sch_d_case1"), -30000, kPenny);
        EXPECT_NEAR(At(t, "loss_against_total_profits"), c.against, kPenny);
        EXPECT_NEAR(At(t, "pcct"), c.pcct, kPenny);
        EXPECT_NEAR(At(t, "ct_chargeable"), c.tax, kPenny);
        EXPECT_NEAR(At(t, "trading_losses_cf"), 5000, kPenny);
    }
}

}  // namespace
