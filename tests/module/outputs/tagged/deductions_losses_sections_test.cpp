// The short sections of the dimensional tagged computation built from the deductions, losses and annual profits
// calculators: which rows print in which money column, their totals, and that a section with nothing to show
// takes no note number.

#include "../../computation/steps_fixture.h"

#include <string>
#include <vector>

#include "busobjects/ClaimsForCapitalAllowances.h"
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {

// A printed cell: its column, its text (rules as "-" and "="), and its amount when it is a number.
struct Cell {
    int column;
    // Stays empty for a plain number, so a test that expects text here also proves that the cell
    // is not an amount.
    std::string text;
    double amount;
};
using Row = std::vector<Cell>;

// Flattens the tables of all blocks into one list in print order. Blocks without a table, such as
// a lone heading, are skipped, so row indexes in the tests count table rows across the whole
// section.
std::vector<Row> RowsOf(const CXBRLSection& section) {
    std::vector<Row> rows;
    for (const auto& block : section.GetBlocks()) {
        if (!block.table) continue;
        for (const auto& r : block.table->GetRows()) {
            Row row;
            for (const auto& c : r->GetCells()) {
                // Rule 1 becomes "-" and rule 2 becomes "="; a string value then replaces whatever
                // was set here.
                std::string text = c.value->GetRule() == 1 ? "-" : c.value->GetRule() == 2 ? "=" : "";
                if (const auto* s = dynamic_cast<const CXBRLStringValue*>(c.value.get())) text = s->GetText();
                row.push_back({c.column, text, c.value->GetNumericValue()});
            }
            rows.push_back(row);
        }
    }
    return rows;
}

class DeductionsLossesSectionsTest : public StepsFixture {
protected:
    // The period is loaded before the context is built on g_CTaxCurrency, and the taxonomy id is
    // reset first so that nothing carries over from an earlier test.
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2021, 4, 1), Day(2022, 3, 31));
        CCorpTaxReportContext::ResetTaxonomyId();
        context_ = std::make_unique<CCorpTaxReportContext>(&g_CTaxCurrency, 0, 6);
    }
    // Runs in the reverse order of SetUp: the context goes first, while the period data it was
    // given a pointer to is still loaded.
    void TearDown() override {
        context_.reset();
        CCorpTaxReportContext::ResetTaxonomyId();
        StepsFixture::TearDown();
    }
    // Looks the data up through the current context on each call. Do not keep the reference across
    // a replacement of context_, as it belongs to the old one.
    CTAPReportData& Data() { return *context_->GetCTAPData(CTAPNo_1); }
    template <class Section>
    std::vector<Row> Build(Section& section) {
        section.BuildContent(context_.get());
        return RowsOf(section);
    }
    std::unique_ptr<CCorpTaxReportContext> context_;
};

// Each figure is charge less allowance. In the first case 500 - 200 = 300 stands alone in column
// 3; in the second, 300 and 150 move in to column 2 and their total of 450 takes column 3; in the
// third, 100 - 400 is negative and no row prints.
TEST_F(DeductionsLossesSectionsTest, AnnualProfitsAndGainsRowsAndTotals) {
    struct Case {
        const char* name;
        double otherCharge, otherAllowance, managementCharge, managementAllowance;
        std::vector<std::pair<int, double>> amounts;  // (column, amount) of the figure rows in order
        bool total;
    };
    const Case cases[] = {
        {"one figure stands in the outer column", 500, 200, 0, 0, {{3, 300}}, false},
        {"two figures stand inner with their total", 300, 0, 150, 0, {{2, 300}, {2, 150}}, true},
        {"a charge below its allowance prints nothing", 100, 400, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapitalAllowanceClaimFigures f;
        f.OtherNonTradingBalancingCharges = c.otherCharge;
        f.OtherNonTradingCapitalAllowances = c.otherAllowance;
        f.BusinessManagementBalancingCharges = c.managementCharge;
        f.BusinessManagementCapitalAllowances = c.managementAllowance;
        ASSERT_TRUE(CClaimsForCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
        // A new context for each case starts with no notes; with a shared one, the second case
        // would find two notes instead of one.
        context_ = std::make_unique<CCorpTaxReportContext>(&g_CTaxCurrency, 0, 6);
        auto* record = new AnnualProfitsGainsData(&context_->ClientRecordCopy, Data().ctap, nullptr);
        record->ctap = g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1);
        record->Calculate();
        Data().annualProfitsGains = record;
        CCorpTaxSectionAnnualProfitsGains section{CCTAPEnumerationSupport(CTAPNo_1)};
        const auto rows = Build(section);
        // The negative figure is still kept in the record, here 100 - 400 = -300, but it is not
        // counted, and a count of zero leaves the section without content.
        if (c.amounts.empty()) {
            EXPECT_FALSE(section.HasContent());
            EXPECT_TRUE(context_->GetNotes().empty()) << "no note number taken";
            EXPECT_EQ(record->count, 0u);
            EXPECT_DOUBLE_EQ(record->other_non_trading, c.otherCharge - c.otherAllowance);
            continue;
        }
        ASSERT_EQ(context_->GetNotes().size(), 1u);
        EXPECT_EQ(context_->GetNotes()[0].first, "CTAP1.AnnualProfitsGains");
        // A total adds three rows to the figures: a single rule, the total itself and a double
        // rule, so two figures give five rows.
        ASSERT_EQ(rows.size(), c.amounts.size() + (c.total ? 3 : 0));
        for (std::size_t i = 0; i < c.amounts.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 2u);
            EXPECT_EQ(rows[i][1].column, c.amounts[i].first);
            EXPECT_EQ(rows[i][1].amount, c.amounts[i].second);
        }
        EXPECT_EQ(rows[0][0].text, "Non trade charges added to total profits");
        // The fixed indexes 2 to 4 rely on exactly two figure rows before them. Rule and total
        // rows have no label, so their first cell is already the money column.
        if (c.total) {
            EXPECT_EQ(rows[2][0].text, "-");
            EXPECT_EQ(rows[2][0].column, 2);
            EXPECT_EQ(rows[3][0].column, 3);
            EXPECT_EQ(rows[3][0].amount, 450.0);
            EXPECT_EQ(rows[4][0].text, "=");
        }
    }
}

// The calculator's field is set directly and Calculate is not run, so the section is tested on
// this one figure. With no rows above it, the carried forward line still prints between its two
// rules.
TEST_F(DeductionsLossesSectionsTest, OtherLossesWithOnlyACarriedForwardFigure) {
    auto* calc = new CorpTaxCalcOtherIncome(&context_->ClientRecordCopy, nullptr, nullptr);
    calc->losses_carried_forward = 900;
    Data().otherIncome = calc;
    CCorpTaxSectionOtherLosses section{CCTAPEnumerationSupport(CTAPNo_1)};
    const auto rows = Build(section);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].text, "-");
    EXPECT_EQ(rows[1][0].text, "Losses carried forward");
    EXPECT_EQ(rows[1][1].amount, 900.0);
    EXPECT_EQ(rows[2][0].text, "=");
    EXPECT_NE(section.GetBlocks()[0].heading->GetText().find(" SUMMARY OF OTHER LOSSES"), std::string::npos);
}

// Losses are held as negative amounts and print as positive ones: -300 brought forward shows as
// 300 and -700 for the year as 700.
TEST_F(DeductionsLossesSectionsTest, OtherLossesArisingAndSuppressed) {
    auto* calc = new CorpTaxCalcOtherIncome(&context_->ClientRecordCopy, nullptr, nullptr);
    calc->net_other_income = -700;
    calc->losses_brought_forward = -300;
    Data().otherIncome = calc;
    CCorpTaxSectionOtherLosses section{CCTAPEnumerationSupport(CTAPNo_1)};
    const auto rows = Build(section);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0].text, "Losses brought forward");
    EXPECT_EQ(rows[0][1].amount, 300.0);
    EXPECT_EQ(rows[1][0].text, "Arising");
    EXPECT_EQ(rows[1][1].amount, 700.0);

    // Changes the options held by this context, without saving them. The second section is built
    // in the same context, so the single note counted below is the one taken by the first section.
    context_->OptionsModel.setSuppressOtherIncome(true, false);
    CCorpTaxSectionOtherLosses suppressed{CCTAPEnumerationSupport(CTAPNo_1)};
    EXPECT_TRUE(Build(suppressed).empty());
    EXPECT_EQ(context_->GetNotes().size(), 1u);
}

// Column 3 is the outer money column. The lone figure stands there until the non-trade flag is
// set; then it moves to column 2 and its total of 400 appears in column 3.
TEST_F(DeductionsLossesSectionsTest, TradeProfitDeductionsStandInTheSecondColumnWithoutNonTradeDeductions) {
    auto* calc = new CorpTaxCalcDeductions(nullptr, nullptr);
    calc->has_trade_profits_deductions = 1;
    calc->non_trade_deficits_against_trading_income = -400;
    calc->trade_profits_deductions = -400;
    Data().deductions = calc;
    CCorpTaxSectionDeductionsTradeProfits alone{CCTAPEnumerationSupport(CTAPNo_1)};
    auto rows = Build(alone);
    ASSERT_EQ(rows.size(), 1u) << "no total row";
    EXPECT_EQ(rows[0][0].text, "Non-trade deficits b/fwd against trading income");
    EXPECT_EQ(rows[0][2].column, 3);
    EXPECT_EQ(rows[0][2].amount, 400.0);

    // Both sections read the same calculator, so changing the flag between the builds is enough to
    // switch the layout.
    calc->has_non_trade_profits_deductions = 1;
    CCorpTaxSectionDeductionsTradeProfits both{CCTAPEnumerationSupport(CTAPNo_1)};
    rows = Build(both);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][2].column, 2);
    EXPECT_EQ(rows[2][0].column, 3);
    EXPECT_EQ(rows[2][0].amount, 400.0);
}

TEST_F(DeductionsLossesSectionsTest, AZeroNonTradingGainTakesNoNoteNumber) {
    auto* calc = new CorpTaxCalcIntangibleFixedAssets(&context_->ClientRecordCopy, nullptr, nullptr);
    Data().intangibleFixedAssets = calc;
    CCorpTaxSectionIntangibleFixedAssetsNonTradingGains none{CCTAPEnumerationSupport(CTAPNo_1)};
    EXPECT_TRUE(Build(none).empty());
    EXPECT_TRUE(context_->GetNotes().empty());
    // The context holds a pointer to this calculator, so the new gain is seen by the next section
    // without attaching it again.
    calc->non_trading_gain = 250;
    CCorpTaxSectionIntangibleFixedAssetsNonTradingGains some{CCTAPEnumerationSupport(CTAPNo_1)};
    const auto rows = Build(some);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].text, "Gains");
    EXPECT_EQ(rows[0][1].amount, 250.0);
}

}  // namespace
