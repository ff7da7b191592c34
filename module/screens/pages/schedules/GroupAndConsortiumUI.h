#pragma once
// The group and consortium entry (CT600C) of a CTAP: the suite's managed entry `CT600Entry_CT600CGroupAndConsortium`,
// whose form keeps the companies the company claims group relief from or surrenders it to.

#include "taxdata/CTAPEnumerationSupport.h"
#include "windows/windows.h"

// Shows the entry for the CTAP (mode 2 starts a new company as a surrender, any other mode as a claim). On OK the
// CTAP's group relief is stored, the CT600C blocks read again and every CTAP computed again; true when it was
// stored. Cancel, or a store that failed (a box says so and nothing keyed is taken as stored), answers false.
bool CT600Entry_CT600CGroupAndConsortium(HWND parent, CTAPNo ctap, long mode);
