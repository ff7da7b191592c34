#pragma once
// The corporation tax summary of one CTAP, first of the CTAP's sections and parent of the others.

#include "tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

class CCorpTaxSectionSummaryNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 3;
    explicit CCorpTaxSectionSummaryNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;
};
