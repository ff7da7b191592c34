// The asset pools screen and the AIA limits keyed through `ctax run --script` on the demo practice: a main-pool WDA
// keyed for BRIDGE02's CTAP 1 (the calendar year 2023, statutory AIA limit 1,000,000) and a changed AIA limit reach
// the computation; a bad limit stops the script naming its line and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class AssetPoolsScreenRunTest : public DataFolderTest {
protected:
    Result Run(const std::string& name, const std::string& script) {
        const fs::path file = Write(name, script);
        return Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(file));
    }
    std::string ComputeText() {
        const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    json FirstCTAP() { return json::parse(ComputeText())["ctaps"][0]; }
};

// The pools are not worked out yet: the screen first offers to work them out (Yes, then the brought-forward
// figures as they are).
constexpr const char* kOpenPools = "menu 11844\npush E\nanswer Yes\nexpect form Pools Brought Forward\nok\n";

TEST_F(AssetPoolsScreenRunTest, AKeyedWDAAndAChangedAIALimitReachTheComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    Result r = Run("wda.txt", std::string(kOpenPools) + "expect form Maintain Asset Pools\nset 4127 = 5000\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(FirstCTAP()["general_pool"]["wda"].get<double>(), 5000);

    r = Run("limit.txt", "menu 11844\npush F\nexpect field Statutory AIA limit = 1000000\n"
                         "set AIA limit in force = 500000\nok\n");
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

}  // namespace
