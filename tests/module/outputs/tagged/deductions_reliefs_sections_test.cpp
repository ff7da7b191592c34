// The notes the corporation tax summary refers to for charges and deductions: charges paid, deductions
// specifically from non-trade profits, deductions and reliefs, and reliefs and deductions in terms of tax. Which rows print in which column, what they
// are tagged with under the older and the later taxonomies, when a note prints at all, and that the summary's note
// column then shows the note's number.
#include "note_section_fixture.h"

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;
using Figures = std::function<void(CTAPReportData&)>;
using DR = CorpTaxCalcDeductionsAndReliefs;

// Test base for the four notes. The inherited Run builds a report around one section type from the
// figures a test sets, and Lines, Row and Cell then read the result, so each helper is meaningful
// only after a Run. A second Run in the same test puts a new report in place of the earlier one.
class DeductionsReliefsSectionsTest : public NoteSectionTest {
protected:
    // The base set-up comes first and the year is loaded on top of it; the expected dates below
    // rest on that year, which ends on 31 March 2021.
    void SetUp() override {
        NoteSectionTest::SetUp();
        LoadOneYear();
    }
    // Renders the note's table with one string a row and a bar between cells, so "||-|" is a row
    // whose third cell holds a rule. Comparing whole rows checks text, column and order together.
    std::vector<std::string> Lines() const { return RowLines(Table(), report_->GetContext()); }
    // The printed heading of a column.
    std::string Heading(const CXBRLTable& table, std::size_t column) const {
        // A heading is a list of values; their printed texts are joined with nothing between them.
        // A column that does not exist makes at() throw instead of giving an empty heading.
        std::string text;
        for (const auto& v : table.GetColumns().at(column)->GetHeading()) text += v->GetPrintedText(report_->GetContext());
        return text;
    }
};

// Column indexes shared by three of the notes: 0 is the label, 1 the reference to another note, 2
// the inner figures and 3 the outer column for totals. The charges paid tables are laid out
// differently, so their tests use plain numbers.
constexpr int kFirst = 2;
constexpr int kSecond = 3;

// ---- Deductions specifically from non-trade profits -----------------------------------------------------------

const Figures kNonTradeDeductions = [](CTAPReportData& d) {
    // Amounts are held negative and print turned: -100 shows as 100. The total is a figure of its
    // own, not worked out from the rows, so it is set here to agree with them: 100 + 200 + 300 =
    // 600.
    d.deductions->trading_losses_against_investment_income = -100;
    d.deductions->trading_losses_against_non_trading_income = -200;
    d.deductions->non_trade_deficits_against_non_trade_income = -300;
    d.deductions->non_trade_profits_deductions = -600;
    // The flag decides whether the note prints. Amounts alone are not enough, as the test that
    // leaves it out shows.
    d.deductions->has_non_trade_profits_deductions = 1;
};

TEST_F(DeductionsReliefsSectionsTest, NonTradeDeductionsListTheirRowsTurnedAndTheTotal) {
    Run<CCorpTaxSectionDeductionsNonTradeProfits>(kNonTradeDeductions);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Deductions Specifically From Non-Trade Profits");
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 DEDUCTIONS SPECIFICALLY FROM NON-TRADE PROFITS"});
    // Three amounts in the inner column, then a rule, the total in the outer column and a double
    // rule. That puts the total in row 4, the index used for it further down.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Trading losses b/fwd against investment income||100|",
                                                 "Trading losses b/fwd against non trading income||200|",
                                                 "Non-trade deficits b/fwd against non trade income||300|", "||-|",
                                                 "|||600", "|||="}));
    // A figure held negative but printed as a positive number carries the plus-sign attributes.
    // They are compared by pointer, so the tag has to refer to the very set held by the report's
    // context.
    const CXBRLAttributes* plus = Context().MoneyPlusSignAttributes.get();
    const auto first = TagOf(Cell("Trading losses b/fwd against investment income", kFirst));
    EXPECT_EQ(first.element, "LossesBroughtForwardAgainstCertainInvestmentIncome");
    EXPECT_EQ(first.attributes, plus);
    EXPECT_FALSE(first.flag);
    EXPECT_EQ(TagOf(Cell("Trading losses b/fwd against non trading income", kFirst)).element,
              "TradingLossesBroughtForwardSetAgainstTotalProfits");
    EXPECT_EQ(TagOf(Cell("Non-trade deficits b/fwd against non trade income", kFirst)).element,
              "LoanRelationshipsNon-tradeDeficitsBroughtForward");
    // Row 4 is found by position because the total row has no label to look it up by.
    EXPECT_TRUE(CellValue(RowAt(4), kSecond)->GetTags().empty()) << "the total is never tagged";
    // The summary's row refers to this note.
    EXPECT_EQ(SummaryNote("Deductions from non-trade profits"), "1");
}

// Covers two variations at once: the start date of 2014 selects the older taxonomy, and one amount
// has the opposite sign from the rest.
TEST_F(DeductionsReliefsSectionsTest, NonTradeDeductionsUnderTheOlderTaxonomyAndWithAFigureHeldPositive) {
    Run<CCorpTaxSectionDeductionsNonTradeProfits>(
        [](CTAPReportData& d) {
            // The shared figures must go in first, or they would overwrite the 50 set on the next
            // line. The total stays at -600 although the rows now come to -450; this test does not
            // look at it.
            kNonTradeDeductions(d);
            d.deductions->trading_losses_against_investment_income = 50;  // a negative amount on the return
        },
        Day(2014, 4, 1));
    ASSERT_TRUE(Printed());
    const CXBRLDataValue* positive = Cell("Trading losses b/fwd against investment income", kFirst);
    ASSERT_NE(positive, nullptr);
    // Turning applies whatever the sign: 50 held becomes -50 printed, and the tag changes from the
    // plus-sign to the minus-sign attributes.
    EXPECT_DOUBLE_EQ(positive->GetNumericValue(), -50);
    EXPECT_EQ(TagOf(positive).attributes, Context().MoneyMinusSignAttributes.get());
    // The row still prints without an element to tag it with, so the cell has to exist. The null
    // check comes before GetTags because a missing row would otherwise be dereferenced.
    const CXBRLDataValue* untagged = Cell("Trading losses b/fwd against non trading income", kFirst);
    ASSERT_NE(untagged, nullptr);
    EXPECT_TRUE(untagged->GetTags().empty()) << "no element before taxonomy 25";
    EXPECT_EQ(TagOf(Cell("Non-trade deficits b/fwd against non trade income", kFirst)).element,
              "LoanRelationshipsNon-tradeDeficitsBroughtForward");
}

TEST_F(DeductionsReliefsSectionsTest, NonTradeDeductionsNeedTheirFlagAndNoSuppression) {
    // Same kind of amounts as the shared figures, with has_non_trade_profits_deductions left
    // unset.
    Run<CCorpTaxSectionDeductionsNonTradeProfits>([](CTAPReportData& d) {
        d.deductions->non_trade_deficits_against_non_trade_income = -300;
        d.deductions->non_trade_profits_deductions = -300;
    });
    EXPECT_FALSE(Printed()) << "without the flag there is nothing to show";
    // A note that does not print has no title, and so takes no number either.
    EXPECT_TRUE(section_->GetSectionTitle().empty());

    // The option is saved for the loaded client and period before the next Run. The figures are
    // the ones that print in the first test of this group, so the option alone accounts for the
    // missing note.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressDeductionsAndReliefs(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionDeductionsNonTradeProfits>(kNonTradeDeductions);
    EXPECT_FALSE(Printed());
}

// ---- Deductions and reliefs -----------------------------------------------------------------------------------

TEST_F(DeductionsReliefsSectionsTest, DeductionsAndReliefsFollowTheCountForColumnAndTotal) {
    struct Case {
        const char* name;
        // The number of counted items, given apart from the lines because the section goes by this
        // count, not by how many rows end up printed.
        std::uint32_t count;
        std::vector<std::pair<int, double>> lines;
        std::vector<std::string> expected;
    };
    // The count picks the layout. With 1, the 500 goes straight to the outer column. With 3, the
    // items are given as 50, 100, 200 but print as 100, 200, 50, followed by the total 350. With 2
    // and one item at nil, a single row prints, yet it stays in the inner column with a total of
    // 350 below it.
    const Case cases[] = {
        {"one item stands in the outer column without a total",
         1,
         {{DR::kManagementExpenses, 500}},
         {"Management expenses|||500"}},
        {"several items stand inner, in print order, with their total",
         3,
         {{DR::kIntangibleFixedAssetsLosses, 50}, {DR::kUnquotedSharesLosses, 100}, {DR::kPropertyLosses, 200}},
         {"Losses on unquoted shares||100|", "Property losses||200|",
          "Non-trading losses on intangible fixed assets||50|", "||-|", "|||350", "|||="}},
        {"a counted item that ends at nothing still counts",
         2,
         {{DR::kCurrentYearTradingLosses, 0}, {DR::kLossesCarriedBack, 350}},
         {"Losses carried back from later years||350|", "||-|", "|||350", "|||="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case is captured by reference, which holds because it outlives the Run call that
        // uses it.
        Run<CCorpTaxSectionDeductionsAndReliefs>([&c](CTAPReportData& d) {
            d.deductionsAndReliefs->line_count = c.count;
            d.deductionsAndReliefs->total = 0;
            // Adds up the total from the lines so that it agrees with them; the count is
            // deliberately taken from the case instead.
            for (const auto& [line, amount] : c.lines) {
                d.deductionsAndReliefs->lines[line] = amount;
                d.deductionsAndReliefs->total += amount;
            }
        });
        ASSERT_TRUE(Printed());
        EXPECT_EQ(Lines(), c.expected);
        EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Deductions And Reliefs");
        EXPECT_EQ(SummaryNote("Deductions and reliefs"), "1");
        // The relief for losses on unlisted shares is an instant of the taxonomy: stated at the CTAP's end.
        if (Row("Losses on unquoted shares") >= 0) {
            // Reached in the second case alone, the one that has this row. The tag's context is
            // held as a general context, so the cast both proves that it is an instant and gives
            // access to its date.
            const CXBRLTag unlisted = TagOf(Cell("Losses on unquoted shares", kFirst));
            EXPECT_EQ(unlisted.element, "UnlistedShareLossRelief");
            const auto* instant = dynamic_cast<const CXBRLContextInstant*>(unlisted.context);
            // Stops the test here if the context is a period, since the next line dereferences the
            // pointer.
            ASSERT_NE(instant, nullptr);
            EXPECT_EQ(instant->GetDate(), Day(2021, 3, 31));
        }
    }
    // The total of several is tagged with the flag set; the single item's figure carries no total fact.
    const CXBRLDataValue* total = CellValue(RowAt(2), kSecond);
    EXPECT_EQ(TagOf(total).element, "TotalDeductionsAndReliefs");
    EXPECT_TRUE(TagOf(total).flag);
    // Losses carried back from a later period are relief the taxonomy names.
    EXPECT_EQ(TagOf(Cell("Losses carried back from later years", kFirst)).element,
              "LossesBroughtForwardOrFromLaterPeriod");
}

TEST_F(DeductionsReliefsSectionsTest, DeductionsAndReliefsTagsNotesAndTaxonomies) {
    // Four items that add up to the total: 10 + 20 + 30 + 40 = 100. The same figures serve both
    // taxonomies and the suppressed run, so differences come from the date or the option.
    const Figures all = [](CTAPReportData& d) {
        auto* c = d.deductionsAndReliefs;
        c->line_count = 4;
        c->lines[DR::kManagementExpenses] = 10;
        c->lines[DR::kPropertyLosses] = 20;
        c->lines[DR::kNonTradeDeficits] = 30;
        c->lines[DR::kIntangibleFixedAssetsLosses] = 40;
        c->total = 100;
    };
    // Runs the note once for each taxonomy. The start date passed to Run makes the choice: 2020
    // for the later one, 2014 for the older.
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "taxonomy 12" : "taxonomy 40");
        Run<CCorpTaxSectionDeductionsAndReliefs>(all, older ? Day(2014, 4, 1) : Day(2020, 4, 1));
        ASSERT_TRUE(Printed());
        // This row has no tag under either taxonomy, so its expectation does not depend on the
        // date.
        EXPECT_TRUE(Cell("Management expenses", kFirst)->GetTags().empty());
        EXPECT_EQ(TagOf(Cell("Property losses", kFirst)).element,
                  older ? "UKPropertyBusinessScheduleALossesUnderSection392AICTA"
                        : "UKPropertyBusinessLossesSetAgainstTotalProfits");
        EXPECT_EQ(TagOf(Cell("Non-trading losses on intangible fixed assets", kFirst)).element,
                  older ? "LossesOnIntangibleFixedAssets" : "Non-tradingLossesOnIntangibleFixedAssets");
        const auto deficits = TagOf(Cell("Non-trade deficits of this period", kFirst));
        EXPECT_EQ(deficits.element, "LoanRelationshipsNon-tradeDeficitsOfThisAP");
        // These amounts are held positive and printed as held, so the plain money attributes
        // apply, not the plus-sign set used where a figure is turned.
        EXPECT_EQ(deficits.attributes, Context().MoneyAttributes.get());
        EXPECT_FALSE(deficits.flag);
        // Three rows point at the notes that explain them.
        for (const char* label : {"Management expenses", "Property losses", "Non-trade deficits of this period"})
            EXPECT_EQ(RowAt(Row(label)).ValuesIn(1).size(), 1u) << label;
        EXPECT_TRUE(RowAt(Row("Non-trading losses on intangible fixed assets")).ValuesIn(1).empty());
    }
    // Suppression is tested last because the saved option would hide the note in the runs above.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressDeductionsAndReliefs(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionDeductionsAndReliefs>(all);
    EXPECT_FALSE(Printed());
}

// ---- Reliefs and deductions in terms of tax -------------------------------------------------------------------

TEST_F(DeductionsReliefsSectionsTest, OneReliefInTermsOfTaxHasADoubleLineUnderIt) {
    Run<CCorpTaxSectionTaxReliefsAndDeductions>([](CTAPReportData& d) {
        // The section takes the row and the total as separate figures, so both are set even for
        // one relief. A single relief stays in the inner column with the double rule under it,
        // whereas a single item of the deductions and reliefs note moves to the outer column.
        d.corporationTax->relief3_line = -100;
        d.corporationTax->reliefs_total = -100;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Reliefs and Deductions in Terms of Tax");
    // Held negative and printed as held: in brackets.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Double taxation relief||(100.00)|", "||=|"}));
    const CXBRLDataValue* v = Cell("Double taxation relief", kFirst);
    // The layout is compared as one whole string, so a change to any part of it fails here even if
    // this figure would still print the same.
    EXPECT_EQ(v->GetUsingString().GetSpec(), "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze");
    EXPECT_EQ(TagOf(v).element, "DoubleTaxationRelief");
    EXPECT_FALSE(TagOf(v).flag);
    EXPECT_EQ(SummaryNote("RELIEFS AND DEDUCTIONS"), "1");
}

TEST_F(DeductionsReliefsSectionsTest, SeveralReliefsInTermsOfTaxWithTheirUntaggedTotal) {
    const Figures several = [](CTAPReportData& d) {
        // Four reliefs with their total: 10 + 5 + 7 + 20 = 42, all held negative and printed in
        // brackets without turning.
        d.corporationTax->cvs_investment_relief_line = -10;
        d.corporationTax->relief4_line = -5;
        d.corporationTax->foreign_tax_claims_line = -7;
        d.corporationTax->act_line = -20;
        d.corporationTax->reliefs_total = -42;
    };
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "taxonomy 12" : "taxonomy 40");
        Run<CCorpTaxSectionTaxReliefsAndDeductions>(several, older ? Day(2014, 4, 1) : Day(2020, 4, 1));
        ASSERT_TRUE(Printed());
        EXPECT_EQ(Lines(), (std::vector<std::string>{"Corporate venturing scheme investment relief||(10.00)|",
                                                     "Double taxation relief brought back||(5.00)|",
                                                     "Eligible unrelieved foreign tax claimed||(7.00)|",
                                                     "Advance corporation tax||(20.00)|", "||-|", "|||(42.00)", "|||="}));
        // The row prints under both taxonomies, but the older one alone has an element for it; an
        // empty element is expected under the later one.
        EXPECT_EQ(TagOf(Cell("Corporate venturing scheme investment relief", kFirst)).element,
                  older ? "CVSInvestmentRelief" : "");
        EXPECT_EQ(TagOf(Cell("Advance corporation tax", kFirst)).element, "ACTSetAgainstCorporationTax");
        // This relief refers to another note, so its reference column holds one value.
        EXPECT_EQ(RowAt(Row("Eligible unrelieved foreign tax claimed")).ValuesIn(1).size(), 1u);
        // Rows 0 to 3 are the reliefs and row 4 the rule, which leaves the total in row 5.
        EXPECT_TRUE(CellValue(RowAt(5), kSecond)->GetTags().empty());
    }
    // No reliefs: no note, whatever the deductions option says.
    Run<CCorpTaxSectionTaxReliefsAndDeductions>(nullptr);
    EXPECT_FALSE(Printed());
    // The same option hides the other three notes of these tests. Reliefs in terms of tax do not
    // obey it, so with figures present the note must still print.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressDeductionsAndReliefs(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionTaxReliefsAndDeductions>(several);
    EXPECT_TRUE(Printed());
}

// ---- Charges paid -----------------------------------------------------------------------------------------------

const Figures kDonations = [](CTAPReportData& d) {
    auto* c = d.chargesPaid;
    // The last number in the braces places a row in its group: 0 is UK charities, 1 non-UK
    // charities, 2 other charges, 3 other donations and 5 donations to a CASC. The five rows are
    // deliberately not in print order.
    c->charge_rows = {{"Oxfam", 100, {0, 0, 0, 0}},
                      {"Croix-Rouge", 50, {0, 0, 0, 1}},
                      {"Nothing paid", 0, {0, 0, 0, 2}},
                      {"Village cricket club", 30, {0, 0, 0, 5}},
                      {"Patent royalty", 40, {0, 0, 0, 3}}};
    c->uk_charitable_donations = 100;
    c->non_uk_charitable_donations = 50;
    c->other_charges = 999;  // its only row is nil: the group leaves no trace
    c->casc_donations = 30;
    c->other_donations = 40;
    // The four groups that print add up to this: 100 + 50 + 30 + 40 = 220. The 999 of other
    // charges is left out of it.
    c->total_charges = 220;
    // All of the 220 arising is used in the period, and the used part is held negative.
    c->non_trading_charges_arising = 220;
    c->non_trading_charges_utilised = -220;
};

TEST_F(DeductionsReliefsSectionsTest, ChargesPaidGroupsTheDonationsByKindWithTaggedTotals) {
    Run<CCorpTaxSectionChargesPaid>(kDonations);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Charges Paid");
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 CHARGES PAID"});
    // The donations come first and the charges second. Lines, Row and Cell read the first table,
    // so the second is fetched by its index below.
    ASSERT_EQ(TablesOf(*section_).size(), 2u);
    // The groups print as non-UK, UK, CASC and other, whatever the order of the rows given. Each
    // one is its rows, a rule, its total, another rule and a blank line.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Croix-Rouge|50|", "|-|", "Total Non-UK charitable donations|50|",
                                                 "|-|", "||", "Oxfam|100|", "|-|", "Total UK charitable donations|100|",
                                                 "|-|", "||", "Village cricket club|30|", "|-|",
                                                 "Total donations to UK CASC|30|", "|-|", "||", "Patent royalty|40|",
                                                 "|-|", "Total other donations|40|", "|-|", "||"}));
    // Contexts are compared by pointer, so each total must be tagged with the same object that the
    // report's context returns here.
    const CXBRLContext* company = Context().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers);
    const CXBRLContext* trade = Context().GetUKTradeContextSet(1, 0)->GetPeriodContext(NoQualifiers);
    // The first three totals belong to the company, while other donations count as an adjustment
    // of the trade and so sit in the trade's context.
    const struct {
        const char* label;
        const char* element;
        const CXBRLContext* context;
    } totals[] = {
        {"Total Non-UK charitable donations", "QualifyingCharitableDonationsToEEACharities", company},
        {"Total UK charitable donations", "QualifyingCharitableDonationsToUKCharities", company},
        {"Total donations to UK CASC", "QualifyingDonationsToUKCASC", company},
        {"Total other donations", "AdjustmentsDonations", trade},
    };
    for (const auto& t : totals) {
        const auto tag = TagOf(Cell(t.label, 1));
        EXPECT_EQ(tag.element, t.element) << t.label;
        EXPECT_EQ(tag.context, t.context) << t.label;
        EXPECT_EQ(tag.attributes, Context().MoneyAttributes.get()) << t.label;
    }
    // The single donations are left untagged; the facts are stated by the group totals.
    EXPECT_TRUE(Cell("Oxfam", 1)->GetTags().empty());
    // The group was given 999 but its one row is nil, so not even a total row may appear.
    EXPECT_EQ(Row("Total other charges"), -1);
    EXPECT_EQ(SummaryNote("Charges Paid"), "1");

    // The charges table of one trade: the non-trading utilised figure is the tagged one.
    const CXBRLTable& charges = *TablesOf(*section_).at(1);
    const auto lines = RowLines(charges, report_->GetContext());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Arising|0|220");
    EXPECT_EQ(FindRow(charges, "Less: Surrendered to group", report_->GetContext()), -1);
    const int utilised = FindRow(charges, "Less: Utilised", report_->GetContext());
    // FindRow gives -1 for a missing row. The check has to come before the cast below, which would
    // turn -1 into a huge index.
    ASSERT_GE(utilised, 0);
    const CXBRLTableRow& row = *charges.GetRows().at(static_cast<std::size_t>(utilised));
    EXPECT_EQ(TagOf(CellValue(row, 2)).element, "QualifyingDonations");
    EXPECT_TRUE(CellValue(row, 1)->GetTags().empty()) << "the trading column is never tagged";
    EXPECT_EQ(Heading(charges, 1), "Trading Charges");
    EXPECT_EQ(Heading(charges, 2), "Non Trading Charges");
}

TEST_F(DeductionsReliefsSectionsTest, ChargesBroughtForwardAloneAndSurrenderedCharges) {
    Run<CCorpTaxSectionChargesPaid>(
        [](CTAPReportData& d) {
            auto* c = d.chargesPaid;
            // Trading charges only come from earlier periods: 300 brought forward less 100 used
            // leaves the 200 available. The 20 surrendered is in the non-trading column, so the
            // two columns can be told apart.
            c->trading_charges_bf = 300;
            c->trading_charges_utilised = -100;
            c->non_trading_charges_surrendered = -20;
            c->trading_charges_available = 200;
        },
        Day(2014, 4, 1));
    ASSERT_TRUE(Printed());
    // With one table, Lines now reads the charges table, which was the second one in the test
    // before. The expected rows below depend on that.
    ASSERT_EQ(TablesOf(*section_).size(), 1u) << "no donations table without charges of the period";
    const auto lines = Lines();
    // Fixes the number of rows before they are read by index: four figure rows, a rule, a closing
    // figure row and a double rule.
    ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Brought forward|300|-");  // the non-trading column's nothing as a dash
    // Nil prints as 0 in this row and in the unavailable row, but as a dash in the rows brought
    // forward and surrendered.
    EXPECT_EQ(lines[1], "Less: Utilised|(100)|0");
    EXPECT_EQ(lines[2], "Less: Surrendered to group|-|(20)");
    EXPECT_EQ(lines[3], "Unavailable for carry forward|0|0");
    EXPECT_EQ(lines[4], "|-|-");
    EXPECT_EQ(lines[6], "|=|=");
    // The non-trading utilised cell is tagged even though its figure is nil here.
    EXPECT_EQ(TagOf(CellValue(RowAt(1), 2)).element, "ChargesPaid") << "the older taxonomy's element";
}

TEST_F(DeductionsReliefsSectionsTest, ChargesPaidNeedsChargesOrTradesAndNoSuppression) {
    Run<CCorpTaxSectionChargesPaid>(nullptr);
    EXPECT_FALSE(Printed());
    // A client with trades and no charges still shows its trades' table, without the non-trading row when there
    // is no entry for it.
    Run<CCorpTaxSectionChargesPaid>([](CTAPReportData& d) {
        // The trades flag is enough to print the note with no charges of the period. The entries
        // are keyed by trade: 7 is an ordinary trade, and its figures cancel out, 5 + 10 - 15 = 0.
        d.chargesPaid->has_multiple_trades = 1;
        d.chargesPaid->trade_charges[7] = TradeChargesRow{5, 10, -15, 0, 0, 0};
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(Lines().front(), "Trade Charges||||||");
    EXPECT_TRUE(CellValue(RowAt(0), 0)->IsBold());
    // Three lines in all leave no room for a non-trading row, which the next check confirms by its
    // label.
    EXPECT_EQ(Lines().size(), 3u) << ::testing::PrintToString(Lines());
    EXPECT_EQ(Row("Charges Paid"), -1);
    EXPECT_EQ(Heading(Table(), 6), "Carry forward");

    Run<CCorpTaxSectionChargesPaid>([](CTAPReportData& d) {
        d.chargesPaid->has_multiple_trades = 1;
        // Key 0 is the entry for non-trading charges and produces the row labelled "Charges Paid".
        // The second value, 40, is expected in column 2 and the fourth, -10, in column 4, because
        // column 0 is the label.
        d.chargesPaid->trade_charges[0] = TradeChargesRow{0, 40, -30, -10, 0, 0};
    });
    ASSERT_TRUE(Printed());
    const int nonTrading = Row("Charges Paid");
    ASSERT_GE(nonTrading, 0);
    EXPECT_TRUE(CellValue(RowAt(nonTrading), 0)->IsBold());
    EXPECT_DOUBLE_EQ(CellValue(RowAt(nonTrading), 2)->GetNumericValue(), 40);
    EXPECT_DOUBLE_EQ(CellValue(RowAt(nonTrading), 4)->GetNumericValue(), -10);
    // Unlike the charges table of a single trade, the table by trade carries no tags in any cell.
    for (const auto& row : Table().GetRows())
        for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());

    // Uses the full donation figures, which print two tables when the option is off, so an empty
    // result can come from nothing but the option.
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressDeductionsAndReliefs(true, true);
    ASSERT_TRUE(options.Save());
    Run<CCorpTaxSectionChargesPaid>(kDonations);
    EXPECT_FALSE(Printed());
}

}  // namespace
