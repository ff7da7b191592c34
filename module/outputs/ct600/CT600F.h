#pragma once
// Supplementary page CT600F (tonnage tax): the company, the tonnage tax information, the relevant shipping profits
// and the computation of tonnage tax profits ship by ship. The facsimile prints eight ships; with more, the page
// shows the total carried from the continuation sheet (printed schedule 10) and the electronic return carries every
// ship, numbered from 1.

#include "reportwriter/taxi.h"

inline constexpr int kCT600FShipRows = 8;
inline constexpr int kCT600FCompanyBoxCount = 4;
inline constexpr int kCT600FInformationBoxCount = 18;
inline constexpr int kCT600FShippingProfitsBoxCount = 5;
inline constexpr int kCT600FPage3BoxCount = 56;
// The page-3 boxes of the continuation sheet's total and of the total tonnage tax profits (F10).
inline constexpr int kCT600FContinuationBox = 54;
inline constexpr int kCT600FTotalBox = 55;

// Each fills its part for the CTAP of g_ComputeCTAPCode into the boxes (fill mode 1) or the electronic return (2),
// after its reader has run (without forcing a reload). A CTAP without a return record writes nothing. True.
bool FillCT600FCompanyInformation(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600FTonnageTaxInformation(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600FRelevantShippingProfits(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600FPage3(TAXI_BOXDATA* boxes, int fillMode);
// The number of ships of the CTAP's list, after the tonnage tax profits are loaded.
int CountTonnageTaxShips();

// Callbacks 58, 57, 56 and 55: fetch the part's boxes and fill them; 0.
int FetchCT600FCompanyInformationBoxes();
int FetchCT600FTonnageTaxInformationBoxes();
int FetchCT600FPage2Boxes();
int FetchCT600FPage3Boxes();

// The company's name, tax reference and the CTAP's dates into boxes 0-3 of a supplementary page: the name, the
// reference and the end date under `parent`, the start date under `startParent`. Nothing without a return record.
void WriteSupplementaryCompanyBoxes(TAXI_BOXDATA* boxes, int fillMode, long parent, long startParent);
// Fetches those four boxes (layout boxes 120-123, a failure reported as "<120> could not be retrieved").
void FetchSupplementaryCompanyBoxes(TAXI_BOXDATA* boxes, const char* source);
