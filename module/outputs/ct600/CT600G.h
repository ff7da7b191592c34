#pragma once
// Supplementary page CT600G (corporate venturing scheme) of a CTAP that starts before the version-3 date: the
// company, investment relief, relief for losses on shares and deferral relief. The facsimile holds 5, 4 and 6 rows
// of the three lists; a longer list prints no row, its first box points to its schedule (printed schedule 11 prints
// each list whose overflow flag is set) and the electronic return carries every row.

#include <cstdint>

#include "reportwriter/taxi.h"

inline constexpr int kCT600GInvestmentReliefRows = 5;
inline constexpr int kCT600GReliefForLossesRows = 4;
inline constexpr int kCT600GDeferralReliefRows = 6;
inline constexpr int kCT600GPage2BoxCount = 36;
inline constexpr int kCT600GPage3BoxCount = 68;
inline constexpr int kCT600GTotalBox = 67;

// 1 when the list overflowed the facsimile; set by the fillers, cleared by schedule 11 as it prints the list.
extern std::int32_t g_CT600GInvestmentReliefOverflow;
extern std::int32_t g_CT600GReliefForLossesOverflow;
extern std::int32_t g_CT600GDeferralReliefOverflow;

// Each fills its part for the CTAP of g_ComputeCTAPCode into the boxes (fill mode 1) or the electronic return (2),
// after the readers have run. In fill mode 2 page 2 writes every row of the three lists and page 3 the total G1
// alone; in another mode page 2 writes nothing and page 3 only the total. A CTAP without a return record writes
// nothing. True.
bool FillCT600GCompanyInformation(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600GPage2(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600GPage3(TAXI_BOXDATA* boxes, int fillMode);
// The electronic return's page G of such a CTAP: page 2, the company, page 3 (fill mode 2).
bool FillCT600GCorporateVenturingElements(int fillMode, int generationMode);
// The rows of each list of the CTAP, after its reader has run.
int CountInvestmentReliefRows();
int CountReliefForLossesRows();
int CountDeferralReliefRows();

// Callbacks 60, 59 and 61: fetch the part's boxes and fill them; 0.
int FetchCT600GCompanyInformationBoxes();
int FetchCT600GPage2Boxes();
int FetchCT600GPage3Boxes();
