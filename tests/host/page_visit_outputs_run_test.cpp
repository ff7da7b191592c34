// Opening every page the navigation tree offers and pressing OK without keying anything changes no output a user
// files or reads: for demo clients of different kinds, the computation (`ctax compute --json`), the printed CT600
// (report row 10) and the electronic return made for the gateway's test service are made before and after the walk,
// on each CTAP, and must be the same but for the IRmark and the gateway timestamp. A figure that differs is one a page
// sets when it is opened, which the computation should have set itself.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"
#include "electronic_return_checks.h"

namespace pagevisitoutputs {

using namespace ctaxtest;

struct VisitCase {
    const char* client;
    int ctaps;  // CTAPs of the period, each walked and output
    bool files = true;  // false: a period before the return's electronic edition, printed only
};

void PrintTo(const VisitCase& c, std::ostream* os) { *os << c.client; }

const VisitCase kClients[] = {
    {"ACME01", 1},    // a trading company, one CTAP
    {"TWIN07", 1},    // two trades
    {"GRANGE06", 1},  // a close company: loan to a participator, group relief, an associated company
    {"BRIDGE02", 1},
    {"LONG03", 2},    // a long period: two CTAPs
    {"SMALL04", 1},   // loss-making, several periods
    {"OLD05", 1, false},  // 2014: the old edition's pages, a declaration that refuses OK without a name
};

// The text with each element's content blanked: what differs between two runs by right.
std::string WithoutElements(std::string xml, const std::vector<std::string>& elements) {
    for (const std::string& e : elements)
        xml = std::regex_replace(xml, std::regex("<" + e + "([ >][^<]*)</" + e + ">"), "<" + e + "/>");
    return xml;
}

// The lines of `was` and `is` that differ, position by position (up to twenty), as "- was" and "+ is".
std::string ChangedLines(const std::string& was, const std::string& is) {
    std::istringstream a(was), b(is);
    std::string shown;
    int count = 0;
    for (std::string x, y; count < 20 && (a.good() || b.good());) {
        x.clear();
        y.clear();
        std::getline(a, x);
        std::getline(b, y);
        if (x == y) continue;
        shown += "- " + x + "\n+ " + y + "\n";
        ++count;
    }
    return shown;
}

// The page ids of the client's navigation tree, as `pages` lists them.
std::vector<std::string> PageIds(const Result& listed) {
    std::vector<std::string> ids;
    std::istringstream in(listed.out);
    const std::regex row("^ +([0-9]+)  [^ ].*");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, row)) ids.push_back(m[1]);
    return ids;
}

class PageVisitOutputsRunTest : public TestGatewayDemoTest, public ::testing::WithParamInterface<VisitCase> {
protected:
    // What the user files or reads, each named: the computation, then per CTAP the printed CT600 and the return.
    std::vector<std::pair<std::string, std::string>> Outputs(const VisitCase& c, const std::string& round) {
        std::vector<std::pair<std::string, std::string>> made;
        const Result computed = Ctax("compute " + Q(dir_) + " --client " + c.client + " --json");
        EXPECT_EQ(computed.code, 0) << computed.err;
        // The mark that the 51% group companies are held apart from the associated companies records how the
        // count is kept (the Indicators page keys them apart by design), not a figure: the count is compared.
        made.emplace_back("compute --json",
                          std::regex_replace(computed.out, std::regex("\"group_companies_apart\": [0-9]+"), ""));
        for (int k = 1; k <= c.ctaps; ++k) {
            const std::string ctap = std::to_string(k);
            const fs::path out = dir_.string() + "_" + round + "_ct600_" + ctap;
            written_.push_back(out);
            const Result printed = Ctax("report " + Q(dir_) + " --client " + c.client + " --row 10 --ctap " + ctap +
                                        " --out " + Q(out));
            EXPECT_EQ(printed.code, 0) << printed.err;
            std::string text;
            if (fs::exists(out))
                for (const auto& e : fs::directory_iterator(out))
                    if (e.path().extension() == ".txt") text += Slurp(e.path());
            EXPECT_NE(text, "") << "no printed CT600 for CTAP " << ctap;
            made.emplace_back("printed CT600, CTAP " + ctap, text);
            if (!c.files) continue;

            const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
            const Result sent = Ctax("run " + Q(dir_) + " --client " + c.client + " --event 1005 --ctap " + ctap +
                                     " --overwrite");
            EXPECT_EQ(sent.code, 0) << sent.err << sent.out;
            const std::string xml = sent.code == 0 ? Slurp(sent.out.substr(0, sent.out.find('\n'))) : "";
            EXPECT_NE(xml.find("<IRenvelope"), std::string::npos) << "no return for CTAP " << ctap;
            made.emplace_back("electronic return, CTAP " + ctap,
                              WithoutElements(xml, {"IRmark", "GatewayTimestamp"}));
        }
        return made;
    }

    // Opens each page of the tree on CTAP `ctap` and presses OK, keying nothing. A page that opens only a box (its
    // default button taken) leaves the `ok` to the message loop: the walk goes on after that page.
    void VisitEveryPage(const VisitCase& c, int ctap, const std::vector<std::string>& pages) {
        const fs::path transcript = dir_.string() + "_visit.txt";
        written_.push_back(transcript);
        std::size_t from = 0;
        while (from < pages.size()) {
            std::string script = "ctap " + std::to_string(ctap) + "\n";
            for (std::size_t i = from; i < pages.size(); ++i) script += "page " + pages[i] + "\nok\n";
            const Result run = Ctax("run " + Q(dir_) + " --client " + c.client + " --script " +
                                    Q(Write("visit.key", script + "leave\n")) + " --transcript " + Q(transcript));
            if (run.code == 0) return;
            std::smatch m;
            // A page that refuses its OK on what it holds (a declaration without a name) is cancelled by the run
            // when the next page is asked for: the walk goes on from that next page.
            const std::regex refused(R"(visit\.key:([0-9]+): "page" cannot be done while form )");
            if (std::regex_search(run.err, m, refused)) {
                const std::size_t line = std::stoul(m[1]);  // the next page's line: 2, 4, 6, ... from `from`
                ASSERT_GE(line, 4u) << run.err;
                from += (line - 2) / 2;
                continue;
            }
            const bool boxOnly =
                std::regex_search(run.err, m, std::regex(R"(visit\.key:([0-9]+): "ok" needs a form or box, but the )"
                                                         R"(module's message loop is waiting)"));
            ASSERT_TRUE(boxOnly) << "page " << pages[from] << " on: " << run.err << Slurp(transcript);
            const std::size_t line = std::stoul(m[1]);  // line 1 chooses the CTAP, then two lines a page
            ASSERT_GE(line, 3u) << run.err;
            from += (line - 3) / 2 + 1;
        }
    }
};

TEST_P(PageVisitOutputsRunTest, OpeningEveryPageAndPressingOkChangesNoOutput) {
    const VisitCase& c = GetParam();
    const auto before = Outputs(c, "before");
    const std::vector<std::string> pages =
        PageIds(Ctax("run " + Q(dir_) + " --client " + c.client + " --script " + Q(Write("pages.key", "pages\nleave\n"))));
    ASSERT_GE(pages.size(), 20u) << "the navigation tree lists the return's pages";
    for (int k = 1; k <= c.ctaps; ++k) ASSERT_NO_FATAL_FAILURE(VisitEveryPage(c, k, pages));
    const auto after = Outputs(c, "after");
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].second == after[i].second) continue;
        ADD_FAILURE() << before[i].first << " differs after the pages were opened:\n"
                      << ChangedLines(before[i].second, after[i].second);
    }
}

std::string TestName(const ::testing::TestParamInfo<VisitCase>& info) { return info.param.client; }

INSTANTIATE_TEST_SUITE_P(Clients, PageVisitOutputsRunTest, ::testing::ValuesIn(kClients), TestName);

}  // namespace pagevisitoutputs
