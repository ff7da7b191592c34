#include "tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"

#include "tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

// The summary's content is not part of this version: it checks its context and prints nothing.
void CCorpTaxSectionSummaryNonDimensional::BuildContent(CXBRLReportContext* context) {
    static_cast<void>(ReportContextOf(context));
}
