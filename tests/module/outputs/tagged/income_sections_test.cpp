// The income notes of a CTAP: non-trading loan relationship profits, investment income, intra-group income, income
// from UK land and buildings, overseas income, income taxed at source and other income. Which rows print in which
// column with which rules, what is tagged in which context under the older and the later taxonomies, when a note
// prints at all, and that the summary's income row then shows the note's number.
#include "note_section_fixture.h"

#include <map>

#include "busobjects/MultipleTrade.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;
using Figures = std::function<void(CTAPReportData&)>;
using Lines = std::vector<std::string>;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// Each test fills the report figures by hand in a lambda given to Run, so the numbers bypass the
// calculators and have to agree among themselves where the test sets them. The test then inspects
// the resulting table, titles, tags and summary row. The helpers here read whatever report the
// last Run built.
class IncomeNotesTest : public NoteSectionTest {
protected:
    void SetUp() override {
        NoteSectionTest::SetUp();
        LoadOneYear();
    }
    // The report is dropped before the base fixture takes its data down. The subtype lives in a
    // global and one land and buildings test sets it to 1. Resetting it here keeps later tests
    // from losing their property note if that test stops half way.
    void TearDown() override {
        report_.reset();
        g_CTaxCurrency.subtype = 0;
        NoteSectionTest::TearDown();
    }
    // Every expected row in the tests is in this form: the cells joined by "|". "Bank
    // interest|500" is a caption and an amount, "|-" is a single rule under the amount and "|=" a
    // double rule. Brackets mark a negative amount, and the number of bars shows which column a
    // figure stands in.
    Lines RowTexts() const { return RowLines(Table(), report_->GetContext()); }
    // The layout of a figure.
    static std::string LayoutOf(const CXBRLDataValue* v) { return v != nullptr ? v->GetUsingString().GetSpec() : "<none>"; }
    // The printed headings of the table's columns, joined by "|".
    std::string Headings() const {
        // The caption column has an empty heading, so the text starts with a bar: "|£" is a
        // caption column and one amount column, "|£|£|£" a caption column and three.
        std::string text;
        for (std::size_t c = 0; c < Table().GetColumns().size(); ++c) {
            if (c > 0) text += "|";
            for (const auto& v : Table().GetColumns()[c]->GetHeading()) text += v->GetPrintedText(report_->GetContext());
        }
        return text;
    }
    // Contexts are compared by address in the tests, so a tag passes only if it refers to this
    // very context object, not to another one with the same dates. The 1 selects the first CTAP's
    // set; the two-CTAP test asks for set 2 directly.
    const CXBRLContext* CompanyPeriod() { return Context().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers); }
    const CXBRLContext* PropertyPeriod() { return Context().GetUKPropertyContextSet(1)->GetPeriodContext(NoQualifiers); }
    // The options are stored for the current client and period and stay in force for each later
    // Run of the same test. That is why the suppression cases stand at the end of their tests. The
    // ASSERT leaves only this helper when saving fails, and the calling test carries on with its
    // next statement.
    static void SaveOptions(const std::function<void(CCorpTaxComputationOptionsModel&)>& set) {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        set(options);
        ASSERT_TRUE(options.Save());
    }
};

// The layouts show which kind of figure a cell was built as, which the printed text alone may not
// reveal. In the cases below kA belongs to ordinary lines, kZ to totals and net results, and kN to
// the gross subtotal and to a nil or negative total of the loan relationships note.
constexpr const char* kA = kWholeAmountLayout;
constexpr const char* kZ = kWholeAmountZeroLayout;
constexpr const char* kN = kWholeCurrencyLayout;

// ---- Profits and gains from non-trading loan relationships ----------------------------------------------------------

TEST_F(IncomeNotesTest, LoanRelationshipProfitsLinesTotalsAndLossesBroughtBack) {
    // Each case names the figures, the complete list of rows expected and, for selected rows, the
    // layout of the amount. The row numbers in layouts count rules as rows too: after two lines
    // and a rule the total is row 3.
    struct Case {
        const char* name;
        Figures figures;
        Lines expected;
        std::vector<std::pair<int, const char*>> layouts;  // row, layout of its amount
    };
    const Case cases[] = {
        {"one profitable line, nothing brought back: the line alone",
         [](CTAPReportData& d) {
             d.profitGain->lines = {{"Bank interest", 500}};
             d.profitGain->profit = 500;
         },
         {"Bank interest|500"},
         {{0, kA}}},
        {"several profitable lines: a rule and the total without a double rule",
         [](CTAPReportData& d) {
             // 300 + 200 = 500. The total row needs the show_total_line flag here; the first case
             // leaves it unset and gets its single line without a total.
             d.profitGain->lines = {{"Bank interest", 300}, {"Loan note", 200}};
             d.profitGain->profit = 500;
             d.profitGain->show_total_line = 1;
         },
         {"Bank interest|300", "Loan note|200", "|-", "|500"},
         {{3, kZ}}},
        {"lines summing to a deficit: the negative total and a double rule",
         [](CTAPReportData& d) {
             // 300 - 800 = -500. No show flag is set, yet a rule, the total and a double rule are
             // expected: a negative result brings its own total row. The next case shows the same
             // for a single line of -800.
             d.profitGain->lines = {{"Bank interest", 300}, {"Loan write-off", -800}};
             d.profitGain->profit = -500;
         },
         {"Bank interest|300", "Loan write-off|(800)", "|-", "|(500)", "|="},
         {{3, kN}}},
        {"one loss-making line: a rule under it as well",
         [](CTAPReportData& d) {
             d.profitGain->lines = {{"Loan write-off", -800}};
             d.profitGain->profit = -800;
         },
         {"Loan write-off|(800)", "|-", "|(800)", "|="},
         {{2, kN}}},
        {"a deficit brought back smaller than the lines: gross, losses and net",
         [](CTAPReportData& d) {
             // The gross 300 + 200 = 500 goes in subtotal, the set-off is held as a negative
             // amount, and 500 - 100 = 400 is the profit. Both the subtotal and the set-off line
             // have a flag of their own, separate from the flag for the total.
             d.profitGain->lines = {{"Bank interest", 300}, {"Loan note", 200}};
             d.profitGain->subtotal = 500;
             d.profitGain->show_subtotal = 1;
             d.profitGain->deficit_brought_back_set_off = -100;
             d.profitGain->has_set_off_line = 1;
             d.profitGain->profit = 400;
             d.profitGain->show_total_line = 1;
         },
         {"Bank interest|300", "Loan note|200", "|-", "|500", "Less losses brought back|(100)", "|400"},
         {{3, kN}, {4, kZ}, {5, kZ}}},
        {"a deficit brought back absorbing the whole sum: the nil total comes first",
         [](CTAPReportData& d) {
             // Here 500 - 500 leaves nothing and show_total_line stays unset. The nil total with
             // its double rule is expected above the gross sum and the set-off, so row 3 is the
             // NIL row and the 500 comes two rows further down.
             d.profitGain->lines = {{"Bank interest", 300}, {"Loan note", 200}};
             d.profitGain->subtotal = 500;
             d.profitGain->show_subtotal = 1;
             d.profitGain->deficit_brought_back_set_off = -500;
             d.profitGain->has_set_off_line = 1;
             d.profitGain->profit = 0;
         },
         {"Bank interest|300", "Loan note|200", "|-", "|NIL", "|=", "|500", "Less losses brought back|(500)"},
         {{3, kN}}},
        {"lines that are all nil: only the rule, the nil total and the double rule",
         [](CTAPReportData& d) { d.profitGain->lines = {{"Bank interest", 0}, {"Loan note", 0}}; },
         {"|-", "|NIL", "|="},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each Run builds its report afresh, so note numbering starts again and the title is "Note
        // 1" in every case.
        Run<CCorpTaxSectionProfitGain>(c.figures);
        ASSERT_TRUE(Printed());
        EXPECT_EQ(RowTexts(), c.expected);
        // The amount is in column 1, the only one beside the caption. The row number is added to
        // the message because several layouts may be checked within one case.
        for (const auto& [row, layout] : c.layouts) EXPECT_EQ(LayoutOf(CellValue(RowAt(row), 1)), layout) << row;
        EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Profits And Gains From Non-Trading Loan Relationships");
        EXPECT_EQ(HeadingsOf(*section_), Lines{"1 PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS"});
        EXPECT_EQ(Headings(), "|£");
        for (const auto& row : Table().GetRows())
            for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty()) << "nothing is tagged";
    }
    // The summary shows a profit beside the note's number.
    EXPECT_EQ(SummaryNote("Non-trading loan relationships"), "1");
}

// Two separate conditions silence the note: no lines, and the suppression option. The second part
// supplies a perfectly printable line of 500, so that the option is the only reason left for the
// note to be missing.
TEST_F(IncomeNotesTest, LoanRelationshipProfitsNeedLinesAndTheOption) {
    Run<CCorpTaxSectionProfitGain>([](CTAPReportData& d) { d.profitGain->lines.clear(); });
    EXPECT_FALSE(Printed());
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressLoanRelationships(true, true); });
    Run<CCorpTaxSectionProfitGain>([](CTAPReportData& d) {
        d.profitGain->lines = {{"Bank interest", 500}};
        d.profitGain->profit = 500;
    });
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(section_->GetSectionTitle().empty()) << "no note number is taken";
    // A note that does not print must also leave no key behind. Otherwise the summary could refer
    // to a note that is not in the report, and the notes after it would be numbered with a gap.
    EXPECT_EQ(Context().FindNote(MakeCTAPNoteKey(CTAPNo_1, "ProfitsAndGainsFromNonTradingLoanRelationships")), "");
}

// ---- Investment income and income taxed at source -------------------------------------------------------------------

TEST_F(IncomeNotesTest, InvestmentIncomeLinesAndTheirTotal) {
    Run<CCorpTaxSectionInvestmentIncome>([](CTAPReportData& d) {
        // The angle brackets and the ampersand are deliberate: the table has to hold the text
        // unchanged, since escaping belongs to the writing of the document. The test of all notes
        // together checks the escaped form there.
        d.investmentIncome->lines = {{"Interest <Bank> & co", 600}};
        d.investmentIncome->total = 600;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(RowTexts(), Lines{"Interest <Bank> & co|600"}) << "one line: no rules and no total";
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Investment Income");
    EXPECT_EQ(HeadingsOf(*section_), Lines{"1 INVESTMENT INCOME"});
    EXPECT_EQ(Headings(), "|£");
    EXPECT_EQ(LayoutOf(CellValue(RowAt(0), 1)), kA);
    EXPECT_EQ(SummaryNote("Investment Income"), "1");

    // A line of nothing prints no row but still counts towards the total's rows.
    Run<CCorpTaxSectionInvestmentIncome>([](CTAPReportData& d) {
        // Two lines are given and one is nil. Only "Interest" prints, but the rule, total and
        // double rule still appear, because the decision to print a total goes by the number of
        // lines and not by the number of visible rows. Other income decides this differently:
        // there a nil line is not counted.
        d.investmentIncome->lines = {{"Dividend", 0}, {"Interest", 400}};
        d.investmentIncome->total = 400;
    });
    EXPECT_EQ(RowTexts(), (Lines{"Interest|400", "|-", "|400", "|="}));
    EXPECT_EQ(LayoutOf(CellValue(RowAt(2), 1)), kZ);
    EXPECT_TRUE(CellValue(RowAt(2), 1)->GetTags().empty());

    // No lines, or the loan relationships option: nothing although the figures exist.
    Run<CCorpTaxSectionInvestmentIncome>(nullptr);
    EXPECT_FALSE(Printed());
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressLoanRelationships(true, true); });
    // The figures are valid and would print without the option, so a missing note here is due to
    // the option alone.
    Run<CCorpTaxSectionInvestmentIncome>([](CTAPReportData& d) {
        d.investmentIncome->lines = {{"Interest", 400}};
        d.investmentIncome->total = 400;
    });
    EXPECT_FALSE(Printed());
}

TEST_F(IncomeNotesTest, IncomeTaxedAtSourceStandsInTheOuterColumnAlone) {
    // An empty expected list stands for a note that must not print at all; such a case is checked
    // by Printed() alone and skips the table, which there would be nothing to read from.
    struct Case {
        const char* name;
        std::vector<IncomeLine> lines;
        double total;
        Lines expected;  // empty: nothing printed
    };
    const Case cases[] = {
        {"one line straight in the outer column", {{"Debenture interest", 1000}}, 1000, {"Debenture interest||1,000"}},
        {"two lines inner, a rule, the total and a double rule",
         {{"Debenture interest", 1000}, {"Patent royalty", 250}},
         1250,
         {"Debenture interest|1,000|", "Patent royalty|250|", "|-|", "||1,250", "||="}},
        {"lines cancelling out: nothing at all", {{"Debenture interest", 1000}, {"Reversal", -1000}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run<CCorpTaxSectionUnfrankedIncome>([&c](CTAPReportData& d) {
            d.unfrankedIncome->lines = c.lines;
            d.unfrankedIncome->total = c.total;
        });
        if (c.expected.empty()) {
            EXPECT_FALSE(Printed());
            continue;
        }
        ASSERT_TRUE(Printed());
        EXPECT_EQ(RowTexts(), c.expected);
        EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Income From Which Income Tax Has Been Deducted");
        EXPECT_EQ(HeadingsOf(*section_), Lines{"1 INCOME FROM WHICH INCOME TAX HAS BEEN DEDUCTED"});
        EXPECT_EQ(Headings(), "|£|£");
        EXPECT_EQ(SummaryNote("Taxed Income"), "1");
        // The first line's amount moves with the number of lines: with one line it goes straight
        // to the outer column 2, with several it stands in column 1 and only the total (1,000 +
        // 250 = 1,250) reaches column 2. The total is row 3, after two lines and a rule.
        EXPECT_EQ(LayoutOf(CellValue(RowAt(0), c.lines.size() > 1 ? 1 : 2)), kA);
        if (c.lines.size() > 1) {
            EXPECT_EQ(LayoutOf(CellValue(RowAt(3), 2)), kZ);
        }
    }
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressLoanRelationships(true, true); });
    Run<CCorpTaxSectionUnfrankedIncome>([](CTAPReportData& d) {
        d.unfrankedIncome->lines = {{"Debenture interest", 1000}};
        d.unfrankedIncome->total = 1000;
    });
    EXPECT_FALSE(Printed()) << "the note goes with the loan relationships";
}

// ---- Intra-group income ---------------------------------------------------------------------------------------------

TEST_F(IncomeNotesTest, IntraGroupIncomeIsOneRowInTheLastColumn) {
    // The row has a caption and four amount columns, and the figure stands in the last, hence the
    // run of empty cells in the expected text and the column index 4 used below.
    Run<CCorpTaxSectionIntraGroupIncome>([](CTAPReportData& d) { d.intraGroupIncome->intra_group_income = 2500; });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(RowTexts(), Lines{"Intra-Group Income||||2,500"});
    EXPECT_EQ(Headings(), "||||") << "no column has a heading";
    EXPECT_EQ(HeadingsOf(*section_), Lines{"1 INTRA-GROUP INCOME"});
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Inta-Group Income");
    EXPECT_EQ(SummaryNote("Intra-Group Income"), "1");

    // Only zero keeps the note away. A negative figure prints in brackets, so a test for "greater
    // than zero" in the section would break this case.
    Run<CCorpTaxSectionIntraGroupIncome>([](CTAPReportData& d) { d.intraGroupIncome->intra_group_income = -300; });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(RowTexts(), Lines{"Intra-Group Income||||(300)"});
    EXPECT_TRUE(CellValue(RowAt(0), 4)->GetTags().empty());

    // Passing nullptr sets no figures, so the intra-group income stays at nothing. The missing
    // title shows that the number is taken only once the note is known to print.
    Run<CCorpTaxSectionIntraGroupIncome>(nullptr);
    EXPECT_FALSE(Printed());
    EXPECT_TRUE(section_->GetSectionTitle().empty()) << "no note number is taken for nothing";
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressLoanRelationships(true, true); });
    Run<CCorpTaxSectionIntraGroupIncome>([](CTAPReportData& d) { d.intraGroupIncome->intra_group_income = 2500; });
    EXPECT_FALSE(Printed());
}

// ---- Other income ---------------------------------------------------------------------------------------------------

TEST_F(IncomeNotesTest, OtherIncomeLinesLossesAndNet) {
    // In all cases the net is the posting total less the losses, and its row appears as long as
    // that is not negative: 400 - 0 = 400, -500 - (-500) = 0 and 400 - 100 = 300 print a net,
    // while 400 - 600 and 0 - 250 do not. The losses row shows the losses with the sign turned, so
    // 600 prints as (600) and -500 as 500.
    struct Case {
        const char* name;
        std::vector<IncomeLine> lines;
        double otherLosses;
        Lines expected;
    };
    const Case cases[] = {
        {"one line, no losses: no total, the net beside it", {{"Sundry receipts", 400}}, 0,
         {"Sundry receipts|400|", "|=|", "Net Other Income||400", "||="}},
        {"a negative total with no losses entered: the losses are the total turned", {{"Sundry loss", -500}}, -500,
         {"Sundry loss|(500)|", "Other Losses|500|", "|=|", "Net Other Income||0", "||="}},
        {"losses above the total: no net income", {{"Sundry receipts", 400}}, 600,
         {"Sundry receipts|400|", "Other Losses|(600)|", "|=|"}},
        {"no postings but losses", {}, 250, {"Other Losses|(250)|", "|=|"}},
        {"a line of nothing prints nothing and is not counted", {{"Nothing", 0}, {"Sundry receipts", 400}}, 100,
         {"Sundry receipts|400|", "Other Losses|(100)|", "|=|", "Net Other Income||300", "||="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run<CCorpTaxSectionOtherIncome>([&c](CTAPReportData& d) {
            auto* o = d.otherIncome;
            o->lines = c.lines;
            // The count includes nil lines. In the last case it is 2 although one line prints, and
            // still no total row is expected, so the section has to look at the amounts and not
            // rely on this count for that decision.
            o->posting_count = static_cast<std::int32_t>(c.lines.size());
            o->net_other_income = o->posting_total = 0;
            // The inner assignment adds the line to the running total and the outer one copies the
            // result, so both fields end equal to the sum of the lines, before any losses are
            // taken off.
            for (const IncomeLine& l : c.lines) o->net_other_income = o->posting_total += l.amount;
            o->losses_utilised_against_other_profit = c.otherLosses;
        });
        ASSERT_TRUE(Printed());
        EXPECT_EQ(RowTexts(), c.expected);
        EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Other Income");
        EXPECT_EQ(HeadingsOf(*section_), Lines{"1 OTHER INCOME"});
        EXPECT_EQ(Headings(), "|£|£");
        // Row gives -1 when the label is absent. The cases whose losses exceed the total have no
        // net row and skip the layout check; that the row is rightly absent has already been
        // settled by the comparison of all rows.
        const int net = Row("Net Other Income");
        if (net >= 0) {
            EXPECT_EQ(LayoutOf(CellValue(RowAt(net), 2)), kZ);
        }
    }
    // Nothing posted and no losses: no note.
    Run<CCorpTaxSectionOtherIncome>(nullptr);
    EXPECT_FALSE(Printed());
}

TEST_F(IncomeNotesTest, OtherIncomeTotalIsTaggedUnderTheOldestTaxonomyOnly) {
    // Two lines are used because a single line prints no total row, and it is the total (400 + 100
    // = 500, row 3 after two lines and a rule) that may carry the tag.
    const Figures two = [](CTAPReportData& d) {
        d.otherIncome->lines = {{"Sundry receipts", 400}, {"Rent of a mast", 100}};
        d.otherIncome->posting_count = 2;
        d.otherIncome->net_other_income = d.otherIncome->posting_total = 500;
    };
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "taxonomy 12" : "taxonomy 40");
        // The date decides the taxonomy: the 2014 one leads to 12 and the 2022 one to 40. The
        // assertion that follows stops the test if that mapping changes, as the tag expectations
        // would then be applied to the wrong taxonomy.
        Run<CCorpTaxSectionOtherIncome>(two, older ? Day(2014, 4, 1) : Day(2022, 4, 1));
        ASSERT_EQ(CCorpTaxReportContext::GetTaxonomyId(), older ? 12 : 40);
        ASSERT_TRUE(Printed());
        EXPECT_EQ(RowTexts(), (Lines{"Sundry receipts|400|", "Rent of a mast|100|", "|-|", "|500|", "|=|",
                                     "Net Other Income||500", "||="}));
        const CXBRLDataValue* total = CellValue(RowAt(3), 1);
        EXPECT_EQ(LayoutOf(total), kZ);
        if (older) {
            const CXBRLTag tag = TagOf(total);
            EXPECT_EQ(tag.element, "IncomeWithinScheduleDCaseVI");
            EXPECT_TRUE(tag.flag);
            EXPECT_EQ(tag.context, CompanyPeriod());
            EXPECT_EQ(tag.attributes, Context().MoneyAttributes.get());
        } else {
            EXPECT_TRUE(total->GetTags().empty());
        }
        // The net row shows the same 500 as the total but stays untagged under both taxonomies;
        // under the older one a tag here would repeat the fact the total already carries.
        EXPECT_TRUE(Cell("Net Other Income", 2)->GetTags().empty());
        EXPECT_EQ(SummaryNote("Other Income"), "1");
    }
    // With other losses the summary tags the net other income under the same element: the note's total then goes
    // untagged, so that the document holds one value of the fact; losses above the total leave the summary without
    // the row, and the total is tagged again.
    for (const double losses : {100.0, 600.0}) {
        SCOPED_TRACE(losses);
        Run<CCorpTaxSectionOtherIncome>(
            [&two, losses](CTAPReportData& d) {
                // The losses are set after the shared figures. With 100 the summary's net is 500 -
                // 100 = 400, which would contradict a tagged 500 in the note. With 600 the net
                // would be -100, the summary has no row, and the note's 500 is the one value left
                // to tag.
                two(d);
                d.otherIncome->losses_utilised_against_other_profit = losses;
            },
            Day(2014, 4, 1));
        ASSERT_TRUE(Printed());
        const CXBRLDataValue* total = CellValue(RowAt(3), 1);
        ASSERT_NE(total, nullptr);
        EXPECT_DOUBLE_EQ(total->GetNumericValue(), 500);
        const std::string& document = report_->GetDocument();
        // The whole document is searched for the element name, so a fact written by the summary
        // counts as much as one written by the note. Exactly one hit is required in both cases,
        // whichever of the two places it comes from.
        std::size_t facts = 0;
        for (std::size_t at = document.find("IncomeWithinScheduleDCaseVI"); at != std::string::npos;
             at = document.find("IncomeWithinScheduleDCaseVI", at + 1))
            ++facts;
        EXPECT_EQ(facts, 1u);
        if (losses < 500) {
            EXPECT_TRUE(total->GetTags().empty());
            EXPECT_EQ(SummaryNote("Other Income"), "1");
        } else {
            EXPECT_EQ(TagOf(total).element, "IncomeWithinScheduleDCaseVI");
            EXPECT_EQ(SummaryNote("Other Income"), "<no row>");
        }
    }
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressOtherIncome(true, true); });
    Run<CCorpTaxSectionOtherIncome>(two);
    EXPECT_FALSE(Printed());
}

// ---- Overseas income ------------------------------------------------------------------------------------------------

OverseasIncomeRow Source(const std::string& name, double profit, double lossBroughtForward) {
    // As the calculator lays a trade or property business out.
    OverseasIncomeRow r;
    r.name = name;
    // A result of exactly zero is captioned "Profit", but no such row prints for it: the idle
    // branch shows just its name.
    r.captions[0] = profit < 0 ? "Loss" : "Profit";
    r.amounts[0] = profit;
    r.captions[1] = "Loss b/f";
    // Losses brought forward are given as a positive number and stored negative, so that they
    // print in brackets. Without any, the value is minus zero, which compares equal to zero, and
    // the French branch accordingly has no "Loss b/f" row.
    r.amounts[1] = -lossBroughtForward;
    // The third amount exists only when something is left to carry forward. The Irish branch with
    // 1,000 profit and 1,500 brought forward gets 1,000 - 1,500 = -500, while a profit that equals
    // the loss exactly gets no carry-forward.
    if (profit - lossBroughtForward < 0) {
        r.captions[2] = "Loss c/f";
        r.amounts[2] = profit - lossBroughtForward;
    }
    // A source's total is never below zero, so a loss in one source does not reduce the income of
    // another. The Irish branch contributes 0, not -500, to the note's total.
    r.source_total = profit - lossBroughtForward > 0 ? profit - lossBroughtForward : 0;
    return r;
}
// A dividend, interest or patent item has no captions and a single amount that is also its total.
// Its name and figure share one row, with the figure in the second column, where the trades and
// properties put their own totals.
OverseasIncomeRow Item(const std::string& name, double amount) {
    OverseasIncomeRow r;
    r.name = name;
    r.amounts[0] = amount;
    r.source_total = amount;
    return r;
}

TEST_F(IncomeNotesTest, OverseasIncomeBySourceWithItsTags) {
    Run<CCorpTaxSectionOverseasIncome>([](CTAPReportData& d) {
        auto* o = d.overseasIncome;
        // The three trades cover a plain profit, a profit swallowed by losses, and no activity.
        // Only the first yields a rule and a total in the second column; the second ends with its
        // carried-forward loss and the third prints its name alone.
        o->trades = {Source("French branch", 4000, 0), Source("Irish branch", 1000, 1500), Source("Idle branch", 0, 0)};
        o->dividends = {Item("Dutch BV", 700), Item("Nothing declared", 0)};
        o->interest_and_patents = {Item("German patent", 300)};
        o->property = {Source("Spanish villa", 2000, 500)};
        // The total takes 4,000 from the French branch, nothing from the Irish one, 700 and 300
        // from the items, and 2,000 - 500 = 1,500 from the villa: 6,500 in the third column.
        o->total = 4000 + 700 + 300 + 1500;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Overseas Income");
    EXPECT_EQ(HeadingsOf(*section_), Lines{"1 OVERSEAS INCOME"});
    EXPECT_EQ(Headings(), "|£|£|£");
    EXPECT_EQ(RowTexts(), (Lines{"French branch|||", "Profit|4,000||", "|-||", "||4,000|",
                                 "Irish branch|||", "Profit|1,000||", "Loss b/f|(1,500)||", "Loss c/f|(500)||",
                                 "Idle branch|||",
                                 "Dutch BV||700|",
                                 "German patent||300|",
                                 "Spanish villa|||", "Profit|2,000||", "Loss b/f|(500)||", "|-||", "||1,500|",
                                 "||-|", "|||6,500", "|||="}));
    // Tags: the property business's profit and the dividend, in the CTAP's company period; nothing else.
    const CXBRLTag property = TagOf(CellValue(RowAt(12), 1));
    // The tag sits on the villa's 2,000, the profit before losses brought forward, and not on the
    // 1,500 that remains after them. Row 12 is the "Profit" row under the villa's name.
    EXPECT_EQ(property.element, "NetOverseasPropertyBusinessProfits");
    EXPECT_EQ(property.context, CompanyPeriod());
    EXPECT_FALSE(property.flag);
    const CXBRLTag dividend = TagOf(Cell("Dutch BV", 2));
    EXPECT_EQ(dividend.element, "OverseasIncomeDividendIncomeGross");
    EXPECT_EQ(dividend.attributes, Context().MoneyAttributes.get());
    EXPECT_TRUE(CellValue(RowAt(1), 1)->GetTags().empty()) << "a trade's profit is not tagged";
    EXPECT_TRUE(Cell("German patent", 2)->GetTags().empty());
    EXPECT_TRUE(CellValue(RowAt(17), 3)->GetTags().empty());
    EXPECT_EQ(Row("Nothing declared"), -1) << "a nil dividend prints nothing, not even its name";
    EXPECT_EQ(SummaryNote("Overseas Income"), "1");
}

// One concept is one fact of the period: with two dividends and two property businesses the rows stay untagged and
// each concept's sum, as printed, is tagged once out of sight (HMRC refuses two facts of different values).
TEST_F(IncomeNotesTest, OverseasIncomeWithSeveralRowsOfAConceptTagsItsSumOnce) {
    Run<CCorpTaxSectionOverseasIncome>([](CTAPReportData& d) {
        auto* o = d.overseasIncome;
        // The pence matter: each dividend is rounded when printed, 700.4 to 700 and 299.6 to 300,
        // and the hidden fact must agree with what the reader can add up from the rows.
        o->dividends = {Item("Dutch BV", 700.4), Item("Danish A/S", 299.6)};
        // The French flat's loss leaves the note's total at 1,500, since a source's total stops at
        // zero, but it does lower the tagged profit. The fact sums the years' results before
        // losses brought forward: 2,000 - 300 = 1,700, not 1,500.
        o->property = {Source("Spanish villa", 2000, 500), Source("French flat", -300, 0)};
        o->total = 700.4 + 299.6 + 1500;
    });
    ASSERT_TRUE(Printed());
    EXPECT_TRUE(Cell("Dutch BV", 2)->GetTags().empty());
    EXPECT_TRUE(Cell("Danish A/S", 2)->GetTags().empty());
    // The scan covers each amount column of each row, so a tag left on any visible cell is found,
    // wherever the rows happen to fall. Cells without a value give null and are passed over.
    for (int row = 0; row < static_cast<int>(Table().GetRows().size()); ++row)
        for (int col = 1; col <= 3; ++col)
            if (const CXBRLDataValue* v = CellValue(RowAt(row), col); v != nullptr)
                EXPECT_TRUE(v->GetTags().empty()) << "row " << row << " column " << col;
    // Only hidden tags in the company's period are collected, so a sum tagged in another context
    // does not count. An element that is missing reads as an empty string from the map and fails
    // the comparison below.
    std::map<std::string, std::string> hidden;
    for (const CXBRLHiddenTag& h : Context().GetHiddenTags())
        if (h.tag.context == CompanyPeriod()) hidden[h.tag.element] = h.value;
    // 700 + 300 as the rows print them; 2,000 - 300 for the two businesses' profit and loss.
    EXPECT_EQ(hidden["OverseasIncomeDividendIncomeGross"], "1000");
    EXPECT_EQ(hidden["NetOverseasPropertyBusinessProfits"], "1700");
}

TEST_F(IncomeNotesTest, OverseasIncomeNeedsSourcesAndTheOption) {
    const Figures loss = [](CTAPReportData& d) {
        // The loss of 800 with nothing brought forward gives a "Loss" row and an equal "Loss c/f"
        // row. As the source's total is 0, neither a rule nor a total follows, and the summary has
        // no overseas row although the note itself prints.
        d.overseasIncome->property = {Source("Spanish villa", -800, 0)};
        d.overseasIncome->total = 0;
    };
    Run<CCorpTaxSectionOverseasIncome>(loss);
    ASSERT_TRUE(Printed()) << "a source without income still prints";
    EXPECT_EQ(RowTexts(), (Lines{"Spanish villa|||", "Loss|(800)||", "Loss c/f|(800)||"}));
    const CXBRLTag tag = TagOf(CellValue(RowAt(1), 1));
    EXPECT_EQ(tag.element, "NetOverseasPropertyBusinessProfits") << "a loss is tagged too, with its sign";
    EXPECT_EQ(SummaryNote("Overseas Income"), "<no row>");

    Run<CCorpTaxSectionOverseasIncome>(nullptr);
    EXPECT_FALSE(Printed());
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressOverseasIncome(true, true); });
    Run<CCorpTaxSectionOverseasIncome>([](CTAPReportData& d) {
        d.overseasIncome->dividends = {Item("Dutch BV", 700)};
        d.overseasIncome->total = 700;
    });
    EXPECT_FALSE(Printed());
}

// ---- Income from UK land and buildings ------------------------------------------------------------------------------

const Figures kRentAndRepairs = [](CTAPReportData& d) {
    // Rent of 12,000 less repairs of 2,000 and allowances of 1,000 gives 9,000. The clamped and
    // the unclamped net income are equal because the result is positive. Several tests start from
    // these figures, so a change here alters their expected rows as well.
    auto* c = d.landBuildingsIncome;
    c->rent_receivable = 12000;
    c->income_and_charges_subtotal = 12000;
    c->expense_lines = {{"Repairs", 2000}};
    c->capital_allowances = 1000;
    c->total_deductions = 3000;
    c->net_income = c->net_income_unclamped = 9000;
    c->has_figures = 1;
};

TEST_F(IncomeNotesTest, LandAndBuildingsIncomeIsTaggedInThePropertyPeriodUnderEitherTaxonomy) {
    for (const long date : {Day(2014, 4, 1), Day(2022, 4, 1)}) {
        Run<CCorpTaxSectionLandBuildingsIncome>(
            [](CTAPReportData& d) {
                kRentAndRepairs(d);
                // The charge is income, so it raises the subtotal to 12,500, and 12,500 - 3,000 =
                // 9,500. It is added because the balancing charges row carries a tag of its own,
                // which must be in the property period just like the result's.
                d.landBuildingsIncome->balancing_charges = 500;
                d.landBuildingsIncome->income_and_charges_subtotal = 12500;
                d.landBuildingsIncome->net_income = 9500;
            },
            date);
        SCOPED_TRACE(CCorpTaxReportContext::GetTaxonomyId());
        ASSERT_TRUE(Printed());
        for (const char* label : {"Balancing Charges", "Income from UK land and buildings"}) {
            // The two labels stand in different columns: the charges among the income in column 2,
            // the result in column 3. The first letter of the label is enough to tell them apart.
            const CXBRLDataValue* v = Cell(label, label[0] == 'B' ? 2 : 3);
            EXPECT_EQ(TagOf(v).context, PropertyPeriod()) << label;
            EXPECT_EQ(TagOf(v).attributes, Context().MoneyAttributes.get()) << label;
        }
        EXPECT_EQ(SummaryNote("UK Land and Buildings"), "1");
    }
}

TEST_F(IncomeNotesTest, LandAndBuildingsIncomeWithExpensesAndAllowances) {
    Run<CCorpTaxSectionLandBuildingsIncome>(kRentAndRepairs);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Income from UK Land and Buildings");
    EXPECT_EQ(HeadingsOf(*section_), Lines{"1 INCOME FROM UK LAND AND BUILDINGS"});
    EXPECT_EQ(Headings(), "|£|£|£");
    EXPECT_EQ(RowTexts(), (Lines{"Rent receivable||12,000|", "|||", "Less:|||", "Repairs|2,000||",
                                 "Capital allowances|1,000||", "|-||", "||3,000|", "||-|",
                                 "Income from UK land and buildings|||9,000", "|||="}));
    const CXBRLDataValue* result = Cell("Income from UK land and buildings", 3);
    EXPECT_EQ(LayoutOf(result), kZ);
    const CXBRLTag tag = TagOf(result);
    EXPECT_EQ(tag.element, "AdjustedProfitForThePeriod");
    EXPECT_EQ(tag.context, PropertyPeriod());
    // The property business has a context of its own for the same CTAP. Should both helpers ever
    // return one context, the check above would prove nothing, so the difference is asserted as
    // well.
    EXPECT_NE(tag.context, CompanyPeriod());
    EXPECT_FALSE(tag.flag);
    // With an expense line the deductions stand in column 1, and their total of 2,000 + 1,000 =
    // 3,000 is carried to column 2 in row 6, after the blank row and "Less:".
    EXPECT_TRUE(CellValue(RowAt(6), 2)->GetTags().empty()) << "the deductions' total is untagged";
    EXPECT_EQ(SummaryNote("UK Land and Buildings"), "1");

    // A UK property business: its property income is the trade's note.
    g_CTaxCurrency.subtype = 1;
    Run<CCorpTaxSectionLandBuildingsIncome>(kRentAndRepairs);
    EXPECT_FALSE(Printed());
    // The subtype has to go back to 0 before the option is tried; otherwise the note would be
    // missing for the first reason and the option would go untested.
    g_CTaxCurrency.subtype = 0;
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressPropertyIncome(true, true); });
    Run<CCorpTaxSectionLandBuildingsIncome>(kRentAndRepairs);
    EXPECT_FALSE(Printed());
}

TEST_F(IncomeNotesTest, LandAndBuildingsRentSplitOverTrades) {
    // The trades are stored before any Run because the rent rows take their names from the
    // client's trades: 1 is "Shop" and 2 is "Flats". The 99 used in the last case is left out on
    // purpose.
    for (long id : {1, 2})
        ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                               CMultipleTrade(id, id == 1 ? "Shop" : "Flats", Day(2015, 1, 1), 0)));
    // The split maps a trade's id to its share of the 12,000 rent, and the plain rent row makes up
    // the difference: 12,000 - 11,000 = 1,000, or 12,000 - 13,000 = -1,000. As the map is ordered
    // by id, the shop comes first even in the case that lists trade 2 first.
    struct Case {
        const char* name;
        std::map<long, double> split;
        Lines expected;
    };
    const Case cases[] = {
        {"the trades' shares fall short: the rest on a plain rent row",
         {{1, 7000}, {2, 4000}},
         {"Shop Rent receivable|7,000||", "Flats Rent receivable|4,000||", "Rent receivable|1,000||", "||12,000|"}},
        {"the trades' shares exceed the rent: the excess taken off",
         {{1, 8000}, {2, 5000}},
         {"Shop Rent receivable|8,000||", "Flats Rent receivable|5,000||", "Rent receivable|(1,000)||", "||12,000|"}},
        {"the shares make the whole rent: no plain rent row",
         {{2, 5000}, {1, 7000}},
         {"Shop Rent receivable|7,000||", "Flats Rent receivable|5,000||", "||12,000|"}},
        {"a trade the client does not have: the label alone",
         {{1, 7000}, {99, 5000}},
         {"Shop Rent receivable|7,000||", "Rent receivable|5,000||", "||12,000|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run<CCorpTaxSectionLandBuildingsIncome>([&c](CTAPReportData& d) {
            auto* l = d.landBuildingsIncome;
            l->rent_receivable = l->income_and_charges_subtotal = 12000;
            l->allocated_rent = c.split;
            l->net_income = l->net_income_unclamped = 12000;
            l->has_figures = 1;
        });
        ASSERT_TRUE(Printed());
        Lines expected = c.expected;
        // The closing rows are the same in every case, since the split changes only how the rent
        // is shown and not its amount. They are appended here to keep the cases down to what
        // differs.
        expected.insert(expected.end(), {"Income from UK land and buildings|||12,000", "|||="});
        EXPECT_EQ(RowTexts(), expected);
        // The column of the split adds up to the rent.
        double column1 = 0;
        // The rows are summed from the printed values themselves, so the adjusting row has to be
        // right in amount and sign. The 12,000 in column 2 is not included.
        for (const auto& row : Table().GetRows())
            for (const CXBRLDataValue* v : row->ValuesIn(1)) column1 += v->GetNumericValue();
        EXPECT_DOUBLE_EQ(column1, 12000);
    }
}

TEST_F(IncomeNotesTest, LandAndBuildingsChargesAllowancesAndALoss) {
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(3, "Shop", Day(2015, 1, 1), 0)));
    Run<CCorpTaxSectionLandBuildingsIncome>([](CTAPReportData& d) {
        // Income and charges come to 5,000 + 400 + 100 + 50 + 25 = 5,575 and deductions to 1,500 +
        // 3,000 + 1,000 + 600 + 200 + 75 = 6,375. The difference is -800, kept in the unclamped
        // field, while net_income stops at 0. The note shows both: the loss in column 2 and the
        // nil income in column 3.
        auto* c = d.landBuildingsIncome;
        c->rent_receivable = 5000;
        c->balancing_charges = 400;
        c->business_premises_renovation_charges = 100;
        c->enterprise_zones_charges = 50;
        c->zero_emission_goods_vehicles_charges = 25;
        c->income_and_charges_subtotal = 5575;
        c->land_remediation_enhanced_expenditure = 1500;
        // The adjustment names the trade by its id, and trade 3 was stored above as "Shop". That
        // puts the name in front of the row's label; the later test without such an entry expects
        // the bare label.
        c->land_remediation_adjustment = {{3, 1500}};
        c->annual_investment_allowance = 3000;
        c->capital_allowances = 1000;
        c->business_premises_renovation_allowance = 600;
        c->enterprise_zones_allowance = 200;
        c->zero_emission_goods_vehicles_allowance = 75;
        c->total_deductions = 6375;
        c->net_income_unclamped = -800;
        c->net_income = 0;
        c->has_figures = 1;
    });
    ASSERT_TRUE(Printed());
    // Without expense lines the deductions go straight to the second column.
    EXPECT_EQ(RowTexts(), (Lines{"Rent receivable||5,000|", "Balancing Charges||400|",
                                 "Business Premises Renovation Charges||100|", "Enterprise Zones||50|",
                                 "Zero Emissions Goods Vehicles||25|", "|||", "Less:|||",
                                 "Shop Land remediation enhanced expenditure||1,500|",
                                 "Annual Investment Allowance||3,000|", "Capital allowances||1,000|",
                                 "Business Premises Renovation Allowance||600|", "Enterprise Zones||200|",
                                 "Zero Emissions Goods Vehicles||75|", "||-|", "||6,375|", "||-|",
                                 "Property losses||(800)|", "||=|", "Income from UK land and buildings|||0", "|||="}));
    const CXBRLTag charges = TagOf(Cell("Balancing Charges", 2));
    EXPECT_EQ(charges.element, "TotalBalancingCharges");
    EXPECT_EQ(charges.context, PropertyPeriod());
    EXPECT_TRUE(Cell("Property losses", 2)->GetTags().empty());
    EXPECT_EQ(TagOf(Cell("Income from UK land and buildings", 3)).element, "AdjustedProfitForThePeriod")
        << "a nil result is still tagged";
}

TEST_F(IncomeNotesTest, LandAndBuildingsWithoutDeductionsOrFigures) {
    Run<CCorpTaxSectionLandBuildingsIncome>([](CTAPReportData& d) {
        auto* c = d.landBuildingsIncome;
        // With nothing to deduct, the rent goes directly to the result, and the blank row,
        // "Less:", the rules and the total of deductions all have to stay away.
        c->rent_receivable = c->income_and_charges_subtotal = 6000;
        c->land_remediation_enhanced_expenditure = 0;
        c->net_income = c->net_income_unclamped = 6000;
        c->has_figures = 1;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(RowTexts(), (Lines{"Rent receivable||6,000|", "Income from UK land and buildings|||6,000", "|||="}))
        << "no deductions: neither \"Less:\" nor the rules nor a loss";

    // Land remediation alone, with the show-result flag down: the deductions without a result.
    Run<CCorpTaxSectionLandBuildingsIncome>([](CTAPReportData& d) {
        // The note prints even with has_figures at 0, because there is a deduction to show; the
        // flag holds back only the final income row and its double rule. No income against 700 of
        // deductions gives the loss of (700), although the net fields are not set here.
        auto* c = d.landBuildingsIncome;
        c->land_remediation_enhanced_expenditure = c->total_deductions = 700;
        c->has_figures = 0;
    });
    ASSERT_TRUE(Printed());
    EXPECT_EQ(RowTexts(), (Lines{"|||", "Less:|||", "Land remediation enhanced expenditure||700|", "||-|", "||700|",
                                 "||-|", "Property losses||(700)|", "||=|"}));

    Run<CCorpTaxSectionLandBuildingsIncome>(nullptr);
    EXPECT_FALSE(Printed());
}

// ---- The notes together ---------------------------------------------------------------------------------------------

TEST_F(IncomeNotesTest, TheSummaryIncomeRowsPointAtTheNotesInTheirOrder) {
    // Run deals with one note, so the report is put together by hand here. The order of the
    // AddSubSection calls is what the test is about: it fixes the numbers 1 to 7. The summary is
    // added first, before the notes it has to refer to.
    report_ = std::make_unique<SectionsReport>(
        &g_CTaxCurrency, Day(2020, 4, 1), 0, [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
            const CCTAPEnumerationSupport c(ctap);
            summary_ = new CCorpTaxSectionSummary(c);
            r.AddSubSection(contents, summary_);
            r.AddSubSection(contents, new CCorpTaxSectionProfitGain(c));
            r.AddSubSection(contents, new CCorpTaxSectionInvestmentIncome(c));
            r.AddSubSection(contents, new CCorpTaxSectionIntraGroupIncome(c));
            r.AddSubSection(contents, new CCorpTaxSectionLandBuildingsIncome(c));
            r.AddSubSection(contents, new CCorpTaxSectionOverseasIncome(c));
            r.AddSubSection(contents, new CCorpTaxSectionUnfrankedIncome(c));
            r.AddSubSection(contents, new CCorpTaxSectionOtherIncome(c));
        });
    // The figures must be in place before Process runs. Every note gets enough to print, because
    // one missing note would shift the numbers of those after it.
    report_->setUp = [](CTAPReportData& d, CTAPNo) {
        d.profitGain->lines = {{"Bank interest", 500}};
        d.profitGain->profit = 500;
        d.investmentIncome->lines = {{"Interest <Bank> & co", 600}, {"Interest", 400}};
        d.investmentIncome->total = 1000;
        d.intraGroupIncome->intra_group_income = 250;
        kRentAndRepairs(d);
        d.overseasIncome->dividends = {Item("Dutch BV", 700)};
        d.overseasIncome->total = 700;
        d.unfrankedIncome->lines = {{"Debenture interest", 1000}};
        d.unfrankedIncome->total = 1000;
        d.otherIncome->lines = {{"Sundry receipts", 300}};
        d.otherIncome->posting_count = 1;
        d.otherIncome->net_other_income = d.otherIncome->posting_total = 300;
    };
    ASSERT_TRUE(report_->Process(nullptr));
    const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    // The numbers follow the order in which the notes were added above. The labels are the
    // summary's own and differ from some note titles: "Taxed Income" is the row of the note on
    // income from which tax has been deducted.
    const struct {
        const char* label;
        const char* note;
    } rows[] = {
        {"Non-trading loan relationships", "1"}, {"Investment Income", "2"}, {"Intra-Group Income", "3"},
        {"UK Land and Buildings", "4"},          {"Overseas Income", "5"},   {"Taxed Income", "6"},
        {"Other Income", "7"},
    };
    const CXBRLTable& t = *TablesOf(*summary_).at(0);
    for (const auto& r : rows) {
        const int at = FindRow(t, r.label, report_->GetContext());
        // This has to stop the test and not merely record a failure: a missing row is -1, which
        // turns into a huge index when converted to an unsigned type below.
        ASSERT_GE(at, 0) << r.label;
        EXPECT_EQ(CellText(*t.GetRows().at(static_cast<std::size_t>(at)), 1, report_->GetContext()), r.note) << r.label;
    }
    // The document carries the notes' facts and keeps the user's text as written.
    const std::string& document = report_->GetDocument();
    EXPECT_NE(document.find("OverseasIncomeDividendIncomeGross"), std::string::npos);
    EXPECT_NE(document.find("AdjustedProfitForThePeriod"), std::string::npos);
    // The user's text must be escaped exactly once in the markup. The next check makes sure that
    // the raw form appears nowhere else, where it would be read as an element.
    EXPECT_NE(document.find("Interest &lt;Bank&gt; &amp; co"), std::string::npos);
    EXPECT_EQ(document.find("Interest <Bank>"), std::string::npos);
}

// A period of two CTAPs: each CTAP's notes have their own numbers and keys, its summary points at its own, and the
// land and buildings income of the second is tagged in the second CTAP's property period.
class IncomeNotesTwoCTAPsTest : public NoteSectionTest {
protected:
    // This fixture stands beside the one-year one instead of deriving from it, because the data
    // loaded has to span two CTAPs from the start.
    void SetUp() override {
        NoteSectionTest::SetUp();
        LoadTwoCTAPs();
    }
    void TearDown() override {
        report_.reset();
        NoteSectionTest::TearDown();
    }
};

TEST_F(IncomeNotesTwoCTAPsTest, EachCTAPOfAPeriodHasItsOwnNotes) {
    // The section callback runs once for each CTAP, so the sections are kept by CTAP number to be
    // examined after processing.
    std::map<CTAPNo, CXBRLSection*> summaries, investment, land;
    report_ = std::make_unique<SectionsReport>(
        &g_CTaxCurrency, Day(2022, 1, 1), 0, [&](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
            const CCTAPEnumerationSupport c(ctap);
            // The assignment stores the pointer under its CTAP and at the same time passes it on
            // to the report, so the map and the report refer to the same section object.
            r.AddSubSection(contents, summaries[ctap] = new CCorpTaxSectionSummary(c));
            r.AddSubSection(contents, investment[ctap] = new CCorpTaxSectionInvestmentIncome(c));
            r.AddSubSection(contents, land[ctap] = new CCorpTaxSectionLandBuildingsIncome(c));
        });
    report_->setUp = [](CTAPReportData& d, CTAPNo ctap) {
        // The first CTAP has investment income only, the second land and buildings income as well.
        d.investmentIncome->lines = {{"Interest", ctap == CTAPNo_1 ? 800.0 : 200.0}};
        d.investmentIncome->total = ctap == CTAPNo_1 ? 800.0 : 200.0;
        // Only the second CTAP gets property income. The first one's land section is still added
        // but prints nothing, which shows that an empty note takes no number in the midst of the
        // sequence.
        if (ctap == CTAPNo_2) kRentAndRepairs(d);
    };
    ASSERT_TRUE(report_->Process(nullptr));
    const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
    EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    // Checked before the maps are read with [], since that operator would insert a null section
    // for a CTAP that was not visited and the calls below would go through it.
    ASSERT_EQ(summaries.size(), 2u);
    const CXBRLReportContext* ctx = report_->GetContext();
    EXPECT_EQ(investment[CTAPNo_1]->GetSectionTitle(), "Note 1 - Investment Income");
    // Numbering runs on through the period and does not restart with each CTAP: investment income
    // is 1 and 2, and the second CTAP's land and buildings note is 3.
    EXPECT_EQ(investment[CTAPNo_2]->GetSectionTitle(), "Note 2 - Investment Income");
    EXPECT_TRUE(TablesOf(*land[CTAPNo_1]).empty());
    EXPECT_EQ(land[CTAPNo_2]->GetSectionTitle(), "Note 3 - Income from UK Land and Buildings");
    // The key contains the CTAP, so two notes of the same kind can be registered side by side.
    // This is how each summary finds its own CTAP's number.
    EXPECT_EQ(ctx->FindNote(MakeCTAPNoteKey(CTAPNo_2, "LandBuildingsIncome")), "3");
    // Does for a chosen CTAP's summary what the tests above get from SummaryNote: the text of the
    // note column, or "<no row>" when the summary leaves the income out.
    const auto note = [&](CTAPNo ctap, const char* label) {
        const CXBRLTable& t = *TablesOf(*summaries[ctap]).at(0);
        const int at = FindRow(t, label, ctx);
        return at < 0 ? std::string("<no row>") : CellText(*t.GetRows().at(static_cast<std::size_t>(at)), 1, ctx);
    };
    EXPECT_EQ(note(CTAPNo_1, "Investment Income"), "1");
    EXPECT_EQ(note(CTAPNo_2, "Investment Income"), "2");
    EXPECT_EQ(note(CTAPNo_1, "UK Land and Buildings"), "<no row>");
    EXPECT_EQ(note(CTAPNo_2, "UK Land and Buildings"), "3");
    const CXBRLTable& table = *TablesOf(*land[CTAPNo_2]).at(0);
    const int result = FindRow(table, "Income from UK land and buildings", ctx);
    ASSERT_GE(result, 0);
    const CXBRLTag tag = TagOf(CellValue(*table.GetRows().at(static_cast<std::size_t>(result)), 3));
    // The second CTAP's property set must be used, not the first's. As the first CTAP has no
    // property income, its context has no fact from this note, and the two checks together also
    // prove that the sets differ.
    EXPECT_EQ(tag.context, Context().GetUKPropertyContextSet(2)->GetPeriodContext(NoQualifiers));
    EXPECT_NE(tag.context, Context().GetUKPropertyContextSet(1)->GetPeriodContext(NoQualifiers));
}

}  // namespace
