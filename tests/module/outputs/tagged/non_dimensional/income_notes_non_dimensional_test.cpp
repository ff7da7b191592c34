// The income notes of the non-dimensional tagged computation of a 2012 CTAP: loan relationships, investment income,
// income taxed at source, other income, intra-group income, non-trading gains on intangible fixed assets and
// overseas income. Which rows stand, in which column, with which layout and tag, and when a note is left out.
#include "notes_fixture.h"

#include <map>


#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"

namespace {

using namespace notestest;
using ProfitGain = CCorpTaxSectionProfitGainNonDimensional;
using Investment = CCorpTaxSectionInvestmentIncomeNonDimensional;
using Unfranked = CCorpTaxSectionUnfrankedIncomeNonDimensional;
using Other = CCorpTaxSectionOtherIncomeNonDimensional;
using IntraGroup = CCorpTaxSectionIntraGroupIncomeNonDimensional;
using IntangibleGains = CCorpTaxSectionIntangibleFixedAssetsNonTradingGainsNonDimensional;
using Overseas = CCorpTaxSectionOverseasIncomeNonDimensional;

// Checks the income notes by filling the calculators' figures in a callback given to Run and then
// reading the produced note back: its rows as text, its columns, its headings and the tag on a
// chosen cell. The figures are plain inputs, so a test may set a total that its lines do not add
// up to. Figures do not carry over from one Run to the next, while an option set through SetOption
// holds for the Run that follows it. Expected rows join the cells with a bar, and "-" or "="
// standing alone in a cell is a rule.
class IncomeNotesNonDimensionalTest : public NotesNonDimensionalTest {
protected:
    // This override replaces the base set-up, so the base version has to be called by hand, and
    // before LoadYear, which builds on the prepared fixture.
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
};

// Works through a table of cases: each fills in lines and profit, compares the whole note as text
// and then walks the amount column to see that the tag sits on the expected row and on no other.
// The title, heading and column checks after the loop read the note left by the last case.
TEST_F(IncomeNotesNonDimensionalTest, LoanRelationshipsRowsFollowTheLinesAndTheProfit) {
    const char* kTotal = "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsProfitsAndGainsFromNTLR";
    const struct {
        const char* name;
        std::vector<IncomeLine> lines;
        double profit;
        std::vector<std::string> expected;
        // Zero-based row of the table, with rules counted as rows. For "one loss" the rows are the
        // line (0), the single rule (1), the total (2) and the double rule (3), so the total is
        // row 2; a second line moves it to 3.
        int taggedRow;  // -1: nothing tagged
    } cases[] = {
        // One line with a profit: neither rule nor total.
        {"one profit", {{"Bank interest", 500}}, 500, {"Bank interest|500"}, -1},
        // A profit of nil or a loss: the rule and the tagged total in its nil form.
        {"one loss", {{"Loan interest", -300}}, -300, {"Loan interest|(300)", "|-", "|(300)", "|="}, 2},
        {"nil profit", {{"Loan interest", 0}}, 0, {"|-", "|NIL", "|="}, 1},
        // A line of nil prints no row but counts: two lines give the rule even with a profit.
        {"nil line counts", {{"Nothing", 0}, {"Bank interest", 400}}, 400, {"Bank interest|400", "|-"}, -1},
        {"two lines with a loss",
         {{"Bank interest", 100}, {"Loan interest", -350}},
         -250,
         {"Bank interest|100", "Loan interest|(350)", "|-", "|(250)", "|="},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            // Lines and profit are set independently. It is the sign of the profit and the number
            // of lines that decide which rows follow, so a new case has to give both.
            d.profitGain->lines = c.lines;
            d.profitGain->profit = c.profit;
        });
        // Stops the test here if the note is absent, since the checks below read its table.
        ASSERT_TRUE(Printed<ProfitGain>());
        // Taken afresh in each round, because Run has just produced a new note.
        const CXBRLTable& t = TableOf<ProfitGain>();
        EXPECT_EQ(LinesOf<ProfitGain>(), c.expected);
        for (std::size_t r = 0; r < t.GetRows().size(); ++r) {
            const CXBRLDataValue* v = CellAt(t, r, 1);
            // Rows without a value in the amount column and rows holding a rule carry no amount,
            // so they are passed over before the tag is checked.
            if (v == nullptr || v->GetRule() != 0) continue;
            if (static_cast<int>(r) == c.taggedRow) {
                EXPECT_EQ(TagOf(v), InYear(kTotal, Money(), true));
                EXPECT_EQ(v->GetUsingString().GetSpec(), kWholeCurrencyLayout);
            } else {
                // Covers the ordinary lines too, not just the total: with taggedRow at -1 this
                // branch is reached for each amount in the table.
                EXPECT_TRUE(Untagged(v)) << r;
            }
        }
    }
    // The number is looked up rather than written out, so the title and heading checks hold
    // wherever the note falls in the sequence, as long as both show the same number.
    const std::string number = NoteNumber("ProfitsAndGainsFromNonTradingLoanRelationships");
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(Note<ProfitGain>().GetSectionTitle(),
              "Note " + number + " - Profits And Gains From Non-Trading Loan Relationships");
    EXPECT_EQ(HeadingsOf(Note<ProfitGain>()),
              std::vector<std::string>{number + " PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS"});
    EXPECT_EQ(Columns(TableOf<ProfitGain>()), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 4}}));
    EXPECT_EQ(Heading(TableOf<ProfitGain>(), 1), "\xC2\xA3");
}

// The figures follow the sum 800 + 200 = 1,000, less 300 brought back, leaving 700. The deficit is
// held negative and printed in brackets.
TEST_F(IncomeNotesNonDimensionalTest, LoanRelationshipsLossesBroughtBackFromALaterPeriod) {
    Run([](CTAPReportDataNonDimensional& d) {
        d.profitGain->lines = {{"Bank interest", 800}, {"Loan interest", 200}};
        d.profitGain->profit = 700;
        // The subtotal, set-off and total rows each have a switch of their own next to their
        // amount. All three are on here, so the note shows its full form.
        d.profitGain->show_subtotal = 1;
        d.profitGain->subtotal = 1000;
        d.profitGain->has_set_off_line = 1;
        d.profitGain->deficit_brought_back_set_off = -300;
        d.profitGain->show_total_line = 1;
    });
    // The closing 700 has no double rule under it, unlike the total of a loss or a nil profit.
    EXPECT_EQ(LinesOf<ProfitGain>(), (std::vector<std::string>{"Bank interest|800", "Loan interest|200", "|-", "|1,000",
                                                                "Less losses brought back|(300)", "|700"}));
    // The flags decide: without them the rows go even with their amounts.
    Run([](CTAPReportDataNonDimensional& d) {
        // The profit of 700 differs from the single line of 800, yet no total appears: with one
        // line and a profit above nil, the difference alone does not bring the row out.
        d.profitGain->lines = {{"Bank interest", 800}};
        d.profitGain->profit = 700;
        d.profitGain->subtotal = 1000;
        d.profitGain->deficit_brought_back_set_off = -300;
    });
    EXPECT_EQ(LinesOf<ProfitGain>(), (std::vector<std::string>{"Bank interest|800"}));
}

// The concept must be reported once, so the tag moves with the shape of the note: a single line
// carries it itself, and with several lines the total takes it and the lines go untagged.
TEST_F(IncomeNotesNonDimensionalTest, InvestmentIncomeTagsItsOnlyLineOrElseTheTotalInPence) {
    const char* kElement = "AnnuitiesAnnualPaymentsTotal";
    Run([](CTAPReportDataNonDimensional& d) {
        d.investmentIncome->lines = {{"Annuity", 40}};
        d.investmentIncome->total = 40;
    });
    EXPECT_EQ(LinesOf<Investment>(), (std::vector<std::string>{"Annuity|40", "|="}));
    EXPECT_EQ(TagOf(Cell(TableOf<Investment>(), "Annuity", 1)), InYear(kElement, Money(), true));

    Run([](CTAPReportDataNonDimensional& d) {
        // The fraction of 60.5 shows the two layouts apart. The royalty line is rounded to 61
        // while the total keeps its pence as 100.50, so the printed lines add up to 101 and not to
        // the printed total. The nil line gives no row.
        d.investmentIncome->lines = {{"Annuity", 40}, {"Nothing", 0}, {"Royalty", 60.5}};
        d.investmentIncome->total = 100.5;
    });
    const CXBRLTable& t = TableOf<Investment>();
    EXPECT_EQ(LinesOf<Investment>(), (std::vector<std::string>{"Annuity|40", "Royalty|61", "|-", "|100.50", "|="}));
    EXPECT_TRUE(Untagged(Cell(t, "Annuity", 1)));
    EXPECT_TRUE(Untagged(Cell(t, "Royalty", 1)));
    // Row 3 is the total: two lines at 0 and 1, then the rule at 2. It has no caption to search
    // by, hence the access by index.
    const CXBRLDataValue* total = CellAt(t, 3, 1);
    EXPECT_EQ(TagOf(total), InYear(kElement, Money(), true));
    EXPECT_EQ(total->GetUsingString().GetSpec(), kPenceCurrencyLayout);

    // No lines, or the loan relationships switched off: no note and no number.
    Run([](CTAPReportDataNonDimensional& d) { d.investmentIncome->total = 100; });
    // A total of 100 without lines is not enough for this note, whereas the note on income taxed
    // at source goes by its total.
    EXPECT_FALSE(Printed<Investment>());
    EXPECT_EQ(NoteNumber("InvestmentIncome"), "");
}

// The column of a line depends on how many there are. A single line puts its amount straight into
// the outer column with no rule or total; two lines stand in the inner column and their sum, 250 +
// 150 = 400, goes to the outer one.
TEST_F(IncomeNotesNonDimensionalTest, IncomeTaxedAtSourceIsNeverTagged) {
    Run([](CTAPReportDataNonDimensional& d) {
        d.unfrankedIncome->lines = {{"Debenture interest", 250}};
        d.unfrankedIncome->total = 250;
    });
    // One line stands in the second column.
    EXPECT_EQ(LinesOf<Unfranked>(), (std::vector<std::string>{"Debenture interest||250"}));
    EXPECT_EQ(Columns(TableOf<Unfranked>()), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 6}, {10, 6}}));
    Run([](CTAPReportDataNonDimensional& d) {
        d.unfrankedIncome->lines = {{"Debenture interest", 250}, {"Gilt interest", 150}};
        d.unfrankedIncome->total = 400;
    });
    EXPECT_EQ(LinesOf<Unfranked>(),
              (std::vector<std::string>{"Debenture interest|250|", "Gilt interest|150|", "|-|", "||400", "||="}));
    // Goes through both amount columns of all rows, rules included, so a tag on any value in them
    // would fail the test.
    for (const auto& row : TableOf<Unfranked>().GetRows())
        for (int c = 1; c <= 2; ++c)
            for (const CXBRLDataValue* v : row->ValuesIn(c)) EXPECT_TRUE(v->GetTags().empty());
    // A nil total leaves the note out whatever its lines.
    Run([](CTAPReportDataNonDimensional& d) { d.unfrankedIncome->lines = {{"Debenture interest", 250}}; });
    EXPECT_FALSE(Printed<Unfranked>());
}

// The inner column holds the lines, their total and the losses used; the outer one holds the net
// figure. In the second case 300 + 200 = 500, and 500 less 150 of losses gives 350.
TEST_F(IncomeNotesNonDimensionalTest, OtherIncomeWithItsLossesAndNetIncome) {
    const struct {
        const char* name;
        std::vector<IncomeLine> lines;
        // Losses set against the income, given as a positive figure and printed in brackets. It
        // also decides below whether the lines' total is expected to carry a tag.
        double utilised;
        std::vector<std::string> expected;
    } cases[] = {
        // One printed line: no total and no tag.
        {"one line", {{"Sundry income", 300}}, 0, {"Sundry income|300|", "|=|", "Net Other Income||300", "||="}},
        {"two lines and losses",
         {{"Sundry income", 300}, {"Nothing", 0}, {"Commission", 200}},
         150,
         {"Sundry income|300|", "Commission|200|", "|-|", "|500.00|", "Other Losses|(150)|", "|=|",
          "Net Other Income||350", "||="}},
        {"two lines", {{"Sundry income", 300}, {"Commission", 200}}, 0,
         {"Sundry income|300|", "Commission|200|", "|-|", "|500.00|", "|=|", "Net Other Income||500", "||="}},
        // Net other income below nil: no net row.
        {"net loss", {{"Sundry loss", -100}}, 50, {"Sundry loss|(100)|", "Other Losses|(50)|", "|=|"}},
        // No lines but losses used: the note stands.
        {"losses only", {}, 40, {"Other Losses|(40)|", "|=|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&](CTAPReportDataNonDimensional& d) {
            d.otherIncome->lines = c.lines;
            // Counts the nil lines as well: the second case gives 3 although two lines print. The
            // single total row in that case comes from the two printed lines.
            d.otherIncome->posting_count = static_cast<std::int32_t>(c.lines.size());
            double total = 0;
            for (const IncomeLine& l : c.lines) total += l.amount;
            // This is the sum before losses, in spite of the printed caption. The note deducts the
            // losses itself: 500 goes in, 150 is used and "Net Other Income" prints 350.
            d.otherIncome->net_other_income = total;
            d.otherIncome->posting_total = total;
            d.otherIncome->losses_utilised_against_other_profit = c.utilised;
        });
        ASSERT_TRUE(Printed<Other>());
        EXPECT_EQ(LinesOf<Other>(), c.expected);
        const CXBRLTable& t = TableOf<Other>();
        for (std::size_t r = 0; r < t.GetRows().size(); ++r) {
            const CXBRLDataValue* v = CellAt(t, r, 1);
            // Leaves just the total of the lines, which is the one amount in the inner column
            // without a caption. In cases with no such row, like "one line", nothing remains and
            // the tag check is not reached.
            if (v == nullptr || v->GetRule() != 0 || CellText(*t.GetRows()[r], 0, Context()) != "") continue;
            // The lines' total is the concept's fact only while no losses are set against it: with them the
            // summary's net other income is.
            if (c.utilised != 0) EXPECT_TRUE(Untagged(v));
            else EXPECT_EQ(TagOf(v), InYear("OtherIncomeIncomeWithinSchDCaseVI", Money(), true));
        }
    }
    Run([](CTAPReportDataNonDimensional& d) {
        // Both conditions for leaving the note out are needed. With the same count of 0 but losses
        // of 40 used, the "losses only" case above still prints it.
        d.otherIncome->posting_count = 0;
        d.otherIncome->losses_utilised_against_other_profit = 0;
    });
    EXPECT_FALSE(Printed<Other>());
}

// Two notes are filled in one Run, so that the later part can show one option removing the first
// of them and leaving the second.
TEST_F(IncomeNotesNonDimensionalTest, IntraGroupIncomeAndIntangibleGains) {
    Run([](CTAPReportDataNonDimensional& d) {
        d.intraGroupIncome->intra_group_income = 900;
        d.intangibleFixedAssets->non_trading_gain = 75;
    });
    const std::string number = NoteNumber("IntraGroupIncome");
    EXPECT_EQ(Note<IntraGroup>().GetSectionTitle(), "Note " + number + " - Inta-Group Income");
    EXPECT_EQ(HeadingsOf(Note<IntraGroup>()), std::vector<std::string>{number + " INTRA-GROUP INCOME"});
    // The amount stands in the last of four amount columns, and the three before it stay empty,
    // which is why the cell is read at column 4 below.
    EXPECT_EQ(LinesOf<IntraGroup>(), (std::vector<std::string>{"Intra-Group Income||||900"}));
    EXPECT_EQ(Columns(TableOf<IntraGroup>()),
              (std::vector<std::pair<int, unsigned>>{{20, 17}, {6, 2}, {10, 4}, {10, 4}, {10, 4}}));
    for (std::size_t c = 1; c < 5; ++c) EXPECT_EQ(Heading(TableOf<IntraGroup>(), c), "");
    EXPECT_EQ(TagOf(Cell(TableOf<IntraGroup>(), "Intra-Group Income", 4)),
              InYear("IntraGroupIncomeS247Total", Money(), true));

    EXPECT_EQ(LinesOf<IntangibleGains>(), (std::vector<std::string>{"Gains|75"}));
    EXPECT_TRUE(Untagged(Cell(TableOf<IntangibleGains>(), "Gains", 1)));

    // The loan relationships option suppresses intra-group income; no option touches the intangible gains.
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressLoanRelationships);
    // Repeats the figures that printed both notes above and adds a loan relationship line that
    // would print by itself, so the option is the sole reason for what is missing.
    Run([](CTAPReportDataNonDimensional& d) {
        d.intraGroupIncome->intra_group_income = 900;
        d.intangibleFixedAssets->non_trading_gain = 75;
        d.profitGain->lines = {{"Bank interest", 500}};
        d.profitGain->profit = 500;
    });
    EXPECT_FALSE(Printed<IntraGroup>());
    EXPECT_FALSE(Printed<ProfitGain>());
    EXPECT_EQ(NoteNumber("IntraGroupIncome"), "");
    EXPECT_TRUE(Printed<IntangibleGains>());
}

// Uses three amount columns: the parts of a source in the first, its net figure or a plain amount
// in the second and the grand total in the third. Sources come out as trades, dividends, interest
// and patents, then property.
TEST_F(IncomeNotesNonDimensionalTest, OverseasSourcesInTheirOrderWithTheirTags) {
    Run([](CTAPReportDataNonDimensional& d) {
        OverseasIncomeRow trade;
        trade.name = "French branch";
        trade.captions[0] = "Profit";
        trade.amounts[0] = 0;  // every amount nil: the name still prints
        OverseasIncomeRow dividend;
        dividend.name = "Dutch dividend";
        dividend.amounts[0] = 120;
        OverseasIncomeRow nilDividend;
        // With no amounts set this source prints no row at all, unlike the nil trade, whose name
        // remains. It does not count as a second dividend either, since the Dutch one keeps its
        // tag.
        nilDividend.name = "Nil dividend";
        OverseasIncomeRow interest;
        interest.name = "Swiss interest";
        interest.amounts[0] = 30;
        OverseasIncomeRow property;
        property.name = "Spanish villa";
        // Captions and amounts are parallel arrays: entry 0 of one labels entry 0 of the other.
        // Each filled pair becomes a row under the name of the source, and net is the figure
        // carried to the second column.
        property.captions[0] = "Loss";
        property.amounts[0] = -200;
        property.captions[1] = "Loss b/f";
        property.amounts[1] = -50;
        property.captions[2] = "Loss c/f";
        property.amounts[2] = -250;
        property.net = -250;
        d.overseasIncome->trades = {trade};
        d.overseasIncome->dividends = {dividend, nilDividend};
        d.overseasIncome->interest_and_patents = {interest};
        d.overseasIncome->property = {property};
        // Equals the dividend and the interest, 120 + 30; the property loss of 250 is not taken
        // off.
        d.overseasIncome->total = 150;
    });
    const CXBRLTable& t = TableOf<Overseas>();
    EXPECT_EQ(LinesOf<Overseas>(),
              (std::vector<std::string>{"French branch|||", "Dutch dividend||120|", "Swiss interest||30|",
                                        "Spanish villa|||", "Loss|(200)||", "Loss b/f|(50)||", "Loss c/f|(250)||",
                                        "|-||", "||(250)|", "||-|", "|||150", "|||="}));
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{20, 17}, {10, 6}, {10, 6}, {10, 6}}));
    EXPECT_EQ(TagOf(Cell(t, "Dutch dividend", 2)), InYear("OverseasIncomeDividendIncomeTotalGross", Money()));
    EXPECT_TRUE(Untagged(Cell(t, "Swiss interest", 2)));
    // The first amount of a property source takes this tag even when its caption says "Loss"; the
    // entries after it stay untagged.
    EXPECT_EQ(TagOf(Cell(t, "Loss", 1)), InYear("OverseasIncomePropertyBusinessProfitPerAccounts", Money()));
    EXPECT_TRUE(Untagged(Cell(t, "Loss b/f", 1)));
    // Row 8 is the net figure of the property: the name at 3, three parts at 4 to 6 and a rule at
    // 7. Its expected attributes are built from the signed -250, because the amount prints in
    // brackets.
    EXPECT_EQ(TagOf(CellAt(t, 8, 2)),
              InYear("OverseasIncomePropertyBusinessLoss", Report().GetSignedMoneyAttributes(-250)));
    // Row 10 is the grand total, after the net figure at 8 and the rule at 9.
    EXPECT_EQ(TagOf(CellAt(t, 10, 3)), InYear("OverseasIncomeTotalGrossIncome", Money(), true));

    // Two dividends and two property businesses: the rows stay untagged and each concept's sum, as printed, is one
    // unprinted fact of the year (HMRC refuses two facts of different values in one context).
    Run([](CTAPReportDataNonDimensional& d) {
        OverseasIncomeRow dutch, danish, villa, flat;
        dutch.name = "Dutch dividend";
        dutch.amounts[0] = 120;
        danish.name = "Danish dividend";
        danish.amounts[0] = 80;
        villa.name = "Spanish villa";
        villa.captions[0] = "Profit";
        villa.amounts[0] = 500;
        villa.net = 500;
        flat.name = "French flat";
        flat.captions[0] = "Loss";
        flat.amounts[0] = -200;
        flat.net = -200;
        d.overseasIncome->dividends = {dutch, danish};
        d.overseasIncome->property = {villa, flat};
        d.overseasIncome->total = 700;
    });
    const CXBRLTable& several = TableOf<Overseas>();
    EXPECT_TRUE(Untagged(Cell(several, "Dutch dividend", 2)));
    EXPECT_TRUE(Untagged(Cell(several, "Danish dividend", 2)));
    EXPECT_TRUE(Untagged(Cell(several, "Profit", 1)));
    EXPECT_TRUE(Untagged(Cell(several, "Loss", 1)));
    // Keyed by element name, so the checks do not depend on the order of the hidden facts. An
    // element that is absent reads as an empty string and fails its comparison, and a repeated one
    // keeps its last value.
    std::map<std::string, std::string> hidden;
    for (const CXBRLHiddenTag& h : Report().GetHiddenTags()) hidden[h.tag.element] = h.value;
    // The sum of the two dividends, 120 + 80, which is printed nowhere in the note.
    EXPECT_EQ(hidden["OverseasIncomeDividendIncomeTotalGross"], "200");
    EXPECT_EQ(hidden["OverseasIncomePropertyBusinessProfitPerAccounts"], "300");  // 500 - 200
    // Equal to the figure before it because each property here has a single amount that is also
    // its net: 500 - 200 in both sums.
    EXPECT_EQ(hidden["OverseasIncomePropertyBusinessLoss"], "300");

    // A trade source with figures is printed like a property source but never tagged.
    Run([](CTAPReportDataNonDimensional& d) {
        OverseasIncomeRow trade;
        trade.name = "French branch";
        trade.captions[0] = "Profit";
        trade.amounts[0] = 400;
        trade.net = 400;
        d.overseasIncome->trades = {trade};
        d.overseasIncome->total = 400;
    });
    const CXBRLTable& t2 = TableOf<Overseas>();
    // The net 400 is at row 3, after the name, one part and the rule. It repeats the single part
    // because the second column is filled however few parts there are.
    EXPECT_EQ(LinesOf<Overseas>(),
              (std::vector<std::string>{"French branch|||", "Profit|400||", "|-||", "||400|", "||-|", "|||400", "|||="}));
    EXPECT_TRUE(Untagged(Cell(t2, "Profit", 1)));
    EXPECT_TRUE(Untagged(CellAt(t2, 3, 2)));

    // Switched off, or nothing at all: no note.
    Run();
    // The French branch of the previous Run has gone, which shows that figures start afresh. Tests
    // that set just a few fields depend on this.
    EXPECT_FALSE(Printed<Overseas>());
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressOverseasIncome);
    Run([](CTAPReportDataNonDimensional& d) { d.overseasIncome->total = 400; });
    EXPECT_FALSE(Printed<Overseas>());
}

}  // namespace
