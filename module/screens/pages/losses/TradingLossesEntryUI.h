#pragma once
// The losses module's trading-loss claims of the loaded client (Edit > Losses and the pages' Trading Losses buttons):
// whether the CTAP's loss is set against the total profits of its own period, how much of it is carried back to the
// previous accounting period, the loss brought back into this period from a later one, and the claim of losses of
// periods from 1 April 2017 brought forward against its total profits (CTA 2010 s.45A). The module's other modes:
// the loan-relationship losses (the claim of deficits brought forward against total profits, CTA 2009 s.463G) and the
// property losses.

#include "taxdata/CTAPEnumerationSupport.h"

// Shows the claims for the CTAP. On OK: the claim against total profits is kept as the trading losses' override of
// the loss set against them (declined: none is), the loss carried back as the period's loss carried back and, when
// the previous accounting period is kept, as that period's loss brought back; the loss brought back as the period's.
// Every CTAP is then computed again. True when stored; Cancel, or a store that failed (reported), answers false.
bool RunTradingLossesEntry(CTAPNo ctap);

// The loan-relationship losses of the CTAP: the deficits of periods from 1 April 2017 brought forward claimed against
// its total profits (record type 86's figure), within the most they can take. On OK the claim is stored and every
// CTAP computed again. True when stored; Cancel, or a store that failed (reported), answers false.
bool RunLoanRelationshipLossesEntry(CTAPNo ctap);

// The property losses of the CTAP: the losses brought forward (keyed on the period's first CTAP) and their part
// from 1 April 2017, and whether the losses utilised are those keyed on the deductions page (record type 96). On OK
// they are stored and every CTAP computed again. True when stored; Cancel, or a failed store (reported), false.
bool RunPropertyLossesEntry(CTAPNo ctap);
