#pragma once
// The corporation tax chargeable note of a CTAP of the non-dimensional tagged computation: the franked investment
// income the marginal-relief test takes in, the associated companies, a block per financial year (its year and
// days, the profit at each rate with the rate and the tax, the marginal relief) and the CTAP's corporation tax
// chargeable with the lines for sections 13AA and 13AB of ICTA 1988. Every figure comes from the CTAP's
// corporation tax, financial years and associated companies calculators.

#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionCTAPNonDimensional.h"

class CorpTaxCalcCorporationTax;
class CorpTaxCalcFinancialYears;
class CorpTaxCalcAssociatedCompanies;

class CCorpTaxSectionCorporationTaxChargeableNonDimensional : public CCorpTaxSectionCTAPNonDimensional {
public:
    static constexpr unsigned kFlagWord = 0;
    explicit CCorpTaxSectionCorporationTaxChargeableNonDimensional(const CTAPNo& ctap)
        : CCorpTaxSectionCTAPNonDimensional(ctap, kFlagWord) {}
    void BuildContent(CXBRLReportContext* context) override;

    // The main table's columns; the franked investment income table has no rate column (its money columns are 1
    // to 3) and the associated companies table holds the description and the number (1).
    enum Column { kDescription = 0, kRate = 1, kFirstYear = 2, kSecondYear = 3, kTotal = 4 };

private:
    void AddFrankedInvestmentIncomeRows(CCorpTaxReportContextNonDimensional* report);
    void AddAssociatedCompaniesRows(CCorpTaxReportContextNonDimensional* report);
    void AddFinancialYearBlock(CCorpTaxReportContextNonDimensional* report, int index);
    void AddRateRows(CCorpTaxReportContextNonDimensional* report, int index);
    void AddMarginalReliefRows(int index);
    void AddSection13Rows();
    void AddNCDRows();
    // The column of a financial year's figures: its own when the CTAP spans two years, else the total column.
    int PickedColumn(int index) const;
    CXBRLTableRow* TextRow(const std::string& text);

    CTAPReportDataNonDimensional* data_ = nullptr;
    CorpTaxCalcCorporationTax* tax_ = nullptr;
    CorpTaxCalcFinancialYears* years_ = nullptr;
    CorpTaxCalcAssociatedCompanies* associated_ = nullptr;
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* description_column_ = nullptr;
    CXBRLTableColumn* rate_column_ = nullptr;
    CXBRLTableColumn* first_year_column_ = nullptr;
    CXBRLTableColumn* second_year_column_ = nullptr;
    CXBRLTableColumn* total_column_ = nullptr;
};
