// A fixture for end-to-end tests on the demo's SMALL04 alone, its periods given by the test: imported from a
// practice file of the test's own, keyed through its pages with keying scripts, computed (`ctax compute --json`),
// printed (`ctax report --row`) and its test return made unattended and checked against the return schema, the
// envelope schema and HMRC's business rules.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "computed_ctaps.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "printed_outputs.h"

namespace ctaxtest {

class SmallCompanyRunTest : public DataFolderTest {
protected:
    // One period of SMALL04: its accounts' totals by account number (1000 sales, 2000 cost of sales, 4000 bank
    // interest; income as a positive figure, costs as a negative one) and what else the test puts into it.
    struct Period {
        std::string start, end;
        nlohmann::json totals = nlohmann::json::object();
        std::function<void(nlohmann::json&)> more = nullptr;
    };
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    // The demo with SMALL04 alone, trading from 2015, its periods as given; `client` changes the client further.
    void Import(const std::vector<Period>& periods,
                const std::function<void(nlohmann::json&)>& client = nullptr) {
        nlohmann::json demo = nlohmann::json::parse(std::ifstream(Demo()));
        nlohmann::json small;
        for (const nlohmann::json& c : demo["clients"])
            if (c["id"] == "SMALL04") small = c;
        small["incorporated"] = "2015-01-01";
        small["trade_began"] = "2015-01-01";
        nlohmann::json list = nlohmann::json::array();
        for (const Period& p : periods) {
            nlohmann::json period = {
                {"start", p.start},
                {"end", p.end},
                {"totals", p.totals},
                {"postings", nlohmann::json::array()},
                {"ctaps",
                 nlohmann::json::array({{{"declaration", {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}},
                                         {"summary",
                                          {{"repayment", "as computed"},
                                           {"accounts", "return period"},
                                           {"computations", "return period"}}}}})}};
            if (p.more) p.more(period);
            list.push_back(period);
        }
        small["periods"] = list;
        if (client) client(small);
        demo["clients"] = nlohmann::json::array({small});
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", demo.dump())));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The first CTAP of the period ending `end` as `ctax compute --json` gives it.
    nlohmann::json Computed(const std::string& end) {
        return FirstComputedCtap(dir_, "SMALL04", end);
    }
    static double Figure(const nlohmann::json& ctap, const char* name) {
        return ctap.contains(name) && ctap[name].is_number() ? ctap[name].get<double>() : std::nan("");
    }
    static std::string Limited(const nlohmann::json& ctap) {
        std::string all;
        if (ctap.contains("reliefs_limited"))
            for (const nlohmann::json& w : ctap["reliefs_limited"]) all += w.get<std::string>() + "\n";
        return all;
    }
    // Runs the keying script on SMALL04's period ending `end`: its transcript.
    std::string Keyed(const std::string& end, const std::string& script) {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --script " +
                              Q(Write("keys.txt", script)) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
    // The test return of the period ending `end`, made unattended and checked against the schemas and HMRC's
    // business rules: its XML; `said` takes what the run wrote on standard error.
    std::string FiledReturn(const std::string& end, std::string* said = nullptr) {
        KeepTestGatewayCredentials(dir_, written_, credentialsKept_, "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3",
                                   "Sm4ll-Law-155\n");
        const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --event 1005 --overwrite");
        if (said != nullptr) *said = r.err;
        return FileableTestReturn(r, dir_.string(), written_);
    }
    // The amount of the first `element` of the return, 0 where there is none.
    static double Amount(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? 0.0 : std::stod(text);
    }
    // The text of report row `row` of the period ending `end` (the first .txt file whose name holds `part`).
    std::string Printed(const std::string& end, int row, const std::string& part) {
        return PrintedReport(dir_, dir_ / ("row" + std::to_string(row) + "-" + end), "SMALL04", "--period " + end, row,
                             part, ".txt");
    }
    // The line of `text` that starts with `start` (after blanks).
    static std::string Line(const std::string& text, const std::string& start) {
        return PrintedLine(text, start, "(no line " + start + ")");
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    bool credentialsKept_ = false;
};

}  // namespace ctaxtest
