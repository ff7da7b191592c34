// Posting files of the accounts-production ledger: "<chart code><posting code>p.kql" in the posting folder,
// records of 4136 bytes with a 16-byte key buffer. Every record starts with {u32 kind, u32 number}; the
// numbered fields of a record lie in its data area, which starts at byte 24 (after the fixed words that the
// file's keys use).
//
// Posting-entry records are of kind 2, keyed {2, posting entry number}; their fields:
//   101  u32        the accounting-period id the entry belongs to
//   102  text (41)  the entry's description
//   103  u32        the entry's third value (kept as it is)
//   121  u32        the entry's variant
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct KQ_FCB;

inline constexpr int kPostingRecordLength = 4136;
inline constexpr int kPostingKeyLength = 16;
inline constexpr int kPostingDataOffset = 24;
inline constexpr std::uint32_t kPostingKindEntry = 2;

struct PostingEntryRecord {
    std::uint32_t entry = 0;      // posting entry number (the key's second word)
    std::uint32_t period_id = 0;  // field 101
    char description[41] = {};    // field 102
    std::uint32_t field_103 = 0;  // field 103
    std::uint32_t variant = 0;    // field 121
};

// "<chart><posting code>p.kql"; empty when either code is empty.
std::string PostingFileName(const char* chartCode, const char* postingCode);

// The shared library's open posting file (one at a time).
class ORBAPostingsDataAccess {
public:
    // Opens the posting file of the chart and posting code in the posting folder (GetPostingPath) into the
    // shared control block, closing another one first. Returns the block, or null when it cannot be opened
    // (reported by the record store).
    static KQ_FCB* OpenPostFCB(const char* postingCode, const char* chartCode);
    // Closes the shared posting file when one is open.
    static void ClosePostFCB();
    // The shared block (null when none is open) and the file name it was opened under.
    static KQ_FCB* GetPostFCB();
    static std::string GetOpenFileName();
};

// The shared control block of the open posting file (ORBAPostingsDataAccess) and the business-tax posting
// file's block.
extern KQ_FCB* g_post_fcb;
extern KQ_FCB* btpost_fcb;

// Reads the entry record of `entry` from an open posting file into *out. 0 when found; the record store's
// status otherwise (4 when the file has no such entry; *out then cleared).
int ReadPostingEntryRecord(KQ_FCB* fcb, std::uint32_t entry, PostingEntryRecord* out);

// Inserts the entry record, or updates it when the entry exists. 0 or the record store's status.
int WritePostingEntryRecord(KQ_FCB* fcb, const PostingEntryRecord& record);

// Calls `visit` for each entry record in entry order (a walk from {2, 0} while the records stay of kind 2);
// the walk stops early when `visit` answers false. Returns the number of records visited.
int ForEachPostingEntryRecord(KQ_FCB* fcb, const std::function<bool(const PostingEntryRecord&)>& visit);
