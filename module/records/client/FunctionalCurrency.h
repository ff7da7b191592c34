#pragma once
// The loaded client's posting currency, the average exchange rate over the period's CTAPs and the conversion
// notes. Rates are units of the posting currency per pound sterling.

#include <cstdint>
#include <string>

// The average exchange rate found by the last GetAverageExchangeRate.
extern double g_AverageExchangeRate;

// Sets the posting currency code from the accounts-production posting entry ("GBP" for entry 0 or sterling).
void SetupPostingCurrency(std::int32_t postingEntry);
std::string GetPostingCurrencyCode();
// The average of the CTAPs' positive rates for a client posting in another currency; 1.0 otherwise.
double GetAverageExchangeRate();
std::string GetScreenCurrencyConversionNote();
std::string GetReportCurrencyConversionNote(const std::string& subject);
