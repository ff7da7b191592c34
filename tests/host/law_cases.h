// A small company of the demo practice imported with periods of its own figures, for the end-to-end cases worked by
// hand from the law: its computation (`ctax compute --json`), keying scripts run on a period (`ctax run --script`),
// the printed reports of a period (`ctax report --row`), the return it views and the test return it files, both
// checked against the return schema and HMRC's business rules.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "computed_ctaps.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "printed_outputs.h"

namespace lawcases {

using namespace ctaxtest;
using nlohmann::json;

// One period of the company: its dates, sales (account 1000), cost of sales (2000) and bank interest (4000), and a
// change to its practice-file entry (its CTAP's figures, say) made before it is imported.
struct PeriodFigures {
    std::string start, end;
    long long sales = 0, costs = 0, interest = 0;
    std::function<void(json&)> more = nullptr;
};

class LawCaseRunTest : public DataFolderTest {
protected:
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    // The practice file of SMALL04 of the demo alone, trading from 2015, with the periods given in place of its own.
    json PracticeFile(const std::vector<PeriodFigures>& periods,
                      const std::function<void(json&)>& client_change = nullptr) const {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == "SMALL04") client = c;
        client["incorporated"] = "2015-01-01";
        client["trade_began"] = "2015-01-01";
        json list = json::array();
        for (const PeriodFigures& p : periods) {
            json period = {
                {"start", p.start},
                {"end", p.end},
                {"totals", {{"1000", p.sales}, {"2000", -p.costs}, {"4000", p.interest}}},
                {"postings", json::array()},
                {"ctaps", json::array({{{"declaration", {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}},
                                        {"summary",
                                         {{"repayment", "as computed"},
                                          {"accounts", "return period"},
                                          {"computations", "return period"}}}}})}};
            if (p.more) p.more(period);
            list.push_back(period);
        }
        client["periods"] = list;
        if (client_change) client_change(client);
        demo["clients"] = json::array({client});
        return demo;
    }
    // That practice file imported into a data folder of its own.
    void Import(const std::vector<PeriodFigures>& periods, const std::function<void(json&)>& client_change = nullptr) {
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
        credentialsKept_ = false;  // the new folder's settings name no gateway yet
        const std::string file = PracticeFile(periods, client_change).dump();
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", file)));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The import of `file` (a practice file's text): its result, the data folder left as it was on a refusal.
    Result ImportText(const std::string& name, const std::string& file) {
        return Ctax("import " + Q(dir_) + " " + Q(Write(name + ".json", file)));
    }
    // The first CTAP of the period ending `end` as `ctax compute --json` gives it.
    json Computed(const std::string& end) {
        return FirstComputedCtap(dir_, "SMALL04", end);
    }
    // `ctax compute` as text.
    std::string ComputedText(const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client SMALL04 --period " + end);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) && ctap[name].is_number() ? ctap[name].get<double>() : std::nan("");
    }
    // Runs the keying script on the period ending `end`: the run's result with its transcript as its output.
    Result Keyed(const std::string& end, const std::string& script) {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        fs::remove(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --script " +
                        Q(Write("keys.txt", script)) + " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    // The test return of the period ending `end`, made unattended (to the gateway's test service) and checked
    // against the return and envelope schemas and HMRC's business rules; its XML.
    std::string FiledReturn(const std::string& end) {
        KeepTestGatewayCredentials(dir_, written_, credentialsKept_, "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3",
                                   "Law-Cases-155\n");
        const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --event 1005 --overwrite");
        return FileableTestReturn(r, dir_.string(), written_);
    }
    // The return made for viewing on the period (Reports > view, as HTML, not sent), after the keys `before` (the
    // client's opening warnings, say), checked against the schemas and HMRC's rules but those `broken` (the
    // attachments a viewed return leaves out are always allowed); its XML.
    std::string ViewedReturn(const std::string& end, const std::string& before, const std::string& after_ok,
                             std::multiset<std::string> broken) {
        fs::remove_all(dir_ / "Temp");
        const Result r = Keyed(end, before + "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\nok\n" +
                                        after_ok + "expect form CT600 Return Viewer\npush Close\nleave\n");
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        fs::path xml;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
                if (e.path().extension() == ".xml") xml = e.path();
        if (xml.empty()) {
            ADD_FAILURE() << "no return viewed: " << r.out;
            return "";
        }
        broken.insert("9113");
        broken.insert("9965");
        ExpectFileable(xml, dir_.string(), written_, broken);
        return Slurp(xml);
    }
    static double Amount(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? 0.0 : std::stod(text);
    }
    // The text of report row `row` of the period ending `end` (the first file whose name holds `part` and ends
    // `extension`).
    std::string Printed(const std::string& end, int row, const std::string& part,
                        const std::string& extension = ".txt") {
        const fs::path out = dir_ / ("row" + std::to_string(row) + "-" + end);
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client SMALL04 --period " + end + " --row " +
                              std::to_string(row) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == extension && e.path().filename().string().find(part) != std::string::npos)
                    return Slurp(e.path());
        ADD_FAILURE() << "no " << part << " of row " << row << ": " << r.out << r.err;
        return "";
    }
    // The line of `text` that starts with `start` (after blanks), or "(no line START)".
    static std::string Line(const std::string& text, const std::string& start) {
        return PrintedLine(text, start, "(no line " + start + ")");
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    bool credentialsKept_ = false;
};

}  // namespace lawcases
