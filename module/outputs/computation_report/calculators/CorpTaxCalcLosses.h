/*
 * Each calculator takes borrowed pointers in its constructor, works its figures out in Calculate
 * and leaves them in public members for the caller to read. Until Calculate has run, the figures
 * and flags are zero and the list of lines is empty, so the calls go in that order. The property
 * losses calculator also points at the land and buildings income calculator, which must therefore
 * live at least as long.
 */
#pragma once
// The losses summaries of one CTAP's computation: losses on intangible fixed assets and the non-trading gain on
// them, management expenses, property losses, the current-year trading loss relief (which only marks what the
// computation shows), six figures of the summary, and the profits from non-trading loan relationships.

#include <cstdint>
#include <vector>

#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "sharedtypes/sharedtypes.h"

// Forward declarations are enough because both types are only pointed to here; a source that uses
// their members needs the full headers.
class CCTAP;
struct CTAPWarningFlags;

class CorpTaxCalcIntangibleFixedAssets {
public:
    CorpTaxCalcIntangibleFixedAssets(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    // The losses, then the gain; unless the user split it, the carried-forward loss's part from before the losses
    // reform is worked out (the return record is not written).
    void Calculate();
    // Both queries are const, so neither can run Calculate on this object for the caller.
    bool HasLosses() const;
    bool HasNonTradingGain() const;

    // None of the three records is owned: no destructor frees them, and a copy of the calculator
    // points at the same records.
    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    // The total comes first, then its two parts. All start at zero, so a part that is not set
    // reads as nil.
    double losses_brought_forward = 0, brought_forward_pre = 0, brought_forward_post = 0;
    double losses_incurred = 0, incurred_pre = 0, incurred_post = 0;
    double losses_utilised = 0;
    double losses_surrendered = 0;
    double brought_forward_surrendered = 0;
    double losses_carried_forward = 0, carried_forward_pre = 0, carried_forward_post = 0;
    double non_trading_gain = 0;
    std::uint8_t split_columns = 0;
    std::uint8_t split_incurred = 0;
};

class CorpTaxCalcManagementExpenses {
public:
    CorpTaxCalcManagementExpenses(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();
    bool HasManagementExpenses() const;

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    double expenses_carried_forward = 0;
    double incurred_less_group_relief = 0;
    double with_brought_forward = 0;
    std::uint8_t split_columns = 0;
    std::uint8_t split_incurred = 0;
};

// The property losses page image's figures held in the return record.
struct PropertyLossesFigures {
    double unavailable = 0;
    double surrendered = 0;
    double brought_forward_surrendered = 0;
};
// The record comes by reference, so a caller holding a pointer must check it for null first. The
// figures come back by value and do not follow later changes to the record.
PropertyLossesFigures ReadPropertyLossesFigures(const CT600Struct& record);

class CorpTaxCalcPropertyLosses {
public:
    // The initialisers follow the order of the members, from the return record to the land and
    // buildings pointer. Members are initialised in declaration order whatever the list says, so
    // keep the two in step.
    CorpTaxCalcPropertyLosses(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord,
                              CorpTaxCalcLandBuildingsIncome* landBuildings)
        : return_record(returnRecord), client_record(client), ctap(ctap), land_buildings(landBuildings) {}
    void Calculate();

    CT600Struct* return_record = nullptr;
    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    double spare_figure_1 = 0;
    double net_property_income = 0;
    double spare_figure_2 = 0;
    double losses_utilised = 0;
    double losses_in_current_year = 0;
    double losses_surrendered = 0;
    double brought_forward_surrendered = 0;
    double losses_brought_forward = 0, brought_forward_pre = 0, brought_forward_post = 0;
    double land_remediation_adjustment = 0;
    double losses_unavailable = 0;
    double losses_carried_forward = 0, carried_forward_pre = 0, carried_forward_post = 0;
    double pre_reform_fraction = 0, post_reform_fraction = 0;
    std::uint8_t split_columns = 0;
    std::uint8_t split_current_year = 0;
    CorpTaxCalcLandBuildingsIncome* land_buildings = nullptr;
};

class CorpTaxCalcTradingLossRelief {
public:
    // The flags pointer is not const, so a write through it reaches the caller's own flags.
    CorpTaxCalcTradingLossRelief(CCTAP* ctap, CT600Struct* returnRecord, CTAPWarningFlags* flags)
        : return_record(returnRecord), ctap(ctap), warning_flags(flags) {}
    void Calculate();

    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    CTAPWarningFlags* warning_flags = nullptr;
    double current_year_relief = 0;
    double losses_carried_back = 0;
    double profits_before_charges_and_group_relief = 0;
    double figure_without_deductions = 0;
    double group_relief = 0;
    std::uint8_t sign_flag = 0;
};

class CorpTaxCalcSummaryReliefs {
public:
    CorpTaxCalcSummaryReliefs(CCTAP* ctap, CT600Struct* returnRecord) : return_record(returnRecord), ctap(ctap) {}
    void Calculate();

    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    double profit_before_deductions = 0;
    double profit_before_charges_and_group_relief = 0;  // worked out
    // Held apart from the worked-out figure above, so that neither overwrites the other.
    double return_profits_before_charges_and_group_relief = 0;
    double group_relief = 0;
    double profits_chargeable = 0;
    double group_relief_for_carried_forward_losses = 0;
};

class CorpTaxCalcProfitGain {
public:
    CorpTaxCalcProfitGain(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    // The vector needs the full IncomeLine type where the object is built or destroyed, so a
    // forward declaration would not do.
    std::vector<IncomeLine> lines;
    double profit = 0;
    double subtotal = 0;  // before the set-off
    std::uint8_t show_subtotal = 0;
    // Being negative, it is added to a subtotal and not subtracted: 1000 and -400 give 600.
    double deficit_brought_back_set_off = 0;  // negated
    std::uint8_t show_total_line = 0;
    std::uint8_t has_set_off_line = 0;
};
