#pragma once
// Schedule D case III deficits (record type 86): the non-trading loan relationship deficits of a CTAP, brought
// forward, brought back, set off, surrendered and carried forward, split at 1 April 2017.

#include <cstdint>

#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

// The module-wide record image of type 86 and its per-CTAP caches (null for a code other than 6, 7, 13, 14).
extern CT600ScheduleDIIIRecord g_ScheduleDIIIImage;
CT600ScheduleDIIIRecord* ScheduleDIIICache(std::int32_t code);
const FAC_ROW* ScheduleDIIIFieldTable();

// Declared with the other loss-page readers:
//   int ReadScheduleDIII(int code);  loads the section; 1 when the cache was used, else the get-equal status

// Works the CTAP's deficits carried forward (and their split at 1 April 2017, unless entered) out again from the
// section's figures as they now stand: what is surrendered, set against the total profits, carried back and brought
// back. Nothing for a client without postings (the figures stay as kept).
void WorkOutDeficitsCarriedForward(int code);
// Stores the section as record 86 and clears its loaded flag when a record operation was run. 1.
[[nodiscard]] int WriteScheduleDIII(int code);
// Stores the section's two group-relief surrenders (3205, 3217) into record 86, leaving its other fields. 1.
int SaveScheduleDIIIGroupRelief(int code);
// The deficit carried forward before the amount unavailable to carry forward; `periodResult` receives the
// period's loan relationship result worked out from the postings.
double CalculateNonTradeDeficitCarriedForward(int code, double* periodResult);
