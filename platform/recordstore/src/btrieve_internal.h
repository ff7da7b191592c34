// Inner pieces of the record store shared by its source files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recordstore/btrieve.h"

struct sqlite3;

namespace recordstore::detail {

using Bytes = std::vector<std::uint8_t>;

// Checks a layout for _btcreate: true when it is usable.
bool ValidSpec(const FileSpec& spec);

// Length of key `k` packed in a key buffer (the sum of its segment lengths).
int PackedKeyLength(const KeySpec& key);

// The end of the furthest key segment in the record.
int KeyExtent(const FileSpec& spec);

// The layout as stored in a file, and back. Decode returns false for anything that is not a valid layout.
Bytes EncodeSpec(const FileSpec& spec);
bool DecodeSpec(const void* data, std::size_t size, FileSpec* spec);

// Sortable form of a key: unsigned integers big-endian, signed integers big-endian with the sign bit flipped, byte
// strings as they are, segments one after another. Comparing two such forms bytewise orders them as the key's
// values order.
// From a record image of `length` bytes (bytes past it count as zero):
void SortableFromRecord(const KeySpec& key, const std::uint8_t* record, std::size_t length, Bytes* out);
// From a packed key buffer (PackedKeyLength bytes):
void SortableFromPacked(const KeySpec& key, const std::uint8_t* packed, Bytes* out);
// Back to the packed key (PackedKeyLength bytes at `packed`); `sortable` must come from this key.
void PackedFromSortable(const KeySpec& key, const std::uint8_t* sortable, std::size_t size, std::uint8_t* packed);

// SHA-256 of the bytes.
std::array<std::uint8_t, 32> Sha256(const std::uint8_t* data, std::size_t size);

// Lower-case ASCII copy.
std::string Lower(std::string_view text);

// The header of a file's WAL index as a connection to the file sees it in shared memory: both copies. Any commit to
// the file, by any connection of any process, and any restart of its log changes it.
constexpr std::size_t kWalIndexHeaderCopy = 48;
struct WalIndexHeader {
    std::array<std::uint8_t, 2 * kWalIndexHeaderCopy> bytes{};
    // The two copies agree (no writer is rewriting the header).
    bool Settled() const;
    // Frames of the log already copied into the file when the header was read (not part of the header: a copy
    // leaves the header as it is).
    std::uint32_t copied_frames = 0;
    // Every frame of the log was copied into the file when the header was read: a read begun then reads the file
    // itself and holds no part of the log.
    bool LogCopied() const;
    bool operator==(const WalIndexHeader& other) const { return bytes == other.bytes; }
};
// Reads the header of the WAL index of the open connection `db`, which must be in WAL mode and have read the file
// at least once (its index is then mapped); false when the index is not mapped or cannot be reached.
bool ReadWalIndexHeader(sqlite3* db, WalIndexHeader* out);

}  // namespace recordstore::detail
