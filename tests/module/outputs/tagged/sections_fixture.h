// A loaded client of one or two CTAPs with a dimensional report whose sections the test chooses, and helpers that
// read the built tables back: a cell's printed text, a row by its label, the tags of a value.
#pragma once

#include "../../computation/steps_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "../../../xbrl/taxonomy_check.h"
#include "bustaxperiod/AccountPeriod.h"
#include "reportwriter/rp.h"
#include "outputs/tagged/dimensional/CorpTaxReport.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace taggedtest {

// A dimensional report of the loaded client: every CTAP of the period (or the chosen one) is collected and begun,
// then `build` adds the sections under the contents section.
class SectionsReport : public CCorpTaxReport {
public:
    using Build = std::function<void(SectionsReport&, CXBRLSection* contents, CTAPNo ctap)>;
    SectionsReport(G_CURRENCY* client, long date, long ctapCode, Build build, bool withCover = false)
        : CCorpTaxReport(client, date, ctapCode), build_(std::move(build)), with_cover_(withCover) {}

    void BuildSections() override {
        SetReportTitle(kTaggedComputationTitle);
        if (with_cover_) AddSection(new CCorpTaxSectionCoverSheet());
        contents_ = AddSection(new CCorpTaxSectionTableOfContents());
        const int first = GetChosenCTAPCode() == 0 ? 1 : GetChosenCTAPCode() - 5;
        const int last = GetChosenCTAPCode() == 0 ? 4 : first;
        for (int n = first; n <= last; ++n) {
            const CCTAPEnumerationSupport ctap(static_cast<CTAPNo>(n));
            if (!ReportContext().CollectCTAPData(ctap)) continue;
            ReportContext().BeginCTAP(ctap.enumVal());
            if (setUp) setUp(*ReportContext().GetCTAPData(ctap.enumVal()), ctap.enumVal());
            build_(*this, contents_, ctap.enumVal());
        }
        ReportContext().EndCTAPs();
    }
    CXBRLSection* Contents() const { return contents_; }
    // Called for each CTAP after its record was collected: tests put their figures into the calculators here.
    std::function<void(CTAPReportData&, CTAPNo)> setUp;

private:
    Build build_;
    bool with_cover_;
    CXBRLSection* contents_ = nullptr;
};

// The printed text of the values of a row's column, one after another.
inline std::string CellText(const CXBRLTableRow& row, int column, const CXBRLReportContext* context) {
    std::string text;
    for (const CXBRLDataValue* v : row.ValuesIn(column)) text += v->GetPrintedText(context);
    return text;
}

// The only value of a row's column; null when it holds none or several.
inline const CXBRLDataValue* CellValue(const CXBRLTableRow& row, int column) {
    const auto values = row.ValuesIn(column);
    return values.size() == 1 ? values[0] : nullptr;
}

// The tables of a section in order.
inline std::vector<const CXBRLTable*> TablesOf(const CXBRLSection& section) {
    std::vector<const CXBRLTable*> out;
    for (const auto& b : section.GetBlocks())
        if (b.table) out.push_back(b.table.get());
    return out;
}

// The sub-heading texts of a section in order.
inline std::vector<std::string> HeadingsOf(const CXBRLSection& section) {
    std::vector<std::string> out;
    for (const auto& b : section.GetBlocks())
        if (b.heading) out.push_back(b.heading->GetText());
    return out;
}

// The first row whose column-0 text is `label`, from row `from` on; -1 when none.
inline int FindRow(const CXBRLTable& table, const std::string& label, const CXBRLReportContext* context, int from = 0) {
    const auto& rows = table.GetRows();
    for (int i = from; i < static_cast<int>(rows.size()); ++i)
        if (CellText(*rows[static_cast<std::size_t>(i)], 0, context) == label) return i;
    return -1;
}

// One line per row: the printed texts of its columns separated by "|", a rule as "-" or "=".
inline std::vector<std::string> RowLines(const CXBRLTable& table, const CXBRLReportContext* context) {
    std::vector<std::string> out;
    const int columns = static_cast<int>(table.GetColumns().size());
    for (const auto& row : table.GetRows()) {
        std::string line;
        for (int c = 0; c < columns; ++c) {
            if (c > 0) line += "|";
            for (const CXBRLDataValue* v : row->ValuesIn(c))
                line += v->GetRule() == 1 ? "-" : v->GetRule() == 2 ? "=" : v->GetPrintedText(context);
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace taggedtest

class TaggedSectionsTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        rp_reset();
        CCorpTaxReportContext::ResetTaxonomyId();
    }
    void TearDown() override {
        CCorpTaxReportContext::ResetTaxonomyId();
        rp_reset();
        StepsFixture::TearDown();
    }

    // A period of fifteen months: CTAP 1 for 2022, CTAP 2 from January to March 2023.
    void LoadTwoCTAPs() {
        LoadComputationClient(Day(2022, 1, 1), Day(2023, 3, 31), {0.8, 0.2});
        BuildPostingMaster();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
    // One CTAP from 1 April 2020 to 31 March 2021.
    void LoadOneYear(long start = Day(2020, 4, 1), long end = Day(2021, 3, 31)) {
        LoadOneCTAP(start, end);
        BuildPostingMaster();
    }
};
