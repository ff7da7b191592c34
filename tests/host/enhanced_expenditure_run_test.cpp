// The enhanced expenditure and tax reconciliation pages keyed through `ctax run --script` on the demo practice: the
// land remediation adjustment to trading profits comes off the trading profits of the next computation, is stored
// in whole pounds and shows again next time; closing the page without a change stores nothing, and without write
// access nothing is stored and the run fails; the reconciliation keeps its keyed rows and refuses a negative one.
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
    double TradingProfits() { return json::parse(ComputeText())["ctaps"][0]["sch_d_case1"].get<double>(); }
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
    const Result r = Run("refused.txt", "page 12\nset 1137 = 10000\nset 1136 = 30000\nok\nleave\n");
    EXPECT_NE(r.code, 0) << r.err << r.out;
    EXPECT_EQ(ComputeText(), before) << r.err << r.out;
}

TEST_F(EnhancedExpenditureRunTest, LandRemediationAdjustmentComesOffTradingProfitsInWholePounds) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const double before = TradingProfits();
    // With box 685's enhanced expenditure, which the return claims the relief by.
    const Result keyed = Run("keyed.txt", "page 12\nexpect form Enhanced Expenditure\nset 1137 = 10000\n"
                                          "set 1136 = 30000\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_DOUBLE_EQ(TradingProfits(), before - 10000);

    // Pence are not kept: 2,500.40 is stored, shown and deducted as 2,500.
    const Result pence = Run("pence.txt", "page 12\nexpect field 1137 = 10000\nset 1137 = 2500.40\nok\nleave\n");
    ASSERT_EQ(pence.code, 0) << pence.err << pence.out;
    EXPECT_DOUBLE_EQ(TradingProfits(), before - 2500);
    const Result again = Run("again.txt", "page 12\nexpect field 1137 = 2500\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

// Row 595 of the tax reconciliation refuses a negative amount with its own message when it is left: OK cannot close
// the form, the run stops at that line and nothing is stored.
TEST_F(EnhancedExpenditureRunTest, NegativeTaxAlreadyPaidStopsTheReconciliationRun) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string before = ComputeText();
    const Result r = Run("negative.txt",
                         "page 10\nexpect form Tax Reconciliation - R&D and Creative Tax Credit\nset 1158 = -1\nok\n"
                         "leave\n");
    EXPECT_NE(r.code, 0) << r.err << r.out;
    EXPECT_NE((r.err + r.out).find("Value cannot be negative"), std::string::npos) << r.err << r.out;
    EXPECT_NE((r.err + r.out).find("negative.txt:4:"), std::string::npos) << r.err << r.out;
    EXPECT_EQ(ComputeText(), before);
}

// The keyed rows of the reconciliation are there the next time the page is opened.
TEST_F(EnhancedExpenditureRunTest, ReconciliationKeepsItsKeyedRows) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result keyed = Run("keyed.txt", "page 10\nset 1165 = 250\nset 1164 = 75\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const Result again = Run("again.txt", "page 10\nexpect field 1165 = 250\nexpect field 1164 = 75\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

}  // namespace
