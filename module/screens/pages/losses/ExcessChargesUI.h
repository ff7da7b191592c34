#pragma once
// The "Excess charges" screen: the CTAP's charges and the part of them surrendered to group companies, checked
// against the group-relief surrender limit as it is keyed.

#include <cstdint>

#include "forms/oldforms.h"

inline constexpr int kExcessChargesDialog = 11600;
inline constexpr long kExcessChargesTotal = 11610;      // "Total charges" (display only)
inline constexpr long kExcessChargesSurrender = 11609;  // "Group Surrender"

// Runs the screen for the CTAP of the code. On OK the surrender is stored as record 97 and true is answered;
// Cancel stores nothing, whatever was keyed or refused. False too when the record could not be stored (said on the
// screen). g_LastPageCTAPCode is left at the current CTAP in every case.
bool EditExcessChargesGroupRelief(std::int32_t code);

// The check of a surrender keyed for the CTAP, without storing it: a positive amount is refused when the CTAP has no
// charges or no surrender limit, or when it exceeds the lesser of the two (each with its message); a refused amount
// sets the field to 0. True when the amount stands.
bool CheckExcessChargesSurrender(std::int32_t code, double amount, FP_FORMHANDLE form, long field);
