// The corporation tax summary's income and profits blocks over figures put into the CTAP's calculators: each
// income row with its condition, note and element under both taxonomies, the block's own test, and the profits
// block's deductions, reliefs, charges and group relief with its sign.
#include "summary_blocks_fixture.h"

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;

// ---- Income ------------------------------------------------------------------------------------------------------

TEST_F(SummaryBlocksTest, InvestmentIncomeOfLinesTotallingZeroPrintsTaggedByTheTaxonomy) {
    // Two lines that cancel out: the row must still appear with 0, because there are lines behind
    // the total. The total is set by hand, as the figures go straight into the calculator.
    const Figures investment = [](CTAPReportData& d) {
        d.investmentIncome->lines = {{"Interest", 100}, {"Loss", -100}};
        d.investmentIncome->total = 0;
    };
    // The report date chooses the taxonomy, and the same two rows carry different element names
    // under each.
    for (const auto& [date, trade, invest] :
         std::vector<std::tuple<long, std::string, std::string>>{
             {Day(2020, 4, 1), "NetTradingProfits", "AnnualPayments"},
             {Day(2014, 4, 1), "NetTradingAndProfessionalProfits", "AnnuitiesAnnualPaymentsAndDiscounts"}}) {
        // Each Run replaces the report and the summary, so cells and contexts fetched in one pass
        // must not be kept for the next.
        Run(investment, date);
        EXPECT_EQ(HeadingsOf(*summary_), std::vector<std::string>{"CORPORATION TAX SUMMARY"});
        EXPECT_EQ(summary_->GetSectionTitle(), "Corporation Tax Summary");
        const auto lines = Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "INCOME||||");
        EXPECT_TRUE(CellValue(RowAt(0), 0)->IsBold());
        // The note column is empty here because the summary is the report's only section and no
        // such notes are registered. The references are therefore checked by their keys below.
        EXPECT_EQ(lines[1], "Net Trading profit|||0|");
        EXPECT_EQ(lines[2], "Investment Income|||0|");
        const CXBRLDataValue* profit = Cell("Net Trading profit", kMiddle);
        EXPECT_EQ(profit->GetUsingString().GetSpec(), "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze");
        EXPECT_EQ(TagOf(profit).element, trade);
        EXPECT_TRUE(TagOf(profit).flag);
        EXPECT_EQ(TagOf(profit).context, Period());
        // The cast yields null for an ordinary value, so this also proves that the cell holds a
        // note reference.
        const auto* ref = dynamic_cast<const CXBRLNoteRef*>(Cell("Net Trading profit", kNote));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->GetKey(), "CTAP1.NetTradingProfit");
        EXPECT_EQ(TagOf(Cell("Investment Income", kMiddle)).element, invest);
        EXPECT_EQ(dynamic_cast<const CXBRLNoteRef*>(Cell("Investment Income", kNote))->GetKey(), "CTAP1.InvestmentIncome");
    }
    // A negative total leaves the row out.
    Run([](CTAPReportData& d) {
        d.investmentIncome->lines = {{"Loss", -100}};
        d.investmentIncome->total = -100;
    });
    // FindRow gives -1 when no row has the label.
    EXPECT_EQ(Row("Investment Income"), -1);
}

TEST_F(SummaryBlocksTest, EachIncomeRowWithItsConditionNoteAndElement) {
    // Each case sets only what makes its own row appear, then runs under both taxonomies. The loan
    // case has a single line of 0 and still expects a row, so there the presence of a line counts,
    // not the amount.
    const struct {
        const char* label;
        Figures figures;
        // The numeric value expected in the middle column, the same under both taxonomies.
        double shown;
        const char* note;       // "" none
        const char* element40;  // "" untagged
        // Expected for the report date in 2014; element40 is expected for the one in 2020. The two
        // may differ, or only one may be empty, as with Overseas Income.
        const char* element12;
        const char* layout;
        // Compared only where an element is expected, since an untagged value has no flag to
        // check.
        bool flag;
    } cases[] = {
        {"Non-trading loan relationships", [](CTAPReportData& d) { d.profitGain->lines = {{"Loan", 0}}; }, 0,
         "ProfitsAndGainsFromNonTradingLoanRelationships", "ProfitsAndGainsFromNon-tradingLoanRelationships",
         "ProfitsAndGainsFromNon-tradingLoanRelationships", kWholeAmountZeroLayout, true},
        {"Non-trading gains on intangible fixed assets", [](CTAPReportData& d) { d.intangibleFixedAssets->non_trading_gain = 250; },
         250, "NonTradingGainsOnIntangibleFixedAssets", "Non-tradingGainsOnIntangibleFixedAssets",
         "Non-tradingGainsOnIntangibleFixedAssets", kWholeAmountZeroLayout, true},
        {"Annual profits and gains not falling under any other heading",
         [](CTAPReportData& d) { d.annualProfitsGains->count = 1; d.annualProfitsGains->total = 75; }, 75,
         "AnnualProfitsGains", "", "", kWholeAmountZeroLayout, true},
        {"Overseas Income", [](CTAPReportData& d) { d.overseasIncome->total = 10; }, 10, "OverseasIncome", "",
         "OverseasIncomeGrossIncome", kWholeAmountZeroLayout, true},
        {"Tonnage tax profits", [](CTAPReportData& d) { d.otherIncome->tonnage_tax_profits = 5; }, 5, "",
         "TonnageTaxProfits", "TonnageTaxProfits", kWholeAmountLayout, false},
        {"Other Income",
         [](CTAPReportData& d) {
             // The row shows the net figure less the losses used: 500 - 200 = 300.
             d.otherIncome->posting_count = 1;
             d.otherIncome->net_other_income = 500;
             d.otherIncome->losses_utilised_against_other_profit = 200;
         },
         300, "OtherIncome", "", "IncomeWithinScheduleDCaseVI", kWholeAmountZeroLayout, true},
        {"Taxed Income", [](CTAPReportData& d) { d.unfrankedIncome->total = 80; }, 80, "UnfrankedIncome",
         "IncomeFromWhichITDeducted", "IncomeFromWhichITDeducted", kWholeAmountZeroLayout, true},
        {"Intra-Group Income", [](CTAPReportData& d) { d.intraGroupIncome->intra_group_income = 7; }, 7,
         "IntraGroupIncome", "", "", kWholeAmountLayout, true},
        {"UK Land and Buildings",
         [](CTAPReportData& d) { d.landBuildingsIncome->has_figures = 1; d.landBuildingsIncome->net_income = 30; }, 30,
         "LandBuildingsIncome", "IncomeFromAPropertyBusiness", "IncomeFromUKLandAndBuildings", kWholeAmountZeroLayout,
         true},
        {"Net Chargeable Gains", [](CTAPReportData& d) { d.chargeableGains->net_chargeable_gains = 40; }, 40,
         "ChargeableGains", "NetChargeableGains", "NetChargeableGains", kWholeAmountZeroLayout, true},
    };
    for (const auto& c : cases) {
        for (const long date : {Day(2020, 4, 1), Day(2014, 4, 1)}) {
            SCOPED_TRACE(std::string(c.label) + (date == Day(2014, 4, 1) ? " (taxonomy 12)" : ""));
            Run(c.figures, date);
            const int at = Row(c.label);
            // Row 0 is the INCOME heading, so an income row lies above 0. This also stops on -1,
            // which RowAt could not index.
            ASSERT_GT(at, 0);
            const CXBRLDataValue* v = CellValue(RowAt(at), kMiddle);
            ASSERT_NE(v, nullptr);
            EXPECT_DOUBLE_EQ(v->GetNumericValue(), c.shown);
            EXPECT_EQ(v->GetUsingString().GetSpec(), c.layout);
            const std::string element = date == Day(2014, 4, 1) ? c.element12 : c.element40;
            // TagOf gives an empty tag for an untagged value, so its element equals the empty
            // string that the table uses for "untagged".
            EXPECT_EQ(TagOf(v).element, element);
            if (!element.empty()) {
                EXPECT_EQ(TagOf(v).flag, c.flag);
                // The attributes belong to the context of the current report, so they are fetched
                // afresh after each Run and compared by pointer.
                EXPECT_EQ(TagOf(v).attributes, Context().MoneyAttributes.get());
            }
            // CellValue gives null for an empty cell and the cast passes null on, so a row without
            // a note ends up with a null reference.
            const auto* ref = dynamic_cast<const CXBRLNoteRef*>(CellValue(RowAt(at), kNote));
            if (std::string(c.note).empty()) {
                EXPECT_EQ(ref, nullptr);
            } else {
                ASSERT_NE(ref, nullptr);
                EXPECT_EQ(ref->GetKey(), std::string("CTAP1.") + c.note);
            }
        }
    }
}

// With the trade computation suppressed the income block keeps the trading profit's row (only the trade's note goes,
// so the row refers to none), whatever the other income and the gains: the block adds up to the profits.
TEST_F(SummaryBlocksTest, TheIncomeBlockKeepsTheTradingProfitWithTheTradeSuppressed) {
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    // The report is not handed this object, so the option can reach it only through what is saved,
    // and that must happen before Run.
    ASSERT_TRUE(options.Save());
    // A negative and a zero gain, both without other income: neither may make the block or its
    // trading profit row disappear.
    for (const double gains : {-1.0, 0.0}) {
        SCOPED_TRACE(gains);
        Run([gains](CTAPReportData& d) { d.chargeableGains->net_chargeable_gains = gains; });
        EXPECT_EQ(Row("INCOME"), 0);
        EXPECT_EQ(Row("Net Trading profit"), 1);
        // Cell also gives null for a missing row; the line above establishes that the row is
        // there, so null here means it has no reference.
        EXPECT_EQ(dynamic_cast<const CXBRLNoteRef*>(Cell("Net Trading profit", kNote)), nullptr);
        EXPECT_EQ(TagOf(Cell("Net Trading profit", kMiddle)).element, "NetTradingProfits");
    }
    Run([](CTAPReportData& d) {
        // With taxed income added, its row follows the trading profit directly, at index 2,
        // although the gains are negative.
        d.chargeableGains->net_chargeable_gains = -1;
        d.unfrankedIncome->total = 80;
    });
    EXPECT_EQ(Row("INCOME"), 0);
    EXPECT_EQ(Row("Net Trading profit"), 1);
    EXPECT_EQ(Row("Taxed Income"), 2);
}

// ---- Profits -----------------------------------------------------------------------------------------------------

TEST_F(SummaryBlocksTest, GroupReliefIsTaggedWithTheSignOfItsFigure) {
    // The shown value keeps its sign, and the sign chooses the attributes: -5000 takes the
    // plus-sign set and 5000 the minus-sign set.
    for (const double relief : {-5000.0, 5000.0}) {
        Run([relief](CTAPReportData& d) { d.summaryReliefs->group_relief = relief; });
        const auto lines = LinesFrom("GROUP RELIEF");
        // LinesFrom is empty when the label is missing, so this also guards the row arithmetic
        // below, where -1 would give a bad index.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Lines()[static_cast<std::size_t>(Row("GROUP RELIEF") - 1)], "||||");
        const CXBRLDataValue* v = Cell("GROUP RELIEF", kRight);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), relief);
        EXPECT_EQ(TagOf(v).element, "GroupReliefClaimed");
        EXPECT_EQ(TagOf(v).attributes, relief < 0 ? Context().MoneyPlusSignAttributes.get()
                                                  : Context().MoneyMinusSignAttributes.get());
        EXPECT_EQ(dynamic_cast<const CXBRLNoteRef*>(Cell("GROUP RELIEF", kNote))->GetKey(), "CTAP1.GroupReliefClaim");
        EXPECT_EQ(lines[1], "||||-");
        // Searching backwards from position 0 tests for a prefix: the total's label must come
        // right after the rule, whatever amount follows it.
        EXPECT_EQ(lines[2].rfind("PROFITS CHARGEABLE TO CORPORATION TAX", 0), 0u);
    }
    // Brought-forward group relief is tagged from taxonomy 25 only.
    for (const long date : {Day(2020, 4, 1), Day(2014, 4, 1)}) {
        // Labels are matched whole, so this row is distinct from the plain GROUP RELIEF one.
        Run([](CTAPReportData& d) { d.summaryReliefs->group_relief_for_carried_forward_losses = -300; }, date);
        EXPECT_EQ(TagOf(Cell("B/FWD GROUP RELIEF", kRight)).element,
                  date == Day(2014, 4, 1) ? "" : "GroupReliefClaimedForCarriedForwardLosses");
    }
}

TEST_F(SummaryBlocksTest, DeductionsReliefsLossesAndCharges) {
    // The figures are chosen to add up down the table: 10,000 - 1,000 = 9,000, less 500 of reliefs
    // is 8,500, less 500 of charges is 8,000.
    Run([](CTAPReportData& d) {
        d.summaryReliefs->profit_before_deductions = 10000;
        d.summaryReliefs->profit_before_charges_and_group_relief = 9000;
        d.summaryReliefs->return_profits_before_charges_and_group_relief = 8500;
        d.summaryReliefs->profits_chargeable = 8000;
        d.deductions->has_trade_profits_deductions = 1;
        d.deductions->trade_profits_deductions = -1000;
        d.deductionsAndReliefs->line_count = 1;
        // Negative like the other deductions, yet its row prints a plain 500, where the trading
        // deductions print as (1,000) and the charges as (500).
        d.deductionsAndReliefs->total = -500;
        d.chargesPaid->non_trading_charges_utilised = -500;
    });
    const auto lines = LinesFrom("PROFIT BEFORE DEDUCTIONS");
    // The fourth column is the middle one and the fifth the right one. Subtotals and their rules
    // stay in the middle; only the final profit, with a single rule above and a double one below,
    // stands on the right.
    const std::vector<std::string> want = {
        "PROFIT BEFORE DEDUCTIONS|||10,000|",
        "||||",
        "Deductions from trading profits|||(1,000)|",
        "|||-|",
        "||||",
        "PROFIT BEFORE CHARGES AND GROUP RELIEF|||9,000|",
        "||||",
        "Deductions and reliefs|||500|",
        "|||-|",
        "||||",
        "Profits before charges and group relief|||8,500|",
        "||||",
        "Charges Paid|||(500)|",
        "||||-",
        "PROFITS CHARGEABLE TO CORPORATION TAX||||8,000",
        "||||=",
    };
    // Further rows may follow the expected ones, but fewer would make the loop read past the end.
    ASSERT_GE(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
    // Although the row prints 500 without brackets, the figure behind it is negative, and the tag
    // carries the plus-sign attributes, as a negative group relief does.
    EXPECT_EQ(TagOf(Cell("Deductions and reliefs", kMiddle)).attributes, Context().MoneyPlusSignAttributes.get());
    EXPECT_EQ(TagOf(Cell("Deductions and reliefs", kMiddle)).element, "TotalDeductionsAndReliefs");
    // This label and the mixed-case one below name two different rows, 9,000 and 8,500, each with
    // its own element. The lookup is case-sensitive, so the spelling must match exactly.
    EXPECT_EQ(TagOf(Cell("PROFIT BEFORE CHARGES AND GROUP RELIEF", kMiddle)).element,
              "ProfitsBeforeOtherDeductionsAndReliefs");
    EXPECT_EQ(TagOf(Cell("Profits before charges and group relief", kMiddle)).element,
              "ProfitsBeforeChargesAndGroupRelief");
    // The opening profit is printed but carries no element.
    EXPECT_EQ(TagOf(Cell("PROFIT BEFORE DEDUCTIONS", kMiddle)).element, "");
}

}  // namespace
