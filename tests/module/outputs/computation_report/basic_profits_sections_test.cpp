// The printed computation from the chargeable gains to the profits chargeable: where the final profits line stands,
// the group relief lines printed once, deductions, losses set off, charges paid, franked investment income and the
// associated-companies text.

#include "basic_sections_fixture.h"

#include <cstdio>

#include "bustaxperiod/AccountPeriod.h"
#include "taxdata/daynumber.h"
#include "capassets/CGTDevuCalculation.h"
#include "records/client/Brokers.h"
#include "outputs/computation_report/output/ReportOutput.h"

namespace {

using ctaxtest::ColumnOf;
using ctaxtest::FindLine;

// Each test starts from a one-year CTAP, 1 April 2021 to 31 March 2022, with the posting master
// already built, because the charges tests push postings straight into its type 2 list.
class BasicProfitsSectionsTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2021, 4, 1), Day(2022, 3, 31));
        BuildPostingMaster();
    }
    // Prints the sections one after another into a single report, so the tests can compare the
    // positions of lines from different sections. Begin() takes the result record as it stands, so
    // a test must fill in Result(1) and Return() before calling this. The 6 is the number that the
    // fixture's Return() uses to fetch the CT600 figures.
    void PrintProfitsToCharges() {
        Begin();
        PrintChargeableGains();
        PrintProfits();
        PrintNonTradeDeductions();
        PrintLossesSetOff();
        PrintChargesPaid(&g_CTaxCurrency, 6);
    }
};

// The figures agree with each other: 50,000 total profits less 2,000 group relief leaves the
// 48,000 stored as pcct.
TEST_F(BasicProfitsSectionsTest, NothingSetAgainstProfitsPrintsGroupReliefThenTheProfitsChargeableBetweenRules) {
    Result(1)->total_profits = 50000;
    Result(1)->pcct = 48000;
    Return().deductions_and_reliefs.GroupRelief = 2000;
    PrintProfitsToCharges();
    const auto lines = Lines();
    const std::size_t relief = FindLine(lines, "GROUP RELIEF");
    ASSERT_NE(relief, std::string::npos) << Text();
    // ColumnOf gives the amount column in which a text stands: 1001 is the first, 1002 the middle
    // and 1003 the outer one. The brackets belong to the searched text, so this also proves that
    // the relief prints as a deduction.
    EXPECT_EQ(ColumnOf(lines[relief], "(2,000)"), 1003);
    const std::size_t profits = FindLine(lines, "Profits chargeable to corporation tax");
    ASSERT_NE(profits, std::string::npos) << Text();
    EXPECT_GT(profits, relief);
    EXPECT_EQ(ColumnOf(lines[profits], "48,000"), 1003);
    // The closing figure stands between a single rule above and a double rule below. The line
    // index can be stepped back by one because the group relief line comes earlier in the report.
    EXPECT_NE(lines[profits - 1].find("─"), std::string::npos);
    EXPECT_NE(lines[profits + 1].find("═"), std::string::npos);
    // The group relief lines print once only, and nothing else names the profits.
    EXPECT_EQ(FindLine(lines, "GROUP RELIEF", relief + 1), std::string::npos);
    // The search tells capitals from small letters. The closing line has a mixed-case form, used
    // here, and a capitals form, used when a charges table is printed; a report must hold one of
    // them and not both.
    EXPECT_EQ(FindLine(lines, "PROFITS CHARGEABLE"), std::string::npos);
    EXPECT_TRUE(g_GroupReliefLinesPrinted);
}

// With a charge to set off, the report opens with the 50,000 profits, then shows the charges
// table, and closes with 50,000 - 1,000 = 49,000 in capitals.
TEST_F(BasicProfitsSectionsTest, ChargesPrintProfitsFirstAndTheProfitsChargeableAfterTheChargesTable) {
    Result(1)->total_profits = 50000;
    Result(1)->non_trade_charges = 1000;
    Result(1)->charges_kind3 = 0;
    Result(1)->pcct = 49000;
    Return().deductions_and_reliefs.profits = 49000;  // a CTAP worked out again while printing keeps its figure
    Return().deductions_and_reliefs.QualifyingDonations = 1000;
    // The posting goes directly into the list for CTAP 1, so no stored record is needed. Tag 2
    // puts it among the other charges, as with the annuity in the next test. The fields not named
    // here stay zero from the value initialisation.
    g_CTaxCurrency.posting_master->GetType2PostingsForCTAP(1).push_back([] {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.amount = 1000;
        p.tag = 2;
        std::snprintf(p.description, sizeof p.description, "Patent royalty");
        return p;
    }());
    PrintProfitsToCharges();
    const auto lines = Lines();
    // The closing line also contains "PROFITS", so this relies on FindLine returning the first
    // match; the 50,000 check below would fail if the opening line were missing and the closing
    // one were found instead.
    const std::size_t profits = FindLine(lines, "PROFITS");
    ASSERT_NE(profits, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[profits], "50,000"), 1003);
    // The charges table's headings, each within its own amount column: "Trading" and "Non Trading" over "Charges".
    const std::size_t table = FindLine(lines, "Non Trading");
    ASSERT_NE(table, std::string::npos) << Text();
    // The second row of headings is read from the next line, so that line must exist before it is
    // indexed.
    ASSERT_LT(table + 1, lines.size());
    EXPECT_EQ(ColumnOf(lines[table], "Non Trading"), 1003) << Text();
    const std::string below = lines[table + 1];
    EXPECT_EQ(ColumnOf(below, "Charges"), 1003) << Text();
    // "Charges" stands twice on this line. Cutting the line before the last one leaves the first,
    // which belongs to the middle column.
    EXPECT_EQ(ColumnOf(below.substr(0, below.rfind("Charges")), "Charges"), 1002) << Text();
    // "Trading" is also part of "Non Trading", so the line is cut before the longer heading to
    // make sure that the heading standing alone is the one measured.
    EXPECT_EQ(ColumnOf(lines[table].substr(0, lines[table].rfind("Non Trading")), "Trading"), 1002) << Text();
    const std::size_t royalty = FindLine(lines, "Patent royalty");
    const std::size_t other = FindLine(lines, "Total other charges");
    const std::size_t closing = FindLine(lines, "PROFITS CHARGEABLE TO CORPORATION TAX");
    ASSERT_NE(table, std::string::npos);
    ASSERT_NE(royalty, std::string::npos);
    ASSERT_NE(other, std::string::npos);
    ASSERT_NE(closing, std::string::npos) << Text();
    EXPECT_LT(profits, royalty);
    EXPECT_LT(table, closing);
    EXPECT_EQ(ColumnOf(lines[closing], "49,000"), 1003) << "[" << lines[closing] << "]" << Text();
    EXPECT_EQ(FindLine(lines, "Profits chargeable to corporation tax"), std::string::npos);
}

// The same two charges are printed for a CTAP starting in April 2009 and for one starting in April
// 2010, on either side of the start date. The total of the donations depends on that date, while
// the total of the other charges prints in both passes.
TEST_F(BasicProfitsSectionsTest, CharitablePassesBeforeTheStartDatePrintNoTotalsButOtherChargesDo) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "before" : "after");
        rp_reset();
        const long start = before ? Day(2009, 4, 1) : Day(2010, 4, 1);
        Result(1)->ctap_start.SetDay(static_cast<std::int32_t>(start));
        // The 1,500 includes the 500 of kind 0, so 1,000 is left for the other charges, and that
        // is the amount expected on their total line.
        Result(1)->non_trade_charges = 1500;
        Result(1)->non_trade_charges_kind0 = 500;
        Result(1)->pcct = 1000;
        auto& list = g_CTaxCurrency.posting_master->GetType2PostingsForCTAP(1);
        // The posting master outlives a pass of the loop, so without this the second pass would
        // print the postings of the first as well.
        list.clear();
        for (const auto& [kind, amount, text] : {std::tuple{0, 500.0, "Charity gift"}, {2, 1000.0, "Annuity"}}) {
            POSTING p{};
            p.kind = kPostingKindSpecific;
            p.amount = amount;
            // The kind travels in the posting's tag: 0 for the charity gift and 2 for the annuity.
            // The posting's own kind field is the same for both.
            p.tag = kind;
            std::snprintf(p.description, sizeof p.description, "%s", text);
            list.push_back(p);
        }
        Begin();
        PrintChargesPaid(&g_CTaxCurrency, 6);
        const auto lines = Lines();
        ASSERT_NE(FindLine(lines, "Charity gift"), std::string::npos) << Text();
        // Comparing two truth values checks both directions at once: the total must be absent
        // before the date and present after it.
        EXPECT_EQ(FindLine(lines, "Total UK charitable donations") != std::string::npos, !before);
        const std::size_t other = FindLine(lines, "Total other charges");
        ASSERT_NE(other, std::string::npos);
        EXPECT_EQ(ColumnOf(lines[other], "1,000"), 1002);
        // Ties the printed result to the date test itself, so that a changed start date shows up
        // here and not just as a missing total line.
        EXPECT_EQ(IsOnOrAfterCA2010LTDStartDate(fpw_DATE_VALUE{static_cast<std::int32_t>(start)}), !before);
    }
}

TEST_F(BasicProfitsSectionsTest, DeductionsStandAloneOrUnderTheirHeadingWithATotal) {
    Result(1)->losses_claimed_a = 0;
    Begin();
    struct Case {
        double management, property;
        int column;            // of the management expenses line
        bool heading, total;
    };
    // A single deduction prints directly in the outer column with no heading. With a second one,
    // both move under a heading, the management expenses stand in the middle column and the total
    // 1,000 + 500 = 1,500 is printed.
    const Case cases[] = {{1000, 0, 1003, false, false}, {1000, 500, 1002, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        rp_reset();
        CT600Struct r{};
        r.deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs = 10000;
        r.deductions_and_reliefs.ManagementExpenses = c.management;
        r.deductions_and_reliefs.ScheduleALosses = c.property;
        basic::PrintDeductions(r);
        const auto lines = Lines();
        const std::size_t i = FindLine(lines, "Management expenses");
        ASSERT_NE(i, std::string::npos) << Text();
        EXPECT_EQ(ColumnOf(lines[i], "(1,000)"), c.column);
        EXPECT_EQ(FindLine(lines, "DEDUCTIONS AND RELIEFS") != std::string::npos, c.heading);
        // The total of the deductions and reliefs under a rule in the outer column.
        EXPECT_EQ(FindLine(lines, "(1,500)") != std::string::npos, c.total) << Text();
    }
}

TEST_F(BasicProfitsSectionsTest, DeductionsFromNonTradeProfitsComeFirstWithoutATotal) {
    Begin();
    // Value initialisation leaves the profits before deductions at zero, which is what keeps the
    // second block out of the report.
    CT600Struct r{};
    r.income.b.LossesAgainstInvestmentIncome = 300;
    r.income.b.NonTradeDeficitsBroughtForward = 200;
    r.deductions_and_reliefs.CarriedForwardNonTradeDeficits = 100;
    basic::PrintDeductions(r);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "DEDUCTIONS SPECIFICALLY FROM NON-TRADE PROFITS"), std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Trading losses b/fwd against investment")], "(300)"), 1002);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Non-trade deficits b/fwd against non trade")], "(200)"), 1002);
    // The three texts are close to each other, so the search runs on to the word "trade"; "against
    // trade" does not match the line that reads "against non trade".
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Non-trade deficits b/fwd against trade")], "(100)"), 1002);
    // No profits before deductions: no second block.
    EXPECT_EQ(FindLine(lines, "DEDUCTIONS AND RELIEFS"), std::string::npos);
}

TEST_F(BasicProfitsSectionsTest, CurrentYearTradingLossesByWhetherLossesAreCarriedBack) {
    struct Case {
        double carriedBack;
        const char* current;
        int column;
    };
    // With nothing carried back, the current year's loss is the one deduction and prints in
    // brackets in the outer column. With 500 carried back it becomes one of two losses, so it
    // moves to the middle column without brackets.
    const Case cases[] = {{0, "(3,000)", 1003}, {500, "3,000", 1002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carriedBack);
        rp_reset();
        // The trading result holds the loss as a negative figure, while the loss set against total
        // profits holds the same 3,000 as a positive one.
        Result(1)->sch_d_case1 = -3000;
        Result(1)->total_profits = 8000;
        Result(1)->loss_against_total_profits = 3000;
        Result(1)->losses_claimed_a = c.carriedBack;
        Return().deductions_and_reliefs.ProfitsBeforeOtherDeductionsAndReliefs = 8000;
        Begin();
        PrintLossesSetOff();
        const auto lines = Lines();
        const std::size_t i = FindLine(lines, "Current year trading losses");
        ASSERT_NE(i, std::string::npos) << Text();
        EXPECT_EQ(ColumnOf(lines[i], c.current), c.column) << lines[i];
        EXPECT_EQ(FindLine(lines, "Losses carried back from later years") != std::string::npos, c.carriedBack > 0);
    }
}

// Losses of 800 in the year and 700 brought forward make 1,500. Gains of 1,000 use up that much,
// which leaves 500 to carry forward.
TEST_F(BasicProfitsSectionsTest, ChargeableGainsWithBothLossesShowASubtotalAndLossesCarriedForward) {
    Result(1)->gains_for_period = 1000;
    Result(1)->capital_loss_for_period = 800;
    Result(1)->capital_losses_bf = 700;
    Begin();
    PrintChargeableGains();
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "CHARGEABLE GAINS"), std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Allowable losses in year")], "800"), 1001);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Losses brought forward")], "700"), 1001);
    const std::size_t cf = FindLine(lines, "Losses carried forward");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[cf], "500"), 1002);
}

TEST_F(BasicProfitsSectionsTest, CapitalAssetsGainsPrintGrossGainsLessTheLossesUtilisedOnce) {
    // No capital figures in the result record: the capital-assets results are the source.
    CAPASS_RESULTS r{};
    // The losses of 100 and 200 print together as 300 utilised, leaving 1,000 - 300 = 700.
    r.gains = 1000;
    r.losses_of_period = 100;
    r.losses_bf = 200;
    ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id, 6,
                                 r),
              kBsOk);
    // The results are written before the collection is created for the same client and periods,
    // and the section is printed while the collection exists. It is destroyed before the next
    // assertion that could leave the test early.
    CreateCapAssDataCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.assets_period, g_CTaxCurrency.period_id,
                               Day(2021, 4, 1), Day(2022, 3, 31));
    Begin();
    PrintChargeableGains();
    DestroyCapAssDataCollection();
    const auto lines = Lines();
    const std::size_t gross = FindLine(lines, "Gross gains");
    ASSERT_NE(gross, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[gross], "1,000"), 1002) << Text();
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Losses utilised")], "300"), 1002) << Text();
    EXPECT_NE(Text().find("700"), std::string::npos) << Text();
    // 400 is what would remain if the 300 were taken off again from the 700, so the figure must
    // not appear anywhere in the report.
    EXPECT_EQ(Text().find("400"), std::string::npos) << "losses taken off twice\n" << Text();
}

TEST_F(BasicProfitsSectionsTest, FrankedInvestmentIncomeOverTwoYearsAndTheMemoWithoutIt) {
    ctap_datastruct* d = Result(1);
    d->pcct = 100000;
    d->fy1_year = 2021;
    d->fy2_year = 0;
    CCTAP ctap(d);
    Begin();
    PrintFrankedInvestmentIncome(&ctap);
    EXPECT_NE(FindLine(Lines(), "MEMO: No franked investment income"), std::string::npos) << Text();

    // The report is emptied so that the memo of the first print cannot be matched. The same CCTAP
    // is used again after its record has been changed to two financial years.
    rp_reset();
    d->ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    d->ctap_end.SetDay(static_cast<std::int32_t>(Day(2021, 12, 31)));
    d->fy1_year = 2020;
    d->fy2_year = 2021;
    // The days from 1 January to 31 March 2021 are 90 and the remaining days of the year 275. The
    // profits follow them: 100,000 x 90 / 365 is 24,658 to the nearest pound, and the other 75,342
    // falls in the second year.
    d->fy_slices[0].days = 90;
    d->fy_slices[1].days = 275;
    d->fy_slices[0].profits = 24658;
    d->fy_slices[1].profits = 75342;
    d->fy_slices[0].fii = 100;
    d->fy_slices[1].fii = 300;
    PrintFrankedInvestmentIncome(&ctap);
    const auto lines = Lines();
    const std::size_t years = FindLine(lines, "Financial year");
    ASSERT_NE(years, std::string::npos) << Text();
    EXPECT_NE(lines[years].find("FY2020"), std::string::npos);
    EXPECT_NE(lines[years].find("FY2021"), std::string::npos);
    const std::size_t days = FindLine(lines, "Apportioned days");
    ASSERT_NE(days, std::string::npos);
    EXPECT_NE(lines[days].find("90/365"), std::string::npos);
    EXPECT_NE(lines[days].find("275/365"), std::string::npos);
}

TEST_F(BasicProfitsSectionsTest, GroupCompanyTextsPrintAsDataAndTheYearLineTakesOnlyWholeNumbers) {
    // The formatter fills %d and %i and prints any other per-cent sign as text.
    EXPECT_EQ(basic::FillIntegerText("FY %d: %i companies", 2021, 3), "FY 2021: 3 companies");
    // In a printf-style call, %s or %n would take an integer as a pointer. Here they must come
    // through unchanged, as must a per-cent sign at the very end of the text.
    EXPECT_EQ(basic::FillIntegerText("%s and %n %x 100%", 1, 2), "%s and %n %x 100%");
    // The two numbers are used up in order, so a third place has no value left and stays as
    // written.
    EXPECT_EQ(basic::FillIntegerText("%d %d %d", 1, 2), "1 2 %d");
    // The result is cut at 63 characters, so a longer text comes back shortened.
    EXPECT_EQ(basic::FillIntegerText(std::string(100, 'x').c_str(), 1, 2).size(), 63u);
    EXPECT_EQ(basic::FillIntegerText(nullptr, 1, 2), "");

    ctap_datastruct* d = Result(1);
    d->fy1_year = 2021;
    d->associates_fy1 = 2;
    d->associates_used_fy1 = 2;
    CCTAP ctap(d);
    Begin();
    PrintAssociatedCompaniesText(&ctap);
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "Financial year 2021");
    ASSERT_NE(i, std::string::npos) << Text();
    EXPECT_NE(lines[i].find(" 2"), std::string::npos);
}

TEST_F(BasicProfitsSectionsTest, FromApril2023TheAssociatedAndThe51PercentGroupCompaniesPrintApart) {
    ctap_datastruct* d = Result(1);
    d->ctap_start.SetDay(static_cast<std::int32_t>(taxdata::DayNumber(2023, 4, 1)));
    d->ctap_end.SetDay(static_cast<std::int32_t>(taxdata::DayNumber(2024, 3, 31)));
    d->fy1_year = 2023;
    d->fy2_year = 0;
    d->associates_fy1 = 1;
    d->associates_used_fy1 = 1;
    d->group_companies = 2;
    // With this set, the two counts print on separate lines, 1 associated company and 2 group
    // companies, and are not added together.
    d->group_companies_apart = 1;
    CCTAP ctap(d);
    Begin();
    PrintAssociatedCompaniesText(&ctap);
    const auto lines = Lines();
    EXPECT_NE(FindLine(lines, "Financial year 2023: associated companies 1"), std::string::npos) << Text();
    EXPECT_NE(FindLine(lines, "Financial year 2023: 51% group companies 2"), std::string::npos) << Text();

    // Kept apart at none: the associated companies alone.
    d->group_companies = 0;
    Begin();
    PrintAssociatedCompaniesText(&ctap);
    // The second print is added to the same report. The search therefore starts after the lines of
    // the first print, which would otherwise satisfy this check and make the next one fail.
    EXPECT_NE(FindLine(Lines(), "Financial year 2023: associated companies 1", lines.size()), std::string::npos)
        << Text();
    EXPECT_EQ(FindLine(Lines(), "51% group companies", lines.size()), std::string::npos) << Text();
}

}  // namespace
