// The corporation tax summary of one CTAP over figures put into its calculators, and the reading of its table,
// shared by the tests of the summary's blocks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sections_fixture.h"

#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace taggedtest {

using Figures = std::function<void(CTAPReportData&)>;

class SummaryBlocksTest : public TaggedSectionsTest {
protected:
    void SetUp() override {
        TaggedSectionsTest::SetUp();
        LoadOneYear();
    }
    // The summary of the one CTAP with the figures put in (report date `date` chooses the taxonomy).
    void Run(const Figures& figures, long date = Day(2020, 4, 1)) {
        report_.reset();  // the current taxonomy is one per process: the old report ends first
        summary_ = nullptr;
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       summary_ = new CCorpTaxSectionSummary(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, summary_);
                                                   });
        report_->setUp = [figures](CTAPReportData& data, CTAPNo) {
            if (figures) figures(data);
        };
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    const CXBRLTable& Table() const { return *TablesOf(*summary_).at(0); }
    std::vector<std::string> Lines() const { return RowLines(Table(), report_->GetContext()); }
    int Row(const std::string& label) const { return FindRow(Table(), label, report_->GetContext()); }
    const CXBRLTableRow& RowAt(int i) const { return *Table().GetRows().at(static_cast<std::size_t>(i)); }
    const CXBRLDataValue* Cell(const std::string& label, int column) const {
        const int at = Row(label);
        return at < 0 ? nullptr : CellValue(RowAt(at), column);
    }
    // The one tag of the value; an empty tag when it has none or several.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    CCorpTaxReportContext& Context() { return report_->ReportContext(); }
    const CXBRLContext* Period() {
        return Context().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers);
    }
    // The lines from the first with the label to the end.
    std::vector<std::string> LinesFrom(const std::string& label) const {
        const auto lines = Lines();
        const int at = Row(label);
        if (at < 0) return {};
        return std::vector<std::string>(lines.begin() + at, lines.end());
    }

    std::unique_ptr<SectionsReport> report_;
    CCorpTaxSectionSummary* summary_ = nullptr;
};

constexpr int kNote = CCorpTaxSectionSummary::kNote;
constexpr int kMiddle = CCorpTaxSectionSummary::kMiddle;
constexpr int kRight = CCorpTaxSectionSummary::kRight;

}  // namespace taggedtest
