// The line printers and tests that the printed computation's sections share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "btba/btba010.h"
#include "busobjects/CapitalAllowances.h"
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"
#include "recordstore/fac.h"
#include "taxdata/LegislationDates.h"

namespace {

using Report = BasicCorporationTaxReport;

// SetUp isn't extended here, so a test that needs an accounting period loads one itself, with the
// dates that suit it.
class BasicLinePrintersTest : public BasicSectionsTest {
protected:
    // Goes through the loaded accounting period, so LoadCTAP has to come first.
    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }
};

// ---- Adjustment lines ----

TEST_F(BasicLinePrintersTest, ZeroAdjustmentPrintsNothingAndKeepsItsLabel) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    // A writable array, because the printer empties the label once it has used it; a string
    // literal could not be changed that way.
    char label[8] = "Add:";
    // A zero amount must leave the label alone. Otherwise "Add:" would be lost with the line that
    // wasn't printed, and the group's first visible line would have no heading.
    EXPECT_EQ(Report::PrintAdjustmentLine(label, "Industrial buildings balancing charges", 1002, 0.0), 0.0);
    EXPECT_STREQ(label, "Add:");
    EXPECT_EQ(Text().find("Industrial buildings"), std::string::npos) << Text();

    // The answer is the amount in whole pounds, the same figure that the line shows: 1,234.6 gives
    // 1,235, and -20.2 below gives -20, printed as (20).
    EXPECT_EQ(Report::PrintAdjustmentLine(label, "Other balancing charges", 1002, 1234.6), 1235.0);
    EXPECT_STREQ(label, "") << "the label heads its group's first line only";
    EXPECT_EQ(Report::PrintAdjustmentLine(label, "Industrial buildings balancing charges", 1002, -20.2), -20.0);
    const std::vector<std::string> lines = Lines();
    const std::size_t first = ctaxtest::FindLine(lines, "Other balancing charges");
    const std::size_t second = ctaxtest::FindLine(lines, "Industrial buildings");
    ASSERT_NE(first, std::string::npos) << Text();
    ASSERT_NE(second, std::string::npos) << Text();
    // Searching backwards from position 0 can match only at the start of the line, so this checks
    // that the label comes first.
    EXPECT_EQ(lines[first].rfind("Add:", 0), 0u) << lines[first];
    EXPECT_NE(lines[first].find("1,235"), std::string::npos) << lines[first];
    EXPECT_EQ(lines[second].find("Add:"), std::string::npos) << lines[second];
    EXPECT_NE(lines[second].find("(20)"), std::string::npos) << lines[second];
    EXPECT_EQ(rp_currentset(), basic::g_MainSet) << "the four-column set is current again";
}

// ---- Losses carried forward ----

TEST_F(BasicLinePrintersTest, LossesCarriedForwardByWhenTheTradeEnded) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    // The day the trade ended decides the wording. An end on the CTAP's last day makes the whole
    // 5,000 unavailable, even though 0 is passed in; an end within the CTAP changes nothing; an
    // earlier end keeps the 5,000 but calls it remaining.
    const struct {
        const char* name;
        // Zero stands for a trade that has not ended.
        long ended;
        double unavailable;
        const char* unavailableText;  // null: no such line
        const char* closing;
        const char* closingAmount;
    } cases[] = {
        {"trading", 0, 0.0, nullptr, "Losses carried forward", "5,000"},
        {"trading, part unavailable", 0, 1000.0, "(1,000)", "Losses carried forward", "4,000"},
        {"ceased on the CTAP's end", Day(2023, 12, 31), 0.0, "(5,000)", "Losses remaining", "NIL"},
        {"ceased within the CTAP", Day(2023, 6, 30), 0.0, nullptr, "Losses carried forward", "5,000"},
        {"ceased before the CTAP", Day(2022, 6, 30), 0.0, nullptr, "Losses remaining", "5,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rp_reset();
        SetTradeEnded(Day(2020, 1, 1), c.ended);
        // The column set is made and selected anew for each case, after the reset and before
        // anything is printed with it.
        basic::MakeMainSet();
        rp_selectset(basic::g_MainSet);
        // In the second case 5,000 less the 1,000 unavailable leaves 4,000 to carry forward.
        Report::PrintLossesCarriedForward(FirstCTAP(), 5000.0, c.unavailable, 1002);
        const std::vector<std::string> lines = Lines();
        const std::size_t unavailable = ctaxtest::FindLine(lines, "Losses unavailable to carry forward");
        if (c.unavailableText == nullptr) {
            EXPECT_EQ(unavailable, std::string::npos) << Text();
        } else {
            ASSERT_NE(unavailable, std::string::npos) << Text();
            // The unavailable amount stands one column inside the closing amount, which is in the
            // column passed to the printer.
            EXPECT_EQ(ctaxtest::ColumnOf(lines[unavailable], c.unavailableText), 1001) << lines[unavailable];
        }
        const std::size_t closing = ctaxtest::FindLine(lines, c.closing);
        ASSERT_NE(closing, std::string::npos) << Text();
        EXPECT_EQ(ctaxtest::ColumnOf(lines[closing], c.closingAmount), 1002) << lines[closing];
    }
}

// ---- The account analysis table ----

TEST_F(BasicLinePrintersTest, AccountAnalysisTableCarriesItsTotalsOverAPage) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    // Three rows fit on one page, while 70 run over and bring out the carried and brought forward
    // lines.
    for (const int rowsCount : {3, 70}) {
        SCOPED_TRACE(rowsCount);
        rp_reset();
        std::list<AccountAnalysisRow> rows;
        // Only the odd rows have a disallowed amount, so the two totals differ and can't be
        // mistaken for each other.
        for (int i = 1; i <= rowsCount; ++i) rows.push_back({"Entertaining " + std::to_string(i), 100.0, i % 2 ? 10.0 : 0.0});
        Report::PrintAccountAnalysisTable(0, 0, "Entertaining", rows);
        const std::vector<std::string> lines = Lines();
        const std::size_t carried = ctaxtest::FindLine(lines, "Amount c/f");
        const std::size_t brought = ctaxtest::FindLine(lines, "Amount b/f");
        if (rowsCount == 3) {
            EXPECT_EQ(carried, std::string::npos) << Text();
            EXPECT_EQ(brought, std::string::npos);
        } else {
            ASSERT_NE(carried, std::string::npos) << Text();
            ASSERT_NE(brought, std::string::npos);
            EXPECT_LT(carried, brought);
            EXPECT_GT(rp_currentreport().pages.size(), 1u);
            // What was carried is what is brought: the same two totals.
            EXPECT_EQ(lines[carried].substr(lines[carried].find("c/f") + 3),
                      lines[brought].substr(lines[brought].find("b/f") + 3));
        }
        // The grand totals: every row's amount and disallowed amount.
        const std::string total = rp_formatamount(100.0 * rowsCount, "le:0 de:0 ne:br ro:ne co:ye ze:ze");
        // The whole-number division counts the odd rows: 3 rows give 2 and a total of 20, 70 rows
        // give 35 and a total of 350.
        const std::string disallowed = rp_formatamount(10.0 * ((rowsCount + 1) / 2), "le:0 de:0 ne:br ro:ne co:ye ze:ze");
        bool found = false;
        // Both totals must stand on one line, each in its own column. Lines with "Amount" are left
        // out so that a carried or brought forward line can't pass for the grand total.
        for (const std::string& l : lines)
            if (ctaxtest::ColumnOf(l, total) == 1002 && ctaxtest::ColumnOf(l, disallowed) == 1003 &&
                l.find("Amount") == std::string::npos)
                found = true;
        EXPECT_TRUE(found) << Text();
    }
}

// ---- Rate texts ----

TEST_F(BasicLinePrintersTest, RateTextsInPlainDecimal) {
    // Amounts are rounded to whole pounds, with 999.5 going up to 1,000, while rates keep their
    // decimals and drop idle zeros. The 1,500,000 matters because a default number format would
    // write it as 1.5e+06.
    const struct {
        double amount;
        double rate;
        const char* text;
    } cases[] = {{171831.4, 19.0, "171,831 @ 19%"},   {1000.0, 22.5, "1,000 @ 22.5%"}, {50000.0, 0.75, "50,000 @ 0.75%"},
                 {999.5, 25.0, "1,000 @ 25%"},         {0.0, 19.0, "0 @ 19%"},         {1500000.0, 130.0, "1,500,000 @ 130%"}};
    for (const auto& c : cases) {
        std::string out;
        // The text is both returned and left in the string passed in, so both are checked.
        EXPECT_EQ(Report::FormatRateText(out, c.amount, c.rate), c.text);
        EXPECT_EQ(out, c.text);
    }
    std::string pounds;
    Report::FormatPoundsText(pounds, -2500.0);
    // A negative takes a minus sign here, not the brackets used in the printed columns.
    EXPECT_EQ(pounds, "-2,500");
}

// ---- Buildings allowances of the CTAP ----

TEST_F(BasicLinePrintersTest, BuildingsAllowanceFiguresByTheCTAPsEnd) {
    LoadCTAP(Day(2016, 1, 1), Day(2016, 12, 31));
    BuildingsAllowanceFigures module{};
    module.industrial_allowances = 3000;
    module.renovation_allowance = 700;
    // The figures are stored once, under CTAP 1, before the cases run. What changes from case to
    // case is the CTAP's end and whether the result has a figure of its own.
    ASSERT_TRUE(btba010_store_figures(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, module));
    const struct {
        long end;
        bool ownFigures;
        // 0 means that the result has its own figures, 1 that the module's are loaded, and 2 that
        // the CTAP ends too late. The last case has own figures and still answers 2, so the end
        // date goes before them.
        int answer;
        bool loaded;
    } cases[] = {
        {Day(2016, 12, 31), false, 1, true},
        {Day(2016, 12, 31), true, 0, false},
        {Day(2017, 3, 31), false, 1, true},
        {Day(2017, 4, 1), false, 2, false},  // ends on the day buildings allowances end
        {Day(2017, 12, 31), true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        Result(1)->ctap_end.SetDay(static_cast<std::int32_t>(c.end));
        Result(1)->iba_allowances = c.ownFigures ? 500.0 : 0.0;
        // This must be gone after the call whatever the answer. If it stayed, the sum below would
        // be 1 too high.
        BPRATotals[0] = 1.0;  // left over from another CTAP
        // Despite its name the call prints nothing: it clears the totals, fills them from the
        // module where that applies, and reports which case it found.
        EXPECT_EQ(Report::PrintBPRALines(&g_CTaxCurrency, Result(1)), c.answer);
        double sum = 0;
        for (double v : BPRATotals) sum += v;
        for (double v : BPRAImprovements) sum += v;
        // The industrial allowance stands under both readings of the totals record (at 16 and at 72).
        EXPECT_EQ(sum, c.loaded ? 6700.0 : 0.0) << "the module is asked only for answer 1";
        // These two entries hold the industrial 3,000 once. The full sum has it twice, plus the
        // renovation 700: 2 x 3,000 + 700 = 6,700.
        EXPECT_EQ(BPRATotals[2] + BPRATotals[3], c.loaded ? 3000.0 : 0.0);
    }
    EXPECT_TRUE(Lines().empty()) << "nothing printed";
}

// ---- The lines of the trade computation's deductions block ----

TEST_F(BasicLinePrintersTest, DeductionsBlockCountsEachEnhancedDeductionAsOneLine) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    Begin();
    // The block takes the enhanced deductions from the CTAP's capital allowances, as the pages keep them.
    const auto count = [](const CapitalAllowancesFigures& f, double profitOnDisposal) {
        // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
        // value. Each call stores under the same CTAP, so the figures have to be in place before
        // the lines are counted.
        EXPECT_TRUE(CCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
        // The answer is the number of lines in the block, not an amount.
        return Report::PrintCapitalAllowancesLines(&g_CTaxCurrency, Result(1), profitOnDisposal, 0.0);
    };
    EXPECT_EQ(count(CapitalAllowancesFigures{}, 0.0), 0) << "nothing to deduct";
    using Figure = double& (*)(CapitalAllowancesFigures&);
    const struct {
        const char* name;
        Figure figure;
    } cases[] = {
        {"orchestra",
         [](CapitalAllowancesFigures& f) -> double& { return f.EnhancedExpenditureAdjDI[int(EnhancedSector::Orchestra)]; }},
        {"theatre touring",
         [](CapitalAllowancesFigures& f) -> double& {
             // The double& return type is needed: without it the lambda would hand back a copy,
             // and the test's figure would never reach the record.
             return f.EnhancedExpenditureAdjDI[int(EnhancedSector::TheatreTourProd)];
         }},
        {"permanent museum",
         [](CapitalAllowancesFigures& f) -> double& {
             return f.EnhancedExpenditureAdjDI[int(EnhancedSector::PermanentMuseum)];
         }},
        {"research and development",
         [](CapitalAllowancesFigures& f) -> double& { return f.RAndDEnhancedExpenditureAdjDI; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapitalAllowancesFigures f;
        c.figure(f) = 4000.0;
        EXPECT_EQ(count(f, 0.0), 1) << "its only line";
        // The enhanced deduction and the profit on disposals take a line each, so 1 + 1 = 2.
        EXPECT_EQ(count(f, 500.0), 2) << "with a profit on disposals";
        c.figure(f) = -4000.0;  // a negative figure is no deduction
        EXPECT_EQ(count(f, 0.0), 0);
    }
    CapitalAllowancesFigures two;
    two.EnhancedExpenditureAdjDI[int(EnhancedSector::Orchestra)] = 1500.0;
    two.EnhancedExpenditureAdjDI[int(EnhancedSector::TheatreMainRate)] = 2500.0;
    // The 1,500 and the 2,500 belong to different sectors and aren't merged into a single line of
    // 4,000.
    EXPECT_EQ(count(two, 0.0), 2) << "one line each";
    EXPECT_TRUE(Lines().empty()) << "the count prints nothing";
}

// ---- The tests of the tax calculation ----

TEST_F(BasicLinePrintersTest, TaxCalculationAdjustmentsByTheirFigures) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    Begin();
    // Taken by reference, so that the pointers in the table below reach the same record that the
    // tests are given.
    CT600Struct& r = Return();
    EXPECT_FALSE(Report::HasTaxCalculationAdjustments(&r));
    EXPECT_FALSE(Report::HasTaxCalculationAdjustments(nullptr));
    const struct {
        const char* name;
        // Some of the figures lie in the return record and others in the current CTAP's global
        // data. The tests read both, although only the return record is passed to them.
        double* figure;
        bool (*test)(const CT600Struct*);
    } cases[] = {
        {"double taxation relief", &r.deductions.DTRExcludingTrainingAllowance, &Report::HasTaxOffsetFigures},
        {"ACT set off", &g_CurrentCTAPData.act_set_off, &Report::HasTaxOffsetFigures},
        {"loans to participators", &r.deductions.TaxPayableOnLoansToParticipators, &Report::HasOtherTaxPayableFigures},
        {"bank surcharge", &r.deductions.BankSurchargePayable, &Report::HasOtherTaxPayableFigures},
        {"income tax deducted", &g_CurrentCTAPData.tax_calculation_figure, &Report::HasIncomeTaxFigures},
        {"vaccine tax credit", &r.reconciliation.VaccineTaxCredit, &Report::HasTaxCreditFigures},
        {"tax already paid", &g_CurrentCTAPData.reconciliation_figure, &Report::HasTaxCreditFigures},
    };
    // Each figure is tried at -50 and at 50, then put back to zero. Were it left at 50, the
    // combined test would already be true when the next case expects false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *c.figure = -50;  // a negative figure is no adjustment
        EXPECT_FALSE(c.test(&r));
        EXPECT_FALSE(Report::HasTaxCalculationAdjustments(&r));
        *c.figure = 50;
        EXPECT_TRUE(c.test(&r));
        // One positive figure in any of the four groups tried here is enough for the combined
        // test.
        EXPECT_TRUE(Report::HasTaxCalculationAdjustments(&r));
        *c.figure = 0;
    }
}

}  // namespace
