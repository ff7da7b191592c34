#pragma once
// The advance corporation tax calculator of one CTAP: the surplus and current ACT available, the maximum set-off
// against corporation tax (a percentage of the profits, split at the ACT cut-off date and by financial year), the
// shadow ACT that uses up part of it, what is set off and the surplus left after any carry-back. It works these out
// again from the figures the computation's ACT step stored in the result record, which it does not change.

#include <cstdint>
#include <string>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

class CorpTaxCalcAdvanceCorporationTax {
public:
    // Stores the pointers (none owned) and the CTAP's result record; texts empty, figures and flags 0.
    CorpTaxCalcAdvanceCorporationTax(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord);

    // Called once after construction. A CTAP without a result record is reported (error 373) and keeps every
    // figure 0.
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    ctap_datastruct* result_record = nullptr;
    std::int32_t act_item_count = 0;            // non-zero of: surplus b/f, surplus carried back, paid, written off
    std::int32_t shadow_item_count = 0;         // non-zero of: shadow b/f, brought back, treated as paid
    double maximum_set_off1 = 0;                // profit 1 x rate 1 / 100
    double maximum_set_off2 = 0;                // profit 2 x rate 2 / 100
    double profit1 = 0;                         // profits apportioned to the days up to the cut-off
    double profit2 = 0;                         // the rest of the profits
    double shadow_act1 = 0;                     // shadow ACT set against maximum set-off 1
    double shadow_act2 = 0;                     // shadow ACT set against maximum set-off 2
    double remaining_set_off1 = 0;
    double remaining_set_off2 = 0;
    std::uint8_t before_cut_off = 0;            // the CTAP ends before the cut-off date
    std::uint8_t straddles_cut_off = 0;         // the CTAP starts on or before the cut-off and ends on or after it
    double shadow_act_set_off = 0;              // the smaller of the shadow ACT available and the shadow limit
    double surplus_before_carry_back = 0;
    double surplus_act_available = 0;
    double act_available_for_offset = 0;        // only when more than one ACT item is non-zero
    double shadow_act_available = 0;            // only when more than one shadow item is non-zero
    double shadow_act_carried_forward = 0;
    std::uint8_t set_off_below_available = 0;
    std::string days_text1;                     // "101/366"
    std::string days_text2;
    std::string set_off_text1;                  // "Maximum set off 20.0% of profit for apportioned days"
    std::string set_off_text2;
    double maximum_act_set_off = 0;
    double act_utilised = 0;                    // when the set-off is not below the ACT available
    std::string rate_text;                      // label of the single maximum set-off row: "90,000.00 @ 20.0%"
    std::uint8_t restricted = 0;                // cut to the ACT set off restricted to the corporation tax
    std::uint8_t carried_back = 0;              // a surplus remained and ACT was carried back
};
