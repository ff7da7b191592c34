#pragma once
// Excess charges of a CTAP (record type 97): the charges (qualifying donations) that exceed the CTAP's profits and
// are surrendered to group companies, and the group-relief surrender limit that caps such a surrender.

#include <cstdint>

#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/fac.h"

// The record as stored: four amounts, of which only the group relief surrendered is used (the other three are
// always stored as 0).
struct ExcessChargesRecord {
    double amount_4400;
    double amount_4401;
    double amount_4403;
    double surrendered;  // 4402: excess charges surrendered as group relief
};
static_assert(sizeof(ExcessChargesRecord) == 32);

const FAC_ROW* ExcessChargesFieldTable();

// Declared with the other loss-page readers:
//   int ReadExcessCharges(int code);  loads the section once (until a write clears the loaded flag), keeping only
//                                     the group relief surrendered. 1.

// Stores the section as record 97 (an emptied record is deleted, an empty one never created) and clears its loaded
// flag after a record operation. 1; 0 when the store failed (reported by the record store).
[[nodiscard]] int WriteExcessCharges(int code);
// Stores the section's group relief surrendered into record 97, keeping whatever else the record holds (a record
// left empty is deleted). 1; 0 when the record could not be read or stored.
int SaveExcessChargesGroupRelief(int code);

// The CTAP's charges (the two charges totals of its result record), as a positive amount; 0 without a result.
double ChargesOfCTAP(std::int32_t code);
// The group-relief surrender limit of the CTAP: the charges, the property business loss, the management expenses
// incurred and the non-trading loss on intangible fixed assets, less the CTAP's gross profits; not below 0.
double GetGroupReliefSurrenderLimit(int code);

// The module-wide state of the page (record image and caches). For the session's reset.
void ResetExcessChargesState();
