// The corporation tax summary's tax blocks over figures put into the CTAP's corporation tax calculator: the other
// charges with their total, income tax set off, the credits, and the ending with its due date, instalments,
// adjustments or repayment.
#include "summary_blocks_fixture.h"

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "reporting/Reporting.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;

// ---- Corporation tax, other charges and income tax ----------------------------------------------------------------

TEST_F(SummaryBlocksTest, ASingleOtherChargeWithItsTotal) {
    // The callback puts its figures into the calculator object the summary reads, so the test
    // chooses the amounts directly. The charge and the total's flag are separate inputs, which
    // lets the second run below leave the flag out.
    Run([](CTAPReportData& d) {
        d.corporationTax->cfc_tax_line = 400;
        d.corporationTax->has_tax_payable_line = 1;
        d.corporationTax->tax_payable = 400;
    });
    // A row is compared as its five columns joined by bars, so the 400.00 after three bars is the
    // middle column and the one after four bars is the right column.
    const auto lines = LinesFrom("Tax payable under s371BC TIOPA 2010");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Tax payable under s371BC TIOPA 2010|||400.00|400.00");
    EXPECT_EQ(lines[1], "||||-");
    EXPECT_EQ(lines[2], "|||400.00|");
    const int at = Row("Tax payable under s371BC TIOPA 2010");
    const auto middle = CellValue(RowAt(at), kMiddle);
    EXPECT_EQ(TagOf(middle).element, "TotalCFCTaxPayable");
    EXPECT_TRUE(TagOf(middle).flag);
    // The same 400 stands in both columns, but only the middle one carries a tag. A tag on the
    // right copy as well would report the one charge twice in the tagged document.
    EXPECT_TRUE(CellValue(RowAt(at), kRight)->GetTags().empty());
    const auto total = CellValue(RowAt(at + 2), kMiddle);
    EXPECT_EQ(TagOf(total).element, "TaxChargeable");
    EXPECT_FALSE(TagOf(total).flag);
    // Without the total's flag: the charge alone.
    Run([](CTAPReportData& d) { d.corporationTax->cfc_tax_line = 400; });
    EXPECT_EQ(LinesFrom("Tax payable under s371BC TIOPA 2010")[1].find("400"), std::string::npos);
    // The older taxonomy's name.
    Run([](CTAPReportData& d) { d.corporationTax->cfc_tax_line = 400; }, Day(2014, 4, 1));
    EXPECT_EQ(TagOf(Cell("Tax payable under s371BC TIOPA 2010", kMiddle)).element, "TotalS747TaxPayable");
}

TEST_F(SummaryBlocksTest, TheLoansToParticipatorsCaptionFollowsTheS455Date) {
    // The two dates are neighbours and so pin the boundary: 1 April 2010 itself already takes the
    // s455 caption, and the day before it still takes the s419 one.
    EXPECT_EQ(CCorpTaxSectionSummary::GetLoansToParticipatorsCaption(Day(2010, 4, 1)),
              "Tax payable on loans to participators (s455 CTA 2010)");
    EXPECT_EQ(CCorpTaxSectionSummary::GetLoansToParticipatorsCaption(Day(2010, 3, 31)),
              "Tax payable on loans to participators (s419 ICTA 1988)");
}

TEST_F(SummaryBlocksTest, IncomeTaxSetOffShowsNegatedWithThePlusSign) {
    Run([](CTAPReportData& d) { d.corporationTax->income_tax_set_off = 100; });
    const CXBRLDataValue* v = Cell("Income tax deducted from gross income", kRight);
    ASSERT_NE(v, nullptr);
    // The set off is stored as a positive 100 and turned round for display, so the cell holds
    // -100. The sign attributes on its tag have to go with that negative figure, which is why they
    // are compared by address with the plus sign set.
    EXPECT_DOUBLE_EQ(v->GetNumericValue(), -100);
    EXPECT_EQ(TagOf(v).element, "IncomeTaxSuffered");
    EXPECT_EQ(TagOf(v).attributes, Context().MoneyPlusSignAttributes.get());
    EXPECT_FALSE(TagOf(v).flag);
    // The corporation tax rows print also with nil figures.
    EXPECT_GE(Row("CORPORATION TAX CHARGEABLE"), 0);
    EXPECT_GE(Row("Corporation tax"), 0);
    // Row gives -1 for a caption that is not in the table, so this checks that the block is left
    // out altogether instead of printed with nil figures.
    EXPECT_EQ(Row("RELIEFS AND DEDUCTIONS"), -1);
}

// ---- Credits and the ending -----------------------------------------------------------------------------------------

TEST_F(SummaryBlocksTest, APayableOfZeroEndsWithTheTaggedCaptionAndADoubleRule) {
    Run(nullptr);
    const auto lines = LinesFrom("Tax payable");
    // The count matters as much as the text: nothing may follow the double rule when there is
    // neither an amount due, a due date nor an adjustment.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "||||=");
    const CXBRLDataValue* v = Cell("Tax payable", kRight);
    EXPECT_EQ(v->GetUsingString().GetSpec(), "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:ni cs:uk");
    EXPECT_EQ(TagOf(v).element, "TaxPayable");
    EXPECT_FALSE(TagOf(v).flag);
    EXPECT_TRUE(CellValue(RowAt(Row("Tax payable")), 0)->IsBold());
    // The credits' rule stands above it.
    EXPECT_EQ(Lines()[static_cast<std::size_t>(Row("Tax payable") - 1)], "||||-");
}

TEST_F(SummaryBlocksTest, TheDueDateOrTheInstalmentsUnlessEitherOptionSuppressesThem) {
    // The figures are kept as named callbacks because they run three times: with no option set,
    // with the practice-wide option and with the report's own option. The expected difference then
    // comes from the options alone.
    const Figures single = [](CTAPReportData& d) {
        d.corporationTax->net_liability = 1000;
        d.corporationTax->payment_class = 2;
        d.corporationTax->payments = {{1000, static_cast<std::uint32_t>(Day(2021, 1, 1)), 15}};
    };
    Run(single);
    // The due date belongs to the caption cell itself, after a line break, so the label looked up
    // has to contain that break.
    EXPECT_GE(Row("Tax payable\ndue by 1 January 2021"), 0) << ::testing::PrintToString(Lines());
    const Figures quarterly = [](CTAPReportData& d) {
        d.corporationTax->net_liability = 2000;
        d.corporationTax->payment_class = 3;
        // The two payments of 1,000 add up to the net liability of 2,000, which is the figure
        // expected beside the caption. Each payment then gets a row of its own with its date, in
        // the order given here.
        d.corporationTax->payments = {{1000, static_cast<std::uint32_t>(Day(2020, 10, 14)), 16},
                                      {1000, static_cast<std::uint32_t>(Day(2021, 1, 14)), 17}};
    };
    Run(quarterly);
    EXPECT_EQ(LinesFrom("Tax payable due:"),
              (std::vector<std::string>{"Tax payable due:||||2,000.00", "||||=", "Quarterly Instalments||||", "||||",
                                        "14 October 2020||||1,000.00", "14 January 2021||||1,000.00"}));
    EXPECT_TRUE(CellValue(RowAt(Row("Quarterly Instalments")), 0)->IsBold());

    // The practice-wide option, then the report's own.
    ASSERT_TRUE(CComputationOptions::SaveSuppressPaymentDueDate(true));
    for (const Figures& f : {single, quarterly}) {
        Run(f);
        EXPECT_GE(Row("Tax payable"), 0);
        EXPECT_EQ(Row("Quarterly Instalments"), -1);
    }
    // The practice-wide option has to be cleared before the next loop. Left on, it would suppress
    // the dates by itself and the loop would show nothing about the report's own option.
    ASSERT_TRUE(CComputationOptions::SaveSuppressPaymentDueDate(false));
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressPaymentDueDateDetails(true, true);
    // The setter changes the model in memory; the reports run below read the stored options, so
    // the model is saved first and the save is asserted.
    ASSERT_TRUE(options.Save());
    for (const Figures& f : {single, quarterly}) {
        Run(f);
        EXPECT_GE(Row("Tax payable"), 0);
        EXPECT_EQ(Row("Quarterly Instalments"), -1);
    }
}

TEST_F(SummaryBlocksTest, AdjustmentsAndRepayments) {
    // Restitution tax after a payable: the net figure, the adjustments and the total after them.
    Run([](CTAPReportData& d) {
        // The three figures agree with each other: 1,000 net liability plus 50 restitution tax
        // gives the 1,050 total payable. The overpayments line has no figure here and still
        // prints, as 0.00, because the adjustments block is shown as a whole.
        d.corporationTax->net_liability = 1000;
        d.corporationTax->restitution_tax = 50;
        d.corporationTax->total_payable = 1050;
    });
    EXPECT_EQ(LinesFrom("Tax payable before restitution tax and overpayments"),
              (std::vector<std::string>{"Tax payable before restitution tax and overpayments||||1,000.00", "||||",
                                        "||||", "Coronavirus support scheme overpayments||||0.00",
                                        "Restitution tax||||50.00", "||||-", "Tax payable||||1,050.00", "||||="}));
    // With adjustments present the closing total is a plain figure. The tagged ending is checked
    // in the test of a zero payable above.
    EXPECT_TRUE(CellValue(RowAt(Row("Tax payable")), kRight)->GetTags().empty());
    // A repayment prints positive and is never tagged.
    Run([](CTAPReportData& d) { d.corporationTax->net_liability = -300; });
    EXPECT_EQ(LinesFrom("Tax repayable"), (std::vector<std::string>{"Tax repayable||||300.00", "||||="}));
    EXPECT_TRUE(CellValue(RowAt(Row("Tax repayable")), kRight)->GetTags().empty());
    EXPECT_EQ(Row("Tax payable"), -1);
}

TEST_F(SummaryBlocksTest, ARepaymentWithAnExpenditureCreditShowsTheResearchAndDevelopmentAdjustment) {
    const Figures repayable = [](CTAPReportData& d) {
        // The credit line decides whether the adjustment rows appear at all on a repayable CTAP;
        // its size of 1,000 is not part of the sum. The repayment itself comes from the negative
        // net liability.
        d.corporationTax->rd_expenditure_credit_line = -1000;
        d.corporationTax->net_liability = -300;
    };
    // No figures of the credit's use stored for the CTAP: an adjustment of nothing.
    Run(repayable);
    EXPECT_EQ(LinesFrom("Tax repayable"),
              (std::vector<std::string>{"Tax repayable||||300.00", "||||", "Research and Development adjustment||||0.00",
                                        "||||-", "CORPORATION TAX REPAYABLE||||300.00", "||||="}));

    // The part of the repayment that the return does not repay as corporation tax, as the calculator worked it out
    // (say 100 of it paid out as a credit under a box of its own), comes off: the closing line is the return's 200.
    Run([](CTAPReportData& d) {
        d.corporationTax->rd_expenditure_credit_line = -1000;
        d.corporationTax->net_liability = -300;
        d.corporationTax->rd_repayable_adjustment = 100;
    });
    // Traced through: -300 prints as a repayment of 300.00, the adjustment of 100 prints in
    // brackets as a deduction, and 300 - 100 leaves 200.00 on the closing line.
    EXPECT_EQ(LinesFrom("Tax repayable"),
              (std::vector<std::string>{"Tax repayable||||300.00", "||||", "Research and Development adjustment||||(100.00)",
                                        "||||-", "CORPORATION TAX REPAYABLE||||200.00", "||||="}));
    const CXBRLDataValue* adjustment = Cell("Research and Development adjustment", kRight);
    ASSERT_NE(adjustment, nullptr);
    EXPECT_EQ(adjustment->GetUsingString().GetSpec(), "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze");
    EXPECT_TRUE(adjustment->GetTags().empty());
    const int total = Row("CORPORATION TAX REPAYABLE");
    EXPECT_TRUE(CellValue(RowAt(total), 0)->IsBold());
    EXPECT_EQ(CellValue(RowAt(total), kRight)->GetUsingString().GetSpec(),
              "le:16 de:2 ne:br ro:ne co:ye ju:ri ze:ni cs:uk");

    // Without the credit, or on a payable CTAP, there is no adjustment.
    Run([](CTAPReportData& d) { d.corporationTax->net_liability = -300; });
    EXPECT_EQ(Row("Research and Development adjustment"), -1);
    Run([](CTAPReportData& d) {
        d.corporationTax->rd_expenditure_credit_line = -1000;
        // The credit is the same as before and only the sign of the net liability differs, so the
        // missing rows are due to the CTAP being payable.
        d.corporationTax->net_liability = 300;
    });
    EXPECT_EQ(Row("Research and Development adjustment"), -1);
    EXPECT_EQ(Row("CORPORATION TAX REPAYABLE"), -1);
}

TEST_F(SummaryBlocksTest, CreditsPrintNegatedWithTheirElementsAndTaxonomyLimits) {
    // The same credits run under both taxonomies, because an element may exist in one and not in
    // the other while the row prints in both.
    for (const long date : {Day(2020, 4, 1), Day(2014, 4, 1)}) {
        Run([](CTAPReportData& d) {
            d.corporationTax->film_tax_credit_line = -10;
            d.corporationTax->orchestra_tax_credit_line = -20;
            // This figure is deliberately positive where the other credits are negative. It makes
            // the land remediation row take the minus sign attributes, while the film credit of
            // -10 takes the plus sign ones.
            d.corporationTax->land_remediation_tax_credit_line = 30;
            d.corporationTax->tax_already_paid_line = -40;
            d.corporationTax->net_liability = 0;
        }, date);
        const bool older = date == Day(2014, 4, 1);
        EXPECT_EQ(TagOf(Cell("Film tax credit", kRight)).element, "FilmTaxCreditsPayable");
        EXPECT_EQ(TagOf(Cell("Film tax credit", kRight)).attributes, Context().MoneyPlusSignAttributes.get());
        // Under the 2014 date the row is still there, but the expected element is empty: a credit
        // the older taxonomy cannot express is printed without being tagged.
        EXPECT_EQ(TagOf(Cell("Orchestra tax credit", kRight)).element, older ? "" : "OrchestraTaxCreditsPayable");
        EXPECT_EQ(TagOf(Cell("Land remediation tax credit", kRight)).attributes, Context().MoneyMinusSignAttributes.get());
        EXPECT_EQ(TagOf(Cell("Corporation tax already paid", kRight)).element, "");
        // No figure was given for this credit, so its row is left out; a credit prints on account
        // of its own figure, not because the block is shown.
        EXPECT_EQ(Row("Vaccine tax credit"), -1);
    }
}

}  // namespace
