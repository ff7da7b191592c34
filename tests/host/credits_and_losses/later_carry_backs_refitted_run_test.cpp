// An earlier year amended after a later year's carry-backs. A period's own reliefs and its group relief come before
// any relief from a later period (a trading loss carried back, CTA 2010 s.37(3)(b); a non-trading deficit carried
// back, CTA 2009 s.459(1)(b) and s.463; group relief, CTA 2010 s.137(4)): where Edit > Bring Forward brings into a
// period a loss of the year before that its own profits take first, the carry-backs of the later period that reached
// it are fitted again to what is left, and the rest goes back to the later period, which carries it forward, the run
// naming it. Every pound of the later year's loss and deficit is relieved once or carried forward, in every output:
// `ctax compute --json`, the printed computation (row 14), the printed CT600 (row 10), the tagged computation (row
// 0), the electronic return (its schemas and HMRC's rules) and a re-import of the practice file.
//
// ACME01 (the demo's company) carried three years, each brought forward from the year before with Edit > Bring
// Forward:
// - year 1, to 31 March 2024 (the demo's): profits chargeable 171,831;
// - year 2, to 31 March 2025: sales 700,000, cost of sales 350,000, wages 150,000, rent 30,000, general expenses
//   500 and bank interest received (a loan relationship) 40,000; capital allowances on the car's special rate pool
//   (39,480 - 2,369 = 37,111 brought forward) at 6%: 2,227 (rounded up to the pound as the pool rounds). Trading
//   profit 700,000 - 350,000 - 150,000 - 30,000 - 500 - 2,227 = 167,273; total profits 167,273 + 40,000 = 207,273;
// - year 3, to 31 March 2026: sales 100,000, cost of sales 200,000, interest paid 40,000 (a non-trading deficit of
//   40,000); capital allowances (37,111 - 2,227 = 34,884) x 6% = 2,093: a trading loss of 102,093.
// Year 3 carries back 90,000 of its loss (Edit > Losses) and 30,000 of its deficit (page 46) to year 2: year 2 is
// chargeable on 207,273 - 30,000 - 90,000 = 87,273.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "credits_and_losses_fixture.h"

namespace later_carry_backs_refitted {

using namespace credits_and_losses;

constexpr const char* kYear1 = kAcmeYear1;
constexpr const char* kYear2 = kAcmeYear2;
constexpr const char* kYear3 = kAcmeYear3;

class LaterCarryBacksRefittedRunTest : public CreditsAndLossesTest {
protected:
    LaterCarryBacksRefittedRunTest() { client_ = "ACME01"; }
    void Import(const json& practice) { ASSERT_NO_FATAL_FAILURE(ImportPractice(practice)); }
    // ACME01 alone with its three years; year 2 claims `groupRelief` of group relief (none when 0) and has the sales
    // `year2Sales`; year 3 has the trial balance `year3` when given.
    json Practice(double groupRelief, const json& year3Totals = json(), double year2Sales = 700000) {
        const json year2 = {{"1000", year2Sales}, {"2000", -350000}, {"3000", -150000}, {"3100", -30000}, {"3400", -500},
                            {"4000", 40000}};
        const json year3 = year3Totals.is_null() ? json{{"1000", 100000}, {"2000", -200000}, {"4000", -40000}}
                                                 : year3Totals;
        return AcmeYears(year2, year3, [groupRelief](json& client) {
            if (groupRelief <= 0) return;
            client["periods"][1]["group_relief"] =
                json::array({{{"kind", 1},
                              {"company", "Consort Holdings Ltd"},
                              {"period_start", "2024-04-01"},
                              {"period_end", kYear2},
                              {"reference", {"", "ABCDEF", "7890"}},
                              {"amount", groupRelief},
                              {"analysis", {{"trading_losses", groupRelief}}},
                              {"authorisation",
                               {{"person", "Jane Smith"}, {"company", "Acme Widgets Ltd"}, {"status", "DIRECTOR"}}}}});
        });
    }
    // The three years carried forward with Edit > Bring Forward, and year 3's carry-backs keyed: `loss` of its
    // trading loss on Edit > Losses, `deficit` of its deficit on page 46.
    void CarryThreeYears(const char* loss, const char* deficit) {
        ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kYear1, kYear2, kYear3}));
        Keyed(kYear3, std::string("page 46\nexpect form Loan Relationship Losses\n"
                                  "set Deficit carried back to the previous period = ") +
                          deficit + "\nok\n");
        Keyed(kYear3, std::string("menu 40007\nexpect form Trading Losses\n"
                                  "set Loss carried back to the previous period = ") +
                          loss + "\nok\n");
    }
    // Year 1's non-trading loss on intangible fixed assets keyed as `amount` (page 17), year 1 computed and year 2
    // brought forward from it again by hand: what the page's save (which brings year 2 forward again itself, refitting
    // the carry-backs) and the run said.
    std::string AmendYear1(const char* amount) {
        const std::string page =
            Keyed(kYear1, std::string("page 17\nset Non-trading losses on intangible fixed assets arising = ") +
                              amount + "\nok\n");
        Compute(kYear1);
        return page + Keyed(kYear2, kBringForwardAgain);
    }

    // Every pound of year 3's loss (`loss`) and deficit (40,000) relieved once or carried forward: what year 2
    // brings back is what year 3 carries back, and year 3 carries forward the rest.
    void ExpectEachPoundOnce(const char* when, double loss = 102093) {
        SCOPED_TRACE(when);
        const json year2 = Computed(kYear2);
        const json year3 = Computed(kYear3);
        const double lossBack = Figure(year3, "losses_claimed_b");
        EXPECT_NEAR(Figure(year2, "losses_claimed_a"), lossBack, 0.005);
        EXPECT_NEAR(Figure(year3, "sch_d_case1"), -loss, 0.005);
        EXPECT_NEAR(lossBack + Figure(year3, "trading_losses_cf"), loss, 0.005);
        const double deficitBack = Carried(year3, "deficits_carried_back");
        EXPECT_NEAR(Carried(year2, "deficits_brought_back"), deficitBack, 0.005);
        EXPECT_NEAR(deficitBack + Carried(year3, "deficits_carried_forward"), 40000, 0.005);
        EXPECT_EQ(Limited(year2), "");
    }
};

// Year 1's intangibles loss keyed as 400,000: year 1's profits of 171,831 take 171,831 and 228,169 is carried
// forward. Brought into year 2 again, the loss is year 2's own (CTA 2009 s.753) and takes its total profits first:
// 207,273 of it, 228,169 - 207,273 = 20,896 carried forward, nothing chargeable. Nothing is left for year 3's
// carry-backs: the 30,000 of deficit and the 90,000 of loss go back to year 3, which carries forward its whole loss
// of 102,093 and its whole deficit of 40,000, and the run names both. Year 2's loan relationship profits stand at
// 40,000 (box 170, no deficit netted from them), and the printed computation, the tagged computation, the printed
// CT600 and the return all state the 207,273 of intangibles loss. A re-import of the same practice file keeps it so.
TEST_F(LaterCarryBacksRefittedRunTest, AnAmendedYearOneSendsTheCarryBacksBackToYearThree) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0)));
    ASSERT_NO_FATAL_FAILURE(CarryThreeYears("90,000", "30,000"));
    json year2 = Computed(kYear2);
    ASSERT_NEAR(Figure(year2, "total_profits"), 207273, 0.005);
    ASSERT_NEAR(Figure(year2, "pcct"), 87273, 0.005);
    ASSERT_NEAR(Carried(Computed(kYear3), "deficits_carried_back"), 30000, 0.005);

    const std::string said = AmendYear1("400,000");
    EXPECT_NEAR(Carried(Computed(kYear1), "intangibles_losses_carried_forward"), 228169, 0.005);
    EXPECT_TRUE(Has(said, "The loss carried back from the period ending 31/03/2026 is now 0.00: 90000.00 goes back "
                          "to that period, which carries it forward"))
        << said;
    EXPECT_TRUE(Has(said, "The deficit carried back from the period ending 31/03/2026 is now 0.00: 30000.00 goes "
                          "back to that period, which carries it forward"))
        << said;

    year2 = Computed(kYear2);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_brought_forward"), 228169, 0.005);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_deducted"), 207273, 0.005);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_carried_forward"), 20896, 0.005);
    EXPECT_NEAR(Figure(year2, "pcct"), 0, 0.005);
    const json year3 = Computed(kYear3);
    EXPECT_NEAR(Figure(year3, "trading_losses_cf"), 102093, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_carried_forward"), 40000, 0.005);
    ExpectEachPoundOnce("brought forward again");

    const std::string xml = FiledReturn(kYear2);
    EXPECT_NEAR(Amount(xml, "NonTradingLoanProfitsAndGains"), 40000, 0.005) << "box 170";
    EXPECT_NEAR(Amount(xml, "NonTradingLossIntangibles"), 207273, 0.005) << "box 265";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
    FiledReturn(kYear3);
    const std::string computation = Printed(kYear2, 14, "Computation");
    EXPECT_NEAR(std::fabs(LineFigure(computation, "Non-trading losses on intangible fixed assets")), 207273, 0.005)
        << computation;
    EXPECT_TRUE(std::isnan(LineFigure(computation, "Losses carried back from later years"))) << computation;
    EXPECT_FALSE(Has(computation, "Less losses brought back")) << computation;
    EXPECT_TRUE(Has(Printed(kYear2, 0, "Tagged", ".xhtml"), "207,273"));

    // The practice file gives years 2 and 3 without the car's pool, which Edit > Bring Forward brought into them:
    // imported again, year 3 loses 100,000 (no allowances), and still relieves none of it nor of its deficit twice.
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0)));
    ExpectEachPoundOnce("imported again", 100000);
    EXPECT_NEAR(Figure(Computed(kYear3), "losses_claimed_b"), 0, 0.005);
}

// Year 1's intangibles loss keyed instead as 271,831: 100,000 carried forward, which year 2 takes first, leaving
// 207,273 - 100,000 = 107,273 for relief from year 3. The loss carried back comes first (CTA 2009 s.463E(2): a deficit
// carried back is relieved after relief under CTA 2010 s.37) and keeps its 90,000; the deficit takes the 17,273 left
// of its 30,000 (box 170: 40,000 - 17,273 = 22,727), and 12,727 goes back to year 3, named: year 3 carries back the
// whole loss (102,093 - 90,000 = 12,093 forward) and 17,273 of its deficit. Year 2: nothing chargeable, nothing said
// to be limited; its return passes.
TEST_F(LaterCarryBacksRefittedRunTest, ThePartTheAmendedYearLeavesStaysCarriedBack) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0)));
    ASSERT_NO_FATAL_FAILURE(CarryThreeYears("90,000", "30,000"));
    const std::string said = AmendYear1("271,831");
    EXPECT_TRUE(Has(said, "The deficit carried back from the period ending 31/03/2026 is now 17273.00: 12727.00 "
                          "goes back to that period"))
        << said;
    EXPECT_FALSE(Has(said, "The loss carried back")) << said;
    const json year2 = Computed(kYear2);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_deducted"), 100000, 0.005);
    EXPECT_NEAR(Carried(year2, "deficits_brought_back"), 17273, 0.005);
    EXPECT_NEAR(Figure(year2, "losses_claimed_a"), 90000, 0.005);
    EXPECT_NEAR(Figure(year2, "pcct"), 0, 0.005);
    const json year3 = Computed(kYear3);
    EXPECT_NEAR(Figure(year3, "losses_claimed_b"), 90000, 0.005);
    EXPECT_NEAR(Figure(year3, "trading_losses_cf"), 12093, 0.005);
    ExpectEachPoundOnce("part left");
    const std::string xml = FiledReturn(kYear2);
    EXPECT_NEAR(Amount(xml, "NonTradingLoanProfitsAndGains"), 22727, 0.005) << "box 170";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
}

// Group relief comes before the relief from a later period too. Year 2 claims 150,000 of group relief (the practice
// file's): 207,273 - 150,000 = 57,273 is left for year 3, which carries back 30,000 of its deficit and 27,273 of its
// loss (nothing chargeable). Year 1's intangibles loss is then keyed as 250,000: 171,831 used, 78,169 carried into
// year 2, whose own loss it is and which it takes first: 207,273 - 78,169 = 129,104 for the group relief (box 310;
// the claim of 150,000 is limited to it and said so), nothing left for the carry-backs: the 30,000 and the 27,273 go
// back to year 3, named, which carries forward its whole deficit (40,000) and loss (102,093). Box 310 129,104 in the
// return, the printed CT600 and the printed computation.
TEST_F(LaterCarryBacksRefittedRunTest, GroupReliefKeepsWhatTheAmendedYearLeavesBeforeTheCarryBacks) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(150000)));
    ASSERT_NO_FATAL_FAILURE(CarryThreeYears("27,273", "30,000"));
    json year2 = Computed(kYear2);
    ASSERT_NEAR(Figure(year2, "group_relief"), 150000, 0.005);
    ASSERT_NEAR(Figure(year2, "losses_claimed_a"), 27273, 0.005);
    ASSERT_NEAR(Figure(year2, "pcct"), 0, 0.005);

    const std::string said = AmendYear1("250,000");
    EXPECT_TRUE(Has(said, "The loss carried back from the period ending 31/03/2026 is now 0.00: 27273.00 goes back"))
        << said;
    EXPECT_TRUE(Has(said, "The deficit carried back from the period ending 31/03/2026 is now 0.00: 30000.00 goes "
                          "back"))
        << said;
    year2 = Computed(kYear2);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_deducted"), 78169, 0.005);
    EXPECT_NEAR(Figure(year2, "group_relief"), 129104, 0.005);
    EXPECT_NEAR(Figure(year2, "pcct"), 0, 0.005);
    EXPECT_TRUE(Has(Limited(year2), "group relief claimed of")) << Limited(year2);
    const json year3 = Computed(kYear3);
    EXPECT_NEAR(Figure(year3, "trading_losses_cf"), 102093, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_carried_forward"), 40000, 0.005);
    EXPECT_NEAR(Figure(year3, "losses_claimed_b"), 0, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_carried_back"), 0, 0.005);

    const std::string xml = FiledReturn(kYear2);
    EXPECT_NEAR(Amount(xml, "GroupRelief"), 129104, 0.005) << "box 310";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
    const std::string computation = Printed(kYear2, 14, "Computation");
    EXPECT_NEAR(std::fabs(LineFigure(computation, "GROUP RELIEF")), 129104, 0.005) << computation;
}

// Year 2's own relief keyed after year 3's carry-backs: 400,000 of intangibles loss arising in year 2 on page 17 (CTA
// 2009 s.753, set against year 2's total profits before any relief from a later period) takes all 207,273 of them;
// the save holds year 3's carry-backs to the nothing left, naming both: the 90,000 of loss and the 30,000 of deficit
// go back to year 3, which carries forward its whole loss (102,093) and deficit (40,000). Year 2 carries forward
// 400,000 - 207,273 = 192,727 of intangibles loss and is chargeable on nothing; its loan relationship profits stand
// at 40,000 (box 170, no deficit netted), box 265 207,273; its printed computation has no line of losses carried back
// and no "Current year trading losses" line (year 2 has no trading loss), and its lines add up.
TEST_F(LaterCarryBacksRefittedRunTest, AnEarlierYearsOwnReliefKeyedAfterTheCarryBacksSendsThemBack) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0)));
    ASSERT_NO_FATAL_FAILURE(CarryThreeYears("90,000", "30,000"));
    ASSERT_NEAR(Figure(Computed(kYear2), "pcct"), 87273, 0.005);

    const std::string said =
        Keyed(kYear2, "page 17\nset Non-trading losses on intangible fixed assets arising = 400,000\nok\nanswer OK\n");
    EXPECT_TRUE(Has(said, "The loss carried back from the period ending 31/03/2026 is now 0.00: 90000.00 goes back "
                          "to that period, which carries it forward"))
        << said;
    EXPECT_TRUE(Has(said, "The deficit carried back from the period ending 31/03/2026 is now 0.00: 30000.00 goes "
                          "back to that period, which carries it forward"))
        << said;
    const json year2 = Computed(kYear2);
    EXPECT_NEAR(Figure(year2, "pcct"), 0, 0.005);
    EXPECT_NEAR(Figure(year2, "losses_claimed_a"), 0, 0.005);
    EXPECT_NEAR(Carried(year2, "deficits_brought_back"), 0, 0.005);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_carried_forward"), 192727, 0.005);
    const json year3 = Computed(kYear3);
    EXPECT_NEAR(Figure(year3, "trading_losses_cf"), 102093, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_carried_forward"), 40000, 0.005);
    ExpectEachPoundOnce("own relief keyed");

    const std::string xml = FiledReturn(kYear2);
    EXPECT_NEAR(Amount(xml, "NonTradingLoanProfitsAndGains"), 40000, 0.005) << "box 170";
    EXPECT_NEAR(Amount(xml, "NonTradingLossIntangibles"), 207273, 0.005) << "box 265";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
    FiledReturn(kYear3);
    const std::string computation = Printed(kYear2, 14, "Computation");
    EXPECT_TRUE(std::isnan(LineFigure(computation, "Losses carried back from later years"))) << computation;
    EXPECT_FALSE(Has(computation, "Current year trading losses")) << computation;
    EXPECT_FALSE(Has(computation, "Less losses brought back")) << computation;
    EXPECT_NEAR(std::fabs(LineFigure(computation, "Non-trading losses on intangible fixed assets")), 207273, 0.005)
        << computation;
    // Edit > Bring Forward into year 3, the step a practitioner takes next, changes nothing.
    Keyed(kYear3, kBringForwardAgain);
    ExpectEachPoundOnce("year 3 brought forward again");
    EXPECT_NEAR(Figure(Computed(kYear3), "trading_losses_cf"), 102093, 0.005);
}

// Year 2's own intangibles loss keyed after year 3's carry-backs (90,000 of loss, 30,000 of deficit), as every output
// states it. Year 2's total profits are 167,273 of trade and 40,000 of loan relationships, 207,273; its own loss takes
// them first, then the loss carried back (relieved before the deficit), then the deficit (within the 40,000 of loan
// relationship profits, netted from them):
// - 400,000 keyed: 207,273 taken (192,727 carried forward), nothing left: box 170 40,000, box 265 207,273, box 275
//   nothing; year 3 carries forward its loss of 102,093 and its deficit of 40,000;
// - 100,000 keyed: 100,000 taken, 107,273 left; the loss carried back keeps its 90,000 (box 275, box 280 ticked) and
//   the deficit takes the 17,273 left (12,727 goes back): box 170 40,000 - 17,273 = 22,727, box 265 100,000; year 3
//   carries forward 102,093 - 90,000 = 12,093 of loss and 40,000 - 17,273 = 22,727 of deficit.
// Either way year 2 is chargeable on nothing. The printed computation (row 14) adds up line by line: the loan
// relationships' lines to their total, the trade and that total to PROFITS, and PROFITS less each deduction's line to
// the profits chargeable; it prints no "Current year trading losses" (year 2 has no loss). `compute --json`'s
// deficits brought back, the tagged computation (row 0) and boxes 170, 265 and 275 of the return state the same.
struct OwnReliefCase {
    const char* keyed;
    double intangibles_used, loss_back, deficit_back;
};
void PrintTo(const OwnReliefCase& c, std::ostream* os) { *os << c.keyed; }
const OwnReliefCase kOwnReliefCases[] = {{"400,000", 207273, 0, 0}, {"100,000", 100000, 90000, 17273}};

// The sum of the figures ending the captioned lines of `text` from `from` up to `to` (rule lines and lines of a figure
// alone, a section's total, are not counted).
double CaptionedLinesSum(const std::string& text, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t at = from; at < to && at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        const bool captioned = std::any_of(line.begin(), line.end(),
                                           [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
        if (const double figure = PrintedLineFigure(line, line); captioned && !std::isnan(figure)) sum += figure;
        at = end + 1;
    }
    return sum;
}

class OwnReliefOutputsRunTest : public LaterCarryBacksRefittedRunTest,
                                public ::testing::WithParamInterface<OwnReliefCase> {};

TEST_P(OwnReliefOutputsRunTest, EveryOutputStatesIt) {
    const OwnReliefCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0)));
    ASSERT_NO_FATAL_FAILURE(CarryThreeYears("90,000", "30,000"));
    Keyed(kYear2, std::string("page 17\nset Non-trading losses on intangible fixed assets arising = ") + c.keyed +
                      "\nok\nanswer OK\n");
    const json year2 = Computed(kYear2);
    EXPECT_NEAR(Figure(year2, "pcct"), 0, 0.005);
    EXPECT_NEAR(Figure(year2, "losses_claimed_a"), c.loss_back, 0.005);
    EXPECT_NEAR(Carried(year2, "deficits_brought_back"), c.deficit_back, 0.005);
    EXPECT_NEAR(Carried(year2, "intangibles_losses_deducted"), c.intangibles_used, 0.005);
    ExpectEachPoundOnce("own relief keyed");
    const json year3 = Computed(kYear3);
    EXPECT_NEAR(Figure(year3, "trading_losses_cf"), 102093 - c.loss_back, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_carried_forward"), 40000 - c.deficit_back, 0.005);

    const std::string xml = FiledReturn(kYear2);
    EXPECT_NEAR(Amount(xml, "NonTradingLoanProfitsAndGains"), 40000 - c.deficit_back, 0.005) << "box 170";
    EXPECT_NEAR(Amount(xml, "NonTradingLossIntangibles"), c.intangibles_used, 0.005) << "box 265";
    EXPECT_NEAR(Amount(xml, "TradingLosses"), c.loss_back, 0.005) << "box 275";
    EXPECT_EQ(ElementText(xml, "TradingLossesCarriedBack") != "(none)", c.loss_back > 0) << "box 280";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 0, 0.005) << "box 315";
    FiledReturn(kYear3);

    const std::string computation = Printed(kYear2, 14, "Computation");
    EXPECT_FALSE(Has(computation, "Current year trading losses")) << computation;
    const double trade = LineFigure(computation, "Net trading profit");
    EXPECT_NEAR(trade, 167273, 0.005) << computation;
    const std::size_t loans = computation.find("PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS");
    const std::size_t profitsAt = computation.find("\nPROFITS  ");
    const std::size_t chargeableAt = computation.find("PROFITS CHARGEABLE TO CORPORATION TAX");
    ASSERT_TRUE(loans != std::string::npos && profitsAt != std::string::npos && chargeableAt != std::string::npos &&
                loans < profitsAt && profitsAt < chargeableAt)
        << computation;
    const double loanRelationships = CaptionedLinesSum(computation, loans, profitsAt);
    EXPECT_NEAR(loanRelationships, 40000 - c.deficit_back, 0.005) << computation;
    if (c.deficit_back > 0)
        EXPECT_NEAR(TotalAfter(computation, computation.find("Less losses brought back")), loanRelationships, 0.005)
            << computation;
    const double profits = LineFigure(computation, "PROFITS  ", profitsAt);
    EXPECT_NEAR(profits, trade + loanRelationships, 0.005) << "PROFITS adds the lines above it\n" << computation;
    const double deductions = CaptionedLinesSum(computation, computation.find('\n', profitsAt + 1), chargeableAt);
    EXPECT_NEAR(deductions, -(c.intangibles_used + c.loss_back), 0.005) << computation;
    EXPECT_NEAR(LineFigure(computation, "Non-trading losses on intangible fixed assets"), -c.intangibles_used, 0.005)
        << computation;
    EXPECT_NEAR(LineFigure(computation, "PROFITS CHARGEABLE TO CORPORATION TAX"), profits + deductions, 0.005)
        << computation;

    const std::string tagged = Printed(kYear2, 0, "Tagged");
    EXPECT_NEAR(LineFigure(tagged, "Non-trading loan relationships"), 40000 - c.deficit_back, 0.005) << tagged;
    EXPECT_NEAR(LineFigure(tagged, "Non-trading losses on intangible fixed assets"), c.intangibles_used, 0.005)
        << tagged;
    if (c.deficit_back > 0)
        EXPECT_NEAR(LineFigure(tagged, "Deficit brought back"), c.deficit_back, 0.005) << tagged;
    else
        EXPECT_FALSE(Has(tagged, "Deficit brought back")) << tagged;
    if (c.loss_back > 0)
        EXPECT_NEAR(LineFigure(tagged, "Losses carried back from later years"), c.loss_back, 0.005) << tagged;
    else
        EXPECT_FALSE(Has(tagged, "Losses carried back from later years")) << tagged;
    EXPECT_FALSE(Has(tagged, "Current year trading losses")) << tagged;
}

std::string OwnReliefName(const ::testing::TestParamInfo<OwnReliefCase>& info) {
    std::string name = info.param.keyed;
    name.erase(std::remove(name.begin(), name.end(), ','), name.end());
    return "Loss" + name;
}

INSTANTIATE_TEST_SUITE_P(OwnReliefs, OwnReliefOutputsRunTest, ::testing::ValuesIn(kOwnReliefCases), OwnReliefName);

// Year 2's return is made while year 3 carries back 90,000 of loss and 30,000 of deficit: profits chargeable
// 207,273 - 30,000 - 90,000 = 87,273 (financial year 2024: 25%, marginal relief 3/200 of what they fall short of
// 250,000): 21,818.25 - 3/200 x 162,727 = 21,818.25 - 2,440.905 = 19,377.34. Year 3's carry-back of loss is then cut to
// 50,000 on its own Edit > Losses: year 2 is chargeable on 207,273 - 30,000 - 50,000 = 127,273, tax 31,818.25 -
// 3/200 x 122,727 = 31,818.25 - 1,840.905 = 29,977.34. The transmission launched on year 3 (the loaded period)
// names year 2's kept return as no longer stating its computation, with both figures of each, and fails; so does the
// electronic return of year 2 launched without --overwrite. Made again, year 2's return states 29,977.34 and the
// transmission names nothing.
TEST_F(LaterCarryBacksRefittedRunTest, AReturnKeptBeforeALaterCarryBackChangedIsNamedByTheTransmission) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0)));
    ASSERT_NO_FATAL_FAILURE(CarryThreeYears("90,000", "30,000"));
    const std::string made = FiledReturn(kYear2);
    ASSERT_NEAR(Amount(made, "TaxPayable"), 19377.34, 0.005);
    ASSERT_NEAR(Amount(made, "ChargeableProfits"), 87273, 0.005);
    FiledReturn(kYear3);
    const Result listed = Launched(kYear3, 1006);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_FALSE(Has(listed.err, "no longer states the computation")) << listed.err;

    Keyed(kYear3,
          "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 50,000\nok\n");
    ASSERT_NEAR(Figure(Computed(kYear2), "pcct"), 127273, 0.005);
    const Result stale = Launched(kYear3, 1006);
    EXPECT_EQ(stale.code, 1) << stale.err;
    for (const char* said :
         {"no longer states the computation of the CTAP ending 31/03/2025", "tax payable of \u00a319,377.34",
          "now gives \u00a329,977.34", "profits chargeable of \u00a387,273.00", "now gives \u00a3127,273.00"})
        EXPECT_TRUE(Has(stale.err, said)) << said << "\n" << stale.err;
    // Year 3's own return states no tax and no profits either way: only year 2's is named.
    EXPECT_FALSE(Has(stale.err, "ending 31/03/2026")) << stale.err;
    const Result kept = Launched(kYear2, 1005);
    EXPECT_EQ(kept.code, 1);
    EXPECT_TRUE(Has(kept.err, "no longer states the computation of the CTAP ending 31/03/2025")) << kept.err;

    EXPECT_NEAR(Amount(FiledReturn(kYear2), "TaxPayable"), 29977.34, 0.005);
    const Result sent = Launched(kYear3, 1006);
    EXPECT_EQ(sent.code, 0) << sent.err;
    EXPECT_FALSE(Has(sent.err, "no longer states the computation")) << sent.err;
}

// The year 3 of these tests in profit: sales 300,000, cost of sales 100,000.
const json kYear3InProfit = {{"1000", 300000}, {"2000", -100000}};

// ACME01's car in the special rate pool (CAA 2001 s.104D: 6%) brought into year 3 before year 2 was brought forward,
// then years 2 and 3 brought forward in order: year 3 takes the car's pool brought forward from year 2 at 6%,
// whatever its own record said before: (37,111 - 2,227 = 34,884) x 6% = 2,093, never the main rate's 18% (6,279).
// Year 3's trading profit is 300,000 - 100,000 - 2,093 = 197,907 and its tax the plain chain's (years 2 and 3 brought
// forward in order only), worked the same way.
TEST_F(LaterCarryBacksRefittedRunTest, ASpecialRateCarBroughtForwardInEitherOrderKeepsItsRate) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0, kYear3InProfit)));
    ASSERT_NO_FATAL_FAILURE(Compute(kYear1));
    Keyed(kYear3, kBringForward);
    Keyed(kYear2, kBringForward);
    ASSERT_NO_FATAL_FAILURE(Compute(kYear2));
    Keyed(kYear3, kBringForwardAgain);
    const json reordered = Computed(kYear3);
    EXPECT_NEAR(Figure(reordered, "sch_d_case1"), 197907, 0.5) << "the car's allowance at 6% of 34,884: 2,093";

    // The plain chain, on the same practice imported afresh into a folder of its own.
    const fs::path first = dir_;
    ASSERT_NO_FATAL_FAILURE(MoveToNewFolder("plain"));
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0, kYear3InProfit)));
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kYear1, kYear2, kYear3}));
    const json plain = Computed(kYear3);
    dir_ = first;
    EXPECT_NEAR(Figure(plain, "sch_d_case1"), 197907, 0.5);
    EXPECT_NEAR(Figure(reordered, "ct_chargeable"), Figure(plain, "ct_chargeable"), 0.005);
    EXPECT_NEAR(Figure(reordered, "pcct"), Figure(plain, "pcct"), 0.005);
}

// "Nothing to bring forward" is brought as nothing. Year 1's intangibles loss keyed as 400,000 (171,831 used,
// 228,169 carried forward) is brought into year 2 (207,273 used, 20,896 carried forward) and year 3 (20,896 deducted
// from year 3's profits). Cut to 100,000, all used in year 1 (its profits are 171,831), nothing is carried forward:
// years 2 and 3 brought forward again in order, with no compute between (the bring forward into year 2 leaves it to
// be computed again, which the one into year 3 does first), take none, and year 3 deducts nothing:
// its profits chargeable are its whole total profits, as its return states.
TEST_F(LaterCarryBacksRefittedRunTest, WhatTheEarlierYearNoLongerCarriesIsTakenOutOfTheLaterYears) {
    ASSERT_NO_FATAL_FAILURE(Import(Practice(0, kYear3InProfit)));
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kYear1, kYear2, kYear3}));
    AmendYear1("400,000");
    Keyed(kYear3, kBringForwardAgain);
    ASSERT_NEAR(Carried(Computed(kYear3), "intangibles_losses_deducted"), 20896, 0.005);

    AmendYear1("100,000");
    EXPECT_NEAR(Carried(Computed(kYear1), "intangibles_losses_carried_forward"), 0, 0.005);
    Keyed(kYear3, kBringForwardAgain);
    EXPECT_NEAR(Carried(Computed(kYear2), "intangibles_losses_brought_forward"), 0, 0.005);
    const json year3 = Computed(kYear3);
    EXPECT_NEAR(Carried(year3, "intangibles_losses_brought_forward"), 0, 0.005);
    EXPECT_NEAR(Carried(year3, "intangibles_losses_deducted"), 0, 0.005);
    EXPECT_NEAR(Figure(year3, "pcct"), Figure(year3, "total_profits"), 0.005);
    const std::string xml = FiledReturn(kYear3);
    EXPECT_NEAR(Amount(xml, "NonTradingLossIntangibles"), 0, 0.005) << "box 265";
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), Figure(year3, "pcct"), 0.005) << "box 315";
}

// A carry-back claimed on year 2 after year 3 was brought forward from it. Year 2 with sales of 450,000 makes a
// trading loss of 450,000 - 350,000 - 150,000 - 30,000 - 500 - 2,227 = 82,727, set against its bank interest of
// 40,000 (CTA 2010 s.37(3)(a)): 42,727 carried forward, which year 3 brings forward (its trading profit 197,907 less
// 42,727 = 155,180). The 42,727 is then carried back to year 1 (s.37(3)(b); year 1's profits of 171,831 take it),
// claimed on year 2's Edit > Losses or as the loss year 1 brings back on its page 45: year 2 carries nothing
// forward, and year 3 brought forward again with no compute between brings nothing forward: chargeable on 197,907,
// its tax and its return the plain chain's (year 3 brought forward once, after the claim on Edit > Losses).
TEST_F(LaterCarryBacksRefittedRunTest, ACarryBackClaimedOnYearTwoAfterYearThreeWasBroughtForwardReachesIt) {
    const struct {
        const char* name;
        const char* end;  // the period keyed
        const char* script;
    } claims[] = {
        {"Edit > Losses on year 2", kYear2,
         "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = 42,727\nok\n"},
        {"page 45 on year 1", kYear1,
         "page 45\nexpect form Trading Losses\nset Loss brought back from a later period = 42,727\nok\n"},
    };
    const auto carried = [&](bool brought, const char* end, const char* script) {
        ASSERT_NO_FATAL_FAILURE(Import(Practice(0, kYear3InProfit, 450000)));
        ASSERT_NO_FATAL_FAILURE(Compute(kYear1));
        Keyed(kYear2, kBringForward);
        ASSERT_NO_FATAL_FAILURE(Compute(kYear2));
        if (brought) {
            Keyed(kYear3, kBringForward);
            const json before = Computed(kYear3);
            EXPECT_NEAR(Figure(before, "trading_losses_bf"), 42727, 0.005);
            EXPECT_NEAR(Figure(before, "pcct"), 155180, 0.5);
        }
        Keyed(end, script);
        Keyed(kYear3, brought ? kBringForwardAgain : kBringForward);
    };
    ASSERT_NO_FATAL_FAILURE(carried(false, claims[0].end, claims[0].script));
    const json plain = Computed(kYear3);
    EXPECT_NEAR(Figure(plain, "trading_losses_bf"), 0, 0.005);
    EXPECT_NEAR(Figure(plain, "pcct"), 197907, 0.5);

    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.name);
        const fs::path first = dir_;
        dir_ = fs::path(first.string() + "_" + claim.end);
        written_.push_back(dir_);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
        ASSERT_NO_FATAL_FAILURE(carried(true, claim.end, claim.script));
        const json year2 = Computed(kYear2);
        EXPECT_NEAR(Figure(year2, "losses_claimed_b"), 42727, 0.5);
        EXPECT_NEAR(Figure(year2, "trading_losses_cf"), 0, 0.005);
        EXPECT_NEAR(Figure(Computed(kYear1), "losses_claimed_a"), 42727, 0.5);
        const json year3 = Computed(kYear3);
        EXPECT_NEAR(Figure(year3, "trading_losses_bf"), 0, 0.005);
        EXPECT_NEAR(Figure(year3, "pcct"), Figure(plain, "pcct"), 0.005);
        EXPECT_NEAR(Figure(year3, "ct_chargeable"), Figure(plain, "ct_chargeable"), 0.005);
        credentialsKept_ = false;  // the gateway's settings go with the folder
        const std::string xml = FiledReturn(kYear3);
        EXPECT_NEAR(Amount(xml, "ChargeableProfits"), Figure(plain, "pcct"), 0.005) << "box 315";
        dir_ = first;
    }
}

}  // namespace later_carry_backs_refitted
