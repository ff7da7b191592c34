#pragma once
// The module's face for an import that records a client's transactions in the suite's client transactions table
// (the module itself only reads them).

#include <cstdint>

#include "sharedtypes/recordkeys.h"

// The suite's client transactions table (its lengths: the record store's known-file table).
inline constexpr const char* kClientTransactionsFile = "dvar4002.kql";

// Records a transaction (the host's import). False when the table refuses it (reported by the record store).
[[nodiscard]] bool AddClientTransaction(const PMCO_INT_REF& client, std::uint32_t keyValue, std::uint8_t type,
                                        std::uint32_t date, double amount);
