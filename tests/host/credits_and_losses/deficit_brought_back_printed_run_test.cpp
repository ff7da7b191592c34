// The printed computation (report row 14) of a period into which a later period carries back both a non-trading
// loan-relationship deficit (CTA 2009 s.459(1)(b): set against the earlier period's profits from loan relationships)
// and a trading loss (CTA 2010 s.37(3)(b): set against its total profits), keyed as a practitioner does on the later
// period's screens. Its lines add up, and the tagged computation (row 0), the printed CT600 (row 10) and
// `ctax compute --json` state the same profits.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../ctax_runner.h"
#include "../tagged_document.h"

namespace deficit_brought_back_printed {

using namespace ctaxtest;
using nlohmann::json;

class DeficitBroughtBackPrintedRunTest : public DataFolderTest {
protected:
    // A period of SMALL04 (its chart: 1000 sales, 2000 cost of sales, 4000 bank interest, a loan relationship).
    struct Period {
        const char* start;
        const char* end;
        long long sales, costs, interest;
    };
    // The demo with SMALL04 alone, its periods as given, trading from 2015.
    void Import(const std::vector<Period>& periods) {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == "SMALL04") client = c;
        client["incorporated"] = "2015-01-01";
        client["trade_began"] = "2015-01-01";
        json list = json::array();
        for (const Period& p : periods)
            list.push_back({{"start", p.start},
                            {"end", p.end},
                            {"totals", {{"1000", p.sales}, {"2000", -p.costs}, {"4000", p.interest}}},
                            {"postings", json::array()},
                            {"ctaps", json::array({{{"declaration",
                                                     {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}}}})}});
        client["periods"] = list;
        demo["clients"] = json::array({client});
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", demo.dump())));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    json Computed(const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client SMALL04 --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) {
            ADD_FAILURE() << r.out;
            return json::object();
        }
        return j["ctaps"][0];
    }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) && ctap[name].is_number() ? ctap[name].get<double>() : std::nan("");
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
    // The text of report row `row` of the period ending `end`: the file whose name holds `part` and ends `extension`
    // (a PDF through pdftotext).
    std::string Printed(const std::string& end, int row, const std::string& part, const std::string& extension) {
        const fs::path out = dir_ / ("row" + std::to_string(row) + "-" + end);
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client SMALL04 --period " + end + " --row " +
                              std::to_string(row) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        fs::path found;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == extension && e.path().filename().string().find(part) != std::string::npos)
                    found = e.path();
        if (found.empty()) {
            ADD_FAILURE() << "no " << part << extension << " of row " << row << ": " << r.out << r.err;
            return "";
        }
        if (extension != ".pdf") return Slurp(found);
        const fs::path text = out / "printed.txt";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(found) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    // The figure ending the first line of `text` at or after `from` that holds `caption` ("(3,800)" is -3,800);
    // NaN when no line holds it or it ends in no figure.
    static double LineFigure(const std::string& text, const std::string& caption, std::size_t from = 0) {
        const std::size_t at = text.find(caption, from);
        if (at == std::string::npos) return std::nan("");
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        line.erase(line.find_last_not_of(' ') + 1);
        const std::string last = line.substr(line.find_last_of(' ') + 1);
        std::string digits;
        for (char c : last)
            if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.') digits += c;
        if (digits.empty()) return std::nan("");
        return last.front() == '(' ? -std::stod(digits) : std::stod(digits);
    }
    // The figure alone on the first line after the one at `from` that holds nothing else (a section's total).
    static double TotalAfter(const std::string& text, std::size_t from) {
        for (std::size_t at = text.find('\n', from); at != std::string::npos; at = text.find('\n', at + 1)) {
            const std::size_t end = text.find('\n', at + 1);
            const std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            const std::size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos || line.find_first_not_of("-= ") == std::string::npos) continue;
            if (std::isdigit(static_cast<unsigned char>(line[first])) == 0) continue;
            std::string digits;
            for (char c : line.substr(first))
                if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
            return digits.empty() ? std::nan("") : std::stod(digits);
        }
        return std::nan("");
    }
    // The figure of a printed box of the CT600 at the start of a line; NaN when the box is printed blank.
    static double BoxFigure(const std::string& printed, const std::string& box) {
        for (std::size_t at = printed.find(box + " "); at != std::string::npos; at = printed.find(box + " ", at + 1)) {
            if (at > 0 && printed[at - 1] != '\n') continue;
            std::string line = printed.substr(at, printed.find('\n', at) - at);
            line.erase(line.find_last_not_of(' ') + 1);
            std::string digits;
            for (char c : line.substr(line.find_last_of(' ') + 1))
                if (c != ',') digits += c;
            if (!digits.empty() && digits.find_first_not_of("0123456789.") == std::string::npos)
                return std::stod(digits);
            return std::nan("");
        }
        return std::nan("");
    }
};

// SMALL04's year to 31 March 2023: trading profit 150,000 - 50,000 = 100,000 and bank interest (a loan relationship
// credit) of 40,000, total profits 140,000. The year to 31 March 2024 loses 100,000 - 10,000 = 90,000 in its trade
// and has a non-trading deficit of 30,000 (interest of -30,000), nothing to set either against; on its screens the
// whole deficit is carried back (page 46) and the whole loss (Edit > Losses). The earlier year:
//   Net trading profit                              100,000
//   loan relationships 40,000 less the deficit brought back (30,000)   10,000
//   PROFITS                       100,000 + 10,000 = 110,000
//   Losses carried back from later years           (90,000)
//   PROFITS CHARGEABLE           110,000 - 90,000 =  20,000
// The deficit is taken once, from the loan relationships: PROFITS is not 140,000. Row 0 (the profits chargeable
// tagged), row 10 (box 315) and compute --json state 20,000.
TEST_F(DeficitBroughtBackPrintedRunTest, TheLinesOfThePrintedComputationAddUpWithADeficitBroughtBack) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2022-04-01", "2023-03-31", 150000, 50000, 40000},
                                    {"2023-04-01", "2024-03-31", 10000, 100000, -30000}}));
    Keyed("2024-03-31", "page 46\nexpect form Loan Relationship Losses\n"
                        "set Deficit carried back to the previous period = 30,000\nok\n"
                        "menu 40007\nexpect form Trading Losses\n"
                        "set Loss carried back to the previous period = 90,000\nok\n");
    const json earlier = Computed("2023-03-31");
    ASSERT_NEAR(Figure(earlier, "losses_claimed_a"), 90000.0, 0.005) << earlier.dump();
    EXPECT_NEAR(Figure(earlier, "pcct"), 20000.0, 0.005);

    const std::string computation = Printed("2023-03-31", 14, "Computation", ".txt");
    const double trading = LineFigure(computation, "Net trading profit");
    EXPECT_NEAR(trading, 100000.0, 0.005) << computation;
    const std::size_t loans = computation.find("Less losses brought back");
    ASSERT_NE(loans, std::string::npos) << computation;
    EXPECT_NEAR(LineFigure(computation, "Less losses brought back"), -30000.0, 0.005) << computation;
    const double loanRelationships = TotalAfter(computation, loans);
    EXPECT_NEAR(loanRelationships, 10000.0, 0.005) << computation;
    // The profits line alone ("PROFITS" and its figure, not a heading that starts so).
    const std::size_t profitsAt = computation.find("\nPROFITS  ");
    ASSERT_NE(profitsAt, std::string::npos) << computation;
    const double profits = LineFigure(computation, "PROFITS  ", profitsAt);
    EXPECT_NEAR(profits, trading + loanRelationships, 0.005) << "PROFITS adds the lines above it\n" << computation;
    const double carriedBack = LineFigure(computation, "Losses carried back from later years");
    EXPECT_NEAR(carriedBack, -90000.0, 0.005) << computation;
    const double chargeable = LineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX");
    EXPECT_NEAR(chargeable, profits + carriedBack, 0.005) << computation;
    EXPECT_NEAR(chargeable, 20000.0, 0.005) << computation;

    const TaggedDocument tagged(Printed("2023-03-31", 0, "", ".xhtml"));
    EXPECT_EQ(tagged.Facts("TotalProfitsChargeableToCorporationTax"), std::vector<std::string>{"20,000"});
    const std::string printed = Printed("2023-03-31", 10, "CT600", ".pdf");
    EXPECT_NEAR(BoxFigure(printed, "315"), 20000.0, 0.005) << printed;
}

}  // namespace deficit_brought_back_printed
