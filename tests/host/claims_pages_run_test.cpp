// The claims for capital allowances page and the page of losses on non-trading intangible fixed assets keyed
// through `ctax run --script` on the demo practice: the figures reach the computation and are there on the next
// run, bad input stops the script naming its line, and without write access nothing is stored.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class ClaimsPagesRunTest : public DataFolderTest {
protected:
    Result Run(const std::string& name, const std::string& script) {
        const fs::path file = Write(name, script);
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(file));
    }
    std::string ComputeText() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    double ProfitsChargeable() { return json::parse(ComputeText())["ctaps"][0]["pcct"].get<double>(); }
};

const char* const kKeying =
    "page 15\nexpect form Claims for Capital Allowances\nexpect field 50075 = 0\nset 50075 = 2000\nok\n"
    "page 76\nexpect form Non-Trading Intangible Fixed Assets\nset Gains = 3000\nok\nleave\n";

// ACME01's profits chargeable are 171,831. Other non-trading capital allowances of 2,000 come off them; the gains
// on intangible fixed assets of 3,000 are chargeable and go on.
TEST_F(ClaimsPagesRunTest, KeyedClaimsAndGainsReachTheComputationAndAreThereNextTime) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    EXPECT_DOUBLE_EQ(ProfitsChargeable(), 171831);
    const Result claims = Run("claims.txt", "page 15\nset 50075 = 2000\nok\nleave\n");
    ASSERT_EQ(claims.code, 0) << claims.err << claims.out;
    EXPECT_DOUBLE_EQ(ProfitsChargeable(), 169831);
    const Result gains = Run("gains.txt", "page 76\nexpect form Non-Trading Intangible Fixed Assets\n"
                                          "set Gains = 3000\nok\nleave\n");
    ASSERT_EQ(gains.code, 0) << gains.err << gains.out;
    EXPECT_DOUBLE_EQ(ProfitsChargeable(), 172831);

    const Result again = Run("again.txt", "page 15\nexpect field 50075 = 2000\nexpect field 50018 = 2000\ncancel\n"
                                          "page 76\nexpect field Gains = 3000\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

TEST_F(ClaimsPagesRunTest, BadAmountsStopTheScriptAtTheirLineAndStoreNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string before = ComputeText();
    for (const char* bad : {"2,000.001", "abc"}) {
        const Result r = Run("bad.txt", std::string("page 15\nset 50075 = ") + bad + "\nok\nleave\n");
        EXPECT_NE(r.code, 0) << bad;
        EXPECT_NE((r.err + r.out).find("bad.txt:2:"), std::string::npos) << bad << r.err << r.out;
        EXPECT_EQ(ComputeText(), before) << bad;
    }
}

TEST_F(ClaimsPagesRunTest, WithoutWriteAccessNeitherFigureIsStored) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    ASSERT_TRUE(kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects", "WriteAccess",
                                       0));
    kq::SetDataFolder("");
    const std::string before = ComputeText();
    const Result r = Run("keying.txt", kKeying);
    EXPECT_EQ(ComputeText(), before) << r.err << r.out;
}

}  // namespace
