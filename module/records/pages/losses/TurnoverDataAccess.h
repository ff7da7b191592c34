#pragma once
// The turnover page of a CTAP (page record type 20, sequence 0): the turnover as keyed, whether it overrides the
// turnover taken from the accounts, and the banks, building societies, insurance companies and other financial
// concerns tick. The turnover from the accounts is never stored: it is worked out again at every read.

#include <cstdint>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kTurnoverRecordType = 20;
// The account group whose accounts make up the turnover.
inline constexpr std::int32_t kTurnoverAccountGroup = 312;

// The turnover block of the return record.
struct CT600TurnoverFigures {
    double keyed = 0.0;
    double from_accounts = 0.0;          // apportioned to the CTAP
    std::uint32_t overridden = 0;        // non-zero when the keyed figure differs from the accounts'
    std::uint16_t banks_etc = 0;         // the banks, building societies and other financial concerns tick
    // The turnover the return shows: the keyed figure when it overrides the accounts', else the accounts'.
    double OnReturn() const { return overridden != 0 ? keyed : from_accounts; }
};
CT600TurnoverFigures GetCT600Turnover(const CT600Struct& record);
void SetCT600Turnover(CT600Struct& record, const CT600TurnoverFigures& figures);

// What record 20 holds.
struct TurnoverRecord {
    double keyed = 0.0;           // field 500
    std::uint32_t overridden = 0;  // field 502: 1 when the keyed turnover differs from the accounts'
    std::uint16_t banks_etc = 0;   // field 501
};

// The CTAP's record; a missing record reads as all zero. False when the stored record could not be read
// (reported by the store): the figures are then zero too.
[[nodiscard]] bool ReadTurnoverRecord(std::int32_t code, TurnoverRecord& record);
// Stores the CTAP's record (an all-zero record is deleted). False when the store failed (reported by the store).
[[nodiscard]] bool WriteTurnoverRecord(std::int32_t code, const TurnoverRecord& record);

// The total of the accounts of the turnover account group for the whole accounting period, unrounded; 0 without
// a posting master.
double GetTurnoverFromAccounts();

// 1 when the keyed turnover differs from the turnover from the accounts (compared to the penny), else 0.
std::uint32_t TurnoverOverrideFlag(double keyed, double fromAccounts);
