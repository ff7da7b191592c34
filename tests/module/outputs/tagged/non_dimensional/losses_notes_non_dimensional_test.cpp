// The losses notes of the non-dimensional tagged computation of a 2012 CTAP: deficits on non-trading loan
// relationships in one or several blocks, losses on intangible fixed assets, management expenses with their early
// endings, property losses and other losses; their columns, signs, layouts and tags in the year and closing contexts.
#include "notes_fixture.h"

#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"

namespace {

using namespace notestest;
using Deficits = CCorpTaxSectionDeficitsNonTradeLoansNonDimensional;
using Intangibles = CCorpTaxSectionIntangibleFixedAssetsLossesNonDimensional;
using Management = CCorpTaxSectionManagementExpensesNonDimensional;
using PropertyLosses = CCorpTaxSectionPropertyLossesNonDimensional;
using OtherLosses = CCorpTaxSectionOtherLossesNonDimensional;

// Checks the notes on losses and deficits by setting figures in a callback given to Run and
// comparing the printed rows, columns and tags. The inputs are spread over two places, the return
// record and the calculators, and a note may read from both, so a test has to keep the two in
// step. Many figures are held with a sign that differs from the printed one. Subtotals and line
// counts are supplied by the tests and not worked out, which lets a case reach one particular
// layout.
class LossesNotesNonDimensionalTest : public NotesNonDimensionalTest {
protected:
    // The base set-up has to be called explicitly, since this override would otherwise replace it,
    // and the year is loaded on top of it.
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
};

// The return record's deficit figures cleared, so that each case sets only its own.
void ClearDeficits(CTAPReportDataNonDimensional& d) {
    // A reference, so the zeros go into the record itself. Call this first in a callback: figures
    // set before it would be wiped.
    CT600ScheduleDIIIRecord& s = d.returnRecord->schedule_d_case_3.record;
    s.surrendered_group_relief = 0;
    s.carried_back = 0;
    s.brought_back = 0;
    s.bf_total = 0;
    // This field is an object and not a plain number, so it is replaced as a whole by a default
    // one.
    d.returnRecord->deductions_and_reliefs.NonTradeDeficits = ORValue{};
    d.returnRecord->income.a.NetOfDeficitCarriedBack = 0;
    d.returnRecord->income.b.NonTradeDeficitsBroughtForward = 0;
    d.returnRecord->deductions_and_reliefs.CarriedForwardNonTradeDeficits = 0;
}

// With a single block there are no subtotals, and the carried-forward row stays in the same column
// as the others: 5,000 - 1,000 - 500 = 3,500. The outer column exists but stays empty.
TEST_F(LossesNotesNonDimensionalTest, DeficitsOfThisPeriodOnlyStandInTheInnerColumn) {
    Run([](CTAPReportDataNonDimensional& d) {
        ClearDeficits(d);
        CorpTaxCalcDeficitsNonTradeLoans& c = *d.deficitsNonTradeLoans;
        // Held negative and printed as a positive 5,000, while the amounts taken from it print in
        // brackets.
        c.deficits_for_period = -5000;
        d.returnRecord->schedule_d_case_3.record.surrendered_group_relief = 1000;  // shown negative either way
        d.returnRecord->schedule_d_case_3.record.carried_back = -500;
        // One for each row of the block: the deficit, the group relief and the amount carried
        // back. The counts describe the layout and have to agree with the figures set above.
        c.this_period_lines = 3;
        c.brought_back_lines = 0;
        c.brought_forward_lines = 0;
        c.subtotal_count = 0;
        c.this_period_subtotal = 3500;
        c.deficit_carried_forward = 3500;
    });
    const CXBRLTable& t = TableOf<Deficits>();
    EXPECT_EQ(LinesOf<Deficits>(),
              (std::vector<std::string>{"Deficits for this period|5,000|", "Group relief|(1,000)|",
                                        "Carried Back|(500)|", "|-|", "Deficit carried forward|3,500|", "|=|"}));
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 6}, {10, 6}}));
    EXPECT_EQ(TagOf(Cell(t, "Deficits for this period", 1)),
              InYear("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradingDeficit", Plus()));
    // The expected attributes are the same as for the deficit itself, although this amount prints
    // in brackets.
    EXPECT_EQ(TagOf(Cell(t, "Group relief", 1)),
              InYear("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsSurrenderedAsGroupRelief",
                     Plus()));
    EXPECT_EQ(TagOf(Cell(t, "Carried Back", 1)),
              InYear("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsCarriedBack", Plus()));
    // A balance at the end of the period, so it belongs to the closing context, while the
    // movements above belong to the year.
    EXPECT_EQ(TagOf(Cell(t, "Deficit carried forward", 1)),
              AtClose("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsCF", Plus()));
    const std::string number = NoteNumber("DeficitsNonTradeLoans");
    EXPECT_EQ(Note<Deficits>().GetSectionTitle(),
              "Note " + number + " - Summary of deficits on non-trading loan relationships");
}

// Three blocks, each with its parts in the inner column and its subtotal in the outer one: 3,000 -
// 800 = 2,200, then 600 - 600 = nil, then 2,000 - 500 = 1,500.
TEST_F(LossesNotesNonDimensionalTest, DeficitsInSeveralBlocksEndInSubtotalsInTheOuterColumn) {
    Run([](CTAPReportDataNonDimensional& d) {
        ClearDeficits(d);
        CT600Struct& r = *d.returnRecord;
        r.deductions_and_reliefs.NonTradeDeficits.SetOriginal(800, false);
        r.schedule_d_case_3.record.brought_back = 600;
        r.income.a.NetOfDeficitCarriedBack = 1;
        r.schedule_d_case_3.record.bf_total = 2000;
        // This and the figure after it are shown as one "Utilised" row in the brought-forward
        // block: 300 + 200 = (500).
        r.income.b.NonTradeDeficitsBroughtForward = 300;
        r.deductions_and_reliefs.CarriedForwardNonTradeDeficits = 200;
        // Used is capped at what was brought back, so the row shows min(900, 600) = 600, this time
        // without brackets.
        d.ctap->GetCTAXResult()->deficitBroughtBackUsed = 900;  // more than was brought back: the smaller shows
        CorpTaxCalcDeficitsNonTradeLoans& c = *d.deficitsNonTradeLoans;
        // Hands the calculator the same result object that has just been given the 900, which the
        // cap is tested against.
        c.current_result = d.ctap->GetCTAXResult();
        c.deficits_for_period = -3000;
        c.this_period_lines = 2;
        c.brought_back_lines = 2;
        // The third row is the amount unavailable to carry forward, which prints after the
        // subtotal of the block.
        c.brought_forward_lines = 3;
        c.subtotal_count = 3;
        c.this_period_subtotal = 2200;
        c.brought_back_subtotal = 0;
        c.brought_forward_subtotal = 1500;
        c.unavailable_to_carry_forward = 100;
        c.deficit_carried_forward = 0;
    });
    const CXBRLTable& t = TableOf<Deficits>();
    EXPECT_EQ(LinesOf<Deficits>(),
              (std::vector<std::string>{"Deficits for this period|3,000|", "Utilised|(800)|", "|-|", "||2,200",
                                        "Deficit brought back|600|", "Utilised|600|", "|-|", "||NIL",
                                        "Deficit brought forward|2,000|", "Utilised|(500)|", "|-|", "||1,500",
                                        "Unavailable to carry forward|100|", "||-", "Deficit carried forward||NIL",
                                        "||="}));
    // Brought forward stands in the closing context; its subtotal in the year; nil carried forward untagged.
    EXPECT_EQ(TagOf(Cell(t, "Deficit brought forward", 1)),
              AtClose("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsBF", Plus()));
    EXPECT_EQ(TagOf(Cell(t, "Deficit brought back", 1)),
              InYear("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitBroughtBack", Plus()));
    // Row 11 is the brought-forward subtotal of 1,500. The subtotals have no caption, so they are
    // reached by index, with the rules counted as rows.
    EXPECT_EQ(TagOf(CellAt(t, 11, 2)),
              InYear("InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitBFAndUsed", Plus()));
    EXPECT_TRUE(Untagged(CellAt(t, 3, 2)));
    EXPECT_TRUE(Untagged(Cell(t, "Deficit carried forward", 2)));
    // Three rows share this caption, so the last argument gives the row to search from: 0 finds
    // row 1, 2 finds row 5 and 6 finds row 9.
    for (int from : {0, 2, 6}) EXPECT_TRUE(Untagged(Cell(t, "Utilised", 1, from))) << from;
}

// Two separate reasons for leaving the note out: no lines to show, and the loan relationships
// option.
TEST_F(LossesNotesNonDimensionalTest, DeficitsNoteNeedsDeficitsAndTheLoanRelationships) {
    Run([](CTAPReportDataNonDimensional& d) {
        ClearDeficits(d);
        d.deficitsNonTradeLoans->this_period_lines = 0;
    });
    EXPECT_FALSE(Printed<Deficits>());
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressLoanRelationships);
    Run([](CTAPReportDataNonDimensional& d) {
        // A line and a deficit are present this time, so the missing note is due to the option and
        // not to empty figures.
        d.deficitsNonTradeLoans->this_period_lines = 1;
        d.deficitsNonTradeLoans->deficits_for_period = -100;
    });
    EXPECT_FALSE(Printed<Deficits>());
    EXPECT_EQ(NoteNumber("DeficitsNonTradeLoans"), "");
}

// Rows with a nil amount drop out, but the carried-forward row stays and then reads NIL.
TEST_F(LossesNotesNonDimensionalTest, IntangibleLossesAlwaysEndWithTheCarriedForwardRow) {
    const struct {
        const char* name;
        // The available figure includes what was brought forward, so the incurred row is the
        // difference: 4,000 - 1,000 = 3,000. In "used up" it is 1,000 - 1,000 = 0 and the row
        // goes.
        double broughtForward, available, utilised, surrendered, carriedForward;
        std::vector<std::string> expected;
    } cases[] = {
        {"all rows", 1000, 4000, 1500, 500, 2000,
         {"Losses brought forward|1,000", "Losses incurred|3,000", "Losses utilised|(1,500)",
          "Losses surrendered|(500)", "|-", "Losses carried forward|2,000", "|="}},
        {"used up", 1000, 1000, 1000, 0, 0,
         {"Losses brought forward|1,000", "Losses utilised|(1,000)", "|-", "Losses carried forward|NIL", "|="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The losses option does not reach this note.
        Run([&](CTAPReportDataNonDimensional& d) {
            CT600Struct& r = *d.returnRecord;
            r.non_trading_intangible_fixed_assets.loss_bf = c.broughtForward;
            r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail = c.available;
            r.deductions_and_reliefs.NonTradingLosses = c.utilised;
            r.group_relief_surrendered.non_trading_intangibles_losses = c.surrendered;
            // The closing figure comes from the calculator, while the other four come from the
            // return record. In "all rows" it matches 4,000 - 1,500 - 500 = 2,000.
            d.intangibleFixedAssets->losses_carried_forward = c.carriedForward;
        });
        ASSERT_TRUE(Printed<Intangibles>());
        EXPECT_EQ(LinesOf<Intangibles>(), c.expected);
        // Null in the "used up" case, where nothing is surrendered and the row is missing; the tag
        // is then not checked.
        const CXBRLDataValue* surrendered = Cell(TableOf<Intangibles>(), "Losses surrendered", 1);
        if (surrendered != nullptr) {
            EXPECT_EQ(TagOf(surrendered),
                      InYear("OtherIncomeAndReliefsLossesAvailableForSurrenderNonTradingLossesOnIntangibleFixedAssetsSurrendered",
                             Plus()));
        }
        EXPECT_TRUE(Untagged(Cell(TableOf<Intangibles>(), "Losses carried forward", 1)));
    }
}

struct ManagementCase {
    const char* name;
    double incurred, groupRelief, broughtForward, utilised, carriedForward;
    // The two running subtotals: incurred less group relief, then that plus the amount brought
    // forward. In the first case they are 5,000 - 1,000 = 4,000 and 4,000 + 2,000 = 6,000. When
    // one of them equals the carried-forward figure the note takes a shorter form, so choose these
    // values with care in a new case.
    double afterGroupRelief, afterBroughtForward;
    std::vector<std::string> expected;
};

// Shows that the end of the note depends on comparing subtotals with the carried-forward figure.
// "every block" avoids both matches, with 4,000 and 6,000 against 3,500, and so runs to the end:
// 6,000 - 2,500 = 3,500.
TEST_F(LossesNotesNonDimensionalTest, ManagementExpensesAndTheirEarlyEndings) {
    const ManagementCase cases[] = {
        // Incurred less group relief is what goes forward: the note ends there.
        {"ends after group relief", 5000, 1000, 2000, 0, 4000, 4000, 6000,
         {"Expenses incurred|5,000", "Group relief|(1,000)", "|-", "Expenses carried forward|4,000", "|="}},
        {"every block", 5000, 1000, 2000, 2500, 3500, 4000, 6000,
         {"Expenses incurred|5,000", "Group relief|(1,000)", "|-", "|4,000", "Expenses brought forward|2,000", "|-",
          "|6,000", "Expenses utilised|(2,500)", "|-", "Expenses carried forward|3,500", "|="}},
        // The subtotal after the brought-forward expenses is the carried-forward figure: the note ends there.
        {"ends after brought forward", 3000, 0, 1000, 4000, 4000, 3000, 4000,
         {"Expenses incurred|3,000", "Expenses brought forward|1,000", "|-", "Expenses carried forward|4,000", "|="}},
        // With nothing before the brought-forward expenses, the utilised row is followed by the carried-forward
        // row without a single line when that subtotal is the carried-forward figure.
        {"utilised ends", 0, 0, 5000, 1000, 5000, 0, 5000,
         {"Expenses brought forward|5,000", "Expenses utilised|(1,000)", "Expenses carried forward|5,000", "|="}},
        // Nothing carried forward: "-".
        {"nothing left", 0, 0, 1000, 1000, 0, 0, 1000,
         {"Expenses brought forward|1,000", "Expenses utilised|(1,000)", "|-", "Expenses carried forward|-", "|="}},
    };
    for (const ManagementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            CT600ManagementExpenses& m = d.returnRecord->management_expenses;
            m.incurred_total = c.incurred;
            m.surrendered = c.groupRelief;
            m.bf_total = c.broughtForward;
            m.cf_total = c.carriedForward;
            // Zeroed in all cases, so that the result does not depend on what the loaded record
            // holds here.
            m.bf_surrendered = 0;
            // The utilised amount lives with the deductions and not with the other management
            // expense figures.
            d.returnRecord->deductions_and_reliefs.ManagementExpenses = c.utilised;
            // The same value as cf_total in the return record. Both are set from one field of the
            // case, so the two sources cannot disagree.
            d.managementExpenses->expenses_carried_forward = c.carriedForward;
            d.managementExpenses->incurred_less_group_relief = c.afterGroupRelief;
            d.managementExpenses->with_brought_forward = c.afterBroughtForward;
        });
        ASSERT_TRUE(Printed<Management>());
        EXPECT_EQ(LinesOf<Management>(), c.expected);
        for (const auto& row : TableOf<Management>().GetRows())
            for (const CXBRLDataValue* v : row->ValuesIn(1)) {
                EXPECT_TRUE(v->GetTags().empty());
                if (v->GetRule() == 0) {
                    // The layout is checked on amounts and not on rules. It goes with nil printing
                    // as "-" in this note, where the deficits and intangible notes print NIL.
                    EXPECT_EQ(v->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
                }
            }
    }
    EXPECT_EQ(Columns(TableOf<Management>()), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 4}}));
}

// The first Run covers the full set of rows: 1,000 + 2,000 = 3,000, less 300, 700 and 100, leaves
// 1,900. The second keeps just that closing figure.
TEST_F(LossesNotesNonDimensionalTest, PropertyLossesRowsAndTheEmptyTableOfACarriedForwardFigureAlone) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcPropertyLosses& p = *d.propertyLosses;
        p.losses_brought_forward = 1000;
        p.losses_in_current_year = 2000;
        p.losses_surrendered = 300;
        p.losses_utilised = 700;
        p.land_remediation_adjustment = 100;
        p.losses_unavailable = 0;
        p.losses_carried_forward = 1900;
    });
    const CXBRLTable& t = TableOf<PropertyLosses>();
    // The three deductions print without brackets, as the "Less:" row above them already says that
    // they are taken off. The unavailable losses are nil and give no row.
    EXPECT_EQ(LinesOf<PropertyLosses>(),
              (std::vector<std::string>{"Losses brought forward|1,000", "Losses in current year|2,000", "Less:|",
                                        "Losses surrendered to group|300", "Losses utilised|700",
                                        "Land remediation adjustment|100", "|-", "Losses carried forward|1,900",
                                        "|="}));
    EXPECT_TRUE(Untagged(Cell(t, "Losses brought forward", 1)));
    EXPECT_EQ(TagOf(Cell(t, "Losses in current year", 1)),
              InYear("IncomeFromUKLandBuildingsDeductionsLossesArising", Money()));
    EXPECT_EQ(TagOf(Cell(t, "Losses surrendered to group", 1)),
              InYear("OtherIncomeAndReliefsLossesAvailableForSurrenderExcessScheduleALossesSurrendered", Money()));
    EXPECT_EQ(TagOf(Cell(t, "Losses utilised", 1)),
              InYear("IncomeFromUKLandBuildingsDeductionsLossesUsedAgainstProfitsOfThePeriod", Money()));
    EXPECT_EQ(TagOf(Cell(t, "Land remediation adjustment", 1)),
              InYear("CTLandRemediationTaxCreditLossTreatedAsSurrenderedScheduleA", Money()));
    EXPECT_TRUE(Untagged(Cell(t, "Losses carried forward", 1)));

    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcPropertyLosses& p = *d.propertyLosses;
        // Clears all figures but keeps the links to the client, the CTAP, the return and the land
        // and buildings. The new object is built from the old links before the assignment
        // overwrites them, so assigning to p itself works.
        p = CorpTaxCalcPropertyLosses(p.client_record, p.ctap, p.return_record, p.land_buildings);
        p.losses_carried_forward = 1900;
    });
    ASSERT_TRUE(Printed<PropertyLosses>());
    EXPECT_FALSE(NoteNumber("MemoPropertyLosses").empty());
    // The carried-forward figure is enough for the note and its number to exist, but it brings out
    // no row by itself, not even its own.
    EXPECT_TRUE(TableOf<PropertyLosses>().GetRows().empty());

    SetOption(&CCorpTaxComputationOptionsModel::setSuppressPropertyIncome);
    // The current-year loss of 2,000 printed a row in the first Run, so here the option is what
    // removes the note.
    Run([](CTAPReportDataNonDimensional& d) { d.propertyLosses->losses_in_current_year = 2000; });
    EXPECT_FALSE(Printed<PropertyLosses>());
}

// These losses come from the calculator that also feeds the other income note, so its signs matter
// here. The closing figure follows 800 + 300 - 200 - 100 = 800.
TEST_F(LossesNotesNonDimensionalTest, OtherLossesWithAndWithoutACarriedForwardFigure) {
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcOtherIncome& o = *d.otherIncome;
        o.losses_brought_forward = -800;  // held turned
        // Negative net other income is a loss of the period and prints as "Arising" with the sign
        // turned. The second Run leaves it unset, and the row is missing there.
        o.net_other_income = -300;
        o.losses_utilised_against_other_profit = 200;
        o.losses_unavailable_to_carry_forward = 100;
        o.losses_carried_forward = 800;
    });
    EXPECT_EQ(LinesOf<OtherLosses>(),
              (std::vector<std::string>{"Losses brought forward|800", "Arising|300",
                                        "Losses utilised against other profit|(200)",
                                        "Losses unavailable to carry forward|(100)", "|-",
                                        "Losses carried forward|800", "|="}));
    EXPECT_EQ(Columns(TableOf<OtherLosses>()), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 6}}));
    // Nothing carried forward: the note ends without the carried-forward rows.
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcOtherIncome& o = *d.otherIncome;
        // 200 brought forward and 200 used leave nothing. The note then stops after the utilised
        // row, without even a rule, where other notes would print NIL or "-".
        o.losses_brought_forward = -200;
        o.losses_utilised_against_other_profit = 200;
        o.losses_carried_forward = 0;
    });
    EXPECT_EQ(LinesOf<OtherLosses>(),
              (std::vector<std::string>{"Losses brought forward|200", "Losses utilised against other profit|(200)"}));
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressOtherIncome);
    // The carried-forward figure of 800 is set so that there is something to report; the option
    // still keeps the note out.
    Run([](CTAPReportDataNonDimensional& d) { d.otherIncome->losses_carried_forward = 800; });
    EXPECT_FALSE(Printed<OtherLosses>());
}

}  // namespace
