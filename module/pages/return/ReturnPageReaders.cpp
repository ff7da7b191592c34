#include "pages/return/ReturnPageReaders.h"

int CompanyInformationDataAccess::CT600Read_CompanyInformation(int /*code*/, bool /*force*/) { return 1; }
void CompanyInformationDataAccess::CT600Check_CompanyType(int /*code*/) {}
void CompanyInformationDataAccess::CT600Read_CompanyInformation_AllCTAPs() {}

int ReadDeclaration(int /*code*/) { return 1; }
int ReadIncome(int /*code*/) { return 1; }
std::int32_t ReadDeductionsAndReliefs(std::int32_t /*code*/) { return 1; }
int ReadTaxCalculation(int /*code*/) { return 1; }
std::int32_t CalculateTaxChargeable(std::int32_t /*code*/) { return 1; }
std::int32_t ReadDeductions(std::int32_t /*code*/) { return 1; }
int ReadIndicators(int /*code*/) { return 1; }
bool ReadRepayments(std::int32_t /*code*/) { return true; }
std::int32_t ReadRepaymentClaims(std::int32_t /*code*/) { return 1; }
int ReadPaymentToPerson(int /*code*/) { return 1; }
int ReadNorthernIreland(int /*code*/, bool /*force*/) { return 1; }
int ReadNonTradingIntangibleFixedAssets(int /*code*/) { return 1; }
