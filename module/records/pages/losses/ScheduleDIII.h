#pragma once
// Schedule D case III deficits (record type 86): the non-trading loan relationship deficits of a CTAP, brought
// forward, brought back, set off, surrendered and carried forward, split at 1 April 2017.

#include <cstdint>
#include <cstring>

#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

// The module-wide record image of type 86 and its per-CTAP caches (null for a code other than 6, 7, 13, 14).
extern CT600ScheduleDIIIRecord g_ScheduleDIIIImage;
CT600ScheduleDIIIRecord* ScheduleDIIICache(std::int32_t code);
const FAC_ROW* ScheduleDIIIFieldTable();

// Declared with the other loss-page readers:
//   int ReadScheduleDIII(int code);  loads the section; 1 when the cache was used, else the get-equal status

// The deficits of later periods brought back that the CTAP's loan relationship profits take once its own reliefs and
// its group relief are given (CTA 2009 s.463), as the deductions work it out on each read: kept with the section's
// deficit figures in memory (never stored; the first eight bytes the amount, the ninth set once worked out).
inline bool DeficitsBroughtBackWorked(const CT600ScheduleDIII& s) { return s.deficit_figures[8] == 1; }
inline double DeficitsBroughtBackTaken(const CT600ScheduleDIII& s) {
    double taken = 0.0;
    std::memcpy(&taken, s.deficit_figures, sizeof taken);
    return taken;
}
inline void SetDeficitsBroughtBackTaken(CT600ScheduleDIII& s, double taken) {
    std::memcpy(s.deficit_figures, &taken, sizeof taken);
    s.deficit_figures[8] = 1;
}
// The deficits brought back the CTAP's loan relationship profits are net of: what they take of the figure kept, the
// figure kept until the deductions have worked that out.
inline double DeficitsBroughtBackNetted(const CT600ScheduleDIII& s) {
    if (!DeficitsBroughtBackWorked(s)) return s.record.brought_back;
    const double taken = DeficitsBroughtBackTaken(s);
    return taken < s.record.brought_back ? taken : s.record.brought_back;
}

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
