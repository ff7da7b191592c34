#pragma once
// Readers of the return pages (company, declaration, income, deductions, tax calculation, indicators,
// repayments, Northern Ireland, non-trading intangible fixed assets) that fill each page's block of a CTAP's
// return record. Until a page is built its reader leaves its block as it is (cleared after allocation) and
// answers as a successful read.

#include <cstdint>

class CompanyInformationDataAccess {
public:
    // Fills the company-information block of the CTAP's return record and sets its loaded flag.
    int CT600Read_CompanyInformation(int code, bool force);
    // Sets the CTAP's company type (17 for company kind 2, else 0) and saves the company information.
    void CT600Check_CompanyType(int code);
    // Reads the company information of every CTAP.
    void CT600Read_CompanyInformation_AllCTAPs();
};

int ReadDeclaration(int code);
int ReadIncome(int code);
std::int32_t ReadDeductionsAndReliefs(std::int32_t code);
int ReadTaxCalculation(int code);
std::int32_t CalculateTaxChargeable(std::int32_t code);
std::int32_t ReadDeductions(std::int32_t code);
int ReadIndicators(int code);
bool ReadRepayments(std::int32_t code);
std::int32_t ReadRepaymentClaims(std::int32_t code);
int ReadPaymentToPerson(int code);
int ReadNorthernIreland(int code, bool force);
int ReadNonTradingIntangibleFixedAssets(int code);
// Restitution tax (CT600K): the stored interest and withheld tax and the tax worked out from them.
int ReadRestitutionTax(int code, bool force);
