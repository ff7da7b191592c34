/*
 * Answers true for any refresh type, so the caller goes on.
 */
#include "shell/ClientReady.h"

bool RefreshClientState(int /*refreshType*/) { return true; }
