/*
 * Defines the shared host context pointer, null until it is set.
 */
#include "records/client/HostContext.h"

kqdllctl* g_HostContext = nullptr;
