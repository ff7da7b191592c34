// The capital assets report (row 9) of the second CTAP of an 18-month period states the gains the computation
// charges: the capital losses the first CTAP carries forward come off the second's gains (TCGA 1992 s.2A: the
// losses of earlier periods against the gains of later ones), as `compute`, the printed computation and the return
// take them, so the report counts them among the losses brought forward and its net gains are the computation's.
// The capital-assets module's report printed inside the tagged computation (row 0) says the same.
//
// Worked by hand (period 1 April 2023 to 30 September 2024: CTAP 1 to 31 March 2024, CTAP 2 the six months after):
//   CTAP 1 losses 10,000, CTAP 2 gains 15,000: brought forward 10,000, net gains 15,000 - 10,000 = 5,000
//   CTAP 1 losses  8,000, CTAP 2 gains 15,000: brought forward  8,000, net gains 7,000
//   CTAP 1 losses 20,000, CTAP 2 gains 15,000: brought forward 20,000, net gains 0 (5,000 carried forward)
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class CapitalLossesCtapsRunTest : public DataFolderTest {
protected:
    // The text (or, with `extension` ".xhtml", the tagged document) of a row's report for CTAP 2 of the client (row 9
    // prints every CTAP of the period).
    std::string Report(const std::string& id, int row, const std::string& extension = ".txt") {
        const fs::path out = dir_ / ("out_" + id + "_" + std::to_string(row));
        const Result r =
            Ctax("report " + Q(dir_) + " --client " + id + " --row " + std::to_string(row) + " --ctap 2 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == extension) return Slurp(e.path());
        return {};
    }
    // The last word of the first line holding `label` at or after `from`.
    static std::string LastWord(const std::string& text, const std::string& label, std::size_t from = 0) {
        const std::size_t at = text.find(label, from);
        if (at == std::string::npos) return "(no " + label + ")";
        std::string line = text.substr(at, text.find('\n', at) - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line.substr(line.find_last_of(' ') + 1);
    }
};

TEST_F(CapitalLossesCtapsRunTest, TheSecondCTAPsReportTakesTheLossesTheFirstCarries) {
    const struct {
        const char* id;
        double losses;
        double net;
        const char* broughtForward;  // as the report prints it
        const char* printedNet;
    } cases[] = {{"LOSS10", 10000, 5000, "(10,000)", "5,000"},
                 {"LOSS08", 8000, 7000, "(8,000)", "7,000"},
                 {"LOSS20", 20000, 0, "(20,000)", "0"}};
    json clients = json::array();
    for (const auto& c : cases)
        clients.push_back(
            {{"id", c.id},
             {"name", std::string(c.id) + " Ltd"},
             {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}}, {{"number", 2000}, {"description", "Costs"}}})},
             {"periods", json::array({{{"start", "2023-04-01"},
                                       {"end", "2024-09-30"},
                                       {"totals", {{"1000", 90000}, {"2000", -30000}}},
                                       {"ctaps", json::array({{{"allowable_losses", c.losses}},
                                                              {{"chargeable_gains", 15000}}})}}})}});
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("gains.json", json{{"clients", clients}}.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Result r = Ctax("compute " + Q(dir_) + " --client " + c.id + " --json");
        ASSERT_EQ(r.code, 0) << r.err;
        const json second = json::parse(r.out)["ctaps"][1];
        EXPECT_DOUBLE_EQ(second["capital_losses_bf"].get<double>(), c.losses) << second.dump();
        EXPECT_DOUBLE_EQ(second["net_chargeable_gains"].get<double>(), c.net) << second.dump();

        // The report prints every CTAP of the period, each under its dates: the second's section.
        const std::string row9 = Report(c.id, 9);
        const std::size_t heading = row9.find("CAPITAL ASSETS REPORT", row9.find("1 April 2024 to 30 September 2024"));
        ASSERT_NE(heading, std::string::npos) << row9;
        EXPECT_EQ(LastWord(row9, "Chargeable gains", heading), "15,000") << row9;
        EXPECT_EQ(LastWord(row9, "Losses brought forward", heading), c.broughtForward) << row9;
        EXPECT_EQ(LastWord(row9, "Net chargeable gains", heading), c.printedNet) << row9;

        // The tagged computation of CTAP 2 prints the module's report with the same figures, and passes its checks.
        const std::string document = Report(c.id, 0, ".xhtml");
        ASSERT_FALSE(document.empty());
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        const std::string text = Report(c.id, 0);
        const std::size_t embedded = text.find("CAPITAL ASSETS REPORT");
        if (embedded != std::string::npos) {
            EXPECT_EQ(LastWord(text, "Losses brought forward", embedded), c.broughtForward) << text;
            EXPECT_EQ(LastWord(text, "Net chargeable gains", embedded), c.printedNet) << text;
        }
    }
}

// The losses the period before carries forward reach the next period's first CTAP through Edit > Bring Forward,
// not through the module: the year to 31 March 2023 has gains of 1,000 and losses of 5,000 (4,000 carried forward),
// the year to 31 March 2024 gains of 10,000, so 4,000 brought forward and net gains of 6,000, in `compute` and in
// the capital assets report of the later year.
TEST_F(CapitalLossesCtapsRunTest, ThePeriodBeforesLossesBroughtForwardAreInTheReport) {
    const json practice = {
        {"clients",
         json::array({{{"id", "CAP2P"},
                       {"name", "Cap Ltd"},
                       {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}}})},
                       {"periods", json::array({{{"start", "2022-04-01"},
                                                 {"end", "2023-03-31"},
                                                 {"totals", {{"1000", 10000}}},
                                                 {"ctaps", json::array({{{"chargeable_gains", 1000},
                                                                         {"allowable_losses", 5000}}})}},
                                                {{"start", "2023-04-01"},
                                                 {"end", "2024-03-31"},
                                                 {"totals", {{"1000", 10000}}},
                                                 {"ctaps", json::array({{{"chargeable_gains", 10000}}})}}})}}})}};
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("cap2.json", practice.dump()))).code, 0);
    const auto compute = [this](const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client CAP2P --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    };
    EXPECT_DOUBLE_EQ(compute("2023-03-31")["capital_losses_cf"].get<double>(), 4000);
    const Result brought = Ctax("run " + Q(dir_) + " --client CAP2P --period 2024-03-31 --script " +
                                Q(Write("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n")));
    ASSERT_EQ(brought.code, 0) << brought.err;
    const json later = compute("2024-03-31");
    EXPECT_DOUBLE_EQ(later["capital_losses_bf"].get<double>(), 4000) << later.dump();
    EXPECT_DOUBLE_EQ(later["net_chargeable_gains"].get<double>(), 6000) << later.dump();
    const fs::path out = dir_ / "out_cap2p";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client CAP2P --period 2024-03-31 --row 9 --out " + Q(out)).code, 0);
    std::string row9;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".txt") row9 = Slurp(e.path());
    const std::size_t heading = row9.find("CAPITAL ASSETS REPORT");
    ASSERT_NE(heading, std::string::npos) << row9;
    EXPECT_EQ(LastWord(row9, "Chargeable gains", heading), "10,000") << row9;
    EXPECT_EQ(LastWord(row9, "Losses brought forward", heading), "(4,000)") << row9;
    EXPECT_EQ(LastWord(row9, "Net chargeable gains", heading), "6,000") << row9;
}

}  // namespace
