#pragma once
// The UITF40 adjustment helpers: whether a client has an adjustment period, and the spreading of the adjustment
// over the accounting periods from the adoption date.

#include <cstdint>

#include "busobjects/UITF40Adjustment.h"

// False when the client's business accounting period that contains the UITF40 adoption date is its first
// trading period; true otherwise (also when no period contains the date).
bool HasUITF40AdjustmentPeriod(std::uint32_t clientNo);

class UITF40AdjustmentHelper {
public:
    explicit UITF40AdjustmentHelper(CUITF40AdjustmentCTax& adjustment) : adjustment_(adjustment) {}

    // Adds to the adjustment the client's accounting periods from the one that contains the adoption date up to
    // the first that ends after the limit (six years after the day before that period's start), each with its
    // CTAPs, then computed one-year periods up to the limit. The loaded period's CTAPs take their profit from
    // their return records. Nothing is added when no period contains the adoption date.
    void SpreadUITF40Adjustment();

private:
    CUITF40AdjustmentCTax& adjustment_;
};
