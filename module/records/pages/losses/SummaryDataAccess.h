#pragma once
// The Summary page of a CTAP (page record type 10): the answers that describe the return as a whole (repayment,
// estimated figures, more than one return, accounts and computations attached or why not, transfer pricing,
// avoidance schemes and which supplementary pages go with it), read into and stored from the summary block of the
// CTAP's return record.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

inline constexpr std::uint16_t kSummaryRecordType = 10;

// Stores the summary block of the CTAP as its page record (an empty block deletes the record) and clears the
// block's loaded flag. False, the store having reported it, when the record could not be stored.
[[nodiscard]] bool WriteSummary(std::int32_t code);

// Stores the summary answers of a CTAP of a client and period that need not be loaded (the practice import).
// False, the store having reported it, when the record could not be stored.
[[nodiscard]] bool StoreSummaryOf(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                                  const CT600Summary& summary);

// Empties the page's working image and its per-CTAP copies (a new session; tests).
void ResetSummaryState();
