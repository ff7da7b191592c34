// "Nothing to bring forward" is brought as nothing: where an earlier year amended no longer carries forward what a
// later year was brought forward from it before, Edit > Bring Forward run again in order takes it out of each later
// year, which then relieves none of it, and says so. Keyed through the screens on copies of the demo's companies
// carried three years: a non-trading deficit (ACME01) and a loan to a participator (GRANGE06); the R&D expenditure
// credit is followed in the expenditure credit tests (LONG03).
#include <string>
#include <utility>
#include <vector>

#include "credits_and_losses_fixture.h"

namespace nothing_to_bring_forward {

using namespace credits_and_losses;

class NothingToBringForwardRunTest : public CreditsAndLossesTest {};

// ACME01 with 227,600 of loan relationship debits in its year to 31 March 2024 in place of its 1,200 of interest:
// - year 1: trading profit 170,631; a non-trading deficit of 227,600 set against the year's total profits (CTA 2009
//   s.459(1)(a)): 170,631, nothing chargeable, 56,969 carried forward (s.457);
// - year 2 (sales 700,000, cost of sales 350,000, wages 150,000, rent 30,000, general expenses 500, allowances
//   2,227; interest received 40,000): trading profit 167,273, non-trading profits 40,000; the 56,969 brought forward
//   are set against the 40,000 (s.457(3)): chargeable 167,273, tax 167,273 x 25% - (250,000 - 167,273) x 3/200 =
//   41,818.25 - 1,240.905 = 40,577.35 (40,577.34 as the computation rounds), 16,969 carried forward;
// - year 3 (sales 300,000, cost of sales 100,000, allowances 2,093): trading profit 197,907; it claims the 16,969
//   brought forward against its total profits (s.463H, page 46): chargeable 180,938, tax 45,234.50 - 1,035.93 =
//   44,198.57.
// Year 1 is then amended: 60,000 more turnover (Edit > Update Profits): trading profit 230,631 takes the whole
// deficit, 3,031 chargeable (tax 575.89 at 19%) and nothing carried forward. The save brings years 2 and 3 forward
// again in order, saying so, with no Edit > Bring Forward after it: year 2 sets nothing against its interest and is
// chargeable on 207,273 (tax 51,818.25 - 640.905 = 51,177.34); year 3's claim finds nothing to take: chargeable
// 197,907, tax 49,476.75 - 781.395 = 48,695.35, as its return states. Edit > Bring Forward run again into year 2
// says "Nothing to bring forward" for the deficits and changes nothing.
TEST_F(NothingToBringForwardRunTest, ADeficitTheAmendedYearNoLongerCarriesIsTakenOutOfTheLaterYears) {
    client_ = "ACME01";
    ASSERT_NO_FATAL_FAILURE(ImportPractice(AcmeYears(
        {{"1000", 700000}, {"2000", -350000}, {"3000", -150000}, {"3100", -30000}, {"3400", -500}, {"4000", 40000}},
        {{"1000", 300000}, {"2000", -100000}},
        [](json& client) { client["periods"][0]["totals"]["4000"] = -227600; })));
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn({kAcmeYear1, kAcmeYear2, kAcmeYear3}));
    Keyed(kAcmeYear3, "page 46\nexpect form Loan Relationship Losses\n"
                      "set Deficits brought forward claimed against total profits = 16,969\nok\n");
    json year1 = Computed(kAcmeYear1), year2 = Computed(kAcmeYear2), year3 = Computed(kAcmeYear3);
    ASSERT_NEAR(Carried(year1, "deficits_carried_forward"), 56969, 0.005);
    ASSERT_NEAR(Carried(year2, "deficits_against_non_trading_profits"), 40000, 0.005);
    ASSERT_NEAR(Figure(year2, "ct_chargeable"), 40577.34, 0.005);
    ASSERT_NEAR(Carried(year3, "deficits_claimed_against_total_profits"), 16969, 0.005);
    ASSERT_NEAR(Figure(year3, "ct_chargeable"), 44198.57, 0.005);

    const std::string amended = Keyed(kAcmeYear1, "menu 29015\nexpect box Warning\nanswer yes\n"
                                                  "expect form Update Profits\nset Turnover = 60,000\nok\n");
    EXPECT_TRUE(Has(amended, "The period ending 31/03/2025 was brought forward before the period before it changed, "
                             "and is brought forward again: nothing brought forward (before: non-trade deficits on "
                             "loan relationships 56,969.00)"))
        << amended;
    EXPECT_TRUE(Has(amended, "The period ending 31/03/2026 was brought forward before the period before it changed, "
                             "and is brought forward again: nothing brought forward (before: non-trade deficits on "
                             "loan relationships 16,969.00)"))
        << amended;
    year1 = Computed(kAcmeYear1);
    EXPECT_NEAR(Figure(year1, "pcct"), 3031, 0.005);
    EXPECT_NEAR(Figure(year1, "ct_chargeable"), 575.89, 0.005);
    EXPECT_NEAR(Carried(year1, "deficits_carried_forward"), 0, 0.005);

    year2 = Computed(kAcmeYear2);
    EXPECT_NEAR(Carried(year2, "deficits_brought_forward"), 0, 0.005);
    EXPECT_NEAR(Carried(year2, "deficits_against_non_trading_profits"), 0, 0.005);
    EXPECT_NEAR(Figure(year2, "pcct"), 207273, 0.005);
    EXPECT_NEAR(Figure(year2, "ct_chargeable"), 51177.34, 0.005);
    year3 = Computed(kAcmeYear3);
    EXPECT_NEAR(Carried(year3, "deficits_brought_forward"), 0, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_claimed_against_total_profits"), 0, 0.005);
    EXPECT_NEAR(Carried(year3, "deficits_carried_forward"), 0, 0.005);
    EXPECT_NEAR(Figure(year3, "pcct"), 197907, 0.005);
    EXPECT_NEAR(Figure(year3, "ct_chargeable"), 48695.35, 0.005);
    const std::string said = BringForwardInTurn({kAcmeYear1, kAcmeYear2}, true);
    EXPECT_TRUE(Has(said, "Non-trade deficits on loan relationships | Nothing to bring forward")) << said;
    EXPECT_NEAR(Figure(Computed(kAcmeYear3), "ct_chargeable"), 48695.35, 0.005);

    EXPECT_NEAR(Amount(FiledReturn(kAcmeYear1), "ChargeableProfits"), 3031, 0.005) << "box 315";
    std::string xml = FiledReturn(kAcmeYear2);
    EXPECT_NEAR(Amount(xml, "NonTradeDeficits"), 0, 0.005);
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 207273, 0.005) << "box 315";
    xml = FiledReturn(kAcmeYear3);
    EXPECT_NEAR(Amount(xml, "ChargeableProfits"), 197907, 0.005) << "box 315";
    EXPECT_NEAR(Amount(xml, "NetCorporationTaxChargeable"), 48695.35, 0.005);
}

// GRANGE06 (the demo's) carried into the years to 31 March 2025 and 2026, each with the demo year's accounts and
// neither loans nor group relief of its own. The demo year's loan to Tom Grange, a director, of 15,000 on 2 October
// 2023, 5,000 repaid on 28 June 2024 (within nine months of the year's end), leaves 10,000 outstanding at 31 March
// 2024: tax on it at 33.75% (CTA 2010 s.455) 3,375, and 10,000 brought forward into year 2 and from year 2 into
// year 3 (page 20). Year 1 is then amended: the whole 15,000 repaid within the nine months (page 20), so that
// nothing is outstanding at its end, nothing charged and nothing carried forward. Year 2 brought forward again (after
// year 1 is computed) brings the loan as nothing, saying so, and brings year 3 forward again from it: year 3's page 20
// shows no loan, nothing is there to key a repayment against, and its return states none. Year 2 had keyed a
// repayment of 4,000 against the 10,000 brought forward before: that stays as keyed, the loan brought forward as
// nothing beside it, and the run names it to be looked at (a repayment of a loan the year before no longer carries).
TEST_F(NothingToBringForwardRunTest, ALoanRepaidInFullInTheAmendedYearIsTakenOutOfTheLaterYears) {
    client_ = "GRANGE06";
    json client = DemoClient("GRANGE06");
    for (const auto& [start, end] : {std::pair{"2024-04-01", "2025-03-31"}, std::pair{"2025-04-01", "2026-03-31"}}) {
        json period = client["periods"][0];
        period["start"] = start;
        period["end"] = end;
        period.erase("loans_to_participators");
        period.erase("group_relief");
        for (json& ctap : period["ctaps"]) {
            ctap.erase("structures_and_buildings");
            ctap.erase("buildings_allowances");
        }
        client["periods"].push_back(period);
    }
    ASSERT_NO_FATAL_FAILURE(ImportPractice(PracticeOf(client)));
    const std::vector<std::string> years = {"2024-03-31", "2025-03-31", "2026-03-31"};
    ASSERT_NO_FATAL_FAILURE(BringForwardInTurn(years));
    const std::string broughtBefore = "page 20\nexpect field Participator or associate = Tom Grange\n"
                                      "expect field Brought forward = 10,000.00\ncancel\n";
    Transcript(years[1], broughtBefore);
    Transcript(years[2], broughtBefore);
    EXPECT_NEAR(Amount(FiledReturn(years[0]), "LoansToParticipators"), 3375, 0.005) << "box 480";

    // Year 2 keys a repayment of 4,000 on 1 December 2024 against the loan brought forward.
    Keyed(years[1], "page 20\nset Repaid within nine months = 4,000\n"
                    "set Date of repayment within nine months = 01/12/2024\nok\n");

    Keyed(years[0], "page 20\nexpect field Participator or associate = Tom Grange\n"
                    "set Repaid within nine months = 15,000\nok\n");
    // Year 2 brings the loan as nothing and keeps it only for the repayment keyed against it there, which now stands
    // against a loan year 1 no longer carries: named to be looked at. Year 3, brought forward from year 2 (which
    // carries nothing of it forward), takes the loan out.
    const std::string year2Said = BringForwardInTurn({years[0], years[1]}, true);
    EXPECT_TRUE(Has(year2Said, "Loans to Participators | Repaid loans brought forward as nothing: Tom Grange (kept "
                               "for what is keyed against it in this period, which the previous period no longer "
                               "carries: check it)"))
        << year2Said;
    Transcript(years[1], "page 20\nexpect field Brought forward = 0.00\n"
                         "expect field Repaid within nine months = 4,000.00\ncancel\n");
    // Year 2's return: the 4,000 stands against a loan repaid in full in year 1's nine months (28 June 2024), of which
    // nothing is brought forward and nothing lent in year 2. It repays no loan: no tax was charged on it (CTA 2010
    // s.455), so none is relieved (s.458; at 33.75% it would have been 1,350). The CT600A shows no loan, no
    // repayment and no relief, box 480 is nothing, and the computation says why.
    const std::string year2Return = FiledReturn(years[1]);
    EXPECT_EQ(ElementText(year2Return, "LoansByCloseCompanies"), "(none)") << "no CT600A";
    EXPECT_NEAR(Amount(year2Return, "LoansToParticipators"), 0, 0.005) << "box 480";
    const Result year2Computed = Ctax("compute " + Q(dir_) + " --client GRANGE06" + PeriodArgument(years[1]));
    EXPECT_TRUE(Has(year2Computed.out + year2Computed.err,
                    "4,000.00 repaid, released or written off is keyed against Tom Grange's loan of 02/10/2023, of "
                    "which nothing is brought forward into this period nor lent in it: it repays no loan, so no "
                    "relief is given on it (CTA 2010 s.458)"))
        << year2Computed.out << year2Computed.err;
    // Year 3 was brought forward from year 2 before: the run into year 2 brings it forward again, saying so.
    EXPECT_TRUE(Has(year2Said, "The period ending 31/03/2026 was brought forward before the period before it "
                               "changed, and is brought forward again"))
        << year2Said;
    const std::string year3Shown = Transcript(years[2], "page 20\nexpect field Brought forward = 0.00\ncancel\n");
    EXPECT_FALSE(Has(year3Shown, "Tom Grange")) << year3Shown;
    EXPECT_NEAR(Amount(FiledReturn(years[0]), "LoansToParticipators"), 0, 0.005) << "box 480: nothing outstanding";
    const std::string xml = FiledReturn(years[2]);
    EXPECT_EQ(ElementText(xml, "LoansInformation"), "(none)") << "no loan on the CT600A";
    EXPECT_EQ(ElementText(xml, "TotalLoansOutstanding"), "(none)");
    EXPECT_NEAR(Amount(xml, "LoansToParticipators"), 0, 0.005) << "box 480";
}

}  // namespace nothing_to_bring_forward
