// The sections whose content is not part of this version: each checks its context and prints nothing, so it takes
// no note number and has no line in the contents.
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"

#define CTAX_SECTION_WITHOUT_CONTENT(Name) \
    void Name::BuildContent(CXBRLReportContext* context) { static_cast<void>(ReportContextOf(context)); }

CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDirectorLoansNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionLeasedExpensiveCarsNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionBuildingAllowancesNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionDirectorsRemunerationNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionNotesNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionAnnualProfitsGainsNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionShadowACTCalcNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionAdvanceCorporationTaxNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionWarningsNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionAboveTheLineNonDimensional)
CTAX_SECTION_WITHOUT_CONTENT(CCorpTaxSectionGroupReliefNonDimensional)

#undef CTAX_SECTION_WITHOUT_CONTENT

void CCorpTaxSectionAccountAnalysisNonDimensional::BuildContent(CXBRLReportContext* context) {
    static_cast<void>(CCorpTaxReportContextNonDimensional::GetReportContext(context));
}
