#pragma once
// Services of other subsystems that the tagged computation's follow-up calls and that are not part of this version:
// each is declared as its subsystem offers it and does nothing here.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

// Computes each CTAP's liability and hands its posting rows to the client account module (code 0: every CTAP).
void WriteTaxPostingsToClientAccount(G_CURRENCY* client, long ctapCode);
