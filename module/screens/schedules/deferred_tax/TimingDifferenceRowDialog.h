#pragma once
// One timing difference as the row dialog ("Short Term Timing Differences", form 27300) adds or edits it: an
// account of the client's chart with its balances from the ledger, or a freeform item keyed by the person.

#include <cstdint>
#include <string>

struct TimingDifferenceValues {
    std::string account;  // "510" or "510/1"; empty for a freeform item
    std::string description;
    double opening = 0;  // last year's balance
    double closing = 0;  // this year's balance
    double other_adjustments = 0;
    double movement = 0;

    // True when every text is empty and every amount 0.
    bool Empty() const;
};

// The source of last year's balances: the posting entry in use for the previous accounting period. The screen
// sets it; the dialog asks for it (0 when none is known).
using PreviousEntryProvider = std::uint32_t (*)();
void SetPreviousEntryProvider(PreviousEntryProvider provider);

// Runs the dialog over `values` (add mode when `adding`). True when the person confirmed; `values` then holds what
// the dialog shows, with movement = closing - opening - other adjustments.
bool RunTimingDifferenceRowDialog(bool adding, TimingDifferenceValues* values);

// The account and sub-account typed into the account field: the text split at its first "/", each part a
// decimal number (no "/" gives sub-account 0).
struct TypedAccount {
    std::uint32_t account = 0;
    std::uint32_t sub_account = 0;
};
TypedAccount ParseTypedAccount(const std::string& text);
