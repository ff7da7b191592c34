#pragma once
// The "Turnover" screen of a CTAP: the turnover for the return, taken from the accounts unless the person keys
// another figure, and the banks, building societies, insurance companies and other financial concerns tick.

#include <cstdint>
#include <string>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kTurnoverDialog = 5000;
inline constexpr long kTurnoverPicker = 5014;
inline constexpr long kTurnoverAmount = 5007;
inline constexpr long kTurnoverRecompute = 5013;
inline constexpr long kTurnoverEditSource = 5008;
inline constexpr long kTurnoverSourceText = 5009;
inline constexpr long kTurnoverBanksEtc = 5011;

inline constexpr const char* kTurnoverImportedText = "Turnover value has been imported from accounts";
inline constexpr const char* kTurnoverNonTradingText = "This is a non-trading CTAP";

// "Turnover value has been overridden from the accounts value of %8.0lf" with the figure given.
std::string TurnoverOverriddenText(double fromAccounts);

// Runs the screen for the CTAP, starting at the field given (0: the first). OK stores the figures of the CTAP shown
// (a store that fails is said and keeps the screen); Cancel stores nothing. True when confirmed.
bool EditTurnover(CTAPNo ctap, long startField);
