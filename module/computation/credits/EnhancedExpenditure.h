#pragma once
// The figures of the enhanced expenditure form of a CTAP: how a keyed amount is rounded and how the CTAP's working
// copy of its capital allowances is saved into the business objects and the return record's enhanced expenditure
// block, which the computation then deducts.

#include <cstdint>

#include "busobjects/CapitalAllowances.h"
#include "taxdata/CTAPEnumerationSupport.h"

// A keyed enhanced expenditure amount as the record store keeps it: `kqround (value, 0, 2)`, whole pounds.
double RoundEnhancedExpenditure(double value);

// Saves the working copy of a CTAP: the broker's object takes its figures and stores them, then the CTAP's return
// record (when loaded) follows the broker's object and the CTAP is marked for working out again. False when the
// store was refused (reported by the store); the return record is then left as it was.
[[nodiscard]] bool SaveEnhancedExpenditure(CTAPNo ctap, const counted_ptr<CCapitalAllowances>& broker,
                                           const CCapitalAllowances& working);
