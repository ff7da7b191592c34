// A leased car keyed through the module's menu with `ctax run --script` reaches the computation that
// `ctax compute --json` prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using namespace ctaxtest;

class LeasedCarsRunTest : public DataFolderTest {
protected:
    json Ctaps(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"];
    }
};

TEST_F(LeasedCarsRunTest, ACarKeyedThroughTheMenuAddsItsDisallowedRentalToTheTradingProfits) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json before = Ctaps("ACME01");
    ASSERT_EQ(before.size(), 1u);

    const fs::path script = Write("cars.key",
                                  "menu 20401\n"
                                  "expect form Leased Expensive Cars\n"
                                  "select 26002 = #1\n"
                                  "expect form Edit Lease Details\n"
                                  "set Description = Director's saloon\n"
                                  "set Start of lease = 01/06/2005\n"
                                  "set Retail price = 20,000.00\n"
                                  "set Total rental payments in this period = 5,000.00\n"
                                  "ok\n"
                                  "expect field Total trading profit add back = 1,000.00\n"
                                  "ok\n"
                                  "leave\n");
    const fs::path transcript = dir_.string() + "_cars_transcript.txt";
    written_.push_back(transcript);
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " +
                            Q(transcript));
    std::ifstream in(transcript);
    std::stringstream t;
    t << in.rdbuf();
    ASSERT_EQ(run.code, 0) << run.err << t.str();

    const json after = Ctaps("ACME01");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_DOUBLE_EQ(after[0]["sch_d_case1"].get<double>(), before[0]["sch_d_case1"].get<double>() + 1000.0)
        << t.str();
}

}  // namespace
