#pragma once
// Schedule D case VI losses (record type 210): the other (miscellaneous) losses of a CTAP brought forward, made
// unavailable to carry forward and carried forward, with the losses utilised against other profit and whether
// that figure was given by hand. The section of the return record holds the record image and its loaded flag.

#include <cstdint>

#include "records/pages/losses/LossesPageReaders.h"
#include "recordstore/fac.h"

#pragma pack(push, 1)
struct ScheduleDVIRecord {
    double brought_forward;            // 5700
    double unavailable;                // 5702: unavailable to carry forward
    double carried_forward;            // 5701
    double utilised;                   // 5703: the figure given when `utilised_given`; in the section otherwise the
                                       // period's loss (0 or negative), or for a period with other income the
                                       // losses brought forward that the income takes
    std::uint8_t utilised_given;       // 5704
};
#pragma pack(pop)
static_assert(sizeof(ScheduleDVIRecord) == 33);

// The module-wide record image of type 210 and its field table.
extern ScheduleDVIRecord g_ScheduleDVIImage;
const FAC_ROW* ScheduleDVIFieldTable();

// The section of the CTAP's return record as a record, and back; false (nothing done) without a return record.
bool GetScheduleDVISection(std::int32_t code, ScheduleDVIRecord* out);
bool SetScheduleDVISection(std::int32_t code, const ScheduleDVIRecord& in);
// Whether the CTAP's section is loaded.
bool IsScheduleDVILoaded(std::int32_t code);

// Declared with the other loss-page readers:
//   int ReadScheduleDVI(int code);   loads the section (once) and works its figures out again: the losses
//                                    brought forward (a later CTAP's follow the previous CTAP's carried forward),
//                                    the period's loss from the postings, and the losses carried forward. 1.
//   int WriteScheduleDVI(int code);  stores the section as record 210 and clears its loaded flag. 1; 0 when the
//                                    store failed (reported by the record store; the section stays loaded).

// Stores the losses brought forward and carried forward that the CTAP's loaded section works out in its record
// (its other figures kept), so that the next CTAP and the next period's bring forward take what the computation
// carried forward. True when stored or nothing needed storing (the section not loaded, the record as it is); false
// when the record could not be read or stored (reported by the record store).
[[nodiscard]] bool SaveScheduleDVIResults(std::int32_t code);

// Lets the CTAP's section go, so that the next read takes the record as it now stands.
void UnloadScheduleDVI(std::int32_t code);

// The period's result of the CTAP's miscellaneous-income postings (each rounded): a loss is negative; a profit
// counts as 0.
double ScheduleDVIPeriodLoss(std::int32_t code);
