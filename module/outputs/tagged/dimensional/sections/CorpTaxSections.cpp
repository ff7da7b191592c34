/*
 * Provides the steps that the CTAP sections share, and the content of the cover sheet and table of
 * contents. A CTAP section turns the framework's context into the report context, then uses its
 * CTAP number to reach its record, its tagging contexts and its note keys. Registering a note and
 * referring to one build the key the same way, which is how a row in one section can point to the
 * note of another. The cover sheet and contents instead pass the report's options to shared
 * builders.
 */
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

#include "recordstore/kqhelpers.h"
#include "outputs/tagged/CoverSheetAndContents.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"

std::string MakeCTAPNoteKey(CTAPNo ctap, const std::string& sectionKey) {
    return "CTAP" + std::to_string(static_cast<int>(ctap)) + "." + sectionKey;
}

// ---- The per-CTAP section base -------------------------------------------------------------------------------

bool IsNil(double amount) { return kqdoubcmp(amount, 0.0) == 0; }
// For a given amount exactly one of the three tests holds, so a tiny rounding remainder counts as
// nil and neither as above nor below zero.
bool IsAboveZero(double amount) { return kqdoubcmp(amount, 0.0) > 0; }
bool IsBelowZero(double amount) { return kqdoubcmp(amount, 0.0) < 0; }

CCorpTaxReportContext* CCorpTaxSectionCTAP::ReportContextOf(CXBRLReportContext* context) {
    return CCorpTaxReportContext::GetReportContext(context);
}

CTAPReportData* CCorpTaxSectionCTAP::CTAPDataOf(CCorpTaxReportContext* report) const {
    return report->GetCTAPData(GetCTAPNo());
}

std::string CCorpTaxSectionCTAP::StartNote(CCorpTaxReportContext* report, const std::string& sectionKey,
                                           const std::string& heading, const std::string& title) {
    // Registration comes first because the sub-heading and the title both use the number it
    // returns.
    const std::string number = report->RegisterNote(NoteKey(sectionKey));
    CreateSubHeading(number + heading);
    SetSectionTitle("Note " + number + " - " + title);
    return number;
}

const CXBRLContext* CCorpTaxSectionCTAP::CompanyPeriodContext(CCorpTaxReportContext* report,
                                                              const QualifierList& qualifiers) const {
    const ContextSet* set = report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    // Null also when the company has no context set for this CTAP, so a caller can get no context
    // at all.
    return set != nullptr ? set->GetPeriodContext(qualifiers) : nullptr;
}

const CXBRLContext* CCorpTaxSectionCTAP::CompanyEndContext(CCorpTaxReportContext* report) const {
    const ContextSet* set = report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    return set != nullptr ? set->GetCarriedForwardContext(NoQualifiers) : nullptr;
}

// Returns the value so that the caller can chain SetTag; a figure on which nobody does so gets its
// layout but no tag from here.
CXBRLDataValue* CCorpTaxSectionCTAP::AddFigure(CXBRLTableRow* row, int column, double amount,
                                               const CXBRLUsingString& layout) {
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    return value;
}

CXBRLDataValue* CCorpTaxSectionCTAP::AddNoteRef(CXBRLTableRow* row, int column, const std::string& sectionKey) const {
    // The cell is given the key and not a number, so the row can be built without knowing the
    // note's number.
    return row->AddValue(column, new CXBRLNoteRef(NoteKey(sectionKey)));
}

void CCorpTaxSectionCTAP::AddSingleLineRow(CXBRLTable* table, int column) {
    table->CreateRow()->AddValue(column, new CXBRLSingleLine());
}

void CCorpTaxSectionCTAP::AddDoubleLineRow(CXBRLTable* table, int column) {
    table->CreateRow()->AddValue(column, new CXBRLDoubleLine());
}

void CCorpTaxSectionCoverSheet::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    tagged::CoverSheetRequest request;
    request.suppressed = report->OptionsModel.getSuppressCoversheet();
    // Leaves before the client and period are read and without calling the builder, so a
    // suppressed cover sheet gets no content.
    if (request.suppressed) return;
    request.client = report->ClientRecordCopy.client_ref;
    request.start = report->GetReturnPeriodStart();
    request.end = report->GetReturnPeriodEnd();
    request.agentSuppressed = IsAgentDetailsSuppressed(report);
    tagged::BuildCoverSheet(*this, request);
}

bool CCorpTaxSectionCoverSheet::IsAgentDetailsSuppressed(CCorpTaxReportContext* report) {
    return tagged::PracticeSuppressesAgentDetails() || report->OptionsModel.getSuppressAgentDetails();
}

void CCorpTaxSectionTableOfContents::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    // The option is handed to the builder, which is called either way, unlike the early return of
    // the cover sheet.
    tagged::BuildTableOfContents(*this, report->OptionsModel.getSuppressTableOfContents());
}
