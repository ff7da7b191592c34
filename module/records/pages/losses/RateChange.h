#pragma once
// A CTAP that straddles 1 April whose two financial years differ in their rates and in the number of associated
// companies: the return then shows the associated companies of each year separately.

#include "records/pages/losses/LossesPageReaders.h"
#include "sharedtypes/taxrates.h"

// Declared with the other loss-page readers:
//   bool CTAPSpansRateChange();  for the CTAP g_ComputeCTAPCode (the CTAP being filled)

// False when either is missing; otherwise true when the upper limit, the lower limit or the starting rate of the
// two years differ (exact comparison).
bool TaxRatesDiffer(const TAX_RATES* a, const TAX_RATES* b);
// False when either is missing; otherwise true when, in both financial years of the CTAP, the year's upper limit
// shared among its associated companies and the company itself is at least the profits chargeable scaled to the
// year (see RateChange.cpp).
bool ProfitsWithinLimitsInBothYears(const TAX_RATES* a, const TAX_RATES* b);
