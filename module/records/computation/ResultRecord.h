#pragma once
// The computation-result record of a CTAP (`ctap_datastruct`): allocation with its four blocks (the two
// financial-year slices in one block, the motor, general and special-rate pools), deep copies and release.
// Records and blocks are tracked allocations.

#include "sharedtypes/ctapdata.h"

// A zeroed record with its four zeroed blocks. Null when the record itself cannot be had; a block that cannot
// be had is left null (see ResultRecordHasBlocks).
ctap_datastruct* AllocateResultRecord();

// True when the record has all four blocks.
bool ResultRecordHasBlocks(const ctap_datastruct* record);

// Frees the four blocks, then the record. Null does nothing.
void FreeResultRecord(ctap_datastruct* record);

// Frees every record of the chain from `head` (following `next`) and clears `head`.
void FreeResultChain(ctap_datastruct*& head);

// A deep copy: the record, its slices and its three pools, with both links cleared. Null for a null source,
// and null (nothing left allocated) when any part cannot be had.
ctap_datastruct* CopyResultRecord(const ctap_datastruct* source);
