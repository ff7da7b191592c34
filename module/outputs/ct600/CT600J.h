#pragma once
// Supplementary page CT600J (disclosure of tax avoidance schemes): the company and up to ten schemes of the CTAP on
// the facsimile; when the period has more, the page reads "SEE ATTACHED SCHEDULE" and printed schedule 16 lists
// them. The electronic return carries the first ten positions under the main list and, in generation mode 1, the
// later ones under the overflow list; a scheme it cannot carry is named to the person.

#include <cstdint>
#include <string>
#include <vector>

#include "reportwriter/taxi.h"

inline constexpr int kCT600JRows = 10;
inline constexpr int kCT600JBoxCount = 24;

// The page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1) or the electronic return (2). A CTAP without a
// return record writes nothing. True.
bool FillCT600JTaxAvoidanceSchemes(TAXI_BOXDATA* boxes, int fillMode, int generationMode);
// The electronic return's filler: fill mode and generation mode.
bool FillCT600JElectronic(int fillMode, int generationMode);
// The references of the CTAP's schemes that the electronic return of the generation mode leaves out (positions
// above ten outside generation mode 1).
std::vector<std::string> CT600JSchemesLeftOut(int generationMode);
// Whether the CTAP of the code lists a tax avoidance scheme on this page: its return then gives notice of
// disclosable avoidance schemes (box 65) whatever the summary page says.
bool CTAPListsAvoidanceSchemes(std::int32_t code);
// Callback 86: fetches the page's boxes and fills them (generation mode 0); 0.
int FetchCT600JBoxes();
