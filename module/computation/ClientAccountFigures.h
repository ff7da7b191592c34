#pragma once
// The figures record another module of the suite fills for the quarterly payments report: the comparative
// figures of the CTAP before a given one, both CTAPs' financial-year split, rates and limits, and the given CTAP's
// payment due dates. Members this module does not fill are the calling module's.

#include <cstdint>

#include "sharedtypes/ClientAccountFigures.h"
#include "sharedtypes/ct600struct.h"

// Zeroes members 1 to 69, empties the texts 70 to 75 and clears the flags 87 and 88; the rest stay.
void ClearClientAccountFigures(ClientAccountFigures* figures);
// The whole months of a CTAP as the very-large-company test counts them (0 when the end is before the start).
int CountCTAPMonths(long start, long end);

// The figures of a CTAP's return record that the quarterly payments report takes, as they stand (the comparative
// members keep them in whole pounds).
struct ReturnInstalmentFigures {
    double income = 0;              // the income boxes less losses and deficits set against them
    double chargeable_gains = 0;
    double deductions_reliefs = 0;  // deductions and reliefs against total profits
    double franked_investment_income = 0;
    double other_reliefs_deductions = 0;  // reliefs and deductions in terms of tax
    double loans_participators = 0;
    double controlled_foreign_companies = 0;
    std::int32_t associated_companies_first = 0, associated_companies_second = 0;
    double ring_fenced_profits = 0;
    double supplementary_charge = 0;
    double main_tax = 0;        // tax of the main lines before marginal relief
    double ring_fence_tax = 0;  // tax of the ring fence lines
};
ReturnInstalmentFigures InstalmentFiguresOfReturn(const CT600Struct& r);

