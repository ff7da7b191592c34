// The corporation tax summary of the non-dimensional tagged computation over figures put into a 2012 CTAP's
// calculators: the title, the columns, which income rows stand (the heading's rule among them), the profits block
// with its signs, the tax blocks and the amount due or repayable, each with its column, layout and tag.
#include "notes_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"

namespace {

using namespace taggedtest;
using Figures = std::function<void(CTAPReportDataNonDimensional&)>;
using Summary = CCorpTaxSectionSummaryNonDimensional;

// The report of every CTAP of the loaded period with the test's figures in each CTAP's calculators.
using FiguresReport = notestest::NotesReport;

// Drives the summary section from end to end. A test loads a period, hands Run a callback that
// writes figures into the calculators, then reads the finished table by row label. Loading has to
// come first, because Run builds the report from the global g_CTaxCurrency, and the lookup helpers
// need a Run behind them, because they read report_.
class SummaryNonDimensionalTest : public TaggedSectionsTest {
protected:
    // A company of 2012: one CTAP, or a period of fifteen months to 31 December 2012 (two CTAPs).
    void LoadYear() {
        LoadOneCTAP(Day(2012, 1, 1), Day(2012, 12, 31));
        BuildPostingMaster();
    }
    void LoadFifteenMonths() {
        // The shares 0.8 and 0.2 match twelve and three of the fifteen months: the first CTAP runs
        // to 30 September 2012 and the second takes October to December.
        LoadComputationClient(Day(2011, 10, 1), Day(2012, 12, 31), {0.8, 0.2});
        BuildPostingMaster();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
    // Saves the option for the client and period held in g_CTaxCurrency, so a load must come
    // before it, and a Run after it to build a report with the option set. The ASSERT leaves only
    // this helper when it fails; the calling test goes on.
    static void SuppressTradeComputation() {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressTradeComputation(true, true);
        ASSERT_TRUE(options.Save());
    }

    // Processes the report with the figures; the document must pass the taxonomy check.
    void Run(const Figures& figures = nullptr) {
        // The previous report is destroyed before rp_reset and before its successor is built. A
        // test may call Run repeatedly, but rows, values, contexts and attributes taken from the
        // earlier report must not be used afterwards.
        report_.reset();
        rp_reset();
        report_ = std::make_unique<FiguresReport>(&g_CTaxCurrency, figures);
        // A failed ASSERT returns from Run alone, not from the test. The taxonomy check below is
        // an EXPECT, so an invalid document is reported and the test still looks at its rows.
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    // The summary of the n-th CTAP (from 1).
    const Summary& SummaryOf(int n = 1) const {
        // The contents are the report's second section, and the CTAP summaries are read from its
        // subsections in CTAP order. A change in that order shows itself at once: at() throws when
        // the index is out of range, and the cast to a reference throws when the subsection is of
        // another type.
        const CXBRLSection* contents = report_->GetSections().at(1);
        return dynamic_cast<const Summary&>(*contents->GetSubSections().at(static_cast<std::size_t>(n - 1)));
    }
    const CXBRLTable& Table(int n = 1) const { return *TablesOf(SummaryOf(n)).at(0); }
    const CXBRLReportContext* Context() const { return report_->GetContext(); }
    // Each row becomes one string with its five columns parted by bars: label, note, then the
    // three money columns. A rule under the third money column alone therefore reads "||||-", a
    // double one "||||=", and a rule in the second money column "|||-|".
    std::vector<std::string> Lines() const { return RowLines(Table(), Context()); }
    // Gives the row's index from the top of the first CTAP's table, or -1 when the label is not
    // there. A test on another CTAP has to call FindRow with that CTAP's table.
    int Row(const std::string& label) const { return FindRow(Table(), label, Context()); }
    const CXBRLTableRow& RowAt(int i) const { return *Table().GetRows().at(static_cast<std::size_t>(i)); }
    // The value of the labelled row in the column; null when the row or the value is missing.
    const CXBRLDataValue* Cell(const std::string& label, int column) const {
        const int at = Row(label);
        return at < 0 ? nullptr : CellValue(RowAt(at), column);
    }
    // The one tag of the value; an empty tag when it has none or several.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    CCorpTaxReportContextNonDimensional& Report() { return report_->ReportContext(); }
    // Takes the CTAP number from 1, like SummaryOf, and gives the context that the tags of that
    // CTAP's figures are expected to carry.
    const CXBRLContext* Year(int n = 1) { return Report().GetCTAPData(static_cast<CTAPNo>(n)).YearContext; }
    const CXBRLAttributes* Money() { return Report().MoneyAttributes.get(); }
    const CXBRLAttributes* Plus() { return Report().PlusSignAttributes.get(); }
    const CXBRLAttributes* Minus() { return Report().MinusSignAttributes.get(); }
    // Builds the whole tag to compare with TagOf. The context is that of the first CTAP, so this
    // suits tests with a single CTAP. Attributes and context are pointers into the current report,
    // so it must be called after the Run being checked, not before it.
    CXBRLTag Expected(const std::string& element, const CXBRLAttributes* attributes, bool flag) {
        return CXBRLTag{element, attributes, Year(), nullptr, flag};
    }
    // The lines from the first row with the label to the end.
    std::vector<std::string> LinesFrom(const std::string& label) const {
        const auto lines = Lines();
        const int at = Row(label);
        // The row index is used as an index into the lines, which works because RowLines gives one
        // line for each row. A missing label gives an empty list, so callers assert the size
        // before they index.
        return at < 0 ? std::vector<std::string>{} : std::vector<std::string>(lines.begin() + at, lines.end());
    }

    // Null until the first Run, and replaced by each later one.
    std::unique_ptr<FiguresReport> report_;
};

// Column numbers come from the section itself, so the tests follow it if columns move. The label
// has no constant here and is read as column 0.
constexpr int kNote = Summary::kNote;
constexpr int kFirst = Summary::kFirstMoney;
constexpr int kSecond = Summary::kSecondMoney;
constexpr int kThird = Summary::kThirdMoney;

TEST_F(SummaryNonDimensionalTest, TheTitleNamesTheCTAPsPeriodOnlyWhenTheReportHoldsSeveral) {
    LoadYear();
    Run();
    EXPECT_EQ(SummaryOf().GetSectionTitle(), "Corporation Tax Summary");
    EXPECT_EQ(HeadingsOf(SummaryOf()), std::vector<std::string>{"CORPORATION TAX SUMMARY"});
    // The summary registers no note of its own.
    for (const auto& [key, number] : Context()->GetNotes()) EXPECT_EQ(key.find("Summary"), std::string::npos) << key;
    // Width and spacing of each column, from the label through the note to the three money
    // columns, which share one size.
    const std::vector<std::pair<int, unsigned>> columns = {{20, 17}, {6, 10}, {10, 6}, {10, 6}, {10, 6}};
    std::vector<std::pair<int, unsigned>> made;
    for (const auto& c : Table().GetColumns()) made.emplace_back(c->GetWidth(), c->GetSpacing());
    EXPECT_EQ(made, columns);
    const auto& cols = Table().GetColumns();
    EXPECT_EQ(cols[kNote]->GetHeading().at(0)->GetPrintedText(nullptr), "Note");
    // The two bytes are the pound sign in UTF-8.
    for (int c : {kFirst, kSecond, kThird}) EXPECT_EQ(cols[c]->GetHeading().at(0)->GetPrintedText(nullptr), "\xC2\xA3");
}

TEST_F(SummaryNonDimensionalTest, WithTwoCTAPsEachTitleNamesItsCTAPsPeriod) {
    LoadFifteenMonths();
    Run();
    // The period is cut after twelve months, so the first title ends on 30 September 2012 and the
    // second covers the three months left.
    EXPECT_EQ(SummaryOf(1).GetSectionTitle(), "Corporation Tax Summary (for the period from 01/10/2011 to 30/09/2012)");
    EXPECT_EQ(SummaryOf(2).GetSectionTitle(), "Corporation Tax Summary (for the period from 01/10/2012 to 31/12/2012)");
}

TEST_F(SummaryNonDimensionalTest, TheAmountDueOrRepayable) {
    LoadYear();
    const struct {
        double amountDue;
        const char* label;
        // The number held by the cell, not its printed text. A liability of -1500 is shown as 1500
        // because the label already says it is repayable, while -0.0000005 stays as it is under
        // "Tax payable".
        double shown;
        // Only the payable cases expect the amount due element; a repayment is shown without a
        // tag.
        bool tagged;
    } cases[] = {
        {-1500, "Tax repayable", 1500, false},
        {0, "Tax payable", 0, true},
        {2345.67, "Tax payable", 2345.67, true},
        {-0.0000005, "Tax payable", -0.0000005, true},  // within the comparison's tolerance of nil: not a repayment
    };
    for (const auto& c : cases) {
        Run([&](CTAPReportDataNonDimensional& d) { d.corporationTax->net_liability = c.amountDue; });
        const auto lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        const int at = Row(c.label);
        // The amount row is the last but one and the double rule closes the table. In a table of
        // 30 rows it would be at index 28, with the rule at 29.
        ASSERT_EQ(at, static_cast<int>(lines.size()) - 2) << c.amountDue << ": the amount closes the table";
        EXPECT_EQ(lines.back(), "||||=");
        const CXBRLDataValue* label = CellValue(RowAt(at), 0);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->IsBold());
        const CXBRLDataValue* v = CellValue(RowAt(at), kThird);
        ASSERT_NE(v, nullptr) << c.amountDue;
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), c.shown);
        EXPECT_EQ(v->GetUsingString().GetSpec(), kPenceCurrencyLayout);
        if (c.tagged) {
            EXPECT_EQ(TagOf(v), Expected("CalculationOfCTLiabilityAmountDue", Money(), false)) << c.amountDue;
        } else {
            EXPECT_TRUE(v->GetTags().empty()) << c.amountDue;
        }
    }
}

TEST_F(SummaryNonDimensionalTest, TheProfitsChargeableAndTheChargeAreAlwaysShownAndTagged) {
    LoadYear();
    // Nil is run as well as 48250 because these rows must not vanish when there is no profit. At
    // 48250 the charge put in is 9650, a fifth of it.
    for (double pcct : {0.0, 48250.0}) {
        Run([&](CTAPReportDataNonDimensional& d) {
            d.summaryReliefs->profits_chargeable = pcct;
            d.corporationTax->corporation_tax_chargeable = pcct * 0.2;
            d.corporationTax->net_corporation_tax_liability = pcct * 0.2;
        });
        const int at = Row("PROFITS CHARGEABLE TO CORPORATION TAX");
        ASSERT_GT(at, 0) << pcct;
        const auto lines = Lines();
        // The profits stand between a single rule above and a double rule below, both in the third
        // money column. The rules are rows of their own, hence the neighbouring indexes.
        EXPECT_EQ(lines[static_cast<std::size_t>(at - 1)], "||||-");
        EXPECT_EQ(lines[static_cast<std::size_t>(at + 1)], "||||=");
        const CXBRLDataValue* v = CellValue(RowAt(at), kThird);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), pcct);
        EXPECT_EQ(v->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
        EXPECT_EQ(TagOf(v), Expected("CalculationOfCTLiabilityProfits", Money(), true));

        const CXBRLDataValue* charge = Cell("CORPORATION TAX CHARGEABLE", kSecond);
        ASSERT_NE(charge, nullptr);
        EXPECT_EQ(TagOf(charge), Expected("CalculationOfCTLiabilityCTChargeable", Money(), true));
        EXPECT_EQ(charge->GetUsingString().GetSpec(), kNarrowPenceZeroLayout);
        // The cast gives null both when the cell is missing and when it holds something other than
        // a note reference, so the one assertion covers both.
        const auto* note = dynamic_cast<const CXBRLNoteRef*>(Cell("CORPORATION TAX CHARGEABLE", kNote));
        ASSERT_NE(note, nullptr);
        // The key starts with the CTAP's number, which keeps the notes of two CTAPs in one report
        // apart.
        EXPECT_EQ(note->GetKey(), "CTAP1.CorporationTaxChargeable");
        const CXBRLDataValue* liability = Cell("Corporation tax", kThird);
        ASSERT_NE(liability, nullptr);
        EXPECT_EQ(TagOf(liability), Expected("CalculationOfCTLiabilityCTLiability", Money(), true));
        // No reliefs were put in, so their row is left out, although the charge above and the
        // liability below it are shown even at nil.
        EXPECT_EQ(Row("RELIEFS AND DEDUCTIONS"), -1);
    }
}

// With the trade computation suppressed the income block keeps the trading profit's row (only the trade's note goes,
// so the row refers to none), whatever the gains: the block adds up to the profits.
TEST_F(SummaryNonDimensionalTest, WithTheTradeSuppressedTheIncomeBlockKeepsTheTradingProfit) {
    LoadYear();
    SuppressTradeComputation();
    const struct {
        double gains;
        bool gainsRow;
    } cases[] = {{0, false}, {-100, false}, {-0.0000005, false}, {2500, true}};
    for (const auto& c : cases) {
        Run([&](CTAPReportDataNonDimensional& d) { d.chargeableGains->net_chargeable_gains = c.gains; });
        const int heading = Row("INCOME");
        EXPECT_EQ(heading, 0) << c.gains;
        const int trade = Row("Trading profit");
        EXPECT_EQ(trade, 1) << c.gains;
        // The row is looked up first, so that a missing one fails the check above instead of being
        // indexed with -1.
        if (trade >= 0) EXPECT_TRUE(RowAt(trade).ValuesIn(kNote).empty()) << c.gains;
        EXPECT_EQ(Row("Net Chargeable Gains") >= 0, c.gainsRow) << c.gains;
    }
    // Other income keeps the block whatever the gains.
    Run([](CTAPReportDataNonDimensional& d) {
        d.chargeableGains->net_chargeable_gains = -100;
        d.otherIncome->posting_count = 1;
        d.otherIncome->net_other_income = 50;
    });
    EXPECT_EQ(Row("INCOME"), 0);
    EXPECT_GT(Row("Other Income"), 0);
}

TEST_F(SummaryNonDimensionalTest, TheTradingProfitRowOfATradingAndOfAPropertyCompany) {
    LoadYear();
    for (std::uint32_t subtype : {0u, 1u}) {
        // The subtype is read from the global while the report is built, so it is set before Run.
        // Here 0 gives the trading row and 1 the property company's row.
        g_CTaxCurrency.subtype = subtype;
        Run([](CTAPReportDataNonDimensional& d) {
            // Both companies get the same land figures. The property company's first row must
            // still show nil, which proves that it takes the trade's profit and not the 900.
            d.landBuildingsIncome->has_figures = 1;
            d.landBuildingsIncome->net_income = 900;
        });
        const bool property = subtype == 1;
        const int trade = Row(property ? "UK Land and Buildings" : "Trading profit");
        ASSERT_EQ(trade, 1) << subtype;
        const CXBRLDataValue* v = CellValue(RowAt(trade), kSecond);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), 0.0);  // shown with a nil amount
        EXPECT_EQ(v->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
        EXPECT_EQ(TagOf(v), Expected(Summary::GetTradingProfitElement(0, g_CTaxCurrency), Money(), true));
        // The tag above was compared with what the section's own function returns, so the literal
        // names here are what pin the element down. Without them a wrong name in that function
        // would pass unnoticed.
        EXPECT_EQ(Summary::GetTradingProfitElement(0, g_CTaxCurrency),
                  property ? "IncomeFromUKLandAndBuildingsAdjustedProfitBeforeAPAdjustments"
                           : "TradingProfitsNetTradingProfits");
        EXPECT_EQ(Summary::GetTradingProfitElement(1, g_CTaxCurrency), "");
        const auto* note = dynamic_cast<const CXBRLNoteRef*>(CellValue(RowAt(trade), kNote));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->GetKey(), "CTAP1.NetTradingProfit");
        // The land and buildings row of a company that is not a property company; none after a property
        // company's own row.
        const int land = FindRow(Table(), "UK Land and Buildings", Context(), trade + 1);
        EXPECT_EQ(land >= 0, !property) << subtype;
        if (land >= 0) {
            EXPECT_EQ(TagOf(CellValue(RowAt(land), kSecond)),
                      Expected("IncomeFromUKLandBuildingsAssessable", Money(), true));
        }
        // Put back because the currency record is a global, and the last pass of the loop would
        // otherwise leave it at 1.
        g_CTaxCurrency.subtype = 0;
    }
}

TEST_F(SummaryNonDimensionalTest, EachIncomeRowWithItsNoteColumnLayoutAndTag) {
    LoadYear();
    Run([](CTAPReportDataNonDimensional& d) {
        d.profitGain->lines = {IncomeLine{"Bank interest", 120}};
        d.profitGain->profit = 120;
        d.intangibleFixedAssets->non_trading_gain = 75;
        d.annualProfitsGains->count = 1;
        d.annualProfitsGains->total = 60;
        d.investmentIncome->lines = {IncomeLine{"Annuity", 40}};
        d.investmentIncome->total = 40;
        d.overseasIncome->total = 300;
        d.otherIncome->tonnage_tax_profits = 55;
        // The row needs the count as well as the amount. It shows the income less the losses used
        // against it: 500 less 200 gives the 300 expected below.
        d.otherIncome->posting_count = 2;
        d.otherIncome->net_other_income = 500;
        d.otherIncome->losses_utilised_against_other_profit = 200;
        d.unfrankedIncome->total = 80;
        d.intraGroupIncome->intra_group_income = 90;
        d.chargeableGains->net_chargeable_gains = 1000;
    });
    const struct {
        const char* label;
        const char* note;  // "" none
        // The tonnage tax profits are the one row here in the first money column; the others are
        // in the second. That row also has no note and carries a clear flag in its tag.
        int column;
        double amount;
        const char* layout;
        const char* element;  // "" untagged
        // The last member of the expected tag. It plays no part where the element is empty, since
        // those rows are checked for having no tags at all.
        bool flag;
    } rows[] = {
        {"Non-trading loan relationships", "ProfitsAndGainsFromNonTradingLoanRelationships", kSecond, 120,
         kWholeAmountZeroLayout, "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsProfitsAndGainsFromNTLR", true},
        {"Non-trading gains on intangible fixed assets", "NonTradingGainsOnIntangibleFixedAssets", kSecond, 75,
         kWholeAmountZeroLayout, "OtherIncomeNonTradingGainsOnIntangibleFixedAssets", true},
        {"Annual profits and gains not falling under any other heading", "AnnualProfitsGains", kSecond, 60,
         kWholeAmountZeroLayout, "", false},
        // Untagged: the note states the figure to the penny.
        {"Investment Income", "InvestmentIncome", kSecond, 40, kWholeAmountZeroLayout, "", false},
        {"Overseas Income", "OverseasIncome", kSecond, 300, kWholeAmountZeroLayout, "OverseasIncomeTotalGrossIncome",
         true},
        {"Tonnage tax profits", "", kFirst, 55, kWholeAmountLayout, "OtherIncomeTonnageTaxProfits", false},
        {"Other Income", "OtherIncome", kSecond, 300, kWholeAmountZeroLayout, "OtherIncomeIncomeWithinSchDCaseVI",
         true},
        {"Taxed Income", "UnfrankedIncome", kSecond, 80, kWholeAmountZeroLayout, "IncomeFromWhichITDeductedTotal", true},
        {"Intra-Group Income", "IntraGroupIncome", kSecond, 90, kWholeAmountLayout, "IntraGroupIncomeS247Total", true},
        {"Net Chargeable Gains", "ChargeableGains", kSecond, 1000, kWholeAmountZeroLayout,
         "CGSummaryNetChargeableGains", true},
    };
    // Starts the order check. Each row found must lie below the one before, so the table above has
    // to list the rows in the order of the report, and moving an entry breaks the test.
    int last = Row("Trading profit");
    ASSERT_EQ(last, 1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const int at = Row(r.label);
        ASSERT_GT(at, last) << "rows in their order";
        last = at;
        const CXBRLDataValue* v = CellValue(RowAt(at), r.column);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), r.amount);
        EXPECT_EQ(v->GetUsingString().GetSpec(), r.layout);
        if (*r.element != '\0') {
            EXPECT_EQ(TagOf(v), Expected(r.element, Money(), r.flag));
        } else {
            EXPECT_TRUE(v->GetTags().empty());
        }
        const auto* note = dynamic_cast<const CXBRLNoteRef*>(CellValue(RowAt(at), kNote));
        if (*r.note != '\0') {
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->GetKey(), std::string("CTAP1.") + r.note);
        } else {
            EXPECT_EQ(note, nullptr);
        }
    }
}

// Each case breaks one condition and expects its row alone to go. A profit of 10 without lines
// fails for want of lines, an annual total of 60 for want of a count, a taxed income of -5 for its
// sign, and tonnage profits of 0.0000005 because they count as nil.
TEST_F(SummaryNonDimensionalTest, IncomeRowsLeftOutForTheirOwnReasons) {
    LoadYear();
    const struct {
        const char* label;
        Figures figures;
    } cases[] = {
        // A loss on the loan relationships or the investment income, or no lines at all.
        {"Non-trading loan relationships",
         [](CTAPReportDataNonDimensional& d) {
             d.profitGain->lines = {IncomeLine{"Loss", -10}};
             d.profitGain->profit = -10;
         }},
        {"Non-trading loan relationships", [](CTAPReportDataNonDimensional& d) { d.profitGain->profit = 10; }},
        {"Investment Income", [](CTAPReportDataNonDimensional& d) { d.investmentIncome->total = 10; }},
        // Other income less the losses used against it below nil; other income without items.
        {"Other Income",
         [](CTAPReportDataNonDimensional& d) {
             d.otherIncome->posting_count = 1;
             d.otherIncome->net_other_income = 100;
             d.otherIncome->losses_utilised_against_other_profit = 150;
         }},
        {"Other Income", [](CTAPReportDataNonDimensional& d) { d.otherIncome->net_other_income = 100; }},
        {"Overseas Income", [](CTAPReportDataNonDimensional& d) { d.overseasIncome->total = -5; }},
        {"Taxed Income", [](CTAPReportDataNonDimensional& d) { d.unfrankedIncome->total = -5; }},
        {"Intra-Group Income", [](CTAPReportDataNonDimensional& d) { d.intraGroupIncome->intra_group_income = -5; }},
        {"Annual profits and gains not falling under any other heading",
         [](CTAPReportDataNonDimensional& d) { d.annualProfitsGains->total = 60; }},
        {"Tonnage tax profits", [](CTAPReportDataNonDimensional& d) { d.otherIncome->tonnage_tax_profits = 0.0000005; }},
    };
    for (const auto& c : cases) {
        Run(c.figures);
        EXPECT_EQ(Row(c.label), -1) << c.label;
        // The heading must still stand at the top, which shows that the income block was made and
        // only the one row left out of it.
        EXPECT_EQ(Row("INCOME"), 0) << c.label;
    }
    // Other income exactly used up by its losses is shown at nil.
    Run([](CTAPReportDataNonDimensional& d) {
        d.otherIncome->posting_count = 1;
        d.otherIncome->net_other_income = 100;
        d.otherIncome->losses_utilised_against_other_profit = 100;
    });
    const CXBRLDataValue* other = Cell("Other Income", kSecond);
    ASSERT_NE(other, nullptr);
    // The limit belongs to the shown side: 100 less 100 keeps the row at nil, while 100 less 150
    // in the cases above drops it.
    EXPECT_DOUBLE_EQ(other->GetNumericValue(), 0.0);
}

TEST_F(SummaryNonDimensionalTest, TheProfitsBlockWithItsSigns) {
    LoadYear();
    Run([](CTAPReportDataNonDimensional& d) {
        d.deductions->has_non_trade_profits_deductions = 1;
        d.deductions->non_trade_profits_deductions = -300;
        // The steps of the block are separate inputs. 10000 less 300 is 9700, and 9700 less 1200
        // is 8500, but each result is put in by hand, so a changed figure here needs its followers
        // changed too.
        d.summaryReliefs->profit_before_deductions = 10000;
        d.deductionsAndReliefs->line_count = 2;
        d.deductionsAndReliefs->total = 1200;
        d.summaryReliefs->profit_before_charges_and_group_relief = 9700;
        d.summaryReliefs->return_profits_before_charges_and_group_relief = 8500;
        d.tradingLossRelief->current_year_relief = -400;
        d.tradingLossRelief->losses_carried_back = -100;
        d.chargesPaid->non_trading_charges_utilised = -250;
        d.summaryReliefs->group_relief = 700;
        d.summaryReliefs->profits_chargeable = 6550;
    });
    const auto lines = LinesFrom("PROFIT BEFORE DEDUCTIONS");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "PROFIT BEFORE DEDUCTIONS|||10,000|");
    EXPECT_EQ(lines[1], "||||");
    // The line is checked by its two ends because the note's printed text lies between them. The
    // label has 33 characters and its bar makes 34; the last 7 are "|(300)|", a negative amount in
    // brackets in the second money column.
    EXPECT_EQ(lines[2].substr(0, 34), "Deductions from non-trade profits|");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 7), "|(300)|");
    EXPECT_EQ(lines[3], "|||-|");
    EXPECT_EQ(Lines()[static_cast<std::size_t>(Row("PROFIT BEFORE DEDUCTIONS") - 1)], "||||");  // a blank row before
    const auto* deductionsNote = dynamic_cast<const CXBRLNoteRef*>(Cell("Deductions from non-trade profits", kNote));
    ASSERT_NE(deductionsNote, nullptr);
    EXPECT_EQ(deductionsNote->GetKey(), "CTAP1.DeductionsSpecificallyFromNonTradeProfits");
    EXPECT_TRUE(Cell("PROFIT BEFORE DEDUCTIONS", kSecond)->GetTags().empty());
    EXPECT_TRUE(Cell("Deductions from non-trade profits", kSecond)->GetTags().empty());

    const struct {
        const char* label;
        int column;
        double amount;
        // An empty tag stands for a row that is shown without one, as TagOf gives an empty tag for
        // such a value.
        CXBRLTag tag;
    } rows[] = {
        {"PROFIT BEFORE CHARGES AND GROUP RELIEF", kSecond, 9700,
         Expected("CalculationOfCTLiabilityProfitsBeforeOtherDeductionsReliefs", Money(), true)},
        // The calculator's total with its sign reversed, always with the plus-signed set.
        {"Deductions and reliefs", kSecond, -1200, Expected("CalculationOfCTLiabilityDeductionsReliefs", Plus(), true)},
        {"Current year trading losses", kThird, -400, CXBRLTag{}},
        {"Losses carried back from later years", kThird, -100, CXBRLTag{}},
        // Shown for the profits before other deductions, with the profits before charges.
        {"Profits before charges and group relief", kSecond, 8500,
         Expected("CalculationOfCTLiabilityProfitsBeforeChargesGroupRelief", Money(), true)},
        {"Charges Paid", kSecond, -250,
         Expected("InvestmentIncomeAndReliefsChargesUsedAgainstProfitsOfThePeriod", Plus(), true)},
        {"GROUP RELIEF", kThird, 700, Expected("OtherIncomeAndReliefsGroupReliefClaimed", Minus(), true)},
        {"PROFITS CHARGEABLE TO CORPORATION TAX", kThird, 6550,
         Expected("CalculationOfCTLiabilityProfits", Money(), true)},
    };
    int last = Row("Deductions from non-trade profits");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const int at = Row(r.label);
        ASSERT_GT(at, last);
        last = at;
        const CXBRLDataValue* v = CellValue(RowAt(at), r.column);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), r.amount);
        EXPECT_EQ(v->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
        EXPECT_EQ(TagOf(v), r.tag);
    }
    for (const auto& [label, key] : std::vector<std::pair<const char*, const char*>>{
             {"Deductions and reliefs", "DeductionsAndReliefs"},
             {"Charges Paid", "ChargesPaid"},
             {"GROUP RELIEF", "GroupReliefClaim"}}) {
        const auto* note = dynamic_cast<const CXBRLNoteRef*>(Cell(label, kNote));
        ASSERT_NE(note, nullptr) << label;
        EXPECT_EQ(note->GetKey(), std::string("CTAP1.") + key);
    }

    // Without profits before other deductions the caption-569 row goes, the charges stay; a positive charge and a
    // negative group relief swap the signed sets.
    Run([](CTAPReportDataNonDimensional& d) {
        d.deductionsAndReliefs->line_count = 1;
        d.deductionsAndReliefs->total = 50;
        // Set although its row must not appear: that row depends on
        // profit_before_charges_and_group_relief, which is left at nil here, and not on its own
        // amount.
        d.summaryReliefs->return_profits_before_charges_and_group_relief = 8500;
        // The sign of the input picks the attribute set for the charges and the group relief:
        // charges of -250 took the plus set above and 250 takes the minus set, while a relief of
        // 700 took minus and -700 takes plus. The deductions and reliefs keep plus in both runs.
        d.chargesPaid->non_trading_charges_utilised = 250;
        d.summaryReliefs->group_relief = -700;
    });
    EXPECT_EQ(Row("PROFIT BEFORE CHARGES AND GROUP RELIEF"), -1);
    EXPECT_EQ(Row("Profits before charges and group relief"), -1);
    EXPECT_EQ(Row("PROFIT BEFORE DEDUCTIONS"), -1);
    // TagOf accepts a null value and returns an empty tag, so a row that has gone missing fails
    // the comparison and is not dereferenced.
    EXPECT_EQ(TagOf(Cell("Deductions and reliefs", kSecond)),
              Expected("CalculationOfCTLiabilityDeductionsReliefs", Plus(), true));
    EXPECT_EQ(TagOf(Cell("Charges Paid", kSecond)),
              Expected("InvestmentIncomeAndReliefsChargesUsedAgainstProfitsOfThePeriod", Minus(), true));
    EXPECT_EQ(TagOf(Cell("GROUP RELIEF", kThird)), Expected("OtherIncomeAndReliefsGroupReliefClaimed", Plus(), true));
}

TEST_F(SummaryNonDimensionalTest, ReliefsOtherLiabilitiesIncomeTaxAndCredits) {
    LoadYear();
    // Kept in a named string because the table of rows below holds only the pointer from c_str(),
    // which is valid as long as this string lives and is unchanged.
    const std::string kLoansCaption = Summary::GetLoansToParticipatorsCaption(Day(2012, 1, 1));
    Run([](CTAPReportDataNonDimensional& d) {
        CorpTaxCalcCorporationTax& c = *d.corporationTax;
        c.corporation_tax_chargeable = 5000;
        c.reliefs_total = -600;
        c.net_corporation_tax_liability = 4400;
        c.loans_to_participators_tax_line = 250;
        c.supplementary_charge_line = 100;
        c.bank_levy_line = 30;
        // This flag and the one for the payable after income tax bring in the two unlabelled total
        // rows. The amounts alone do not.
        c.has_tax_payable_line = 1;
        c.tax_payable = 4780;
        // Put in as a positive 200 and shown as -200, a deduction. The credits and the tax already
        // paid are put in negative and shown as they are.
        c.income_tax_set_off = 200;
        c.income_tax_repayable = 15;
        c.has_payable_after_income_tax_line = 1;
        c.payable_after_income_tax = 4580;
        c.rd_tax_credit_line = -120;
        c.vaccine_tax_credit_line = -10;
        c.land_remediation_tax_credit_line = -35;
        c.capital_allowances_tax_credit_line = -45;
        c.tax_already_paid_line = -1000;
        // The figures hang together: 4400 plus liabilities of 380 is 4780, less income tax of 200
        // is 4580, and less credits of 210 and 1000 already paid is 3370. The 15 not utilised
        // stays outside this sum.
        c.net_liability = 3370;
    });
    const auto* reliefsNote = dynamic_cast<const CXBRLNoteRef*>(Cell("RELIEFS AND DEDUCTIONS", kNote));
    ASSERT_NE(reliefsNote, nullptr);
    EXPECT_EQ(reliefsNote->GetKey(), "CTAP1.TaxReliefsAndDeductions");
    const struct {
        const char* label;
        int column;
        double amount;
        CXBRLTag tag;
    } rows[] = {
        {"RELIEFS AND DEDUCTIONS", kSecond, -600,
         Expected("CalculationOfCTLiabilityTotalReliefsDeductionsInTermsOfTax", Plus(), true)},
        {"Corporation tax", kThird, 4400, Expected("CalculationOfCTLiabilityCTLiability", Money(), true)},
        {kLoansCaption.c_str(), kSecond, 250,
         Expected("OtherLiabilitiesLoansToParticipatorsTaxPayableUnderS419", Money(), true)},
        {"Tax payable under s501A ICTA 1988", kSecond, 100,
         Expected("OtherLiabilitiesSupplementaryChargeUnderS501AICTA", Money(), true)},
        {"Bank levy", kSecond, 30, CXBRLTag{}},
        {"Income tax deducted from gross income", kThird, -200,
         Expected("CalculationOfCTLiabilityIncomeTaxDeducted", Plus(), false)},
        {"Income tax not utilised", kThird, 15, Expected("CalculationOfCTLiabilityITRepayable", Plus(), false)},
        {"Research & Development tax credit", kThird, -120,
         Expected("CalculationOfCTLiabilityResearchDevelopmentTaxCreditClaimed", Plus(), false)},
        {"Vaccine tax credit", kThird, -10, CXBRLTag{}},
        {"Land remediation tax credit", kThird, -35,
         Expected("CalculationOfCTLiabilityLandRemediationOrLACompanyTaxCreditClaimed", Plus(), false)},
        {"Enhanced capital allowances tax credit", kThird, -45,
         Expected("CalculationOfCTLiabilityFYATaxCreditPayable", Plus(), false)},
        {"Corporation tax already paid", kThird, -1000, CXBRLTag{}},
    };
    // The rows are expected below the charge and in the order listed, across both money columns.
    int last = Row("CORPORATION TAX CHARGEABLE");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const int at = Row(r.label);
        ASSERT_GT(at, last);
        last = at;
        const CXBRLDataValue* v = CellValue(RowAt(at), r.column);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), r.amount);
        EXPECT_EQ(v->GetUsingString().GetSpec(), kNarrowPenceZeroLayout);
        EXPECT_EQ(TagOf(v), r.tag);
    }
    EXPECT_EQ(Row("Tax payable under s747 ICTA 1988"), -1);  // nil: left out
    // The last liability carries their total, then the tax chargeable on a row of its own.
    const auto lines = LinesFrom("Bank levy");
    ASSERT_GE(lines.size(), 3u);
    // The 380 is not among the figures put in. It is the sum of the liabilities shown, 250, 100
    // and 30, and stands in the third money column beside the last of them.
    EXPECT_EQ(lines[0], "Bank levy|||30.00|380.00");
    EXPECT_EQ(lines[1], "||||-");
    EXPECT_EQ(lines[2], "|||4,780.00|");
    // The total has no label to search for, so it is reached from the bank levy's row: one step
    // down to the rule and a second to the amount.
    const int chargeable = Row("Bank levy") + 2;
    EXPECT_EQ(TagOf(CellValue(RowAt(chargeable), kSecond)), Expected("CalculationOfCTLiabilityTaxChargeable", Money(), false));
    // The tax after income tax on an unlabelled row after a rule; the credits end on a rule.
    const auto afterIncomeTax = LinesFrom("Income tax not utilised");
    ASSERT_GE(afterIncomeTax.size(), 3u);
    EXPECT_EQ(afterIncomeTax[1], "||||-");
    EXPECT_EQ(afterIncomeTax[2], "|||4,580.00|");
    const auto end = LinesFrom("Corporation tax already paid");
    ASSERT_GE(end.size(), 2u);
    EXPECT_EQ(end[1], "||||-");
    // "Tax payable under s501A ICTA 1988" stands higher in the same table, so this position also
    // depends on Row matching the whole label and not just its beginning.
    EXPECT_EQ(Row("Tax payable"), static_cast<int>(Lines().size()) - 2);
}

TEST_F(SummaryNonDimensionalTest, TheTaxChargeableRowNeedsTheCalculatorsFlag) {
    LoadYear();
    Run([](CTAPReportDataNonDimensional& d) {
        d.corporationTax->cfc_tax_line = 400;
        d.corporationTax->tax_payable = 900;  // the flag stays clear
    });
    const auto lines = LinesFrom("Tax payable under s747 ICTA 1988");
    ASSERT_GE(lines.size(), 2u);
    // No total beside the liability and no tax chargeable row.
    EXPECT_EQ(lines[0], "Tax payable under s747 ICTA 1988|||400.00|");
    // The row would have no label, so its absence is checked by looking for its printed amount in
    // each line of the table.
    for (const std::string& line : Lines()) EXPECT_EQ(line.find("900.00"), std::string::npos) << line;
    EXPECT_EQ(TagOf(Cell("Tax payable under s747 ICTA 1988", kSecond)),
              Expected("OtherLiabilitiesControlledForeignCompaniesTaxPayableUnderS747", Money(), true));
}

// The controlled foreign companies' charge of a period beginning on or after 1 January 2013 is under TIOPA 2010
// Part 9A (s.371BC): the row says so, where 2012's says s.747 ICTA 1988; the element is the same.
TEST_F(SummaryNonDimensionalTest, TheCFCChargesCaptionFollowsThePeriodsStart) {
    // LoadYear is fixed to 2012, so this test loads its own period, which starts on the very first
    // day of the new caption.
    LoadOneCTAP(Day(2013, 1, 1), Day(2013, 12, 31));
    BuildPostingMaster();
    Run([](CTAPReportDataNonDimensional& d) { d.corporationTax->cfc_tax_line = 400; });
    EXPECT_EQ(Row("Tax payable under s747 ICTA 1988"), -1);
    EXPECT_EQ(TagOf(Cell("Tax payable under s371BC TIOPA 2010", kSecond)),
              Expected("OtherLiabilitiesControlledForeignCompaniesTaxPayableUnderS747", Money(), true));
}

TEST_F(SummaryNonDimensionalTest, TheLoansToParticipatorsCaptionFollowsTheLegislationDate) {
    // The caption depends on nothing but the date passed in, so no period is loaded and no report
    // is run.
    EXPECT_EQ(Summary::GetLoansToParticipatorsCaption(Day(2009, 4, 1)),
              "Tax payable on loans to participators (s419 ICTA 1988)");
    EXPECT_EQ(Summary::GetLoansToParticipatorsCaption(Day(2013, 4, 1)),
              "Tax payable on loans to participators (s455 CTA 2010)");
}

TEST_F(SummaryNonDimensionalTest, EachCTAPOfTwoHasItsOwnFiguresAndYearContext) {
    LoadFifteenMonths();
    Run([](CTAPReportDataNonDimensional& d) {
        // The callback runs once for each CTAP and tells them apart by the end date: the one
        // ending on 31 December 2012 gets 2000 and the earlier one 8000.
        d.summaryReliefs->profits_chargeable = d.ctap->GetEndDate() == Day(2012, 12, 31) ? 2000 : 8000;
    });
    for (int n : {1, 2}) {
        const CXBRLTable& table = Table(n);
        const int at = FindRow(table, "PROFITS CHARGEABLE TO CORPORATION TAX", Context());
        ASSERT_GE(at, 0);
        const CXBRLDataValue* v = CellValue(*table.GetRows().at(static_cast<std::size_t>(at)), kThird);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), n == 1 ? 8000 : 2000);
        ASSERT_EQ(v->GetTags().size(), 1u);
        // The context is compared directly because Expected takes that of the first CTAP and would
        // not suit the second.
        EXPECT_EQ(v->GetTags()[0].context, Year(n));
        // Without this the check above would also pass if both CTAPs shared one context.
        EXPECT_NE(Year(1), Year(2));
    }
}

}  // namespace
