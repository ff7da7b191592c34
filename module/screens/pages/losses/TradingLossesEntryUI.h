#pragma once
// The losses module's trading-loss claims of the loaded client (Edit > Losses and the pages' Trading Losses buttons):
// whether the CTAP's loss is set against the total profits of its own period, how much of it is carried back to the
// previous accounting period, and the loss brought back into this period from a later one.

#include "taxdata/CTAPEnumerationSupport.h"

// Shows the claims for the CTAP. On OK: the claim against total profits is kept as the trading losses' override of
// the loss set against them (declined: none is), the loss carried back as the period's loss carried back and, when
// the previous accounting period is kept, as that period's loss brought back; the loss brought back as the period's.
// Every CTAP is then computed again. True when stored; Cancel, or a store that failed (reported), answers false.
bool RunTradingLossesEntry(CTAPNo ctap);
