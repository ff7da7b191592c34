#pragma once
// The module's copy of the host's context block: set by the module's entry while the module runs.

#include "ctax/entry.h"

// Null while the module is not running.
extern kqdllctl* g_HostContext;
