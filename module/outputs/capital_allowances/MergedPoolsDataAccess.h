#pragma once
// The records the capital allowances report reads to find the period in which a motor pool was merged: the client's
// accounting-period index records and the merge flags of the period and CTAP pool records.

#include <cstdint>
#include <optional>
#include <vector>

#include "taxdata/PeriodIndex.h"

// The client's records of the accounting-period index in key order (date, then kind).
std::vector<taxdata::periodindex::Record> ReadClientPeriodIndex(std::uint32_t clientNo);
// The index record of a period number; nothing when there is none.
std::optional<taxdata::periodindex::Record> ReadPeriodIndexRecord(std::uint32_t periodNo);
// Whether the period record (code 1) of the period and trade marks its pools merged; false when it is missing.
bool PeriodRecordHasMergedPools(std::uint32_t periodId, std::uint32_t trade);
