// The corporation tax summary: its frame and title, the income block, the profits block down to the profits
// chargeable, the corporation tax, other charges and income tax blocks, the credits and the ending with the tax
// payable or repayable, its due date or instalments.
#include "sections_fixture.h"

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "reporting/Reporting.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;

class SummaryTest : public TaggedSectionsTest {
protected:
    // Builds the summary of every CTAP of the loaded period (report date `date` chooses the taxonomy).
    void Run(long date, std::function<void(CTAPReportData&, CTAPNo)> figures = nullptr) {
        summaries_.clear();
        report_.reset();  // the current taxonomy is one per process: the old report ends first
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       auto* s = new CCorpTaxSectionSummary(CCTAPEnumerationSupport(ctap));
                                                       summaries_.push_back(s);
                                                       r.AddSubSection(contents, s);
                                                   });
        report_->setUp = std::move(figures);
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    const CXBRLTable& Table(std::size_t ctap = 0) const { return *TablesOf(*summaries_.at(ctap)).at(0); }
    std::vector<std::string> Lines(std::size_t ctap = 0) const { return RowLines(Table(ctap), report_->GetContext()); }
    int Row(const std::string& label, std::size_t ctap = 0) const { return FindRow(Table(ctap), label, report_->GetContext()); }
    const CXBRLTableRow& RowAt(int index, std::size_t ctap = 0) const {
        return *Table(ctap).GetRows().at(static_cast<std::size_t>(index));
    }
    // The single value of a column of the row with the label.
    const CXBRLDataValue* Value(const std::string& label, int column, std::size_t ctap = 0) const {
        const int at = Row(label, ctap);
        return at < 0 ? nullptr : CellValue(RowAt(at, ctap), column);
    }
    const CXBRLContext* PeriodContext(CTAPNo ctap) {
        return report_->ReportContext().GetCompanyContextSet(static_cast<std::int32_t>(ctap))->GetPeriodContext(NoQualifiers);
    }

    std::unique_ptr<SectionsReport> report_;
    std::vector<CCorpTaxSectionSummary*> summaries_;
};

TEST_F(SummaryTest, TheFrameTakesNoNoteAndTitlesEachCTAPOfSeveral) {
    LoadOneYear();
    Run(Day(2020, 4, 1));
    ASSERT_EQ(summaries_.size(), 1u);
    const CCorpTaxSectionSummary& s = *summaries_[0];
    EXPECT_EQ(s.GetFlagWord(), 3u);
    EXPECT_EQ(HeadingsOf(s), std::vector<std::string>{"CORPORATION TAX SUMMARY"});
    EXPECT_EQ(s.GetSectionTitle(), "Corporation Tax Summary");
    EXPECT_TRUE(report_->GetContext()->GetNotes().empty());
    const auto& columns = Table().GetColumns();
    ASSERT_EQ(columns.size(), 5u);
    const int widths[5] = {20, 6, 10, 10, 10};
    const char* headings[5] = {"", "Note", "\xC2\xA3", "\xC2\xA3", "\xC2\xA3"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(columns[i]->GetWidth(), widths[i]);
        std::string heading;
        for (const auto& h : columns[i]->GetHeading()) heading += h->GetPrintedText(nullptr);
        EXPECT_EQ(heading, headings[i]);
    }
}

TEST_F(SummaryTest, EachOfSeveralCTAPsHasItsPeriodInTheTitle) {
    LoadTwoCTAPs();
    Run(Day(2022, 1, 1));
    ASSERT_EQ(summaries_.size(), 2u);
    EXPECT_EQ(summaries_[0]->GetSectionTitle(), "Corporation Tax Summary (for the period from 01/01/2022 to 31/12/2022)");
    EXPECT_EQ(summaries_[1]->GetSectionTitle(), "Corporation Tax Summary (for the period from 01/01/2023 to 31/03/2023)");
    EXPECT_TRUE(report_->GetContext()->GetNotes().empty());
}

TEST_F(SummaryTest, ANilTradingProfitStillPrintsItsRowTaggedByTheTaxonomy) {
    // The report's date chooses the taxonomy: 12 before 1 April 2015, 40 after.
    const struct {
        long date;
        std::int32_t subtype;
        const char* label;
        const char* element;
    } cases[] = {
        {Day(2020, 4, 1), 0, "Net Trading profit", "NetTradingProfits"},
        {Day(2014, 4, 1), 0, "Net Trading profit", "NetTradingAndProfessionalProfits"},
        {Day(2020, 4, 1), 1, "UK Land and Buildings", "IncomeFromAPropertyBusiness"},
        {Day(2014, 4, 1), 1, "UK Land and Buildings", "IncomeFromUKLandAndBuildings"},
    };
    LoadOneYear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + std::string(" ") + c.element);
        g_CTaxCurrency.subtype = c.subtype;
        Run(c.date);
        const int income = Row("INCOME");
        ASSERT_GE(income, 0);
        EXPECT_TRUE(CellValue(RowAt(income), 0)->IsBold());
        const int trade = Row(c.label);
        ASSERT_EQ(trade, income + 1);
        EXPECT_EQ(CellText(RowAt(trade), CCorpTaxSectionSummary::kNote, report_->GetContext()), "");
        const auto notes = RowAt(trade).ValuesIn(CCorpTaxSectionSummary::kNote);
        ASSERT_EQ(notes.size(), 1u);
        ASSERT_NE(dynamic_cast<const CXBRLNoteRef*>(notes[0]), nullptr);
        EXPECT_EQ(dynamic_cast<const CXBRLNoteRef*>(notes[0])->GetKey(), "CTAP1.NetTradingProfit");
        const CXBRLDataValue* v = CellValue(RowAt(trade), CCorpTaxSectionSummary::kMiddle);
        ASSERT_NE(v, nullptr);
        EXPECT_DOUBLE_EQ(v->GetNumericValue(), 0.0);
        EXPECT_EQ(v->GetUsingString().GetSpec(), "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze");
        ASSERT_EQ(v->GetTags().size(), 1u);
        EXPECT_EQ(v->GetTags()[0].element, c.element);
        EXPECT_EQ(v->GetTags()[0].attributes, report_->ReportContext().MoneyAttributes.get());
        EXPECT_EQ(v->GetTags()[0].context, PeriodContext(CTAPNo_1));
        EXPECT_TRUE(v->GetTags()[0].flag);
        // A property business has one property row, its own.
        if (c.subtype == 1) {
            EXPECT_EQ(FindRow(Table(), "UK Land and Buildings", report_->GetContext(), trade + 1), -1);
        }
        g_CTaxCurrency.subtype = 0;
    }
}

// "Suppress Trade Computation" leaves out the trade's note, not its profit: the row stays under the heading, tagged,
// without a reference to the note that is not there, so that the income still adds up to the profits chargeable.
TEST_F(SummaryTest, WithTheTradeComputationSuppressedTheTradingProfitStaysWithoutItsNote) {
    LoadOneYear();
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    Run(Day(2020, 4, 1));
    const int income = Row("INCOME");
    ASSERT_GE(income, 0);
    const int trade = Row("Net Trading profit");
    ASSERT_EQ(trade, income + 1);
    EXPECT_TRUE(RowAt(trade).ValuesIn(CCorpTaxSectionSummary::kNote).empty());
    const CXBRLDataValue* v = CellValue(RowAt(trade), CCorpTaxSectionSummary::kMiddle);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetTags().size(), 1u);
    EXPECT_EQ(v->GetTags()[0].element, "NetTradingProfits");
    EXPECT_EQ(Lines()[static_cast<std::size_t>(trade + 1)], "||||-");
}

TEST_F(SummaryTest, ProfitsChargeableCloseTheProfitsBlockAlsoWhenEverythingIsNil) {
    LoadTwoCTAPs();
    Run(Day(2022, 1, 1));
    for (std::size_t i = 0; i < 2; ++i) {
        const int at = Row("PROFITS CHARGEABLE TO CORPORATION TAX", i);
        ASSERT_GT(at, 0);
        const auto lines = Lines(i);
        EXPECT_EQ(lines[static_cast<std::size_t>(at - 1)], "||||-");
        EXPECT_EQ(lines[static_cast<std::size_t>(at + 1)], "||||=");
        const CXBRLDataValue* v = CellValue(RowAt(at, i), CCorpTaxSectionSummary::kRight);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetPrintedText(report_->GetContext()), "0");
        ASSERT_EQ(v->GetTags().size(), 1u);
        EXPECT_EQ(v->GetTags()[0].element, "TotalProfitsChargeableToCorporationTax");
        EXPECT_EQ(v->GetTags()[0].context, PeriodContext(i == 0 ? CTAPNo_1 : CTAPNo_2));
        // No deductions: none of the rows above the profits chargeable but the income.
        EXPECT_EQ(Row("PROFIT BEFORE DEDUCTIONS", i), -1);
        EXPECT_EQ(Row("GROUP RELIEF", i), -1);
    }
}

}  // namespace
