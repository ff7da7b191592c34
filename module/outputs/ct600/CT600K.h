#pragma once
// Supplementary page CT600K (restitution tax) on the facsimile: the company and every figure the electronic return's
// restitution tax section states, each in the box HMRC's page numbers for it (K5 to K35, the tax calculation's rows
// K15.1 and K15.2). The page and the section are written by one writer (`WriteRestitutionTaxFigures`), so that the
// printed return and the electronic one cannot differ.

#include "reportwriter/taxi.h"

inline constexpr int kLayoutPageK = 53;

// The page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1). A CTAP without a return record writes nothing.
// True.
bool FillCT600K(TAXI_BOXDATA* boxes);
// Callback 92: fetches the page's boxes and fills them; 0.
int FetchCT600KBoxes();
