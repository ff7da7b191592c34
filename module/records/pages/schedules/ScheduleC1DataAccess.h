#pragma once
// Schedule C1 claims to group relief (CT600C): one header per CTAP (record type 99) with the totals and the page's
// texts, and one row per surrendering company (record type 100, sequence = the row's number). The records are
// keyed through the suite's group and consortium screen; this module reads them into the CTAP's return record and
// writes them back.

#include <cstdint>

#include "sharedtypes/ct600struct.h"

// ReadScheduleC1 and WriteScheduleC1 are declared with the other schedule readers (SchedulePageReaders.h).

// Frees the rows of the block and clears its head.
void FreeScheduleC1Rows(CT600ScheduleC1* block);
