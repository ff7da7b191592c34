#pragma once
// Supplementary page CT600B, controlled foreign companies: twelve companies to a printed copy, every company in the
// electronic return.

#include "reportwriter/taxi.h"

// Company rows a printed copy of the page takes.
inline constexpr int kCT600BRowsPerCopy = 12;
// Boxes the fetcher fetches.
inline constexpr int kCT600BBoxCount = 132;

// Fills page B for g_ComputeCTAPCode's CTAP from g_CT600BStartRow onwards: into the boxes in fill mode 1, into the
// electronic return (no boxes) in fill mode 2. Clears g_CT600BStartRow when the CTAP has twelve companies or
// fewer. A CTAP without a return record writes nothing. True.
bool FillCT600B(TAXI_BOXDATA* boxes, int fillMode);
// Callback 44: fetches the page's boxes from the layout being printed and fills them. 0.
int FetchCT600BBoxes();
