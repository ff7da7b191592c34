/*
 * Builds the cover sheet and the table of contents by handing both to shared builders in the
 * tagged namespace. Each method recovers the report context and passes on the options and data its
 * builder takes.
 */
#include "outputs/tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"

#include "outputs/tagged/CoverSheetAndContents.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

// The cover sheet of the report's period (the CTAPs it holds); the agent block always stands at its foot.
void CCorpTaxSectionCoverSheetNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = CCorpTaxReportContextNonDimensional::GetReportContext(context);
    tagged::CoverSheetRequest request;
    // Suppression travels with the request instead of being tested here, so the builder is called
    // either way and acts on the flag.
    request.suppressed = report->OptionsModel.getSuppressCoversheet();
    request.client = report->ClientRecord.client_ref;
    request.start = report->GetReportStartDate();
    request.end = report->GetReportEndDate();
    tagged::BuildCoverSheet(*this, request);
}

void CCorpTaxSectionTableOfContentsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = CCorpTaxReportContextNonDimensional::GetReportContext(context);
    tagged::BuildTableOfContents(*this, report->OptionsModel.getSuppressTableOfContents());
}
