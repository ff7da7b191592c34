#pragma once
// The "CT600 (2002) Data Entry" screen: per CTAP, the five figures the 2002 edition of the return asked for
// (intra-group income, construction-industry deductions, ACT on foreign dividends, the repayment amount and whom
// to repay), each kept on its own page's block.

#include <cstdint>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kLegacyCT600Dialog2002 = 108;
inline constexpr long kLegacy2002Picker = 1036;
inline constexpr long kLegacy2002IntraGroupIncome = 1030;
inline constexpr long kLegacy2002CISDeductions = 1031;
inline constexpr long kLegacy2002ACTOnForeignDividends = 1032;
inline constexpr long kLegacy2002RepaymentAmount = 1033;
inline constexpr long kLegacy2002RepayCompany = 1034;  // radio value 1
inline constexpr long kLegacy2002RepayNominee = 1035;  // radio value 2

// Runs the screen on the CTAP given of the client and period. OK (and changing CTAP) stores the figures shown
// when they changed; a store that fails is said and keeps the screen open. True when confirmed.
bool RunLegacyCT600DataEntry2002Screen(std::uint32_t clientNo, CTAPNo ctap, std::uint32_t periodId);
