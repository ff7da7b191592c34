#pragma once
// The module's face for an import that gives a CTAP's claims against its total profits for losses of periods from
// 1 April 2017 brought forward: the trading losses (CTA 2010 s.45A) and the non-trading loan-relationship deficits
// (CTA 2009 s.463G), as Edit > Losses and the losses entry's loan-relationship screen keep them.

#include <cstdint>

#include "sharedtypes/recordkeys.h"

// Stores the two claims of CTAP `ctapNo` (1-4) of the client's period (0 for none), the other figures of their
// records kept. False, reported, when they are not stored.
[[nodiscard]] bool StoreCTAPLossClaims(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                       double tradingLosses, double deficits);
