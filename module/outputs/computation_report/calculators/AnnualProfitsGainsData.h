#pragma once
// The non-trading balancing charges of one CTAP that are taxed as annual profits and gains not falling under any
// other heading: other non-trading charges and those for the purposes of the management of the business, each less
// its allowances.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

class AnnualProfitsGainsData {
public:
    // Stores the pointers (none owned); every figure and the count 0.
    AnnualProfitsGainsData(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), return_record(returnRecord), ctap(ctap) {}
    void Calculate() { total = CalculateNonTradingBalancingCharges(); }
    // The sum of the positive figures, counting them; a figure whose charge is above 0 is kept even when the
    // allowances leave it at or below 0.
    double CalculateNonTradingBalancingCharges();

    G_CURRENCY* client_record = nullptr;
    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    double total = 0;
    double other_non_trading = 0;     // other non-trading balancing charges less allowances
    double management = 0;            // for the purposes of the management of the business, less allowances
    std::uint32_t count = 0;          // how many of the two figures are positive
};
