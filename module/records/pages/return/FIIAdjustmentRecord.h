#pragma once
// The franked investment income adjustment of a CTAP: record type 45 of the page data table (sequence 0), one
// stored figure, the amount added to the franked investment income and exempt ABGH distributions (companies that
// adopted FRS16).

#include <cstdint>

#include "records/pages/framework/PageRecords.h"

inline constexpr std::uint16_t kFIIAdjustmentRecordType = 45;
// The adjustment's dictionary field.
inline constexpr std::uint32_t kFIIAdjustmentField = 1002;
// The field an earlier build of the module stored the adjustment under; still read, never written.
inline constexpr std::uint32_t kFIIAdjustmentEarlierField = 4520;

// Reads the CTAP's adjustment into *amount (0 when there is none). The status of ReadPageRecord: 0 when a record
// was found.
int ReadFIIAdjustment(std::int32_t ctapCode, double* amount, const char* source,
                      PageFileUse use = PageFileUse::OpenWhenClosed);

// Stores the CTAP's adjustment by the single-record writing steps: an amount of 0 deletes the record and creates
// none. A record of the earlier field is rewritten under the adjustment's field.
[[nodiscard]] PageStore WriteFIIAdjustment(std::int32_t ctapCode, double amount, const char* source);
