// The fixed asset register of a company with several trades, keyed through `ctax run --script`: the asset form
// offers the trades, an asset bought before its chosen trade began keeps the form open with its message and stores
// nothing, and one of a trade already carried on reaches the next computation.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "demo_trades.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// Two trades that began on either side of one purchase date let the same keyed asset be refused
// for one and accepted for the other. The tests share the demo folder prepared in SetUp, and
// `transcript_` holds the text of the latest run only.
class FixedAssetTradesRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        json practice = json::parse(Slurp(Demo()));
        for (json& client : practice["clients"])
            if (client["id"] == "BRIDGE02")
                client["trades"] = json::parse(R"([{"id":1,"name":"Packing","start":"2011-03-02"},
                                                    {"id":2,"name":"Haulage","start":"2023-07-01"}])");
        // This second pass runs once the trades are in place, since the allocation is made to the
        // first of them, Packing.
        for (json& client : practice["clients"])
            if (client["id"] == "BRIDGE02") AllocateWholeToFirstTrade(client);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("trades.json", practice.dump())));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a folder
        // that was not imported.
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // `end` carries the lines keyed after "ok". They depend on the outcome, because a refused form
    // is still open while an accepted one has closed.
    Result AddAsset(const std::string& trade, const std::string& end) {
        const fs::path script = Write(
            "add.txt", "menu 11844\npush A\npush Insert Asset\nexpect form Assets\nset Asset category = 2\n"
                       "set Description = Milling machine\nset Purchase price = 10,000\n"
                       "set Date of purchase = 01/06/2023\nset Initial WDV = 10,000\nset WDA start date = 01/06/2023\n"
                       "choose Trade name = " + trade + "\nok\n" + end);
        const fs::path transcript = dir_ / "add.transcript";
        const Result r = Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(script) + " --transcript " +
                              Q(transcript));
        // Read whatever the exit code was, because the refused case looks for its message here
        // after a failing run.
        transcript_ = Slurp(transcript);
        return r;
    }
    // Adding both kinds of expenditure makes a new asset count in full whichever of the two it
    // falls under.
    double Expenditure() {
        const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json ctap = json::parse(r.out)["ctaps"][0];
        return ctap["fya_expenditure"].get<double>() + ctap["non_fya_expenditure"].get<double>();
    }
    std::string transcript_;
};

// The asset is bought on 01/06/2023: a month before Haulage starts on 2023-07-01, but years after
// Packing's start in 2011.
TEST_F(FixedAssetTradesRunTest, ThePurchaseMustFallWithinTheChosenTrade) {
    const double before = Expenditure();
    Result r = AddAsset("Haulage", "leave\n");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(transcript_.find("Please complete the date of purchase field with a date after the start date of the "
                               "selected trade"),
              std::string::npos)
        << transcript_;
    EXPECT_DOUBLE_EQ(Expenditure(), before);

    r = AddAsset("Packing", "cancel\ncancel\nleave\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(transcript_.find("Asset entry successfully inserted"), std::string::npos) << transcript_;
    // `before` still serves as the base, as the refused attempt was just shown to leave the sum
    // unchanged.
    EXPECT_DOUBLE_EQ(Expenditure() - before, 10000);
}

}  // namespace
