#pragma once
// The cover sheet and the table of contents of the non-dimensional tagged computation.

#include "xbrl/XBRL.h"

class CCorpTaxSectionCoverSheetNonDimensional : public CXBRLSection {
public:
    static constexpr unsigned kFlagWord = 3;
    CCorpTaxSectionCoverSheetNonDimensional() : CXBRLSection(kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;
};

class CCorpTaxSectionTableOfContentsNonDimensional : public CXBRLSection {
public:
    static constexpr unsigned kFlagWord = 15;
    CCorpTaxSectionTableOfContentsNonDimensional() : CXBRLSection(kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;
};
