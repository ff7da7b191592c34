// Record-file access shared by the business objects: read one record by key, store one record.
#pragma once

#include <cstdint>
#include <functional>

#include "recordstore/btrieve.h"

namespace busobjects::detail {

// The layout of a business-object file: record length and its one unique key of unsigned segments.
struct Layout {
    const char* file;
    int record_length;
    std::uint16_t key_offsets[4];
    std::uint16_t key_lengths[4];
    int key_segments;
};

int KeyLength(const Layout& layout);

// Opens the file read-only, positions with get-equal on `key` (the packed key) and copies the record into `out`
// (record_length bytes). False when the file or the record is missing.
bool ReadRecord(const Layout& layout, const void* key, void* out);

// Calls `visit` with each record whose key begins with the first `prefixLength` bytes of `key`, in key order.
void ForEachRecord(const Layout& layout, const void* key, int prefixLength,
                   const std::function<void(const unsigned char* record)>& visit);
// As ForEachRecord; false when the file could not be opened (other than missing) or a read failed before the
// records of the prefix ended.
[[nodiscard]] bool ReadEachRecord(const Layout& layout, const void* key, int prefixLength,
                                  const std::function<void(const unsigned char* record)>& visit);

// Inserts the record, or replaces the record with the same key; creates the file when it does not exist.
bool StoreRecord(const Layout& layout, const void* key, const void* record);

// Deletes the record with the key. True when it was deleted or there was none (missing file or record).
[[nodiscard]] bool DeleteRecord(const Layout& layout, const void* key);

}  // namespace busobjects::detail
