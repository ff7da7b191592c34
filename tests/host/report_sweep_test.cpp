// Every printed output of every CTAP of a small practice that spans the regimes the module prints: each row of the
// report table, the quarterly instalment workings and the electronic return. Each writes what it names, or refuses
// with its reason; none ends on a signal or a sanitizer's report. The practice holds a period before the
// non-corporate distribution rules ended, one of the years before 2015, one from then, a long period of two CTAPs, a
// company of two trades, one with ring fence profits and, each on its own, every warning the warnings note gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

constexpr const char* kAgent = "5B0E7C21-3A9D-4F64-8C12-7D3E9A0B1C2D";

// Each client names in its id what it stands for. NCD04 keeps distributions to non-corporate shareholders (its only
// warning), ADD10 fixed-asset additions in its accounts that the asset register does not hold, EXP16 and INC19 an
// account of disallowed expenses and one of disallowed income without an expense or income type.
const char* const kPractice = R"({
 "agents": [{"id": 1, "name": "Sweep & Co", "address": ["1 High Street", "", "York", "", "", "YO1 1AA"],
             "guid": "{5B0E7C21-3A9D-4F64-8C12-7D3E9A0B1C2D}", "email": "returns@sweep.example"}],
 "clients": [
  {"id": "NCD04", "name": "Early Distributions Ltd", "registered_name": "Early Distributions Limited", "agent": 1,
   "tax_reference": "1111122222", "company_number": "04111111", "incorporated": "2001-04-01",
   "accounts": [{"number": 1000, "description": "Sales"}, {"number": 3000, "description": "Expenses"}],
   "periods": [{"start": "2004-04-01", "end": "2005-03-31", "totals": {"1000": 120000, "3000": -40000},
                "ctaps": [{"non_corporate_distributions": 30000}]}]},
  {"id": "ADD10", "name": "Plant Additions Ltd", "registered_name": "Plant Additions Limited", "agent": 1,
   "tax_reference": "2222233333", "company_number": "05222222", "incorporated": "2005-04-01",
   "accounts": [{"number": 1000, "description": "Sales"}, {"number": 3000, "description": "Expenses"},
                {"number": 5000, "description": "Plant and machinery additions", "group": 317}],
   "periods": [{"start": "2010-04-01", "end": "2011-03-31", "totals": {"1000": 300000, "3000": -120000, "5000": -8000}}]},
  {"id": "EXP16", "name": "Unsorted Expenses Ltd", "registered_name": "Unsorted Expenses Limited", "agent": 1,
   "tax_reference": "3333344444", "company_number": "06333333", "incorporated": "2010-04-01",
   "chart": "SWX6", "chart_version": 2,
   "accounts": [{"number": 1000, "description": "Sales", "group": 312}, {"number": 3000, "description": "Expenses"},
                {"number": 3500, "description": "Sundry disallowed", "group": 313}],
   "periods": [{"start": "2016-04-01", "end": "2017-03-31", "totals": {"1000": 250000, "3000": -90000, "3500": -2500},
                "ctaps": [{"declaration": {"name": "Pat Sweep", "status": "DIRECTOR"}, "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}]}]},
  {"id": "INC19", "name": "Unsorted Income Ltd", "registered_name": "Unsorted Income Limited", "agent": 1,
   "tax_reference": "4444455555", "company_number": "07444444", "incorporated": "2012-04-01",
   "chart": "SWI9", "chart_version": 2,
   "accounts": [{"number": 1000, "description": "Sales", "group": 312}, {"number": 3000, "description": "Expenses"},
                {"number": 4500, "description": "Sundry income not taxable", "group": 319}],
   "periods": [{"start": "2019-04-01", "end": "2020-03-31", "totals": {"1000": 180000, "3000": -60000, "4500": 1500},
                "ctaps": [{"declaration": {"name": "Pat Sweep", "status": "DIRECTOR"}, "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}]}]},
  {"id": "LONG23", "name": "Long Period Ltd", "registered_name": "Long Period Limited", "agent": 1,
   "tax_reference": "5555566666", "company_number": "08555555", "incorporated": "2015-04-01",
   "accounts": [{"number": 1000, "description": "Sales"}, {"number": 3000, "description": "Expenses"}],
   "periods": [{"start": "2022-04-01", "end": "2023-03-31", "totals": {"1000": 400000, "3000": -150000}},
               {"start": "2023-04-01", "end": "2024-09-30", "totals": {"1000": 900000, "3000": -300000},
                "ctaps": [{"declaration": {"name": "Pat Sweep", "status": "DIRECTOR"}, "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}, {"declaration": {"name": "Pat Sweep", "status": "DIRECTOR"}, "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}]}]},
  {"id": "TWIN23", "name": "Two Trades Ltd", "registered_name": "Two Trades Limited", "agent": 1,
   "tax_reference": "6666677777", "company_number": "09666666", "incorporated": "2016-03-01",
   "chart": "SWT2", "chart_version": 2,
   "accounts": [{"number": 1000, "description": "Sales", "group": 312}, {"number": 3000, "description": "Expenses"}],
   "trades": [{"id": 1, "name": "Retail", "start": "2016-04-01"}, {"id": 2, "name": "Wholesale", "start": "2019-04-01"}],
   "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 600000, "3000": -250000},
                "trade_allocations": [{"account": 1000, "trade": 1, "percent": 70},
                                      {"account": 1000, "trade": 2, "percent": 30},
                                      {"account": 3000, "trade": 1, "percent": 40},
                                      {"account": 3000, "trade": 2, "percent": 60}],
                "ctaps": [{"declaration": {"name": "Pat Sweep", "status": "DIRECTOR"}, "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}]}]},
  {"id": "RING23", "name": "North Sea Fields Ltd", "registered_name": "North Sea Fields Limited", "agent": 1,
   "tax_reference": "7777788888", "company_number": "10777777", "incorporated": "2018-04-01",
   "accounts": [{"number": 1000, "description": "Sales"}, {"number": 3000, "description": "Expenses"}],
   "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 2500000, "3000": -500000},
                "ctaps": [{"declaration": {"name": "Pat Sweep", "status": "DIRECTOR"}, "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}]}]}
 ]})";

// RING23's ring fence profits, keyed on the deductions page as a person keys them. Large for the first time, the
// company pays in one sum, so opening it gives no instalments warning.
const char* const kRingFenceKeys =
    "page 6\nexpect form Deductions and Reliefs\nset 7933 = 1000000\nok\nleave\n";

struct Client {
    const char* id;
    int ctaps;
};
const Client kClients[] = {{"NCD04", 1}, {"ADD10", 1}, {"EXP16", 1}, {"INC19", 1},
                           {"LONG23", 2}, {"TWIN23", 1}, {"RING23", 1}};

// What a run names as written: the paths it prints on standard output, and those standard error gives after
// "written to ".
std::vector<fs::path> FilesNamed(const Result& r) {
    std::vector<fs::path> files;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line[0] == '/') files.emplace_back(line);
    std::istringstream err(r.err);
    const std::string marker = " written to ";
    for (std::string line; std::getline(err, line);)
        if (const std::size_t at = line.find(marker); at != std::string::npos) files.emplace_back(line.substr(at + marker.size()));
    return files;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class ReportSweepTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        const fs::path practice = Write("sweep.json", kPractice);
        const fs::path ring = Write("ring.key", kRingFenceKeys);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder(
            "sweep", {"import {DIR} " + Q(practice), "run {DIR} --client RING23 --script " + Q(ring)}, {practice, ring}));
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        const fs::path password = Write("password.txt", "Sweep-Pass-2291\n");
        {
            ScopedEnv config("XDG_CONFIG_HOME", config_.string());
            const Result set =
                Ctax("credentials set " + Q(dir_) + " --agent " + kAgent + " --user SWEEPAGENT <" + Q(password));
            ASSERT_EQ(set.code, 0) << set.err;
        }
        // Test returns: the gateway's test service, never a live filing.
        std::string ini = Slurp(dir_ / "KQ.INI");
        const std::size_t section = ini.find("[CTAX]\n");
        ASSERT_NE(section, std::string::npos) << ini;
        ini.insert(section + 7, "GATEWAYTEST=1\n");
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
        out_ = dir_ / "out";
    }
    fs::path config_;
    fs::path out_;
};

struct Task {
    std::string client;
    int ctap;
    std::string what;  // "row N", "instalments" or "return"
    std::string args;
};

TEST_F(ReportSweepTest, EveryRowTheInstalmentsAndTheReturnOfEveryCTAPWriteOrRefuseWithAReason) {
    // Runs of one client take turns for its period; a turn may wait longer than a person would.
    ScopedEnv wait("CTAX_LOCK_WAIT_MS", "600000");
    std::vector<Task> tasks;
    for (int row = 0; row <= 18; ++row)
        for (const Client& c : kClients)
            for (int k = 1; k <= c.ctaps; ++k) {
                const std::string out = Q(out_ / (std::string(c.id) + "-" + std::to_string(k) + "-" + std::to_string(row)));
                tasks.push_back({c.id, k, "row " + std::to_string(row),
                                 "report " + Q(dir_) + " --client " + c.id + " --row " + std::to_string(row) +
                                     " --ctap " + std::to_string(k) + " --out " + out});
            }
    for (const Client& c : kClients)
        for (int k = 1; k <= c.ctaps; ++k) {
            const std::string out = Q(out_ / (std::string(c.id) + "-" + std::to_string(k) + "-instalments"));
            tasks.push_back({c.id, k, "instalments",
                             "run " + Q(dir_) + " --client " + c.id + " --event 1010 --ctap " + std::to_string(k) +
                                 " --out " + out});
            tasks.push_back({c.id, k, "return",
                             "run " + Q(dir_) + " --client " + c.id + " --event 1005 --ctap " + std::to_string(k)});
        }
    // The prints share the folder as several people would; the returns, which share the folder's outbox, go one
    // after another.
    std::vector<Result> results(tasks.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < tasks.size();)
                if (tasks[i].what != "return") results[i] = Ctax(tasks[i].args);
        });
    for (std::thread& t : workers) t.join();
    {
        ScopedEnv config("XDG_CONFIG_HOME", config_.string());  // where the gateway credentials' key is
        for (std::size_t i = 0; i < tasks.size(); ++i)
            if (tasks[i].what == "return") results[i] = Ctax(tasks[i].args);
    }

    int written = 0, refused = 0;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const Task& t = tasks[i];
        const Result& r = results[i];
        SCOPED_TRACE(t.client + " CTAP " + std::to_string(t.ctap) + " " + t.what);
        const std::string said = r.err + r.out;
        ASSERT_TRUE(r.code == 0 || r.code == 1) << "exit " << r.code << "\n" << said;
        EXPECT_FALSE(Has(said, "Sanitizer") || Has(said, "runtime error:")) << said;
        // Nothing the person cannot act on: no line of the form library's own faults.
        EXPECT_FALSE(Has(r.err, "Software - ")) << r.err;
        const std::vector<fs::path> files = FilesNamed(r);
        if (r.code == 0) {
            ++written;
            ASSERT_FALSE(files.empty()) << said;
            for (const fs::path& f : files) {
                ASSERT_TRUE(fs::is_regular_file(f)) << f << "\n" << said;
                EXPECT_GT(fs::file_size(f), 0u) << f;
            }
        } else {
            ++refused;
            EXPECT_TRUE(files.empty()) << said;
            // A refusal says why, in a line of its own.
            EXPECT_TRUE(Has(r.err, "ctax: ")) << said;
        }
    }
    // The sweep printed: most outputs of these companies are there to be written.
    EXPECT_GT(written, refused);

    // Each company of a warning has that warning alone in its tagged computation (row 8).
    struct Warning {
        const char* client;
        const char* text;
    };
    const Warning warnings[] = {{"NCD04", "Distributions to non-corporate shareholders have been kept"},
                                {"ADD10", "DO NOT AGREE WITH"},
                                {"EXP16", "not been allocated to an Expense Type"},
                                {"INC19", "not been allocated to an Income Type"}};
    for (const Warning& w : warnings)
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (tasks[i].client != w.client || tasks[i].what != "row 8") continue;
            std::string text;
            for (const fs::path& f : FilesNamed(results[i]))
                if (f.extension() == ".txt") text += Slurp(f);
            EXPECT_TRUE(Has(text, "*** WARNINGS ***")) << w.client << "\n" << text;
            for (const Warning& other : warnings)
                EXPECT_EQ(Has(text, other.text), &other == &w) << w.client << ": " << other.text << "\n" << text;
        }
}

// A period of 2004-05 whose only warning is the non-corporate distributions one: the tagged computation of the CTAP
// prints the warnings note with the module's memo, and the note of the distributions.
TEST_F(ReportSweepTest, TheDistributionsWarningAloneReachesTheTaggedComputation) {
    const Result r = Ctax("report " + Q(dir_) + " --client NCD04 --row 8 --out " + Q(out_));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    std::string text;
    for (const fs::path& f : FilesNamed(r))
        if (f.extension() == ".txt") text += Slurp(f);
    ASSERT_FALSE(text.empty()) << r.out;
    const std::size_t warnings = text.find("*** WARNINGS ***");
    ASSERT_NE(warnings, std::string::npos) << text;
    EXPECT_NE(text.find("Distributions to non-corporate shareholders have been kept for this CTAP.", warnings),
              std::string::npos)
        << text;
    EXPECT_TRUE(Has(text, "NON CORPORATE DISTRIBUTIONS")) << text;
    EXPECT_TRUE(Has(text, "30,000")) << text;
    EXPECT_FALSE(Has(text, "PLEASE CHECK")) << text;
}

}  // namespace
