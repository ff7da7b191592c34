// Answers the return gives from figures kept on other screens, read where a practitioner reads them: the printed
// CT600 (report row 10, as text), the electronic return (the return schema and the tax authority's business rules)
// and `ctax compute --json`. The instalment boxes 630 and 631 from the quarterly instalments' finding, the
// intangibles tick of box 640 from the intangibles figures, the authorisation of a claim of group relief for
// carried-forward losses, ring fence profits without box 320, and box 480 of a loan tax wholly relieved.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

// Named apart: the folder is compiled in units of several sources, whose helpers share one namespace otherwise.
namespace return_answers_test {

using namespace ctaxtest;
using json = nlohmann::json;

// The demo practice's agent and a password only the test knows.
constexpr const char* kDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
constexpr const char* kPassword = "Rt-Answ3rs-0630";

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The amount of the first element of the local name; 0 for an amount the return does not state.
double Amount(const std::string& xml, const std::string& element) {
    const std::string text = ElementText(xml, element);
    return text == "(none)" ? 0.0 : std::stod(text);
}

class ReturnAnswersRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ASSERT_NO_FATAL_FAILURE(FreshDemo());
    }
    // The demo practice as imported, nothing kept since (the workings' ticks with the rest), with the agent's gateway
    // credentials; its returns go to the gateway's test service, as the demo's returns are made in the other tests.
    void FreshDemo() {
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        // The credentials are kept in the configuration folder the electronic returns read them from; the other
        // commands keep the usual one (the fonts' configuration with it).
        ASSERT_EQ(UseTestGateway(dir_, config_, kDemoAgent, Write("password.txt", std::string(kPassword) + "\n")), "");
    }

    // The demo practice with ACME01 changed by `change`, imported over the demo.
    template <typename Change>
    void ImportAcme(const Change& change) {
        json practice = json::parse(std::ifstream(Demo()));
        for (json& c : practice["clients"])
            if (c["id"] == "ACME01") change(c);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("acme.json", practice.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // A keyed run; what the transcript says (the forms, their lists, the boxes) follows its standard output.
    Result Keyed(const std::string& client, const std::string& keys, const std::string& more = "") {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        fs::remove(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + " " + more + " --script " +
                        Q(Write(client + ".key", keys)) + " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    json Computed(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"][0] : json::object();
    }
    // The printed CT600 of the client's first CTAP, as text.
    std::string Printed(const std::string& client) {
        const fs::path out = dir_ / ("ct600_" + client);
        fs::remove_all(out);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(ReportFile(out, client + "-CT600-CTAP1", ".txt"));
    }
    // The line of the printed text that starts with `box` (a box number and a blank).
    static std::string Line(const std::string& text, const std::string& box) {
        const std::size_t at = text.find("\n" + box + " ");
        return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }
    static bool Ticked(const std::string& text, const std::string& box) {
        const std::string line = Line(text, box);
        return line.size() > 2 && line.compare(line.size() - 2, 2, " X") == 0;
    }
    // The client's electronic return made unattended: its message, checked against the return and envelope
    // schemas; `rules` gets the numbers of the business rules it breaks.
    Result File(const std::string& client, std::string* xml, std::multiset<std::string>* rules) {
        const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1005 --overwrite");
        if (r.code != 0) return r;
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        *xml = Slurp(message);
        for (const char* made : {"_body.xml", "_lint.txt", "_catalog.xml", "_rules.xml"})
            written_.push_back(dir_.string() + made);
        EXPECT_EQ(SchemaErrors(message, dir_.string()), "");
        int code = 0;
        *rules = BusinessRuleErrors(message, dir_.string() + "_rules.xml", &code);
        EXPECT_EQ(code, 0);
        return r;
    }
    // The client opened with a script that lists its warnings and leaves: the transcript.
    std::string Opened(const std::string& client) {
        const Result r = Keyed(client, "expect form Client Warnings\nok\nleave\n");
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        return r.err + r.out;
    }

    fs::path config_;
};

// ---- Boxes 630 and 631 ----------------------------------------------------------------------------------------

// The Corporation Tax (Instalment Payments) Regulations 1998 (SI 1998/3175), reg 3: a company is large when its
// profits (with franked investment income) exceed £1,500,000 shared among its 51% group companies, but not for the
// first time with profits up to £10,000,000 (reg 3(3)); very large above £20,000,000 (reg 3(5), from 1 April 2019),
// which no first-time rule spares. ACME01's year to 31 March 2024 has no 51% group companies. Its demo profits are
// about £170,000; with its sales at £3,000,000 they are £2,321,831 (large), and with every total 150 times they are
// £25,606,131 (very large). Boxes 630 and 631 and the return's InstalmentPayments and VeryLargeQIPs follow the
// finding of the workings and the client warning, with no visit to the Indicators page.
TEST_F(ReturnAnswersRunTest, TheInstalmentBoxesFollowTheWorkingsWithoutAVisitToTheIndicatorsPage) {
    const struct {
        const char* name;
        double sales;        // the trial balance's sales, or 0 for every total times `times`
        int times;
        bool tickLargeBefore;  // "Large in the twelve months before" ticked on the workings' form
        const char* size;      // the workings' size
        bool box630, box631;
        bool warned;  // "Quarterly Instalment payments required" as the client opens
    } cases[] = {
        {"large, large the year before", 3000000, 1, true, "Large: ", true, false, true},
        {"large for the first time", 3000000, 1, false, "Not large: Large for the first time", false, false, false},
        {"very large, nothing keyed", 0, 150, false, "Very large: ", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FreshDemo());
        ASSERT_NO_FATAL_FAILURE(ImportAcme([&](json& client) {
            json& totals = client["periods"][0]["totals"];
            if (c.sales > 0) totals["1000"] = c.sales;
            else
                for (auto& [account, amount] : totals.items()) amount = amount.get<double>() * c.times;
        }));
        const json ctap = Computed("ACME01");
        const double profits = ctap["pcct"].get<double>();
        ASSERT_GT(profits, 1500000.0) << ctap.dump(2);
        if (c.box631) ASSERT_GT(profits, 20000000.0) << ctap.dump(2);
        else ASSERT_LE(profits, 10000000.0) << ctap.dump(2);

        // The workings, as the instalments run finds them: the form's tick kept for the CTAP.
        const std::string keys = std::string(c.warned && !c.tickLargeBefore ? "expect form Client Warnings\nok\n" : "") +
                                 "expect form Quarterly Instalment Payments\n" +
                                 (c.tickLargeBefore ? "tick 51538\n" : "") + "ok\nanswer PDF file\nleave\n";
        const Result workings = Keyed("ACME01", keys, "--event 1010 --out " + Q(dir_ / "qip"));
        ASSERT_EQ(workings.code, 0) << workings.err << workings.out;
        EXPECT_TRUE(Has(workings.err, c.size)) << workings.err;

        const Result opened = Keyed("ACME01", c.warned ? "expect form Client Warnings\nok\nleave\n" : "leave\n");
        EXPECT_EQ(opened.code, 0) << opened.err << opened.out;
        EXPECT_EQ(Has(opened.err + opened.out, "Quarterly Instalment payments required"), c.warned)
            << opened.err << opened.out;
        EXPECT_FALSE(Has(opened.err + opened.out, "Instalment size on the return differs from the workings"));

        const std::string printed = Printed("ACME01");
        EXPECT_EQ(Ticked(printed, "630"), c.box630) << Line(printed, "630");
        EXPECT_EQ(Ticked(printed, "631"), c.box631) << Line(printed, "631");

        std::string xml;
        std::multiset<std::string> rules;
        const Result filed = File("ACME01", &xml, &rules);
        ASSERT_EQ(filed.code, 0) << filed.err;
        EXPECT_TRUE(rules.empty()) << "rule " << *rules.begin();
        EXPECT_EQ(ElementText(xml, "InstalmentPayments"), c.box630 ? "yes" : "(none)");
        EXPECT_EQ(ElementText(xml, "VeryLargeQIPs"), c.box631 ? "yes" : "(none)");
        EXPECT_NEAR(Amount(xml, "ChargeableProfits"), profits, 0.5);
    }
}

// An answer kept on the Indicators page that differs from the workings still stands on the return, and the client
// is warned as it opens; keyed back to the workings' answer, the warning goes.
TEST_F(ReturnAnswersRunTest, AnInstalmentAnswerKeptOnTheIndicatorsPageStandsWithAWarningWhereItDiffers) {
    ASSERT_NO_FATAL_FAILURE(ImportAcme([](json& client) { client["periods"][0]["totals"]["1000"] = 3000000; }));
    const Result workings = Keyed("ACME01",
                                  "expect form Quarterly Instalment Payments\ntick 51538\nok\nanswer PDF file\nleave\n",
                                  "--event 1010 --out " + Q(dir_ / "qip"));
    ASSERT_EQ(workings.code, 0) << workings.err << workings.out;
    const struct {
        const char* name;
        const char* radio;  // the Indicators page's answer: 8319 not applicable, 8320 large, 8321 very large
        bool box630, box631, differs;
    } cases[] = {
        {"not applicable kept", "8319", false, false, true},
        {"very large kept", "8321", false, true, true},
        {"large kept: the workings' answer", "8320", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result keyed = Keyed("ACME01", std::string("expect form Client Warnings\nok\n") +
                                                 "page 11\nexpect form Indicators\ntick " + c.radio + "\nok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string opened = Opened("ACME01");
        EXPECT_EQ(Has(opened, "Instalment size on the return differs from the workings"), c.differs) << opened;
        const std::string printed = Printed("ACME01");
        EXPECT_EQ(Ticked(printed, "630"), c.box630) << Line(printed, "630");
        EXPECT_EQ(Ticked(printed, "631"), c.box631) << Line(printed, "631");
        std::string xml;
        std::multiset<std::string> rules;
        const Result filed = File("ACME01", &xml, &rules);
        ASSERT_EQ(filed.code, 0) << filed.err;
        EXPECT_EQ(ElementText(xml, "InstalmentPayments"), c.box630 ? "yes" : "(none)");
        EXPECT_EQ(ElementText(xml, "VeryLargeQIPs"), c.box631 ? "yes" : "(none)");
    }
}

// A year large for the first time opened before it is brought forward: the year before (its own period, profits of
// about £170,000) was not large, so the company is not large now (reg 3(3): profits up to £10,000,000) and its
// workings find no instalments due; the client opens without the instalments warning and the return says no
// instalments. The workings' form, told the company was large the year before, changes both.
TEST_F(ReturnAnswersRunTest, AFirstTimeLargeYearOpenedBeforeItsBringForwardIsNotWarnedOfInstalments) {
    ASSERT_NO_FATAL_FAILURE(ImportAcme([](json& client) {
        json next = client["periods"][0];
        next["start"] = "2024-04-01";
        next["end"] = "2025-03-31";
        next["totals"]["1000"] = 3000000;
        next.erase("assets");
        client["periods"].push_back(next);
    }));
    const std::string period = "--period 2025-03-31";
    const Result computed = Ctax("compute " + Q(dir_) + " --client ACME01 " + period + " --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const double profits = json::parse(computed.out)["ctaps"][0]["pcct"].get<double>();
    ASSERT_GT(profits, 1500000.0);
    ASSERT_LE(profits, 10000000.0);

    const Result opened = Keyed("ACME01", "leave\n", period);
    EXPECT_EQ(opened.code, 0) << opened.err << opened.out;
    EXPECT_FALSE(Has(opened.err + opened.out, "Quarterly Instalment payments required")) << opened.err << opened.out;
    const Result workings = Keyed("ACME01", "expect form Quarterly Instalment Payments\nok\nanswer PDF file\nleave\n",
                                  period + " --event 1010 --out " + Q(dir_ / "qip"));
    ASSERT_EQ(workings.code, 0) << workings.err << workings.out;
    EXPECT_TRUE(Has(workings.err, "Not large: Large for the first time")) << workings.err;
    const fs::path out = dir_ / "ct600";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01 --row 10 " + period + " --out " + Q(out)).code, 0);
    const std::string printed = Slurp(ReportFile(out, "ACME01-CT600-CTAP1", ".txt"));
    EXPECT_FALSE(Ticked(printed, "630")) << Line(printed, "630");

    // Told otherwise on the workings' form, the company is large with instalments, warned and so answered.
    const Result told = Keyed("ACME01",
                              "expect form Quarterly Instalment Payments\ntick 51538\nok\nanswer PDF file\nleave\n",
                              period + " --event 1010 --out " + Q(dir_ / "qip"));
    ASSERT_EQ(told.code, 0) << told.err << told.out;
    EXPECT_TRUE(Has(told.err, "Large: ")) << told.err;
    const Result warned = Keyed("ACME01", "expect form Client Warnings\nok\nleave\n", period);
    EXPECT_EQ(warned.code, 0) << warned.err << warned.out;
    EXPECT_TRUE(Has(warned.err + warned.out, "Quarterly Instalment payments required")) << warned.err << warned.out;
    fs::remove_all(out);
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01 --row 10 " + period + " --out " + Q(out)).code, 0);
    EXPECT_TRUE(Ticked(Slurp(ReportFile(out, "ACME01-CT600-CTAP1", ".txt")), "630"));
}

// ---- Box 640 -------------------------------------------------------------------------------------------------

// Box 640 ("has written down or sold intangible assets"; IntangibleAssets in the return) is answered by the CTAP's
// figures where they show it: non-trading gains on intangible fixed assets, or a non-trading loss on them arising in
// the CTAP, keyed on the Income page's Non-Trading Intangible Fixed Assets form. The Indicators page shows the tick
// fixed by those figures; the return carries it whether or not that page was ever opened, and opening the page and
// pressing OK changes nothing. ACME01's demo year has no intangibles: the box stays clear until figures are keyed.
TEST_F(ReturnAnswersRunTest, Box640FollowsTheIntangiblesFiguresWithoutAVisitToTheIndicatorsPage) {
    const struct {
        const char* name;
        const char* keys;  // on the Non-Trading Intangible Fixed Assets form
        bool ticked;
    } cases[] = {
        {"nothing keyed", "", false},
        {"non-trading gains", "set Gains = 5,000\n", true},
        {"a non-trading loss arising", "set Amount Incurred = 3,000\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FreshDemo());
        const Result keyed = Keyed("ACME01", std::string("page 5\nexpect form Income\npush Non Trading\n") +
                                                 "expect form Non-Trading Intangible Fixed Assets\n" + c.keys +
                                                 "ok\nok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        std::string printed[2], xml[2];
        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(visit == 0 ? "the Indicators page never opened" : "the Indicators page opened and kept");
            if (visit == 1) {
                const Result page = Keyed("ACME01", "page 11\nexpect form Indicators\nok\nleave\n");
                ASSERT_EQ(page.code, 0) << page.err << page.out;
            }
            printed[visit] = Printed("ACME01");
            EXPECT_EQ(Ticked(printed[visit], "640"), c.ticked) << Line(printed[visit], "640");
            std::multiset<std::string> rules;
            const Result filed = File("ACME01", &xml[visit], &rules);
            ASSERT_EQ(filed.code, 0) << filed.err;
            EXPECT_TRUE(rules.empty()) << "rule " << *rules.begin();
            EXPECT_EQ(ElementText(xml[visit], "IntangibleAssets"), c.ticked ? "yes" : "(none)");
        }
        EXPECT_EQ(Line(printed[0], "640"), Line(printed[1], "640"));
    }
}

// A tick the figures fixed on the Indicators page is not kept as the person's answer: once the figures no longer
// show intangibles written down or sold (the gains or the loss keyed back to nothing), box 640 clears, as it does
// for a company whose page was never opened. A tick the person keyed with no such figures stays.
TEST_F(ReturnAnswersRunTest, Box640ClearsWhenTheFiguresThatTickedItOnTheIndicatorsPageAreGone) {
    const struct {
        const char* name;
        const char* keys;    // on the Non-Trading Intangible Fixed Assets form
        const char* undo;    // the same figures keyed back to nothing
        const char* ticks;   // on the Indicators page after the figures are gone
        bool ticked;
    } cases[] = {
        {"non-trading gains", "set Gains = 5,000\n", "set Gains = 0\n", "", false},
        {"a non-trading loss arising", "set Amount Incurred = 3,000\n", "set Amount Incurred = 0\n", "", false},
        {"gains, then the person's own tick", "set Gains = 5,000\n", "set Gains = 0\n",
         "tick Company has written down or sold intangible assets\n", true},
    };
    const std::string form = "page 5\nexpect form Income\npush Non Trading\n"
                             "expect form Non-Trading Intangible Fixed Assets\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(FreshDemo());
        const Result keyed = Keyed("ACME01", form + c.keys + "ok\nok\npage 11\nexpect form Indicators\nok\n" +
                                                 form + c.undo + "ok\nok\npage 11\nexpect form Indicators\n" +
                                                 c.ticks + "ok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string printed = Printed("ACME01");
        EXPECT_EQ(Ticked(printed, "640"), c.ticked) << Line(printed, "640");
        std::string xml;
        std::multiset<std::string> rules;
        const Result filed = File("ACME01", &xml, &rules);
        ASSERT_EQ(filed.code, 0) << filed.err;
        EXPECT_TRUE(rules.empty()) << "rule " << *rules.begin();
        EXPECT_EQ(ElementText(xml, "IntangibleAssets"), c.ticked ? "yes" : "(none)");
    }
}

// ---- Group relief for carried-forward losses ------------------------------------------------------------------

// A claim of group relief for carried-forward losses (CTA 2010 Part 5A, box 312) alone, authorised under simplified
// arrangements as Group and Consortium keeps the CTAP's authorisation: the return states the authorisation under
// the claim as schema 1.993 places it (GroupReliefForCarriedForwardLosses/ClaimAuthorisation) and is made; the
// printed CT600C shows it (C145 to C155). With a claim of the period's losses beside it, each claim carries it.
// Without an authorisation a new return is refused, naming the claim.
TEST_F(ReturnAnswersRunTest, AClaimOfCarriedForwardLossesCarriesItsAuthorisation) {
    const json before = Computed("ACME01");
    const json authorisation = {{"person", "Jane Smith"}, {"company", "Acme Holdings Ltd"}, {"status", "DIRECTOR"}};
    const struct {
        const char* name;
        double amount;          // the claim of the period's losses (box 310)
        double broughtForward;  // the claim of losses carried forward (box 312)
        bool authorised;
    } cases[] = {
        {"carried forward alone", 0, 20000, true},
        {"both claims", 5000, 20000, true},
        {"carried forward, no authorisation", 0, 20000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ImportAcme([&](json& client) {
            json claim = {{"kind", 1},
                          {"company", "Sister Trading Ltd"},
                          {"period_start", "2023-04-01"},
                          {"period_end", "2024-03-31"},
                          {"reference", json::array({"", "ABCDEF", "7890"})},
                          {"amount", c.amount},
                          {"brought_forward", c.broughtForward}};
            if (c.authorised) claim["authorisation"] = authorisation;
            client["periods"][0]["group_relief"] = json::array({claim});
        }));
        // Both claims come off the profits (CTA 2010 s.188CK; box 310 then 312).
        const json after = Computed("ACME01");
        EXPECT_NEAR(before["pcct"].get<double>() - after["pcct"].get<double>(),
                    c.amount + c.broughtForward, 0.005)
            << after.dump(2);

        std::string xml;
        std::multiset<std::string> rules;
        const Result filed = File("ACME01", &xml, &rules);
        if (!c.authorised) {
            EXPECT_EQ(filed.code, 1) << filed.out;
            EXPECT_TRUE(Has(filed.err, "Group claim of losses carried forward from Sister Trading Ltd: no "
                                       "authorisation of the claim for a new return; key it on Group and Consortium"))
                << filed.err;
            continue;
        }
        ASSERT_EQ(filed.code, 0) << filed.err;
        EXPECT_TRUE(rules.empty()) << "rule " << *rules.begin();
        const std::string claims = ElementText(xml, "GroupAndConsortium");
        const std::string broughtForward = ElementText(claims, "GroupReliefForCarriedForwardLosses");
        EXPECT_NEAR(Amount(broughtForward, "TotalAmountClaimed"), c.broughtForward, 0.005) << claims;
        const std::string simplified = ElementText(ElementText(broughtForward, "ClaimAuthorisation"),
                                                   "AuthorisationForSimplifiedArrangements");
        EXPECT_EQ(ElementText(simplified, "AuthorisationWhereSimplifiedArrangement"), "yes") << broughtForward;
        EXPECT_EQ(ElementText(simplified, "CompanyName"), "Acme Holdings Ltd");
        EXPECT_EQ(ElementText(simplified, "NameOfAuthorisedPerson"), "Jane Smith");
        EXPECT_EQ(ElementText(simplified, "Status"), "DIRECTOR");
        const std::string current = ElementText(claims, "ClaimToGroupRelief");
        if (c.amount > 0) {
            EXPECT_NEAR(Amount(current, "TotalAmountClaimed"), c.amount, 0.005) << claims;
            EXPECT_EQ(ElementText(ElementText(current, "ClaimAuthorisation"), "NameOfAuthorisedPerson"), "Jane Smith");
        } else {
            EXPECT_EQ(current, "(none)") << "no claim of the period's losses: " << claims;
        }
        // Boxes 310 and 312 of the return and of the printed CT600, and the printed CT600C's authorisation.
        EXPECT_NEAR(Amount(xml, "GroupRelief"), c.amount, 0.005);
        EXPECT_NEAR(Amount(ElementText(xml, "ChargesAndReliefs"), "GroupReliefForCarriedForwardLosses"),
                    c.broughtForward, 0.005);
        const std::string printed = Printed("ACME01");
        EXPECT_TRUE(Has(Line(printed, "312"), Grouped(c.broughtForward, false))) << Line(printed, "312");
        for (const char* shown : {"Jane Smith", "Acme Holdings Ltd", "DIRECTOR"})
            EXPECT_TRUE(Has(Line(printed, "C145") + Line(printed, "C150") + Line(printed, "C155"), shown))
                << shown << "\n"
                << Line(printed, "C145") << "\n"
                << Line(printed, "C150") << "\n"
                << Line(printed, "C155");
    }
}

// ---- Ring fence profits without box 320 -----------------------------------------------------------------------

// Profits of ring fence trades keyed on page 37 while box 320 ("Ring fenced profits included", Deductions and
// Reliefs) holds none are charged at the main rate with only the supplementary charge added: the client is warned
// as it opens and the return is made with the warning, both naming the two places. Box 320 keyed, no warning.
TEST_F(ReturnAnswersRunTest, RingFenceProfitsOnTheirPageWithoutBox320AreWarnedNamingBothPlaces) {
    const Result keyed = Keyed("ACME01",
                               "page 37\nexpect form Ring Fence Trades (CT600I)\n"
                               "set Profits of ring fence trades = 100000\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const char* caption = "Ring fence profits on page 37 (CT600I) without box 320 (Deductions and Reliefs)";
    EXPECT_TRUE(Has(Opened("ACME01"), caption));

    std::string xml;
    std::multiset<std::string> rules;
    const Result filed = File("ACME01", &xml, &rules);
    ASSERT_EQ(filed.code, 0) << filed.err;
    for (const char* named : {"page 37, CT600I", "\u00a3100,000.00", "\"Ring fenced profits included\" (box 320)",
                              "Deductions and Reliefs"})
        EXPECT_TRUE(Has(filed.err, named)) << named << ": " << filed.err;
    EXPECT_EQ(ElementText(xml, "RingFenceProfitsIncluded"), "(none)");

    // Box 320 keyed: the profits bear the ring fence rate, and nothing is warned.
    const Result box320 = Keyed("ACME01", "expect form Client Warnings\nok\npage 6\nexpect form Deductions and Reliefs\n"
                                          "set 7933 = 100000\nok\nleave\n");
    ASSERT_EQ(box320.code, 0) << box320.err << box320.out;
    const Result quiet = Keyed("ACME01", "leave\n");
    EXPECT_EQ(quiet.code, 0) << quiet.err << quiet.out;
    EXPECT_FALSE(Has(quiet.err + quiet.out, caption)) << quiet.err << quiet.out;
    const Result again = File("ACME01", &xml, &rules);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_FALSE(Has(again.err, "box 320")) << again.err;
    EXPECT_NEAR(Amount(xml, "RingFenceProfitsIncluded"), 100000, 0.005);
}

// ---- Box 480 ----------------------------------------------------------------------------------------------------

// A close company's loan tax wholly relieved: box 480 is stated at 0.00 beside A80, which the return always states
// with CT600A (rule 9428: 480 present and equal to A80), and beside box 485 (rule 9249). Tax on a loan made in the
// year to 31 March 2024 is 33.75% (CTA 2010 s.455, loans from 6 April 2022); relief for a repayment within nine
// months of the period's end comes off it (s.458), as does one later, as relief now due (A70).
TEST_F(ReturnAnswersRunTest, Box480IsStatedWheneverA80OrBox485IsSoTheRulesPass) {
    const struct {
        const char* name;
        json loans;
        double a80;
        bool box485;
    } cases[] = {
        // 10,000 x 33.75% = 3,375.00 charged, 3,375.00 relieved: A80 0.00.
        {"repaid within nine months",
         json::array({{{"name", "Jane Smith"}, {"director", true}, {"date", "2023-06-01"}, {"advanced", 10000},
                       {"within_9_months", {{"repaid", 10000}, {"date", "2024-06-30"}}}}}),
         0.0, false},
        // The same loan repaid more than nine months after the period, keyed later: 3,375.00 of relief now due
        // (A70, box 485), A80 0.00.
        {"relief by a repayment keyed later",
         json::array({{{"name", "Jane Smith"}, {"director", true}, {"date", "2023-06-01"}, {"advanced", 10000},
                       {"after_9_months", {{"repaid", 10000}, {"date", "2025-03-01"}}}}}),
         0.0, true},
        // 10,000 x 33.75% = 3,375.00, 4,000 repaid within nine months: 3,375.00 - 1,350.00 = 2,025.00.
        {"partly relieved",
         json::array({{{"name", "Jane Smith"}, {"director", true}, {"date", "2023-06-01"}, {"advanced", 10000},
                       {"within_9_months", {{"repaid", 4000}, {"date", "2024-06-30"}}}}}),
         2025.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            ImportAcme([&](json& client) { client["periods"][0]["loans_to_participators"] = c.loans; }));
        std::string xml;
        std::multiset<std::string> rules;
        const Result filed = File("ACME01", &xml, &rules);
        ASSERT_EQ(filed.code, 0) << filed.err;
        EXPECT_TRUE(rules.empty()) << "rule " << *rules.begin();
        EXPECT_EQ(ElementText(xml, "CT600A"), "yes");
        const std::string loans = ElementText(xml, "LoansByCloseCompanies");
        EXPECT_NEAR(Amount(loans, "TaxPayable"), c.a80, 0.005) << loans;
        const std::string outstanding = ElementText(xml, "CalculationOfTaxOutstandingOrOverpaid");
        ASSERT_NE(ElementText(outstanding, "LoansToParticipators"), "(none)") << outstanding;
        EXPECT_NEAR(Amount(outstanding, "LoansToParticipators"), c.a80, 0.005);
        EXPECT_EQ(ElementText(outstanding, "CT600AreliefDue"), c.box485 ? "yes" : "(none)");
        const std::string printed = Printed("ACME01");
        EXPECT_TRUE(Has(Line(printed, "480"), Grouped(c.a80, true))) << Line(printed, "480");
    }
}

}  // namespace return_answers_test
