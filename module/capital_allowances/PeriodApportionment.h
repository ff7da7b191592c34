#pragma once
// What the CTAP set-up asks of the capital-allowance pools: spreading the period record over the CTAPs and
// reading the per-CTAP pool records.

#include "sharedtypes/sharedtypes.h"

// Spreads the accounting period's period record over the CTAP chain of the client record. Not yet built:
// the chain's figures stay as they are.
void ApportionPeriodDataToCTAPs(PERIOD_DATA* periodData, G_CURRENCY* record);

// Reads the per-CTAP pool records (period-pools codes 2, 3, 17, 18) of the current trade into the result
// records; false at the first missing record. Not yet built: answers false, so callers apportion instead.
bool ReadAssetCTAPData(G_CURRENCY* record);
