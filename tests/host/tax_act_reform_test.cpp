// Advance corporation tax set off in a run that opens no page, and trading losses labelled as arising before or
// from 1 April 2017, through `ctax import` and `ctax compute --json` on small practice files. The companies have a
// sales account and a costs account whose totals make the trading result.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using ctaxtest::Ctax;
using ctaxtest::Q;
using ctaxtest::Result;
using nlohmann::json;
namespace fs = ctaxtest::fs;

constexpr double kPenny = 0.005;

// One period of a practice file: its dates, the trading result (sales less costs) and any further fields.
struct PeriodText {
    std::string start, end;
    double result;
    std::string extra;  // further fields of the period, each followed by a comma
};

std::string Client(const std::string& id, const std::vector<PeriodText>& periods) {
    std::string text = R"({"clients":[{"id":")" + id + R"(","name":"Test Company Ltd","accounts":[
        {"number":1000,"description":"Sales"},{"number":2000,"description":"Costs"}],"periods":[)";
    for (size_t i = 0; i < periods.size(); ++i) {
        const PeriodText& p = periods[i];
        const double sales = p.result >= 0 ? p.result : 0.0;
        const double costs = p.result >= 0 ? 0.0 : p.result;
        text += std::string(i ? "," : "") + "{" + p.extra + R"("start":")" + p.start + R"(","end":")" + p.end +
                R"(","totals":{"1000":)" + std::to_string(sales) + R"(,"2000":)" + std::to_string(costs) + "}}";
    }
    return text + "]}]}";
}

class ActAndReformTest : public ctaxtest::DataFolderTest {
protected:
    // Imports the client and computes the period ending on `periodEnd`; the JSON of the run.
    json Compute(const std::string& id, const std::vector<PeriodText>& periods, const std::string& periodEnd) {
        const fs::path file = Write(id + ".json", Client(id, periods));
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(file));
        EXPECT_EQ(imported.code, 0) << imported.err;
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + periodEnd + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        if (r.code != 0) return json::object();
        return json::parse(r.out);
    }
};

double Money(const json& j, const char* key) {
    EXPECT_TRUE(j.contains(key)) << key;
    return j.contains(key) ? j[key].get<double>() : -1.0;
}

// ---- Advance corporation tax ----

struct ActCase {
    const char* name;
    PeriodText period;
    double pcct, ctChargeable, setOff, carriedForward;
    int limited;
};

class ActSetOff : public ActAndReformTest, public ::testing::WithParamInterface<ActCase> {};

TEST_P(ActSetOff, UpToItsLimitWithoutAnyPageOpened) {
    const ActCase& c = GetParam();
    const json j = Compute("ACT1", {c.period}, c.period.end);
    ASSERT_EQ(j["ctaps"].size(), 1u);
    const json& ctap = j["ctaps"][0];
    EXPECT_NEAR(Money(ctap, "pcct"), c.pcct, kPenny);
    EXPECT_NEAR(Money(ctap, "ct_chargeable"), c.ctChargeable, kPenny);
    EXPECT_NEAR(Money(ctap, "act_set_off"), c.setOff, kPenny);
    EXPECT_NEAR(Money(ctap, "act_cf"), c.carriedForward, kPenny);
    EXPECT_EQ(ctap["act_limited"].get<int>(), c.limited);
    // Never more ACT set off than there is corporation tax to set it against.
    EXPECT_LE(Money(ctap, "act_set_off"), Money(ctap, "ct_chargeable") + kPenny);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActSetOff,
    ::testing::Values(
        // FY1998, profits 200,000 below the small companies' lower limit (300,000): tax 21% = 42,000. The limit is
        // 20% of the profits chargeable, 40,000: of 50,000 paid 40,000 is set off and 10,000 carried forward. The
        // tax is above the limit, so the tax does not limit it.
        ActCase{"PaidInFinancialYear1998",
                {"1998-04-01", "1999-03-31", 200000, R"("advance_corporation_tax_paid":50000,)"},
                200000, 42000, 40000, 10000, 0},
        // Paid 30,000 against a limit of 40,000: all of it is set off, nothing carried.
        ActCase{"BelowItsLimit",
                {"1998-04-01", "1999-03-31", 200000, R"("advance_corporation_tax_paid":30000,)"},
                200000, 42000, 30000, 0, 0},
        // FY2000, profits 10,000 within the starting-rate band: tax 10% = 1,000, below the 20% limit of 2,000.
        // Surplus ACT of 5,000 brought forward sets off only the 1,000 of tax and 4,000 goes on; the tax limited it.
        ActCase{"BroughtForwardLimitedByTheTax",
                {"2000-04-01", "2001-03-31", 10000, R"("advance_corporation_tax_brought_forward":5000,)"},
                10000, 1000, 1000, 4000, 1},
        // FY2023, long after ACT ended: profits 40,000 pay 19% = 7,600, below 20% of the profits (8,000), but with
        // no ACT nothing is set off and nothing was limited.
        ActCase{"LongAfterACTEnded", {"2023-04-01", "2024-03-31", 40000, ""}, 40000, 7600, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ActCase>& i) { return std::string(i.param.name); });

TEST_F(ActAndReformTest, ACTIsRefusedWhereItCannotBeKept) {
    ExpectImportRefused("paid after ACT ended",
                        Client("ACT2", {{"1999-04-06", "2000-04-05", 1000, R"("advance_corporation_tax_paid":10,)"}}),
                        "$.clients[0].periods[0].advance_corporation_tax_paid: advance corporation tax ended");
    ExpectImportRefused(
        "a period of two CTAPs",
        Client("ACT2", {{"1997-04-01", "1998-09-30", 1000, R"("advance_corporation_tax_brought_forward":10,)"}}),
        "$.clients[0].periods[0].advance_corporation_tax_brought_forward: advance corporation tax is kept only");
}

// ---- Trading losses before and from 1 April 2017 ----

struct LossCase {
    const char* name;
    std::vector<PeriodText> periods;  // the last is computed
    std::vector<double> bfPre, bfPost, cf, cfPre, cfPost;  // by CTAP
};

class LossesAtTheReform : public ActAndReformTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossesAtTheReform, AreLabelledByWhenTheyArose) {
    const LossCase& c = GetParam();
    const json j = Compute("LOSS1", c.periods, c.periods.back().end);
    ASSERT_EQ(j["ctaps"].size(), c.cf.size());
    for (size_t k = 0; k < c.cf.size(); ++k) {
        SCOPED_TRACE("CTAP " + std::to_string(k + 1));
        const json& ctap = j["ctaps"][k];
        EXPECT_NEAR(Money(ctap, "trading_losses_bf_pre"), c.bfPre[k], kPenny);
        EXPECT_NEAR(Money(ctap, "trading_losses_bf_post"), c.bfPost[k], kPenny);
        EXPECT_NEAR(Money(ctap, "trading_losses_cf"), c.cf[k], kPenny);
        EXPECT_NEAR(Money(ctap, "trading_losses_cf_pre"), c.cfPre[k], kPenny);
        EXPECT_NEAR(Money(ctap, "trading_losses_cf_post"), c.cfPost[k], kPenny);
        // The two parts always make up the whole: nothing lost, nothing counted twice.
        EXPECT_NEAR(Money(ctap, "trading_losses_cf_pre") + Money(ctap, "trading_losses_cf_post"),
                    Money(ctap, "trading_losses_cf"), kPenny);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LossesAtTheReform,
    ::testing::Values(
        // Year to 30 June 2017: 274 days before 1 April 2017 (1 July 2016 to 31 March 2017) and 91 from it. The loss
        // of 73,000 splits by time: 73,000 x 274 / 365 = 54,800 before, 18,200 from the reform.
        LossCase{"StraddlingLossSplitByTime",
                 {{"2016-07-01", "2017-06-30", -73000, ""}},
                 {0}, {0}, {73000}, {54800}, {18200}},
        // The same loss on top of 10,000 brought forward from before the reform: 64,800 and 18,200.
        LossCase{"StraddlingLossOnEarlierLosses",
                 {{"2016-07-01", "2017-06-30", -73000, R"("trading_losses_brought_forward":10000,)"}},
                 {10000}, {0}, {83000}, {64800}, {18200}},
        // 10,000 x 274 / 365 = 7,506.849...: the part before is kept to the penny and the part from the reform is
        // the rest.
        LossCase{"SplitToThePenny",
                 {{"2016-07-01", "2017-06-30", -10000, ""}},
                 {0}, {0}, {10000}, {7506.85}, {2493.15}},
        // A profit of 12,000 in a straddling year uses 12,000 of 30,000 earlier losses: 18,000 left, all earlier.
        LossCase{"ProfitUsesTheEarlierLossesFirst",
                 {{"2016-10-01", "2017-09-30", 12000, R"("trading_losses_brought_forward":30000,)"}},
                 {30000}, {0}, {18000}, {18000}, {0}},
        // Eighteen months from 1 January 2016 (547 days): a loss of 54,700 gives 36,600 to the first CTAP (2016, 366
        // days, wholly before the reform) and 18,100 to the second (1 January to 30 June 2017, 181 days: 90 before
        // 1 April, 91 from it). The first CTAP's loss is all earlier loss and goes on as such; the second's splits
        // 18,100 x 90 / 181 = 9,000 before and 9,100 from: carried forward 45,600 before, 9,100 from.
        LossCase{"LongPeriodOverTheReform",
                 {{"2016-01-01", "2017-06-30", -54700, ""}},
                 {0, 36600}, {0, 0}, {36600, 54700}, {36600, 45600}, {0, 9100}},
        // The CTAP before the year to 30 September 2018 ran from 1 October 2016 to 30 September 2017, across the
        // reform: its losses carried into the later year are kept as earlier losses. A profit of 10,000 uses
        // 10,000 of the 40,000.
        LossCase{"BroughtForwardAfterAStraddlingCTAP",
                 {{"2016-10-01", "2017-09-30", 0, ""},
                  {"2017-10-01", "2018-09-30", 10000, R"("trading_losses_brought_forward":40000,)"}},
                 {40000}, {0}, {30000}, {30000}, {0}},
        // The same with no earlier period on file: the CTAP before may have been a year long, so across the
        // reform too.
        LossCase{"BroughtForwardWithNoEarlierPeriodListed",
                 {{"2017-10-01", "2018-09-30", 10000, R"("trading_losses_brought_forward":40000,)"}},
                 {40000}, {0}, {30000}, {30000}, {0}},
        // After a CTAP wholly after the reform (the year from 1 April 2017) the losses arose from the reform.
        LossCase{"BroughtForwardAfterACTAPWhollyAfter",
                 {{"2017-04-01", "2018-03-31", 0, ""},
                  {"2018-04-01", "2019-03-31", 10000, R"("trading_losses_brought_forward":40000,)"}},
                 {0}, {40000}, {30000}, {0}, {30000}}),
    [](const ::testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

}  // namespace
