#pragma once
// Supplementary page CT600L (research and development) on the facsimile: the company and every figure the electronic
// return states of the expenditure credit's steps and of an SME's payable tax credit, each in the box HMRC's page
// numbers for it. The return's R&D section (CT600ElectronicSections.h) decides what is stated; while the page is
// being filled it hands each figure to `PrintCT600LFigure`, so that the page and the return cannot differ.

#include "reportwriter/taxi.h"

inline constexpr int kLayoutPageL = 51;

// Writes the figure of the return's R&D element `element` (a string id) into its box of the page being filled; a
// figure of 0 leaves the box blank, as the return leaves the element out. False when no page is being filled.
bool PrintCT600LFigure(double amount, long element);
// The figures of the boxes whose elements have no string id, as `PrintCT600LFigure` takes them: L62, the notional
// tax brought forward before step 1 (L5 to L9), what of it is carried forward again (L129) and discharged (L194).
inline constexpr long kCT600LBoxL62 = -62;
inline constexpr long kCT600LBoxL5 = -5;
inline constexpr long kCT600LBoxL6 = -6;
inline constexpr long kCT600LBoxL7 = -7;
inline constexpr long kCT600LBoxL8 = -8;
inline constexpr long kCT600LBoxL9 = -9;
inline constexpr long kCT600LBoxL129 = -129;
inline constexpr long kCT600LBoxL194 = -194;
// The page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1). A CTAP without a return record writes nothing.
// True.
bool FillCT600L(TAXI_BOXDATA* boxes);
// Callback 89: fetches the page's boxes and fills them; 0.
int FetchCT600LBoxes();
