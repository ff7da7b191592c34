#pragma once
// The balancing allowances and charges a CTAP's main and special-rate pools give the return. A company of several
// trades carries its pools forward trade by trade in a CTAP in which one of them ceases (CarryForwardPoolsTradeByTrade):
// one trade's balancing allowance and another's balancing charge are then stated apart (CAA 2001 s.55, each trade's
// pool its own), where the company's pool holds only their net.

#include "sharedtypes/sharedtypes.h"

struct PoolBalancing {
    double main_allowances = 0;  // positive
    double main_charges = 0;
    double special_allowances = 0;  // positive
    double special_charges = 0;
};

// The pools' balancing allowances and charges of the CTAP of `result`: each trade's own, apart, where the company's
// pools are carried forward trade by trade; otherwise each pool's balancing figure by its sign.
PoolBalancing PoolBalancingOf(G_CURRENCY* client, const ctap_datastruct* result);

// What the pools give the return's boxes (695, 700, 705 and 710): CapitalAllowancesPeriodCalculation's allowances of
// the pool with the balancing allowances and charges of PoolBalancingOf in place of the pool's net figure.
double MainPoolAllowancesForReturn(G_CURRENCY* client, const ctap_datastruct* result);
double MainPoolChargesForReturn(G_CURRENCY* client, const ctap_datastruct* result);
double SpecialPoolAllowancesForReturn(G_CURRENCY* client, const ctap_datastruct* result);
double SpecialPoolChargesForReturn(G_CURRENCY* client, const ctap_datastruct* result);
