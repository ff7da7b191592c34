// The trade profit (loss) note, the leased cars schedule and the trade names of the tagged computation through the
// host: the launched computation of the demo's trading company ends its trade note with the net trading profit that
// the summary shows beside the note's number; a car keyed on the leased cars page reaches the schedule; a damaged
// cars file stops the run; a trade name with markup characters reads back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

namespace fs = std::filesystem;

namespace {

using namespace ctaxtest;

class TradeProfitLossRunTest : public DataFolderTest {
protected:
    struct Output {
        Result run;
        std::string printed;   // the printed computation
        std::string document;  // the tagged document
    };
    Output RunComputation(const std::string& client, const std::string& name) {
        const fs::path out = dir_ / name;
        Output o;
        o.run = Ctax("run " + Q(dir_) + " --client " + client + " --event 1001 --out " + Q(out));
        const std::string stem = client + "-TaggedComputation-CTAP1";
        if (fs::exists(out / (stem + ".txt"))) o.printed = Slurp(out / (stem + ".txt"));
        if (fs::exists(out / (stem + ".xhtml"))) o.document = Slurp(out / (stem + ".xhtml"));
        return o;
    }
    // The lines of the printed note whose heading is `heading`, up to the next note's heading.
    static std::vector<std::string> NoteLines(const std::string& text, const std::string& heading) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string line;
        bool inside = false;
        const std::regex anyHeading("^ *[0-9]+ [A-Z][A-Z]");
        while (std::getline(in, line)) {
            if (!inside && line.find(heading) != std::string::npos) inside = true;
            else if (inside && std::regex_search(line, anyHeading)) break;
            if (inside) out.push_back(line);
        }
        return out;
    }
};

TEST_F(TradeProfitLossRunTest, TheTradeNoteEndsWithTheNetTradingProfitTheSummaryShows) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Output o = RunComputation("ACME01", "out");
    ASSERT_EQ(o.run.code, 0) << o.run.err;
    ASSERT_FALSE(o.document.empty());
    const TaxonomyCheckResult check = CheckTaggedDocument(o.document);
    EXPECT_TRUE(check.ok) << Describe(check);

    // The note's number from its heading, and the note's lines.
    std::smatch heading;
    ASSERT_TRUE(std::regex_search(o.printed, heading, std::regex("\\n *([0-9]+) TRADE PROFIT \\(LOSS\\)"))) << o.printed;
    const std::string number = heading[1];
    const std::vector<std::string> note = NoteLines(o.printed, number + " TRADE PROFIT (LOSS)");
    std::size_t last = note.size();
    for (std::size_t i = 0; i < note.size(); ++i)
        if (note[i].find("Net trading profit") != std::string::npos) last = i;
    ASSERT_LT(last, note.size()) << o.printed;
    std::smatch amount;
    ASSERT_TRUE(std::regex_search(note[last], amount, std::regex("([0-9][0-9,]*) *$"))) << note[last];
    const std::string profit = amount[1];
    // No figure follows the net trading profit in the note: only its rule and the (sterling: empty) exchange note.
    for (std::size_t i = last + 1; i < note.size(); ++i)
        EXPECT_EQ(note[i].find_first_of("0123456789"), std::string::npos) << note[i];

    // The summary's trade row shows the same figure beside the note's number.
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(o.printed, summary, std::regex("Net Trading profit +([0-9]+) +([0-9][0-9,]*)")))
        << o.printed;
    EXPECT_EQ(summary[1], number);
    EXPECT_EQ(summary[2], profit);

    // Tagged: the note's adjusted profit and the summary's net trading profits agree.
    const TaggedDocument parsed(o.document);
    ASSERT_NE(parsed.doc, nullptr);
    const auto adjusted = parsed.Facts("AdjustedProfitForThePeriod");
    ASSERT_EQ(adjusted.size(), 1u);
    EXPECT_EQ(adjusted[0], profit);
    const auto perAccounts = parsed.Facts("ProfitLossPerAccounts");
    EXPECT_EQ(perAccounts.size(), 1u);
}

TEST_F(TradeProfitLossRunTest, ACarKeyedOnTheLeasedCarsPageReachesTheSchedule) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path script = Write("cars.key",
                                  "menu 20401\n"
                                  "expect form Leased Expensive Cars\n"
                                  "select 26002 = #1\n"
                                  "expect form Edit Lease Details\n"
                                  "set Description = Director's saloon <S>\n"
                                  "set Start of lease = 01/06/2005\n"
                                  "set Retail price = 20,000.00\n"
                                  "set Total rental payments in this period = 5,000.00\n"
                                  "ok\n"
                                  "ok\n"
                                  "leave\n");
    const Result keyed = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script));
    ASSERT_EQ(keyed.code, 0) << keyed.err;

    const Output o = RunComputation("ACME01", "out");
    ASSERT_EQ(o.run.code, 0) << o.run.err;
    const TaxonomyCheckResult check = CheckTaggedDocument(o.document);
    EXPECT_TRUE(check.ok) << Describe(check);
    std::smatch heading;
    ASSERT_TRUE(std::regex_search(o.printed, heading, std::regex("\\n *([0-9]+) SCHEDULE OF LEASED EXPENSIVE CARS")))
        << o.printed;
    const std::string number = heading[1];
    const std::vector<std::string> schedule = NoteLines(o.printed, number + " SCHEDULE OF LEASED EXPENSIVE CARS");
    // The car's working under the retail-price rules is wider than its column: it goes on over the next line, and
    // the disallowed amount stands on the last; no line runs past the amount column.
    std::string car;
    for (std::size_t i = 0; i < schedule.size(); ++i)
        if (schedule[i].find("Director's saloon <S>") != std::string::npos && i + 1 < schedule.size())
            car = schedule[i] + "\n" + schedule[i + 1];
    ASSERT_FALSE(car.empty()) << o.printed;
    EXPECT_NE(car.find("\u00a35000 - ((\u00a312000 + 0.5 x (\u00a320000 - \u00a312000)) /"), std::string::npos) << car;
    EXPECT_NE(car.substr(car.find('\n')).find("\u00a320000) x \u00a35000"), std::string::npos) << car;
    EXPECT_NE(car.substr(car.find('\n')).find("1,000"), std::string::npos) << car;
    // The trade note adds the car back with a reference to the schedule's note.
    std::smatch addBack;
    ASSERT_TRUE(std::regex_search(o.printed, addBack, std::regex("Leased cars disallowance +([0-9]+) +1,000")))
        << o.printed;
    EXPECT_EQ(addBack[1], number);
    const TaggedDocument parsed(o.document);
    ASSERT_NE(parsed.doc, nullptr);
    EXPECT_EQ(parsed.Facts("AdjustmentsLeasedCars"), (std::vector<std::string>{"1,000"}));
    EXPECT_NE(parsed.AllText().find("Director's saloon <S>"), std::string::npos);
}

TEST_F(TradeProfitLossRunTest, ADamagedCarsFileStopsTheRunNamingTheFile) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path cars = dir_ / "dvar1325.kql";
    ASSERT_TRUE(fs::exists(cars));
    const auto size = fs::file_size(cars);
    std::string junk;
    while (junk.size() < size) junk += "not a record file. ";
    std::ofstream(cars, std::ios::binary | std::ios::trunc) << junk.substr(0, size);
    const Output o = RunComputation("ACME01", "out");
    EXPECT_EQ(o.run.code, 1);
    EXPECT_NE(o.run.err.find(cars.string()), std::string::npos) << o.run.err;
    EXPECT_TRUE(o.printed.empty());
    EXPECT_TRUE(o.document.empty());
    EXPECT_FALSE(fs::exists(dir_ / "out") && !fs::is_empty(dir_ / "out")) << "nothing is written";
}

TEST_F(TradeProfitLossRunTest, ATradeNameWithMarkupReadsBackUnchanged) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path file = Write(
        "trades.json",
        R"({"clients":[{"id":"TR01","name":"Two Trades Ltd","trades":[{"id":1,"name":"<b>&"},{"id":2,"name":"Plain"}],)"
        R"("accounts":[{"number":1000,"description":"Sales"},{"number":3400,"description":"Repairs"}],)"
        R"("periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":50000,"3400":-2000},)"
        R"("trade_allocations":[{"account":1000,"trade":1,"percent":100},{"account":3400,"trade":1,"percent":100}]}]}]})");
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Output o = RunComputation("TR01", "out");
    ASSERT_EQ(o.run.code, 0) << o.run.err;
    const TaxonomyCheckResult check = CheckTaggedDocument(o.document);
    EXPECT_TRUE(check.ok) << Describe(check);
    const TaggedDocument parsed(o.document);
    ASSERT_NE(parsed.doc, nullptr);
    const auto names = parsed.Facts("DescriptionOfTrade");
    EXPECT_NE(std::find(names.begin(), names.end(), "<b>&"), names.end()) << o.printed;
    EXPECT_NE(o.document.find("&lt;b&gt;&amp;"), std::string::npos);
}

}  // namespace
