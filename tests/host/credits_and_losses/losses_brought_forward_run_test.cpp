// Losses and deficits of periods from 1 April 2017 brought forward and claimed against total profits, and losses on
// intangible fixed assets brought forward, as a practitioner keys and carries them: the loss year computed, the next
// year brought forward with Edit > Bring Forward, the claim made on the losses entry's screens (or given in the
// practice file), and every output stating one figure: `ctax compute --json`, the printed computation (row 14), the
// tagged computation (row 0), the printed CT600 (row 10) and the electronic return (the schemas and HMRC's rules).
// - CTA 2010 s.45A: a trading loss of a period from 1 April 2017 carried forward may, by claim, be deducted from the
//   total profits of a later period (the trade's own profits take the losses brought forward first); box 285.
// - CTA 2009 s.463G: the same for a non-trading loan-relationship deficit; box 263.
// - CTA 2009 s.753: a non-trading loss on intangible fixed assets carried forward is treated as such a loss of the
//   next period, set against its total profits; box 265.
// - CTA 2010 ss.269ZB, 269ZD, 269ZR: losses brought forward take at most the deductions allowance (£5m for a year)
//   and half the profits above it.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "credits_and_losses_fixture.h"

namespace losses_brought_forward {

using namespace credits_and_losses;

// A client whose profits exceed the deductions allowance with losses brought forward opens with the loss restriction's
// warning: read, and ticked not to be shown again for the CTAP.
constexpr const char* kRestrictionNoted =
    "expect form Client Warnings\ndblclick Warnings = Loss restriction may be applicable\n"
    "expect form Loss restriction\ntick Do not show this warning again for this CTAP\nok\nok\n";

class LossesBroughtForwardRunTest : public CreditsAndLossesTest {
protected:
    // A period of SMALL04 (its chart: 1000 sales, 2000 cost of sales, 4000 bank interest, a loan relationship).
    struct Period {
        const char* start;
        const char* end;
        long long sales, costs, interest;
        json extra = json::object();  // more fields of the period
    };
    void Import(const std::vector<Period>& periods) {
        std::vector<SmallPeriod> small;
        for (const Period& p : periods) small.push_back({p.start, p.end, p.sales, p.costs, p.interest, json(), p.extra});
        ASSERT_NO_FATAL_FAILURE(ImportSmall(small, true));
    }
    // The loss year computed and the next year brought forward from it, as a practitioner does.
    void BringForward(const std::string& previousEnd) {
        ASSERT_NO_FATAL_FAILURE(Compute(previousEnd));
        const std::string t = Keyed("", kBringForward);
        ASSERT_NE(t.find("Brought forward"), std::string::npos) << t;
    }
    static double ReturnFigure(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? std::nan("") : std::stod(text);
    }
    // One figure of the last period stated alike by every output: the profits chargeable (box 315) and the box of
    // the claim (`box`, the return's element `element` within `section`, row 14's line `caption`).
    void ExpectEveryOutput(double profits, const std::string& box, const std::string& element,
                           const std::string& caption, double claimed,
                           const std::string& section = "DeductionsAndReliefs") {
        const json c = Computed();
        EXPECT_NEAR(Figure(c, "pcct"), profits, 0.005) << "compute --json";
        const std::string computation = Printed("", 14, "Computation", ".txt");
        EXPECT_NEAR(std::fabs(LineFigure(computation, caption)), claimed, 0.005) << computation;
        // Capitals close a computation with deductions from the total profits; one without closes in mixed case.
        const double chargeable = std::isnan(LineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX"))
                                      ? LineFigure(computation, "Profits chargeable to corporation tax")
                                      : LineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX");
        EXPECT_NEAR(chargeable, profits, 0.005) << computation;
        const std::string printed = Printed("", 10, "CT600", ".pdf");
        EXPECT_NEAR(BoxFigure(printed, box), claimed, 0.005) << "printed box " << box << "\n" << printed;
        EXPECT_NEAR(BoxFigure(printed, "315"), profits, 0.005) << "printed box 315";
        const std::string tagged = Printed("", 0, "Tagged", ".xhtml");
        EXPECT_NE(tagged.find(Grouped(claimed, false)), std::string::npos) << "row 0 states " << claimed;
        const std::string xml = CheckedReturn();
        const std::size_t from = xml.find("<" + section + ">");
        const std::string deductions =
            from == std::string::npos ? "" : xml.substr(from, xml.find("</" + section + ">", from) - from);
        EXPECT_NEAR(ReturnFigure(deductions, element), claimed, 0.005) << element << "\n" << deductions;
        EXPECT_NEAR(ReturnFigure(xml, "ChargeableProfits"), profits, 0.005) << "the return's profits chargeable";
    }
};

// 2021 makes a trading loss of 30,000 (sales 10,000, costs 40,000) with nothing to set it against: all of it is
// carried forward, a loss of a period from 1 April 2017. 2022 has a trading profit of 5,000 and bank interest of
// 10,000, and brings the 30,000 forward (Edit > Bring Forward). The trade's profit takes 5,000 of it (box 160); the
// interest is chargeable until a claim under s.45A sets losses against it:
// - 12,000 is more than the 10,000 of profits left: refused, naming 10,000 as the most;
// - 4,000 (part of what it could take): profits chargeable 10,000 - 4,000 = 6,000, corporation tax at 19% 1,140,
//   carried forward 30,000 - 5,000 - 4,000 = 21,000;
// - 10,000: profits chargeable nil, carried forward 15,000.
TEST_F(LossesBroughtForwardRunTest, TradingLossesBroughtForwardAreClaimedAgainstTheInterest) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 10000, 40000, 0},
                                    {"2022-01-01", "2022-12-31", 25000, 20000, 10000}}));
    ASSERT_NEAR(Figure(Computed("2021-12-31"), "trading_losses_cf"), 30000.0, 0.005);
    ASSERT_NO_FATAL_FAILURE(BringForward("2021-12-31"));
    const json before = Computed();
    EXPECT_NEAR(Figure(before, "trading_losses_bf"), 30000.0, 0.005);
    EXPECT_NEAR(Figure(before, "trading_losses_bf_post"), 30000.0, 0.005);
    EXPECT_NEAR(Figure(before, "pcct"), 10000.0, 0.005) << "the interest stays chargeable without a claim";
    EXPECT_NEAR(Figure(before, "trading_losses_cf"), 25000.0, 0.005);
    EXPECT_NEAR(Carried(before, "trading_losses_claimed_against_total_profits"), 0.0, 0.005);

    const std::string refused = Keyed("",
                                      "menu 40007\nexpect form Trading Losses\n"
                                      "expect field Losses brought forward from 1 April 2017 available = 25,000.00\n"
                                      "set Losses brought forward claimed against total profits = 12,000\nok\n"
                                      "answer OK\ncancel\n");
    EXPECT_NE(refused.find("at most 10000.00 can be claimed"), std::string::npos) << refused;
    EXPECT_NEAR(Figure(Computed(), "pcct"), 10000.0, 0.005) << "nothing kept";

    Keyed("", "menu 40007\nset Losses brought forward claimed against total profits = 4,000\nok\n");
    const json partial = Computed();
    EXPECT_NEAR(Carried(partial, "trading_losses_claimed_against_total_profits"), 4000.0, 0.005);
    EXPECT_NEAR(Figure(partial, "trading_losses_cf"), 21000.0, 0.005);
    EXPECT_NEAR(Figure(partial, "trading_losses_cf_post"), 21000.0, 0.005);
    EXPECT_NEAR(Figure(partial, "corporation_tax"), 1140.0, 0.005);
    ExpectEveryOutput(6000.0, "285", "TradingLossesCarriedForward", "Trading losses b/fwd against non trade", 4000.0);
    // The claim reopens as kept.
    Keyed("", "menu 40007\nexpect field Losses brought forward claimed against total profits = 4,000.00\ncancel\n");

    Keyed("", "menu 40007\nset Losses brought forward claimed against total profits = 10,000\nok\n");
    const json whole = Computed();
    EXPECT_NEAR(Figure(whole, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(whole, "trading_losses_cf"), 15000.0, 0.005);
}

// The claim in the practice file, case by case (a period of its own, the losses brought forward given with it):
// - a loss of before 1 April 2017 (2017's losses brought forward all arose before it): no s.45A claim is possible;
//   the 10,000 claimed takes nothing, the interest of 10,000 stays chargeable and the 30,000 is carried forward;
// - the deductions allowance biting: 10,000,000 brought forward, no trading profit and interest of 8,000,000: the
//   losses brought forward take at most 5,000,000 + 50% x (8,000,000 - 5,000,000) = 6,500,000 of the profits, so
//   a claim of the whole takes 6,500,000; 1,500,000 stays chargeable and 3,500,000 is carried forward;
// - the same with a trading profit of 6,000,000 and interest of 2,000,000: the trade's own profits take 6,000,000
//   of the losses, leaving 500,000 of the 6,500,000 for the claim; 1,500,000 stays chargeable, 3,500,000 is
//   carried forward;
// - profits below the allowance: 40,000 brought forward, interest of 25,000, a claim of 30,000 takes 25,000.
TEST_F(LossesBroughtForwardRunTest, AClaimInThePracticeFileTakesWhatTheLawAllows) {
    struct Case {
        const char* name;
        Period period;
        double claimed, profits, carried;
    };
    const json claim = {{"ctap", {{"trading_losses_claimed_against_total_profits", 10000000}}}};
    const std::vector<Case> cases{
        {"a loss of before 1 April 2017",
         {"2017-01-01", "2017-12-31", 50000, 50000, 10000,
          {{"trading_losses_brought_forward", 30000},
           {"ctap", {{"trading_losses_claimed_against_total_profits", 10000}}}}},
         0.0, 10000.0, 30000.0},
        {"the deductions allowance biting",
         {"2022-01-01", "2022-12-31", 100000, 100000, 8000000,
          {{"trading_losses_brought_forward", 10000000}, {"ctap", claim["ctap"]}}},
         6500000.0, 1500000.0, 3500000.0},
        {"the trade's profits first",
         {"2022-01-01", "2022-12-31", 6100000, 100000, 2000000,
          {{"trading_losses_brought_forward", 10000000}, {"ctap", claim["ctap"]}}},
         500000.0, 1500000.0, 3500000.0},
        {"profits below the allowance",
         {"2022-01-01", "2022-12-31", 100000, 100000, 25000,
          {{"trading_losses_brought_forward", 40000},
           {"ctap", {{"trading_losses_claimed_against_total_profits", 30000}}}}},
         25000.0, 0.0, 15000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
        ASSERT_NO_FATAL_FAILURE(Import({c.period}));
        const json ctap = Computed();
        EXPECT_NEAR(Carried(ctap, "trading_losses_claimed_against_total_profits"), c.claimed, 0.005);
        EXPECT_NEAR(Figure(ctap, "pcct"), c.profits, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), c.carried, 0.005);
    }
    // On the screen the most is named.
    const std::string refused = Keyed("",
                                      "menu 40007\nset Losses brought forward claimed against total profits = "
                                      "40,000\nok\nanswer OK\ncancel\n");
    EXPECT_NE(refused.find("at most 25000.00 can be claimed"), std::string::npos) << refused;
}

// The trade's own profits take the losses brought forward as the person enters them on Edit > Losses, which is how
// the restriction to the deductions allowance is keyed. A year from 1 April 2023 (main rate 25%): trading profit
// 10,000,000, bank interest 2,000,000, 20,000,000 of losses from 1 April 2017 brought forward. Calculated, the
// trade takes 10,000,000 of them: profits chargeable 2,000,000, tax 500,000, 10,000,000 carried forward. CTA 2010
// ss.269ZB, 269ZR allow at most the deductions allowance of 5,000,000 and half the profits above it:
// 5,000,000 + 50% x (10,000,000 - 5,000,000) = 7,500,000. Entered so: profits chargeable 12,000,000 - 7,500,000 =
// 4,500,000, tax 25% = 1,125,000, carried forward 20,000,000 - 7,500,000 = 12,500,000, and every output says it.
// Refused: 1 before 1 April 2017 (none brought forward arose then) and 10,000,001 (more than the trading profits).
// Unticked, the calculated figures are back.
TEST_F(LossesBroughtForwardRunTest, TheLossesBroughtForwardTheTradeTakesAreEnteredOnTheLossesScreen) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 10100000, 100000, 2000000,
                                     {{"trading_losses_brought_forward", 20000000}}}}));
    Keyed("", kRestrictionNoted);
    const json calculated = Computed();
    ASSERT_NEAR(Figure(calculated, "trading_losses_bf_post"), 20000000.0, 0.005);
    EXPECT_NEAR(Figure(calculated, "pcct"), 2000000.0, 0.005);
    EXPECT_NEAR(Figure(calculated, "corporation_tax"), 500000.0, 0.005);
    EXPECT_NEAR(Figure(calculated, "trading_losses_cf"), 10000000.0, 0.005);

    const std::string tick = "tick Amend the brought forward losses utilised against trading profits\n";
    const std::string refused = Keyed(
        "",
        "menu 40007\nexpect form Trading Losses\n"
        "expect field Brought forward losses utilised arising from 1 April 2017 = 10,000,000.00\n" +
            tick +
            "set Brought forward losses utilised arising before 1 April 2017 = 1\nok\nanswer OK\n"
            "set Brought forward losses utilised arising before 1 April 2017 = 0\n"
            "set Brought forward losses utilised arising from 1 April 2017 = 10,000,001\nok\nanswer OK\ncancel\n");
    EXPECT_NE(refused.find("brought forward: at most 0.00."), std::string::npos) << refused;
    EXPECT_NE(refused.find("more than the trading profits: at most 10000000.00."), std::string::npos) << refused;
    EXPECT_NEAR(Figure(Computed(), "pcct"), 2000000.0, 0.005) << "nothing kept";

    Keyed("",
          "menu 40007\n" + tick + "set Brought forward losses utilised arising from 1 April 2017 = 7,500,000\nok\n");
    const json restricted = Computed();
    EXPECT_NEAR(Figure(restricted, "corporation_tax"), 1125000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "trading_losses_cf"), 12500000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "trading_losses_cf_post"), 12500000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "trading_losses_cf_pre"), 0.0, 0.005);
    ExpectEveryOutput(4500000.0, "160", "LossesBroughtForward", "Trading losses b/fwd utilised", 7500000.0, "Trading");
    Keyed("",
          "menu 40007\nexpect field Amend the brought forward losses utilised against trading profits = ticked\n"
          "expect field Brought forward losses utilised arising from 1 April 2017 = 7,500,000.00\ncancel\n");

    Keyed("",
          "menu 40007\nuntick Amend the brought forward losses utilised against trading profits\n"
          "expect field Brought forward losses utilised arising from 1 April 2017 = 10,000,000.00\nok\n");
    const json back = Computed();
    EXPECT_NEAR(Figure(back, "pcct"), 2000000.0, 0.005);
    EXPECT_NEAR(Figure(back, "trading_losses_cf"), 10000000.0, 0.005);
}

// The limit of a claim against total profits is worked from the losses brought forward the trade takes as they stand on
// the form, not as stored: what the trade no longer takes is left for the claim. A year from 1 April 2023 (main rate
// 25%): trading profit 8,000,000, bank interest 4,000,000, 10,000,000 of losses from 1 April 2017 brought forward.
// Calculated, the trade takes 8,000,000 of them. The restriction (CTA 2010 ss.269ZB, 269ZD, 269ZR) allows the losses
// brought forward to take at most the relevant maximum:
//   5,000,000 + 50% x (12,000,000 - 5,000,000) = 8,500,000,
// so in the same visit as the trade's figure is amended to 6,500,000 a claim of 8,500,000 - 6,500,000 = 2,000,000
// against total profits is within it (the losses left, 10,000,000 - 6,500,000 = 3,500,000, and the profits left,
// 12,000,000 - 6,500,000 = 5,500,000, are more). 2,000,000.01 is refused naming 2,000,000.00; 2,000,000 is taken:
// profits chargeable 12,000,000 - 6,500,000 - 2,000,000 = 3,500,000, tax 25% = 875,000, carried forward
// 10,000,000 - 8,500,000 = 1,500,000, stated alike by every output. Back the other way in one visit: the trade's figure
// amended to 8,000,000 leaves 8,500,000 - 8,000,000 = 500,000 for the claim, so the 2,000,000 kept is refused naming
// 500,000.00, and cancelled nothing changes.
TEST_F(LossesBroughtForwardRunTest, TheClaimsLimitFollowsTheLossesTheTradeTakesOnTheSameForm) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 8100000, 100000, 4000000,
                                     {{"trading_losses_brought_forward", 10000000}}}}));
    Keyed("", kRestrictionNoted);
    ASSERT_NEAR(Figure(Computed(), "pcct"), 4000000.0, 0.005);

    const std::string claimed = "set Losses brought forward claimed against total profits = ";
    const std::string keyed = Keyed("",
                                    "menu 40007\nexpect form Trading Losses\n"
                                    "tick Amend the brought forward losses utilised against trading profits\n"
                                    "set Brought forward losses utilised arising from 1 April 2017 = 6,500,000\n" +
                                        claimed + "2,000,000.01\nok\nanswer OK\n" + claimed + "2,000,000\nok\n");
    EXPECT_NE(keyed.find("The losses brought forward claimed against total profits (2000000.01) are more than the "
                         "losses of periods from 1 April 2017 brought forward, the profits and the deductions "
                         "allowance allow: at most 2000000.00 can be claimed."),
              std::string::npos)
        << keyed;
    const json restricted = Computed();
    EXPECT_NEAR(Carried(restricted, "trading_losses_claimed_against_total_profits"), 2000000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "corporation_tax"), 875000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "trading_losses_cf"), 1500000.0, 0.005);
    ExpectEveryOutput(3500000.0, "285", "TradingLossesCarriedForward", "Trading losses b/fwd against non trade",
                      2000000.0);

    const std::string back = Keyed("",
                                   "menu 40007\nexpect field Losses brought forward claimed against total profits = "
                                   "2,000,000.00\nset Brought forward losses utilised arising from 1 April 2017 = "
                                   "8,000,000\nok\nanswer OK\ncancel\n");
    EXPECT_NE(back.find("(2000000.00) are more than"), std::string::npos) << back;
    EXPECT_NE(back.find("at most 500000.00 can be claimed."), std::string::npos) << back;
    EXPECT_NEAR(Figure(Computed(), "pcct"), 3500000.0, 0.005) << "nothing kept";
}

// The entered figure is the year's own and what it leaves is carried across: 7,500,000 entered for the year to
// 31 March 2024 (as above) carries 12,500,000 into the next year, brought forward with Edit > Bring Forward, whose
// trading profit of 1,000,000 (within the deductions allowance) takes 1,000,000 of it as calculated: profits
// chargeable nil, 11,500,000 carried forward. A CTAP of 2016, before losses were split by when they arose, does not
// offer the figures at all.
TEST_F(LossesBroughtForwardRunTest, TheEnteredLossesBroughtForwardCarryTheRestIntoTheNextYear) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 10100000, 100000, 2000000,
                                     {{"trading_losses_brought_forward", 20000000}}},
                                    {"2024-04-01", "2025-03-31", 1100000, 100000, 0}}));
    Keyed("2024-03-31", kRestrictionNoted);
    Keyed("2024-03-31",
          "menu 40007\ntick Amend the brought forward losses utilised against trading profits\n"
          "set Brought forward losses utilised arising from 1 April 2017 = 7,500,000\nok\n");
    ASSERT_NEAR(Figure(Computed("2024-03-31"), "trading_losses_cf"), 12500000.0, 0.005);
    ASSERT_NO_FATAL_FAILURE(BringForward("2024-03-31"));
    const json next = Computed();
    EXPECT_NEAR(Figure(next, "trading_losses_bf"), 12500000.0, 0.005);
    EXPECT_NEAR(Figure(next, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(next, "trading_losses_cf"), 11500000.0, 0.005);

    ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
    ASSERT_NO_FATAL_FAILURE(Import({{"2016-01-01", "2016-12-31", 60000, 10000, 0,
                                     {{"trading_losses_brought_forward", 30000}}}}));
    const std::string old = Keyed("",
                                  "menu 40007\ntick Amend the brought forward losses utilised against trading "
                                  "profits\nok\n",
                                  false);
    EXPECT_NE(old.find("is not shown"), std::string::npos) << old;
    EXPECT_NEAR(Figure(Computed(), "pcct"), 20000.0, 0.005) << "50,000 of profit less the 30,000 brought forward";
}

// The loss restriction's warning is raised where the restriction bites: where the total profits before any loss
// brought forward exceed the deductions allowance and losses are brought forward, whatever those losses leave. A year
// from 1 April 2023 (main rate 25%) with 10,000,000 of trading losses brought forward, 6,000,000 of them from before
// 1 April 2017. The calculated figures set all 10,000,000 against the trade's profits; the warning names the
// allowance of 5,000,000 (CTA 2010 s.269ZR) and the relevant maximum, 5,000,000 and half the profits above it
// (s.269ZB):
// - profits 12,000,000: 5,000,000 + 50% x 7,000,000 = 8,500,000 (calculated: 2,000,000 chargeable, tax 500,000);
// - profits 16,000,000: 5,000,000 + 50% x 11,000,000 = 10,500,000 (6,000,000 chargeable, tax 1,500,000);
// - profits 20,000,000: 5,000,000 + 50% x 15,000,000 = 12,500,000 (10,000,000 chargeable, tax 2,500,000).
// Profits of 5,000,000 (not above the allowance) with the same losses, and profits of 12,000,000 with none brought
// forward, raise nothing. Entered as the warning asks (Edit > Losses: 6,000,000 before 1 April 2017 and 2,500,000
// from it), the 12,000,000 year is chargeable on 3,500,000, tax 875,000, 1,500,000 carried forward, and the tagged
// computation states the relevant maximum of 8,500,000.
TEST_F(LossesBroughtForwardRunTest, TheLossRestrictionWarningIsRaisedWhereTheRestrictionBites) {
    const json losses = {{"trading_losses_brought_forward", 10000000},
                         {"trading_losses_brought_forward_pre_2017", 6000000}};
    const struct {
        long long profits;
        json extra;
        const char* most;  // the relevant maximum the warning names; null: no warning
        double chargeable, tax;
    } cases[] = {
        {12000000, losses, "8,500,000.00", 2000000, 500000},
        {16000000, losses, "10,500,000.00", 6000000, 1500000},
        {20000000, losses, "12,500,000.00", 10000000, 2500000},
        {5000000, losses, nullptr, 0, 0},
        {12000000, json::object(), nullptr, 12000000, 3000000},
    };
    const std::string restriction = "Loss restriction may be applicable";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.profits) + (c.extra.empty() ? " without losses" : ""));
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", c.profits + 100000, 100000, 0, c.extra}}));
        const json calculated = Computed();
        EXPECT_NEAR(Figure(calculated, "pcct"), c.chargeable, 0.005);
        EXPECT_NEAR(Figure(calculated, "corporation_tax"), c.tax, 0.005);
        const Result opened = Ctax("run " + Q(dir_) + " --client SMALL04");
        EXPECT_EQ(opened.code, 0) << opened.err;
        EXPECT_EQ(opened.err.find(restriction) != std::string::npos, c.most != nullptr) << opened.err;
        if (c.most == nullptr) continue;
        const std::string warned =
            Keyed("", "expect form Client Warnings\ndblclick Warnings = " + restriction +
                          "\nexpect form Loss restriction\n"
                          "expect field Deduction Allowance = 5,000,000.00; losses brought forward "
                          "may take at most " +
                          c.most + "\nok\nok\n");
        EXPECT_NE(warned.find("CTAP: 01/04/2023 to 31/03/2024"), std::string::npos) << warned;
    }

    // The 12,000,000 year keyed as the warning asks.
    ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 12100000, 100000, 0, losses}}));
    Keyed("",
          "expect form Client Warnings\nok\nmenu 40007\n"
          "tick Amend the brought forward losses utilised against trading profits\n"
          "set Brought forward losses utilised arising before 1 April 2017 = 6,000,000\n"
          "set Brought forward losses utilised arising from 1 April 2017 = 2,500,000\nok\n");
    const json restricted = Computed();
    EXPECT_NEAR(Figure(restricted, "pcct"), 3500000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "corporation_tax"), 875000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "trading_losses_cf"), 1500000.0, 0.005);
    EXPECT_NEAR(Figure(restricted, "trading_losses_cf_pre"), 0.0, 0.005);
    // The tagged computation's restriction: the relevant maximum in the total column.
    const std::string tagged = Printed("", 0, "Tagged", ".xhtml");
    const std::string tag = "name=\"ct-comp:ProfitsThatCanBeCoveredByBroughtForwardLosses\" contextRef=\""
                            "LossRestrictionCalculationHypercube_fy_2024-03-31_PostLossReform\"";
    const std::size_t most = tagged.find(tag);
    ASSERT_NE(most, std::string::npos) << "the restriction's calculation is tagged";
    EXPECT_EQ(tagged.substr(tagged.find('>', most) + 1, 10), "8,500,000<") << tagged.substr(most, 300);
}

// 2021's loan relationships make a deficit of 20,000 (interest paid) with no profits to take it: carried forward.
// 2022, brought forward with Edit > Bring Forward, has a trading profit of 30,000 and no non-trading profits, so
// nothing takes the deficit until a claim under s.463G (the losses entry's loan-relationship screen, opened by the
// Deductions and Reliefs page's button): 25,000 is refused naming 20,000; 15,000 leaves profits chargeable of
// 30,000 - 15,000 = 15,000 (corporation tax at 19%: 2,850) and carries 5,000 forward.
TEST_F(LossesBroughtForwardRunTest, ADeficitBroughtForwardIsClaimedAgainstTheTradingProfits) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 10000, 10000, -20000},
                                    {"2022-01-01", "2022-12-31", 40000, 10000, 0}}));
    ASSERT_NEAR(Carried(Computed("2021-12-31"), "deficits_carried_forward"), 20000.0, 0.005);
    ASSERT_NO_FATAL_FAILURE(BringForward("2021-12-31"));
    const json before = Computed();
    EXPECT_NEAR(Carried(before, "deficits_brought_forward"), 20000.0, 0.005);
    EXPECT_NEAR(Figure(before, "pcct"), 30000.0, 0.005);

    const std::string opened = Keyed("",
                                     "menu 19007\nexpect form Deductions and Reliefs\npush Loan Relationship Losses\n"
                                     "expect form Loan Relationship Losses\n"
                                     "set Deficits brought forward claimed against total profits = 25,000\nok\n"
                                     "answer OK\ncancel\nanswer Yes\ncancel\n");
    EXPECT_NE(opened.find("at most 20000.00 can be claimed"), std::string::npos) << opened;

    Keyed("",
          "menu 19007\npush Loan Relationship Losses\n"
          "set Deficits brought forward claimed against total profits = 15,000\nok\nok\n");
    const json claimed = Computed();
    EXPECT_NEAR(Carried(claimed, "deficits_claimed_against_total_profits"), 15000.0, 0.005);
    EXPECT_NEAR(Carried(claimed, "deficits_carried_forward"), 5000.0, 0.005);
    EXPECT_NEAR(Figure(claimed, "corporation_tax"), 2850.0, 0.005);
    ExpectEveryOutput(15000.0, "263", "CarriedForwardNonTradeDeficits", "Non-trade deficits b/fwd against trade",
                      15000.0);
}

// A non-trading loss on intangible fixed assets of 30,000 keyed on page 17 for 2021, a year without profits, is
// carried forward; brought into 2022 (trading profit 20,000) it is set against that year's total profits (s.753):
// box 265 20,000, profits chargeable nil, and only the 10,000 not used is carried forward. The page of the losses on
// intangible fixed assets shows the same: 30,000 brought forward, 20,000 utilised, 10,000 carried forward.
TEST_F(LossesBroughtForwardRunTest, AnIntangiblesLossBroughtForwardIsSetAgainstTheNextYearsProfits) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 10000, 10000, 0},
                                    {"2022-01-01", "2022-12-31", 30000, 10000, 0}}));
    Keyed("2021-12-31", "page 17\nset Non-trading losses on intangible fixed assets arising = 30,000\nok\n");
    const json loss = Computed("2021-12-31");
    EXPECT_NEAR(Carried(loss, "intangibles_losses_deducted"), 0.0, 0.005);
    EXPECT_NEAR(Carried(loss, "intangibles_losses_carried_forward"), 30000.0, 0.005);
    ASSERT_NO_FATAL_FAILURE(BringForward("2021-12-31"));
    const json next = Computed();
    EXPECT_NEAR(Carried(next, "intangibles_losses_brought_forward"), 30000.0, 0.005);
    EXPECT_NEAR(Carried(next, "intangibles_losses_deducted"), 20000.0, 0.005);
    EXPECT_NEAR(Carried(next, "intangibles_losses_carried_forward"), 10000.0, 0.005);
    Keyed("",
          "page 76\nexpect form Non-Trading Intangible Fixed Assets\nexpect field Loss brought forward = 30,000\n"
          "expect field Utilised = 20,000\nexpect field Loss carried forward = 10,000\ncancel\n");
    ExpectEveryOutput(0.0, "265", "NonTradingLossIntangibles", "Non-trading losses on intangible fixed assets",
                      20000.0);
}

// Each mode of the losses entry opens its own screen: the Deductions and Reliefs page's "Property Losses" opens
// "Property Losses", which keys the property losses brought forward into the period's first CTAP. 5,000 brought
// forward into 2022 (trading profit 30,000) is set against the total profits (CTA 2010 s.62(5)): 25,000 chargeable,
// and the figure reopens as kept.
TEST_F(LossesBroughtForwardRunTest, ThePropertyLossesButtonOpensThePropertyLossesScreen) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2022-01-01", "2022-12-31", 40000, 10000, 0}}));
    ASSERT_NEAR(Figure(Computed(), "pcct"), 30000.0, 0.005);
    Keyed("",
          "menu 19007\npush Property Losses\nexpect form Property Losses\n"
          "set Property losses brought forward = 5,000\nok\nok\n");
    EXPECT_NEAR(Figure(Computed(), "pcct"), 25000.0, 0.005);
    Keyed("",
          "menu 19007\npush Property Losses\nexpect form Property Losses\n"
          "expect field Property losses brought forward = 5,000\nexpect field Losses utilised = 5,000\ncancel\n"
          "cancel\n");
}

// The page of losses on non-trading intangible fixed assets keeps every figure keyed, whichever field OK leaves,
// and they reach the computation: ACME01 (a year from 1 April 2023, profits chargeable 171,831) keys a loss brought
// forward of 7,000 (post 1 April 2017, keyed last) and 5,000 incurred; 12,000 is deducted (171,831 - 12,000 =
// 159,831). The surrender to the group is the group and consortium entry's, shown and not keyed.
TEST_F(LossesBroughtForwardRunTest, TheIntangiblesPageKeepsWhatIsKeyedWhicheverFieldOKLeaves) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto run = [this](const std::string& script) {
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write("ntifa.key", script)));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        return r;
    };
    run("page 76\nexpect form Non-Trading Intangible Fixed Assets\nset Amount Incurred = 5,000\n"
        "set Loss brought forward Post 1/4/2017 = 7,000\nok\nleave\n");
    run("page 76\nexpect field Amount Incurred = 5,000\nexpect field Loss brought forward Post 1/4/2017 = 7,000\n"
        "expect field Loss brought forward = 7,000\ncancel\nleave\n");
    const Result computed = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const json ctap = json::parse(computed.out)["ctaps"][0];
    EXPECT_NEAR(Figure(ctap, "pcct"), 159831.0, 0.005);
    EXPECT_NEAR(Carried(ctap, "intangibles_losses_deducted"), 12000.0, 0.005);
    // Keyed last before OK, the pre-1 April 2017 part is kept too.
    run("page 76\nset Loss brought forward Pre 1/4/2017 = 1,000\nok\nleave\n");
    run("page 76\nexpect field Loss brought forward Pre 1/4/2017 = 1,000\nexpect field Loss brought forward = 8,000\n"
        "cancel\nleave\n");
    const Result surrendered = Ctax("run " + Q(dir_) + " --client ACME01 --script " +
                                    Q(Write("surrender.key", "page 76\nset Less surrendered to group = 100\nok\nleave\n")));
    EXPECT_NE(surrendered.code, 0) << "the surrender is not keyed here";
}

// A non-trading deficit surrendered as group relief is the group's, not carried forward as well (CTA 2009 s.463A:
// only what is neither claimed nor surrendered goes forward). The year to 31 March 2024: trading profit 120,000
// (sales 130,000, costs 10,000) and a loan relationship deficit of 30,000 (interest paid), all of it surrendered to
// Beta Ltd (the practice file's group relief, box 800): profits chargeable 120,000, nothing set against them and
// nothing carried forward. The next year (trading profit 100,000, interest received 20,000), brought forward with Edit
// > Bring Forward, brings no deficit forward: profits chargeable 100,000 + 20,000 = 120,000, tax at 25% 30,000.
TEST_F(LossesBroughtForwardRunTest, ADeficitSurrenderedAsGroupReliefIsNotCarriedForward) {
    const json surrender = json::array({{{"kind", 2},
                                         {"company", "Beta Ltd"},
                                         {"period_start", "2023-04-01"},
                                         {"period_end", "2024-03-31"},
                                         {"amount", 30000},
                                         {"analysis", {{"loan_relationships_deficit", 30000}}}}});
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", 130000, 10000, -30000, {{"group_relief", surrender}}},
                                    {"2024-04-01", "2025-03-31", 110000, 10000, 20000}}));
    const json loss = Computed("2024-03-31");
    EXPECT_NEAR(Figure(loss, "pcct"), 120000.0, 0.005) << "the surrendered deficit is not set off as well";
    EXPECT_NEAR(Carried(loss, "deficits_carried_forward"), 0.0, 0.005);
    ASSERT_NO_FATAL_FAILURE(BringForward("2024-03-31"));
    const json next = Computed();
    EXPECT_NEAR(Carried(next, "deficits_brought_forward"), 0.0, 0.005);
    EXPECT_NEAR(Carried(next, "deficits_against_non_trading_profits"), 0.0, 0.005);
    EXPECT_NEAR(Figure(next, "pcct"), 120000.0, 0.005);
    EXPECT_NEAR(Figure(next, "corporation_tax"), 30000.0, 0.005);
    Keyed("", "page 46\nexpect form Loan Relationship Losses\nexpect field Deficits brought forward = 0.00\ncancel\n");
}

// A non-trading deficit carried back against the loan relationship profits of the 12 months before (CTA 2009
// s.459(1)(b), s.462), keyed on the Loan Relationship Losses screen (page 46) of the deficit year. 2022: trading
// profit 30,000 and interest received 25,000, profits chargeable 55,000. 2023: trading profit 30,000 and a deficit
// of 40,000 (interest paid); without a claim the deficit is set against the year's total profits (30,000) and 10,000
// is carried forward.
// - 30,000 carried back is more than 2022's loan relationship profits (25,000): refused naming 25,000;
// - 20,000: 2022 brings it back, its loan relationship profits fall to 5,000 and its profits chargeable to 35,000
//   (tax at 19% 6,650); 2023 sets the other 20,000 against its profits (30,000 - 20,000 = 10,000 chargeable, tax
//   at 19% 1,900) and carries nothing forward;
// - keyed again as 15,000, the claim takes the place of the first: 2022's profits chargeable 40,000, 2023's 5,000.
TEST_F(LossesBroughtForwardRunTest, ADeficitCarriedBackIsKeyedAndRelievedInTheEarlierYear) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2022-01-01", "2022-12-31", 40000, 10000, 25000},
                                    {"2023-01-01", "2023-12-31", 40000, 10000, -40000}}));
    ASSERT_NEAR(Figure(Computed("2022-12-31"), "pcct"), 55000.0, 0.005);
    const json before = Computed();
    EXPECT_NEAR(Figure(before, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Carried(before, "deficits_carried_forward"), 10000.0, 0.005);

    const std::string refused = Keyed("",
                                      "page 46\nexpect form Loan Relationship Losses\n"
                                      "expect field Non-trading deficit of the period = 40,000.00\n"
                                      "set Deficit carried back to the previous period = 30,000\nok\nanswer OK\n"
                                      "cancel\n");
    EXPECT_NE(refused.find("at most 25000.00 can be carried back"), std::string::npos) << refused;
    EXPECT_NEAR(Carried(Computed("2022-12-31"), "deficits_brought_back"), 0.0, 0.005) << "nothing kept";

    const struct {
        const char* keyed;
        double back, earlier, later;
    } cases[] = {{"20,000", 20000.0, 35000.0, 10000.0}, {"15,000", 15000.0, 40000.0, 5000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyed);
        Keyed("", std::string("page 46\nset Deficit carried back to the previous period = ") + c.keyed + "\nok\n");
        const json earlier = Computed("2022-12-31");
        EXPECT_NEAR(Carried(earlier, "deficits_brought_back"), c.back, 0.005);
        EXPECT_NEAR(Figure(earlier, "pcct"), c.earlier, 0.005);
        EXPECT_NEAR(Figure(earlier, "corporation_tax"), c.earlier * 0.19, 0.005);
        EXPECT_NEAR(Carried(earlier, "deficits_carried_forward"), 0.0, 0.005);
        const json later = Computed();
        EXPECT_NEAR(Carried(later, "deficits_carried_back"), c.back, 0.005);
        EXPECT_NEAR(Figure(later, "pcct"), c.later, 0.005);
        EXPECT_NEAR(Carried(later, "deficits_carried_forward"), 0.0, 0.005);
    }
    Keyed("", "page 46\nexpect field Deficit carried back to the previous period = 15,000.00\ncancel\n");
    // The earlier year's printed computation sets the deficit brought back against its interest (25,000 - 15,000),
    // and its return states the profits left: box 170 10,000 and box 315 40,000.
    const fs::path out = dir_ / "row14_2022";
    const Result printed = Ctax("report " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --row 14 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err << printed.out;
    std::string computation;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".txt" && e.path().filename().string().find("Computation") != std::string::npos)
            computation = Slurp(e.path());
    EXPECT_NEAR(LineFigure(computation, "Less losses brought back"), -15000.0, 0.005) << computation;
    EXPECT_NEAR(LineFigure(computation, "Profits chargeable to corporation tax"), 40000.0, 0.005) << computation;
    fs::remove_all(dir_ / "Temp");
    const Result viewed = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " +
                               Q(Write("view.key", "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\n"
                                                   "ok\nexpect form CT600 Return Viewer\npush Close\nleave\n")));
    ASSERT_EQ(viewed.code, 0) << viewed.err << viewed.out;
    std::vector<fs::path> xmls;
    for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
        if (e.path().extension() == ".xml") xmls.push_back(e.path());
    ASSERT_EQ(xmls.size(), 1u);
    EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
    ExpectFileable(xmls[0], dir_.string(), written_, std::multiset<std::string>{"9113", "9965"});
    const std::string xml = Slurp(xmls[0]);
    EXPECT_NEAR(ReturnFigure(xml, "NonTradingLoanProfitsAndGains"), 10000.0, 0.005) << xml;
    EXPECT_NEAR(ReturnFigure(xml, "ChargeableProfits"), 40000.0, 0.005);
}

// A loss brought back from a later period is set only against the profits the period's own loss leaves (CTA 2010
// s.37): keyed on the Trading Losses screen (page 45) of a period with none left it is refused, naming why, and
// nothing is kept that no output would show.
// - 2021, a trading loss of 30,000 and no other profits: 1,045 brought back is refused, at most 0.00;
// - the same loss with interest received of 40,000: the loss takes 30,000 of it, leaving 10,000; 12,000 is refused
//   naming 10,000, and 6,000 is taken: profits chargeable 40,000 - 30,000 - 6,000 = 4,000, tax at 19% 760.
TEST_F(LossesBroughtForwardRunTest, ALossBroughtBackIsTakenOnlyByTheProfitsTheOwnLossLeaves) {
    const struct {
        long long interest;
        const char* refusedKeyed;
        const char* refusedMost;
    } cases[] = {{0, "1,045", "at most 0.00 can be brought back"}, {40000, "12,000", "at most 10000.00 can be brought back"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interest);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
        ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 10000, 40000, c.interest}}));
        const double chargeable = static_cast<double>(c.interest > 0 ? c.interest - 30000 : 0);
        ASSERT_NEAR(Figure(Computed(), "pcct"), chargeable, 0.005);
        const std::string refused = Keyed("", std::string("page 45\nexpect form Trading Losses\n"
                                                          "set Loss brought back from a later period = ") +
                                                  c.refusedKeyed + "\nok\nanswer OK\ncancel\n");
        EXPECT_NE(refused.find(c.refusedMost), std::string::npos) << refused;
        const json kept = Computed();
        EXPECT_NEAR(Figure(kept, "losses_claimed_a"), 0.0, 0.005) << "nothing kept";
        EXPECT_NEAR(Figure(kept, "pcct"), chargeable, 0.005);
    }
    Keyed("", "page 45\nset Loss brought back from a later period = 6,000\nok\n");
    const json taken = Computed();
    EXPECT_NEAR(Figure(taken, "losses_claimed_a"), 6000.0, 0.005);
    EXPECT_NEAR(Figure(taken, "pcct"), 4000.0, 0.005);
    EXPECT_NEAR(Figure(taken, "corporation_tax"), 760.0, 0.005);
    // The period's own loss claim declined in the same visit: the loss brought back would be relieved nowhere, so it
    // is refused, naming why, and the page's figures stay as they were.
    const std::string declined = Keyed("",
                                       "page 45\nuntick Claim the loss against the total profits of the period\n"
                                       "set Loss brought back from a later period = 6,000\nok\nanswer OK\ncancel\n");
    EXPECT_NE(declined.find("is set against this period's total profits only with the claim of its own loss"),
              std::string::npos)
        << declined;
    const json kept = Computed();
    EXPECT_NEAR(Figure(kept, "losses_claimed_a"), 6000.0, 0.005);
    EXPECT_NEAR(Figure(kept, "pcct"), 4000.0, 0.005);
}

// An earlier year's loss lowered after the later years were brought forward from it: the page's save brings them
// forward again, in turn, naming each. 2021 keys a non-trading loss on intangible fixed assets of 30,000 (page 17)
// with no profits; 2022 (profit 10,000) brings it forward, uses 10,000 and carries 20,000 into 2023. 2021's loss is
// then lowered to 20,000 on page 17: 2022 brings forward 20,000 and carries 10,000, which 2023 brings forward; a
// bring forward run again by hand into 2022 then changes nothing. The first run into 2022, with 2023 not yet brought
// forward, says nothing of a later period.
TEST_F(LossesBroughtForwardRunTest, LoweringAnEarlierYearsLossBringsTheLaterYearsForwardAgain) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 10000, 10000, 0},
                                    {"2022-01-01", "2022-12-31", 20000, 10000, 0},
                                    {"2023-01-01", "2023-12-31", 20000, 10000, 0}}));
    Keyed("2021-12-31", "page 17\nset Non-trading losses on intangible fixed assets arising = 30,000\nok\n");
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    const std::string first = Keyed("2022-12-31", kBringForward);
    EXPECT_EQ(first.find("brought forward again"), std::string::npos) << first;
    ASSERT_NEAR(Carried(Computed("2022-12-31"), "intangibles_losses_carried_forward"), 20000.0, 0.005);
    ASSERT_NO_FATAL_FAILURE(BringForward("2022-12-31"));
    ASSERT_NEAR(Carried(Computed(), "intangibles_losses_brought_forward"), 20000.0, 0.005);

    const std::string lowered =
        Keyed("2021-12-31", "page 17\nset Non-trading losses on intangible fixed assets arising = 20,000\nok\n");
    EXPECT_NE(lowered.find("The period ending 31/12/2022 was brought forward before the period before it changed, and "
                           "is brought forward again: non-trading losses on intangible fixed assets 20,000.00 brought "
                           "forward (before: non-trading losses on intangible fixed assets 30,000.00)"),
              std::string::npos)
        << lowered;
    EXPECT_NE(lowered.find("The period ending 31/12/2023 was brought forward before the period before it changed, and "
                           "is brought forward again: non-trading losses on intangible fixed assets 10,000.00 brought "
                           "forward (before: non-trading losses on intangible fixed assets 20,000.00)"),
              std::string::npos)
        << lowered;
    EXPECT_NEAR(Carried(Computed("2022-12-31"), "intangibles_losses_brought_forward"), 20000.0, 0.005);
    EXPECT_NEAR(Carried(Computed("2022-12-31"), "intangibles_losses_carried_forward"), 10000.0, 0.005);
    EXPECT_NEAR(Carried(Computed(), "intangibles_losses_brought_forward"), 10000.0, 0.005);

    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    const std::string again = Keyed("2022-12-31", "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n");
    EXPECT_NEAR(Carried(Computed("2022-12-31"), "intangibles_losses_carried_forward"), 10000.0, 0.005) << again;
    EXPECT_NEAR(Carried(Computed(), "intangibles_losses_brought_forward"), 10000.0, 0.005) << again;
}

// A deficit carried back stays carried back however often the years are brought forward again (as after an amended
// year). 2021: trading profit 30,000. 2022: trading profit 30,000 and interest received of 30,000 (loan relationship
// profits). 2023: no trading result (sales 10,000, costs 10,000) and a non-trading deficit of 60,000 (interest paid),
// of which 30,000 is carried back on page 46 (CTA 2009 s.459(1)(b)): 2022 brings it back, its profits chargeable
// 60,000 - 30,000 = 30,000 (tax at 19% 5,700); 2023 has no profits to set the rest against and carries forward
// 60,000 - 30,000 = 30,000. Edit > Bring Forward run again into 2023 (from 2022), and into 2022 (from 2021): the
// claim and its share brought back stand, 2023 still carries forward 30,000 and 2022's return still states 30,000
// chargeable: no pound relieved twice, none lost.
TEST_F(LossesBroughtForwardRunTest, ADeficitCarriedBackIsKeptThroughARepeatedBringForward) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2021-01-01", "2021-12-31", 40000, 10000, 0},
                                    {"2022-01-01", "2022-12-31", 40000, 10000, 30000},
                                    {"2023-01-01", "2023-12-31", 10000, 10000, -60000}}));
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    Keyed("2022-12-31", kBringForward);
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2022-12-31").code, 0);
    Keyed("2023-12-31", kBringForward);
    ASSERT_NEAR(Carried(Computed(), "deficits_carried_forward"), 60000.0, 0.005);
    Keyed("",
          "page 46\nexpect form Loan Relationship Losses\nset Deficit carried back to the previous period = 30,000\n"
          "ok\n");

    const auto expectKept = [this](const char* when) {
        SCOPED_TRACE(when);
        const json earlier = Computed("2022-12-31");
        EXPECT_NEAR(Carried(earlier, "deficits_brought_back"), 30000.0, 0.005);
        EXPECT_NEAR(Figure(earlier, "pcct"), 30000.0, 0.005);
        EXPECT_NEAR(Figure(earlier, "corporation_tax"), 5700.0, 0.005);
        const json later = Computed();
        EXPECT_NEAR(Carried(later, "deficits_carried_back"), 30000.0, 0.005);
        EXPECT_NEAR(Carried(later, "deficits_carried_forward"), 30000.0, 0.005);
        EXPECT_NEAR(Figure(later, "pcct"), 0.0, 0.005);
        Keyed("", "page 46\nexpect field Deficit carried back to the previous period = 30,000.00\ncancel\n");
    };
    expectKept("keyed");
    constexpr const char* kAgain = "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n";
    const std::string into2023 = Keyed("2023-12-31", kAgain);
    EXPECT_NE(into2023.find("Non-trade deficits on loan relationships"), std::string::npos) << into2023;
    expectKept("2023 brought forward again");
    Keyed("2022-12-31", kAgain);
    expectKept("2022 brought forward again");

    // 2022's printed computation and return state the deficit brought back and the profits it leaves.
    const fs::path out = dir_ / "row14_2022";
    const Result printed = Ctax("report " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --row 14 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err << printed.out;
    std::string computation;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".txt" && e.path().filename().string().find("Computation") != std::string::npos)
            computation = Slurp(e.path());
    EXPECT_NEAR(LineFigure(computation, "Less losses brought back"), -30000.0, 0.005) << computation;
    EXPECT_NEAR(LineFigure(computation, "Profits chargeable to corporation tax"), 30000.0, 0.005) << computation;
    const std::string xml = CheckedReturn();
    EXPECT_NEAR(ReturnFigure(xml, "ChargeableProfits"), 0.0, 0.005) << "2023";
}

// Excess management expenses surrendered as group relief are the group's, not carried forward as well (CTA 2009
// s.1223 carries forward only what is neither deducted nor surrendered; CTA 2010 s.99). An investment company (MGT23,
// no trade) in the year to 31 March 2023: interest received of 10,000 and 50,000 of management expenses keyed on
// page 56: the interest takes 10,000 (profits chargeable nil) and the 40,000 left is surrendered to Beta Ltd (the
// practice file's group relief, excess management expenses): nothing is carried forward. The next year (interest
// received 30,000), brought forward with Edit > Bring Forward (run twice, as after an amended year), brings none in:
// profits chargeable 30,000, tax at 19% 5,700, and its printed computation sets no expenses against the interest.
// Without the surrender the same year would bring 40,000 in and leave nothing chargeable.
TEST_F(LossesBroughtForwardRunTest, ManagementExpensesSurrenderedAsGroupReliefAreNotBroughtForward) {
    const std::string practice =
        R"({"clients":[{"id":"MGT23","name":"Carried Ltd","business_type":8002,)"
        R"("accounts":[{"number":1000,"description":"Sales"},{"number":3000,"description":"Interest","group":310}],)"
        R"("periods":[{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":0,"3000":10000},)"
        R"("group_relief":[{"kind":2,"company":"Beta Ltd","period_start":"2022-04-01","period_end":"2023-03-31",)"
        R"("reference":["","123456","78901"],"amount":40000,"analysis":{"excess_management_expenses":40000}}]},)"
        R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":0,"3000":30000}}]}]})";
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("mgt.json", practice))).code, 0);
    const auto run = [this](const std::string& end, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_mgt.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client MGT23 --period " + end + " --script " +
                              Q(Write("mgt.key", keys)) + " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    };
    const auto computed = [this](const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client MGT23 --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        return j.is_discarded() || !j.contains("ctaps") ? json::object() : j["ctaps"][0];
    };
    run("2023-03-31", "page 56\nexpect form Excess management expenses\nset 50115 = 50,000\nok\nleave\n");
    EXPECT_NEAR(Figure(computed("2023-03-31"), "pcct"), 0.0, 0.005);

    for (const char* keys : {"menu 11848\nanswer Yes\npush Close\nleave\n",
                             "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n"}) {
        SCOPED_TRACE(keys);
        run("2024-03-31", keys);
        const json next = computed("2024-03-31");
        EXPECT_NEAR(Figure(next, "total_profits"), 30000.0, 0.005);
        EXPECT_NEAR(Figure(next, "pcct"), 30000.0, 0.005);
        EXPECT_NEAR(Figure(next, "corporation_tax"), 5700.0, 0.005);
    }
    const fs::path out = dir_ / "mgt_row14";
    const Result printed = Ctax("report " + Q(dir_) + " --client MGT23 --period 2024-03-31 --row 14 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err << printed.out;
    const std::string computation = Slurp(out / "MGT23-Computation-CTAP1-2024-03-31.txt");
    EXPECT_EQ(computation.find("Expenses brought forward"), std::string::npos) << computation;
    EXPECT_NEAR(LineFigure(computation, "Profits chargeable to corporation tax"), 30000.0, 0.005) << computation;
}

}  // namespace losses_brought_forward

namespace losses_brought_forward {

// A deficit carried back is kept in the records of the CTAPs it reaches, which the practice file does not give: a
// re-import keeps it, and where the earlier year's loan relationship profits no longer take it all, the import names
// the change and the rest goes back to the deficit. As above, 2022: trading profit 30,000 and interest 25,000; 2023:
// trading profit 30,000 and a deficit of 40,000, 20,000 carried back (2022 35,000 chargeable, 2023 10,000). The same
// file imported again: the same figures. Imported with 2022's interest halved (12,500), 2022 can take only 12,500:
// the import names the 20,000, 12,500 is carried back (2022: 30,000 + 12,500 - 12,500 = 30,000 chargeable, tax at
// 19% 5,700), and the other 27,500 of the deficit is set against 2023's profits (30,000 - 27,500 = 2,500
// chargeable), nothing carried forward: 12,500 + 27,500 = 40,000, none of it relieved nowhere.
TEST_F(LossesBroughtForwardRunTest, ADeficitCarriedBackIsKeptOnReimportAndHeldToTheEarlierYearsProfits) {
    const auto import = [this](long long interest) {
        return Import({{"2022-01-01", "2022-12-31", 40000, 10000, interest},
                       {"2023-01-01", "2023-12-31", 40000, 10000, -40000}});
    };
    ASSERT_NO_FATAL_FAILURE(import(25000));
    Keyed("", "page 46\nset Deficit carried back to the previous period = 20,000\nok\n");
    const auto expect = [this](double back, double earlier, double later, const char* when) {
        SCOPED_TRACE(when);
        const json e = Computed("2022-12-31");
        EXPECT_NEAR(Carried(e, "deficits_brought_back"), back, 0.005);
        EXPECT_NEAR(Figure(e, "pcct"), earlier, 0.005);
        EXPECT_NEAR(Figure(e, "corporation_tax"), earlier * 0.19, 0.005);
        EXPECT_NEAR(Carried(e, "deficits_carried_forward"), 0.0, 0.005);
        const json l = Computed();
        EXPECT_NEAR(Carried(l, "deficits_carried_back"), back, 0.005);
        EXPECT_NEAR(Figure(l, "pcct"), later, 0.005);
        EXPECT_NEAR(Carried(l, "deficits_carried_forward"), 0.0, 0.005);
    };
    expect(20000.0, 35000.0, 10000.0, "keyed");
    ASSERT_NO_FATAL_FAILURE(import(25000));
    EXPECT_EQ(importSaid_.find("carried back"), std::string::npos) << importSaid_;
    expect(20000.0, 35000.0, 10000.0, "imported again");

    ASSERT_NO_FATAL_FAILURE(import(12500));
    EXPECT_NE(importSaid_.find("ctax: warning: client SMALL04, the period ending 2023-12-31, CTAP 1: the non-trading "
                               "deficit carried back (20000.00) is more than the CTAPs before it take now: 12500.00 "
                               "is carried back, and the rest (7500.00) stays with the deficit"),
              std::string::npos)
        << importSaid_;
    expect(12500.0, 30000.0, 2500.0, "interest halved");
    Keyed("", "page 46\nexpect field Deficit carried back to the previous period = 12,500.00\ncancel\n");

    // The earlier year's return states the profits left, and passes the schema and HMRC's rules.
    fs::remove_all(dir_ / "Temp");
    const Result viewed = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " +
                               Q(Write("view.key", "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\n"
                                                   "ok\nexpect form CT600 Return Viewer\npush Close\nleave\n")));
    ASSERT_EQ(viewed.code, 0) << viewed.err << viewed.out;
    std::vector<fs::path> xmls;
    for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
        if (e.path().extension() == ".xml") xmls.push_back(e.path());
    ASSERT_EQ(xmls.size(), 1u);
    EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
    ExpectFileable(xmls[0], dir_.string(), written_, std::multiset<std::string>{"9113", "9965"});
    const std::string xml = Slurp(xmls[0]);
    EXPECT_FALSE(ReturnFigure(xml, "NonTradingLoanProfitsAndGains") > 0.005) << "box 170 nil or left out\n" << xml;
    EXPECT_NEAR(ReturnFigure(xml, "ChargeableProfits"), 30000.0, 0.005);
}

}  // namespace losses_brought_forward
