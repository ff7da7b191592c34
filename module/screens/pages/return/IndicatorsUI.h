#pragma once
// The "Indicators" page of the return: per CTAP, instalments (or the instalment size), the group payment
// arrangement, intangible assets written down or sold, cross-border royalty payments and the Eat Out to Help Out
// discounts; with the franked investment income and the number of 51% group companies of the version-3 return.

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kIndicatorsForm = 8300;
inline constexpr long kIndicatorsFrankedInvestmentIncome = 1010;
inline constexpr long kIndicatorsFrankedInvestmentIncomeEdit = 1013;
inline constexpr long kIndicatorsGroupCompanies = 1016;
inline constexpr long kIndicatorsInstalments = 8309;
inline constexpr long kIndicatorsGroupPayment = 8307;
inline constexpr long kIndicatorsIntangibles = 8311;
inline constexpr long kIndicatorsRoyaltiesYes = 8312;
inline constexpr long kIndicatorsRoyaltiesNo = 8313;
inline constexpr long kIndicatorsRoyaltiesUseComputed = 8314;
inline constexpr long kIndicatorsPicker = 8318;
inline constexpr long kIndicatorsSizeNotApplicable = 8319;
inline constexpr long kIndicatorsSizeLarge = 8320;
inline constexpr long kIndicatorsSizeVeryLarge = 8321;
inline constexpr long kIndicatorsEatOutToHelpOut = 50260;

// Runs the page for the CTAP, starting at the field given (0: the first). OK (and a change of CTAP) stores the
// indicators of the CTAP shown; a store that fails is said and keeps the page open. True when confirmed.
bool EditIndicators(CTAPNo ctap, long startField);
