// The asset pools screen and the AIA limits keyed through `ctax run --script` on the demo practice: a main-pool WDA
// keyed for BRIDGE02's CTAP 1 (the calendar year 2023, statutory AIA limit 1,000,000) and a changed AIA limit reach
// the computation; a bad limit stops the script naming its line and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class AssetPoolsScreenRunTest : public DataFolderTest {
protected:
    // Runs the script; the run's transcript goes to `transcript_`.
    Result Run(const std::string& name, const std::string& script) {
        const fs::path file = Write(name, script);
        const fs::path transcript = dir_ / (name + ".transcript");
        const Result r = Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(file) + " --transcript " +
                              Q(transcript));
        transcript_ = Slurp(transcript);
        return r;
    }
    std::string transcript_;
    std::string ComputeText() {
        const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    json FirstCTAP() { return json::parse(ComputeText())["ctaps"][0]; }
};

// The keying of both screens: a main-pool WDA of 5,000 and an AIA limit of 500,000 for CTAP 1.
constexpr const char* kLimitScript =
    "menu 11844\npush F\nexpect field Statutory AIA limit = 1000000\nset AIA limit in force = 500000\nok\n";

// The import worked the pools out from the register: the screen opens on them.
constexpr const char* kOpenPools = "menu 11844\npush E\n";
const std::string kWDAScript = std::string(kOpenPools) + "expect form Maintain Asset Pools\nset 4127 = 5000\nok\n";

TEST_F(AssetPoolsScreenRunTest, AKeyedWDAAndAChangedAIALimitReachTheComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    Result r = Run("wda.txt", kWDAScript);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(FirstCTAP()["general_pool"]["wda"].get<double>(), 5000);

    r = Run("limit.txt", kLimitScript);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json ctap = FirstCTAP();
    EXPECT_DOUBLE_EQ(ctap["aia_limit"].get<double>(), 500000);
    EXPECT_EQ(ctap["aia_limit_override"].get<int>(), 1);
}

TEST_F(AssetPoolsScreenRunTest, ABadLimitStopsTheScriptAtItsLine) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string before = ComputeText();
    for (const char* bad : {"-1", "abc"}) {
        const Result r = Run("bad.txt", std::string("menu 11844\npush F\nset AIA limit in force = ") + bad + "\nok\n");
        EXPECT_NE(r.code, 0) << bad;
        EXPECT_NE((r.err + r.out).find("bad.txt:3:"), std::string::npos) << r.err << r.out;
        EXPECT_EQ(ComputeText(), before) << bad;
    }
}

// Without write access nothing is stored, and the computation the module runs when it is left finds the figures as
// they were: the AIA limit's form is confirmed and the person told it was not saved; the pools of a period never
// worked out are worked out in memory for the pools screen, which shows them, takes the WDA keyed and stores none
// of it, saying so.
TEST_F(AssetPoolsScreenRunTest, WithoutWriteAccessNeitherTheLimitNorTheWDAIsStored) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    ASSERT_TRUE(kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects", "WriteAccess",
                                       0));
    kq::SetDataFolder("");
    const std::string before = ComputeText();
    struct Case {
        const char* name;
        std::string script;
        const char* told;
    };
    for (const Case& c : {Case{"limit.txt", kLimitScript, "the AIA limits have not been saved"},
                          Case{"wda.txt", kWDAScript, "the asset pools have not been saved"}}) {
        const Result r = Run(c.name, c.script);
        EXPECT_EQ(r.code, 0) << c.name << r.err << r.out;
        EXPECT_NE(transcript_.find(c.told), std::string::npos) << c.name << transcript_;
        EXPECT_EQ(transcript_.find("could not be recalculated"), std::string::npos) << c.name << transcript_;
        EXPECT_EQ(ComputeText(), before) << c.name << r.err << r.out;
    }
}

}  // namespace
