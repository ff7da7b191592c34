#pragma once
// What the CTAP set-up asks of the capital-allowance pools: spreading the period record over the CTAPs (the
// per-CTAP pool records are read by capital_allowances/pools/AssetCTAPPasses.h).

#include "sharedtypes/sharedtypes.h"

// Spreads the accounting period's period record over the CTAP chain of the client record: texts, flags,
// associated companies, losses and ACT figures to every CTAP; the once-only figures (gains, losses used, tax
// suffered and paid, losses brought back from a later period) to the first, whose capital and property losses
// then run on through the chain; the buildings and long-life figures shared by each CTAP's part of the period
// in whole pounds, the last CTAP taking the remainder. Nothing without a record or a chain.
void ApportionPeriodDataToCTAPs(PERIOD_DATA* periodData, G_CURRENCY* record);

// The loss brought back into each CTAP of the client record from a CTAP after it or a later period (CTA 2010 s.37),
// as the period's pools record of that CTAP keeps it: the Trading Losses page of the loss-making CTAP stores each
// CTAP's share there, whichever period it is in, and a CTAP's own pool record does not hold it until its period is
// computed again.
void TakeLossesBroughtBack(G_CURRENCY* record);
