#pragma once
// The tax payable boxes of the printed return (callback 28): reliefs in terms of tax, the net corporation tax
// liability, tax chargeable, income tax deducted or repayable and the tax payable, in a short-return and a
// detailed-return set of boxes.

#include "reportwriter/taxi.h"

inline constexpr int kDeductionsCallback = 28;
// Places of the fetcher's box array: 0 to 6 the short return, 7 to 26 the detailed return.
inline constexpr int kDeductionsBoxCount = 27;

// Callback 28: fetches the boxes of both sets from the open layout and fills them in fill mode 1. 0.
int FetchDeductionsBoxes();
// Writes the tax payable section of g_ComputeCTAPCode into the boxes by place, refreshing it first. True.
bool FillDeductionsBoxes(TAXI_BOXDATA* boxes, int fillMode);
