// The fixture of the credits and losses tests: a demo company (SMALL04 unless a test names another) imported alone
// with periods of the test's own, keyed through the module's screens by scripts (`ctax run --script`), computed
// (`ctax compute --json`), printed (`ctax report`) and filed to the gateway's test service (`--event 1005`, the
// return checked against its schemas and HMRC's business rules), with the readers of what each gives.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ctax_runner.h"
#include "../electronic_return_checks.h"
#include "../printed_outputs.h"

namespace credits_and_losses {

using namespace ctaxtest;
using nlohmann::json;

// The demo practice's agent, and a password only the tests know.
inline constexpr const char* kAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
inline constexpr const char* kSecret = "Cr-L0sses-153";

// Edit > Bring Forward run on the loaded period, the first time and again.
inline constexpr const char* kBringForward = "menu 11848\nanswer Yes\npush Close\nleave\n";
inline constexpr const char* kBringForwardAgain = "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n";

// ACME01's three years: the demo's year to 31 March 2024 and the two after it.
inline constexpr const char* kAcmeYear1 = "2024-03-31";
inline constexpr const char* kAcmeYear2 = "2025-03-31";
inline constexpr const char* kAcmeYear3 = "2026-03-31";

class CreditsAndLossesTest : public DataFolderTest {
protected:
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }

    // ---- The practice ----

    // The demo's client `id`.
    json DemoClient(const std::string& id) {
        const json demo = json::parse(std::ifstream(Demo()));
        for (const json& c : demo["clients"])
            if (c["id"] == id) return c;
        ADD_FAILURE() << "no client " << id << " in the demo";
        return json::object();
    }
    // The demo practice with `client` its only company.
    json PracticeOf(const json& client) {
        json demo = json::parse(std::ifstream(Demo()));
        demo["clients"] = json::array({client});
        return demo;
    }
    // A period of the practice file with its trial balance totals (account code to amount, credits positive) and
    // `ctaps` (SMALL04's declaration when not given).
    static json PeriodOf(const std::string& start, const std::string& end, const json& totals, json ctaps = json()) {
        if (ctaps.is_null())
            ctaps = json::array({{{"declaration", {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}}}});
        return {{"start", start}, {"end", end}, {"totals", totals}, {"postings", json::array()}, {"ctaps", ctaps}};
    }
    // The test goes on in a new data folder beside its own, as `ctax init` makes it (removed at the test's end; the
    // gateway's credentials are kept in it again before a return is filed there). `dir_` set back to the folder
    // left takes the test back to it.
    void MoveToNewFolder(const std::string& suffix) {
        dir_ = fs::path(dir_.string() + "_" + suffix);
        written_.push_back(dir_);
        credentialsKept_ = false;
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
    }
    // Imports the practice (kept in practice_); what the import said on stderr is kept in importSaid_.
    void ImportPractice(const json& practice) {
        practice_ = Write("practice.json", practice.dump());
        const Result r = Ctax("import " + Q(dir_) + " " + Q(practice_));
        importSaid_ = r.err;
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }

    // ACME01 with the years to 31 March 2025 and 2026 after the demo's year, their trial balance totals `year2` and
    // `year3` (its chart: 1000 sales, 2000 cost of sales, 3000 wages, 3100 rent, 3400 general expenses, 4000 bank
    // interest, a loan relationship) and the demo year's CTAP; the client as `Change` leaves it (its trade's end, the
    // demo year's totals), alone in the demo practice.
    template <typename Change>
    json AcmeYears(const json& year2, const json& year3, Change change) {
        json client = DemoClient("ACME01");
        const json ctaps = client["periods"][0]["ctaps"];
        client["periods"].push_back(PeriodOf("2024-04-01", kAcmeYear2, year2, ctaps));
        client["periods"].push_back(PeriodOf("2025-04-01", kAcmeYear3, year3, ctaps));
        change(client);
        return PracticeOf(client);
    }
    json AcmeYears(const json& year2, const json& year3) {
        return AcmeYears(year2, year3, [](json&) {});
    }

    // A period of SMALL04 (its chart: 1000 sales, 2000 cost of sales, 4000 bank interest, a loan relationship), with
    // the group relief entries of the practice file when given, and more fields of the period (those of "ctap" go
    // into its CTAP).
    struct SmallPeriod {
        const char* start;
        const char* end;
        long long sales, costs, interest;
        json group_relief = json();
        json extra = json::object();
    };
    // The demo with SMALL04 alone, its periods as given, trading from 2015; with `summary` each CTAP's return summary
    // (repayment as computed, accounts and computations for the return period) too. The practice file is kept in
    // practice_ for a re-import.
    void ImportSmall(const std::vector<SmallPeriod>& periods, bool summary = false) {
        json client = DemoClient("SMALL04");
        client["incorporated"] = "2015-01-01";
        client["trade_began"] = "2015-01-01";
        json ctap = {{"declaration", {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}}};
        if (summary)
            ctap["summary"] = {
                {"repayment", "as computed"}, {"accounts", "return period"}, {"computations", "return period"}};
        json list = json::array();
        for (const SmallPeriod& p : periods) {
            json period = PeriodOf(p.start, p.end, {{"1000", p.sales}, {"2000", -p.costs}, {"4000", p.interest}},
                                   json::array({ctap}));
            if (!p.group_relief.is_null()) period["group_relief"] = p.group_relief;
            for (const auto& [key, value] : p.extra.items()) {
                if (key == "ctap")
                    for (const auto& [k, v] : value.items()) period["ctaps"][0][k] = v;
                else
                    period[key] = value;
            }
            list.push_back(period);
        }
        client["periods"] = list;
        practice_ = Write("practice.json", PracticeOf(client).dump());
        const Result r = Ctax("import " + Q(dir_) + " " + Q(practice_));
        importSaid_ = r.err;
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }

    // ---- Keying and computing ----

    // A keying script's run: its transcript and what the run gave back.
    struct KeyedRun {
        std::string transcript;
        Result run;
    };
    KeyedRun RunKeys(const std::string& end, const std::string& script, bool succeeds) {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + client_ + PeriodArgument(end) + " --script " +
                              Q(Write("keys.txt", script)) + " --transcript " + Q(transcript));
        if (succeeds) EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return {Slurp(transcript), r};
    }

    // " --period END", or nothing for the client's last period.
    static std::string PeriodArgument(const std::string& end) { return end.empty() ? "" : " --period " + end; }
    // Runs the keying script on the client's period ending `end` (its last when empty): its transcript and what the
    // run said. The run is expected to succeed unless `succeeds` is false (then it may fail).
    std::string Keyed(const std::string& end, const std::string& script, bool succeeds = true) {
        const KeyedRun k = RunKeys(end, script, succeeds);
        return k.transcript + k.run.err + k.run.out;
    }
    // The transcript alone of a keying script run on the period ending `end` (its last when empty), expected to
    // succeed: what the screens showed, without what the run said on its streams.
    std::string Transcript(const std::string& end, const std::string& script) {
        return RunKeys(end, script, true).transcript;
    }
    // Edit > Bring Forward into each period of `ends` after the first in turn (`again`: a run again), each after the
    // period before it is computed; what the runs said, joined.
    std::string BringForwardInTurn(const std::vector<std::string>& ends, bool again = false) {
        std::string said;
        for (std::size_t i = 1; i < ends.size(); ++i) {
            Compute(ends[i - 1]);
            said += Keyed(ends[i], again ? kBringForwardAgain : kBringForward);
        }
        return said;
    }
    // Computes every CTAP of the period ending `end`, unattended.
    void Compute(const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client_ + PeriodArgument(end));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The CTAPs of the period ending `end` (the last when empty) as `ctax compute --json` gives them.
    json ComputedCtaps(const std::string& end = "") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client_ + PeriodArgument(end) + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) {
            ADD_FAILURE() << r.out;
            return json::array({json::object()});
        }
        return j["ctaps"];
    }
    // The first CTAP of the period ending `end`.
    json Computed(const std::string& end = "") { return ComputedCtaps(end)[0]; }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) && ctap[name].is_number() ? ctap[name].get<double>() : std::nan("");
    }
    // A figure of the CTAP's losses brought forward.
    static double Carried(const json& ctap, const char* name) {
        if (!ctap.contains("losses_brought_forward")) return std::nan("");
        const json& l = ctap["losses_brought_forward"];
        return l.contains(name) && l[name].is_number() ? l[name].get<double>() : std::nan("");
    }
    // The CTAP's warnings of reliefs limited, a line each.
    static std::string Limited(const json& ctap) {
        std::string all;
        if (ctap.contains("reliefs_limited"))
            for (const json& w : ctap["reliefs_limited"]) all += w.get<std::string>() + "\n";
        return all;
    }

    // ---- Outputs ----

    // The test return of the period ending `end`, made unattended and checked against the return schema, the
    // envelope schema and HMRC's business rules; its XML.
    std::string FiledReturn(const std::string& end) {
        KeepTestGatewayCredentials(dir_, written_, credentialsKept_, kAgent, std::string(kSecret) + "\n");
        const Result r =
            Ctax("run " + Q(dir_) + " --client " + client_ + PeriodArgument(end) + " --event 1005 --overwrite");
        return FileableTestReturn(r, dir_.string(), written_);
    }
    // A launch of the client's period ending `end` (its last when empty) with the gateway's credentials kept (a return
    // was filed first): the electronic return (`--event 1005`, kept returns not written over) or the transmission
    // (`--event 1006`).
    Result Launched(const std::string& end, int event) {
        EXPECT_TRUE(credentialsKept_) << "file a return before a launch that needs the credentials";
        return Ctax("run " + Q(dir_) + " --client " + client_ + PeriodArgument(end) + " --event " +
                    std::to_string(event));
    }
    // The client's electronic return as last viewed: it meets the schemas and breaks none of HMRC's rules but those
    // in `broken` (by default those of what is attached on filing); its XML, empty when there is not one return.
    std::string CheckedReturn(const std::multiset<std::string>& broken = {"9113", "9965"}) {
        const std::vector<fs::path> xmls = ViewedReturnFiles(client_);
        EXPECT_EQ(xmls.size(), 1u);
        if (xmls.size() != 1u) return "";
        EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
        ExpectFileable(xmls[0], dir_.string(), written_, broken);
        return Slurp(xmls[0]);
    }
    // An element's amount in a return (0 when it has none).
    static double Amount(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? 0.0 : std::stod(text);
    }
    // The text of report row `row` of the period ending `end` (its last when empty): the file whose name holds
    // `part` and ends `extension` (a PDF through pdftotext). `options` are more of the report's options (a CTAP:
    // " --ctap 2").
    std::string Printed(const std::string& end, int row, const std::string& part, const std::string& extension = ".txt",
                        const std::string& options = "") {
        return PrintedReport(dir_, dir_ / ("row" + std::to_string(row) + "-" + (end.empty() ? "last" : end)), client_,
                             PeriodArgument(end) + options, row, part, extension);
    }

    // ---- Readers of printed text ----

    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
    // The line of `text` that starts with `start` (after blanks).
    static std::string Line(const std::string& text, const std::string& start) {
        return PrintedLine(text, start, "(no line " + start + ")");
    }
    // The figure ending the first line of `text` at or after `from` that holds `caption` ("(3,800)" is -3,800, "NIL"
    // 0); NaN when no line holds it or it ends in no figure. A caption may start with a line's break.
    static double LineFigure(const std::string& text, const std::string& caption, std::size_t from = 0) {
        return PrintedLineFigure(from == 0 ? text : text.substr(std::min(from, text.size())), caption);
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

    std::string client_ = "SMALL04";  // the company the commands name
    std::string importSaid_;          // what the last import said on stderr
    fs::path practice_;               // the practice file last imported
    bool credentialsKept_ = false;
};

}  // namespace credits_and_losses
