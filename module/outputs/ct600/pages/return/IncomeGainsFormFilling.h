#pragma once
// The income and chargeable-gains boxes of the printed return: callback 21 (income) and callback 22 (chargeable
// gains and profits before other deductions), each with a short-return and a detailed-return set of boxes.

#include "reportwriter/taxi.h"

inline constexpr int kIncomeCallback = 21;
inline constexpr int kChargeableGainsCallback = 22;

// Callback 21 and 22: the detailed fetcher when IsDetailedReturn(1), else the short one. 0.
int FetchIncomeBoxes();
int FetchChargeableGainsBoxes();

int FetchShortIncomeBoxes();
int FetchDetailedIncomeBoxes();
int FetchShortGainsBoxes();
int FetchDetailedGainsBoxes();

// Fillers: write the section of g_ComputeCTAPCode's return record into the boxes by slot. False.
bool FillShortIncomeBoxes(TAXI_BOXDATA* boxes);
bool FillDetailedIncomeBoxes(TAXI_BOXDATA* boxes);
bool FillShortGainsBoxes(TAXI_BOXDATA* boxes);
bool FillDetailedGainsBoxes(TAXI_BOXDATA* boxes);
