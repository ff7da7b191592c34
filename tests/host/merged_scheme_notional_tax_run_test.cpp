// Step 2 of the expenditure credit holds back notional tax on the credit. Under the merged scheme (periods beginning
// on or after 1 April 2024) a company with no taxable total profits is held back at the small profits rate (CTA 2009
// s.1042K(4)); before it (CTA 2009 Part 3 Chapter 6A) at the main rate. A loss-making company's credit, its steps
// on the CT600L (L55 the notional tax, L60 the credit after it, L65 the notional tax carried forward) and what it is
// paid (box 880), in `ctax compute`, the printed CT600 and computation and the return, which passes HMRC's rules.
#include "law_cases.h"

namespace merged_scheme_notional_tax {

using namespace lawcases;

class MergedSchemeNotionalTaxRunTest : public LawCaseRunTest {};

// SMALL04, keyed large on the credit's page, with costs of 300,000 and no income (a trading loss of 300,000 before
// the credit), 500,000 of qualifying expenditure (a credit of 20% = 100,000, a trading receipt: the loss is
// 200,000 after it) and 500,000 of PAYE and NIC of its R&D workers (step 3 holds nothing back). No tax for step 1:
// - year to 31 March 2025 (merged scheme), no taxable profits: notional tax 19% x 100,000 = 19,000 (L55), the credit
//   after it 81,000 (L60), 19,000 carried forward (L65 = L62 100,000 - L60 81,000), 81,000 paid (box 880);
// - year to 31 March 2024 (before it): notional tax at the main rate, 25% x 100,000 = 25,000, 75,000 paid, as before.
TEST_F(MergedSchemeNotionalTaxRunTest, ALossMakersCreditIsHeldBackAtTheSmallProfitsRateUnderTheMergedScheme) {
    const struct {
        const char* start;
        const char* end;
        double notional, paid;
    } cases[] = {{"2024-04-01", "2025-03-31", 19000.0, 81000.0}, {"2023-04-01", "2024-03-31", 25000.0, 75000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        ASSERT_NO_FATAL_FAILURE(Import({{c.start, c.end, 0, 300000, 0}}));
        const Result keyed = Keyed(c.end,
                                   "page 12\ntick 1129\npush 20056\nset 39907 = 500,000\nok\nok\n"
                                   "page 71\ntab #3\nset 50219 = 500,000\nok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const json ctap = Computed(c.end);
        EXPECT_NEAR(Figure(ctap, "sch_d_case1"), -200000, 0.005);
        EXPECT_NEAR(Figure(ctap, "ct_chargeable"), 0, 0.005);
        EXPECT_NEAR(Figure(ctap, "payable_rd_expenditure_credit"), c.paid, 0.005);

        const std::string ct600 = Printed(c.end, 10, "CT600");
        EXPECT_TRUE(Has(Line(ct600, "880 "), Grouped(c.paid, true))) << Line(ct600, "880 ");
        EXPECT_TRUE(Has(Line(ct600, "L55 "), Grouped(c.notional, true))) << Line(ct600, "L55 ");
        EXPECT_TRUE(Has(Line(ct600, "L65 "), Grouped(c.notional, true))) << Line(ct600, "L65 ");
        EXPECT_TRUE(Has(Printed(c.end, 14, "Computation"), Grouped(c.paid, true)));

        const std::string xml = FiledReturn(c.end);
        EXPECT_NEAR(Amount(xml, "PayableRDEC"), c.paid, 0.005);
        EXPECT_NEAR(Amount(xml, "TotalRDECarisingInThisAPlessCorporationTaxChargeOnTheRDECforThisAP"), c.paid, 0.005)
            << "L60";
        EXPECT_NEAR(Amount(xml, "Step2RestrictionCarriedForwardToNextAccountingPeriod"), c.notional, 0.005) << "L65";
    }
}

// The credit's own page shows the figures computed and filed: its F, the net expenditure credit (B less the notional
// tax on it), is 100,000 - 19% x 100,000 = 81,000 for the loss-maker under the merged scheme, captioned at the small
// profits rate; before it, 100,000 - 25% x 100,000 = 75,000 at the main rate. Saved as shown, the figures stay.
// Under the merged scheme a company with taxable profits (sales 400,000 beside the costs: profits of 200,000 after
// the credit's receipt) is held back at the main rate, 25%: F 75,000.
TEST_F(MergedSchemeNotionalTaxRunTest, TheCreditsPageShowsTheNotionalTaxAtTheRateComputed) {
    const struct {
        const char* start;
        const char* end;
        long long sales;
        const char* f;
        const char* caption;
        double paid;
    } cases[] = {{"2024-04-01", "2025-03-31", 0, "81,000.00", "(B minus (B x Small Profits Rate))", 81000.0},
                 {"2023-04-01", "2024-03-31", 0, "75,000.00", "(B minus (B x Main Rate))", 75000.0},
                 {"2024-04-01", "2025-03-31", 400000, "75,000.00", "(B minus (B x Main Rate))", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.end) + " sales " + std::to_string(c.sales));
        ASSERT_NO_FATAL_FAILURE(Import({{c.start, c.end, c.sales, 300000, 0}}));
        const Result keyed = Keyed(c.end,
                                   "page 12\ntick 1129\npush 20056\nset 39907 = 500,000\nok\nok\n"
                                   "page 71\ntab #3\nset 50219 = 500,000\nok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        ASSERT_TRUE(Computed(c.end).is_object());
        // The field named by its caption: a caption at the other rate names no field, and the run stops.
        const Result shown = Keyed(c.end, std::string("page 71\ntab #2\nexpect field 50215 = ") + c.f +
                                              "\nexpect field Net expenditure credit " + c.caption + " = " + c.f +
                                              "\nok\nleave\n");
        EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
        if (c.paid >= 0) {
            EXPECT_NEAR(Figure(Computed(c.end), "payable_rd_expenditure_credit"), c.paid, 0.005);
        }
    }
}

}  // namespace merged_scheme_notional_tax
