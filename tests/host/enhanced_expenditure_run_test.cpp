// The enhanced expenditure page keyed through `ctax run --script` on the demo practice: closing the page without a
// change stores nothing, and without write access nothing is stored and the run fails.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class EnhancedExpenditureRunTest : public DataFolderTest {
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
    // The capital allowances record files of the folder (bocapall.kql and its companions) with their bytes.
    std::map<std::string, std::string> CapitalAllowancesFiles() {
        std::map<std::string, std::string> kept;
        for (const auto& [name, bytes] : Snapshot(dir_))
            if (name.find("bocapal") != std::string::npos) kept[name] = bytes;
        return kept;
    }
};

TEST_F(EnhancedExpenditureRunTest, ClosingUnchangedStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto before = CapitalAllowancesFiles();
    const std::string computed = ComputeText();
    const Result r = Run("unchanged.txt", "page 12\nexpect form Enhanced Expenditure\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(ComputeText(), computed);
    EXPECT_EQ(CapitalAllowancesFiles(), before);
}

TEST_F(EnhancedExpenditureRunTest, WithoutWriteAccessNothingIsStoredAndTheRunFails) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    ASSERT_TRUE(kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects", "WriteAccess",
                                       0));
    kq::SetDataFolder("");
    const std::string before = ComputeText();
    const Result r = Run("refused.txt", "page 12\nset 1137 = 10000\nok\nleave\n");
    EXPECT_NE(r.code, 0) << r.err << r.out;
    EXPECT_EQ(ComputeText(), before) << r.err << r.out;
}

}  // namespace
