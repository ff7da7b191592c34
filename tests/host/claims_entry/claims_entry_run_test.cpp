// Group relief and trading-loss claims keyed as a person keys them (keying scripts through `ctax run`), checked
// against the law and through `ctax compute` and the electronic return:
// - a claim to group relief keyed on Data Entry > Group and Consortium comes off the claimant's profits chargeable
//   (CTA 2010 ss.99 and 137) and fills box 310 and the CT600C, as the same claim given in the practice file does;
// - a trading loss surrendered as group relief on the same entry comes off the losses carried forward (s.45);
// - a trading loss carried back on Edit > Losses is set against the previous period's profits (s.37(3)(b)): the
//   earlier period's profits and tax fall and both returns show the loss; a declined s.37 claim carries the whole
//   loss forward (s.45).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ctax_runner.h"
#include "../demo_trades.h"
#include "../electronic_return_checks.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// The demo practice's agent and a password only the test knows.
constexpr const char* kDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
constexpr const char* kPassword = "Gw-Cl41ms-903";

class ClaimsEntryRunTest : public DataFolderTest {
protected:
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    // The demo with only the client `id`, changed by `change`.
    json DemoWith(const std::string& id, const std::function<void(json&)>& change) const {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == id) client = c;
        change(client);
        demo["clients"] = json::array({client});
        return demo;
    }
    void Import(const json& practice) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", practice.dump())));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    // The computed first CTAP of the client's period ending `end` (the last period when empty).
    json Computed(const std::string& id, const std::string& end = "") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + (end.empty() ? "" : " --period " + end) +
                              " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) {
            ADD_FAILURE() << r.out;
            return json::object();
        }
        return j["ctaps"][0];
    }
    // Runs the keying script on the client's period ending `end`; the transcript is handed back.
    std::string Keyed(const std::string& id, const std::string& end, const std::string& script) {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + (end.empty() ? "" : " --period " + end) +
                              " --script " + Q(Write("keys.txt", script)) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
    // The test return of the client's period ending `end`, filed unattended, checked against the return schema, the
    // envelope schema and the business rules; its XML.
    std::string FiledReturn(const std::string& id, const std::string& end) {
        KeepTestGatewayCredentials(dir_, written_, credentialsKept_, kDemoAgent, std::string(kPassword) + "\n");
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + " --period " + end + " --event 1005");
        return FileableTestReturn(r, dir_.string(), written_);
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
    // The amount of the first element of the local name; -1 when the return does not state it.
    static double Amount(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? -1.0 : std::stod(text);
    }
    // Every computed CTAP of the client's period ending `end`.
    json Ctaps(const std::string& id, const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        return j.is_discarded() || !j.contains("ctaps") ? json::array() : j["ctaps"];
    }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) ? ctap[name].get<double>() : -1.0e9;
    }

    bool credentialsKept_ = false;
};

// A claim of 10,000 from Beta Ltd keyed for ACME01 (1 April 2023 to 31 March 2024, profits within the marginal band
// and no associated company): the profits chargeable fall by the claim, 10,000, and the tax by
// 10,000 x (25% + 3/200) = 2,650.00, the marginal rate of the band (tax = 25% P - (250,000 - P) x 3/200); box 310
// and the CT600C carry the claim; the same claim from the practice file gives the same figures.
TEST_F(ClaimsEntryRunTest, AKeyedClaimComesOffTheProfitsAndFillsBox310AndTheCT600C) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json before = Computed("ACME01");
    const double profits = Figure(before, "pcct");
    ASSERT_GT(profits, 60000.0);
    ASSERT_LT(profits, 250000.0);

    const std::string seen = Keyed("ACME01", "",
                                   "menu 20090\n"
                                   "expect form Group and Consortium (CT600C)\n"
                                   "choose Company = New company\n"
                                   "choose Kind = Claim to group relief\n"
                                   "set Company name = Beta Ltd\n"
                                   "set Accounting period from = 01/04/2023\n"
                                   "set Accounting period to = 31/03/2024\n"
                                   "set Tax reference part 2 = 12345\n"
                                   "set Tax reference part 3 = 67890\n"
                                   "set Amount claimed or surrendered = 10,000.00\n"
                                   "set Authorised person = Jane Smith\n"
                                   "set Authorising company = Acme Holdings Ltd\n"
                                   "set Status of the authorised person = DIRECTOR\n"
                                   "ok\n");
    EXPECT_FALSE(Has(seen, "not available")) << seen;
    const json after = Computed("ACME01");
    EXPECT_NEAR(Figure(after, "pcct"), profits - 10000.0, 0.005);
    EXPECT_NEAR(Figure(after, "ct_chargeable"), Figure(before, "ct_chargeable") - 2650.0, 0.005);

    // The entry shows the claim again when opened; cancelling it changes nothing.
    const std::string again = Keyed("ACME01", "",
                                    "menu 20090\n"
                                    "expect field Company = 1: Beta Ltd\n"
                                    "expect field Amount claimed or surrendered = 10,000.00\n"
                                    "cancel\n");
    EXPECT_TRUE(Has(again, "Group and Consortium (CT600C)")) << again;
    EXPECT_NEAR(Figure(Computed("ACME01"), "pcct"), profits - 10000.0, 0.005);

    const std::string xml = FiledReturn("ACME01", "2024-03-31");
    ASSERT_FALSE(xml.empty());
    EXPECT_NEAR(Amount(xml, "GroupRelief"), 10000.0, 0.005) << "box 310";
    EXPECT_EQ(ElementText(xml, "CT600C"), "yes");
    EXPECT_TRUE(Has(xml, "Beta Ltd")) << xml.substr(0, 4000);
    EXPECT_TRUE(Has(xml, "1234567890")) << "the surrendering company's reference";
    EXPECT_EQ(ElementText(xml, "NameOfAuthorisedPerson"), "Jane Smith") << "the claims' authorisation";

    // The practice file's claim reaches the same figures.
    ASSERT_NO_FATAL_FAILURE(Import(DemoWith("ACME01", [](json& c) {
        c["periods"].back()["group_relief"] = json::array({{{"kind", 1},
                                                            {"company", "Beta Ltd"},
                                                            {"period_start", "2023-04-01"},
                                                            {"period_end", "2024-03-31"},
                                                            {"reference", {"", "12345", "67890"}},
                                                            {"amount", 10000},
                                                            {"authorisation",
                                                             {{"person", "Jane Smith"},
                                                              {"company", "Acme Holdings Ltd"},
                                                              {"status", "DIRECTOR"}}}}});
    })));
    const json imported = Computed("ACME01");
    EXPECT_NEAR(Figure(imported, "pcct"), profits - 10000.0, 0.005);
    EXPECT_NEAR(Figure(imported, "ct_chargeable"), Figure(after, "ct_chargeable"), 0.005);
    const std::string shown = Keyed("ACME01", "", "menu 20090\nexpect field Company = 1: Beta Ltd\ncancel\n");
    EXPECT_TRUE(Has(shown, "Group and Consortium (CT600C)")) << shown;
}

// SMALL04's loss of 2021: sales 64,000 less costs 82,200 is a loss of 18,200, of which depreciation of 3,200 is
// added back: a trading loss of 15,000 with no other profits to set it against, all carried forward. 4,000 of it
// surrendered to Parent Ltd as group relief leaves 11,000 to carry forward; a surrender whose analysis does not add
// up is refused and keeps the entry open.
TEST_F(ClaimsEntryRunTest, ASurrenderKeyedOnThePageComesOffTheLossesCarriedForward) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    ASSERT_NEAR(Figure(Computed("SMALL04", "2021-12-31"), "trading_losses_cf"), 15000.0, 0.005);
    const std::string seen = Keyed("SMALL04", "2021-12-31",
                                   "page 22\n"
                                   "expect form Group and Consortium (CT600C)\n"
                                   "choose Kind = Surrender as group relief\n"
                                   "set Company name = Parent Ltd\n"
                                   "set Accounting period from = 01/01/2021\n"
                                   "set Accounting period to = 31/12/2021\n"
                                   "set Amount claimed or surrendered = 4,000.00\n"
                                   "set Trading losses = 3,000.00\n"
                                   "ok\n"
                                   "answer OK\n"
                                   "set Trading losses = 4,000.00\n"
                                   "ok\n");
    EXPECT_TRUE(Has(seen, "the losses surrendered by type add up to 3000.00, not the amount surrendered (4000.00)"))
        << seen;
    const json after = Computed("SMALL04", "2021-12-31");
    EXPECT_NEAR(Figure(after, "trading_losses_cf"), 11000.0, 0.005);
    EXPECT_NEAR(Figure(after, "pcct"), 0.0, 0.005);
}

// SMALL04 made profitable in 2021 and loss-making in 2022: 2021's trade profit is 112,000 less costs 96,800 plus
// depreciation of 3,000 added back, 18,200, taxed at 19% (financial year 2021): 3,458.00. In 2022 the trade loses
// 15,000 (as 2021 in the demo) and the company earns 2,000 of bank interest.
json ProfitThenLoss(json client) {
    json& first = client["periods"][0];
    json& second = client["periods"][1];
    first["totals"] = {{"1000", 112000}, {"2000", -52000}, {"3000", -26000}, {"3100", -9600},
                       {"3200", -3000},  {"3300", 0},      {"3400", -6200}};
    first["postings"] = json::array();
    second["totals"] = {{"1000", 64000}, {"2000", -38000}, {"3000", -24000}, {"3100", -9600},
                        {"3200", -3200}, {"3300", 0},      {"3400", -7400},  {"4000", 2000}};
    second["postings"] = json::array();
    second.erase("trading_losses_brought_forward");
    return client;
}

// The 2022 loss of 15,000: the s.37(3)(a) claim sets 2,000 of it against the 2,000 of interest, and 13,000 is carried
// back under s.37(3)(b) against 2021's profits of 18,200: 2021's profits chargeable fall to 5,200 and its tax to
// 5,200 x 19% = 988.00; 2022 has no profits chargeable and nothing to carry forward. 2021's return gives 13,000 in
// box 275 with box 280 ticked, 2022's gives the 2,000 set against its own profits.
TEST_F(ClaimsEntryRunTest, ALossCarriedBackReducesThePreviousPeriodsProfitsAndTax) {
    ASSERT_NO_FATAL_FAILURE(Import(DemoWith("SMALL04", [](json& c) { c = ProfitThenLoss(c); })));
    const json earlierBefore = Computed("SMALL04", "2021-12-31");
    ASSERT_NEAR(Figure(earlierBefore, "pcct"), 18200.0, 0.005);
    ASSERT_NEAR(Figure(earlierBefore, "ct_chargeable"), 3458.0, 0.005);
    const json laterBefore = Computed("SMALL04", "2022-12-31");
    ASSERT_NEAR(Figure(laterBefore, "pcct"), 0.0, 0.005);
    ASSERT_NEAR(Figure(laterBefore, "trading_losses_cf"), 13000.0, 0.005);

    const std::string seen = Keyed("SMALL04", "2022-12-31",
                                   "menu 40007\n"
                                   "expect form Trading Losses\n"
                                   "expect field Trading loss of the period = 15,000.00\n"
                                   "expect field Loss set against total profits = 2,000.00\n"
                                   "set Loss carried back to the previous period = 13,000.01\n"
                                   "ok\n"
                                   "answer OK\n"
                                   "set Loss carried back to the previous period = 13,000.00\n"
                                   "ok\n");
    EXPECT_TRUE(Has(seen, "is more than the loss the period's total profits leave (13000.00)")) << seen;

    const json later = Computed("SMALL04", "2022-12-31");
    EXPECT_NEAR(Figure(later, "losses_claimed_b"), 13000.0, 0.005);
    EXPECT_NEAR(Figure(later, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(later, "trading_losses_cf"), 0.0, 0.005);
    const json earlier = Computed("SMALL04", "2021-12-31");
    EXPECT_NEAR(Figure(earlier, "losses_claimed_a"), 13000.0, 0.005);
    EXPECT_NEAR(Figure(earlier, "pcct"), 5200.0, 0.005);
    EXPECT_NEAR(Figure(earlier, "ct_chargeable"), 988.0, 0.005);

    const std::string earlierReturn = FiledReturn("SMALL04", "2021-12-31");
    EXPECT_NEAR(Amount(earlierReturn, "TradingLosses"), 13000.0, 0.005) << "box 275";
    EXPECT_EQ(ElementText(earlierReturn, "TradingLossesCarriedBack"), "yes") << "box 280";
    const std::string laterReturn = FiledReturn("SMALL04", "2022-12-31");
    EXPECT_NEAR(Amount(laterReturn, "TradingLosses"), 2000.0, 0.005) << "box 275";
}

// The s.37 claim declined for 2022: none of the loss is set against the interest, whose 2,000 is chargeable at 19%
// (380.00), and the whole 15,000 is carried forward; a carry-back without the claim is refused. Claimed again, the
// loss takes the interest as before.
TEST_F(ClaimsEntryRunTest, ADeclinedClaimCarriesTheWholeLossForward) {
    ASSERT_NO_FATAL_FAILURE(Import(DemoWith("SMALL04", [](json& c) { c = ProfitThenLoss(c); })));
    const std::string seen = Keyed("SMALL04", "2022-12-31",
                                   "menu 40007\n"
                                   "untick Claim the loss against the total profits of the period\n"
                                   "set Loss carried back to the previous period = 1,000.00\n"
                                   "ok\n"
                                   "answer OK\n"
                                   "set Loss carried back to the previous period = 0\n"
                                   "ok\n");
    EXPECT_TRUE(Has(seen, "can be carried back only when it is also claimed")) << seen;
    const json declined = Computed("SMALL04", "2022-12-31");
    EXPECT_NEAR(Figure(declined, "loss_against_total_profits"), 0.0, 0.005);
    EXPECT_NEAR(Figure(declined, "pcct"), 2000.0, 0.005);
    EXPECT_NEAR(Figure(declined, "ct_chargeable"), 380.0, 0.005);
    EXPECT_NEAR(Figure(declined, "trading_losses_cf"), 15000.0, 0.005);
    EXPECT_NEAR(Figure(Computed("SMALL04", "2021-12-31"), "pcct"), 18200.0, 0.005) << "nothing was carried back";
    const std::string declinedReturn = FiledReturn("SMALL04", "2022-12-31");
    EXPECT_EQ(ElementText(declinedReturn, "TradingLosses"), "(none)") << "box 275 is empty";

    Keyed("SMALL04", "2022-12-31", "menu 40007\ntick Claim the loss against the total profits of the period\nok\n");
    const json claimed = Computed("SMALL04", "2022-12-31");
    EXPECT_NEAR(Figure(claimed, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(claimed, "trading_losses_cf"), 13000.0, 0.005);
}

}  // namespace

namespace {

using namespace ctaxtest;

// SMALL04 with the periods given (start, end, sales, costs, and the CTAPs' figures), no losses brought forward.
json WithPeriods(json client, const std::vector<std::tuple<const char*, const char*, int, int, json>>& periods) {
    json list = json::array();
    for (const auto& [start, end, sales, costs, ctaps] : periods) {
        json p = {{"start", start}, {"end", end}, {"totals", {{"1000", sales}, {"2000", -costs}}}, {"postings", json::array()}};
        if (!ctaps.is_null()) p["ctaps"] = ctaps;
        list.push_back(p);
    }
    client["periods"] = list;
    return client;
}

// A loss of the period from 1 April 2022 carried back under s.37(3)(b) reaches every period within the 12 months
// before it, latest first (the 12 months run from 1 April 2021 to 31 March 2022): the short period of three months
// before it (profits 4,000) wholly, then the year 2021 for its 275 days within the 12 months of its 365 (profits
// 36,500, of which 36,500 x 275/365 = 27,500 can take the loss, s.37(6)). The loss of 50,000 can go back 31,500 at
// most: 40,000 is refused naming it, and nothing is stored; 31,500 leaves the short period no profits chargeable,
// 2021 9,000 (36,500 - 27,500), and 18,500 of the loss to carry forward (s.45).
TEST_F(ClaimsEntryRunTest, ACarryBackReachesEveryPeriodWithinTheTwelveMonthsLatestFirstAndNoMore) {
    ASSERT_NO_FATAL_FAILURE(Import(DemoWith("SMALL04", [](json& c) {
        c = WithPeriods(c, {{"2021-01-01", "2021-12-31", 36500, 0, json()},
                            {"2022-01-01", "2022-03-31", 4000, 0, json()},
                            {"2022-04-01", "2023-03-31", 10000, 60000, json()}});
    })));
    ASSERT_NEAR(Figure(Computed("SMALL04", "2021-12-31"), "pcct"), 36500.0, 0.005);
    ASSERT_NEAR(Figure(Computed("SMALL04", "2022-03-31"), "pcct"), 4000.0, 0.005);
    ASSERT_NEAR(Figure(Computed("SMALL04", "2023-03-31"), "trading_losses_cf"), 50000.0, 0.005);

    const std::string seen = Keyed("SMALL04", "2023-03-31",
                                   "menu 40007\n"
                                   "expect form Trading Losses\n"
                                   "set Loss carried back to the previous period = 40,000.00\n"
                                   "ok\n"
                                   "answer OK\n"
                                   "cancel\n");
    EXPECT_TRUE(Has(seen, "at most 31500.00 can be carried back")) << seen;
    EXPECT_NEAR(Figure(Computed("SMALL04", "2023-03-31"), "trading_losses_cf"), 50000.0, 0.005) << "nothing stored";
    EXPECT_NEAR(Figure(Computed("SMALL04", "2022-03-31"), "pcct"), 4000.0, 0.005) << "nothing stored";
    EXPECT_NEAR(Figure(Computed("SMALL04", "2021-12-31"), "pcct"), 36500.0, 0.005) << "nothing stored";

    Keyed("SMALL04", "2023-03-31", "menu 40007\nset Loss carried back to the previous period = 31,500.00\nok\n");
    const json loss = Computed("SMALL04", "2023-03-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 31500.0, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 18500.0, 0.005);
    const json shortPeriod = Computed("SMALL04", "2022-03-31");
    EXPECT_NEAR(Figure(shortPeriod, "losses_claimed_a"), 4000.0, 0.005);
    EXPECT_NEAR(Figure(shortPeriod, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(shortPeriod, "trading_losses_cf"), 0.0, 0.005);
    const json year = Computed("SMALL04", "2021-12-31");
    EXPECT_NEAR(Figure(year, "losses_claimed_a"), 27500.0, 0.005);
    EXPECT_NEAR(Figure(year, "pcct"), 9000.0, 0.005);
    EXPECT_NEAR(Figure(year, "ct_chargeable"), 9000.0 * 0.19, 0.005);

    // Less than the latest period can take stays with it; carried back no more, the earlier profits are whole again.
    Keyed("SMALL04", "2023-03-31", "menu 40007\nset Loss carried back to the previous period = 3,000.00\nok\n");
    EXPECT_NEAR(Figure(Computed("SMALL04", "2022-03-31"), "pcct"), 1000.0, 0.005);
    EXPECT_NEAR(Figure(Computed("SMALL04", "2021-12-31"), "pcct"), 36500.0, 0.005);
    EXPECT_NEAR(Figure(Computed("SMALL04", "2023-03-31"), "trading_losses_cf"), 47000.0, 0.005);
}

// An 18-month period from 1 January 2021 (CTAP 1 the year 2021, CTAP 2 January to June 2022, 181 days): sales of
// 54,600 apportioned by days give CTAP 1 profits of 36,500 and CTAP 2 18,100, from which a structures allowance of
// 40,000 makes a loss of 21,900. Carried back to CTAP 1 (within the 12 months before CTAP 2), keyed on CTAP 2 as a
// carry-back or on CTAP 1 as a loss brought back, it is relieved once: CTAP 1's profits chargeable fall to 14,600 and
// CTAP 2 carries nothing forward.
TEST_F(ClaimsEntryRunTest, ALossOfTheSecondCTAPCarriedBackToTheFirstIsRelievedOnceKeyedOnEither) {
    const json ctaps = json::array({json::object(), {{"buildings_allowances", {{"structures_allowance", 40000}}}}});
    for (const bool onSecond : {true, false}) {
        if (!onSecond) {
            // A data folder of its own: nothing of the first way's keying is there.
            written_.push_back(dir_);
            dir_ = dir_.string() + "_first";
            written_.push_back(dir_);
            ASSERT_EQ(Ctax("init " + Q(dir_)).code, 0);
        }
        ASSERT_NO_FATAL_FAILURE(Import(DemoWith("SMALL04", [&](json& c) {
            c = WithPeriods(c, {{"2021-01-01", "2022-06-30", 54600, 0, ctaps}});
        })));
        const json before = Ctaps("SMALL04", "2022-06-30");
        ASSERT_EQ(before.size(), 2u);
        ASSERT_NEAR(Figure(before[0], "pcct"), 36500.0, 0.005) << onSecond << before.dump();
        ASSERT_NEAR(Figure(before[1], "trading_losses_cf"), 21900.0, 0.005) << onSecond;
        const std::string seen =
            Keyed("SMALL04", "2022-06-30",
                  onSecond ? "ctap 2\nmenu 40007\nexpect field Trading loss of the period = 21,900.00\n"
                             "set Loss carried back to the previous period = 21,900.00\nok\nwhere\n"
                           : "menu 40007\nset Loss brought back from a later period = 21,900.00\nok\n");
        if (onSecond) EXPECT_TRUE(Has(seen, "CTAP: 2 of 2")) << "the screens stay on CTAP 2\n" << seen;
        const json after = Ctaps("SMALL04", "2022-06-30");
        ASSERT_EQ(after.size(), 2u);
        EXPECT_NEAR(Figure(after[0], "losses_claimed_a"), 21900.0, 0.005) << onSecond;
        EXPECT_NEAR(Figure(after[0], "pcct"), 14600.0, 0.005) << onSecond;
        EXPECT_NEAR(Figure(after[0], "trading_losses_cf"), 0.0, 0.005) << onSecond;
        EXPECT_NEAR(Figure(after[1], "trading_losses_cf"), 0.0, 0.005) << onSecond << ": relieved twice";
        EXPECT_NEAR(Figure(after[1], "pcct"), 0.0, 0.005) << onSecond;
    }
}

}  // namespace

namespace {

// Widgets and Gadgets Ltd, two trades on a chart of their own: the year to 31 March 2023 with Widgets' profit of
// 100,000 and Gadgets' of 50,000, the year to 31 March 2024 with Widgets' profit of 40,000 and Gadgets' loss of
// 120,000; in the demo practice (`demoPractice`), for its agents.
json TwoTradesProfitThenLoss(const fs::path& demoPractice) {
    json client = WidgetsAndGadgets(json::parse(R"([
      {"start": "2022-04-01", "end": "2023-03-31", "totals": {"1000": 100000, "1100": 50000}},
      {"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 40000, "1100": -120000}}])"));
    for (json& period : client["periods"]) {
        period["ctaps"] = json::parse(R"([{"declaration": {"name": "Wendy Widget", "status": "DIRECTOR"},
            "summary": {"repayment": "as computed", "accounts": "return period", "computations": "return period"}}])");
    }
    json demo = json::parse(std::ifstream(demoPractice));
    demo["clients"] = json::array({client});
    return demo;
}

// Gadgets' loss of 120,000: 40,000 is set against the year's total profits (Widgets' 40,000, s.37(3)(a)) and 80,000
// is carried back 12 months (s.37(3)(b)) against the 150,000 of the year before, leaving 70,000 chargeable and tax of
// 70,000 x 19% = 13,300.00. The earlier return gives the 80,000 in box 275 with box 280 ticked, as a one-trade
// company's does, and passes the schema and the business rules; nothing of the loss is carried forward.
TEST_F(ClaimsEntryRunTest, ALossCarriedBackFromOneOfTwoTradesIsOnTheEarlierReturn) {
    ASSERT_NO_FATAL_FAILURE(Import(TwoTradesProfitThenLoss(Demo())));
    ASSERT_NEAR(Figure(Computed("WIDG02", "2023-03-31"), "pcct"), 150000.0, 0.005);
    const json laterBefore = Computed("WIDG02", "2024-03-31");
    ASSERT_NEAR(Figure(laterBefore, "loss_against_total_profits"), 40000.0, 0.005);
    ASSERT_NEAR(Figure(laterBefore, "trading_losses_cf"), 80000.0, 0.005);
    Keyed("WIDG02", "2024-03-31", "menu 40007\nset Loss carried back to the previous period = 80,000.00\nok\n");

    const json later = Computed("WIDG02", "2024-03-31");
    EXPECT_NEAR(Figure(later, "losses_claimed_b"), 80000.0, 0.005);
    EXPECT_NEAR(Figure(later, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(later, "trading_losses_cf"), 0.0, 0.005);
    const json earlier = Computed("WIDG02", "2023-03-31");
    EXPECT_NEAR(Figure(earlier, "losses_claimed_a"), 80000.0, 0.005);
    EXPECT_NEAR(Figure(earlier, "pcct"), 70000.0, 0.005);
    EXPECT_NEAR(Figure(earlier, "ct_chargeable"), 13300.0, 0.005);

    const std::string earlierReturn = FiledReturn("WIDG02", "2023-03-31");
    EXPECT_NEAR(Amount(earlierReturn, "TradingLosses"), 80000.0, 0.005) << "box 275";
    EXPECT_EQ(ElementText(earlierReturn, "TradingLossesCarriedBack"), "yes") << "box 280";
    EXPECT_NEAR(Amount(earlierReturn, "ProfitsBeforeOtherDeductions"), 150000.0, 0.005) << "box 300";
    EXPECT_NEAR(Amount(earlierReturn, "ChargeableProfits"), 70000.0, 0.005) << "box 315";
    const std::string laterReturn = FiledReturn("WIDG02", "2024-03-31");
    EXPECT_NEAR(Amount(laterReturn, "TradingLosses"), 40000.0, 0.005) << "box 275";

    // The printed computation of the earlier year sets the loss brought back against its profits.
    const fs::path out = dir_ / "out";
    const Result printed = Ctax("report " + Q(dir_) + " --client WIDG02 --row 14 --period 2023-03-31 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err;
    std::string text;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().filename().string().find("Computation") != std::string::npos) text += Slurp(entry.path());
    EXPECT_NE(text.find("Losses carried back from later years"), std::string::npos) << text;
    EXPECT_NE(text.find("(80,000)"), std::string::npos) << text;
    EXPECT_NE(text.find("70,000"), std::string::npos) << text;
}

}  // namespace

namespace {

// A trading loss carried back on Edit > Losses lives in the records of the CTAPs it reaches and of its period, which
// the practice file does not give: a re-import of the client keeps it, and where the CTAPs it reaches no longer take
// it all (their profits now smaller) the import names the change and the rest stays with the loss (CTA 2010 s.37: a
// loss is relieved once, and what is not carried back goes forward under s.45).
class ReimportedCarryBackTest : public ClaimsEntryRunTest {
protected:
    // Imports the practice and answers what the import said on stderr.
    std::string ImportSaid(const json& practice) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", practice.dump())));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        return r.err;
    }
    // `count` CTAPs with the declaration and summary a return needs.
    static json Declared(int count) {
        json ctaps = json::array();
        for (int i = 0; i < count; ++i)
            ctaps.push_back({{"declaration", {{"name", "Sarah Smallwood"}, {"status", "DIRECTOR"}}},
                             {"summary",
                              {{"repayment", "as computed"}, {"accounts", "return period"}, {"computations", "return period"}}}});
        return ctaps;
    }
    // The figures of every CTAP of each period of SMALL04 (by period end), one line a CTAP.
    struct Expected {
        const char* end;
        int ctap;  // from 0
        double pcct, broughtBack;
    };
    void ExpectCTAPs(const std::vector<Expected>& expected, const std::string& when) {
        for (const Expected& e : expected) {
            const json ctaps = Ctaps("SMALL04", e.end);
            ASSERT_GT(ctaps.size(), static_cast<std::size_t>(e.ctap)) << when << " " << e.end;
            EXPECT_NEAR(Figure(ctaps[e.ctap], "pcct"), e.pcct, 0.005) << when << " " << e.end << " CTAP " << e.ctap + 1;
            EXPECT_NEAR(Figure(ctaps[e.ctap], "losses_claimed_a"), e.broughtBack, 0.005)
                << when << " " << e.end << " CTAP " << e.ctap + 1;
        }
    }
};

// A period of 15 months from 1 January 2022 (CTAP 1 the year 2022, 365 days; CTAP 2 January to March 2023, 90 days)
// with trading profits of 455,000 (by days: 365,000 and 90,000), then a year to 31 March 2024 with a loss of 400,000
// and no other profits. The 12 months before the loss run from 1 April 2022: CTAP 2 wholly (90,000) and 275 of CTAP
// 1's 365 days (365,000 x 275/365 = 275,000), 365,000 in all, carried back latest first: CTAP 2 0 and CTAP 1 90,000
// chargeable (tax at 19% 17,100), 35,000 carried forward. The same file imported again keeps all of it.
// Imported again with the 15 months' profits halved (227,500: 182,500 and 45,000), the CTAPs take 45,000 and
// 182,500 x 275/365 = 137,500, 182,500 in all: the import names the 365,000 it can no longer carry back whole, the
// loss carries 182,500 back (CTAP 2 0, CTAP 1 45,000 chargeable, tax 8,550) and 217,500 forward: 137,500 + 45,000 +
// 217,500 = 400,000, every pound relieved once.
TEST_F(ReimportedCarryBackTest, ALossCarriedBackIsKeptOnReimportAndHeldToWhatTheEarlierCTAPsTakeNow) {
    const auto practice = [this](int sales, int loss = 400000) {
        return DemoWith("SMALL04", [sales, loss](json& c) {
            c = WithPeriods(c, {{"2022-01-01", "2023-03-31", sales, 0, Declared(2)},
                                {"2023-04-01", "2024-03-31", 0, loss, Declared(1)}});
        });
    };
    ASSERT_NO_FATAL_FAILURE(Import(practice(455000)));
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs({{"2023-03-31", 0, 365000.0, 0.0}, {"2023-03-31", 1, 90000.0, 0.0}}, "before"));
    Keyed("SMALL04", "2024-03-31", "menu 40007\nset Loss carried back to the previous period = 365,000.00\nok\n");
    const std::vector<Expected> carried = {{"2023-03-31", 0, 90000.0, 275000.0}, {"2023-03-31", 1, 0.0, 90000.0}};
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs(carried, "keyed"));
    ASSERT_NEAR(Figure(Computed("SMALL04", "2024-03-31"), "trading_losses_cf"), 35000.0, 0.005);

    // The same file again: nothing to name, every share kept.
    const std::string again = ImportSaid(practice(455000));
    EXPECT_EQ(again.find("carried back"), std::string::npos) << again;
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs(carried, "imported again"));
    const json loss = Computed("SMALL04", "2024-03-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 365000.0, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 35000.0, 0.005);
    EXPECT_NEAR(Figure(Ctaps("SMALL04", "2023-03-31")[0], "ct_chargeable"), 17100.0, 0.005);
    Keyed("SMALL04", "2024-03-31", "menu 40007\nexpect field Loss carried back to the previous period = 365,000.00\n"
                                   "cancel\n");

    // Smaller earlier profits: the carry-back held to them, the change named, the rest with the loss.
    const std::string smaller = ImportSaid(practice(227500));
    EXPECT_NE(smaller.find("ctax: warning: client SMALL04, the period ending 2024-03-31, CTAP 1: the trading loss "
                           "carried back (365000.00) is more than the CTAPs before it take now: 182500.00 is carried "
                           "back, and the rest (182500.00) stays with the loss"),
              std::string::npos)
        << smaller;
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs({{"2023-03-31", 0, 45000.0, 137500.0}, {"2023-03-31", 1, 0.0, 45000.0}}, "smaller"));
    const json held = Computed("SMALL04", "2024-03-31");
    EXPECT_NEAR(Figure(held, "losses_claimed_b"), 182500.0, 0.005);
    EXPECT_NEAR(Figure(held, "trading_losses_cf"), 217500.0, 0.005);
    EXPECT_NEAR(Figure(Ctaps("SMALL04", "2023-03-31")[0], "ct_chargeable"), 8550.0, 0.005);
    Keyed("SMALL04", "2024-03-31", "menu 40007\nexpect field Loss carried back to the previous period = 182,500.00\n"
                                   "cancel\n");

    // Both returns state the figures and pass the schema and HMRC's rules.
    const std::string earlierReturn = FiledReturn("SMALL04", "2023-03-31");
    EXPECT_NEAR(Amount(earlierReturn, "TradingLosses"), 137500.0, 0.005) << "box 275";
    EXPECT_NEAR(Amount(earlierReturn, "ChargeableProfits"), 45000.0, 0.005) << "box 315";
    EXPECT_FALSE(FiledReturn("SMALL04", "2024-03-31").empty());

    // The earlier profits whole again and the loss now 100,000: the 182,500 kept is more than the loss leaves, and
    // 100,000 is carried back (CTAP 2 90,000, CTAP 1 10,000: 355,000 chargeable), nothing carried forward.
    const std::string lossSmaller = ImportSaid(practice(455000, 100000));
    EXPECT_NE(lossSmaller.find("ctax: warning: client SMALL04, the period ending 2024-03-31, CTAP 1: the trading loss "
                               "carried back (182500.00) is more than the loss now leaves to carry back: 100000.00 is "
                               "carried back"),
              std::string::npos)
        << lossSmaller;
    ASSERT_NO_FATAL_FAILURE(
        ExpectCTAPs({{"2023-03-31", 0, 355000.0, 10000.0}, {"2023-03-31", 1, 0.0, 90000.0}}, "loss smaller"));
    const json smallerLoss = Computed("SMALL04", "2024-03-31");
    EXPECT_NEAR(Figure(smallerLoss, "losses_claimed_b"), 100000.0, 0.005);
    EXPECT_NEAR(Figure(smallerLoss, "trading_losses_cf"), 0.0, 0.005);
}

// A terminal loss (the trade ceased on 31 March 2024) of 160,000 carried back three years (CTA 2010 s.39): profits
// of 73,000, 100,000 and 100,000 in the years to 31 March 2021 to 2023 take it latest first, 100,000 and 60,000,
// leaving 0, 40,000 and 73,000 chargeable. Imported again, the shares are kept. Imported with the year to 31 March
// 2023's profits at 40,000, that year takes only 40,000: the 160,000 is shared out again over the three years as
// they take it now, 40,000, 100,000 and 20,000 (73,000 - 20,000 = 53,000 left chargeable), all of it relieved, and
// the import names the change.
TEST_F(ReimportedCarryBackTest, ATerminalLossCarriedBackIsSharedOutAgainWhenAYearTakesLessOfItNow) {
    const auto practice = [this](int lastProfit) {
        return DemoWith("SMALL04", [lastProfit](json& c) {
            c = WithPeriods(c, {{"2020-04-01", "2021-03-31", 73000, 0, json()},
                                {"2021-04-01", "2022-03-31", 100000, 0, json()},
                                {"2022-04-01", "2023-03-31", lastProfit, 0, json()},
                                {"2023-04-01", "2024-03-31", 0, 160000, json()}});
            c["incorporated"] = "2015-01-01";
            c["trade_began"] = "2015-01-01";
            c["trade_ended"] = "2024-03-31";
        });
    };
    ASSERT_NO_FATAL_FAILURE(Import(practice(100000)));
    Keyed("SMALL04", "2024-03-31", "menu 40007\nset Loss carried back to the previous period = 160,000.00\nok\n");
    const std::vector<Expected> carried = {
        {"2023-03-31", 0, 0.0, 100000.0}, {"2022-03-31", 0, 40000.0, 60000.0}, {"2021-03-31", 0, 73000.0, 0.0}};
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs(carried, "keyed"));

    const std::string again = ImportSaid(practice(100000));
    EXPECT_EQ(again.find("carried back"), std::string::npos) << again;
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs(carried, "imported again"));
    EXPECT_NEAR(Figure(Computed("SMALL04", "2024-03-31"), "losses_claimed_b"), 160000.0, 0.005);

    const std::string smaller = ImportSaid(practice(40000));
    EXPECT_NE(smaller.find("ctax: warning: client SMALL04, the period ending 2024-03-31, CTAP 1: the trading loss "
                           "carried back (160000.00) is shared out again over the CTAPs before it, as their profits "
                           "take it now"),
              std::string::npos)
        << smaller;
    ASSERT_NO_FATAL_FAILURE(ExpectCTAPs(
        {{"2023-03-31", 0, 0.0, 40000.0}, {"2022-03-31", 0, 0.0, 100000.0}, {"2021-03-31", 0, 53000.0, 20000.0}},
        "smaller"));
    const json loss = Computed("SMALL04", "2024-03-31");
    EXPECT_NEAR(Figure(loss, "losses_claimed_b"), 160000.0, 0.005);
    EXPECT_NEAR(Figure(loss, "trading_losses_cf"), 0.0, 0.005);
}

}  // namespace
