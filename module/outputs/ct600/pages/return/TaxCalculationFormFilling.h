#pragma once
// The tax calculation boxes of the older layouts of the printed return: callback 53 (the short return) and
// callback 54 (the detailed return), filled from the tax calculation section of the CTAP being filled.

#include "reportwriter/taxi.h"

inline constexpr int kTaxCalculationShortCallback = 53;
inline constexpr int kTaxCalculationDetailedCallback = 54;
// Slots of the filler's array: 0 to 14 the short return's boxes, 15 to 28 the detailed return's.
inline constexpr int kTaxCalculationSlots = 29;

// Fetch their boxes and call the filler with fill mode 1. 0.
int FetchTaxCalculationBoxes();
int FetchTaxCalculationBoxesLayout2();

// Writes the section of g_ComputeCTAPCode's return record into the boxes of the fetcher that called (the short set
// for callback 53 on a short return, the detailed set for callback 54 on a detailed one; nothing otherwise). True.
bool FillTaxCalculationBoxes(TAXI_BOXDATA* boxes, int fillMode);
