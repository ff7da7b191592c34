// The user's notes of a CTAP in the dimensional tagged computation: printed line by line and, except under the
// oldest taxonomy, kept whole as one hidden text fact of the CTAP's period.

#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {
// The oldest taxonomy has no element for the notes' text.
constexpr std::int32_t kTaxonomyWithoutTextNote = 12;
}  // namespace

void CCorpTaxSectionNotes::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    data_ = CTAPDataOf(report);
    if (data_ == nullptr || data_->notes == nullptr || data_->notes->has_notes == 0) return;
    StartNote(report, "Notes", " Notes ", "Notes");
    AddNoteLines(report);
}

void CCorpTaxSectionNotes::AddNoteLines(CCorpTaxReportContext* report) {
    table_ = CreateTable();
    text_column_ = table_->CreateColumn(80, 17);
    // Each line followed by one blank, the last one too. The framework escapes the text wherever it writes it.
    std::string text;
    for (const std::string& line : data_->notes->lines) {
        table_->CreateRow()->AddValue(0, line);
        text += line;
        text += ' ';
    }
    if (CCorpTaxReportContext::GetTaxonomyId() != kTaxonomyWithoutTextNote)
        report->CreateHiddenTag(text, ctcomp::kTextNote, nullptr, CompanyPeriodContext(report), nullptr);
    table_->CreateRow();
}
