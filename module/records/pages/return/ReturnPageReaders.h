#pragma once
// Readers of the return pages (company, declaration, income, deductions, tax calculation, indicators,
// repayments, Northern Ireland, non-trading intangible fixed assets) that fill each page's block of a CTAP's
// return record. Until a page is built its reader leaves its block as it is (cleared after allocation) and
// answers as a successful read. The repayments, repayment claims and payment to a person are read here and kept
// by pages/return/RepaymentsDataAccess; the declaration comes from its business object.

#include <cstdint>

#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/return/IncomeDataAccess.h"

// The declaration of the CTAP (name, status, date choice, date) from its business object into the return record; 1.
int ReadDeclaration(int code);
// Stores the declaration block of the CTAP through its business object and clears the block's loaded flag. False,
// reported, when it could not be stored.
[[nodiscard]] bool WriteDeclaration(int code);
std::int32_t ReadDeductionsAndReliefs(std::int32_t code);
int ReadTaxCalculation(int code);
std::int32_t CalculateTaxChargeable(std::int32_t code);
std::int32_t ReadDeductions(std::int32_t code);
int ReadIndicators(int code);
bool ReadRepayments(std::int32_t code);
std::int32_t ReadRepaymentClaims(std::int32_t code);
int ReadPaymentToPerson(int code);
int ReadNorthernIreland(int code, bool force);
// The non-trading intangible fixed-assets block of the CTAP from its losses record (record type 234), read afresh
// each time; all 0 without the record. The loss brought forward is all of it before 1 April 2017 for a CTAP before
// the reform or when its two parts do not add up to it.
int ReadNonTradingIntangibleFixedAssets(int code);
// Stores the losses on intangible fixed assets incurred in the CTAP, before and after 1 April 2017 (fields 6950 and
// 6951), into its non-trading intangible fixed-assets record, leaving the record's other fields as stored, and
// into the CTAP's block. False when the stored record could not be read or the store failed (reported by the
// record store); the block is then left as it was.
[[nodiscard]] bool StoreNonTradingIntangibleLossesIncurred(int code, double incurredPre, double incurredPost);
// Restitution tax (CT600K): the stored interest and withheld tax and the tax worked out from them.
int ReadRestitutionTax(int code, bool force);
