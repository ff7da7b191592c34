// The period details page's "trade ceased" tick keyed through `ctax run --script` on the demo practice: it closes
// the pools of the last trading CTAP with balancing allowances in the computation (in the same run as well as in
// the next), taking the tick off puts the allowances back as they were, and the last year's pools confirmed on the
// pools screen keep every addition.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "keyed_run.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class PeriodDetailsCessationRunTest : public DataFolderTest {
protected:
    Result Run(const std::string& name, const std::string& script) {
        return RunKeyed(dir_, "BRIDGE02", Write(name, script), &transcript_);
    }
    json FirstCTAP() {
        const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    static double Money(const json& j, const char* name) { return j[name].get<double>(); }
    std::string transcript_;
};

// BRIDGE02's CTAP 1 (2023): main pool 42,000 brought forward and 92,500 of additions covered by the AIA, special
// rate pool 12,500 brought forward and 15,000 covered by the AIA; WDAs 7,560 (18%) and 750 (6%).
TEST_F(PeriodDetailsCessationRunTest, TradeCeasedClosesThePoolsWithABalancingAllowanceAndUntickingReopensThem) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // The import worked the pools out; the pools screen shows them.
    Result r = Run("pools.txt", "menu 11844\npush E\nexpect form Maintain Asset Pools\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
    const json open = FirstCTAP();
    ASSERT_DOUBLE_EQ(Money(open["general_pool"], "wda"), 7560);
    ASSERT_DOUBLE_EQ(Money(open["special_pool"], "wda"), 750);
    ASSERT_DOUBLE_EQ(Money(open, "wda"), 115810);  // the WDAs and the AIA
    ASSERT_DOUBLE_EQ(Money(open, "balancing_allowances"), 0);

    // Ticked, and in the same run the pools screen already shows the main pool closed: no WDA or AIA (CAA 2001 s.38B
    // general exclusion 1: none in the final chargeable period), the additions kept in the pool and the whole pool
    // given as a balancing allowance; the computation agrees with the screen without the screen being confirmed.
    r = Run("cease.txt", "menu 40003\nexpect form Account Period Details\nexpect field 1013 = not ticked\n"
                         "tick 1013\nok\n"
                         "menu 11844\npush E\nexpect form Maintain Asset Pools\nexpect field 4127 = 0\n"
                         "expect field 4142 = 0\nexpect field 4133 = 92,500\nexpect field 4105 = -134,500\n"
                         "expect field 4103 = 0\ncancel\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
    const json ceased = FirstCTAP();
    const json& main = ceased["general_pool"];
    EXPECT_DOUBLE_EQ(Money(main, "wda"), 0);
    EXPECT_DOUBLE_EQ(Money(main, "aia"), 0);
    EXPECT_DOUBLE_EQ(Money(main, "add"), 92500);
    EXPECT_DOUBLE_EQ(Money(main, "bchg"), -134500);
    EXPECT_DOUBLE_EQ(Money(main, "wdvcf"), 0);
    EXPECT_EQ(main["balca"].get<int>(), 1);
    EXPECT_EQ(main["last_yr"].get<int>(), 1);
    // The special rate pool closes too: in its last year its AIA goes back into its additions.
    const json& special = ceased["special_pool"];
    EXPECT_DOUBLE_EQ(Money(special, "wda"), 0);
    EXPECT_DOUBLE_EQ(Money(special, "aia"), 0);
    EXPECT_DOUBLE_EQ(Money(special, "bchg"), -27500);
    EXPECT_DOUBLE_EQ(Money(special, "wdvcf"), 0);
    EXPECT_EQ(special["balca"].get<int>(), 1);
    EXPECT_DOUBLE_EQ(Money(ceased, "balancing_allowances"), 162000);
    EXPECT_DOUBLE_EQ(Money(ceased, "balancing_charges"), 0);
    // The whole of both pools is relieved: 134,500 + 27,500 = 162,000 of balancing allowances in place of 115,810 of
    // WDAs and AIA, so the trading profit falls by 46,190.
    EXPECT_DOUBLE_EQ(Money(ceased, "wda"), 0);
    EXPECT_DOUBLE_EQ(Money(open, "sch_d_case1") - Money(ceased, "sch_d_case1"), 46190);

    // Unticked: the computation is as before the trade ceased.
    r = Run("resume.txt", "menu 40003\nexpect form Account Period Details\nexpect field 1013 = ticked\n"
                          "untick 1013\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
    EXPECT_EQ(FirstCTAP(), open);

    // Ceased again, and the last year's pools confirmed on the pools screen: the additions that had the AIA stay in
    // their pools as additions (92,500 and 15,000), so the balancing allowances take the whole of both pools and the
    // trading profit is as computed without the screen.
    r = Run("confirm.txt", "menu 40003\nexpect form Account Period Details\ntick 1013\nok\n"
                           "menu 11844\npush E\nexpect form Maintain Asset Pools\nexpect field 4133 = 92,500\n"
                           "expect field 4105 = -134,500\nexpect field 4187 = 15,000\nexpect field 4181 = -27,500\n"
                           "ok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
    const json confirmed = FirstCTAP();
    EXPECT_DOUBLE_EQ(Money(confirmed["general_pool"], "add"), 92500);
    EXPECT_DOUBLE_EQ(Money(confirmed["general_pool"], "aia"), 0);
    EXPECT_DOUBLE_EQ(Money(confirmed["general_pool"], "bchg"), -134500);
    EXPECT_DOUBLE_EQ(Money(confirmed["special_pool"], "bchg"), -27500);
    EXPECT_DOUBLE_EQ(Money(confirmed, "balancing_allowances"), 162000);
    EXPECT_DOUBLE_EQ(Money(confirmed, "sch_d_case1"), Money(ceased, "sch_d_case1"));
}

}  // namespace
