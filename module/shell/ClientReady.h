#pragma once
// The client-ready protocol: checks the client selected on the host's toolbar and loads it when needed.

// Checks the toolbar's client and loads it (refresh type as the caller gives it). Answers true when the module
// may go on. Client loading is not in place yet: nothing is loaded and the answer is true.
bool RefreshClientState(int refreshType);
