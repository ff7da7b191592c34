// A trading loss of a company that also carries on a ring fence trade, as a practitioner keys it: the ring fence
// trade's profits on the Ring Fence Trades page (page 37) and in box 320 of the Deductions and Reliefs page (page 6),
// the loss claimed against total profits (Edit > Losses' default), followed to `ctax compute --json`, the printed
// computation (row 14), the printed CT600 (row 10) and the electronic return (the schema and HMRC's rules).
// - CTA 2010 s.37: a trading loss may be set against the total profits of the period;
// - CTA 2010 s.304: relief under s.37 for a loss of a trade other than a ring fence trade is not given against ring
//   fence profits; what the other profits cannot take is carried forward (s.45).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ctax_runner.h"
#include "../electronic_return_checks.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

// The demo's TWIN07 as a company of two trades for the year to 31 March 2024: trade 1 (a ring fence trade) makes
// sales of 200,000 and nothing else, trade 2 (consultancy) has general expenses of 50,000 and no income, a loss of
// 50,000; bank interest received of 30,000 is a non-trading loan relationship credit. Total profits before the loss:
// 200,000 + 30,000 = 230,000.
json RingFenceAndConsultancy() {
    json demo = json::parse(std::ifstream(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json"));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "TWIN07") company = c;
    company["trades"] = json::parse(R"([{"id": 1, "name": "North Sea field", "start": "2016-04-01"},
                                        {"id": 2, "name": "Consultancy", "start": "2019-04-01"}])");
    json& period = company["periods"][0];
    period.erase("assets");
    period.erase("pools_brought_forward");
    period["postings"] = json::array();
    period["totals"] = {{"1000", 200000}, {"3400", -50000}, {"4000", 30000}};
    period["trade_allocations"] = json::parse(R"([{"account": 1000, "trade": 1, "percent": 100},
                                                  {"account": 3400, "trade": 2, "percent": 100},
                                                  {"account": 4000, "trade": 1, "percent": 100}])");
    demo["clients"] = json::array({company});
    demo.erase("demo_accounts");
    return demo;
}

class RingFenceLossRunTest : public DataFolderTest {
protected:
    json RingFenceComputed() {
        const Result r = Ctax("compute " + Q(dir_) + " --client TWIN07 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) {
            ADD_FAILURE() << r.out;
            return json::object();
        }
        return j["ctaps"][0];
    }
    static double RingFenceFigure(const json& ctap, const char* name) {
        return ctap.contains(name) && ctap[name].is_number() ? ctap[name].get<double>() : std::nan("");
    }
    std::string RingFenceKeyed(const std::string& script) {
        const fs::path transcript = dir_.string() + "_rf_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client TWIN07 --script " + Q(Write("rf.key", script)) +
                              " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
    // The text of report row `row`: the file whose name holds `part` (a PDF through pdftotext).
    std::string RingFenceReport(int row, const std::string& part, const std::string& extension) {
        const fs::path out = dir_ / ("rf_row" + std::to_string(row));
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client TWIN07 --row " + std::to_string(row) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        fs::path found;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == extension && e.path().filename().string().find(part) != std::string::npos)
                    found = e.path();
        if (found.empty()) {
            ADD_FAILURE() << "no " << part << extension << " of row " << row;
            return "";
        }
        if (extension != ".pdf") return Slurp(found);
        const fs::path text = out / "printed.txt";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(found) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    // The figure ending the first line that holds `caption`, with its grouping commas left out; NaN without one.
    static double RingFenceLineFigure(const std::string& text, const std::string& caption) {
        const std::size_t at = text.find(caption);
        if (at == std::string::npos) return std::nan("");
        std::string line = text.substr(at, text.find('\n', at) - at);
        line.erase(line.find_last_not_of(' ') + 1);
        std::string digits;
        for (char c : line.substr(line.find_last_of(' ') + 1))
            if (c != ',') digits += c;
        if (digits.empty() || digits.find_first_not_of("0123456789.") != std::string::npos) return std::nan("");
        return std::stod(digits);
    }
};

// Without a ring fence trade the consultancy loss takes the total profits as s.37 gives it: 230,000 - 50,000 =
// 180,000 chargeable, nothing carried forward. With the ring fence trade's 200,000 keyed on page 37, the loss takes
// only the 30,000 of interest (s.304): chargeable 230,000 - 30,000 = 200,000, all of it ring fence profits, and
// 50,000 - 30,000 = 20,000 carried forward. Box 320 then takes 200,000 (no more than the profits chargeable), and the
// printed computation, the printed CT600 and the return state the same figures; the return is fileable.
TEST_F(RingFenceLossRunTest, ALossOutsideTheRingFenceIsNotSetAgainstRingFenceProfits) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("rf.json", RingFenceAndConsultancy().dump()))).code, 0);
    const json plain = RingFenceComputed();
    EXPECT_NEAR(RingFenceFigure(plain, "loss_against_total_profits"), 50000.0, 0.005);
    EXPECT_NEAR(RingFenceFigure(plain, "pcct"), 180000.0, 0.005);
    EXPECT_NEAR(RingFenceFigure(plain, "trading_losses_cf"), 0.0, 0.005);

    const std::string keyed = RingFenceKeyed("page 37\nexpect form Ring Fence Trades (CT600I)\n"
                                             "set Profits of ring fence trades = 200000\nok\n"
                                             "page 6\nexpect form Deductions and Reliefs\nset 7933 = 200000\nok\n"
                                             "leave\n");
    EXPECT_EQ(keyed.find("cannot exceed Profits chargeable"), std::string::npos) << keyed;
    const json ring = RingFenceComputed();
    EXPECT_NEAR(RingFenceFigure(ring, "total_profits"), 230000.0, 0.005);
    EXPECT_NEAR(RingFenceFigure(ring, "loss_against_total_profits"), 30000.0, 0.005);
    EXPECT_NEAR(RingFenceFigure(ring, "pcct"), 200000.0, 0.005);
    EXPECT_NEAR(RingFenceFigure(ring, "trading_losses_cf"), 20000.0, 0.005);
    RingFenceKeyed("page 6\nexpect field 7933 = 200,000.00\ncancel\nleave\n");

    const std::string computation = RingFenceReport(14, "Computation", ".txt");
    const double chargeable = std::isnan(RingFenceLineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX"))
                                  ? RingFenceLineFigure(computation, "Profits chargeable to corporation tax")
                                  : RingFenceLineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX");
    EXPECT_NEAR(chargeable, 200000.0, 0.005) << computation;
    const std::string printed = RingFenceReport(10, "CT600", ".pdf");
    EXPECT_NE(printed.find("200,000"), std::string::npos) << printed;

    const std::vector<fs::path> xmls = ViewedReturnFiles("TWIN07");
    ASSERT_EQ(xmls.size(), 1u);
    EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
    ExpectFileable(xmls[0], dir_.string(), written_, std::multiset<std::string>{"9113", "9965"});
    const std::string xml = Slurp(xmls[0]);
    EXPECT_EQ(ElementText(xml, "ChargeableProfits"), "200000.00") << xml;
    EXPECT_EQ(ElementText(xml, "RingFenceProfitsIncluded"), "200000.00") << xml;
}

}  // namespace
