#pragma once
// The charges and allowances part of the printed page of the earlier edition of the return (boxes 81 to 95, the
// environmentally friendly assets tick 171, boxes 151 and 156 and the research and development boxes 166 to 169),
// filled from the charges and allowances block and the enhanced expenditure block of g_ComputeCTAPCode's return
// record.

#include "reportwriter/taxi.h"

// The twenty-two boxes in the fetcher's order: 171, 81, 82, ..., 95, 151, 156, 166, 167, 168, 169.
inline constexpr int kChargesBoxCount = 22;
inline constexpr int ChargesBoxSlot(int box) {
    return box == 171 ? 0 : box == 151 ? 16 : box == 156 ? 17 : box >= 166 ? box - 166 + 18 : box - 80;
}

// The enhanced expenditure block's company size codes of a research and development claim.
inline constexpr int kClaimBySmallOrMediumCompany = 35;
inline constexpr int kClaimBySmallOrMediumCompanySubcontracted = 36;
inline constexpr int kClaimByLargeCompany = 37;

// Box 171 is ticked when the period's asset register holds environmentally friendly plant, or when the first
// result record marks it; boxes 81 to 93, 151 and 156 take their figures, 94 and 95 stay blank. The research and
// development boxes print only when one of the 151, 168 and 169 figures is not 0: the small or medium company's
// tick 166 with box 169 for codes 35 and 36, the large company's tick 167 for code 37 in periods ending after
// 1 April 2002, and box 168. True.
bool FillChargesAndAllowancesBoxes(TAXI_BOXDATA* boxes);

// Callback 34: fetches the twenty-two boxes from the open layout in the order above (a box the layout lacks is
// reported as a form error and left cleared, and the fetch goes on) and fills them. 0.
int FetchChargesAndAllowancesBoxes();
