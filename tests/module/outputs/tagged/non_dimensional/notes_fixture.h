// The non-dimensional tagged computation of a loaded 2012 client with figures put into its CTAP's calculators (and
// return record) before the sections are built, and helpers that find one note of the CTAP and read its tables.
#pragma once

#include "../sections_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"

namespace notestest {

using namespace taggedtest;
using Figures = std::function<void(CTAPReportDataNonDimensional&)>;

// The report of every CTAP of the loaded period; the figures go into each collected CTAP's record.
class NotesReport : public CCorpTaxReportNonDimensional {
public:
    NotesReport(G_CURRENCY* client, Figures figures)
        : CCorpTaxReportNonDimensional(client, 0), figures_(std::move(figures)) {}
    void BuildSections() override {
        CCorpTaxReportNonDimensional::BuildSections();
        for (auto& [number, data] : ReportContext().CTAPData)
            if (!data.IsEmpty() && figures_) figures_(data);
    }

private:
    Figures figures_;
};

class NotesNonDimensionalTest : public TaggedSectionsTest {
protected:
    void LoadYear() {
        LoadOneCTAP(Day(2012, 1, 1), Day(2012, 12, 31));
        BuildPostingMaster();
    }
    // Sets one computation option of the loaded client and period.
    static void SetOption(void (CCorpTaxComputationOptionsModel::*set)(bool, bool)) {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        (options.*set)(true, true);
        ASSERT_TRUE(options.Save());
    }

    // Processes the report with the figures; the document must pass the taxonomy check.
    void Run(const Figures& figures = nullptr) {
        report_.reset();
        rp_reset();
        report_ = std::make_unique<NotesReport>(&g_CTaxCurrency, figures);
        ASSERT_TRUE(report_->Process(nullptr));
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }

    // The first CTAP's section of the class.
    template <class Section>
    const Section& Note() const {
        const CXBRLSection* contents = report_->GetSections().at(1);
        for (const CXBRLSection* s : contents->GetSubSections().at(0)->GetSubSections())
            if (const auto* found = dynamic_cast<const Section*>(s)) return *found;
        throw std::logic_error("no such section");
    }
    template <class Section>
    bool Printed() const {
        return Note<Section>().HasContent();
    }
    // The note's n-th table.
    template <class Section>
    const CXBRLTable& TableOf(std::size_t n = 0) const {
        return *TablesOf(Note<Section>()).at(n);
    }
    template <class Section>
    std::vector<std::string> LinesOf(std::size_t n = 0) const {
        return RowLines(TableOf<Section>(n), Context());
    }
    const CXBRLReportContext* Context() const { return report_->GetContext(); }
    // The number the note of the key was registered under; empty when it was not.
    std::string NoteNumber(const std::string& key) const {
        for (const auto& [k, number] : Context()->GetNotes())
            if (k == "CTAP1." + key) return number;
        return {};
    }

    // The value of the table's labelled row in the column; null when the row or the value is missing.
    const CXBRLDataValue* Cell(const CXBRLTable& table, const std::string& label, int column, int from = 0) const {
        const int at = FindRow(table, label, Context(), from);
        return at < 0 ? nullptr : CellValue(*table.GetRows().at(static_cast<std::size_t>(at)), column);
    }
    static const CXBRLDataValue* CellAt(const CXBRLTable& table, std::size_t row, int column) {
        return CellValue(*table.GetRows().at(row), column);
    }
    // The one tag of the value; an empty tag when it has none or several.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    static bool Untagged(const CXBRLDataValue* v) { return v != nullptr && v->GetTags().empty(); }

    CCorpTaxReportContextNonDimensional& Report() { return report_->ReportContext(); }
    CTAPReportDataNonDimensional& Data() { return Report().GetCTAPData(static_cast<CTAPNo>(1)); }
    const CXBRLAttributes* Money() { return Report().MoneyAttributes.get(); }
    const CXBRLAttributes* Plus() { return Report().PlusSignAttributes.get(); }
    const CXBRLAttributes* Minus() { return Report().MinusSignAttributes.get(); }
    CXBRLTag InYear(const std::string& element, const CXBRLAttributes* attributes, bool flag = false) {
        return CXBRLTag{element, attributes, Data().YearContext, nullptr, flag};
    }
    CXBRLTag AtClose(const std::string& element, const CXBRLAttributes* attributes, bool flag = false) {
        return CXBRLTag{element, attributes, Data().CarriedForwardContext, nullptr, flag};
    }
    // The printed text of a column's heading.
    std::string Heading(const CXBRLTable& table, std::size_t column) const {
        std::string text;
        for (const auto& v : table.GetColumns().at(column)->GetHeading()) text += v->GetPrintedText(Context());
        return text;
    }
    static std::vector<std::pair<int, unsigned>> Columns(const CXBRLTable& table) {
        std::vector<std::pair<int, unsigned>> made;
        for (const auto& c : table.GetColumns()) made.emplace_back(c->GetWidth(), c->GetSpacing());
        return made;
    }

    std::unique_ptr<NotesReport> report_;
};

}  // namespace notestest
