// Business objects kept as one record of doubles per CTAP: key {u32 client number, u32 period id, u32 CTAP number},
// then the figures, eight bytes each, from byte 12; the rest of the record is reserved (0).
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

namespace busobjects::detail {

// Reads `count` figures of the CTAP from the file into `out`. False (and `out` zeroed) when the file or the record
// is missing.
bool ReadFigures(const char* file, int recordLength, const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                 double* out, int count);
// Stores (inserts or replaces) the CTAP's figures, creating the file when it does not exist.
bool StoreFigures(const char* file, int recordLength, const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                  const double* figures, int count);

}  // namespace busobjects::detail
