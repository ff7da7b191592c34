#pragma once
// The financial-years calculator of one CTAP: its profits and franked investment income, and, when the CTAP falls
// in two financial years, the same figures apportioned to each year with the financial-year and apportioned-days
// captions (the first table of the corporation tax chargeable section).

#include <cstdint>
#include <string>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

class CorpTaxCalcFinancialYears {
public:
    // Stores the pointers (none owned); texts empty, figures 0, flags clear.
    CorpTaxCalcFinancialYears(CCTAP* ctap, CT600Struct* returnRecord);

    // Fills the figures when the CTAP has positive profits chargeable and franked investment income; answers
    // whether it did (also kept in `has_figures`).
    bool Calculate();

    std::string GetFinancialYear1Text() const { return financial_year_text1; }
    std::string GetFinancialYear2Text() const { return financial_year_text2; }
    std::string GetApportionedDays1Text() const { return apportioned_days_text1; }
    std::string GetApportionedDays2Text() const { return apportioned_days_text2; }

    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    std::uint8_t has_figures = 0;
    double profit1 = 0;                         // of the first financial year (or of the whole CTAP)
    double franked_investment_income1 = 0;
    double augmented_profits1 = 0;              // rounded parts when split over two years
    std::string financial_year_text1;           // "FY2015"
    std::string financial_year_text2;
    std::string apportioned_days_text1;         // "90/365"
    std::string apportioned_days_text2;
    double profit2 = 0;
    double franked_investment_income2 = 0;
    double augmented_profits2 = 0;
    std::uint8_t single_year = 0;               // the CTAP lies in one financial year
};
