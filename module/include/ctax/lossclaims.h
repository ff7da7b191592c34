#pragma once
// The module's face for an import that gives a CTAP's claims against its total profits for losses of periods from
// 1 April 2017 brought forward: the trading losses (CTA 2010 s.45A) and the non-trading loan-relationship deficits
// (CTA 2009 s.463G), as Edit > Losses and the losses entry's loan-relationship screen keep them.

#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

// Stores the two claims of CTAP `ctapNo` (1-4) of the client's period (0 for none), the other figures of their
// records kept. False, reported, when they are not stored.
[[nodiscard]] bool StoreCTAPLossClaims(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                       double tradingLosses, double deficits);

namespace ctax {

// Whether the client's period carries a loss back as its records keep it: the trading loss its period record carries
// back to earlier periods, or a non-trading deficit one of its `ctapCount` CTAPs carries back (its loan-relationship
// record). Nothing is computed. False when a record could not be read.
[[nodiscard]] bool PeriodCarriesBack(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapCount,
                                     bool* carriesBack);

// A carry-back of the loaded period brought within what the CTAPs it reaches take now.
struct CarryBackFitted {
    int ctap = 0;          // the CTAP (from 1) whose loss or deficit is carried back
    bool deficit = false;  // a non-trading deficit; else a trading loss
    double kept = 0;       // carried back as it was kept
    double now = 0;        // carried back now; the rest is the CTAP's loss or deficit again
    bool loss_smaller = false;  // the loss or deficit itself now leaves less than was carried back
};
// For the loaded period, computed: each carry-back it keeps (the trading loss carried back to earlier periods, and
// each CTAP's non-trading deficit carried back) is held to what the CTAPs it reaches take now, as Edit > Losses and
// the loan-relationship screen hold a figure keyed: where a CTAP's share is more than its profits leave, or the
// carry-back more than the loss or deficit leaves, the carry-back is shared out again, latest CTAP first, at most
// what they take, and the rest stays with the loss or deficit (carried forward). Each change is added to `fitted`,
// and the period computed again. False when the computation or a store failed.
[[nodiscard]] bool FitKeptCarryBacks(std::vector<CarryBackFitted>* fitted);

}  // namespace ctax
