#pragma once
// The "Tax Calculation" page: the financial years of a CTAP with the profits, rates and tax of their main,
// ring-fence and Northern Ireland lines, the corporation tax, the marginal relief for ring fence trades, the
// non-corporate distribution figures and the corporation tax chargeable; for a CTAP of the earlier edition also
// the franked investment income and the associated companies, which are the only figures keyed here.

#include "forms/oldforms.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kTaxCalculationDialog = 8000;
inline constexpr long kTCFirstYear = 7860, kTCSecondYear = 7859;
inline constexpr long kTCCorporationTax = 8015, kTCMarginalRelief = 17940, kTCNetOfRelief = 17941;
inline constexpr long kTCUnderlyingRate = 17942, kTCMatched = 17943, kTCTaxAtNCDRate = 17944;
inline constexpr long kTCTaxAtUnderlyingRate = 17946, kTCChargeable = 17947;
inline constexpr long kTCFrankedInvestmentIncome = 7840, kTCEdit = 7861, kTCClaimsTick = 7862;
inline constexpr long kTCAssociatesYear1 = 7843, kTCAssociates1 = 7841, kTCAssociatesYear2 = 7844;
inline constexpr long kTCAssociates2 = 7842, kTCNonCorporateDistributions = 17948, kTCPicker = 7839;

// The profit, rate and tax fields of the three rows of each financial year.
struct TaxCalculationRow {
    long profit, rate, tax;
};
inline constexpr TaxCalculationRow kTCFirstYearRows[3] = {{8009, 8011, 8013}, {8027, 8042, 8045}, {8048, 8051, 8054}};
inline constexpr TaxCalculationRow kTCSecondYearRows[3] = {{8010, 8012, 8014}, {8057, 8060, 8063}, {8066, 8069, 8072}};

// Runs the page for the CTAP. True when confirmed with OK.
bool EditTaxCalculation(CTAPNo ctap);

// The page's form table and its fills (with the form open), for tests of what the page shows.
FP_FORMHANDLE TaxCalculationForm();
void FillTaxCalculationPage(CTAPNo ctap);
