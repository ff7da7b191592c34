#pragma once
// Supplementary page CT600D (insurance): the overseas life assurance business tick and the sixteen figures D1 to D16
// of the repayments under Schedule 19AB.

#include <cstdint>

#include "reportwriter/taxi.h"
#include "sharedtypes/ct600struct.h"

inline constexpr int kCT600DBoxCount = 21;

// The insurance block of a return record: the overseas life assurance flag (1 ticked) and D1 to D16, in that order
// from the start of the block.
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
