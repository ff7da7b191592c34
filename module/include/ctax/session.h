#pragma once
// The module's face for a caller that opens, loads and computes clients and ends their sessions.

#include "sharedtypes/sharedtypes.h"

namespace ctax {

// The loaded client's record, for reading what a load and computation left in it.
G_CURRENCY& LoadedClient();

// Ends the session of the loaded client: everything it holds is given back and every piece of per-client and
// per-run state is as a fresh process has it. Safe when nothing is loaded.
void EndSession();

}  // namespace ctax
