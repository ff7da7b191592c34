// Shared engine of the field-access calls (fac.cpp, tld.cpp): packing and unpacking a field table over one record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recordstore/fac.h"

namespace recordstore::fac {

// Where things are in one record.
struct Layout {
    char* rec = nullptr;
    std::size_t rec_len = 0;
    std::size_t data_offset = 0;
    const TLD_SEGMENT* segments = nullptr;  // key fields; may be null
    std::size_t segment_count = 0;
};

enum class PackMode { Insert, Update };

struct PackResult {
    int status = 0;        // 0, kBsDataBufferLength (fields do not fit) or kBsNotARecordFile (damaged area)
    std::size_t used = 0;  // bytes the entries take (for a failure: see fac.h)
    std::size_t needed = 0;  // for a failed fit: the bytes the entries would have taken
};

// Packs the table into the record. base as in TLDGetFacNoTCB (null: rows hold addresses).
PackResult Pack(const Layout& layout, const FAC_ROW* table, const void* base, PackMode mode);

// Unpacks the record into the table's variables. 0 or kBsNotARecordFile.
int Unpack(const Layout& layout, const FAC_ROW* table, void* base);

// Checks a layout; false (nothing to do) when the record is missing or the data offset lies beyond it.
bool LayoutValid(const Layout& layout);

}  // namespace recordstore::fac
