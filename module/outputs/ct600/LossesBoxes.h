#pragma once
// The losses, deficits and excess amounts of the printed page of the earlier edition of the return (boxes 96 to
// 110, 172 and 173), filled from the losses block of g_ComputeCTAPCode's return record.

#include "reportwriter/taxi.h"

// The seventeen boxes in the fetcher's order: 96, 97, ..., 110, 172, 173. The short return gets boxes 96, 101 and
// 105 only; the detailed one every box, the amounts available for surrender as 0 when the page has nothing to
// surrender (boxes 106 and 173 then left empty). True.
bool FillLossesBoxes(TAXI_BOXDATA* boxes, int fillMode);

// The boxes' places in the array.
inline constexpr int kLossesBoxCount = 17;
inline constexpr int LossesBoxSlot(int box) { return box == 172 ? 15 : box == 173 ? 16 : box - 96; }

// Callback 35: fetches the seventeen boxes from the open layout in the order above (a box the layout lacks is
// reported as a form error and left cleared, and the fetch goes on), so the filler can index them by position, and
// fills them in print mode. 0.
int FetchLossesDeficitsBoxes();
