// The printed basic computation through the host: `ctax report --row 14` on the demo practice and the keyed
// command of the reports menu; each CTAP's profits chargeable printed as computed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "report_files.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class BasicComputationReportTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    // Each CTAP's figure of `ctax compute --json`, printed as the computations print it.
    std::vector<std::string> Computed(const std::string& client, const char* figure, bool pence) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<std::string> amounts;
        const json parsed = json::parse(r.out);
        for (const json& ctap : parsed["ctaps"]) amounts.push_back(Grouped(ctap[figure].get<double>(), pence));
        return amounts;
    }
    std::vector<std::string> ComputedProfitsChargeable(const std::string& client) {
        return Computed(client, "pcct", false);
    }
    // The amount ending each line that holds nothing but one of the labels and the amount, in order.
    static std::vector<std::string> PrintedAmounts(const std::string& text, const std::vector<std::string>& labels) {
        std::vector<std::string> amounts;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            const std::size_t last = line.find_last_of(' ');
            if (last == std::string::npos) continue;
            std::string head = line.substr(0, last);
            head.erase(0, head.find_first_not_of(' '));
            while (!head.empty() && head.back() == ' ') head.pop_back();
            for (const std::string& label : labels)
                if (head == label) amounts.push_back(line.substr(last + 1));
        }
        return amounts;
    }
    static std::vector<std::string> PrintedProfitsChargeable(const std::string& text) {
        return PrintedAmounts(text, {"PROFITS CHARGEABLE TO CORPORATION TAX", "Profits chargeable to corporation tax"});
    }
    static std::vector<std::string> PrintedTaxPayable(const std::string& text) {
        return PrintedAmounts(text, {"Tax payable"});
    }
    static std::string PdfText(const fs::path& pdf) {
        const fs::path text = pdf.string() + ".pdftotext";
        const std::string cmd = "pdftotext -layout " + Q(pdf) + " " + Q(text);
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string s = Slurp(text);
        fs::remove(text);
        return s;
    }
    fs::path out_;
};

TEST_F(BasicComputationReportTest, EachCTAPPrintsItsProfitsChargeableAsComputed) {
    for (const std::string client : {"ACME01", "LONG03"}) {
        SCOPED_TRACE(client);
        const std::vector<std::string> computed = ComputedProfitsChargeable(client);
        ASSERT_EQ(computed.size(), client == "LONG03" ? 2u : 1u);
        if (client == "ACME01") {
            EXPECT_EQ(computed[0], "171,831");
        }
        const fs::path out = out_ / client;
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 14 --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        // Named for the CTAP of a period of one, for every CTAP of a period of several.
        const std::string stem = client + "-Computation-" + (client == "LONG03" ? "AllCTAPs" : "CTAP1");
        const fs::path pdf = out / (stem + ".pdf");
        const fs::path txt = out / (stem + ".txt");
        EXPECT_NE(r.out.find(pdf.string()), std::string::npos) << r.out;
        EXPECT_EQ(PrintedProfitsChargeable(Slurp(txt)), computed) << Slurp(txt);
        EXPECT_EQ(PrintedProfitsChargeable(PdfText(pdf)), computed);
    }
}

// Each CTAP's computation is headed by its title and dates under the company's name; --ctap prints that CTAP only.
TEST_F(BasicComputationReportTest, EachCTAPIsHeadedByItsDatesAndACTAPCanBeChosen) {
    const std::string first = "Corporation tax accounting period 1 July 2022 to 30 June 2023";
    const std::string second = "Corporation tax accounting period 1 July 2023 to 31 December 2023";
    const fs::path all = out_ / "all";
    Result r = Ctax("report " + Q(dir_) + " --client LONG03 --row 14 --out " + Q(all));
    ASSERT_EQ(r.code, 0) << r.err;
    std::string text = Slurp(all / "LONG03-Computation-AllCTAPs.txt");
    EXPECT_NE(text.find("Corporation tax computation"), std::string::npos) << text;
    ASSERT_NE(text.find(first), std::string::npos) << text;
    ASSERT_NE(text.find(second), std::string::npos) << text;
    EXPECT_LT(text.find(first), text.find(second));
    EXPECT_EQ(PrintedProfitsChargeable(text).size(), 2u) << text;

    const fs::path chosen = out_ / "chosen";
    r = Ctax("report " + Q(dir_) + " --client LONG03 --row 14 --ctap 2 --out " + Q(chosen));
    ASSERT_EQ(r.code, 0) << r.err;
    text = Slurp(chosen / "LONG03-Computation-CTAP2.txt");
    EXPECT_EQ(text.find(first), std::string::npos) << text;
    EXPECT_NE(text.find(second), std::string::npos) << text;
    EXPECT_EQ(PrintedProfitsChargeable(text), std::vector<std::string>{ComputedProfitsChargeable("LONG03").at(1)}) << text;
}

TEST_F(BasicComputationReportTest, TheKeyedBasicComputationWritesTheReportAndCompletes) {
    const fs::path transcript = dir_.string() + "_basic.txt";
    const fs::path script = Write("basic.key", "menu 11862\nexpect form Report Options - Computation\nok\n"
                                               "answer PDF file\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --out " + Q(out_) + " --script " + Q(script) +
                          " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    fs::remove(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("Report completed"), std::string::npos) << t;
    ASSERT_TRUE(fs::exists(out_ / "ACME01-Computation-CTAP1.pdf")) << t;
    EXPECT_EQ(PrintedProfitsChargeable(PdfText(out_ / "ACME01-Computation-CTAP1.pdf")).size(), 1u);
}

// The computation the practice manager launches (event 1001) and the one keyed from the reports menu (11862) each
// print, CTAP by CTAP, the profits chargeable and the tax payable of `ctax compute --json`: the client refreshed on
// the way keeps its account groups (the depreciation added back, the bank interest out of the trade).
TEST_F(BasicComputationReportTest, TheLaunchedAndKeyedComputationsPrintTheComputedFigures) {
    const fs::path keyed = Write("keyed.key", "menu 11862\nexpect form Report Options - Computation\nok\n"
                                              "answer Text file\nleave\n");
    // A period of two CTAPs asks which to print: all of them.
    const fs::path everyCTAP = Write("every.key", "expect form Corporation Tax Computation Print\ntick 50053\nok\nleave\n");
    const struct {
        const char* client;
        bool launched;  // the launched computation prints nothing for a CTAP before its taxonomies
        std::size_t ctaps;
    } cases[] = {{"ACME01", true, 1}, {"BRIDGE02", true, 1}, {"LONG03", true, 2}, {"SMALL04", true, 1},
                 {"OLD05", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const std::string id = c.client;
        const std::vector<std::string> profits = ComputedProfitsChargeable(id);
        const std::vector<std::string> tax = Computed(id, "tax_payable", true);
        ASSERT_EQ(profits.size(), c.ctaps);
        if (id == "ACME01") {
            EXPECT_EQ(profits, std::vector<std::string>{"171,831"});
            EXPECT_EQ(tax, std::vector<std::string>{"41,785.21"});
        }
        const fs::path menuOut = out_ / (id + "-menu");
        const Result menu = Ctax("run " + Q(dir_) + " --client " + id + " --out " + Q(menuOut) + " --script " + Q(keyed));
        ASSERT_EQ(menu.code, 0) << menu.err;
        const std::string menuText = Slurp(ReportFile(menuOut, id + "-Computation-" + (c.ctaps > 1 ? "AllCTAPs" : "CTAP1"), ".txt"));
        EXPECT_EQ(PrintedProfitsChargeable(menuText), profits) << menuText;
        EXPECT_EQ(PrintedTaxPayable(menuText), tax) << menuText;
        if (!c.launched) continue;
        const fs::path launchOut = out_ / (id + "-launched");
        const Result launch = Ctax("run " + Q(dir_) + " --client " + id + " --event 1001 --out " + Q(launchOut) +
                                   (c.ctaps > 1 ? " --script " + Q(everyCTAP) : std::string()));
        ASSERT_EQ(launch.code, 0) << launch.err;
        const std::string launchText = Slurp(ReportFile(launchOut, id + "-TaggedComputation-" + (c.ctaps > 1 ? "AllCTAPs" : "CTAP1"), ".txt"));
        EXPECT_EQ(PrintedProfitsChargeable(launchText), profits) << launchText;
        EXPECT_EQ(PrintedTaxPayable(launchText), tax) << launchText;
    }
}

// The return launched for printing (event 1003) states the computed profits chargeable and tax payable.
TEST_F(BasicComputationReportTest, TheLaunchedReturnStatesTheComputedFigures) {
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --event 1003 --ctap 1 --out " + Q(out_));
    ASSERT_EQ(r.code, 0) << r.err;
    std::string xml;
    for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
        if (e.path().extension() == ".xml" && e.path().filename().string().rfind("ct600-view-", 0) == 0)
            xml = Slurp(e.path());
    ASSERT_FALSE(xml.empty()) << "the return viewer's document";
    EXPECT_NE(xml.find("<ChargeableProfits>171831.00</ChargeableProfits>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<TaxPayable>41785.21</TaxPayable>"), std::string::npos) << xml;
}

}  // namespace

namespace {

// A caption longer than its column breaks within the column, the figure standing beside its first line: franked
// investment income (a trade deduction and a line of the relief's workings) and the headings of the charges table,
// each in its own amount column.
TEST_F(BasicComputationReportTest, LongCaptionsBreakWithinTheirColumnAndLeaveTheFiguresClear) {
    json practice = json::parse(Slurp(Demo()));
    json client;
    for (const json& c : practice["clients"])
        if (c["id"] == "ACME01") client = c;
    client["id"] = "CAPT01";
    client["tax_reference"] = "9999999999";
    client["accounts"].push_back({{"number", 4200}, {"description", "Dividends from UK companies"}, {"group", 304}});
    client["periods"][0]["totals"]["4200"] = 10000;
    client["periods"][0]["postings"].push_back(
        {{"type", 2}, {"amount", 1500}, {"description", "Gift aid donation to charity"}});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("capt.json", json{{"clients", {client}}}.dump()))).code, 0);
    const Result r = Ctax("report " + Q(dir_) + " --client CAPT01 --row 14 --out " + Q(out_));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out_ / "CAPT01-Computation-CTAP1.txt");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The line starting with `first` (after blanks) ends with `figure`, and the next line holds `rest` alone.
    const auto broken = [&](const std::string& first, const std::string& figure, const std::string& rest) {
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::size_t at = lines[i].find(first);
            if (at == std::string::npos || lines[i].find_first_not_of(' ') != at) continue;
            std::string next = lines[i + 1];
            next.erase(0, next.find_first_not_of(' '));
            return lines[i].size() >= figure.size() &&
                   lines[i].compare(lines[i].size() - figure.size(), figure.size(), figure) == 0 && next == rest;
        }
        return false;
    };
    EXPECT_TRUE(broken("Franked investment income and", "10,000", "Exempt ABGH distributions")) << text;
    // The charges table's headings: each word pair within its own 12-character amount column.
    bool headings = false;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("Trading Non Trading") != std::string::npos &&
            lines[i + 1].find("Charges     Charges") != std::string::npos)
            headings = true;
    EXPECT_TRUE(headings) << text;
    EXPECT_EQ(text.find("Trading ChargesNon"), std::string::npos) << text;
}

}  // namespace
