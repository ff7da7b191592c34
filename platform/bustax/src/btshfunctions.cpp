#include "bustax/btshfunctions.h"

#include "recordstore/kqhelpers.h"

// Both go through the record store's rounding so that money rounds the same way everywhere.
double BTSHFunctions::round(double value) { return kqround(value, 0, 2); }
double BTSHFunctions::round2(double value) { return kqround(value, 2, 2); }
