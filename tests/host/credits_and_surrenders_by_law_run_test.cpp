// Credits, reliefs and surrenders held where the law holds them, in every output: `ctax compute --json`, the printed
// computation (report row 14), the printed CT600 (row 10) and the electronic return (its schema and HMRC's rules):
// - the loss surrendered for a first-year tax credit is the credit worked back at the rate it was worked at (CAA 2001
//   Sch A1 paras 2 and 19): two-thirds of the main rate from 1 April 2018, not 19%;
// - a land remediation tax credit is at most 16% of the qualifying land remediation loss (CTA 2009 s.1152(2),
//   s.1154), the lesser of the loss and the enhanced expenditure; more is refused where it is keyed, naming the most;
// - relief for a loan to a participator repaid more than nine months after the period's end is not given before
//   nine months after the end of the period the repayment is made in (CTA 2010 s.458(5));
// - group relief claimed by a company that declines its own claim under CTA 2010 s.37 is held to the profits left
//   after every such claim it could make (s.137(4)(b), (6)), the ring fence trade's loss taking the ring fence profits
//   first and a loss outside the ring fence none of them (s.304);
// - a land remediation credit is held to the loss no claim against total profits (made or not), carry-back or
//   surrender relieves (CTA 2009 s.1153);
// - the second group's amounts (UK property business losses, management expenses, intangibles' losses, donations)
//   are surrendered only beyond the company's gross profits (s.105): the rest stays with the company.
#include <cstdio>
#include <ctime>

#include "small_company_run.h"

using nlohmann::json;

namespace credits_and_surrenders_by_law {

using namespace ctaxtest;

class CreditsAndSurrendersByLawRunTest : public SmallCompanyRunTest {
protected:
    // The part of `xml` inside the first element `element` ("" where there is none).
    static std::string Within(const std::string& xml, const std::string& element) {
        const std::size_t open = xml.find("<" + element + ">");
        if (open == std::string::npos) return "";
        const std::size_t close = xml.find("</" + element + ">", open);
        return xml.substr(open, close == std::string::npos ? std::string::npos : close - open);
    }
};

// A claim (kind 1) or surrender (kind 2) with Consort Holdings Ltd for its year to 31 March `year`.
json GroupEntry(int kind, double amount, const char* analysis, int year) {
    json entry = {{"kind", kind},
                  {"company", "Consort Holdings Ltd"},
                  {"period_start", std::to_string(year - 1) + "-04-01"},
                  {"period_end", std::to_string(year) + "-03-31"},
                  {"reference", {"", "ABCDEF", "7890"}},
                  {"amount", amount},
                  {"analysis", {{analysis, amount}}}};
    if (kind == 1)
        entry["authorisation"] = {{"person", "Sarah Smallwood"}, {"company", "SMALL04 Ltd"}, {"status", "DIRECTOR"}};
    return json::array({entry});
}

// SMALL04's year to 31 March 2019 loses 10,000 before allowances (sales 10,000, costs 20,000) and buys 40,000 of
// energy-saving plant on 1 June 2018, treated on its own with its 100% first-year allowance: a loss of 50,000, of
// which the 40,000 spent on the plant may be surrendered for the first-year tax credit (CAA 2001 Sch A1 para 11). The
// credit from 1 April 2018 is two-thirds of the main rate of 19%, 12.67% (para 2(1A)): 40,000 x 12.67% = 5,068.00,
// keyed on the tax reconciliation page. The loss surrendered for it is the credit at that rate, 5,068 / 12.67% =
// 40,000 (not 5,068 / 19% = 26,673.68): the loss carried forward and available for group relief (box 785) is
// 50,000 - 40,000 = 10,000 (para 19), in the computation, the printed computation and the return. Edit > Bring
// Forward carries the 10,000 into the year to 31 March 2020, and the plant with nothing left of its cost after its
// 100% allowance: no writing-down allowance that year (not 18% of its cost, 7,200), trading profits 15,000, of which
// the 10,000 brought forward takes 10,000, leaving 5,000 chargeable.
TEST_F(CreditsAndSurrendersByLawRunTest, TheFirstYearTaxCreditSurrendersTheLossAtItsOwnRate) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2018-04-01", "2019-03-31", {{"1000", 10000}, {"2000", -20000}}, [](json& p) {
                                         p["assets"] = json::array({{{"group", 1},
                                                                     {"number", 1},
                                                                     {"description", "Heat pump"},
                                                                     {"purchased", "2018-06-01"},
                                                                     {"price", 40000},
                                                                     {"addition", 40000},
                                                                     {"allowance", 40000},
                                                                     {"environmental", true},
                                                                     {"first_year_100", true},
                                                                     {"no_aia", true}}});
                                     }},
                                    {"2019-04-01", "2020-03-31", {{"1000", 15000}}}}));
    json year = Computed("2019-03-31");
    ASSERT_NEAR(Figure(year, "trading_losses_cf"), 50000, 0.005);
    const std::string keyed = Keyed("2019-03-31",
                                    "page 10\nset Capital allowances first year tax credit = 5,068.01\nok\n"
                                    "answer OK\nset Capital allowances first year tax credit = 5,068.00\nok\n");
    year = Computed("2019-03-31");
    EXPECT_NEAR(Figure(year, "trading_losses_cf"), 10000, 0.005) << keyed;
    EXPECT_NEAR(Figure(year, "loss_for_group_relief"), 10000, 0.005);
    const std::string computation = Printed("2019-03-31", 14, "Computation");
    EXPECT_TRUE(Has(Line(computation, "Tax credit adjustment"), "(40,000)")) << computation;
    const std::string xml = FiledReturn("2019-03-31");
    const std::string available = Within(xml, "LossesDeficitsAndExcess");
    EXPECT_NEAR(Amount(Within(available, "LossesOfTradesUK"), "SurrenderMaximum"), 10000, 0.005) << "box 785";

    const std::string brought = Keyed("2020-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    const json next = Computed("2020-03-31");
    EXPECT_NEAR(Figure(next, "trading_losses_bf"), 10000, 0.005) << brought;
    EXPECT_NEAR(Figure(next, "wda"), 0, 0.005);
    EXPECT_NEAR(Figure(next, "sch_d_case1"), 15000, 0.005);
    EXPECT_NEAR(Figure(next, "pcct"), 5000, 0.005);
}

// SMALL04's year to 31 March 2024 loses 45,000 (sales 10,000, costs 55,000) and spent 10,000 on cleaning up
// contaminated land: enhanced expenditure of 150% of it, 15,000 (box 685). The qualifying land remediation loss is
// the lesser of the loss and that, 15,000 (CTA 2009 s.1152(2)), and the credit at most 16% of it, 2,400.00
// (s.1154): 7,200 (16% of the whole loss) is refused naming 2,400.00, as is 2,400.01. 2,400 stands: the loss it
// surrenders is 2,400 / 16% = 15,000, and 45,000 - 15,000 = 30,000 is carried forward; the return passes.
TEST_F(CreditsAndSurrendersByLawRunTest, ALandRemediationCreditIsAtMostSixteenPercentOfTheQualifyingLoss) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", {{"1000", 10000}, {"2000", -55000}}}}));
    Keyed("2024-03-31", "page 12\nset Land remediation enhanced expenditure on the CT600 = 15,000.00\nok\n");
    ASSERT_NEAR(Figure(Computed("2024-03-31"), "trading_losses_cf"), 45000, 0.005);
    const std::string refused =
        Keyed("2024-03-31",
              "page 10\npush 1157\nexpect form Land remediation tax credit\nset Trade Tax credit = 7,200.00\n"
              "ok\nanswer OK\nset Trade Tax credit = 2,400.01\nok\nanswer OK\nstop\n");
    EXPECT_TRUE(Has(refused, "The land remediation tax credit of the trade (7200.00) is more than 16% of the "
                             "qualifying land remediation loss"))
        << refused;
    EXPECT_TRUE(Has(refused, "at most 2400.00 may be claimed")) << refused;
    EXPECT_TRUE(Has(refused, "(2400.01)")) << refused;
    EXPECT_NEAR(Figure(Computed("2024-03-31"), "land_remediation_loss_surrendered"), 0, 0.005) << "nothing kept";

    Keyed("2024-03-31",
          "page 10\npush 1157\nexpect form Land remediation tax credit\nset Trade Tax credit = 2,400.00\nok\n"
          "ok\n");
    const json year = Computed("2024-03-31");
    EXPECT_NEAR(Figure(year, "land_remediation_loss_surrendered"), 15000, 0.005);
    EXPECT_NEAR(Figure(year, "trading_losses_cf"), 30000, 0.005);
    const std::string xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "LandRemediationCredit"), 2400, 0.005) << "box 550";
}

// A figure as keyed: whole thousands with commas and pence.
std::string Money(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string digits = text;
    for (int at = static_cast<int>(digits.find('.')) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

// SMALL04's year to 31 March 2023 trades at 60,000; its year to 31 March 2024 loses 45,000 (sales 10,000, costs
// 55,000) beside bank interest of 5,000, and spent 40,000 on cleaning up contaminated land: enhanced expenditure of
// 150% of it, 60,000 (box 685), more than the loss, so the cap is the loss that is unrelieved (CTA 2009 s.1152(2)):
// the loss less the relief it has, or could have had by a claim, against the total profits of its own period (CTA
// 2010 s.37(3)(a)), less what it carries back (s.37(3)(b)) and what it surrenders (CTA 2009 s.1153(1)). Worked by hand:
// - the claim against total profits made (the default): 45,000 - 5,000 = 40,000 unrelieved, the credit at most 16%
//   of it, 6,400.00; 40,000 surrendered for it, nothing carried forward, nothing chargeable;
// - the claim declined on Edit > Losses: the 5,000 it could have taken counts all the same, 6,400.00 at most (not
//   16% of 45,000, 7,200); the interest is chargeable, 5,000 at 19% = 950.00, and 45,000 - 40,000 = 5,000 carried
//   forward;
// - the claim made and 20,000 carried back to the year to 31 March 2023 on Edit > Losses: 45,000 - 5,000 - 20,000 =
//   20,000 unrelieved, 3,200.00 at most; nothing carried forward, and the earlier year's profits 60,000 - 20,000 =
//   40,000.
// A penny above the most is refused naming it, the most stands, and the return passes with it (box 550).
TEST_F(CreditsAndSurrendersByLawRunTest, ALandRemediationCreditIsHeldToTheLossNoOtherReliefReaches) {
    struct Case {
        const char* name;
        bool declined;
        double carriedBack, most, carriedForward, pcct, earlierPcct;
    };
    const Case cases[] = {
        {"claimed", false, 0, 6400, 0, 0, 60000},
        {"declined", true, 0, 6400, 5000, 5000, 60000},
        {"carried back", false, 20000, 3200, 0, 0, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Import({{"2022-04-01", "2023-03-31", {{"1000", 60000}}},
                                        {"2023-04-01", "2024-03-31", {{"1000", 10000}, {"2000", -55000}, {"4000", 5000}}}}));
        Keyed("2024-03-31", "page 12\nset Land remediation enhanced expenditure on the CT600 = 60,000.00\nok\n");
        // Each case keys the claim and the carry-back it makes (a client imported again keeps the pages keyed).
        Keyed("2024-03-31", std::string("menu 40007\nexpect form Trading Losses\n") + (c.declined ? "untick" : "tick") +
                                " Claim the loss against the total profits of the period\n"
                                "set Loss carried back to the previous period = " + Money(c.carriedBack) + "\nok\n");
        const double keptBefore = Figure(Computed("2024-03-31"), "land_remediation_loss_surrendered");
        const std::string most = Money(c.most);
        const std::string refused =
            Keyed("2024-03-31", "page 10\npush 1157\nexpect form Land remediation tax credit\nset Trade Tax credit = " +
                                    Money(c.most + 0.01) + "\nok\nanswer OK\nstop\n");
        char named[80];
        std::snprintf(named, sizeof named, "at most %.2f may be claimed", c.most);
        EXPECT_TRUE(Has(refused, named)) << refused;
        EXPECT_NEAR(Figure(Computed("2024-03-31"), "land_remediation_loss_surrendered"), keptBefore, 0.005)
            << "the refused figure is not kept";

        const std::string kept =
            Keyed("2024-03-31", "page 10\npush 1157\nexpect form Land remediation tax credit\nset Trade Tax credit = " +
                                    most + "\nok\nok\n");
        EXPECT_FALSE(Has(kept, "may be claimed")) << kept;
        const json year = Computed("2024-03-31");
        EXPECT_NEAR(Figure(year, "land_remediation_loss_surrendered"), c.most / 0.16, 0.005);
        EXPECT_NEAR(Figure(year, "trading_losses_cf"), c.carriedForward, 0.005);
        EXPECT_NEAR(Figure(year, "pcct"), c.pcct, 0.005);
        EXPECT_NEAR(Figure(year, "ct_chargeable"), c.pcct * 0.19, 0.005);
        EXPECT_NEAR(Figure(Computed("2023-03-31"), "pcct"), c.earlierPcct, 0.005);
        const std::string xml = FiledReturn("2024-03-31");
        EXPECT_NEAR(Amount(xml, "LandRemediationCredit"), c.most, 0.005) << "box 550";
    }
}

// A day as keyed (dd/mm/yyyy) and as the practice file writes it (yyyy-mm-dd).
struct Day {
    std::string keyed, iso;
};
Day FirstOfJuneThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::string year = std::to_string(tm.tm_year + 1900);
    return {"01/06/" + year, year + "-06-01"};
}

// SMALL04's year to 31 March 2024 trades at 100,000 (sales): 25,000 less marginal relief 3/200 x (250,000 - 100,000)
// = 2,250, 22,750.00 of tax. On 1 June 2023 it lent Jane Small 40,000 (keyed on page 20): s.455 tax at 33.75%,
// 13,500.00. The whole loan is repaid, on each of these days in turn:
// - 1 December 2024, within nine months of the year's end: relieved on this return (s.458), tax 22,750.00;
// - 1 February 2025, more than nine months after: in the year to 31 March 2025, whose nine months end on 31 December
//   2025: relief is due from 1 January 2026, already passed, so it is given now (A70 13,500): tax 22,750.00;
// - 1 June of this year: in the year to 31 March of the next, relief not before 1 January of the year after that
//   (s.458(5)): none now, the s.455 tax of 13,500.00 is due with this return (A70 empty, A80 and box 480 13,500.00,
//   tax payable 36,250.00), and the computation says when the relief may be had.
TEST_F(CreditsAndSurrendersByLawRunTest, ReliefForALoanRepaidAfterNineMonthsWaitsUntilItIsDue) {
    const Day later = FirstOfJuneThisYear();
    struct Case {
        const char* within;  // the repayment within nine months, or after them
        std::string date;
        double relief, tax;
    };
    const Case cases[] = {
        {"within", "01/12/2024", 13500, 22750},
        {"after", "01/02/2025", 13500, 22750},
        {"after", later.keyed, 0, 36250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", {{"1000", 100000}}}}));
        const std::string window = std::string(c.within) == "within" ? "within" : "after";
        Keyed("2024-03-31",
              "page 20\nexpect form Loans to Participators by Close Companies (CT600A)\n"
              "set Participator or associate = Jane Small\nset Date the loan was made = 01/06/2023\n"
              "set Made in the period and outstanding at its end = 40,000\n"
              "set Repaid " + window + " nine months = 40,000\n"
              "set Date of repayment " + window + " nine months = " + c.date + "\nok\n");
        const json year = Computed("2024-03-31");
        EXPECT_NEAR(Figure(year, "ct_chargeable"), 22750, 0.005);
        EXPECT_NEAR(Figure(year, "tax_payable"), c.tax, 0.005);
        if (c.relief == 0)
            EXPECT_TRUE(Has(Limited(year), "may not be given before 01/01/" + std::to_string(std::stoi(later.iso) + 2) +
                                               ", nine months after the end of the accounting period it was made in "
                                               "(CTA 2010 s.458(5))"))
                << Limited(year);
        const std::string xml = FiledReturn("2024-03-31");
        EXPECT_EQ(Has(xml, "<LoanLaterReliefNow>"), std::string(c.within) == "after" && c.relief > 0)
            << Within(xml, "LoansByCloseCompanies");
        EXPECT_NEAR(Amount(Within(xml, "LoansByCloseCompanies"), "TaxPayable"), 13500 - c.relief, 0.005) << "A80";
        const std::string owed = Within(xml, "CalculationOfTaxOutstandingOrOverpaid");
        EXPECT_NEAR(Amount(owed, "LoansToParticipators"), 13500 - c.relief, 0.005) << "box 480";
        EXPECT_NEAR(Amount(owed, "TaxPayable"), c.tax, 0.005) << "box 525";
    }
}

// SMALL04's year to 31 March 2023 (19%) with bank interest of 100,000 and a trading loss of 50,000 (sales 10,000,
// costs 60,000) claims 80,000 of group relief. A claimant's available total profits are worked out as though it made
// every claim under CTA 2010 s.37(3)(a) it could (s.137(4)(b), (6)): 100,000 - 50,000 = 50,000 whether the loss is
// claimed or not. Claimed (the default): profits 50,000, group relief 50,000, nothing chargeable. Declined on
// Edit > Losses: the loss is carried forward whole (50,000), group relief is still 50,000 at most, so 50,000 is
// chargeable: 9,500.00 of tax; the claim above it is said, and the return carries 50,000 (box 310).
TEST_F(CreditsAndSurrendersByLawRunTest, GroupReliefBesideADeclinedLossClaimIsHeldAsThoughItWereMade) {
    ASSERT_NO_FATAL_FAILURE(Import({{"2022-04-01", "2023-03-31", {{"1000", 10000}, {"2000", -60000}, {"4000", 100000}},
                                     [](json& p) { p["group_relief"] = GroupEntry(1, 80000, "trading_losses", 2023); }}}));
    json year = Computed("2023-03-31");
    EXPECT_NEAR(Figure(year, "group_relief"), 50000, 0.005);
    EXPECT_NEAR(Figure(year, "pcct"), 0, 0.005);
    EXPECT_TRUE(Has(Limited(year), "£50,000.00 is taken (box 310)")) << Limited(year);

    Keyed("2023-03-31", "menu 40007\nexpect form Trading Losses\n"
                        "untick Claim the loss against the total profits of the period\nok\n");
    year = Computed("2023-03-31");
    EXPECT_NEAR(Figure(year, "loss_against_total_profits"), 0, 0.005);
    EXPECT_NEAR(Figure(year, "group_relief"), 50000, 0.005);
    EXPECT_NEAR(Figure(year, "pcct"), 50000, 0.005);
    EXPECT_NEAR(Figure(year, "ct_chargeable"), 9500, 0.005);
    EXPECT_NEAR(Figure(year, "trading_losses_cf"), 50000, 0.005);
    EXPECT_TRUE(Has(Limited(year), "group relief claimed of £80,000.00 is more than the profits of £50,000.00 it may "
                                   "relieve; £50,000.00 is taken (box 310)"))
        << Limited(year);
    const std::string computation = Printed("2023-03-31", 14, "Computation");
    EXPECT_TRUE(Has(Line(computation, "GROUP RELIEF"), "(50,000)")) << computation;
    const std::string xml = FiledReturn("2023-03-31");
    EXPECT_NEAR(Amount(xml, "GroupRelief"), 50000, 0.005) << "box 310";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 50000, 0.005) << "box 315";
}

// The same year to 31 March 2023 (19% on every part: the augmented profits are within the lower limits) with 30,000
// of the 100,000 of bank interest keyed as ring fence profits (box 320; page 37 the ring fence trades' profits of
// 30,000, or their loss of 50,000 where the loss is the ring fence trade's), and 80,000 of group relief
// claimed. Group relief takes none of the ring fence profits (CTA 2010 s.305), and the claim under s.37 the company is
// taken to have made (s.137(4)(b), (6)) takes only the profits a claim could: a loss of a trade outside the ring fence
// none of the ring fence profits (s.304), the ring fence trade's own loss (keyed as such on page 37) those first, as
// the claim made does. Worked by hand, the other profits 70,000:
// - a loss outside the ring fence, declined: the claim it is taken to have made takes 50,000 of the 70,000, group
//   relief 20,000; chargeable 100,000 - 20,000 = 80,000 (30,000 ring fence, 50,000 other), tax 15,200.00;
// - the ring fence trade's loss, declined: the claim would have taken the 30,000 of ring fence profits and 20,000 of
//   the other, group relief 50,000 (not 20,000); chargeable 100,000 - 50,000 = 50,000, tax 9,500.00;
// - each claimed: outside the ring fence 70,000 - 50,000 = 20,000 of group relief, the ring fence profits 30,000
//   chargeable, 5,700.00; the ring fence trade's loss takes the ring fence profits and 20,000, 50,000 of group relief,
//   nothing chargeable (box 320, the ring fence profits among the profits chargeable, 0 in this case alone).
// Declined, the loss is carried forward whole; claimed, none is. The return passes (box 310).
TEST_F(CreditsAndSurrendersByLawRunTest, TheDeclinedClaimBesideRingFenceProfitsTakesWhatAClaimCould) {
    struct Case {
        const char* name;
        double ringFenceLoss;
        bool declined;
        double groupRelief, pcct, tax, carriedForward;
    };
    const Case cases[] = {
        {"outside, declined", 0, true, 20000, 80000, 15200, 50000},
        {"ring fence, declined", 50000, true, 50000, 50000, 9500, 50000},
        {"outside, claimed", 0, false, 20000, 30000, 5700, 0},
        {"ring fence, claimed", 50000, false, 50000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            Import({{"2022-04-01", "2023-03-31", {{"1000", 10000}, {"2000", -60000}, {"4000", 100000}},
                     [](json& p) { p["group_relief"] = GroupEntry(1, 80000, "trading_losses", 2023); }}}));
        // Page 37 takes the ring fence trades' profits or their loss; box 320 the ring fence profits among the profits.
        const std::string ringFenceTrades = c.ringFenceLoss > 0 ? "set Profits of ring fence trades = 0\n"
                                                                  "set Losses of ring fence trades = 50000\n"
                                                                : "set Losses of ring fence trades = 0\n"
                                                                  "set Profits of ring fence trades = 30000\n";
        Keyed("2023-03-31", "page 37\nexpect form Ring Fence Trades (CT600I)\n" + ringFenceTrades +
                                "ok\nmenu 19007\nexpect form Deductions and Reliefs\n"
                                "set Ring fenced profits included = " +
                                (c.pcct < 30000 ? std::string("0") : std::string("30000")) + "\nok\nleave\n");
        // Each case keys the claim (a client imported again keeps the pages keyed).
        Keyed("2023-03-31", std::string("menu 40007\nexpect form Trading Losses\n") + (c.declined ? "untick" : "tick") +
                                " Claim the loss against the total profits of the period\nok\n");
        const json year = Computed("2023-03-31");
        EXPECT_NEAR(Figure(year, "loss_against_total_profits"), c.declined ? 0 : 50000, 0.005);
        EXPECT_NEAR(Figure(year, "group_relief"), c.groupRelief, 0.005) << Limited(year);
        EXPECT_NEAR(Figure(year, "pcct"), c.pcct, 0.005);
        EXPECT_NEAR(Figure(year, "ct_chargeable"), c.tax, 0.005);
        EXPECT_NEAR(Figure(year, "trading_losses_cf"), c.carriedForward, 0.005);
        const std::string xml = FiledReturn("2023-03-31");
        EXPECT_NEAR(Amount(xml, "GroupRelief"), c.groupRelief, 0.005) << "box 310";
        EXPECT_NEAR(Amount(xml, "ChargeableProfits"), c.pcct, 0.005) << "box 315";
    }
}

// SMALL04's year to 31 March 2024 trades at 30,000 (sales) and its UK property business (account 4200, group 306)
// loses 50,000; 50,000 of property losses are keyed as surrendered to Consort Holdings Ltd. A UK property business
// loss may be surrendered only beyond the company's gross profits (CTA 2010 s.105): 50,000 - 30,000 = 20,000. The
// rest is set against the company's own profits (s.62(3)): profits chargeable 30,000 - 30,000 = 0, no tax. The
// surrender goes out as 20,000 (CT600C, and the box of property losses available to surrender, box 810), the
// printed computation shows 20,000 surrendered, the computation says what was keyed and what is surrendered, and the
// return passes. Without the trading profit (sales 0) the whole 50,000 is beyond gross profits of 0 and goes whole.
TEST_F(CreditsAndSurrendersByLawRunTest, APropertyLossIsSurrenderedOnlyBeyondTheGrossProfits) {
    struct Case {
        double sales, surrendered, pcct;
    };
    for (const Case& c : {Case{30000, 20000, 0}, Case{0, 50000, 0}}) {
        SCOPED_TRACE(c.sales);
        ASSERT_NO_FATAL_FAILURE(Import(
            {{"2023-04-01", "2024-03-31", {{"1000", c.sales}, {"4200", -50000}},
              [](json& p) { p["group_relief"] = GroupEntry(2, 50000, "excess_property_losses", 2024); }}},
            [](json& client) {
                client["accounts"].push_back({{"number", 4200}, {"description", "Rent received"}, {"group", 306}});
            }));
        const json year = Computed("2024-03-31");
        EXPECT_NEAR(Figure(year, "pcct"), c.pcct, 0.005);
        EXPECT_NEAR(Figure(year, "ct_chargeable"), 0, 0.005);
        if (c.surrendered < 50000)
            EXPECT_TRUE(Has(Limited(year), "UK property business losses surrendered as group relief of £50,000.00 are "
                                           "more than the excess of £20,000.00 available to surrender beyond the "
                                           "company's gross profits (CTA 2010 s.105); £20,000.00 is surrendered"))
                << Limited(year);
        else
            EXPECT_EQ(Limited(year), "");
        const std::string computation = Printed("2024-03-31", 14, "Computation");
        EXPECT_TRUE(Has(Line(computation, "Losses surrendered to group"), c.surrendered == 20000 ? "20,000" : "50,000"))
            << computation;
        std::string said;
        const std::string xml = FiledReturn("2024-03-31", &said);
        EXPECT_NEAR(Amount(xml, "ExcessLosses"), c.surrendered, 0.005) << "CT600C";
        const std::string available = Within(xml, "LossesDeficitsAndExcess");
        EXPECT_NEAR(Amount(Within(available, "UKpropertyBusinessLosses"), "SurrenderMaximum"), c.surrendered, 0.005)
            << "box 810";
    }
}

// SMALL04's year to 31 March 2024 incurs a non-trading loss on intangible fixed assets of 100,000 (keyed on page 76)
// beside trading profits of 0, 30,000 or 150,000. The loss is set against the company's own profits first, and may
// be surrendered as group relief only beyond its gross profits (CTA 2010 s.105): box 835 states 100,000 - 0 =
// 100,000, 100,000 - 30,000 = 70,000, and none beside 150,000 (the whole loss is the company's own, 50,000 left
// chargeable); the return passes.
TEST_F(CreditsAndSurrendersByLawRunTest, TheIntangiblesLossAvailableToSurrenderIsWhatGrossProfitsLeave) {
    struct Case {
        double sales, box835, pcct;
    };
    for (const Case& c : {Case{0, 100000, 0}, Case{30000, 70000, 0}, Case{150000, 0, 50000}}) {
        SCOPED_TRACE(c.sales);
        ASSERT_NO_FATAL_FAILURE(Import({{"2023-04-01", "2024-03-31", {{"1000", c.sales}}}}));
        Keyed("2024-03-31", "page 76\nset Amount Incurred = 100,000\nok\n");
        EXPECT_NEAR(Figure(Computed("2024-03-31"), "pcct"), c.pcct, 0.005);
        const std::string xml = FiledReturn("2024-03-31");
        const std::string available = Within(xml, "LossesDeficitsAndExcess");
        EXPECT_NEAR(Amount(Within(available, "NonTradingLossesIntangibles"), "SurrenderMaximum"), c.box835, 0.005)
            << "box 835";
    }
}

}  // namespace credits_and_surrenders_by_law
