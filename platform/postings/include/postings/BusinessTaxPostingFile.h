// The business-tax posting file of a client's chart: "bt<chart code><posting code>.kql" in the posting folder,
// records of 512 bytes under a 16-byte key. Every record begins with the same fixed part:
//
//   offset  width  field
//   0       u16    record type: 2 posting entry, 3 specific posting (and directors' details), 4 ledger posting
//                  link, 5 ledger account total
//   2       u32    business-tax posting entry number
//   6       u16    posting type (0 in an entry record)
//   8       u32    number: the sequence of a specific posting, the director's index + 1 for directors' details,
//                  the ledger posting number of a link, the account number of a total; in an entry record the
//                  accounts-production posting entry the entry belongs to
//   12      u32    the sub-account of a total, the trade number of directors' details, else 0
//
// Key 0 is these 16 bytes in record order; key 1 is {entry, posting type, record type, number, last field}. The
// data area from byte 16 holds numbered fields (record-store field access):
//   entry records: 201 description (text 41), 202 time last used (u32, seconds since 1970)
//   postings:      10 amount (double), 11 description (text 61), 12 date (u32), 15 trade flag (char),
//                  16 not-trade flag (u8), 17 and 18 the two further amounts (double), 20-24 the five directors'
//                  amounts (double), 30 account (u32), 31 sub-account (u32), 103 use posting date (u8),
//                  104 income, expense or charge tag (i32), 105 trade number (u32)
// Links and totals keep no amount of their own: the reader fills it from the ledger (see CPostingsHelper).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sharedtypes/postings.h"

struct KQ_FCB;

inline constexpr int kBtPostingRecordLength = 512;
inline constexpr int kBtPostingKeyLength = 16;
inline constexpr int kBtPostingDataOffset = 16;

// "bt<chart><posting code>.kql"; empty when either code is empty.
std::string BusinessTaxPostingFileName(const char* chartCode, const char* postingCode);

// Creates an empty business-tax posting file in the posting folder (replace: recreate it empty). Record-store
// status.
[[nodiscard]] int CreateBusinessTaxPostingFile(const char* chartCode, const char* postingCode, bool replace);

// The shared handle of the business-tax posting file and its buffers (null while it is not open).
extern char* btpost_key;
extern char* btpost_rec;
// The shared business-tax posting buffer.
extern POSTING posting;
// The shared entry fields of the last entry record read.
extern char entry_description[41];
extern std::uint32_t last_post;

// The shared library's file broker.
class FCBBroker {
public:
    // File 10: the business-tax posting file of the chart and posting code, opened into btpost_fcb (another one
    // is closed first; the same one is answered again). Null when it cannot be opened (reported by the store).
    static KQ_FCB* Get(int fileNumber, const char* chartCode, const char* postingCode);
    // Closes file 10 when it is open.
    static void Release(int fileNumber);
};

// Writes a business-tax entry record {2, entry, 0, accounts-production entry, 0}. Record-store status.
[[nodiscard]] int WriteBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, std::uint32_t apEntry, const char* description,
                          std::uint32_t lastUsed);
// Writes a posting record from a buffer (its kind, entry, posting type, number and last field form the key);
// inserted or replaced. Record-store status.
[[nodiscard]] int WriteBusinessTaxPosting(KQ_FCB* fcb, const POSTING& p);
// Unpacks the record in the file's record buffer into a posting buffer (key fields and data fields as stored).
// 0, or the store's status when the data area is damaged (buffer cleared).
int UnpackBusinessTaxPosting(KQ_FCB* fcb, POSTING* out);
// Packs the 16-byte key-1 value {entry, posting type} (the rest zero) into a key buffer.
void SetBusinessTaxPostingKey1(char* key, std::uint32_t entry, std::uint16_t postingType);

// The five key fields of a business-tax posting record (key 0 in this order; key 1 is {entry, posting type,
// record type, number, last field}).
struct BtPostingKey {
    std::uint16_t kind = 0;
    std::uint32_t entry = 0;
    std::uint16_t posting_type = 0;
    std::uint32_t number = 0;
    std::uint32_t last = 0;
    bool operator==(const BtPostingKey&) const = default;
};
// The key of a posting buffer.
BtPostingKey KeyOfPosting(const POSTING& p);
// Packs the key into 16 bytes of key 0 order, and reads it back.
void PackBtPostingKey(const BtPostingKey& key, char* out16);
BtPostingKey UnpackBtPostingKey(const char* in16);

// An entry record as read: its number, the accounts-production entry it belongs to, its description and the time
// it was last used.
struct BtEntryRecord {
    std::uint32_t entry = 0;
    std::uint32_t ap_entry = 0;
    char description[41] = {};
    std::uint32_t last_used = 0;
};

// Reads the entry record {2, entry, 0, apEntry, 0} into *out and into the shared entry_description and last_post.
// 0, or the store's status (4 when there is none).
int ReadBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, std::uint32_t apEntry, BtEntryRecord* out);
// Calls visit for each entry record in key-0 order; false from visit stops the walk. 0, or the status of a read
// that failed otherwise than by reaching the end.
int ForEachBusinessTaxEntry(KQ_FCB* fcb, const std::function<bool(const BtEntryRecord&)>& visit);
// Sets the entry record's time last used. Record-store status.
[[nodiscard]] int TouchBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, std::uint32_t apEntry,
                                        std::uint32_t lastUsed);

// Inserts a posting record from a buffer; a record already under its key gives status 5 and nothing changes.
[[nodiscard]] int InsertBusinessTaxPosting(KQ_FCB* fcb, const POSTING& p);
// Replaces the record stored under `stored` with the buffer (whose key may differ). 4 when there is none; 5 when
// the new key is taken by another record.
[[nodiscard]] int UpdateBusinessTaxPosting(KQ_FCB* fcb, const BtPostingKey& stored, const POSTING& p);
// Reads the record under the key into *out (cleared on failure). 0, or the store's status.
int ReadBusinessTaxPosting(KQ_FCB* fcb, const BtPostingKey& key, POSTING* out);
// Deletes the record under the key. Record-store status (4 when there is none).
[[nodiscard]] int DeleteBusinessTaxRecord(KQ_FCB* fcb, const BtPostingKey& key);
// Deletes the entry and every record of it, of every record type. Answers the number of records that could not be
// deleted (each reported by the store); *deleted (when given) gets the number deleted.
int DeleteBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, int* deleted = nullptr);
// Calls visit for each posting of the entry, posting type and record type in key-1 order (number, last field).
// 0, or the status of a read that failed otherwise than by reaching the end.
int ForEachBusinessTaxPosting(KQ_FCB* fcb, std::uint32_t entry, std::uint16_t postingType, std::uint16_t kind,
                              const std::function<bool(const POSTING&)>& visit);
// The highest number among the postings of the entry, posting type and record type, 0 when there are none.
std::uint32_t LastBusinessTaxPostingNumber(KQ_FCB* fcb, std::uint32_t entry, std::uint16_t postingType,
                                           std::uint16_t kind);

// The places of the five directors' amounts of a directors' details posting (POSTING::directors).
inline constexpr int kDirectorsBonus = 0;
inline constexpr int kDirectorsNotPaid = 1;  // not paid by the statutory period
inline constexpr int kDirectorsNoPaye = 2;
inline constexpr int kDirectorsUnpaidBroughtForward = 3;
inline constexpr int kDirectorsNowPaid = 4;
// A director's remuneration left unpaid at the end of the period of a directors' details posting: the unpaid
// brought forward less what of it is now paid, plus what the period's own remuneration left unpaid.
double DirectorsUnpaidCarriedForward(const POSTING& p);

// The shared library's bring forward of a client's business-tax postings into a new period, in the business-tax
// posting file the suite has open (btpost_fcb): the ledger account totals (record type 5) of every posting type of
// entry `previousEntry` are written into entry `currentEntry`, so that the new period analyses the same ledger
// accounts (their amounts come from the new period's ledger). A total the current entry already has under the same
// key is replaced: a second run leaves each once. Each director's remuneration left unpaid at the end of the
// previous period (its directors' details, record type 3 of posting type 11) becomes the unpaid remuneration
// brought forward of the director's details of the current entry: a details record the current entry has keeps
// its own figures and takes that amount in place of the one it held; one it lacks is made with that amount alone
// (and the director's N.I. number and trade). Other specific postings and ledger posting links are the period's
// own and stay behind. Answers the number of totals and of directors' amounts brought forward; 0 when there were
// none or no file is open; -1 when a read or write failed (reported by the store; what was written stays).
class BringForwardBTPostings {
public:
    static int BringForwardPostings(std::int32_t previousEntry, std::int32_t currentEntry, int calledFrom);
};
