#pragma once
// Supplementary page CT600H (cross-border royalties): twelve payments on the facsimile, their details on one part
// and their amounts on the other; a longer list goes onto printed schedule 15 and the page prints none of it. The
// electronic return carries every payment.

#include <string>

#include "reportwriter/taxi.h"

inline constexpr int kCT600HRows = 12;
inline constexpr int kCT600HDetailsBoxCount = 37;
inline constexpr int kCT600HAmountsBoxCount = 60;
inline constexpr const char* kCT600HScheduleText = "See Attached Schedule - CT600H";

// The parts of g_ComputeCTAPCode's CTAP, from its royalty list as it stands, into the boxes (fill mode 1) or the
// electronic return (2). A CTAP without a return record writes nothing. True.
bool FillCT600HPaymentDetails(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600HPaymentAmounts(TAXI_BOXDATA* boxes, int fillMode);
// The number of payments of the CTAP's list (nothing is loaded).
int CountCrossBorderRoyaltyRows();
// The first address line of a payment whose five address lines are all filled: the first two joined by ", ", cut
// to 41 characters (never inside a character).
std::string JoinedRoyaltyAddressLine(const std::string& first, const std::string& second);
// Callbacks 64 and 65: fetch the part's boxes and fill them; 0.
int FetchCT600HPaymentDetailsBoxes();
int FetchCT600HPaymentAmountsBoxes();
