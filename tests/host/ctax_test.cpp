// Runs the built `ctax` on a fixture practice: import, clients, compute --json, run with keying scripts, and the
// refusal of malformed practice files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using namespace ctaxtest;

class CtaxTest : public DataFolderTest {};

TEST_F(CtaxTest, EveryDemoCompanyComputesItsCTAPsWithTheirDates) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    struct Expected {
        const char* id;
        std::vector<std::pair<std::string, std::string>> ctaps;
    };
    const Expected cases[] = {
        {"ACME01", {{"2023-04-01", "2024-03-31"}}},
        {"BRIDGE02", {{"2023-01-01", "2023-12-31"}}},
        {"LONG03", {{"2022-07-01", "2023-06-30"}, {"2023-07-01", "2023-12-31"}}},
        {"SMALL04", {{"2022-01-01", "2022-12-31"}}},
        {"OLD05", {{"2014-01-01", "2014-12-31"}}},
        {"TWIN07", {{"2023-04-01", "2024-03-31"}}},
    };
    for (const Expected& e : cases) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + e.id + " --json");
        ASSERT_EQ(r.code, 0) << e.id << ": " << r.err;
        const json j = json::parse(r.out);
        EXPECT_EQ(j["client"], e.id);
        ASSERT_EQ(j["ctaps"].size(), e.ctaps.size()) << e.id;
        for (size_t i = 0; i < e.ctaps.size(); ++i) {
            EXPECT_EQ(j["ctaps"][i]["start"], e.ctaps[i].first) << e.id;
            EXPECT_EQ(j["ctaps"][i]["end"], e.ctaps[i].second) << e.id;
            EXPECT_TRUE(j["ctaps"][i]["pcct"].is_number());
            EXPECT_TRUE(j["ctaps"][i]["fy_slices"].is_array());
            EXPECT_FALSE(j["ctaps"][i].contains("next"));
        }
    }
    // The earlier period of a client with two is chosen by its end.
    const Result earlier = Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31 --json");
    ASSERT_EQ(earlier.code, 0) << earlier.err;
    EXPECT_EQ(json::parse(earlier.out)["period_start"], "2021-01-01");
}

TEST_F(CtaxTest, ClientsListsIdsNamesTypesAndPeriods) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result r = Ctax("clients " + Q(dir_) + " --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out);
    ASSERT_EQ(j.size(), 7u);
    for (const json& c : j) {
        EXPECT_EQ(c["business_type"], 8002);
        if (c["id"] == "SMALL04") {
            ASSERT_EQ(c["periods"].size(), 2u);
            EXPECT_EQ(c["periods"][1]["start"], "2022-01-01");
            EXPECT_EQ(c["name"], "Smallwood Crafts Ltd");
        }
    }
}

TEST_F(CtaxTest, ReimportReplacesAClientWithoutDuplicatingIt) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path one = Write("one.json", R"({"clients":[{"id":"ACME01","name":"Acme Renamed Ltd","accounts":[
        {"number":1000,"description":"Sales"}],"periods":[{"start":"2024-04-01","end":"2025-03-31",
        "totals":{"1000":1000}}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(one)).code, 0);
    const json j = json::parse(Ctax("clients " + Q(dir_) + " --json").out);
    ASSERT_EQ(j.size(), 7u);
    for (const json& c : j)
        if (c["id"] == "ACME01") {
            EXPECT_EQ(c["name"], "Acme Renamed Ltd");
            ASSERT_EQ(c["periods"].size(), 1u);
            EXPECT_EQ(c["periods"][0]["end"], "2025-03-31");
        }
    fs::remove(one);
}

TEST_F(CtaxTest, MalformedPracticeFilesAreRefusedWithTheirPathAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string account = R"({"number":1000,"description":"Sales"})";
    const std::string period = R"({"start":"2023-01-01","end":"2023-12-31"})";
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"missing field", R"({"clients":[{"id":"X1","accounts":[)" + account + R"(],"periods":[)" + period + "]}]}",
         "$.clients[0]: missing field \"name\""},
        {"bad date", R"({"clients":[{"id":"X1","name":"X","accounts":[)" + account +
                         R"(],"periods":[{"start":"2023-02-30","end":"2023-12-31"}]}]})",
         "$.clients[0].periods[0].start: not a date"},
        {"unknown group", R"({"clients":[{"id":"X1","name":"X","accounts":[{"number":1,"description":"A","group":999}],"periods":[)" +
                              period + "]}]}",
         "$.clients[0].accounts[0].group: unknown account group 999"},
        {"duplicate client",
         R"({"clients":[{"id":"X1","name":"X","accounts":[],"periods":[)" + period +
             R"(]},{"id":"x1","name":"Y","accounts":[],"periods":[)" + period + "]}]}",
         "$.clients[1].id: duplicate client id"},
        // Only an expense posting chooses an expense type.
        {"expense type of income",
         R"({"clients":[{"id":"X1","name":"X","accounts":[)" + account +
             R"(],"periods":[{"start":"2023-01-01","end":"2023-12-31","postings":[{"type":1,"amount":5,"expense_type":12}]}]}]})",
         "$.clients[0].periods[0].postings[0].expense_type: is given only for posting types 3, 10 and 16"},
        {"expense type out of range",
         R"({"clients":[{"id":"X1","name":"X","accounts":[)" + account +
             R"(],"periods":[{"start":"2023-01-01","end":"2023-12-31","postings":[{"type":3,"amount":5,"expense_type":256}]}]}]})",
         "$.clients[0].periods[0].postings[0].expense_type: must be from 0 to 255"},
    };
    for (const Case& c : cases) {
        ExpectImportRefused(c.name, c.text, c.expected);
    }
}

// The clients are read as the file is parsed, yet a file's faults are told as a whole read tells them: the file's
// JSON and its top level before any client's fault, the clients in their order, and only the top level's "clients".
TEST_F(CtaxTest, APracticeFilesFaultsAreToldInTheOrderOfAWholeRead) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string good = R"({"id":"X1","name":"X","accounts":[],"periods":[{"start":"2023-01-01","end":"2023-12-31"}]})";
    const std::string nameless = R"({"id":"X2","accounts":[],"periods":[{"start":"2023-01-01","end":"2023-12-31"}]})";
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"broken JSON after a bad client", R"({"clients":[)" + nameless + R"(,{"id":)", "$: not valid JSON"},
        {"unknown top field after a bad client", R"({"clients":[)" + nameless + R"(],"extra":1})",
         "$.extra: unknown field"},
        {"the key given twice after a bad client", R"({"clients":[)" + nameless + R"(],"clients":[]})",
         "$.clients: the key is given twice in one object"},
        {"a client not an object before a bad one", R"({"clients":[)" + good + R"(,7,)" + nameless + "]}",
         "$.clients[1]: must be an object"},
        {"the first of two bad clients", R"({"clients":[)" + good + "," + nameless + R"(,[],3]})",
         "$.clients[1]: missing field \"name\""},
        {"clients not a list", R"({"clients":{"a":)" + nameless + "}}", "$: missing field \"clients\" (a list)"},
        {"a client's own clients field", R"({"clients":[{"id":"X3","name":"X","clients":[)" + nameless + "]}]}",
         "$.clients[0].clients: unknown field"},
        {"a duplicate id after the good client", R"({"clients":[)" + good + "," + good + "]}",
         "$.clients[1].id: duplicate client id"},
    };
    for (const Case& c : cases) ExpectImportRefused(c.name, c.text, c.expected);
}

TEST_F(CtaxTest, RunEndsNormallyAndAScriptRefreshesTheClient) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    EXPECT_EQ(Ctax("run " + Q(dir_) + " --client ACME01").code, 0);
    const fs::path script = Write("refresh.key", "press F5\nleave\n");
    const fs::path transcript = dir_.string() + "_transcript.txt";
    const Result r = Ctax("run " + Q(dir_) + " --client LONG03 --script " + Q(script) + " --transcript " + Q(transcript));
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(transcript);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("The client refresh was successful."), std::string::npos) << s.str();
    // A command whose screen is not built says so; the enhanced computation runs through its options screen to
    // its report and writes the tagged document beside the text.
    const fs::path command = Write(
        "command.key", "menu 40002\nmenu 11855\nexpect form Report Options - Computation\nok\nanswer text file\nleave\n");
    const fs::path t2 = dir_.string() + "_t2.txt";
    EXPECT_EQ(Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(command) + " --transcript " + Q(t2)).code, 0);
    std::ifstream in2(t2);
    std::stringstream s2;
    s2 << in2.rdbuf();
    EXPECT_NE(s2.str().find("This function is not available in this version."), std::string::npos) << s2.str();
    EXPECT_NE(s2.str().find("box \"Corporation Tax\": Choose the output of the report."), std::string::npos) << s2.str();
    EXPECT_TRUE(fs::exists(dir_ / "Reports" / "ACME01-TaggedComputation-CTAP1.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "Reports" / "ACME01-TaggedComputation-CTAP1.xhtml"));
    for (const fs::path& p : {script, transcript, command, t2}) fs::remove(p);
}

TEST_F(CtaxTest, RunOutputFolderIsMadeOrRefused) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path out = dir_.string() + "_out/reports";
    EXPECT_EQ(Ctax("run " + Q(dir_) + " --client ACME01 --out " + Q(out)).code, 0);
    EXPECT_TRUE(fs::is_directory(out));
    const fs::path file = Write("not-a-folder", "x");
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --out " + Q(file));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--out"), std::string::npos) << r.err;
    fs::remove_all(out.parent_path());
    fs::remove(file);
}

TEST_F(CtaxTest, UnknownClientsAndBadArgumentsFailWithAMessage) {
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client NOBODY").code, 1);
    EXPECT_NE(Ctax("compute " + Q(dir_) + " --client NOBODY").err.find("no client"), std::string::npos);
    EXPECT_NE(Ctax("frobnicate").code, 0);
    for (const char* command : {"init", "import", "clients", "run", "compute", "demo"}) {
        const Result r = Ctax(std::string(command) + " --help");
        EXPECT_EQ(r.code, 0) << command;
        EXPECT_NE(r.out.find("usage: ctax " + std::string(command)), std::string::npos) << command;
    }
}

}  // namespace

namespace {

// Profits chargeable of 100,000 for the 12 months to 31 March 2024, with no associated companies: inside the
// marginal band of financial year 2023 (limits 50,000 and 250,000, main rate 25%).
TEST_F(CtaxTest, ComputeJsonGivesTheCorporationTaxChargeableAfterMarginalRelief) {
    const fs::path practice = Write("marginal.json", R"({"clients": [{
        "id": "MARGIN06", "name": "Marginal Relief Ltd",
        "accounts": [{"number": 3300, "description": "Entertaining"}],
        "periods": [{"start": "2023-04-01", "end": "2024-03-31",
                     "postings": [{"type": 3, "amount": 100000, "description": "Disallowed", "account": 3300}]}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0);
    const Result r = Ctax("compute " + Q(dir_) + " --client MARGIN06 --json");
    fs::remove(practice);
    ASSERT_EQ(r.code, 0) << r.err;
    const json c = json::parse(r.out)["ctaps"].at(0);
    EXPECT_DOUBLE_EQ(c["pcct"].get<double>(), 100000);
    EXPECT_DOUBLE_EQ(c["marginal_relief"].get<double>(), 2250);  // 3/200 × (250,000 − 100,000)
    EXPECT_DOUBLE_EQ(c["ct_chargeable"].get<double>(), 22750);   // 25,000 − 2,250
    EXPECT_DOUBLE_EQ(c["fy_slices"][0]["upper_limit"].get<double>(), 250000);
    EXPECT_DOUBLE_EQ(c["fy_slices"][0]["rate"].get<double>(), 25);
}

}  // namespace

namespace {

// A text as one word for the shell that runs the test's commands, whatever it holds.
std::string ShellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The demo computes every client in its own process; a folder name with a quote or a command substitution is
// just a name: the figures are those each client gets from a process of its own, and nothing else is run.
TEST_F(CtaxTest, DemoInAFolderWithQuotesComputesEveryClientAsComputeDoes) {
    // A short parent: each name below holds the marker's path twice, and the data folder's posting folder must still
    // fit the suite's 260 bytes.
    const fs::path parent = fs::temp_directory_path() / ("cq" + std::to_string(::getpid()));
    fs::remove_all(parent);
    fs::create_directories(parent);
    const fs::path marker = parent / "ran";
    for (const std::string& name : {std::string("o'brien"), "$(touch " + marker.string() + ")",
                                   "`touch " + marker.string() + "`; touch " + marker.string()}) {
        SCOPED_TRACE(name);
        const fs::path demo = parent / name;
        const Result r = Ctax("demo --dir " + ShellWord(demo.string()));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(fs::exists(marker)) << "a command in the folder name was run";
        const std::string created = "Created the demo practice in " + demo.string() + ".\n\n";
        ASSERT_EQ(r.out.rfind(created, 0), 0u) << r.out;
        std::string expected = created;
        int clients = 0;
        const Result list = Ctax("clients " + ShellWord(demo.string()) + " --json");
        ASSERT_EQ(list.code, 0) << list.err;
        for (const json& c : json::parse(list.out)) {
            const std::string id = c["id"];
            const Result one = Ctax("compute " + ShellWord(demo.string()) + " --client " + id);
            ASSERT_EQ(one.code, 0) << id << ": " << one.err;
            expected += one.out + "\n";
            ++clients;
        }
        EXPECT_EQ(clients, 7);
        EXPECT_EQ(r.out, expected);
        // A second run finds the practice there and computes the same figures again.
        const Result again = Ctax("demo --dir " + ShellWord(demo.string()));
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.out, expected.substr(created.size()));
    }
    fs::remove_all(parent);
}

// A data folder so deep that its posting folder cannot be named: the import is refused with its reason, and no
// posting file is made in the working folder in its place.
TEST_F(CtaxTest, ADataFolderTooDeepForItsPostingFilesIsRefusedAndNothingLandsInTheWorkingFolder) {
    const fs::path deep = dir_.string() + "_deep/" + std::string(120, 'a') + "/" + std::string(120, 'b');
    fs::remove_all(dir_.string() + "_deep");
    fs::create_directories(deep);
    const auto records = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::current_path())) n += e.path().extension() == ".kql";
        return n;
    };
    const int before = records();
    ASSERT_EQ(Ctax("init " + Q(deep)).code, 0);
    const Result r = Ctax("import " + Q(deep) + " " + Q(fs::path(CTAX_SOURCE_DIR) / "data/demo/practice.json"));
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
    EXPECT_EQ(records(), before);
    fs::remove_all(dir_.string() + "_deep");
}

}  // namespace
