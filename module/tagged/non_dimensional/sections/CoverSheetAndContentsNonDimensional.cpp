#include "tagged/non_dimensional/sections/CoverSheetAndContentsNonDimensional.h"

#include "tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

// The content of the cover sheet and the contents is not part of this version: each checks its context and prints
// nothing.
void CCorpTaxSectionCoverSheetNonDimensional::BuildContent(CXBRLReportContext* context) {
    static_cast<void>(CCorpTaxReportContextNonDimensional::GetReportContext(context));
}

void CCorpTaxSectionTableOfContentsNonDimensional::BuildContent(CXBRLReportContext* context) {
    static_cast<void>(CCorpTaxReportContextNonDimensional::GetReportContext(context));
}
