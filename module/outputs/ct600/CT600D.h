#pragma once
// Supplementary page CT600D (insurance): the declaration that the company has obtained or completed all the
// certificates, documents, undertakings and declarations (the one element of the page in the 2014 return).

#include <cstdint>

#include "reportwriter/taxi.h"
#include "sharedtypes/ct600struct.h"

inline constexpr int kCT600DBoxCount = 5;

// The insurance block of a return record: the declaration's tick (1 ticked), then the sixteen figures of the earlier
// page that an older record may keep, in that order from the start of the block.
struct CT600InsuranceFigures {
    std::uint32_t overseas_life_assurance = 0;
    double amounts[16] = {};
};
CT600InsuranceFigures InsuranceFiguresOf(const CT600Struct& record);

// The page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1) or the electronic return (2), after the
// insurance reader has run. A CTAP without a return record writes nothing. True.
bool FillCT600DInsurance(TAXI_BOXDATA* boxes, int fillMode);
// Callback 45: fetches the page's boxes and fills them; 0.
int FetchCT600DBoxes();
