// The report of one loaded CTAP holding the corporation tax summary and one note section of the test's choosing,
// with figures put into the CTAP's calculators; the document is checked against the taxonomy after each run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sections_fixture.h"

#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace taggedtest {

class NoteSectionTest : public TaggedSectionsTest {
protected:
    using Figures = std::function<void(CTAPReportData&)>;

    // The report of the loaded CTAP holding the summary and a section of the class, with the figures put in (the
    // date chooses the taxonomy).
    template <class Section>
    void Run(const Figures& figures, long date = Day(2020, 4, 1)) {
        report_.reset();  // the current taxonomy is one per process: the old report ends first
        summary_ = nullptr;
        section_ = nullptr;
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       summary_ = new CCorpTaxSectionSummary(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, summary_);
                                                       section_ = new Section(CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, section_);
                                                   });
        report_->setUp = [figures](CTAPReportData& data, CTAPNo) {
            if (figures) figures(data);
        };
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }

    // The section printed a table; its first table, a row of it by number or by label (-1: none) and the only
    // value of a labelled row's column.
    bool Printed() const { return !TablesOf(*section_).empty(); }
    const CXBRLTable& Table() const { return *TablesOf(*section_).at(0); }
    const CXBRLTableRow& RowAt(int i) const { return *Table().GetRows().at(static_cast<std::size_t>(i)); }
    int Row(const std::string& label) const { return FindRow(Table(), label, report_->GetContext()); }
    const CXBRLDataValue* Cell(const std::string& label, int column) const {
        const int at = Row(label);
        return at < 0 ? nullptr : CellValue(RowAt(at), column);
    }
    // The one tag of the value; an empty tag when it has none or several.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    // The note column of the summary's row with the label, as printed.
    std::string SummaryNote(const std::string& label) const {
        const CXBRLTable& t = *TablesOf(*summary_).at(0);
        const int at = FindRow(t, label, report_->GetContext());
        return at < 0 ? "<no row>" : CellText(*t.GetRows().at(static_cast<std::size_t>(at)), 1, report_->GetContext());
    }
    CCorpTaxReportContext& Context() { return report_->ReportContext(); }

    std::unique_ptr<SectionsReport> report_;
    CXBRLSection* summary_ = nullptr;
    CXBRLSection* section_ = nullptr;
};

}  // namespace taggedtest
