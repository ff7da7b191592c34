#pragma once
// The period details screen ("Account Period Details", dialog 101): whether the trade commenced or ceased in the
// accounting period. A ceased trade sets a balancing event on the general and motor pools of the last trading CTAP.

#include "sharedtypes/sharedtypes.h"

// True when the client has an accounting period after the loaded one.
bool HasLaterAccountingPeriod(const G_CURRENCY* record);

// Menu command 40003, with the client ready and the computation current. True when confirmed and stored.
bool RunPeriodDetailsScreen();
