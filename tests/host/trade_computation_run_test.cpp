// The trade computation, the leased cars schedule and the computation options through the host: `ctax report
// --row 14` prints the trade computation down to the computed trading profit, a car keyed through the menu reaches
// its schedule, and the options form of command 20516 keeps its ticks for the tagged computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class TradeComputationRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // The text of a row's report for the client (and period), or empty with the failure recorded.
    std::string Report(const std::string& client, int row, const std::string& period = "") {
        const fs::path out = dir_ / ("out_" + client + std::to_string(row) + period);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row " + std::to_string(row) +
                              (period.empty() ? "" : " --period " + period) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".txt") return Slurp(e.path());
        return {};
    }
    Result Run(const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write(name, script)));
    }
    // The last word of the first line holding `label` at or after `from`.
    static std::string AmountOf(const std::string& text, const std::string& label, std::size_t from = 0) {
        const std::size_t at = text.find(label, from);
        if (at == std::string::npos) return "(no " + label + ")";
        std::string line = text.substr(at, text.find('\n', at) - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line.substr(line.find_last_of(' ') + 1);
    }
};

TEST_F(TradeComputationRunTest, TheTradeComputationEndsInTheComputedTradingProfit) {
    const Result computed = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const double profit = json::parse(computed.out)["ctaps"][0]["sch_d_case1"].get<double>();
    EXPECT_EQ(profit, 170631.0);
    const std::string text = Report("ACME01", 14);
    const std::size_t heading = text.find("TRADE COMPUTATION");
    ASSERT_NE(heading, std::string::npos) << text;
    EXPECT_EQ(AmountOf(text, "Net trading profit", heading), "170,631") << text;
    EXPECT_LT(heading, text.find("PROFITS AND GAINS FROM NON-TRADING")) << "the first section";

    const std::string loss = Report("SMALL04", 14, "2021-12-31");
    const std::size_t losses = loss.find("Trading losses");
    ASSERT_NE(losses, std::string::npos) << loss;
    EXPECT_EQ(AmountOf(loss, "Net trading profit", losses), "0") << loss;
}

TEST_F(TradeComputationRunTest, ACarKeyedThroughTheMenuIsListedInTheSchedule) {
    EXPECT_EQ(Report("ACME01", 14).find("SCHEDULE OF LEASED EXPENSIVE CARS"), std::string::npos);
    const Result keyed = Run("car.key",
                             "menu 20401\nexpect form Leased Expensive Cars\nselect 26002 = #1\n"
                             "expect form Edit Lease Details\nset Description = Director's saloon\n"
                             "set Start of lease = 01/06/2005\nset Retail price = 20,000.00\n"
                             "set Total rental payments in this period = 5,000.00\nok\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err;
    const std::string text = Report("ACME01", 14);
    const std::size_t schedule = text.find("SCHEDULE OF LEASED EXPENSIVE CARS");
    ASSERT_NE(schedule, std::string::npos) << text;
    const std::size_t car = text.find("Director's saloon", schedule);
    ASSERT_NE(car, std::string::npos) << text;
    EXPECT_EQ(AmountOf(text, "Director's saloon", schedule), "1,000") << text;
    EXPECT_NE(text.find("\u00a35000 - ((\u00a312000 + 0.5 x (\u00a320000 -", car), std::string::npos) << text;
    EXPECT_EQ(text.find("This schedule relates"), std::string::npos) << "one CTAP";
    EXPECT_EQ(AmountOf(text, "Leased cars disallowance"), "1,000") << "added back in the trade computation";
}

TEST_F(TradeComputationRunTest, TheOptionsFormKeepsItsTicksAndBadKeyingChangesNothing) {
    const auto pages = [](const std::string& text) { return std::count(text.begin(), text.end(), '\f'); };
    const auto before = pages(Report("ACME01", 16));

    const Result bad = Run("bad.key", "menu 20516\nset Suppress Coversheet = maybe\nok\nleave\n");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("bad.key:2"), std::string::npos) << bad.err;
    const Result unchanged =
        Run("unchanged.key", "menu 20516\nexpect field Suppress Coversheet = not ticked\ncancel\nleave\n");
    EXPECT_EQ(unchanged.code, 0) << unchanged.err;

    const Result ticked = Run("tick.key",
                              "menu 20516\nexpect form Corporation Tax Computation Options\n"
                              "tick Suppress Coversheet\nok\nleave\n");
    ASSERT_EQ(ticked.code, 0) << ticked.err;
    const Result shown = Run("shown.key", "menu 20516\nexpect field Suppress Coversheet = ticked\ncancel\nleave\n");
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(pages(Report("ACME01", 16)), before - 1) << "no cover sheet";
}

// "Suppress Trade Computation" (menu 20516, tick 31204) leaves the trade's computation out of the printed
// computation and changes nothing else: the trade's profits are taxed whatever is printed. GRANGE06 keeps its
// profits chargeable of 84,800 and its tax payable (box 525) of 23,972.00; BRIDGE02 its profits chargeable of
// 114,190. The trading profit is the computation's with and without the tick, and so is the return's.
TEST_F(TradeComputationRunTest, SuppressingTheTradeComputationChangesOnlyWhatIsPrinted) {
    const struct {
        const char* client;
        double profits;
        double tax;  // box 525; 0 where the case does not name it
    } cases[] = {{"GRANGE06", 84800.0, 23972.0}, {"BRIDGE02", 114190.0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const auto first = [this, &c]() {
            return json::parse(Ctax("compute " + Q(dir_) + " --client " + c.client + " --json").out)["ctaps"][0];
        };
        const json before = first();
        ASSERT_EQ(before["pcct"].get<double>(), c.profits);
        ASSERT_NE(Report(c.client, 14).find("TRADE COMPUTATION"), std::string::npos);

        const Result ticked = Ctax("run " + Q(dir_) + " --client " + c.client + " --script " +
                                   Q(Write(std::string(c.client) + "-suppress.key",
                                           "menu 20516\nexpect form Corporation Tax Computation Options\n"
                                           "tick 31204\nok\nleave\n")));
        ASSERT_EQ(ticked.code, 0) << ticked.err;
        const json after = first();
        EXPECT_EQ(after["sch_d_case1"].get<double>(), before["sch_d_case1"].get<double>());
        EXPECT_EQ(after["pcct"].get<double>(), c.profits);
        EXPECT_EQ(after["tax_payable"].get<double>(), before["tax_payable"].get<double>());
        if (c.tax != 0.0) EXPECT_EQ(after["tax_payable"].get<double>(), c.tax);
        EXPECT_EQ(Report(c.client, 14).find("TRADE COMPUTATION"), std::string::npos) << "the trade is not printed";
    }
}

// With "Suppress Trade Computation" the trade's detailed computation goes, its result stays: the printed
// computation (row 14) keeps the "Net trading profit" line at the figure the trade computation ends in without the
// tick, so that it and the lines below it (unchanged) add up to the profits chargeable (GRANGE06 84,800; BRIDGE02
// 114,190, whose trading profit the sums left out). The tagged computation (row 0) keeps the trading profit's fact
// at its figure without the tick (only the trade's note goes) and still passes the taxonomy's checks.
TEST_F(TradeComputationRunTest, ASuppressedTradeComputationKeepsItsProfitsInThePrintedSums) {
    const auto tagged = [this](const std::string& client, const std::string& run, std::string* document) {
        const fs::path out = dir_ / ("tagged_" + client + "_" + run);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 0 --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".xhtml") *document = Slurp(e.path());
        ASSERT_FALSE(document->empty()) << r.out;
        const TaxonomyCheckResult check = CheckTaggedDocument(*document);
        EXPECT_TRUE(check.ok) << Describe(check);
    };
    const struct {
        const char* client;
        const char* profits;  // the printed profits chargeable
    } cases[] = {{"GRANGE06", "84,800"}, {"BRIDGE02", "114,190"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const std::string whole = Report(c.client, 14);
        const std::size_t trade = whole.find("TRADE COMPUTATION");
        ASSERT_NE(trade, std::string::npos) << whole;
        const std::string net = AmountOf(whole, "Net trading profit", trade);
        std::string wholeTagged;
        ASSERT_NO_FATAL_FAILURE(tagged(c.client, "whole", &wholeTagged));
        const std::vector<std::string> tradingFacts = TaggedDocument(wholeTagged).Facts("NetTradingProfits");

        const Result ticked = Ctax("run " + Q(dir_) + " --client " + c.client + " --script " +
                                   Q(Write(std::string(c.client) + "-suppress.key",
                                           "menu 20516\nexpect form Corporation Tax Computation Options\n"
                                           "tick 31204\nok\nleave\n")));
        ASSERT_EQ(ticked.code, 0) << ticked.err;
        const std::string shown = Report(c.client, 14);
        EXPECT_EQ(shown.find("TRADE COMPUTATION"), std::string::npos) << shown;
        EXPECT_EQ(AmountOf(shown, "Net trading profit"), net) << shown;
        EXPECT_EQ(AmountOf(shown, "Profits chargeable"), c.profits) << shown;
        // Every line from the trading profit's to the profits chargeable is printed as without the tick (the blank
        // lines between them aside).
        const auto fromNet = [](const std::string& text, std::size_t from) {
            const std::size_t at = text.find("Net trading profit", from);
            const std::size_t end = text.find("Profits chargeable", at);
            if (at == std::string::npos || end == std::string::npos) return std::string();
            std::istringstream lines(text.substr(at, end - at));
            std::string kept;
            for (std::string line; std::getline(lines, line);)
                if (line.find_first_not_of(' ') != std::string::npos) kept += line + "\n";
            return kept;
        };
        EXPECT_FALSE(fromNet(shown, 0).empty()) << shown;
        EXPECT_EQ(fromNet(shown, 0), fromNet(whole, trade));

        std::string suppressedTagged;
        ASSERT_NO_FATAL_FAILURE(tagged(c.client, "suppressed", &suppressedTagged));
        const TaggedDocument parsed(suppressedTagged);
        EXPECT_FALSE(tradingFacts.empty());
        EXPECT_EQ(parsed.Facts("NetTradingProfits"), tradingFacts);
        EXPECT_EQ(parsed.AllText().find("TRADE COMPUTATION"), std::string::npos);
    }
}

}  // namespace
