#pragma once
// The "Income" sheet of a CTAP: the pages "Income", "Chargeable Gains" and "Profits before deductions and reliefs".
// Every amount is worked out; the buttons lead to the screens where the figures are kept.

#include <cstdint>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kIncomeSheetDialog = 21000;
inline constexpr int kIncomePage = 21001, kChargeableGainsPage = 21100, kProfitsBeforeDeductionsPage = 21200;
inline constexpr long kIncomeTradingProfitsButton = 21017, kIncomeTradingLossesButton = 21055;
inline constexpr long kIncomeCapitalAssetsButton = 21146;

// Runs the sheet for the CTAP from its first (1), second (2) or third (3) page. 1 when confirmed, else 0.
int EditIncome(CTAPNo ctap, int startPage);

// Page loaders, each run with the CTAP code when its page is shown. 1 (true) when loaded; 0 without a return record.
int LoadIncomePage(std::int32_t code);
int LoadChargeableGainsPage(std::int32_t code);
bool LoadProfitsBeforeDeductionsPage(std::int32_t code);
// The capital-assets module's gains of the CTAP on the chargeable-gains page.
void ShowCapitalAssetsGains(std::int32_t code);
