/*
 * Keeps business-tax entries and postings as fixed-length records whose first 16 bytes are the key
 * and whose remaining data is packed as numbered fields. FCBBroker opens one file at a time and
 * shares its handle and buffers through globals. Reads and writes go through the handle's single
 * key buffer and record buffer, so a record must be unpacked before the next operation on that
 * handle. Single records are found by key 0, while walks over an entry's postings use key 1. The
 * bring forward is built on these same calls and works on whichever file is open.
 */
#include "postings/BusinessTaxPostingFile.h"

#include <strings.h>

#include <cstring>
#include <limits>
#include <vector>

#include "bustax/paths.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "recordstore/fac.h"

char* btpost_key = nullptr;
char* btpost_rec = nullptr;
POSTING posting{};
char entry_description[41] = {};
std::uint32_t last_post = 0;

namespace {

constexpr const char* kSource = "BusinessTaxPostingFile";
// Name of the file behind btpost_fcb, kept so that Get can tell whether the wanted file is already
// open; empty when none is.
std::string g_open_name;

// Both keys cover the same five fields in a different order. Key 0 puts the record type first, so
// entry records lie together; key 1 puts the entry first, so whatever belongs to an entry lies
// together. Posting 2 of record type 3, entry 7, posting type 11 is {3, 7, 11, 2, 0} in key 0 and
// {7, 11, 3, 2, 0} in key 1.
FileSpec Spec() {
    FileSpec spec;
    spec.record_length = kBtPostingRecordLength;
    spec.key_count = 2;
    const KeySegment rt{0, 2, KeyType::Unsigned}, entry{2, 4, KeyType::Unsigned}, type{6, 2, KeyType::Unsigned},
        number{8, 4, KeyType::Unsigned}, last{12, 4, KeyType::Unsigned};
    spec.keys[0].segment_count = 5;
    spec.keys[0].segments[0] = rt;
    spec.keys[0].segments[1] = entry;
    spec.keys[0].segments[2] = type;
    spec.keys[0].segments[3] = number;
    spec.keys[0].segments[4] = last;
    spec.keys[1].segment_count = 5;
    spec.keys[1].segments[0] = entry;
    spec.keys[1].segments[1] = type;
    spec.keys[1].segments[2] = rt;
    spec.keys[1].segments[3] = number;
    spec.keys[1].segments[4] = last;
    return spec;
}

// The data fields of a posting, over a buffer.
void PostingTable(POSTING& p, FAC_ROW (&rows)[18]) {
    // The rows point into the caller's buffer, which must outlive the table. There are 17 fields
    // and an empty closing row, which fill the 18 places exactly: a new field needs a larger array
    // here and at the callers.
    int i = 0;
    rows[i++] = {10, 8, kFacNumber, &p.amount};
    rows[i++] = {11, 61, kFacText, p.description};
    rows[i++] = {12, 4, kFacNumber, &p.date};
    rows[i++] = {15, 1, kFacNumber, &p.trade_flag};
    rows[i++] = {16, 1, kFacNumber, &p.not_trade};
    rows[i++] = {17, 8, kFacNumber, &p.further_amounts[0]};
    rows[i++] = {18, 8, kFacNumber, &p.further_amounts[1]};
    for (int d = 0; d < 5; ++d) rows[i++] = {std::uint32_t(20 + d), 8, kFacNumber, &p.directors[d]};
    rows[i++] = {30, 4, kFacNumber, &p.account.account};
    rows[i++] = {31, 4, kFacNumber, &p.account.sub_account};
    rows[i++] = {103, 1, kFacNumber, &p.use_posting_date};
    rows[i++] = {104, 4, kFacNumber, &p.tag};
    rows[i++] = {105, 4, kFacNumber, &p.trade_no};
    rows[i] = FAC_ROW{};
}

// Copies byte by byte because the 32-bit entry number sits at offset 2, where a direct store would
// be misaligned.
void PutKey0(char* rec, std::uint16_t rt, std::uint32_t entry, std::uint16_t type, std::uint32_t number,
             std::uint32_t last) {
    std::memcpy(rec, &rt, 2);
    std::memcpy(rec + 2, &entry, 4);
    std::memcpy(rec + 6, &type, 2);
    std::memcpy(rec + 8, &number, 4);
    std::memcpy(rec + 12, &last, 4);
}

// Matches on the 16 key bytes, so writing under a key already in the file replaces that record as
// a whole.
int Upsert(KQ_FCB* fcb) {
    // The record buffer holds the new record: find an existing one under its key 0 first.
    return recordstore::UpdateOrInsertBuffer(fcb, 16, kSource, __LINE__);
}

}  // namespace

std::string BusinessTaxPostingFileName(const char* chartCode, const char* postingCode) {
    if (chartCode == nullptr || postingCode == nullptr || *chartCode == '\0' || *postingCode == '\0') return {};
    return std::string("bt") + chartCode + postingCode + ".kql";
}

int CreateBusinessTaxPostingFile(const char* chartCode, const char* postingCode, bool replace) {
    const std::string name = BusinessTaxPostingFileName(chartCode, postingCode);
    if (name.empty()) return kBsInvalidFileName;
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return kBsInvalidFileName;
    return _btcreate(folder, name.c_str(), Spec(), owner, replace, kSource, __LINE__, 1);
}

// A handle from an earlier call is no longer valid once another chart or posting code has been
// asked for, because the open file is closed first. Asking with an empty code also closes it and
// answers null.
KQ_FCB* FCBBroker::Get(int fileNumber, const char* chartCode, const char* postingCode) {
    if (fileNumber != 10) return nullptr;
    const std::string name = BusinessTaxPostingFileName(chartCode, postingCode);
    if (btpost_fcb != nullptr) {
        // The comparison ignores case, so codes differing only in case get the handle already
        // open.
        if (!name.empty() && strcasecmp(name.c_str(), g_open_name.c_str()) == 0) return btpost_fcb;
        Release(10);
    }
    if (name.empty()) return nullptr;
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return nullptr;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kBtPostingRecordLength, kBtPostingKeyLength, folder, name.c_str(), owner, kBtModeNormal,
                kSource, __LINE__, 1) != kBsOk)
        return nullptr;
    // The globals are set only after a successful open. btpost_key and btpost_rec are the handle's
    // own buffers, so their contents change with each operation on the file.
    btpost_fcb = fcb;
    btpost_key = fcb->key;
    btpost_rec = fcb->rec;
    g_open_name = name;
    return fcb;
}

// Clears the buffer pointers and the name along with the handle, so that nothing still refers to
// the closed file and the next Get opens afresh.
void FCBBroker::Release(int fileNumber) {
    if (fileNumber != 10 || btpost_fcb == nullptr) return;
    _btclose(&btpost_fcb, kSource, __LINE__, 1);
    btpost_fcb = nullptr;
    btpost_key = nullptr;
    btpost_rec = nullptr;
    g_open_name.clear();
}

// The whole record is rebuilt from zeros, so nothing of an older record under the key survives. A
// description beyond 40 characters is cut, and a null one is stored as empty text.
int WriteBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, std::uint32_t apEntry, const char* description,
                          std::uint32_t lastUsed) {
    if (fcb == nullptr) return kBsFileNotOpen;
    std::memset(fcb->rec, 0, fcb->record_length);
    PutKey0(fcb->rec, 2, entry, 0, apEntry, 0);
    char text[41] = {};
    if (description != nullptr) std::strncpy(text, description, sizeof text - 1);
    std::uint32_t used = lastUsed;
    const FAC_ROW rows[] = {{201, 41, kFacText, text}, {202, 4, kFacNumber, &used}, {}};
    insert_fac(fcb, rows, kBtPostingDataOffset);
    return Upsert(fcb);
}

int WriteBusinessTaxPosting(KQ_FCB* fcb, const POSTING& p) {
    if (fcb == nullptr) return kBsFileNotOpen;
    std::memset(fcb->rec, 0, fcb->record_length);
    PutKey0(fcb->rec, std::uint16_t(p.kind), p.entry, std::uint16_t(p.posting_type), p.number, p.last_field);
    // The field table needs writable addresses, so it is laid over a copy rather than the caller's
    // constant posting.
    POSTING copy = p;
    FAC_ROW rows[18];
    PostingTable(copy, rows);
    insert_fac(fcb, rows, kBtPostingDataOffset);
    return Upsert(fcb);
}

// Works on the record last read into the handle's buffer. Fields are collected in a local posting
// first, so the caller's buffer gets either a complete posting or a cleared one, never a half-read
// one.
int UnpackBusinessTaxPosting(KQ_FCB* fcb, POSTING* out) {
    if (fcb == nullptr || out == nullptr) return kBsFileNotOpen;
    POSTING p{};
    std::uint16_t rt = 0, type = 0;
    std::memcpy(&rt, fcb->rec, 2);
    std::memcpy(&p.entry, fcb->rec + 2, 4);
    std::memcpy(&type, fcb->rec + 6, 2);
    std::memcpy(&p.number, fcb->rec + 8, 4);
    std::memcpy(&p.last_field, fcb->rec + 12, 4);
    p.kind = rt;
    p.posting_type = type;
    FAC_ROW rows[18];
    PostingTable(p, rows);
    const int status = get_fac(rows, fcb, kBtPostingDataOffset);
    if (status != 0) {
        *out = POSTING{};
        return status;
    }
    *out = p;
    return 0;
}

// Leaves the record type, number and last field at zero, the lowest value, so a greater-or-equal
// read from this key starts at the first record of the posting type.
void SetBusinessTaxPostingKey1(char* key, std::uint32_t entry, std::uint16_t postingType) {
    if (key == nullptr) return;
    std::memset(key, 0, kBtPostingKeyLength);
    std::memcpy(key, &entry, 4);
    std::memcpy(key + 4, &postingType, 2);
}

// Kind and posting type are narrowed to the 16 bits they have in the key.
BtPostingKey KeyOfPosting(const POSTING& p) {
    return {std::uint16_t(p.kind), p.entry, std::uint16_t(p.posting_type), p.number, p.last_field};
}

void PackBtPostingKey(const BtPostingKey& key, char* out16) {
    PutKey0(out16, key.kind, key.entry, key.posting_type, key.number, key.last);
}

BtPostingKey UnpackBtPostingKey(const char* in16) {
    BtPostingKey k;
    std::memcpy(&k.kind, in16, 2);
    std::memcpy(&k.entry, in16 + 2, 4);
    std::memcpy(&k.posting_type, in16 + 6, 2);
    std::memcpy(&k.number, in16 + 8, 4);
    std::memcpy(&k.last, in16 + 12, 4);
    return k;
}

namespace {

// Positions on the record under key 0 (it becomes the current record). Record-store status.
int FindByKey0(KQ_FCB* fcb, const BtPostingKey& key, int report) {
    // The get makes the record current, which the update and delete calls that follow depend on.
    // It also overwrites the record buffer.
    std::memset(fcb->key, 0, fcb->key_length);
    PackBtPostingKey(key, fcb->key);
    return _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, report);
}

// In an entry record the number field of the key holds the accounts-production entry. If the data
// area cannot be read, the description and time are blanked but the two numbers are kept, so a
// walk still reports the entry.
BtEntryRecord UnpackEntry(KQ_FCB* fcb) {
    BtEntryRecord e;
    const BtPostingKey k = UnpackBtPostingKey(fcb->rec);
    e.entry = k.entry;
    e.ap_entry = k.number;
    const FAC_ROW rows[] = {{201, 41, kFacText, e.description}, {202, 4, kFacNumber, &e.last_used}, {}};
    if (get_fac(rows, fcb, kBtPostingDataOffset) != 0) {
        e.description[0] = '\0';
        e.last_used = 0;
    }
    e.description[sizeof e.description - 1] = '\0';
    return e;
}

// Key-1 value {entry, type, kind, number, last} into the key buffer.
void PutKey1(char* key, std::uint32_t entry, std::uint16_t type, std::uint16_t kind, std::uint32_t number,
             std::uint32_t last) {
    std::memcpy(key, &entry, 4);
    std::memcpy(key + 4, &type, 2);
    std::memcpy(key + 6, &kind, 2);
    std::memcpy(key + 8, &number, 4);
    std::memcpy(key + 12, &last, 4);
}

// Fills the record buffer without writing it; the caller then chooses insert or update. The data
// length is set back to the full record, whatever an earlier operation left there.
int PackPosting(KQ_FCB* fcb, const POSTING& p) {
    std::memset(fcb->rec, 0, fcb->record_length);
    PutKey0(fcb->rec, std::uint16_t(p.kind), p.entry, std::uint16_t(p.posting_type), p.number, p.last_field);
    POSTING copy = p;
    FAC_ROW rows[18];
    PostingTable(copy, rows);
    insert_fac(fcb, rows, kBtPostingDataOffset);
    fcb->data_length = fcb->record_length;
    return 0;
}

}  // namespace

// The shared entry_description and last_post change only when the record is found; after a failure
// they still hold the entry read before.
int ReadBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, std::uint32_t apEntry, BtEntryRecord* out) {
    if (fcb == nullptr) return kBsFileNotOpen;
    const int status = FindByKey0(fcb, {2, entry, 0, apEntry, 0}, 0);
    if (status != kBsOk) {
        if (out != nullptr) *out = BtEntryRecord{};
        return status;
    }
    const BtEntryRecord e = UnpackEntry(fcb);
    std::memcpy(entry_description, e.description, sizeof entry_description);
    last_post = e.last_used;
    if (out != nullptr) *out = e;
    return 0;
}

// Starts at the lowest possible key of record type 2 and stops at the first record of another
// type. The walk continues from the file's current position, so the visitor must not use the same
// handle, unlike the visitor of ForEachBusinessTaxPosting.
int ForEachBusinessTaxEntry(KQ_FCB* fcb, const std::function<bool(const BtEntryRecord&)>& visit) {
    if (fcb == nullptr) return kBsFileNotOpen;
    std::memset(fcb->key, 0, fcb->key_length);
    PackBtPostingKey({2, 0, 0, 0, 0}, fcb->key);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        if (UnpackBtPostingKey(fcb->rec).kind != 2) return 0;
        if (!visit(UnpackEntry(fcb))) return 0;
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    // Running out of records is the normal end of the walk and not an error.
    return status == kBsKeyNotFound || status == kBsEndOfFile ? 0 : status;
}

// Reads the entry first to carry its description over, since the write rebuilds the record. The
// read leaves the former time in last_post, not the new one.
int TouchBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, std::uint32_t apEntry, std::uint32_t lastUsed) {
    BtEntryRecord e;
    const int status = ReadBusinessTaxEntry(fcb, entry, apEntry, &e);
    if (status != 0) return status;
    return WriteBusinessTaxEntry(fcb, entry, apEntry, e.description, lastUsed);
}

// Does not look for an existing record, unlike WriteBusinessTaxPosting; BringForwardPostings
// relies on the duplicate status to tell that a total is already there.
int InsertBusinessTaxPosting(KQ_FCB* fcb, const POSTING& p) {
    if (fcb == nullptr) return kBsFileNotOpen;
    PackPosting(fcb, p);
    return _bt(kBtInsert, fcb, 0, kSource, __LINE__, 0);
}

int UpdateBusinessTaxPosting(KQ_FCB* fcb, const BtPostingKey& stored, const POSTING& p) {
    if (fcb == nullptr) return kBsFileNotOpen;
    const int found = FindByKey0(fcb, stored, 0);
    if (found != kBsOk) return found;
    // Must come after the find, whose read would otherwise overwrite the packed posting with the
    // stored one.
    PackPosting(fcb, p);
    return _bt(kBtUpdate, fcb, 0, kSource, __LINE__, 0);
}

int ReadBusinessTaxPosting(KQ_FCB* fcb, const BtPostingKey& key, POSTING* out) {
    if (fcb == nullptr || out == nullptr) return kBsFileNotOpen;
    const int status = FindByKey0(fcb, key, 0);
    if (status != kBsOk) {
        *out = POSTING{};
        return status;
    }
    return UnpackBusinessTaxPosting(fcb, out);
}

// The delete acts on the current record, so the find has to come directly before it.
int DeleteBusinessTaxRecord(KQ_FCB* fcb, const BtPostingKey& key) {
    if (fcb == nullptr) return kBsFileNotOpen;
    const int status = FindByKey0(fcb, key, 0);
    if (status != kBsOk) return status;
    return _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
}

// Key 1 begins with the entry number, so one walk from {entry, 0, 0, 0, 0} meets its records of
// every type, the entry record included. A record that cannot be deleted is counted and passed
// over. A null handle counts as one failure.
int DeleteBusinessTaxEntry(KQ_FCB* fcb, std::uint32_t entry, int* deleted) {
    if (deleted != nullptr) *deleted = 0;
    if (fcb == nullptr) return 1;
    int failures = 0;
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey1(fcb->key, entry, 0, 0, 0, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 1, kSource, __LINE__, 0);
    while (status == kBsOk && UnpackBtPostingKey(fcb->rec).entry == entry) {
        if (_bt(kBtDelete, fcb, 1, kSource, __LINE__, 1) == kBsOk) {
            if (deleted != nullptr) ++*deleted;
        } else {
            ++failures;
        }
        status = _bt(kBtGetNext, fcb, 1, kSource, __LINE__, 0);
    }
    // A walk broken off by a read error may have left records behind, so it adds a failure too.
    if (status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) ++failures;
    return failures;
}

// Walks key 1 from the lowest number of the given entry, posting type and record type until one of
// the three changes. A damaged record ends the walk with its status.
int ForEachBusinessTaxPosting(KQ_FCB* fcb, std::uint32_t entry, std::uint16_t postingType, std::uint16_t kind,
                              const std::function<bool(const POSTING&)>& visit) {
    if (fcb == nullptr) return kBsFileNotOpen;
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey1(fcb->key, entry, postingType, kind, 0, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 1, kSource, __LINE__, 0);
    while (status == kBsOk) {
        const BtPostingKey k = UnpackBtPostingKey(fcb->rec);
        if (k.entry != entry || k.posting_type != postingType || k.kind != kind) return 0;
        POSTING p{};
        const int unpacked = UnpackBusinessTaxPosting(fcb, &p);
        if (unpacked != 0) return unpacked;
        // The visitor may read other records: the walk goes on from the key it saw.
        if (!visit(p)) return 0;
        // The key is rebuilt from the saved values because the visitor may have changed the
        // buffer. Asking for the next greater key needs no current record, so the visitor may even
        // delete the posting it was given.
        std::memset(fcb->key, 0, fcb->key_length);
        PutKey1(fcb->key, k.entry, k.posting_type, k.kind, k.number, k.last);
        status = _bt(kBtGetGreater, fcb, 1, kSource, __LINE__, 0);
    }
    return status == kBsKeyNotFound || status == kBsEndOfFile ? 0 : status;
}

std::uint32_t LastBusinessTaxPostingNumber(KQ_FCB* fcb, std::uint32_t entry, std::uint16_t postingType,
                                           std::uint16_t kind) {
    if (fcb == nullptr) return 0;
    std::memset(fcb->key, 0, fcb->key_length);
    // Looks for the nearest key below {entry, type, kind, 2147483647, 0}, so numbers from that
    // limit up are not seen. With postings 1, 2 and 5 it lands on 5; with none it may land on
    // another group, which the comparison at the end turns into 0.
    PutKey1(fcb->key, entry, postingType, kind, std::uint32_t(std::numeric_limits<std::int32_t>::max()), 0);
    if (_bt(kBtGetLess + kBtKeyOnly, fcb, 1, kSource, __LINE__, 0) != kBsOk) return 0;
    std::uint32_t e = 0, number = 0;
    std::uint16_t type = 0, rt = 0;
    std::memcpy(&e, fcb->key, 4);
    std::memcpy(&type, fcb->key + 4, 2);
    std::memcpy(&rt, fcb->key + 6, 2);
    std::memcpy(&number, fcb->key + 8, 4);
    return e == entry && type == postingType && rt == kind ? number : 0;
}

// Reads everything to be brought forward into memory before the first write, so a failed read
// returns -1 with the current entry untouched. Totals are then written before directors' details.
int BringForwardBTPostings::BringForwardPostings(std::int32_t previousEntry, std::int32_t currentEntry,
                                                 int /*calledFrom*/) {
    KQ_FCB* fcb = btpost_fcb;
    if (fcb == nullptr || previousEntry <= 0 || currentEntry <= 0 || previousEntry == currentEntry) return 0;
    constexpr std::uint16_t kAccountTotal = 5;
    std::vector<POSTING> totals;
    for (std::uint16_t type = 1; type <= 18; ++type) {
        const int read = ForEachBusinessTaxPosting(fcb, static_cast<std::uint32_t>(previousEntry), type, kAccountTotal,
                                                   [&](const POSTING& p) {
                                                       totals.push_back(p);
                                                       return true;
                                                   });
        if (read != 0) return -1;
    }
    // The directors' details: what each director's remuneration left unpaid at the end of the previous period.
    constexpr std::uint16_t kDirectors = 11;
    std::vector<POSTING> directors;
    if (ForEachBusinessTaxPosting(fcb, static_cast<std::uint32_t>(previousEntry), kDirectors,
                                  static_cast<std::uint16_t>(kPostingKindSpecific), [&](const POSTING& p) {
                                      directors.push_back(p);
                                      return true;
                                  }) != 0)
        return -1;
    int brought = 0;
    for (POSTING p : totals) {
        p.entry = static_cast<std::uint32_t>(currentEntry);
        p.amount = 0.0;  // a total's amount is the ledger's, read with the new period
        int status = InsertBusinessTaxPosting(fcb, p);
        // The entry was changed above, so the posting's own key is now that of the record already
        // in the current entry.
        if (status == kBsDuplicateKey) status = UpdateBusinessTaxPosting(fcb, KeyOfPosting(p), p);
        if (status != kBsOk) return -1;
        ++brought;
    }
    for (const POSTING& previous : directors) {
        // The same director is looked up in the current entry by the previous key with the entry
        // number exchanged.
        const double unpaid = DirectorsUnpaidCarriedForward(previous);
        POSTING now{};
        BtPostingKey key = KeyOfPosting(previous);
        key.entry = static_cast<std::uint32_t>(currentEntry);
        const int found = ReadBusinessTaxPosting(fcb, key, &now);
        if (found == kBsOk) {
            // The new period's own figures stay; only what comes from the previous period is replaced, so a
            // second run leaves it once.
            if (now.directors[kDirectorsUnpaidBroughtForward] != unpaid) {
                now.directors[kDirectorsUnpaidBroughtForward] = unpaid;
                if (UpdateBusinessTaxPosting(fcb, key, now) != kBsOk) return -1;
            }
        } else if (found != kBsKeyNotFound) {
            return -1;
        } else if (unpaid != 0.0) {
            // Starting from the previous record keeps the rest of its key; the amount and the five
            // directors' figures are cleared before the unpaid sum is put in. A director with
            // nothing unpaid gets no new record.
            now = previous;
            now.entry = key.entry;
            now.amount = 0.0;
            for (double& figure : now.directors) figure = 0.0;
            now.directors[kDirectorsUnpaidBroughtForward] = unpaid;
            if (InsertBusinessTaxPosting(fcb, now) != kBsOk) return -1;
        }
        // Counts the director even when the stored amount was already right, so a repeated run
        // gives the same answer.
        if (unpaid != 0.0) ++brought;
    }
    return brought;
}

// With 5,000 brought forward, 3,000 of it now paid and 1,200 of the period's own left unpaid,
// 3,200 is carried forward.
double DirectorsUnpaidCarriedForward(const POSTING& p) {
    return p.directors[kDirectorsUnpaidBroughtForward] - p.directors[kDirectorsNowPaid] +
           p.directors[kDirectorsNotPaid];
}
