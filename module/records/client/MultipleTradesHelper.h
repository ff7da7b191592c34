#pragma once
// Questions about a client's trades that several parts of the module ask.

#include "sharedtypes/recordkeys.h"

class MultipleTradesHelper {
public:
    // True when the client carries on more than one trade.
    static bool DoesClientHaveMultipleTrades(const PMCO_INT_REF& client);
};
