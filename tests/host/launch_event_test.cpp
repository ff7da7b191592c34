// `ctax run --event`: the practice manager's launch of the module for one task, and the refusal of a malformed
// launch before the module starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ctax_runner.h"

namespace fs = std::filesystem;

namespace {

using namespace ctaxtest;

class LaunchEventTest : public DataFolderTest {};

TEST_F(LaunchEventTest, TheCT600EventPrintsWithoutTheOptionsScreen) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path transcript = dir_.string() + "_launch_transcript.txt";
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --event 1003 --ctap 1 --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    fs::remove(transcript);
    EXPECT_EQ(r.code, 0) << r.err << t;
    EXPECT_EQ(t.find("Report Options"), std::string::npos) << t;
    // The launch names the CTAP and the main return is chosen: the selection form is not run.
    EXPECT_EQ(t.find("Nothing Selected"), std::string::npos) << t;
    EXPECT_EQ(t.find("This report is not available in this version."), std::string::npos) << t;
    EXPECT_EQ(t.find("CT600 print has been cancelled"), std::string::npos) << t;
}

// The CT600 launch shows the return of the CTAP that `--ctap` names, whatever CTAP the navigation tree holds.
TEST_F(LaunchEventTest, TheCT600EventShowsTheReturnOfTheCTAPItNames) {
    const fs::path practice = Write("long.json", R"({"clients": [{"id": "LONG04", "name": "Longspan Ltd",
        "accounts": [{"number": 1000, "description": "Sales"}],
        "periods": [{"start": "2022-01-01", "end": "2023-06-30", "totals": {"1000": 90000}}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0);
    const struct {
        int ctap;
        const char* period;
    } cases[] = {
        {2, "<PeriodCovered><From>2023-01-01</From><To>2023-06-30</To></PeriodCovered>"},
        {1, "<PeriodCovered><From>2022-01-01</From><To>2022-12-31</To></PeriodCovered>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctap);
        const fs::path transcript = Write("launch.txt", "");
        const Result r = Ctax("run " + Q(dir_) + " --client LONG04 --event 1003 --ctap " + std::to_string(c.ctap) +
                              " --transcript " + Q(transcript));
        const std::string t = Slurp(transcript);
        ASSERT_EQ(r.code, 0) << r.err << t;
        // "The return viewer shows <html> (its XML <xml>)"
        const std::string mark = "(its XML ";
        const std::size_t at = t.find(mark);
        ASSERT_NE(at, std::string::npos) << t;
        const std::size_t from = at + mark.size();
        const std::string xml = Slurp(t.substr(from, t.find(')', from) - from));
        EXPECT_NE(xml.find(c.period), std::string::npos) << t;
    }
}

// The computation launch offers the CTAP that `--ctap` names; taken as offered, the computation is that CTAP's.
TEST_F(LaunchEventTest, TheComputationEventOffersTheCTAPItNames) {
    const fs::path practice = Write("long.json", R"({"clients": [{"id": "LONG05", "name": "Longspan Ltd",
        "accounts": [{"number": 1000, "description": "Sales"}],
        "periods": [{"start": "2022-01-01", "end": "2023-06-30", "totals": {"1000": 90000}}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0);
    const fs::path keys = Write("take.key", "expect form Corporation Tax Computation Print\nok\n");
    const struct {
        int ctap;
        const char* offered;
        const char* period;
    } cases[] = {
        {2, "[ctap picker] = 2: 01/01/2023 - 30/06/2023", "from 1 January 2023 to 30 June 2023"},
        {1, "[ctap picker] = 1: 01/01/2022 - 31/12/2022", "from 1 January 2022 to 31 December 2022"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ctap);
        const fs::path out = dir_.string() + "_out" + std::to_string(c.ctap);
        fs::create_directories(out);
        const fs::path transcript = Write("launch.txt", "");
        const Result r = Ctax("run " + Q(dir_) + " --client LONG05 --event 1001 --ctap " + std::to_string(c.ctap) +
                              " --script " + Q(keys) + " --out " + Q(out) + " --transcript " + Q(transcript));
        const std::string t = Slurp(transcript);
        const std::string text = Slurp(out / ("LONG05-TaggedComputation-CTAP" + std::to_string(c.ctap) + ".txt"));
        fs::remove_all(out);
        ASSERT_EQ(r.code, 0) << r.err << t;
        EXPECT_NE(t.find(c.offered), std::string::npos) << t;
        EXPECT_NE(text.find(c.period), std::string::npos) << text;
    }
}

TEST_F(LaunchEventTest, AMalformedLaunchIsRefusedBeforeTheModuleStarts) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path transcript = dir_.string() + "_bad_transcript.txt";
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {{"--event abc", "--event"},
                          {"--event", "--event needs a value"},
                          {"--event 1004 --ctap 5", "--ctap"},
                          {"--event 1004 --ctap 0", "--ctap"},
                          {"--event 1004 --ctap x", "--ctap"},
                          {"--event -3", "--event"},
                          {"--event 99999999999", "--event"},
                          {"--ctap 2", "--ctap"}};
    for (const Case& c : cases) {
        fs::remove(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --transcript " + Q(transcript) + " " + c.args);
        EXPECT_NE(r.code, 0) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        // Nothing ran: the transcript was never written.
        EXPECT_TRUE(!fs::exists(transcript) || Slurp(transcript).empty()) << c.args;
    }
    fs::remove(transcript);
}

TEST_F(LaunchEventTest, HelpNamesTheLaunchOptions) {
    const Result r = Ctax("run --help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--event N"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--ctap K"), std::string::npos) << r.out;
}

}  // namespace
