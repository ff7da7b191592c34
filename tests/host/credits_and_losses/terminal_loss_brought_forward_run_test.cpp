// Edit > Bring Forward into a period whose loss, or a later period's loss, is carried back to earlier years keeps
// each period's own carry-back claim (CTA 2010 s.37(3)(b), and s.39 for the loss of the final 12 months of a trade
// that ceased) and brings nothing that would relieve a pound twice. ACME01 (the demo's company) carried three years,
// its trade ceasing on 31 March 2026, keyed through its screens; every pound of each loss is relieved once or left
// unrelieved, and the returns of the three years pass schema 1.993 and HMRC's rules.
//
// - Year 1, to 31 March 2024 (the demo's): trading profit 170,631 and bank interest 1,200: total profits 171,831.
// - Year 2, to 31 March 2025: sales 300,000, cost of sales 380,500, bank interest received (a loan relationship)
//   40,000; capital allowances on the car's special rate pool (39,480 - 2,369 = 37,111 brought forward) at 6%: 2,227.
//   A trading loss of 300,000 - 380,500 - 2,227 = 82,727; its total profits of 40,000 take 40,000 of it first
//   (s.37(3)(a)), and the other 42,727 are carried back to year 1 (Edit > Losses): 171,831 - 42,727 = 129,104 left
//   chargeable there.
// - Year 3, to 31 March 2026, the trade's last: sales 100,000, cost of sales 400,000; the car, still held when the
//   trade ceased and no disposal keyed, is taken at nil (named): no WDA in the final period but a balancing
//   allowance of its value left, 37,111 - 2,227 = 34,884 (CAA 2001 s.61, s.65). A loss of 334,884, all of it the
//   loss of the final 12 months (a terminal loss, s.39),
//   carried back three years, latest first: year 2's profits are taken by its own loss, year 1's 129,104 left take
//   129,104 (Edit > Losses). Year 1 brings back 42,727 + 129,104 = 171,831 and is chargeable on nothing; the
//   334,884 - 129,104 = 205,780 left cannot be carried forward once the trade has ceased.
#include <cmath>
#include <string>
#include <vector>

#include "credits_and_losses_fixture.h"

namespace terminal_loss_brought_forward {

using namespace credits_and_losses;

constexpr double kYear2Loss = 82727;
constexpr double kYear3Loss = 334884;

class TerminalLossBroughtForwardRunTest : public CreditsAndLossesTest {
protected:
    TerminalLossBroughtForwardRunTest() { client_ = "ACME01"; }
    void ImportYears() {
        ASSERT_NO_FATAL_FAILURE(ImportPractice(AcmeYears({{"1000", 300000}, {"2000", -380500}, {"4000", 40000}},
                                                         {{"1000", 100000}, {"2000", -400000}},
                                                         [](json& client) { client["trade_ended"] = kAcmeYear3; })));
    }
    // The loss of the period ending `end` carried back on Edit > Losses: what the run showed.
    std::string CarryBack(const char* end, const std::string& amount) {
        return Keyed(end, "menu 40007\nexpect form Trading Losses\nset Loss carried back to the previous period = " +
                              amount + "\nok\n");
    }

    // What each year holds of the two losses: what year 1 brings back and is chargeable on, what years 2 and 3
    // carry back, and that no pound is relieved twice: year 1 brings back what the two later years carry back, and
    // neither later year brings back or carries forward anything (year 3's trade ceased; year 2's loss not carried
    // back is all set against its own profits).
    void ExpectCarriedBack(const char* when, double year2Back, double year3Back, double year1Chargeable) {
        SCOPED_TRACE(when);
        const json year1 = Computed(kAcmeYear1), year2 = Computed(kAcmeYear2), year3 = Computed(kAcmeYear3);
        EXPECT_NEAR(Figure(year2, "losses_claimed_b"), year2Back, 0.005) << "year 2 carries back";
        EXPECT_NEAR(Figure(year3, "losses_claimed_b"), year3Back, 0.005) << "year 3 carries back";
        EXPECT_NEAR(Figure(year1, "losses_claimed_a"), year2Back + year3Back, 0.005) << "year 1 brings back";
        EXPECT_NEAR(Figure(year1, "pcct"), year1Chargeable, 0.005) << "year 1 chargeable";
        EXPECT_NEAR(Figure(year2, "sch_d_case1"), -kYear2Loss, 0.005);
        EXPECT_NEAR(Figure(year3, "sch_d_case1"), -kYear3Loss, 0.005);
        EXPECT_NEAR(Figure(year2, "pcct"), 0, 0.005);
        EXPECT_NEAR(Figure(year2, "trading_losses_cf"), 0, 0.005) << "year 2 carries nothing forward";
        EXPECT_NEAR(Figure(year3, "trading_losses_cf"), 0, 0.005) << "the trade ceased";
        for (const json* later : {&year2, &year3})
            EXPECT_NEAR(Figure(*later, "losses_claimed_a"), 0, 0.005) << "a later year brings nothing back";
        EXPECT_EQ(Limited(year1), "");
    }
    // The three returns, each checked against the schema and HMRC's rules: year 1's profits chargeable and year 3's
    // loss offered for surrender (box 785), at most what its carry-back leaves of it.
    void ExpectReturns(double year1Chargeable, double year3Back) {
        EXPECT_NEAR(Amount(FiledReturn(kAcmeYear1), "ChargeableProfits"), year1Chargeable, 0.005) << "box 315";
        EXPECT_NEAR(Amount(FiledReturn(kAcmeYear2), "ChargeableProfits"), 0, 0.005) << "box 315";
        const std::string xml = FiledReturn(kAcmeYear3);
        EXPECT_NEAR(Amount(ElementText(xml, "LossesOfTradesUK"), "Arising"), kYear3Loss, 0.005) << "box 780";
        const std::string offered = ElementText(ElementText(xml, "LossesOfTradesUK"), "SurrenderMaximum");
        EXPECT_LE(offered == "(none)" ? 0.0 : std::stod(offered), kYear3Loss - year3Back + 0.005) << "box 785";
    }
};

// Year 2's carry-back of 42,727 and year 3's terminal loss of 129,104 carried back. Edit > Bring Forward run again
// into the final year (year 2 computed first) keeps year 3's carry-back of 129,104: year 1 relieves 42,727 +
// 129,104 = 171,831 once, never 129,104 twice, and year 3 now brings forward nothing (year 2 carried forward 42,727
// when year 3 was first brought forward; it carries back those 42,727 now). The run changes no carry-back, so it
// names none. Run into year 2 again, then into year 3 again, the figures stand.
TEST_F(TerminalLossBroughtForwardRunTest, TheFinalYearBroughtForwardAgainKeepsItsTerminalLossCarriedBack) {
    ASSERT_NO_FATAL_FAILURE(ImportYears());
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kAcmeYear1, kAcmeYear2, kAcmeYear3}));
    ASSERT_NEAR(Figure(Computed(kAcmeYear3), "trading_losses_bf"), 42727, 0.005);
    CarryBack(kAcmeYear2, "42,727");
    CarryBack(kAcmeYear3, "129,104");
    ASSERT_NO_FATAL_FAILURE(ExpectCarriedBack("carried back", 42727, 129104, 0));

    std::string said = BringForwardInTurn({kAcmeYear2, kAcmeYear3}, true);
    EXPECT_FALSE(Has(said, "carried back from the period ending")) << said;
    ExpectCarriedBack("the final year brought forward again", 42727, 129104, 0);
    EXPECT_NEAR(Figure(Computed(kAcmeYear3), "trading_losses_bf"), 0, 0.005) << "year 2 carries nothing forward now";

    said = BringForwardInTurn({kAcmeYear1, kAcmeYear2, kAcmeYear3}, true);
    EXPECT_FALSE(Has(said, "carried back from the period ending")) << said;
    ExpectCarriedBack("both years brought forward again", 42727, 129104, 0);
    ExpectReturns(0, 129104);
}

// Year 1 amended: 21,831 of non-trading loss on intangible fixed assets keyed on its page 17, set against its own
// total profits first (CTA 2009 s.753): 171,831 - 21,831 = 150,000 left for the later losses, of which year 2's, the
// earlier loss, takes its 42,727 first and year 3's the other 107,273 (s.37: an earlier loss before a later one).
// Keyed before the two carry-backs, year 3 carries back the 107,273 year 1 still has room for; keyed after them, the
// save holds year 3's 129,104 to 107,273 and names the 21,831 that goes back, left unrelieved in year 3 (its trade
// ceased then: nothing is carried forward). Either way Edit > Bring Forward into
// year 2 keeps year 2's own carry-back of 42,727, never the 150,000 year 1 brings back in all (year 2's loss is
// 82,727), changes no carry-back and names none; year 3, brought forward from year 2 before year 2 carried its loss
// back, was brought forward again by that save and is again by this run (each said), taking nothing, and keeps its
// 107,273. Year 1: 150,000 brought back,
// nothing chargeable; the three returns pass.
TEST_F(TerminalLossBroughtForwardRunTest, BroughtForwardAfterAnAmendedYearOneTheLaterYearsKeepTheirOwnCarryBacks) {
    const std::string amend = "page 17\nset Non-trading losses on intangible fixed assets arising = 21,831\nok\n";
    for (const bool amendedFirst : {false, true}) {
        SCOPED_TRACE(amendedFirst ? "amended before the carry-backs" : "amended after the carry-backs");
        if (amendedFirst) ASSERT_NO_FATAL_FAILURE(MoveToNewFolder("amended-first"));
        ASSERT_NO_FATAL_FAILURE(ImportYears());
        ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kAcmeYear1, kAcmeYear2, kAcmeYear3}));
        if (amendedFirst) Keyed(kAcmeYear1, amend);
        CarryBack(kAcmeYear2, "42,727");
        if (amendedFirst) {
            CarryBack(kAcmeYear3, "107,273");
        } else {
            CarryBack(kAcmeYear3, "129,104");
            const std::string said = Keyed(kAcmeYear1, amend + "answer OK\n");
            EXPECT_TRUE(Has(said, "The loss carried back from the period ending 31/03/2026 is now 107273.00: "
                                  "21831.00 goes back to that period, where it is left unrelieved: the trade ceased "
                                  "on 31/03/2026 and its loss is carried forward no further"))
                << said;
            EXPECT_FALSE(Has(said, "period ending 31/03/2025 is now")) << said;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectCarriedBack("carried back", 42727, 107273, 0));
        EXPECT_NEAR(Carried(Computed(kAcmeYear1), "intangibles_losses_deducted"), 21831, 0.005);

        const std::string said = BringForwardInTurn({kAcmeYear1, kAcmeYear2}, true);
        EXPECT_FALSE(Has(said, "carried back from the period ending")) << said;
        // Year 3 was brought forward again by year 2's carry-back (all of year 2's loss carried back: nothing
        // forward), and is again now, taking nothing.
        EXPECT_TRUE(Has(said, "The period ending 31/03/2026 was brought forward before the period before it changed, "
                              "and is brought forward again: nothing brought forward, as before"))
            << said;
        ExpectCarriedBack("year 2 brought forward again", 42727, 107273, 0);

        const std::string later = BringForwardInTurn({kAcmeYear2, kAcmeYear3}, true);
        EXPECT_FALSE(Has(later, "carried back from the period ending")) << later;
        ExpectCarriedBack("year 3 brought forward again", 42727, 107273, 0);
        EXPECT_NEAR(Figure(Computed(kAcmeYear3), "trading_losses_bf"), 0, 0.005);
        if (!amendedFirst) ExpectReturns(0, 107273);
    }
}

}  // namespace terminal_loss_brought_forward
