#pragma once
// "FII and Exempt ABGH distribution adjustment": the amount added to a CTAP's franked investment income and exempt
// ABGH distributions where FRS16 has been adopted.

#include <cstdint>

inline constexpr int kFIIAdjustmentDialog = 7950;
inline constexpr long kFIIAdjustmentAmount = 7952;

// Opens the form for the CTAP `ctapCode` (6, 7, 13 or 14) with its stored adjustment. On OK the amount is stored
// (0 deletes the record); Cancel stores nothing. After OK: 0 when the CTAP had a record when the form opened, the
// record store's status of the look-up otherwise (4: none), -1 when the amount could not be stored (reported).
// After Cancel: 0.
int EditFIIAdjustment(std::int32_t ctapCode);
