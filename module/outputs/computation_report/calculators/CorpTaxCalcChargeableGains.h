#pragma once
// The chargeable-gains calculator of one CTAP: the gross gains, the allowable losses of the year and brought
// forward, the net chargeable gains and the losses carried forward, from the CTAP's result record or, when that
// holds no capital figures, from the capital-assets module's results.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

class CorpTaxCalcChargeableGains {
public:
    // Stores the pointers (none owned).
    CorpTaxCalcChargeableGains(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord);

    // Works out the figures and the net chargeable gains. A CTAP without a result record is reported (error 373)
    // and keeps every figure 0.
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    double net_chargeable_gains = 0;        // never below 0
    double losses_utilised = 0;             // allowable losses set against the gains (capital-assets path)
    double gross_gains = 0;
    std::int32_t gains_stand_alone = 0;     // 1 when the gains line is the only line
    double allowable_losses_in_year = 0;
    double losses_brought_forward = 0;
    double total_losses = 0;                // -(losses in year + brought forward) when gains and both losses show
    double losses_carried_forward = 0;      // the excess of the losses over the gains
    std::uint8_t taken_from_result = 0;     // the figures came from the result record
    std::uint8_t has_capital_assets_data = 0;
};
