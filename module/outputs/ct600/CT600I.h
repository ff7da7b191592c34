#pragma once
// Supplementary page CT600I (supplementary charge on ring-fence trades): the charge's figures on the facsimile and
// in the electronic return, which also carries the further figures of the calculation, the transferred tax history
// flags and the asset information list.

#include "reportwriter/taxi.h"
#include "sharedtypes/ct600struct.h"

inline constexpr int kCT600IBoxCount = 17;

// The page of g_ComputeCTAPCode's CTAP (its ring-fence section as loaded) into the boxes (fill mode 1) or the
// electronic return (2). A CTAP without a return record writes nothing. True.
bool FillCT600ISupplementaryCharge(TAXI_BOXDATA* boxes, int fillMode);
// The history flags and the asset rows of the CTAP, read afresh; nothing in fill mode 1.
void WriteRingFenceTradeHistoryElements(const CT600Struct& record, int fillMode);
void WriteRingFenceAssetAmountElement(double amount, int fillMode, const char* stem, const char* rowNumber);
// True when the CTAP's result record ends after the field-allowance cut-off day.
bool CTAPEndsAfterCT600ICutOffDate();
// Callback 66: fetches the page's boxes and fills them; 0.
int FetchCT600IBoxes();
