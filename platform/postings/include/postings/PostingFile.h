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
//   130  text (4)   the entry's posting-account currency code ("GBP" or empty for sterling)
//
// Ledger lines (the postings of an entry) are keyed {entry + 9999, posting number}; their six leading words are
// {entry + 9999, posting number, debit account, debit sub-account, credit account, credit sub-account} and keys 1
// to 4 run by {word 0, debit account}, {word 0, debit account, debit sub-account}, {word 0, credit account} and
// {word 0, credit account, credit sub-account}. Their fields:
//   110  u32        the line's date (day number, 0 none)
//   111  double     the amount moved from the credit account to the debit account
//   112  u8         flags: 0x10 and 0x20 leave the line out of every total
//   113  text (61)  the narrative
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sharedtypes/postings.h"

struct KQ_FCB;
struct FAC_ROW;
struct G_CURRENCY;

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
    char currency[4] = {};        // field 130
};

// "<chart><posting code>p.kql"; empty unless the chart code is 1 to 4 and the posting code 1 to 3 letters or
// digits (a code holding a separator, "..", a control character or anything else names no file).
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
    // Closes the shared posting file so that the next use opens the one of the newly selected entry.
    static void CloseNEPostFCB() { ClosePostFCB(); }
    // Fetches ledger posting `number` of accounts-production entry `entry` into the posting buffer: the account
    // the link resolves to (the credit account for income-family posting types, else the debit account), the
    // line's date and amount. Opens the client's posting file when none is open. False when there is no such line
    // (the buffer's account, date and amount are then cleared).
    static bool GetORBAPosting(const G_CURRENCY* record, std::uint32_t entry, std::uint32_t number, POSTING* out);
};

// The open posting file's key and record buffers (null while none is open).
char* PostKeyBuffer();
char* PostRecordBuffer();

// The ledger posting buffer and the field table that unpacks a ledger line's fields into it.
extern ORBA_POSTING orba_posting;
extern const FAC_ROW* ftabpost;

// Unpacks the ledger line in the open posting file's record buffer into orba_posting. 0, or the record store's
// status when the line's data area is damaged (orba_posting then cleared).
int UnpackORBAPosting();

// Writes a ledger line (key {entry_word, posting_no}), inserting or replacing it. 0 or the record store's status.
[[nodiscard]] int WriteLedgerLine(KQ_FCB* fcb, const ORBA_POSTING& line);

// True for the posting types whose figures are income (1, 4, 8, 13, 15, 18); their ledger links resolve to the
// credit account.
bool IsIncomePostingType(std::uint32_t postingType);

// The shared control block of the open posting file (ORBAPostingsDataAccess) and the business-tax posting
// file's block.
extern KQ_FCB* g_post_fcb;
extern KQ_FCB* btpost_fcb;

// Reads the entry record of `entry` from an open posting file into *out. 0 when found; the record store's
// status otherwise (4 when the file has no such entry; *out then cleared).
int ReadPostingEntryRecord(KQ_FCB* fcb, std::uint32_t entry, PostingEntryRecord* out);

// Inserts the entry record, or updates it when the entry exists. 0 or the record store's status.
[[nodiscard]] int WritePostingEntryRecord(KQ_FCB* fcb, const PostingEntryRecord& record);

// Calls `visit` for each entry record in entry order (a walk from {2, 0} while the records stay of kind 2);
// the walk stops early when `visit` answers false. Returns the number of records visited.
int ForEachPostingEntryRecord(KQ_FCB* fcb, const std::function<bool(const PostingEntryRecord&)>& visit);
