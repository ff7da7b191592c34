// Claims and reliefs keyed above what they may relieve go out as the law limits them, in the computation
// (`ctax compute --json`), on the printed CT600 (report row 10) and in the electronic return (its schema and HMRC's
// business rules), each with a warning naming the figure keyed and the most it may relieve:
// - group relief (box 310) no more than the claimant's profits left for it (CTA 2010 s.137), the claim for
//   carried-forward losses (box 312) no more than what that claim leaves;
// - each kind of loss or excess surrendered as group relief no more than the amount available to surrender (ss.99-105,
//   s.188BB), else warned, the return carrying the surrender as keyed;
// - community investment relief (box 445) no more than the tax, double taxation relief (box 450) no more than the
//   tax the community investment relief leaves (TIOPA 2010 s.42), whenever that tax changes: a loss carried back
//   included, and taken again in full when the tax rises once more;
// and where the CTAP's computation knows the figures, a claim or relief keyed above them is refused on its page
// (page 22, page 8), naming the most it may take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// The demo practice's agent and a password only the test knows.
constexpr const char* kDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
constexpr const char* kPassword = "Gw-R3l1efs-133";

// A period of SMALL04: its dates, sales and costs (the profit or loss is the difference), and its group relief.
struct PeriodOf {
    const char* start;
    const char* end;
    int sales;
    int costs;
    json group_relief;
};

class ReliefsCappedRunTest : public DataFolderTest {
protected:
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    // The demo with SMALL04 alone, its periods replaced by `periods` (each with the demo's declaration and summary)
    // or, with none, as the demo has them and `change` applied.
    void Import(const std::vector<PeriodOf>& periods, const std::function<void(json&)>& change = nullptr) {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == "SMALL04") client = c;
        if (!periods.empty()) {
            const json ctaps = client["periods"][0]["ctaps"];
            json list = json::array();
            for (const PeriodOf& p : periods) {
                json period = {{"start", p.start},
                               {"end", p.end},
                               {"totals", {{"1000", p.sales}, {"2000", -p.costs}}},
                               {"postings", json::array()},
                               {"ctaps", ctaps}};
                if (!p.group_relief.is_null()) period["group_relief"] = p.group_relief;
                list.push_back(period);
            }
            client["periods"] = list;
        }
        if (change) change(client);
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
    std::string Keyed(const std::string& end, const std::string& script) {
        const fs::path transcript = dir_.string() + "_transcript.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --script " +
                              Q(Write("keys.txt", script)) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
    // The test return of the period ending `end`, made unattended and checked against the return schema, the
    // envelope schema and HMRC's business rules; its XML, and what the run said on stderr in `said`.
    std::string FiledReturn(const std::string& end, std::string* said = nullptr) {
        const Result r = MakeReturn(end);
        if (said != nullptr) *said = r.err;
        return FileableTestReturn(r, dir_.string(), written_);
    }
    // The test return of the period ending `end` made unattended (the agent's credentials kept first, in a
    // configuration folder of the test's own), made again over one kept.
    Result MakeReturn(const std::string& end) {
        KeepTestGatewayCredentials(dir_, written_, credentialsKept_, kDemoAgent, std::string(kPassword) + "\n");
        return Ctax("run " + Q(dir_) + " --client SMALL04 --period " + end + " --event 1005 --overwrite");
    }
    // The line of the printed CT600 of the period ending `end` (report row 10) that starts with `start`.
    std::string PrintedLine(const std::string& end, const std::string& start) {
        const fs::path out = dir_ / ("ct600-" + end);
        const Result printed =
            Ctax("report " + Q(dir_) + " --client SMALL04 --period " + end + " --row 10 --out " + Q(out));
        EXPECT_EQ(printed.code, 0) << printed.err;
        // Named with the period's end where the period is chosen.
        const fs::path file = fs::exists(out / ("SMALL04-CT600-CTAP1-" + end + ".txt"))
                                  ? out / ("SMALL04-CT600-CTAP1-" + end + ".txt")
                                  : out / "SMALL04-CT600-CTAP1.txt";
        const std::string text = Slurp(file);
        const std::size_t at = text.find("\n" + start);
        return at == std::string::npos ? "(no line " + start + ")"
                                        : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) ? ctap[name].get<double>() : -1.0e9;
    }
    static double Amount(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? 0.0 : std::stod(text);
    }
    static std::string Limited(const json& ctap) {
        std::string all;
        if (ctap.contains("reliefs_limited"))
            for (const json& w : ctap["reliefs_limited"]) all += w.get<std::string>() + "\n";
        return all;
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    bool credentialsKept_ = false;
};

json Claim(double amount, double broughtForward) {
    json claim = {{"kind", 1},
                  {"company", "Consort Holdings Ltd"},
                  {"period_start", "2023-04-01"},
                  {"period_end", "2024-03-31"},
                  {"reference", {"", "ABCDEF", "7890"}},
                  {"amount", amount},
                  {"analysis", {{"trading_losses", amount}}},
                  {"authorisation", {{"person", "Sarah Smallwood"}, {"company", "SMALL04 Ltd"}, {"status", "DIRECTOR"}}}};
    if (broughtForward > 0) {
        claim["brought_forward"] = broughtForward;
        claim["analysis"]["bf_trading_losses"] = broughtForward;
    }
    return json::array({claim});
}

// SMALL04's year from 1 April 2023 with profits of 40,000 (sales 40,000, no costs), taxed at the small profits rate
// of 19% (no associated company, profits under 50,000, FA 2021 s.7): 7,600.00 without a claim. A claim to group or
// consortium relief may take the claimant's profits down to 0 and no further (CTA 2010 s.137(2)):
// - a claim of 50,000 relieves 40,000: box 310 40,000, profits chargeable (box 315) 0, no tax;
// - a claim of 25,000 is within them: box 310 25,000, box 315 15,000, tax 15,000 x 19% = 2,850.00, and no warning;
// - a claim of 30,000 with 20,000 for carried-forward losses (s.188BB): box 310 30,000, box 312 what is left, 10,000.
TEST_F(ReliefsCappedRunTest, AGroupClaimAboveTheProfitsIsTakenOnlyUpToThem) {
    struct Case {
        double amount, broughtForward;
        double box310, box312, box315, tax;
        const char* warning;  // the part of the warning naming both figures; empty for none
    };
    const Case cases[] = {
        {50000, 0, 40000, 0, 0, 0,
         "group relief claimed of £50,000.00 is more than the profits of £40,000.00 it may relieve; £40,000.00 is "
         "taken (box 310)"},
        {25000, 0, 25000, 0, 15000, 2850, ""},
        {30000, 20000, 30000, 10000, 0, 0,
         "group relief for carried-forward losses claimed of £20,000.00 is more than the profits of £10,000.00 it may "
         "relieve; £10,000.00 is taken (box 312)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 40000, 0, Claim(c.amount, c.broughtForward)}}));
        const json ctap = Computed("2024-03-31");
        EXPECT_NEAR(Figure(ctap, "group_relief"), c.box310, 0.005);
        EXPECT_NEAR(Figure(ctap, "group_relief_carried_forward"), c.box312, 0.005);
        EXPECT_NEAR(Figure(ctap, "pcct"), c.box315, 0.005);
        EXPECT_NEAR(Figure(ctap, "ct_chargeable"), c.tax, 0.005);
        if (*c.warning == '\0')
            EXPECT_EQ(Limited(ctap), "");
        else
            EXPECT_TRUE(Has(Limited(ctap), c.warning)) << Limited(ctap);
        if (c.broughtForward > 0) continue;  // a claim for carried-forward losses needs its own authorisation

        std::string said;
        const std::string xml = FiledReturn("2024-03-31", &said);
        EXPECT_NEAR(Amount(xml, "ProfitsBeforeDonationsAndGroupRelief"), 40000, 0.005) << "box 300";
        EXPECT_NEAR(Amount(xml, "GroupRelief"), c.box310, 0.005) << "box 310";
        EXPECT_NEAR(Amount(xml, "ChargeableProfits"), c.box315, 0.005) << "box 315";
        if (*c.warning != '\0') EXPECT_TRUE(Has(said, std::string("ctax: warning: ") + c.warning)) << said;
        EXPECT_TRUE(Has(PrintedLine("2024-03-31", "310 "), c.box310 == 40000 ? "40,000" : "25,000"))
            << PrintedLine("2024-03-31", "310 ");
    }
}

// SMALL04's 2021 of the demo makes a loss: no profits for a claim to relieve. A claim of 1,022 keyed for it is taken
// as 0 in the computation (box 310 and box 315 0) and said; the return, where the claim would stand beside a box 310
// of 0 (rules 9337, 9338, 9506), is refused naming the claim and the most it may relieve, and nothing is kept.
TEST_F(ReliefsCappedRunTest, AGroupClaimOnALossMakingPeriodRelievesNothing) {
    ASSERT_NO_FATAL_FAILURE(Import({}, [](json& client) {
        json claim = Claim(1022, 0);
        claim[0]["period_start"] = "2021-01-01";
        claim[0]["period_end"] = "2021-12-31";
        client["periods"][0]["group_relief"] = claim;
    }));
    const json ctap = Computed("2021-12-31");
    EXPECT_NEAR(Figure(ctap, "group_relief"), 0, 0.005);
    EXPECT_NEAR(Figure(ctap, "pcct"), 0, 0.005);
    EXPECT_TRUE(Has(Limited(ctap), "group relief claimed of £1,022.00 is more than the profits of £0.00 it may "
                                   "relieve; £0.00 is taken (box 310)"))
        << Limited(ctap);
    const Result r = MakeReturn("2021-12-31");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r.err, "The claims to group relief (box 310) of £1,022.00 have no profits left to relieve: the "
                           "most they may relieve is £0.00. Remove them on Group and Consortium."))
        << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "Internet" / "Submissions")) << r.err;
}

// SMALL04's year from 1 April 2023 trading at a loss: sales 40,000 less costs 55,000, a trading loss of 15,000, with
// bank interest of 0 or 2,000 besides. A trading loss may be surrendered whether or not the company has other profits
// (CTA 2010 s.99(1)(a)); a loss is relieved once, so the claim against the period's total profits (s.37(3)(a)) takes
// only what the surrender leaves, and what may be surrendered is the loss that claim leaves: 15,000 without interest;
// with it, 13,000 when 13,000 is surrendered (the claim takes the other 2,000 against the interest), 14,000 when
// 14,000 is (the claim takes 1,000, and 1,000 of the interest is chargeable). A surrender within the loss comes off
// the losses carried forward (15,000 less the surrender and the claim), one above the whole loss leaves nothing to
// carry forward or set against the interest and is warned of, naming both figures.
TEST_F(ReliefsCappedRunTest, ATradingLossSurrenderedAboveTheLossAvailableIsWarnedOf) {
    struct Case {
        int interest;
        double surrendered;
        double chargeable, available, carriedForward;
        const char* warning;  // empty for none
    };
    const Case cases[] = {
        {0, 6000, 0, 15000, 9000, ""},
        {0, 15000, 0, 15000, 0, ""},
        {0, 20000, 0, 15000, 0,
         "trading losses surrendered as group relief of £20,000.00 are more than the loss of £15,000.00 available to "
         "surrender"},
        {2000, 13000, 0, 13000, 0, ""},
        {2000, 14000, 1000, 14000, 0, ""},
        {2000, 16000, 2000, 15000, 0,
         "trading losses surrendered as group relief of £16,000.00 are more than the loss of £15,000.00 available to "
         "surrender"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interest) + " " + std::to_string(c.surrendered));
        const json surrender = json::array({{{"kind", 2},
                                             {"company", "Consort Holdings Ltd"},
                                             {"period_start", "2023-04-01"},
                                             {"period_end", "2024-03-31"},
                                             {"reference", {"", "ABCDEF", "7890"}},
                                             {"amount", c.surrendered},
                                             {"analysis", {{"trading_losses", c.surrendered}}}}});
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 40000, 55000, surrender}}, [&](json& client) {
            if (c.interest > 0) client["periods"][0]["totals"]["4000"] = c.interest;
        }));
        const json ctap = Computed("2024-03-31");
        EXPECT_NEAR(Figure(ctap, "pcct"), c.chargeable, 0.005);
        EXPECT_NEAR(Figure(ctap, "loss_for_group_relief"), c.available, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), c.carriedForward, 0.005);
        if (*c.warning == '\0')
            EXPECT_EQ(Limited(ctap), "");
        else
            EXPECT_TRUE(Has(Limited(ctap), c.warning)) << Limited(ctap);
    }
}

// SMALL04's year from 1 April 2023 with a UK property business (account 4200, group 306: a loss of 5,000 where its
// total is -5,000) or a non-trade loan-relationship deficit (account 4000, group 310, at -4,000), surrendering
// one kind as group relief. The second group's amounts, property losses among them, may be surrendered only beyond
// the company's gross profits (CTA 2010 s.105): its profits before any loss of the period, here the trading profit
// and the bank interest. A non-trade deficit goes in full (s.99(1)(c)). Worked by hand:
// - trading profit 40,000 (sales 40,000, no costs): gross profits 40,000 take the whole property loss of 5,000, none
//   is available: a surrender of 3,000 is warned of, naming 0;
// - a trading loss of 20,000 (sales 10,000, costs 30,000) and no other income: no gross profits, the 5,000 is all
//   available: 5,000 surrendered is not warned of, 6,000 is;
// - the same loss with bank interest of 2,000: gross profits 2,000, 3,000 available: 3,500 is warned of;
// - a deficit of 4,000 beside the trading loss of 20,000: 4,000 available, 4,500 warned of;
// - trading losses of 10,000 brought forward, all from after 1 April 2017 (the year before the period lay wholly
//   after it), of which a trading profit of 4,000 takes 4,000: 6,000 may be surrendered (s.188BB), 6,000 is not
//   warned of, 7,000 is.
// A return within what is available carries what was surrendered in the period as keyed (the surrender's C-boxes),
// checked against the schema and HMRC's rules; while a surrender above it stands, the return is not made, the run
// naming the kind, what is surrendered and what is available; a property loss surrendered above what is available
// is held to it (s.105) and the return carries what is available.
TEST_F(ReliefsCappedRunTest, EachKindSurrenderedAboveWhatIsAvailableIsWarnedOf) {
    struct Case {
        int sales, costs, rent, interest;
        const char* kind;  // the practice file's analysis entry
        double surrendered;
        const char* element;  // the return's element of the kind surrendered
        const char* warning;  // empty for none
    };
    const Case cases[] = {
        {40000, 0, -5000, 0, "excess_property_losses", 3000, "ExcessLosses",
         "UK property business losses surrendered as group relief of £3,000.00 are more than the excess of £0.00 "
         "available to surrender"},
        {10000, 30000, -5000, 0, "excess_property_losses", 5000, "ExcessLosses", ""},
        {10000, 30000, -5000, 0, "excess_property_losses", 6000, "ExcessLosses",
         "UK property business losses surrendered as group relief of £6,000.00 are more than the excess of £5,000.00 "
         "available to surrender"},
        {10000, 30000, -5000, 2000, "excess_property_losses", 3500, "ExcessLosses",
         "UK property business losses surrendered as group relief of £3,500.00 are more than the excess of £3,000.00 "
         "available to surrender"},
        {10000, 30000, 0, -4000, "loan_relationships_deficit", 4500, "NonTradingDeficit",
         "non-trade deficits on loan relationships surrendered as group relief of £4,500.00 are more than the "
         "deficit of £4,000.00 available to surrender"},
        {4000, 0, 0, 0, "bf_trading_losses", 6000, nullptr, ""},
        {4000, 0, 0, 0, "bf_trading_losses", 7000, nullptr,
         "carried-forward trading losses surrendered as group relief of £7,000.00 are more than the losses of "
         "£6,000.00 available to surrender"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.surrendered));
        const bool broughtForward = c.element == nullptr;  // a surrender of losses brought forward
        json surrender = json::array({{{"kind", 2},
                                       {"company", "Consort Holdings Ltd"},
                                       {"period_start", "2023-04-01"},
                                       {"period_end", "2024-03-31"},
                                       {"reference", {"", "ABCDEF", "7890"}},
                                       {"amount", broughtForward ? 0.0 : c.surrendered},
                                       {"analysis", {{c.kind, c.surrendered}}}}});
        if (broughtForward) surrender[0]["brought_forward"] = c.surrendered;
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", c.sales, c.costs, surrender}}, [&](json& client) {
            if (broughtForward) client["periods"][0]["trading_losses_brought_forward"] = 10000;
            client["accounts"].push_back({{"number", 4200}, {"description", "Rent received"}, {"group", 306}});
            if (c.rent != 0) client["periods"][0]["totals"]["4200"] = c.rent;
            if (c.interest != 0) client["periods"][0]["totals"]["4000"] = c.interest;
        }));
        const json ctap = Computed("2024-03-31");
        if (*c.warning == '\0')
            EXPECT_EQ(Limited(ctap), "");
        else
            EXPECT_TRUE(Has(Limited(ctap), c.warning)) << Limited(ctap);
        if (broughtForward) continue;  // a surrender of losses brought forward needs its own consent
        // A UK property business loss (of the second group) is surrendered only beyond the gross profits: the
        // computation holds the surrender to what is available and the return carries that (0 carries none).
        const bool held = std::string(c.kind) == "excess_property_losses";
        if (*c.warning != '\0' && held) {
            const double available = c.surrendered == 3000 ? 0 : c.surrendered == 6000 ? 5000 : 3000;
            const std::string xml = FiledReturn("2024-03-31");
            EXPECT_NEAR(Amount(xml, c.element), available, 0.005) << c.element;
            continue;
        }
        if (*c.warning != '\0') {
            const Result refused = MakeReturn("2024-03-31");
            EXPECT_EQ(refused.code, 1) << refused.out;
            EXPECT_TRUE(Has(refused.err, std::string("The ") + c.warning + ". Change the surrender on Group and "
                                                                          "Consortium."))
                << refused.err;
            continue;
        }
        const std::string xml = FiledReturn("2024-03-31");
        EXPECT_NEAR(Amount(xml, c.element), c.surrendered, 0.005) << c.element;
    }
}

// SMALL04's year to 31 March 2023 with profits of 46,000, taxed at 19% (financial year 2022): 8,740.00, against
// which 5,000 of double taxation relief is keyed: net liability 3,740.00. The year after loses 26,000 (sales 10,000,
// costs 36,000), carried back under CTA 2010 s.37(3)(b): the earlier profits fall to 20,000 and their tax to
// 20,000 x 19% = 3,800.00. The credit is no more than the UK tax on the income (TIOPA 2010 s.42): 3,800.00 of it,
// net liability 0 (boxes 440 3,800, 450 3,800, 470 3,800, 475 0: rules 9242 and 9248). Community investment relief of
// 1,008 keyed then comes first (box 445 1,008) and leaves 2,792.00 for the credit. With the carry-back withdrawn the
// tax is 8,740.00 again and both reliefs are whole: net liability 8,740 - 1,008 - 5,000 = 2,732.00.
TEST_F(ReliefsCappedRunTest, DoubleTaxationReliefFollowsTheTaxAfterALossCarriedBack) {
    ASSERT_NO_FATAL_FAILURE(
        Import({{"2022-04-01", "2023-03-31", 46000, 0, json()}, {"2023-04-01", "2024-03-31", 10000, 36000, json()}}));
    ASSERT_NEAR(Figure(Computed("2023-03-31"), "ct_chargeable"), 8740, 0.005);
    Keyed("2023-03-31", "page 8\nset Double taxation relief = 5,000.00\nok\n");
    json year = Computed("2023-03-31");
    EXPECT_NEAR(Figure(year, "double_taxation_relief"), 5000, 0.005);
    EXPECT_NEAR(Figure(year, "net_corporation_tax_liability"), 3740, 0.005);
    EXPECT_EQ(Limited(year), "");

    Keyed("2024-03-31", "menu 40007\nset Loss carried back to the previous period = 26,000.00\nok\n");
    year = Computed("2023-03-31");
    EXPECT_NEAR(Figure(year, "pcct"), 20000, 0.005);
    EXPECT_NEAR(Figure(year, "ct_chargeable"), 3800, 0.005);
    EXPECT_NEAR(Figure(year, "double_taxation_relief"), 3800, 0.005);
    EXPECT_NEAR(Figure(year, "reliefs_in_terms_of_tax"), 3800, 0.005);
    EXPECT_NEAR(Figure(year, "net_corporation_tax_liability"), 0, 0.005);
    const char* warning =
        "double taxation relief of £5,000.00 is more than the tax of £3,800.00 it may relieve; £3,800.00 is taken "
        "(box 450)";
    EXPECT_TRUE(Has(Limited(year), warning)) << Limited(year);
    std::string said;
    std::string xml = FiledReturn("2023-03-31", &said);
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), 3800, 0.005) << "box 440";
    EXPECT_NEAR(Amount(xml, "DoubleTaxationRelief"), 3800, 0.005) << "box 450";
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxLiability"), 0, 0.005) << "box 475";
    EXPECT_TRUE(Has(said, std::string("ctax: warning: ") + warning)) << said;
    EXPECT_TRUE(Has(PrintedLine("2023-03-31", "450 "), "3,800.00")) << PrintedLine("2023-03-31", "450 ");

    Keyed("2023-03-31", "page 8\nset Community investment relief = 1,008.00\nok\n");
    year = Computed("2023-03-31");
    EXPECT_NEAR(Figure(year, "community_investment_relief"), 1008, 0.005);
    EXPECT_NEAR(Figure(year, "double_taxation_relief"), 2792, 0.005);
    EXPECT_NEAR(Figure(year, "net_corporation_tax_liability"), 0, 0.005);
    EXPECT_TRUE(Has(Limited(year), "double taxation relief of £5,000.00 is more than the tax of £2,792.00 it may "
                                   "relieve; £2,792.00 is taken (box 450)"))
        << Limited(year);
    xml = FiledReturn("2023-03-31");
    EXPECT_NEAR(Amount(xml, "CommunityInvestmentRelief"), 1008, 0.005) << "box 445";
    EXPECT_NEAR(Amount(xml, "DoubleTaxationRelief"), 2792, 0.005) << "box 450";

    Keyed("2024-03-31", "menu 40007\nset Loss carried back to the previous period = 0\nok\n");
    year = Computed("2023-03-31");
    EXPECT_NEAR(Figure(year, "ct_chargeable"), 8740, 0.005);
    EXPECT_NEAR(Figure(year, "community_investment_relief"), 1008, 0.005);
    EXPECT_NEAR(Figure(year, "double_taxation_relief"), 5000, 0.005) << "the relief keyed is kept whole";
    EXPECT_NEAR(Figure(year, "net_corporation_tax_liability"), 2732, 0.005);
    EXPECT_EQ(Limited(year), "");
    FiledReturn("2023-03-31");
}

// Community investment relief relieves no more than the tax (box 440 less the CVS investment relief): keyed above the
// tax the CTAP's computation has worked out, page 8 refuses it, naming the most it may take, and keeps what it held.
// - SMALL04's 2021 of the demo makes a loss: no tax, so 1,008 is refused and the most is £0.00 (as double taxation
//   relief on the same page is): nothing kept, nothing limited, and the return passes (rules 9241 and 9344);
// - the year to 31 March 2023 with profits of 46,000 is taxed 46,000 x 19% = 8,740.00 (financial year 2022): 9,000
//   is refused naming £8,740.00, 3,000 is taken whole. A loss of 36,000 of the year after (sales 10,000, costs
//   46,000) carried back (CTA 2010 s.37(3)(b)) leaves profits of 10,000 and a tax of 1,900.00: the relief kept is
//   then the computation's to limit, to 1,900.00 (said), and the return still passes.
TEST_F(ReliefsCappedRunTest, CommunityInvestmentReliefAboveTheTaxIsRefusedWhereItIsKeyed) {
    const std::string refusedOnLoss =
        "Community investment relief of \u00a31,008.00 is more than the tax of \u00a30.00 it may relieve: the most it "
        "may take is \u00a30.00 (box 445).";
    ASSERT_NO_FATAL_FAILURE(Import({}));
    std::string seen = Keyed("2021-12-31", "page 8\nset Community investment relief = 1,008.00\nok\n"
                                           "expect box Reliefs and Deductions in Terms of Tax\nanswer OK\n"
                                           "expect field Community investment relief = 0.00\nok\n");
    EXPECT_TRUE(Has(seen, refusedOnLoss)) << seen;
    json ctap = Computed("2021-12-31");
    EXPECT_NEAR(Figure(ctap, "ct_chargeable"), 0, 0.005);
    EXPECT_NEAR(Figure(ctap, "community_investment_relief"), 0, 0.005);
    EXPECT_EQ(Limited(ctap), "");
    std::string xml = FiledReturn("2021-12-31");
    EXPECT_NEAR(Amount(xml, "CommunityInvestmentRelief"), 0, 0.005);

    ASSERT_NO_FATAL_FAILURE(
        Import({{"2022-04-01", "2023-03-31", 46000, 0, json()}, {"2023-04-01", "2024-03-31", 10000, 46000, json()}}));
    ASSERT_NEAR(Figure(Computed("2023-03-31"), "ct_chargeable"), 8740, 0.005);
    seen = Keyed("2023-03-31", "page 8\nset Community investment relief = 9,000.00\nok\nanswer OK\n"
                               "set Community investment relief = 3,000.00\nok\n");
    EXPECT_TRUE(Has(seen, "Community investment relief of \u00a39,000.00 is more than the tax of \u00a38,740.00 it may "
                          "relieve: the most it may take is \u00a38,740.00 (box 445)."))
        << seen;
    ctap = Computed("2023-03-31");
    EXPECT_NEAR(Figure(ctap, "community_investment_relief"), 3000, 0.005);
    EXPECT_NEAR(Figure(ctap, "net_corporation_tax_liability"), 5740, 0.005);
    EXPECT_EQ(Limited(ctap), "");

    Keyed("2024-03-31", "menu 40007\nset Loss carried back to the previous period = 36,000.00\nok\n");
    ctap = Computed("2023-03-31");
    EXPECT_NEAR(Figure(ctap, "pcct"), 10000, 0.005);
    EXPECT_NEAR(Figure(ctap, "ct_chargeable"), 1900, 0.005);
    EXPECT_NEAR(Figure(ctap, "community_investment_relief"), 1900, 0.005);
    EXPECT_NEAR(Figure(ctap, "net_corporation_tax_liability"), 0, 0.005);
    EXPECT_TRUE(Has(Limited(ctap), "community investment relief of \u00a33,000.00 is more than the tax of \u00a31,900.00 "
                                   "it may relieve; \u00a31,900.00 is taken (box 445)"))
        << Limited(ctap);
    xml = FiledReturn("2023-03-31");
    EXPECT_NEAR(Amount(xml, "CommunityInvestmentRelief"), 1900, 0.005) << "box 445";
}

// A claim to group relief keyed on page 22 above the profits the CTAP's computation leaves for it (CTA 2010 s.137)
// is refused where it is keyed, naming the most it may claim; the entry stays open with what was keyed:
// - SMALL04's 2021 of the demo makes a loss: a claim of 1,022 has no profits to relieve, the most is £0.00, and
//   cancelled nothing is kept (no claim, box 310 0);
// - the year from 1 April 2023 with profits of 40,000: a claim of 50,000 is refused naming £40,000.00, the claim
//   keyed again at 40,000 is taken whole (box 310 40,000, box 315 0) without a warning, and the return passes.
TEST_F(ReliefsCappedRunTest, AGroupClaimAboveTheProfitsIsRefusedWhereItIsKeyed) {
    const auto claimKeyed = [](const char* from, const char* to, const char* amount) {
        return std::string("page 22\nexpect form Group and Consortium (CT600C)\n"
                           "choose Kind = Claim to group relief\nset Company name = Consort Holdings Ltd\n"
                           "set Accounting period from = ") +
               from + "\nset Accounting period to = " + to +
               "\nset Tax reference part 2 = 12345\nset Tax reference part 3 = 67890\n"
               "set Amount claimed or surrendered = " +
               amount +
               "\nset Authorised person = Sarah Smallwood\nset Authorising company = SMALL04 Ltd\n"
               "set Status of the authorised person = DIRECTOR\nok\nexpect box Group and Consortium (CT600C)\n"
               "answer OK\nexpect form Group and Consortium (CT600C)\n";
    };
    ASSERT_NO_FATAL_FAILURE(Import({}));
    std::string seen = Keyed("2021-12-31", claimKeyed("01/01/2021", "31/12/2021", "1,022.00") + "cancel\nanswer Yes\n");
    EXPECT_TRUE(Has(seen, "The claims to group relief (box 310) of \u00a31,022.00 are more than the profits of \u00a30.00 "
                          "they may relieve: the most they may claim is \u00a30.00."))
        << seen;
    json ctap = Computed("2021-12-31");
    EXPECT_NEAR(Figure(ctap, "group_relief"), 0, 0.005);
    EXPECT_EQ(Limited(ctap), "");
    FiledReturn("2021-12-31");

    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 40000, 0, json()}}));
    seen = Keyed("2024-03-31", claimKeyed("01/04/2023", "31/03/2024", "50,000.00") +
                                   "set Amount claimed or surrendered = 40,000.00\nok\n");
    EXPECT_TRUE(Has(seen, "The claims to group relief (box 310) of \u00a350,000.00 are more than the profits of "
                          "\u00a340,000.00 they may relieve: the most they may claim is \u00a340,000.00."))
        << seen;
    ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "group_relief"), 40000, 0.005);
    EXPECT_NEAR(Figure(ctap, "pcct"), 0, 0.005);
    EXPECT_EQ(Limited(ctap), "");
    const std::string xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "GroupRelief"), 40000, 0.005) << "box 310";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
}

// A surrender as group relief keyed on page 24 above what the CTAP may surrender of its kind (CTA 2010 s.99) is
// refused where it is keyed, naming what is available; the entry stays open with what was keyed. SMALL04's year
// from 1 April 2023:
// - trading profits of 40,000 (sales 40,000, no costs): no trading loss, a surrender of 1,024 of trading losses is
//   refused naming £0.00, and cancelled nothing is kept (no surrender, the return made without one);
// - a trading loss of 20,000 (sales 10,000, costs 30,000) beside bank interest of 2,000: the claim against the
//   period's total profits takes only what the surrender leaves, so the whole 20,000 may be surrendered: 20,000.01
//   is refused naming £20,000.00, 20,000 keyed again is taken: the claim takes nothing, the interest of 2,000 is
//   chargeable, 20,000 is available to surrender (box 785) and the return carries the surrender (C-boxes 20,000).
TEST_F(ReliefsCappedRunTest, AGroupSurrenderAboveWhatIsAvailableIsRefusedWhereItIsKeyed) {
    const auto surrenderKeyed = [](const char* amount) {
        return std::string("page 24\nexpect form Group and Consortium (CT600C)\n"
                           "choose Kind = Surrender as group relief\nset Company name = Consort Holdings Ltd\n"
                           "set Accounting period from = 01/04/2023\nset Accounting period to = 31/03/2024\n"
                           "set Tax reference part 2 = 12345\nset Tax reference part 3 = 67890\n"
                           "set Amount claimed or surrendered = ") +
               amount + "\nset Trading losses = " + amount +
               "\nok\nexpect box Group and Consortium (CT600C)\nanswer OK\n"
               "expect form Group and Consortium (CT600C)\n";
    };
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 40000, 0, json()}}));
    std::string seen = Keyed("2024-03-31", surrenderKeyed("1,024.00") + "cancel\nanswer Yes\n");
    EXPECT_TRUE(Has(seen, "The trading losses surrendered as group relief of \u00a31,024.00 are more than the loss of "
                          "\u00a30.00 available to surrender: the most that may be surrendered is \u00a30.00."))
        << seen;
    EXPECT_EQ(Limited(Computed("2024-03-31")), "");
    std::string xml = FiledReturn("2024-03-31");
    EXPECT_EQ(ElementText(xml, "SurrenderedGroupRelief"), "(none)");

    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 10000, 30000, json()}},
                                   [](json& client) { client["periods"][0]["totals"]["4000"] = 2000; }));
    seen = Keyed("2024-03-31", surrenderKeyed("20,000.01") +
                                   "set Amount claimed or surrendered = 20,000.00\nset Trading losses = 20,000.00\nok\n");
    EXPECT_TRUE(Has(seen, "The trading losses surrendered as group relief of \u00a320,000.01 are more than the loss "
                          "of \u00a320,000.00 available to surrender: the most that may be surrendered is "
                          "\u00a320,000.00."))
        << seen;
    const json ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "pcct"), 2000, 0.005);
    EXPECT_NEAR(Figure(ctap, "loss_for_group_relief"), 20000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 0, 0.005);
    EXPECT_EQ(Limited(ctap), "");
    xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "TotalSurrender"), 20000, 0.005);
}

}  // namespace
