#pragma once
// The split of a CTAP over the financial years (1 April to 31 March) with their days and rates, the property
// income of the accounts, and the CTAP's exchange rate and currency factor.

#include <cstdint>
#include <string>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

// 1 when the CTAP being computed lies in one financial year, else 0 (set by SetUpCTAPFinancialYears).
extern std::int32_t g_CTAPInOneFinancialYear;

// Fills the financial-year members of the CTAP's result record (years, days, rates), its property income from the
// accounts, and clears its marginal relief and franked investment income. Sets g_IsFirstCTAP from
// g_ComputeCTAPCode. A CTAP without a result record is left alone (true). False, with the reason reported as an
// error, when the CTAP reaches a financial year the rate table has no rates for: it cannot be taxed.
bool SetUpCTAPFinancialYears(CCTAP* ctap);

// Why a CTAP of these dates (day numbers) cannot be taxed: the financial year it reaches that has no rates and the
// first year that has. Empty when every day of it has rates.
std::string MissingTaxRatesReason(long start, long end);

// Property income of account group 306 for the CTAP: each account's total rounded, times the record's currency
// factor, rounded; the sum rounded. 0 without a posting master.
double GetPropertyIncomeFromAccounts(const ctap_datastruct* result);

// The rate (percent) of a rate row that applies to the company: position 2 for a company of kind 1, else the main
// rate. 0 when the CTAP code has no return record or there is no row.
double GetRateByCompanyKind(const TAX_RATES* rates, std::int32_t code);

// The exchange rate of the posting currency for the CTAP of `code` (normalised): the stored rate when the client
// posts in a foreign currency and the rate is above 0, else 1.0.
double GetCTAPExchangeRate(std::int32_t code);
// The same for the CTAP of g_ComputeCTAPCode (which it normalises), for the readers that work on that CTAP.
double GetCTAPExchangeRate();

// Stores the exchange rate of the record's CTAP and its currency factor (`period_share` / rate when the rate is
// above 0, else `period_share`). Nothing for a null record.
void ApplyExchangeRateToNetProfit(ctap_datastruct* result);
