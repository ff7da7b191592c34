#pragma once
// The three small forms over figures of a CTAP's result record: "Chargeable Gains Totals", "Advance Corporation Tax"
// and "Shadow ACT". Each is opened for a CTAP code, stores on OK (the CTAP is then recomputed and the period and pool
// records written) and answers whether it was confirmed; Cancel leaves the result record as it was when the form
// opened.

#include <cstdint>

inline constexpr int kGainsTotalsDialog = 1060;
inline constexpr long kGainsForPeriod = 1061;
inline constexpr long kGainsLossForPeriod = 1054;
inline constexpr long kGainsBroughtForward = 1058;
inline constexpr long kGainsCarriedForward = 1056;
inline constexpr long kGainsTotalsOnly = 21280;
// Of a CTAP across 1 April 2020 only: the gains accruing before that date, once ticked as stated.
inline constexpr long kGainsBeforeStated = 21281;
inline constexpr long kGainsBeforeFirstApril2020 = 21282;

inline constexpr int kACTDialog = 9550;
inline constexpr long kACTBroughtForward = 9551;
inline constexpr long kACTBroughtBack = 9552;
inline constexpr long kACTCarriedForward = 9553;
inline constexpr long kACTCarriedBack = 9554;
inline constexpr long kACTPaidForYear = 9566;
inline constexpr long kACTWrittenOff = 9567;

inline constexpr int kShadowACTDialog = 9600;
inline constexpr long kShadowACTBroughtForward = 9601;
inline constexpr long kShadowACTBroughtBack = 9602;
inline constexpr long kShadowACTCarriedForward = 9603;
inline constexpr long kShadowACTCarriedBack = 9604;
inline constexpr long kShadowACTPaidForYear = 9616;

// g_LastPageCTAPCode becomes the current CTAP code.
bool EditChargeableGainsTotals(std::int32_t code);
bool EditAdvanceCorporationTax(std::int32_t code);
// g_CurrentCTAPCode becomes the code before the form is filled.
bool EditShadowACT(std::int32_t code);

// Shadow ACT "Carried Back" is closed to a CTAP that starts on the shadow ACT start date, or starts before it and
// ends on or after it.
bool ShadowACTCarriedBackDisabled(long ctapStart, long ctapEnd);
// ACT "Paid for year" is closed to a CTAP that starts after the ACT cut-off date.
bool ACTPaidForYearDisabled(long ctapStart);
