// The fixed asset register (Edit > Capital Allowances, option A) keyed through `ctax run --script` on the demo
// practice: an asset added on the form is listed under the next number of its category and reaches the next
// computation; a form with a missing description or a disposal before the purchase stays open with its message and
// stores nothing; without write access nothing is stored.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class FixedAssetRegisterRunTest : public DataFolderTest {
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
    static double Expenditure(const json& ctap) {
        return ctap["fya_expenditure"].get<double>() + ctap["non_fya_expenditure"].get<double>();
    }
    static std::string AddAsset(const std::string& description, const std::string& disposal) {
        std::string s = "menu 11844\npush A\npush Insert Asset\n"
                        "expect form Assets\nset Asset category = 2\n";
        if (!description.empty()) s += "set Description = " + description + "\n";
        s += "set Purchase price = 10,000\nset Date of purchase = 01/06/2023\nset Initial WDV = 10,000\n"
             "set WDA start date = 01/06/2023\n";
        if (!disposal.empty()) s += "set Date of disposal = " + disposal + "\n";
        return s + "ok\n";
    }
};

TEST_F(FixedAssetRegisterRunTest, AnAssetAddedOnTheFormIsListedAndComputed) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const double before = Expenditure(json::parse(ComputeText())["ctaps"][0]);
    const Result r = Run("add.txt", AddAsset("Milling machine", "") + "choose 002/003\nexpect form Assets\n"
                                                                      "expect field Description = Milling machine\n"
                                                                      "cancel\ncancel\ncancel\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const double after = Expenditure(json::parse(ComputeText())["ctaps"][0]);
    EXPECT_DOUBLE_EQ(after - before, 10000);
}

TEST_F(FixedAssetRegisterRunTest, BadInputKeepsTheFormOpenAndStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string before = ComputeText();
    struct Case {
        const char* description;
        const char* disposal;
        const char* message;
    };
    for (const Case& c : {Case{"", "", "A description must be entered"},
                          Case{"Lathe", "31/05/2023", "Disposal cannot be before purchase"}}) {
        const Result r = Run("bad.txt", AddAsset(c.description, c.disposal) + "leave\n");
        EXPECT_NE(r.code, 0) << c.message;
        // The form stays open with its message: the script stops at the line after the confirmation.
        EXPECT_NE(transcript_.find(std::string("status: ") + c.message), std::string::npos) << transcript_;
        EXPECT_NE((r.err + r.out).find("form \"Assets\" is waiting"), std::string::npos) << r.err << r.out;
        EXPECT_EQ(ComputeText(), before) << c.message;
    }
}

TEST_F(FixedAssetRegisterRunTest, WithoutWriteAccessNothingIsStored) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    kq::SetDataFolder(dir_.string());
    ASSERT_TRUE(kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects", "WriteAccess",
                                       0));
    kq::SetDataFolder("");
    const std::string before = ComputeText();
    (void)Run("add.txt", AddAsset("Milling machine", "") + "cancel\ncancel\nleave\n");
    EXPECT_EQ(ComputeText(), before);
}

}  // namespace
