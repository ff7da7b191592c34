#pragma once
// The "Deductions and Reliefs" page: the deductions and reliefs of a CTAP with the box numbers of the edition of
// the return that applies to it, the three figures a person keys (interest distributions, ring fenced and Northern
// Ireland profits included) with their checks against the profits chargeable, and the "CVS loss relief" form.

#include <cstdint>

#include "forms/oldforms.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kDeductionsDialog = 7850;
inline constexpr long kDRProfitsBefore = 7857, kDRCarriedBackTick = 7859, kDRTradingLosses = 7858;
inline constexpr long kDRTradingLossesCarriedForward = 7942, kDRProfitsBeforeCharges = 7860;
inline constexpr long kDRQualifyingDonations = 7861, kDRProfitsChargeable = 7862, kDRUnquotedShares = 7885;
inline constexpr long kDRCVSTick = 7924, kDRManagementExpenses = 7886, kDRInterestDistributions = 7887;
inline constexpr long kDRPropertyLosses = 7888, kDRCapitalAllowances = 7889, kDRNonTradeDeficits = 7890;
inline constexpr long kDRCarriedForwardDeficits = 7938, kDRIntangibles = 7930, kDRNonTradeCapitalAllowances = 7909;
inline constexpr long kDRTotal = 7910, kDRGroupRelief = 7911, kDRGroupReliefCarriedForward = 7946;
inline constexpr long kDRRingFenced = 7933, kDRNorthernIreland = 7950, kDRPicker = 8899;
inline constexpr long kDRCharges = 7883, kDRTradingLossesButton = 7884, kDRLossReliefEntry = 7928;
inline constexpr long kDRManagementExpensesButton = 7920, kDRLoanRelationshipLosses = 7921;
inline constexpr long kDRNonTradingLosses = 105, kDRPropertyLossesButton = 7922, kDRGroupReliefButton = 7923;
inline constexpr long kDRCapitalAllowancesNonTrade = 7935, kDRCapitalAllowancesManagement = 7936;

inline constexpr int kCVSLossReliefDialog = 25205;
inline constexpr long kCVSLossRelief = 25202, kCVSUnquotedShares = 25203, kCVSTotal = 101;

// Runs the page for the CTAP from a start field (0: the first). True when confirmed with OK.
bool EditDeductionsAndReliefs(CTAPNo ctap, long startField);
// Runs the CVS loss relief form for the CTAP code from a start field. 0.
int EditCVSAndUnquotedSharesLosses(std::int32_t code, long startField);

// The page's form table, and its fill for a CTAP code (with the form open), for tests of what the page shows.
FP_FORMHANDLE DeductionsAndReliefsForm();
void FillDeductionsAndReliefsPage(std::int32_t code);

// One row of a page's box labels: the caption and the box number written into their controls beside the field.
struct BoxLabelRow {
    const char* caption;  // null: the caption control keeps its text
    long caption_control;
    const char* box;      // null: the box label keeps its text
    long box_control;
    long field;
};
// The page's two tables: the third edition's (22 rows) and the earlier edition's (18 rows).
const BoxLabelRow* DeductionsBoxLabels(bool earlierEdition, int* count);
// Writes each row's caption and box number into the form's controls.
void WriteBoxLabelRows(FP_FORMHANDLE form, const BoxLabelRow* rows, int count);
