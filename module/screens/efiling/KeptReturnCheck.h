#pragma once
// Whether the electronic return kept for a CTAP still states what the CTAP's computation gives: a return is kept
// as it was made, and a later change (a keying, a carry-back from a later period) leaves it stating old figures.

#include <cstdint>
#include <string>

#include "sharedtypes/recordkeys.h"

// For the loaded client's CTAP of the code: "" when no return is kept for it, or when the one kept states the tax
// payable (box 525) the computation now gives; else a sentence naming the CTAP, the tax the kept return states and
// the tax computed, and that the return no longer states the computation. The CTAP's figures are those in memory:
// the caller has computed the client.
std::string KeptReturnNoLongerStated(const PMCO_INT_REF& client, std::int32_t ctapCode);

// Every return kept for the loaded client (whatever its period: a carry-back keyed on a later period changes an
// earlier one's computation after its return was made), and with `otherClients` every return kept for any other
// client, each checked against its own period's computation: the loaded period's CTAPs as they stand in memory (the
// caller has computed them), each other period that has a kept return computed for it on a record of its own (another
// client's named on the toolbar while it is), and the loaded period loaded and computed again after. A line for each
// kept return that no longer states its computation or cannot be checked (another client's beginning "Client <id>: ");
// "" when every one does.
std::string KeptReturnsNoLongerStated(bool otherClients);
