// Drill-down from a box of the viewed return: the key map, the key's row suffix, the page copy of the element path
// and the page the dispatcher is asked to open.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "outputs/ct600/Drilldown.h"
#include "screens/navigation/PageLaunchers.h"
#include "useragent/agents.h"

namespace {

// Stands in for the page launcher while a test runs: the constructor installs a hook that appends
// each PageLaunch to launches and returns 1, and the destructor puts the earlier hook back, so
// later tests do not call into a dead object. The hook captures this, so a Recorder must stay
// where it was built; a copy would restore the hook a second time.
struct Recorder {
    std::vector<PageLaunch> launches;
    PageLauncherHook previous;
    Recorder() {
        previous = SetPageLauncherHook([this](const PageLaunch& l) {
            launches.push_back(l);
            return 1L;
        });
    }
    ~Recorder() { SetPageLauncherHook(previous); }
};

// The lookup's own result is dropped, so a miss shows only as a target that is still all zeros.
// The element path is left empty because these cases depend on the key alone.
DrilldownTarget Lookup(const std::string& key) {
    DrilldownTarget t;
    DrilldownKeyTable().LookupDrilldownTarget(t, DrillDownRequest{key, ""});
    return t;
}

}  // namespace

TEST(DrilldownKeyMap, HoldsEveryKeyOnceAndKeepsTheFirstTargetOfTheKeyGivenTwice) {
    // The size counts distinct keys, so adding a new key to the table means raising this number.
    EXPECT_EQ(DrilldownKeyMap().size(), 544u);
    std::set<std::string> seen;
    std::vector<std::string> twice;
    for (const DrilldownKeyPair& p : g_DrilldownKeyPairs) {
        // insert reports false from a key's second appearance on, so a key given three times would
        // be listed twice and fail the comparison below.
        if (!seen.insert(p.key).second) twice.push_back(p.key);
        EXPECT_EQ(p.target.extra, 0) << p.key;
        // A pageId of 0 is what a failed lookup yields, so a table entry holding 0 could not be
        // told from a missing key.
        EXPECT_GE(p.target.pageId, 1) << p.key;
        EXPECT_LE(p.target.pageId, 99) << p.key;
    }
    // Exactly one repeat is accepted; the next test pins which of its targets wins, page 3 and
    // field 130 of pageId 37.
    EXPECT_EQ(twice, std::vector<std::string>{"I130_INCLUDED_IN_TAX_COMPUTATIONS"});
}

TEST(DrilldownKeyMap, KeysFindTheirPagesLetterForLetter) {
    // Each want lists pageId, page, field and extra in that order; four zeros mean that the key
    // finds nothing.
    const struct {
        const char* key;
        DrilldownTarget want;
    } cases[] = {
        {"1_COMPANY_NAME", {41, 1, 137, 0}},
        {"A1_COMPANY_NAME", {1, 0, 0, 0}},
        {"A10_3", {20, 0, 0, 0}},   // a list row 1-9 finds its list box
        {"C125_9", {23, 0, 0, 0}},
        {"A10_12", {0, 0, 0, 0}},   // a row of 10 or more is not reduced
        {"A10_0", {0, 0, 0, 0}},    // nor is row 0
        {"1_company_name", {0, 0, 0, 0}},  // keys are case-sensitive
        {"1_COMPANY_NAME ", {0, 0, 0, 0}},  // and matched whole
        {"_", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"I130_INCLUDED_IN_TAX_COMPUTATIONS", {37, 3, 130, 0}},
        {"I5_RINGFENCED_AMOUNT", {37, 0, 4300, 0}},
        {"I10_TRADE_PROFITS", {37, 0, 4300, 0}},
        {"I70_TAX_AT_SUPPLEMENTARY_CHG", {37, 0, 4312, 0}},
        {"I85_TAXUNDERS501AICTA1988", {37, 1, 4315, 0}},
        {"I105_ASSET_DISPOSED_OF_PREVIOUS_PERIOD", {37, 2, 4319, 0}},
        {"I150_DECOMMISSIONING_EXPENDITURE_AMOUNT_CARRIED_FORWARD", {37, 3, 1505, 0}},
        {"I160_ACTIVATED_SUPPLEMENTARY_CHARGE_TOTAL_USED_TAX", {37, 3, 1608, 0}},
        {"G5_TRADING_PROFITS_A", {35, 0, 1, 0}},
        {"G5_TRADING_PROFITS_C", {35, 0, 0, 0}},
        {"G185_INDICATORS_SMEELECTIONINTOLARGECOMPANYREGIME", {35, 6, 68, 0}},
        {"240_LOSSES ON_UNQUOTED_SHARES", {55, 0, 25203, 0}},
        {"315_PROFITS_CHAREGEABLE_TO_CT", {6, 0, 0, 0}},
        {"C165_NON_TRADE_DEFICIT_LOAN_RELATIONSHIPS_CFWD", {24, 0, 0, 0}},
        {"C165_UK_PROPERTY_LOSSES_CFWD", {24, 0, 0, 0}},
        {"K10_RESTITUTIONINTEREST", {39, 0, 20090, 0}},
        {"970_NOMINEE_NAME", {79, 0, 1037, 0}},
    };
    for (const auto& c : cases) {
        const DrilldownTarget t = Lookup(c.key);
        EXPECT_EQ(t.pageId, c.want.pageId) << c.key;
        EXPECT_EQ(t.page, c.want.page) << c.key;
        EXPECT_EQ(t.field, c.want.field) << c.key;
        EXPECT_EQ(t.extra, 0) << c.key;
    }
    // The reverse search takes a pageId and a field, not a page: 1_COMPANY_NAME is {41, 1, 137,
    // 0}, so (41, 137) finds it while (41, 1) gives an empty string.
    EXPECT_EQ(DrilldownKeyTable().FindDrilldownBoxKey(41, 137), "1_COMPANY_NAME");
    EXPECT_EQ(DrilldownKeyTable().FindDrilldownBoxKey(10, 4314), "585_RING_FENCE_CORPORATION_TAX_INCLUDED");
    EXPECT_EQ(DrilldownKeyTable().FindDrilldownBoxKey(41, 1), "");
}

TEST(DrilldownHandler, ThePageCopyComesFromTheElementPath) {
    // A copy number needs "Dup" in that exact case at the very start, then digits, then a dot.
    // Anything else gives 0, including a number too long to hold.
    const struct {
        const char* path;
        int copy;
    } cases[] = {
        {"Dup3.x", 3}, {"Dup2.CT600B.Row", 2}, {"dup3.x", 0}, {"Dup.x", 0}, {"Dup3", 0},
        {"xDup3.x", 0}, {"", 0}, {"Dup99999999999999999999.x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrilldownHandler().GetPageCardinality(DrillDownRequest{"K", c.path}), c.copy) << c.path;
}

TEST(DrilldownHandler, OpensTheBoxsPageWithItsTabFieldAndCopy) {
    ua::ScriptAgent agent;
    ua::ScopedAgent scoped(agent);
    Recorder rec;
    DrilldownHandler().Drilldown(DrillDownRequest{"1_COMPANY_NAME", ""}, CTAPNo_1);
    DrilldownHandler().Drilldown(DrillDownRequest{"I130_INCLUDED_IN_TAX_COMPUTATIONS", "Dup3.x"}, CTAPNo_1);
    // Differs from the request before it only in the case of "dup", so the same page must still
    // open, with copy 0 in place of 3.
    DrilldownHandler().Drilldown(DrillDownRequest{"I130_INCLUDED_IN_TAX_COMPUTATIONS", "dup3.x"}, CTAPNo_1);
    // Stops the test here if a launch is missing, since the lines below index into the vector.
    ASSERT_EQ(rec.launches.size(), 3u);
    EXPECT_EQ(rec.launches[0].launcher, "ShowClientMaintenance");
    // The final 3 is not a copy number here, as this request's path is empty; in the ring fence
    // launches the last argument is the copy.
    EXPECT_EQ(rec.launches[0].args, (std::vector<long>{1, 137, 0, 3}));
    EXPECT_EQ(rec.launches[1].launcher, "ShowRingFenceTradesPage");
    EXPECT_EQ(rec.launches[1].args, (std::vector<long>{1, 3, 130, 3}));
    EXPECT_EQ(rec.launches[2].args, (std::vector<long>{1, 3, 130, 0}));
    EXPECT_TRUE(agent.transcript().Of(ua::EntryKind::Box).empty());
}

TEST(DrilldownHandler, ABoxWithoutAPageSaysSoAndOpensNothing) {
    ua::ScriptAgent agent;
    ua::ScopedAgent scoped(agent);
    Recorder rec;
    // One key fails on its two-digit row, the other on its letter case.
    for (const char* key : {"A10_12", "1_company_name"}) DrilldownHandler().Drilldown(DrillDownRequest{key, ""}, CTAPNo_1);
    EXPECT_TRUE(rec.launches.empty());
    const std::vector<std::string> boxes = agent.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message free to vary.
    for (const std::string& box : boxes)
        EXPECT_EQ(box.rfind("box \"CT600 drilldown\": CT600 drilldown box not found.", 0), 0u) << box;
}
