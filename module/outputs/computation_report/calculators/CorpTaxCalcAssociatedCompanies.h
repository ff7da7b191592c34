#pragma once
// The associated-companies calculator of one CTAP: one caption and one count per financial year of the CTAP, for
// the "ASSOCIATED COMPANIES" lines of the corporation tax chargeable sections.

#include <cstdint>
#include <string>

class CCTAP;

class CorpTaxCalcAssociatedCompanies {
public:
    // Stores the CTAP (not owned); flag 0, texts empty, counts 0.
    explicit CorpTaxCalcAssociatedCompanies(CCTAP* ctap);

    // Sets the captions and counts when associated companies were entered for either financial year; answers the
    // flag.
    bool Calculate();

    std::string GetFinancialYear1Text() const { return financial_year_text1; }
    std::string GetFinancialYear2Text() const { return financial_year_text2; }

    CCTAP* ctap = nullptr;
    std::uint8_t has_associated_companies = 0;
    std::string financial_year_text1;           // "Number of associated companies in FY2015:"
    std::string financial_year_text2;
    double financial_year_count1 = 0;           // as the computation used them
    double financial_year_count2 = 0;
    // The CTAP's 51% group companies (the associated companies' count until they were kept apart), set whether or
    // not associated companies were entered; `associates_share_limits`: the CTAP ends on or after 1 April 2023.
    double group_companies = 0;
    bool associates_share_limits = false;
};
