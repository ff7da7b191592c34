// Edit > Capital Allowances keyed through `ctax run --script` on the demo practice: the pools recalculated from the
// register (option D) reach the computation, a WDA keyed on an individual asset (option C) reaches it too, a bad
// amount stops the script naming its line, without write access nothing changes, and a recalculation killed at any
// point of its writes leaves every record file whole and the figures as before or as after it.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "base/registry.h"
#include "../recordstore/sqlite_integrity.h"
#include "ctax_runner.h"
#include "kill_points.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class CapitalAllowancesMenuRunTest : public DataFolderTest {
protected:
    Result Run(const std::string& client, const std::string& name, const std::string& script) {
        const fs::path file = Write(name, script);
        return Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(file));
    }
    std::string ComputeText(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    json Ctaps(const std::string& client) { return json::parse(ComputeText(client))["ctaps"]; }
};

double Pool(const json& ctap, const char* pool, const char* member) { return ctap[pool][member].get<double>(); }

// The main pool's WDA keyed down to 5,000 on the pools screen (option E), so that a recalculation has something to
// put right.
constexpr const char* kKeyedWDA =
    "menu 11844\npush E\nexpect form Maintain Asset Pools\nset 4127 = 5000\nok\ncancel\nleave\n";

// BRIDGE02, 2023: main pool 42,000 and special-rate 12,500 brought forward; 92,500 of main-pool and 15,000 of
// special-rate purchases take AIA in full. Main WDA 42,000 x 18% = 7,560; special 12,500 x 6% = 750. The import
// worked them out; a WDA keyed over them is worked out again from the register by option D.
TEST_F(CapitalAllowancesMenuRunTest, OptionDRecalculatesThePoolsThatTheComputationUses) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    EXPECT_DOUBLE_EQ(Pool(Ctaps("BRIDGE02")[0], "general_pool", "wda"), 7560);
    const Result keyed = Run("BRIDGE02", "wda.txt", kKeyedWDA);
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const json before = Ctaps("BRIDGE02");
    EXPECT_DOUBLE_EQ(Pool(before[0], "general_pool", "wdv_bf"), 42000);
    EXPECT_DOUBLE_EQ(Pool(before[0], "general_pool", "wda"), 5000);

    const Result r = Run("BRIDGE02", "pools.txt",
                         "menu 11844\npush D\nexpect form Pools Brought Forward\nok\nanswer OK\ncancel\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json after = Ctaps("BRIDGE02");
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wda"), 7560);
    EXPECT_DOUBLE_EQ(Pool(after[0], "special_pool", "wda"), 750);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "aia") + Pool(after[0], "special_pool", "aia"), 107500);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wdvcf"), 34440);
}

// Option D killed at points spread over the writes of a whole run: every record file passes SQLite's integrity check
// and the computation finds the pools as they were before the run or as a whole run leaves them.
TEST_F(CapitalAllowancesMenuRunTest, AKilledPoolsRecalculationLeavesTheFiguresAsBeforeOrAsAfter) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result keyed = Run("BRIDGE02", "wda.txt", kKeyedWDA);
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const fs::path pristine = dir_.string() + "_pristine";
    written_.push_back(pristine);
    fs::copy(dir_, pristine, fs::copy_options::recursive);
    const json before = Ctaps("BRIDGE02");
    const fs::path script =
        Write("pools.txt", "menu 11844\npush D\nexpect form Pools Brought Forward\nok\nanswer OK\ncancel\nleave\n");
    const auto restore = [&] {
        fs::remove_all(dir_);
        fs::copy(pristine, dir_, fs::copy_options::recursive);
    };
    restore();
    const std::string run = "run " + Q(dir_) + " --client BRIDGE02 --script " + Q(script);
    Result whole;
    const long steps = CountedRun(run, &whole).own;
    ASSERT_EQ(whole.code, 0) << whole.err;
    ASSERT_GT(steps, 0);
    const json after = Ctaps("BRIDGE02");
    ASSERT_NE(before, after);
    int asBefore = 0, asAfter = 0;
    for (const long step : SpreadPoints(steps, 8)) {
        SCOPED_TRACE("kill at step " + std::to_string(step) + " of " + std::to_string(steps));
        restore();
        const Result killed = KilledAtStep(run, step);
        ASSERT_TRUE(Killed(killed)) << "not killed there (" << killed.code << ") " << killed.err;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file() && e.path().extension() == ".kql")
                EXPECT_EQ(IntegrityCheck(e.path().string()), "ok") << e.path();
        const json now = Ctaps("BRIDGE02");
        if (now == before) ++asBefore;
        else if (now == after) ++asAfter;
        else ADD_FAILURE() << "neither before nor after: " << now.dump();
    }
    // The first step comes before the run wrote anything, the last after it stored the pools.
    EXPECT_GE(asBefore, 1);
    EXPECT_GE(asAfter, 1);
    std::cout << "pools recalculation killed at " << steps << " steps' points: as before " << asBefore << ", as after "
              << asAfter << "\n";
}

// ACME01's director's car is kept on its own: 39,480 brought forward with 2,369 claimed. A WDA of 2,000 keyed on
// the asset period screen is the car's allowance the next computation takes.
TEST_F(CapitalAllowancesMenuRunTest, AWDAKeyedOnAnAssetReachesTheComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    EXPECT_DOUBLE_EQ(Ctaps("ACME01")[0]["motor_wda"].get<double>(), 2369);
    const Result r = Run("ACME01", "wda.txt",
                         "menu 11844\npush C\nchoose 001/Director's car\nexpect form Change Asset Details\n"
                         "expect field WDV B/fwd = 39480\nset WDA/FYA = 2000\nok\ncancel\ncancel\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(Ctaps("ACME01")[0]["motor_wda"].get<double>(), 2000);
}

// "Re-calculate individual assets" (option B) on an untouched demo works ACME01's director's car out again from what
// its record of the period holds: 39,480 brought forward (no earlier period carries a value) at the special rate,
// 6%: 2,368.80, 2,369 as imported; not its price of 42,000 at 18% (7,560). The tax payable stays 41,785.21, and the
// asset period screen shows the value and the tick as they were. A recalculation after a WDA keyed on the screen
// gives the allowance worked out again from the same figures.
TEST_F(CapitalAllowancesMenuRunTest, RecalculatingIndividualAssetsKeepsEachAssetsValueAndSpecialRate) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json before = Ctaps("ACME01")[0];
    ASSERT_DOUBLE_EQ(before["motor_wda"].get<double>(), 2369);
    ASSERT_DOUBLE_EQ(before["tax_payable"].get<double>(), 41785.21);
    const std::string check = "menu 11844\npush C\nchoose 001/Director's car\nexpect form Change Asset Details\n"
                              "expect field WDV B/fwd = 39480\nexpect field Applies at Special Rate? = ticked\n"
                              "expect field WDA/FYA = 2369\ncancel\ncancel\ncancel\nleave\n";
    for (const char* keyed : {"", "menu 11844\npush C\nchoose 001/Director's car\nset WDA/FYA = 1000\nok\ncancel\n"
                                  "cancel\n"}) {
        SCOPED_TRACE(keyed);
        const Result r =
            Run("ACME01", "recalculate.txt", std::string(keyed) + "menu 11844\npush B\nanswer OK\ncancel\nleave\n");
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        const json after = Ctaps("ACME01")[0];
        EXPECT_DOUBLE_EQ(after["motor_wda"].get<double>(), 2369);
        EXPECT_DOUBLE_EQ(after["tax_payable"].get<double>(), 41785.21);
        const Result shown = Run("ACME01", "check.txt", check);
        EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
    }
}

// The asset tick "Qualifies as energy saving or environmentally beneficial" (10027) reopens as it was stored, and a
// later change of the asset keeps it (OLD05's 2014 period; a period those allowances no longer reach does not offer
// the tick at all).
TEST_F(CapitalAllowancesMenuRunTest, AnAssetsEnergySavingTickReopensAsKeptAndOutlivesAChange) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    struct Case {
        const char *client, *insert, *bought;
    } cases[] = {
        {"OLD05", "answer Yes\n", "01/06/2014"},  // a client without assets is asked to add one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        const Result added = Run(c.client, "add.txt",
                                 std::string("menu 11844\npush A\n") + c.insert +
                                     "expect form Assets\nset Asset category = 2\nset Description = Boiler\n"
                                     "set Purchase price = 10,000\nset Date of purchase = " + c.bought +
                                     "\nset Initial WDV = 10,000\nset WDA start date = " + c.bought +
                                     "\ntick Qualifies as energy saving or environmentally beneficial\nok\ncancel\n"
                                     "cancel\nleave\n");
        ASSERT_EQ(added.code, 0) << added.err << added.out;
        // The new asset raises the register's warning as the client is loaded; then the asset is changed and
        // opened again.
        const Result changed = Run(c.client, "change.txt",
                                   "expect form Client Warnings\ncancel\nmenu 11844\npush A\nchoose Boiler\n"
                                   "expect form Assets\nexpect field 10027 = ticked\nset Description = Boiler house\n"
                                   "ok\ncancel\ncancel\nmenu 11844\npush A\nchoose Boiler house\n"
                                   "expect field 10027 = ticked\nexpect field Description = Boiler house\ncancel\n"
                                   "cancel\ncancel\nleave\n");
        EXPECT_EQ(changed.code, 0) << changed.err << changed.out;
    }
}

// The menu shows each option by its caption, and the register's list (option A) each amount to the penny and each
// date with its year whole: ACME01's director's car, bought on 3 May 2022 for 42,000.
TEST_F(CapitalAllowancesMenuRunTest, TheMenuCaptionsEachOptionAndTheRegisterShowsAmountsAndDatesWhole) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path script = Write("menu.txt", "menu 11844\npush A\ncancel\ncancel\nleave\n");
    const fs::path transcript = dir_ / "menu.transcript";
    const Result r =
        Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " + Q(transcript));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string seen = Slurp(transcript);
    for (const char* button : {"3951 A - Maintain assets details [button]",
                               "3952 B - Re-calculate individual assets (current period) [button]",
                               "3953 C - Maintain individual assets (current period) [button]",
                               "3954 D - Re-calculate assets pools (current period) [button]",
                               "3955 E - Maintain asset pools (current period) [button]",
                               "3956 F - Change annual investment allowance limit [button]"})
        EXPECT_NE(seen.find(button), std::string::npos) << button << "\n" << seen;
    const std::size_t at = seen.find("001/001 Director's car");
    ASSERT_NE(at, std::string::npos) << seen;
    const std::string row = seen.substr(at, seen.find('\n', at) - at);
    EXPECT_NE(row.find("\xC2\xA3" "42,000.00 \xC2\xA3" "42,000.00 03/05/2022"), std::string::npos) << row;
}

TEST_F(CapitalAllowancesMenuRunTest, ABadAmountStopsTheScriptAtItsLine) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string before = ComputeText("ACME01");
    const Result r = Run("ACME01", "bad.txt", "menu 11844\npush C\nchoose #1\nset WDA/FYA = abc\nok\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.err + r.out).find("bad.txt:4:"), std::string::npos) << r.err << r.out;
    EXPECT_NE((r.err + r.out).find("\"abc\" is not an amount"), std::string::npos) << r.err << r.out;
    EXPECT_EQ(ComputeText("ACME01"), before);
}

TEST_F(CapitalAllowancesMenuRunTest, WithoutWriteAccessTheOptionsStoreNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    ASSERT_TRUE(kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects", "WriteAccess",
                                       0));
    kq::SetDataFolder("");
    for (const char* client : {"BRIDGE02", "ACME01"}) {
        const std::string before = ComputeText(client);
        const Result pools = Run(client, "pools.txt", "menu 11844\npush D\nok\n");
        EXPECT_EQ(ComputeText(client), before) << client << pools.err;
        if (std::string(client) == "ACME01") {
            const Result wda = Run(client, "wda.txt", "menu 11844\npush C\nchoose #1\nset WDA/FYA = 2000\nok\n");
            EXPECT_EQ(ComputeText(client), before) << wda.err;
        }
    }
}

}  // namespace
