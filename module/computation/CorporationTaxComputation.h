#pragma once
// Computed figures of a CTAP that the reports and the tax pages read: the tax of one financial-year slice (main,
// ring-fence and Northern Ireland parts) and the corporation tax chargeable over the slices.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

// True when the CTAP (number 1-4) has a return record whose company type is 17.
bool CompanyIsCloseInvestmentHolding(int ctapNo);
// The profits chargeable to corporation tax of the CTAP's return record; 0 without one.
double GetCTAPProfitsFigure(std::int32_t code);

// The slice's `rate_a` for a company of kind 1, else its `rate`; 0 without a return record.
double GetSliceRateByCompanyType(const FinancialYearSlice* slice, std::int32_t code);
// The tax on the part of the slice's profits that is neither ring-fence nor Northern Ireland profits.
double CalculateCorporationTax(const FinancialYearSlice* slice, std::int32_t code);
// The tax on the ring-fence share of the slice's profits at the rate chosen by the profit limit.
double CalculateCorporationTaxAtProfitLimitRate(const FinancialYearSlice* slice, std::int32_t code);
// The tax on the Northern Ireland share of the slice's profits.
double CalculateCorporationTaxOnSecondComponent(const FinancialYearSlice* slice, std::int32_t code);
// The three above together.
double GetSliceTax(const FinancialYearSlice* slice, std::int32_t code);
// 0 unless the component, the slice's profits, the rate and the total are all above 0; else the tax of the
// component's share of the slice's profits.
double TaxOnComponent(const FinancialYearSlice* slice, double component, double total, double rate);
// CalculateTaxAtRate (round (profit × component / total), rate).
double TaxOnShareOfProfits(double component, double total, double profit, double rate);

// The CTAP's corporation tax chargeable: the tax of each of its financial-year slices less its marginal relief.
double GetCorporationTaxChargeable(G_CURRENCY* client, int ctapNo);
