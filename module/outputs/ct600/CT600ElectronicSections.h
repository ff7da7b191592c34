#pragma once
// The sections of the electronic return that have no facsimile: Northern Ireland trading (page G of a CTAP from the
// version-3 date), restitution tax (page K) and the R&D expenditure credit (page L). Each writes the CTAP of
// g_ComputeCTAPCode; in fill mode 1 (no boxes) nothing is written, and a CTAP without a return record writes
// nothing. All answer true.

#include <string>

#include "reportwriter/taxi.h"

// The Northern Ireland, rest-of-UK and total columns of every figure, the four flags, under "NorthernIreland".
bool FillCT600NorthernIrelandElements(int fillMode, int generationMode);
// The printed CT600G of a CTAP from the version-3 date (the Northern Ireland page, layout 52): the company and the
// same figures and flags as the section states, each column in the box HMRC's page numbers for it (G5A, G5B,
// G5C ...). The boxes are those `FetchCT600GNorthernIrelandBoxes` fetches. True.
inline constexpr int kLayoutPageGNorthernIreland = 52;
bool FillCT600GNorthernIreland(TAXI_BOXDATA* boxes);
// Callback 91: fetches the page's boxes and fills them; 0.
int FetchCT600GNorthernIrelandBoxes();
// Page G of the electronic return: the corporate venturing pages for a CTAP that starts before the version-3 date,
// the Northern Ireland section otherwise.
bool FillCT600PageGElements(int fillMode, int generationMode);

// The restitution tax block under "RestitutionTax": money always, the second year's lines only with a year.
bool FillRestitutionTaxElements(int fillMode, int generationMode);
// The same figures into the return (boxes null) or, in fill mode 1, into the boxes of the printed CT600K at these
// places: K5, K10, the first year's K15.1A to K15.1D, the second year's K15.2A to K15.2D, then K20 to K35.
inline constexpr int kRestitutionBoxK5 = 4;
inline constexpr int kRestitutionBoxK10 = 5;
inline constexpr int kRestitutionBoxK15Year = 6;
inline constexpr int kRestitutionBoxK15SecondYear = 10;
inline constexpr int kRestitutionBoxK20 = 14;
inline constexpr int kRestitutionBoxCount = 18;
bool WriteRestitutionTaxFigures(TAXI_BOXDATA* boxes, int fillMode);
// A rate as text with two decimals and "%" ("19.00%").
std::string PercentText(double rate);
void WritePercentTextElement(double rate, int fillMode, long parentElementId, long elementId);

// The R&D expenditure credit claim and its seven steps, with the company information and the payable credit.
bool FillResearchAndDevelopmentElements(int fillMode, int generationMode);
bool WriteRDCompanyInformation(int fillMode);
bool WriteRDECClaimAndSteps1To3(int fillMode);
bool WriteRDECSteps4To7(int fillMode);
bool WriteRDPayableCredit(int fillMode);
