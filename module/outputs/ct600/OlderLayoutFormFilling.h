#pragma once
// The box groups of the older main-return layout that only the printed facsimile carries: the company information
// (callback 17), the summary (18), the declaration (19), the turnover (20), the deductions from non-trade profits
// (23) and the profits chargeable (25). Each fetcher fetches its boxes from the layout being printed and calls its
// filler for the CTAP g_ComputeCTAPCode; a box the fetcher did not fetch is never written.

#include "reportwriter/taxi.h"

inline constexpr int kOlderCompanyInformationBoxCount = 6;
inline constexpr int kOlderSummaryBoxCount = 18;  // index 13 (the page-J tick) is never fetched
inline constexpr int kOlderDeclarationBoxCount = 3;
inline constexpr int kOlderTurnoverBoxCount = 2;
inline constexpr int kOlderDeductionsShortBoxCount = 4;
inline constexpr int kOlderDeductionsDetailedBoxCount = 16;

int FetchCompanyInformationBoxes();
int FetchCT600SummaryBoxes();
int FetchDeclarationBoxes();
int FetchTurnoverBoxes();
int FetchDeductionsNonTradeBoxes();
int FetchProfitsChargeableBox();

// Name, registration, the reference "district/first/second", the address (kind 30 only: lines 1-4, then lines 5 and
// 6 on one line) and the CTAP's dates. True.
bool FillCompanyInformationBoxes(TAXI_BOXDATA* boxes);
// The repayment and account ticks, and the enclosed-page ticks of the print-selection form while it is open. True.
bool FillCT600SummaryBoxes(TAXI_BOXDATA* boxes, int fillMode);
// The declaration date by its choice, the declared name whole and the status. True.
bool FillDeclarationBoxes(TAXI_BOXDATA* boxes);
// The keyed turnover when it overrides the accounts', else the accounts'; the banks tick. True.
bool FillTurnoverBoxes(TAXI_BOXDATA* boxes);
// The short arrangement (4 boxes) or the detailed one (16 boxes), by the return's kind. True.
bool FillDeductionsNonTradeBoxes(TAXI_BOXDATA* boxes, int fillMode);
// The profits chargeable to corporation tax into the one box. True.
bool FillProfitsChargeableBox(TAXI_BOXDATA* boxes);
