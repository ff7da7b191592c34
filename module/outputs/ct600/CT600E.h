#pragma once
// Supplementary page CT600E (charities and community amateur sports clubs): the company and its claim to exemption
// with the declaration (page 1), the repayment claims (page 2) and the information required on income, expenditure
// and assets (page 3), from the charity blocks of the CTAP's return record.

#include "reportwriter/taxi.h"

inline constexpr int kCT600EPage1BoxCount = 12;
inline constexpr int kCT600EPage2BoxCount = 9;
inline constexpr int kCT600EPage3BoxCount = 28;

// The fillers: the page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1) or the electronic return (2), its
// blocks read first when not yet loaded. A CTAP without a return record writes nothing. True.
bool FillCT600EPage1(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600EPage2(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600EPage3(TAXI_BOXDATA* boxes, int fillMode);

// The box fetchers of the facsimile (callbacks 46-48): fetch the page's boxes, fill them; 0.
int FetchCT600EPage1Boxes();
int FetchCT600EPage2Boxes();
int FetchCT600EPage3Boxes();
