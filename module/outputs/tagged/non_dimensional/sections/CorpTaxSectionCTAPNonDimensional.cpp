/*
 * Gives the per-CTAP sections their shared steps: finding the report context and the CTAP's
 * record, opening a note, and adding columns, cells and rules. A section first gets its context,
 * then its record, and opens its note before it creates tables, so that the heading stands above
 * them. The note key joins the sections: a note registered under it by one can be referred to by
 * another through the same CTAP and section key.
 */
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

// Uses the enumerator's own integer value. Registration and references both build their keys here,
// so a change of format keeps them matching.
std::string MakeNoteKeyNonDimensional(CTAPNo ctap, const std::string& sectionKey) {
    return "CTAP" + std::to_string(static_cast<int>(ctap)) + "." + sectionKey;
}

CCorpTaxReportContextNonDimensional* CCorpTaxSectionCTAPNonDimensional::ReportContextOf(CXBRLReportContext* context) {
    return CCorpTaxReportContextNonDimensional::GetReportContext(context);
}

CTAPReportDataNonDimensional& CCorpTaxSectionCTAPNonDimensional::CTAPDataOf(
    CCorpTaxReportContextNonDimensional* report) const {
    // Returns a reference into the report, not a copy, so a change made through it is seen by the
    // CTAP's other sections.
    return report->GetCTAPData(CTAPNo_);
}

std::string CCorpTaxSectionCTAPNonDimensional::StartNote(CCorpTaxReportContextNonDimensional* report,
                                                         const std::string& sectionKey, const std::string& heading,
                                                         const std::string& title) {
    // Registered once and used twice: if the number is "5", the heading " CAPITAL ALLOWANCES"
    // gives "5 CAPITAL ALLOWANCES" and the title " - Capital Allowances" gives "Note 5 - Capital
    // Allowances".
    const std::string number = report->RegisterNote(NoteKey(sectionKey));
    CreateSubHeading(number + heading);
    SetSectionTitle("Note " + number + title);
    return number;
}

CXBRLTableColumn* CCorpTaxSectionCTAPNonDimensional::AddDescriptionColumn(CXBRLTable* table) {
    return table->CreateColumn(kDescriptionWidth, kDescriptionSpacing);
}

CXBRLTableColumn* CCorpTaxSectionCTAPNonDimensional::AddNoteColumn(CXBRLTable* table) {
    CXBRLTableColumn* column = table->CreateColumn(kNoteWidth, kNoteSpacing);
    column->AddToHeading("Note");
    return column;
}

CXBRLTableColumn* CCorpTaxSectionCTAPNonDimensional::AddInnerMoneyColumn(CXBRLTable* table) {
    CXBRLTableColumn* column = table->CreateColumn(kMoneyWidth, kInnerMoneySpacing);
    column->AddToHeading(kPoundSign);
    return column;
}

CXBRLTableColumn* CCorpTaxSectionCTAPNonDimensional::AddTotalMoneyColumn(CXBRLTable* table) {
    CXBRLTableColumn* column = table->CreateColumn(kMoneyWidth, kTotalMoneySpacing);
    column->AddToHeading(kPoundSign);
    return column;
}

CXBRLDataValue* CCorpTaxSectionCTAPNonDimensional::AddAmount(CXBRLTableRow* row, int column, double amount,
                                                             const CXBRLUsingString& layout) {
    CXBRLDataValue* value = row->AddValue(column, amount);
    value->SetUsingString(layout);
    return value;
}

CXBRLDataValue* CCorpTaxSectionCTAPNonDimensional::AddNoteRef(CXBRLTableRow* row, int column,
                                                              const std::string& sectionKey) const {
    // The reference is given the note's key, so the caller needs no number.
    return row->AddValue(column, new CXBRLNoteRef(NoteKey(sectionKey)));
}

void CCorpTaxSectionCTAPNonDimensional::AddSingleLineRow(CXBRLTable* table, int column) {
    // A rule takes a row of its own and fills only the given column.
    table->CreateRow()->AddValue(column, new CXBRLSingleLine());
}

void CCorpTaxSectionCTAPNonDimensional::AddDoubleLineRow(CXBRLTable* table, int column) {
    table->CreateRow()->AddValue(column, new CXBRLDoubleLine());
}
