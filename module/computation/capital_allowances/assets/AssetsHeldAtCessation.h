#pragma once
// The plant and machinery of the register still held when the trade ceased. The permanent discontinuance of the
// trade is a disposal event for every asset still held (CAA 2001 s.61(1)); its disposal value is the sale proceeds,
// or the market value where it is not sold (s.61(2)). Where no disposal is keyed for such an asset the computation
// takes nil, and names the asset with what it took, so that nothing is assumed unseen.

#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

// Each asset of the client's period counted for allowances (no patent or licence), held in the CTAP of `result`
// when that CTAP is the final chargeable period of its trade, with no disposal dated in the CTAP: "001/002 Van"
// with the disposal value taken (nil), the balancing allowance it gives where it is treated on its own, or the
// pool it closes with, and what to key.
std::vector<std::string> AssetsHeldAtCessation(const G_CURRENCY& client, const ctap_datastruct& result);
