// What a keying session and the commands after it keep of figures that changed: a return kept from before its
// figures changed is named as such by the electronic return (`--event 1005`) and the transmission (`--event 1006`);
// box 320 keyed a penny above the profits chargeable is refused; Edit > Losses' OK does not open the warnings shown
// when the client was opened a second time.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "../ctax_runner.h"
#include "../electronic_return_checks.h"
#include "session_figures.h"

namespace keptfigures {

using namespace ctaxtest;
using namespace sessionfigures;
using nlohmann::json;

class KeptReturnRunTest : public TestGatewayDemoTest {
protected:
    Result Launched(int event, bool overwrite = false, const std::string& client = "ACME01") {
        const ScopedEnv config("XDG_CONFIG_HOME", config_.string());
        return Ctax("run " + Q(dir_) + " --client " + client + " --event " + std::to_string(event) +
                    (overwrite ? " --overwrite" : ""));
    }
    void Keyed(const std::string& script, const std::string& client = "ACME01") {
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(Write("keyed.key", script)));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The return made for `client` again (--overwrite), checked against the schema and HMRC's rules: its text.
    std::string MadeAgain(const std::string& client) {
        return FileableTestReturn(Launched(1005, true, client), dir_.string() + "_" + client, written_);
    }
};

// ACME01's return is made and kept (tax payable 41,785.21 on profits of 171,831). Management expenses of 50,000 keyed
// afterwards take the profits to 121,831 and the tax to 30,457.75 - 3/200 x 128,169 = 28,535.21: the kept return no
// longer states the computation. The electronic return run again without --overwrite keeps it and says so with both
// figures; the transmission names it and fails; once made again, neither says anything of it.
TEST_F(KeptReturnRunTest, AReturnKeptFromBeforeItsFiguresChangedIsNamedByTheReturnAndTheTransmission) {
    ASSERT_EQ(Launched(1005).code, 0);
    const Result same = Launched(1005);
    EXPECT_EQ(same.code, 1);
    EXPECT_NE(same.err.find("has already been generated"), std::string::npos) << same.err;
    EXPECT_EQ(same.err.find("no longer states the computation"), std::string::npos) << same.err;
    const Result listed = Launched(1006);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.err.find("no longer states the computation"), std::string::npos) << listed.err;

    ASSERT_NO_FATAL_FAILURE(Keyed("page 56\nexpect form Excess management expenses\nset 50115 = 50,000\nok\nleave\n"));
    const Result kept = Launched(1005);
    EXPECT_EQ(kept.code, 1);
    for (const char* said : {"The return kept for CTAP 1 (CT1_45382) no longer states the computation",
                             "tax payable of \u00a341,785.21", "now gives \u00a328,535.21", "--overwrite"})
        EXPECT_NE(kept.err.find(said), std::string::npos) << said << "\n" << kept.err;
    const Result stale = Launched(1006);
    EXPECT_EQ(stale.code, 1);
    EXPECT_NE(stale.err.find("CT1_45382) no longer states the computation"), std::string::npos) << stale.err;
    EXPECT_NE(stale.err.find("\u00a328,535.21"), std::string::npos) << stale.err;

    const Result again = Launched(1005, true);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(ElementText(Slurp(again.out.substr(0, again.out.find('\n'))), "TaxPayable"), "28535.21");
    const Result sent = Launched(1006);
    EXPECT_EQ(sent.code, 0) << sent.err;
    EXPECT_EQ(sent.err.find("no longer states the computation"), std::string::npos) << sent.err;
}

// Two clients, each with a return kept before a later keying changed its figures, and a third whose return still
// states its computation:
// - ACME01 (year to 31 March 2024): as above, 41,785.21 kept on profits of 171,831; management expenses of 50,000
//   take the profits to 121,831 and the tax to 28,535.21;
// - SMALL04 (its latest year, to 31 December 2022): trading profits of 18,200 less 15,000 of losses brought forward,
//   3,200 chargeable at 19% (financial years 2021 and 2022 alike): 608.00 kept; a loss of 1,000 brought back from a
//   later period (Edit > Losses) leaves 2,200 chargeable, 418.00;
// - GRANGE06: its return made and nothing changed since.
// The transmission of every client's returns, launched on either of the two, names both stale returns, each by its
// client and its CTAP's end with the figures kept and computed, names GRANGE06's not at all, and fails as for the
// loaded client's alone; the loaded client's own figures stand as before after the others were computed. Once both
// are made again (each fileable), the transmission names nothing.
TEST_F(KeptReturnRunTest, KeptReturnsOfEveryClientAreCheckedByTheTransmission) {
    for (const char* client : {"ACME01", "SMALL04", "GRANGE06"})
        ASSERT_EQ(Launched(1005, false, client).code, 0) << client;
    const Result listed = Launched(1006);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.err.find("no longer states the computation"), std::string::npos) << listed.err;

    ASSERT_NO_FATAL_FAILURE(Keyed("page 56\nexpect form Excess management expenses\nset 50115 = 50,000\nok\nleave\n"));
    ASSERT_NO_FATAL_FAILURE(
        Keyed("menu 40007\nset Loss brought back from a later period = 1,000\nok\nleave\n", "SMALL04"));
    const std::string acme = "(CT1_45382) no longer states the computation of the CTAP ending 31/03/2024: it states tax "
                             "payable of \u00a341,785.21 where the computation now gives \u00a328,535.21";
    const std::string small = "The return kept for CTAP 1 (CT4_44926) no longer states the computation of the CTAP "
                              "ending 31/12/2022: it states tax payable of \u00a3608.00 where the computation now "
                              "gives \u00a3418.00, and profits chargeable of \u00a33,200.00 where the computation now "
                              "gives \u00a32,200.00";
    for (const char* loaded : {"ACME01", "SMALL04"}) {
        SCOPED_TRACE(loaded);
        const Result stale = Launched(1006, false, loaded);
        EXPECT_EQ(stale.code, 1) << stale.err;
        const bool acmeLoaded = std::string(loaded) == "ACME01";
        EXPECT_NE(stale.err.find((acmeLoaded ? "The return kept for CTAP 1 " : "Client ACME01: The return kept for "
                                                                                "CTAP 1 ") +
                                 acme),
                  std::string::npos)
            << stale.err;
        EXPECT_NE(stale.err.find((acmeLoaded ? "Client SMALL04: " : "") + small), std::string::npos) << stale.err;
        EXPECT_EQ(stale.err.find("GRANGE06"), std::string::npos) << stale.err;
        EXPECT_EQ(stale.err.find("CT6_"), std::string::npos) << stale.err;
    }
    // What the runs stored for each client, computed in another client's run, stays its own.
    for (const auto& [client, chargeable] : {std::pair{"SMALL04", 2200.0}, std::pair{"ACME01", 121831.0}}) {
        const Result computed = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        const json j = json::parse(computed.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) << computed.out << computed.err;
        EXPECT_NEAR(j["ctaps"][0].value("pcct", std::nan("")), chargeable, 0.005) << client;
    }

    EXPECT_EQ(ElementText(MadeAgain("ACME01"), "TaxPayable"), "28535.21");
    const std::string smallAgain = MadeAgain("SMALL04");
    EXPECT_EQ(ElementText(smallAgain, "TaxPayable"), "418.00");
    EXPECT_EQ(ElementText(smallAgain, "ChargeableProfits"), "2200.00");
    const Result sent = Launched(1006, false, "SMALL04");
    EXPECT_EQ(sent.code, 0) << sent.err;
    EXPECT_EQ(sent.err.find("no longer states the computation"), std::string::npos) << sent.err;
}

// The demo's TWIN07 for the year to 31 March 2024 with a ring fence trade (trade 1, sales of 200,000) and a
// consultancy (trade 2, expenses of 50,000: a loss of 50,000), and bank interest of 30,000. The loss is set against the
// 30,000 of interest only (CTA 2010 s.304): 230,000 - 30,000 = 200,000 chargeable, all ring fence profits.
json RingFenceCompany() {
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

class KeyingSessionRunTest : public DataFolderTest {
protected:
    Result Keyed(const std::string& client, const std::string& script, std::string* transcript = nullptr) {
        const fs::path kept = dir_.string() + "_transcript.txt";
        written_.push_back(kept);
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(Write("keyed.key", script)) +
                              " --transcript " + Q(kept));
        if (transcript != nullptr) *transcript = Slurp(kept);
        return r;
    }
    json Computed(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        return j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty() ? json::object() : j["ctaps"][0];
    }
};

// With the ring fence profits of 200,000 on page 37, the profits chargeable are 200,000. Box 320 keyed at 200,000.01
// is a penny more than they are: refused, with the box saying why, and nothing stored. 200,000 is taken, and the
// figures stay 200,000 chargeable whichever output reads them.
TEST_F(KeyingSessionRunTest, Box320APennyAboveTheProfitsChargeableIsRefused) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("rf.json", RingFenceCompany().dump()))).code, 0);
    const Result page37 =
        Keyed("TWIN07", "page 37\nexpect form Ring Fence Trades (CT600I)\nset Profits of ring fence trades = 200,000\n"
                        "ok\nleave\n");
    ASSERT_EQ(page37.code, 0) << page37.err;
    // The client now opens with the warning that box 320 is not keyed.
    std::string transcript;
    const Result penny = Keyed("TWIN07",
                               "expect form Client Warnings\nok\npage 6\nexpect field 7862 = 200,000.00\n"
                               "set 7933 = 200,000.01\nok\nexpect box Ring Fence profits included\nanswer OK\n"
                               "cancel\nanswer Yes\nleave\n",
                               &transcript);
    EXPECT_EQ(penny.code, 0) << penny.err << transcript;
    EXPECT_NE(transcript.find("cannot exceed Profits chargeable"), std::string::npos) << transcript;
    EXPECT_NEAR(Computed("TWIN07").value("pcct", std::nan("")), 200000.0, 0.005);
    const Result pound = Keyed("TWIN07",
                               "expect form Client Warnings\nok\npage 6\nset 7933 = 200,000\nok\n"
                               "page 6\nexpect field 7933 = 200,000.00\ncancel\nleave\n",
                               &transcript);
    EXPECT_EQ(pound.code, 0) << pound.err << transcript;
    EXPECT_EQ(transcript.find("cannot exceed Profits chargeable"), std::string::npos) << transcript;
    EXPECT_NEAR(Computed("TWIN07").value("pcct", std::nan("")), 200000.0, 0.005);
}

// TWIN07 keyed in one session as a practitioner goes: box 320 keyed at 200,000 on page 6, where the profits
// chargeable shown are 230,000 less the consultancy's loss of 50,000, 180,000 (nothing yet keeps the loss off the ring
// fence profits): the figure is tried, and with it the loss is set against the 30,000 of interest only (CTA 2010
// s.304), leaving 230,000 - 30,000 = 200,000 chargeable, which it fits. Then page 7 looked at, the ring fence profits
// of 200,000 keyed on page 37, the management expenses page and the losses page stored as they stand, and pages 6 and
// 7 opened again. The company's trades' losses are kept across the session's computations: page 6 shows 200,000
// chargeable (never 230,000), as `compute` states, and pages 6 and 7 show what a fresh session shows.
TEST_F(KeyingSessionRunTest, PagesSixAndSevenOpenedAgainAfterBox320ShowWhatAFreshSessionShows) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("rf.json", RingFenceCompany().dump()))).code, 0);
    constexpr const char* kPagesShown = "page 6\nexpect form Deductions and Reliefs\ncancel\npage 7\ncancel\n";
    std::string session;
    const Result keyed = Keyed(
        "TWIN07",
        std::string("page 6\nexpect form Deductions and Reliefs\nexpect field 7862 = 180,000.00\n"
                    "set 7933 = 200,000\nok\npage 7\ncancel\n"
                    "page 37\nexpect form Ring Fence Trades (CT600I)\nset Profits of ring fence trades = 200,000\n"
                    "ok\npage 56\nexpect form Excess management expenses\nok\npage 17\nok\n") +
            kPagesShown + "leave\n",
        &session);
    ASSERT_EQ(keyed.code, 0) << keyed.err << session;
    const std::size_t reopened = session.rfind("form \"Deductions and Reliefs\" (");
    const std::string six = FormShown(session, "Deductions and Reliefs", reopened);
    EXPECT_NE(FieldShown(six, "7862").find("= 200,000.00"), std::string::npos) << six;
    EXPECT_NE(FieldShown(six, "7933").find("= 200,000.00"), std::string::npos) << six;
    EXPECT_NEAR(Computed("TWIN07").value("pcct", std::nan("")), 200000.0, 0.005);

    std::string fresh;
    ASSERT_EQ(Keyed("TWIN07", std::string(kPagesShown) + "leave\n", &fresh).code, 0) << fresh;
    EXPECT_EQ(six, FormShown(fresh, "Deductions and Reliefs"));
    const std::size_t seven = fresh.find("form \"", fresh.find("page 7"));
    ASSERT_NE(seven, std::string::npos) << fresh;
    const std::string seventh = fresh.substr(seven + 6, fresh.find('"', seven + 6) - seven - 6);
    EXPECT_EQ(FormShown(session, seventh, reopened), FormShown(fresh, seventh));
}

// SMALL04 with ring fence profits on page 37 and no box 320 opens with a client warning. Edit > Losses' OK after a
// figure is keyed there computes the client again; the warnings are not shown again (they are the opening's), so
// the script that answered them once ends with `leave`.
TEST_F(KeyingSessionRunTest, EditLossesDoesNotOpenTheClientWarningsAgain) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    ASSERT_EQ(Keyed("SMALL04", "page 37\nset Profits of ring fence trades = 1,000\nok\nleave\n").code, 0);
    std::string transcript;
    const Result losses = Keyed("SMALL04",
                                "expect form Client Warnings\nok\nmenu 40007\n"
                                "set Loss brought back from a later period = 1,000\nok\nleave\n",
                                &transcript);
    EXPECT_EQ(losses.code, 0) << losses.err << transcript;
    const std::string opened = "form \"Client Warnings\" (";
    const std::size_t first = transcript.find(opened);
    ASSERT_NE(first, std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(opened, first + 1), std::string::npos) << transcript;
}

}  // namespace keptfigures
