#pragma once
// The suite's client index (DVAR1005.KQL): one 28-byte record per client, keyed by its visible id. This is the one
// place that knows its layout: every reader and writer of the index, the import and test fixtures go through it.
//
//   bytes 0-11   the visible id, at most 11 characters, NUL-padded (the key)
//   bytes 12-15  the client number
//   bytes 20-23  the suite's first status word (bit 0: an active client)
//   bytes 24-27  the suite's second status word (bit 0: a closed client)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KQ_FCB;

namespace clientindex {

inline constexpr const char* kFileName = "DVAR1005.KQL";
inline constexpr std::size_t kMaxIdLength = 11;

struct Entry {
    std::string id;              // the visible id as the index holds it
    std::uint32_t number = 0;    // the client number
    std::uint32_t status20 = 0;  // the suite's status words
    std::uint32_t status24 = 0;
};

// True when the suite counts the client as active: bit 0 of the first status word set (active) and bit 0 of the
// second clear (not closed). The words are bit sets; other bits say nothing about the client being active.
inline bool IsActive(const Entry& entry) { return (entry.status20 & 1u) != 0 && (entry.status24 & 1u) == 0; }

// The index's record length and longest key, from the store's known-file table.
int RecordLength();
int KeyLength();

// Opens the index in the data folder, with the record and key lengths of the store's known-file table. Status as
// _btopen; *fcb is null on failure.
[[nodiscard]] int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report = 0);

// The entry a record of the index holds; the visible id is read up to its first NUL (at most 11 characters).
Entry Decode(const char* record);
// Puts the entry into a record buffer of the index's record length (zero-filled first).
void Encode(const Entry& entry, char* record, std::size_t length);
// Puts a visible id into the key buffer of an open index (zero-filled first).
void SetKey(KQ_FCB* fcb, const std::string& id);

// Every entry in key order. *status (when given) is kBsOk, or the status the index could not be read with.
std::vector<Entry> ReadAll(int* status = nullptr);
// The entry of a visible id, found by its key as given (ids are stored in the case they were given); false when
// there is none or the id is longer than an id can be.
bool Find(const std::string& id, Entry* out);
// The entries whose visible id is `id` ignoring case (ASCII letters), in key order. The index is keyed by the id as
// given, so the spellings are found by a walk of the key that follows each letter's two cases only as far as some id
// begins with the spelling so far: a few gets an id, however many clients the index holds. *status (when given) is
// kBsOk, or the status the index could not be read with (a missing index holds no entry).
std::vector<Entry> FindAnyCase(const std::string& id, int* status = nullptr);
// The visible id of a client number; empty when the index holds none for it. An id this process has met for the
// number (found, written or read past), or else the caller's guess `hint` (the id a command was given), is read by
// its key and taken when the index still gives it that number;
// otherwise the index is walked on from the entry after the one this process's last walk stopped at, round from
// its start when need be, and every id read on the way is kept for later calls: looking up every client's id in the
// index's order walks it once.
std::string VisibleIdOf(std::uint32_t number, const std::string& hint = std::string());
// Adds the entry, or replaces the one of its visible id. Status as the store's.
[[nodiscard]] int Write(const Entry& entry);
// Deletes the entry of the visible id when it names client `number`; kBsOk when there is none (or it names another
// client, which keeps its entry). Status as the store's.
[[nodiscard]] int Remove(const std::string& id, std::uint32_t number);

}  // namespace clientindex
