// The header of a record file's WAL index, read from the shared memory that every connection to the file maps.
//
// SQLite keeps the index of a file's write-ahead log in shared memory beside the file (the "-shm" file). Its first
// bytes are the index header, twice (a writer writes the second copy, then the first; a reader takes the header only
// when both copies agree), and every commit to the file and every restart of its log rewrites it: while the header
// stays as it was, nothing was committed to the file by any connection of any process. The layout is SQLite's
// documented WAL-index format, which every SQLite version sharing a file relies on.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "btrieve_internal.h"

namespace recordstore::detail {

namespace {
// Bytes of one region of the index in shared memory: SQLite maps the index in regions of this size.
constexpr int kWalIndexRegion = 32768;
}  // namespace

bool WalIndexHeader::Settled() const {
    return std::memcmp(bytes.data(), bytes.data() + kWalIndexHeaderCopy, kWalIndexHeaderCopy) == 0;
}

bool WalIndexHeader::LogCopied() const {
    // The header's frames in the log: a 32-bit number in the machine's order, 16 bytes into each copy.
    constexpr std::size_t kFramesAt = 16;
    std::uint32_t frames = 0;
    std::memcpy(&frames, bytes.data() + kFramesAt, sizeof frames);
    return frames == copied_frames;
}

bool ReadWalIndexHeader(sqlite3* db, WalIndexHeader* out) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr || file->pMethods->iVersion < 2 || file->pMethods->xShmMap == nullptr)
        return false;
    // The first region is mapped for as long as the connection is open in WAL mode; not extended here.
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, kWalIndexRegion, 0, &region) != SQLITE_OK || region == nullptr) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    // Read a word at a time (the region is mapped at a page's start): a read costs no more than a look at a value.
    static_assert(kWalIndexHeaderCopy * 2 % sizeof(std::uint64_t) == 0);
    const volatile std::uint64_t* words = static_cast<const volatile std::uint64_t*>(region);
    for (std::size_t i = 0; i < out->bytes.size() / sizeof(std::uint64_t); ++i) {
        const std::uint64_t word = words[i];
        std::memcpy(out->bytes.data() + i * sizeof word, &word, sizeof word);
    }
    // The frames copied into the file: a 32-bit number in the machine's order just after the header's two copies.
    out->copied_frames = static_cast<const volatile std::uint32_t*>(region)[out->bytes.size() / sizeof(std::uint32_t)];
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

}  // namespace recordstore::detail
