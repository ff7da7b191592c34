#include "pages/return/ReturnPageReaders.h"

int ReadDeclaration(int /*code*/) { return 1; }
int ReadIndicators(int /*code*/) { return 1; }
bool ReadRepayments(std::int32_t /*code*/) { return true; }
std::int32_t ReadRepaymentClaims(std::int32_t /*code*/) { return 1; }
int ReadPaymentToPerson(int /*code*/) { return 1; }
int ReadNorthernIreland(int /*code*/, bool /*force*/) { return 1; }
int ReadNonTradingIntangibleFixedAssets(int /*code*/) { return 1; }
int ReadRestitutionTax(int /*code*/, bool /*force*/) { return 1; }
