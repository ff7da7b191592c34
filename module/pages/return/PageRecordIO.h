#pragma once
// Single-record access to the page data table dvar1350.kql for the return and loss pages: the record key, the
// get-equal into a field table, and the store that updates, deletes an emptied record, or inserts a record with
// content. Every call works on the module's one open file and finishes with its buffers before it returns.

#include <cstdint>

#include "recordstore/fac.h"

namespace pagerecord {

// Length of the key and where the data area of a page record starts.
inline constexpr int kKeyLength = 18;

// Index of a CTAP code's per-CTAP cache: 0 to 3 for codes 6, 7, 13 and 14; -1 for any other code.
int CacheIndex(std::int32_t code);

// Reads record {type, client, period, code, sequence} of the loaded client into the table's variables. Returns 0
// when found; otherwise the record store's status (the variables are then left as they were). Without the open
// page data table the answer is the not-open status.
int Read(std::uint16_t type, std::int32_t code, std::uint32_t sequence, const FAC_ROW* table, const char* source);

// Stores the table's variables as record {type, client, period, code, sequence}: a stored record is updated, or
// deleted when every field is empty; a missing one is inserted unless every field is empty. Returns true when a
// record operation (update, delete or insert) was run.
bool Write(std::uint16_t type, std::int32_t code, std::uint32_t sequence, const FAC_ROW* table, const char* source);

}  // namespace pagerecord
