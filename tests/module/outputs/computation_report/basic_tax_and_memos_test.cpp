// The corporation tax chargeable section and the memos of the printed computation: financial-year and rate lines,
// the lines of the non-corporate distribution rules, the ACT and trading-loss memos, management expenses, the notes
// and the deficits and intangibles memos.

#include "basic_sections_fixture.h"

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"

namespace {

using ctaxtest::ColumnOf;
using ctaxtest::FindLine;

// Each test starts from the same one-year CTAP with the posting master built. Tests that need
// other dates overwrite those in the result record before they call Begin().
class BasicTaxAndMemosTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2021, 4, 1), Day(2022, 3, 31));
        BuildPostingMaster();
    }

    // A CTAP of 100,000 profits at 19% in one financial year (2021) or over two (2022 and 2023).
    void ProfitsAt19(bool twoYears) {
        ctap_datastruct* d = Result(1);
        d->pcct = 100000;
        FinancialYearSlice* s = d->fy_slices;
        // The same charge is entered in two places, the result record's slices and the return's
        // main lines, so the two must be kept in step when a figure is changed.
        CT600TaxCalculation& t = Return().tax_calculation;
        if (!twoYears) {
            d->fy1_year = 2021;
            d->fy2_year = 0;
            d->fy1_rate = d->fy2_rate = 19;
            // The whole slice is cleared first, so the fields not set below are zero and not left
            // over from loading the CTAP.
            s[0] = FinancialYearSlice{};
            s[0].days = 365;
            s[0].profits = 100000;
            s[0].rate = s[0].rate_a = 19;
            // The values are positional: year, profits, rate and tax for the first financial year,
            // the same four for the second, then the total. The zeros mean that there is no second
            // year, and 100,000 at 19% gives 19,000.
            t.main_lines = CTChargeStruct{2021, 100000, 19, 19000, 0, 0, 0, 0, 19000};
            return;
        }
        d->ctap_start.SetDay(static_cast<std::int32_t>(Day(2022, 12, 1)));
        d->ctap_end.SetDay(static_cast<std::int32_t>(Day(2023, 11, 30)));
        d->fy1_year = 2022;
        d->fy2_year = 2023;
        d->fy1_days = 120;
        d->fy2_days = 245;
        d->fy1_rate = d->fy2_rate = 19;
        s[0] = FinancialYearSlice{};
        s[1] = FinancialYearSlice{};
        s[0].days = 120;
        s[1].days = 245;
        // The profits follow the stored days: 100,000 x 120 / 365 is 32,877 to the nearest pound,
        // which leaves 67,123 for the 245 days.
        s[0].profits = 32877;
        s[1].profits = 67123;
        s[0].rate = s[0].rate_a = 19;
        s[1].rate = s[1].rate_a = 19;
        // The tax is worked out year by year: 32,877 at 19% is 6,246.63 and 67,123 at 19% is
        // 12,753.37, which add up to exactly 19,000.
        t.main_lines = CTChargeStruct{2022, 32877, 19, 6246.63, 2023, 67123, 19, 12753.37, 19000};
    }
};

TEST_F(BasicTaxAndMemosTest, OneFinancialYearHasNoYearLinesAndItsRateLineInTheOuterColumn) {
    ProfitsAt19(false);
    Begin();
    const double net = PrintCorporationTaxChargeable(nullptr);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "CORPORATION TAX CHARGEABLE"), std::string::npos) << Text();
    // The year and day lines serve to tell two financial years apart, so they must be missing when
    // there is just one.
    EXPECT_EQ(FindLine(lines, "Financial year"), std::string::npos);
    EXPECT_EQ(FindLine(lines, "Apportioned days"), std::string::npos);
    const std::size_t rate = FindLine(lines, "100,000 @ 19%");
    ASSERT_NE(rate, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[rate], "19,000.00"), 1003);
    const std::size_t payable = FindLine(lines, "Tax payable");
    ASSERT_NE(payable, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[payable], "19,000.00"), 1003);
    // The function returns the net tax as well as printing it, and the returned figure must agree
    // with the "Tax payable" line.
    EXPECT_DOUBLE_EQ(net, 19000.0);
}

TEST_F(BasicTaxAndMemosTest, TwoFinancialYearsEachHaveTheirYearAndApportionedDays) {
    ProfitsAt19(true);
    Begin();
    (void)PrintCorporationTaxChargeable(nullptr);
    const auto lines = Lines();
    const std::size_t first = FindLine(lines, "Financial year");
    ASSERT_NE(first, std::string::npos) << Text();
    // The search resumes on the line after the first match; otherwise it would find the same line
    // again.
    const std::size_t second = FindLine(lines, "Financial year", first + 1);
    ASSERT_NE(second, std::string::npos) << Text();
    EXPECT_NE(lines[first].find("FY2022"), std::string::npos);
    EXPECT_NE(lines[second].find("FY2023"), std::string::npos);
    const std::size_t days = FindLine(lines, "Apportioned days");
    ASSERT_NE(days, std::string::npos);
    // The leading spaces are part of the searched text, so this checks the padding of the figure
    // as well as the days themselves.
    EXPECT_NE(lines[days].find("      120/365"), std::string::npos) << lines[days];
    EXPECT_NE(FindLine(lines, "      245/365"), std::string::npos) << Text();
}

TEST_F(BasicTaxAndMemosTest, NoProfitsAndNoTaxFiguresPrintTheHeadingAndNothingIsPayable) {
    Begin();
    const double net = PrintCorporationTaxChargeable(nullptr);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "CORPORATION TAX CHARGEABLE"), std::string::npos);
    const std::size_t payable = FindLine(lines, "Tax payable");
    ASSERT_NE(payable, std::string::npos) << Text();
    // A zero amount payable is printed as the word NIL, while the function itself returns a plain
    // 0.0.
    EXPECT_NE(lines[payable].find("NIL"), std::string::npos);
    EXPECT_EQ(net, 0.0);
}

TEST_F(BasicTaxAndMemosTest, AHigherDistributionTaxPrintsBothSectionsAndTheChoice) {
    Begin();
    // The lines are printed by calling the inner function directly, so the test has to make and
    // select the main set itself. The fixture destroys the sets when the test ends.
    basic::MakeMainSet();
    rp_selectset(basic::g_MainSet);
    // The second amount is the higher one, 21,000 against 19,000, which is what brings out the
    // line about the choice.
    basic::PrintS13Lines(19000, 21000);
    const auto lines = Lines();
    const std::size_t ab = FindLine(lines, "Corporation tax chargeable under S13AB ICTA 1988:");
    const std::size_t aa = FindLine(lines, "Net corporation tax chargeable under S13AA ICTA 1988:");
    ASSERT_NE(ab, std::string::npos) << Text();
    ASSERT_NE(aa, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[ab], "19,000.00"), 1003);
    EXPECT_EQ(ColumnOf(lines[aa], "21,000.00"), 1003);
    EXPECT_NE(FindLine(lines, "Use higher amount"), std::string::npos);
}

TEST_F(BasicTaxAndMemosTest, NoACTShadowACTOrLossFiguresPrintNoMemo) {
    Begin();
    PrintShadowACTMemo();
    // An empty report also shows that Begin() prints nothing by itself, so the lines in the other
    // tests come from the section under test.
    EXPECT_TRUE(Lines().empty()) << Text();
}

// The 500 brought forward is the single source of shadow ACT, so no line adding up what is
// available is needed and the utilised line follows directly. Taking off the 200 set off leaves
// 300 to carry forward.
TEST_F(BasicTaxAndMemosTest, OneShadowACTFigureStandsInTheMiddleColumnWithoutAvailableLine) {
    Result(1)->shadow_act_bf = 500;
    Result(1)->shadow_act_set_off = 200;
    Result(1)->pcct = 100000;
    Begin();
    PrintShadowACTMemo();
    const auto lines = Lines();
    const std::size_t bf = FindLine(lines, "Shadow ACT brought forward");
    ASSERT_NE(bf, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[bf], "500.00"), 1002);
    EXPECT_EQ(FindLine(lines, "Shadow ACT available for set off"), std::string::npos);
    EXPECT_NE(lines[bf + 1].find("Less shadow ACT utilised"), std::string::npos);
    const std::size_t cf = FindLine(lines, "Shadow ACT carried forward");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[cf], "300.00"), 1002);
}

TEST_F(BasicTaxAndMemosTest, TheSingleRatePathShowsTheACTRateOfTheFinancialYear) {
    struct Case {
        int year;
        const char* rate;
        const char* maximum;
    };
    // Each maximum is 100,000 of profits at the rate of that year: 25% gives 25,000, 22.5% gives
    // 22,500 and 20% gives 20,000.
    const Case cases[] = {{1992, "@ 25.0%", "25,000.00"}, {1993, "@ 22.5%", "22,500.00"}, {1994, "@ 20.0%", "20,000.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        rp_reset();
        ctap_datastruct* d = Result(1);
        d->ctap_start.SetDay(static_cast<std::int32_t>(Day(c.year, 4, 1)));
        d->ctap_end.SetDay(static_cast<std::int32_t>(Day(c.year + 1, 3, 31)));
        d->fy1_year = static_cast<std::uint16_t>(c.year);
        d->fy1_days = 365;
        // With all 365 days in the first financial year, there is one rate to show, and the
        // separate "Maximum ACT set off" line is not printed.
        d->fy2_days = 0;
        d->pcct = 100000;
        // The ACT paid exceeds the largest of the three maxima, 25,000, so the limit applies in
        // every case.
        d->act_paid = 30000;  // more than can be set off
        d->act_set_off = 0;
        Begin();
        PrintShadowACTMemo();
        const auto lines = Lines();
        const std::size_t i = FindLine(lines, c.rate);
        ASSERT_NE(i, std::string::npos) << Text();
        EXPECT_EQ(ColumnOf(lines[i], c.maximum), 1003) << lines[i];
        EXPECT_EQ(FindLine(lines, "Maximum ACT set off"), std::string::npos);
    }
}

// With both day counts at zero there is nothing to apportion by. The whole 10,000 must then be
// taken at 20%, giving 2,000, and not a share of zero.
TEST_F(BasicTaxAndMemosTest, ACTMemoWithoutDaysBeforeOrAfterTheCutOffTakesTheWholeProfits) {
    ctap_datastruct* d = Result(1);
    d->ctap_start.SetDay(static_cast<std::int32_t>(Day(1995, 4, 1)));
    d->ctap_end.SetDay(static_cast<std::int32_t>(Day(1996, 3, 31)));
    d->fy1_year = 1995;
    d->fy1_days = 0;
    d->fy2_days = 0;
    d->pcct = 10000;
    d->act_paid = 5000;
    Begin();
    PrintShadowACTMemo();
    const auto lines = Lines();
    const std::size_t i = FindLine(lines, "@ 20.0%");
    ASSERT_NE(i, std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[i], "2,000.00"), 1003);
}

TEST_F(BasicTaxAndMemosTest, TradingLossMemoCarriesTheLossForward) {
    // The loss is stored as a negative figure and printed as a positive one. Nothing is set
    // against it here, so the full 4,000 is carried forward.
    Result(1)->sch_d_case1 = -4000;
    Begin();
    PrintShadowACTMemo();
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "MEMO: Summary of trading losses"), std::string::npos) << Text();
    // The memo's heading has "trading losses" with a small t, so this search passes over it and
    // finds the line with the amount.
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Trading loss")], "4,000"), 1001);
    const std::size_t cf = FindLine(lines, "Losses carried forward");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[cf], "4,000"), 1001);
}

// The running total is 100 - 30 = 70, then 70 + 50 = 120, then 120 - 40 = 80, which meets the
// stored carried forward figure. Changing one input means changing the subtotals expected below.
TEST_F(BasicTaxAndMemosTest, ManagementExpensesReconcileToTheStoredCarriedForward) {
    CT600ManagementExpenses& m = Return().management_expenses;
    m.incurred_total = 100;
    m.surrendered = 30;
    m.bf_total = 50;
    m.cf_total = 80;
    Return().deductions_and_reliefs.ManagementExpenses = 40;
    Begin();
    PrintManagementExpensesMemo();
    const auto lines = Lines();
    const std::size_t head = FindLine(lines, "MEMO: Summary of management expenses");
    ASSERT_NE(head, std::string::npos) << Text();
    // The amounts in column 1001, with the rules, in order.
    const char* expected[] = {"100", "(30)", "─", "70", "50", "─", "120", "(40)", "─", "80", "═"};
    std::size_t at = head + 1;
    for (const char* e : expected) {
        ASSERT_LT(at, lines.size()) << e << "\n" << Text();
        // The expected texts are C strings, so they are turned into std::string to compare their
        // contents and not their addresses. Rules are looked for anywhere in the line, while
        // amounts must stand in the first column.
        if (std::string(e) == "─" || std::string(e) == "═")
            EXPECT_NE(lines[at].find(e), std::string::npos) << at << ": " << lines[at];
        else
            EXPECT_EQ(ColumnOf(lines[at], e), 1001) << at << ": " << lines[at];
        ++at;
    }
    // The loop ends one past the double rule, so two lines back is the 80 that closes the memo.
    EXPECT_NE(lines[at - 2].find("Expenses carried forward"), std::string::npos);
}

TEST_F(BasicTaxAndMemosTest, ManagementExpensesClosingWhenTheRunningTotalMeetsTheCarriedForward) {
    struct Case {
        double incurred, groupRelief, carriedForward;
        std::vector<std::string> amounts;  // the lines after the heading
    };
    // In the second case 100 - 30 = 70 is already the carried forward figure, so the subtotal
    // closes the memo and is not printed twice. In the last case a carried forward figure of zero
    // prints as a dash.
    const Case cases[] = {
        {100, 0, 100, {"100", "100", "═"}},
        {100, 30, 70, {"100", "(30)", "─", "70", "═"}},
        {100, 0, 0, {"100", "-", "═"}},
    };
    for (const Case& c : cases) {
        rp_reset();
        CT600ManagementExpenses& m = Return().management_expenses;
        // The return is shared by all the cases, so its figures are cleared to keep the
        // surrendered 30 of the second case out of the third.
        m = CT600ManagementExpenses{};
        m.incurred_total = c.incurred;
        m.surrendered = c.groupRelief;
        m.cf_total = c.carriedForward;
        Return().deductions_and_reliefs.ManagementExpenses = 0;
        Begin();
        PrintManagementExpensesMemo();
        const auto lines = Lines();
        const std::size_t head = FindLine(lines, "MEMO: Summary of management expenses");
        ASSERT_NE(head, std::string::npos);
        // The exact number of lines is checked, so an extra subtotal or rule after the closing one
        // fails the test, and the indexing below stays within the report.
        ASSERT_EQ(lines.size(), head + 1 + c.amounts.size()) << Text();
        for (std::size_t i = 0; i < c.amounts.size(); ++i) {
            const std::string& e = c.amounts[i];
            const std::string& line = lines[head + 1 + i];
            if (e == "─" || e == "═" || e == "-")
                EXPECT_NE(line.find(e), std::string::npos) << line;
            else
                EXPECT_EQ(ColumnOf(line, e), 1001) << line;
        }
    }
}

// Both figures are deductions. Without expenses incurred, brought forward or carried forward there
// is nothing to take them from, so not even the heading is printed.
TEST_F(BasicTaxAndMemosTest, OnlySurrenderedAndUtilisedExpensesOpenNoMemo) {
    Return().management_expenses.bf_surrendered = 20;
    Return().deductions_and_reliefs.ManagementExpenses = 40;
    Begin();
    PrintManagementExpensesMemo();
    EXPECT_TRUE(Lines().empty()) << Text();
}

TEST_F(BasicTaxAndMemosTest, DeficitsOfThisPeriodLessGroupReliefAreCarriedForwardInTheFirstColumn) {
    basic::MakeMainSet();
    basic::DeficitFigures f;
    // The negative figure is printed as a deficit of 500. Less the group relief of 200, it leaves
    // 300 to carry forward. With a single block of figures, the result stays in the first column.
    f.T = -500;
    f.GR = 200;
    basic::PrintDeficits(f);
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "MEMO: Summary of deficits on non-trading loan relationships."), std::string::npos)
        << Text();
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Deficits for this period")], "500"), 1001);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Group relief")], "(200)"), 1001);
    const std::size_t cf = FindLine(lines, "Deficit carried forward");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[cf], "300"), 1001);
    EXPECT_NE(lines[cf - 1].find("─"), std::string::npos);
    EXPECT_NE(lines[cf + 1].find("═"), std::string::npos);
}

TEST_F(BasicTaxAndMemosTest, DeficitsInAllThreeBlocksHaveThreeSubtotalsAndTheCarriedForwardInTheMiddleColumn) {
    basic::MakeMainSet();
    basic::DeficitFigures f;
    f.T = -500;
    f.BB = 100;
    f.BF = 1000;
    f.UNT = 300;
    f.UA = 50;
    basic::PrintDeficits(f);
    const auto lines = Lines();
    const std::size_t cf = FindLine(lines, "Deficit carried forward");
    ASSERT_NE(cf, std::string::npos) << Text();
    // 500 + 100 + (1,000 - 300) - 50: the unavailable deficit is shown as a positive figure and still taken off.
    EXPECT_EQ(ColumnOf(lines[cf], "1,250"), 1002);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Unavailable to carry forward")], "50"), 1001);
    // The three blocks give subtotals of 500, 100 and 700. The count takes lines, not matches, and
    // the final 1,250 contains none of these texts, so it is not counted.
    int subtotals = 0;
    for (const std::string& l : lines)
        if (ColumnOf(l, "500") == 1002 || ColumnOf(l, "100") == 1002 || ColumnOf(l, "700") == 1002) ++subtotals;
    EXPECT_EQ(subtotals, 3) << Text();
}

TEST_F(BasicTaxAndMemosTest, IntangibleLossesFromBroughtForwardAndTotal) {
    basic::MakeMainSet();
    // The first two figures are the losses brought forward and the total, so the losses incurred
    // are the difference, 1,500 - 1,000 = 500. Taking the 400 utilised from the total leaves
    // 1,100.
    basic::PrintIntangibles(basic::IntangibleFigures{1000, 1500, 400, 0, 0});
    const auto lines = Lines();
    ASSERT_NE(FindLine(lines, "MEMO: Summary of losses on intangible fixed assets"), std::string::npos) << Text();
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Losses brought forward")], "1,000"), 1001);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Losses incurred")], "500"), 1001);
    EXPECT_EQ(ColumnOf(lines[FindLine(lines, "Losses utilised")], "(400)"), 1001);
    const std::size_t cf = FindLine(lines, "Losses carried forward");
    ASSERT_NE(cf, std::string::npos);
    EXPECT_EQ(ColumnOf(lines[cf], "1,100"), 1001);
    EXPECT_NE(lines[cf + 1].find("═"), std::string::npos);
}

TEST_F(BasicTaxAndMemosTest, NotesPrintLineByLineAndNeverPastTheirLength) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The lengths are given explicitly because a std::string made from the literal alone would
    // stop at the first NUL. Two NULs in a row give an empty line, a closing NUL adds no further
    // line, and text that the length cuts off still prints as a line.
    const Case cases[] = {
        {std::string("First\0\0Third\0", 13), {"First", "", "Third"}},
        {std::string("Only\0Cut", 8), {"Only", "Cut"}},       // the last byte is not NUL
        {std::string("\0", 1), {""}},
    };
    for (const Case& c : cases) {
        rp_reset();
        // Bytes after the item's length must never print.
        const std::string buffer = c.bytes + "BEYOND";
        PrintNotesText(buffer.data(), c.bytes.size());
        // The marker shows where the notes end, so an empty last line, as in the third case, can
        // be counted. It accounts for the extra line in the check below.
        rp_print("END\n");
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << Text();
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[i], c.lines[i]);
        EXPECT_EQ(Text().find("BEYOND"), std::string::npos);
    }
}

// Without a record the section must leave no trace, neither a heading nor a blank line.
TEST_F(BasicTaxAndMemosTest, NoNotesRecordPrintsNothing) {
    Begin();
    PrintComputationNotes(g_CTaxCurrency.period_id);
    EXPECT_TRUE(Lines().empty()) << Text();
}

}  // namespace
