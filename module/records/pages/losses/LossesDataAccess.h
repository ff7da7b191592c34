#pragma once
// The "Losses Deficits and Excess Amounts" page of a CTAP (record type 71): the losses, deficits and excess amounts
// the return reports. Almost every figure is worked out each time the page is read, from the CTAP's result record,
// its postings and the other loss pages; only the five keyed figures (the non-trading losses on intangible fixed
// assets arising, the interest distributions and the three Northern Ireland group-relief amounts) and the
// capital losses (kept in the CTAP's result record) are the user's.

#include <cstdint>

#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

// The module-wide record image of type 71, its per-CTAP caches (null for a code other than 6, 7, 13, 14) and the
// field table over the image (eighteen fields).
extern CT600Losses g_LossesImage;
CT600Losses* LossesCache(std::int32_t code);
const FAC_ROW* LossesFieldTable();

// Declared with the other loss-page readers:
//   int ReadLosses(int code);  fills the losses block of the CTAP (the keyed figures from record 71 once, until a
//                              write clears the loaded flag; every worked-out figure afresh). 1.

// Recomputes the CTAP (which stores its result record, the capital losses among its figures, with the period) and
// stores the block's sixteen stored figures as record 71 (an emptied page is deleted, an empty one never created);
// clears the loaded flag. g_CurrentCTAPCode and g_ComputeCTAPCode are left naming the CTAP. 1; 0 when the record
// or the recomputation could not be stored (reported by the record store; the block keeps its figures).
[[nodiscard]] int WriteLosses(int code);

// Keeps the non-trading intangible fixed-assets record of the CTAP in step with the page: the losses incurred in
// the CTAP (its arising figure less the loss brought forward) go wholly to the part before 1 April 2017 under
// losses legislation types 0 and 1, to the part after it under type 2, when the record's two parts do not already
// add up to them. False when the record could not be stored.
[[nodiscard]] bool ReconcileNTIFALossesIncurred(int code);

// The module-wide state of the page: the record image and the caches. For the session's reset.
void ResetLossesPageState();
