// The claims against total profits for losses of periods from 1 April 2017 brought forward, worked out with figures
// a form holds before they are stored.
#pragma once

#include <cstdint>

#include "computation/ComputationSteps.h"

// The claims of the CTAP of `code` (as CarriedForwardClaimsOf works them out) with the trading losses brought forward
// that the trade's profits take entered as `pre` and `post` (`entered`), or calculated, in place of those the CTAP
// holds: what the trade's profits no longer take is left for the claims (in the losses available, the profits left
// and the restriction's room alike). Zeros when the CTAP has no records.
CarriedForwardClaims CarriedForwardClaimsWithUsed(std::int32_t code, bool entered, double pre, double post);
