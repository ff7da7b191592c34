/*
 * Reads and writes posting files: keyed files holding posting entry records and ledger lines, told
 * apart by the first word of an eight-byte key. One such file at a time is kept open in
 * `g_post_fcb`, and the ledger lookup works on it; the entry functions and `WriteLedgerLine` take
 * the file from their caller. The fields after the leading words are packed and unpacked through
 * tables of field codes that point at plain variables. A ledger lookup sets the key, reads the
 * record into the file's buffer, unpacks it into the global `orba_posting`, and copies the wanted
 * account, date and amount out from there.
 */
#include "postings/PostingFile.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/client.h"

// Null whenever no posting file is open. `OpenPostFCB` sets it together with `g_open_name`, and
// `ClosePostFCB` clears both, so the two have to change together.
KQ_FCB* g_post_fcb = nullptr;
KQ_FCB* btpost_fcb = nullptr;
ORBA_POSTING orba_posting{};

namespace {

std::string g_open_name;

struct EntryFields {
    std::uint32_t period_id = 0;
    char description[41] = {};
    std::uint32_t field_103 = 0;
    std::uint32_t variant = 0;
    char currency[4] = {};
};

// The rows point into `f`, so `f` must outlive each use of them. No row count is passed along with
// a table; the empty last row ends it.
void Table(EntryFields& f, FAC_ROW (&rows)[6]) {
    rows[0] = FAC_ROW{101, 4, kFacNumber, &f.period_id};
    rows[1] = FAC_ROW{102, 41, kFacText, f.description};
    rows[2] = FAC_ROW{103, 4, kFacNumber, &f.field_103};
    rows[3] = FAC_ROW{121, 4, kFacNumber, &f.variant};
    rows[4] = FAC_ROW{130, 4, kFacText, f.currency};
    rows[5] = FAC_ROW{};
}

// These rows point at the global `orba_posting`, so unpacking through this table overwrites the
// posting unpacked before.
const FAC_ROW kLedgerTable[] = {
    {110, 4, kFacNumber, &orba_posting.date},
    {111, 8, kFacNumber, &orba_posting.amount},
    {112, 1, kFacNumber, &orba_posting.flags},
    {113, 61, kFacText, orba_posting.narrative},
    {},
};

// Clears the whole key before the two words go in, so nothing of an earlier search is left behind
// them. The key must be at least 8 bytes long.
void SetKey(KQ_FCB* fcb, std::uint32_t kind, std::uint32_t number) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &kind, 4);
    std::memcpy(fcb->key + 4, &number, 4);
}

void Unpack(KQ_FCB* fcb, PostingEntryRecord* out) {
    EntryFields f;
    FAC_ROW rows[6];
    Table(f, rows);
    get_fac(rows, fcb, kPostingDataOffset);
    std::memcpy(&out->entry, fcb->rec + 4, 4);
    out->period_id = f.period_id;
    std::memcpy(out->description, f.description, sizeof out->description);
    out->field_103 = f.field_103;
    out->variant = f.variant;
    std::memcpy(out->currency, f.currency, sizeof out->currency);
}

}  // namespace

namespace {
// A chart or posting code as the client record holds it: 1 to `longest` letters or digits, nothing else (no
// separator, no dot, no control character), so that the name it makes stays inside the posting folder.
bool IsShortCode(const char* code, std::size_t longest) {
    // Looking one character past the limit tells a full-length code from one that is too long,
    // without reading further into an unterminated field.
    const std::size_t n = strnlen(code, longest + 1);
    if (n == 0 || n > longest) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(code[i]))) return false;
    return true;
}
}  // namespace

// The chart code comes first: "AB12" and "X1" give "AB12X1p.kql". An empty result means that one
// of the codes was null or not acceptable.
std::string PostingFileName(const char* chartCode, const char* postingCode) {
    if (chartCode == nullptr || postingCode == nullptr) return {};
    if (!IsShortCode(chartCode, 4) || !IsShortCode(postingCode, 3)) return {};
    return std::string(chartCode) + postingCode + "p.kql";
}

// Asking again for the file already open, whatever the case of its letters, returns the same
// handle. Any other request closes the open file first, even when the new name is refused or the
// new file fails to open, so handles obtained earlier must not be kept across this call.
KQ_FCB* ORBAPostingsDataAccess::OpenPostFCB(const char* postingCode, const char* chartCode) {
    const std::string name = PostingFileName(chartCode, postingCode);
    if (g_post_fcb != nullptr) {
        if (!name.empty() && strcasecmp(name.c_str(), g_open_name.c_str()) == 0) return g_post_fcb;
        ClosePostFCB();
    }
    if (name.empty()) return nullptr;
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return nullptr;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kPostingRecordLength, kPostingKeyLength, folder, name.c_str(), owner, kBtModeNormal,
                "PostingFile", __LINE__, 1) != kBsOk)
        return nullptr;
    g_post_fcb = fcb;
    g_open_name = name;
    return g_post_fcb;
}

void ORBAPostingsDataAccess::ClosePostFCB() {
    if (g_post_fcb != nullptr) _btclose(&g_post_fcb, "PostingFile", __LINE__, 1);
    g_post_fcb = nullptr;
    g_open_name.clear();
}

KQ_FCB* ORBAPostingsDataAccess::GetPostFCB() { return g_post_fcb; }

std::string ORBAPostingsDataAccess::GetOpenFileName() { return g_post_fcb != nullptr ? g_open_name : std::string(); }

// `out` is cleared before the read, so after a failure it holds an empty record and not old data.
// It may be null when only the status matters.
int ReadPostingEntryRecord(KQ_FCB* fcb, std::uint32_t entry, PostingEntryRecord* out) {
    if (out != nullptr) *out = PostingEntryRecord{};
    if (fcb == nullptr) return kBsFileNotOpen;
    SetKey(fcb, kPostingKindEntry, entry);
    const int status = _bt(kBtGetEqual, fcb, 0, "PostingFile", __LINE__, 0);
    if (status != kBsOk) return status;
    if (out != nullptr) Unpack(fcb, out);
    return kBsOk;
}

int WritePostingEntryRecord(KQ_FCB* fcb, const PostingEntryRecord& record) {
    if (fcb == nullptr) return kBsFileNotOpen;
    SetKey(fcb, kPostingKindEntry, record.entry);
    EntryFields f;
    f.period_id = record.period_id;
    std::memcpy(f.description, record.description, sizeof f.description);
    // The copy takes all 41 bytes, so the last is forced to a terminator: at most 40 characters of
    // the description are kept, and by the same rule 3 of the currency.
    f.description[40] = '\0';
    f.field_103 = record.field_103;
    f.variant = record.variant;
    std::memcpy(f.currency, record.currency, sizeof f.currency);
    f.currency[3] = '\0';
    FAC_ROW rows[6];
    Table(f, rows);
    return recordstore::UpdateOrInsert(
        fcb,
        [&](char* rec, bool) {
            // Clearing the record first keeps bytes of a replaced one from surviving. The kind and
            // entry number then go in at bytes 0 and 4, matching the key set above.
            std::memset(rec, 0, fcb->record_length);
            const std::uint32_t kind = kPostingKindEntry;
            std::memcpy(rec, &kind, 4);
            std::memcpy(rec + 4, &record.entry, 4);
            insert_fac(fcb, rows, kPostingDataOffset);
        },
        "PostingFile", __LINE__);
}

// Starts at the first entry numbered 0 or higher and steps on in key order. The count includes the
// record at which `visit` returned false: stopping on the third gives 3. With no `visit` the
// records are just counted. The loop continues from the file's current position, so `visit` must
// not move it by reading through the same `fcb`.
int ForEachPostingEntryRecord(KQ_FCB* fcb, const std::function<bool(const PostingEntryRecord&)>& visit) {
    if (fcb == nullptr) return 0;
    SetKey(fcb, kPostingKindEntry, 0);
    int count = 0;
    int status = _bt(kBtGetGreaterEqual, fcb, 0, "PostingFile", __LINE__, 0);
    while (status == kBsOk) {
        std::uint32_t kind = 0;
        std::memcpy(&kind, fcb->rec, 4);
        // Ledger lines share the file under other kinds, so a change of kind ends the entries.
        if (kind != kPostingKindEntry) break;
        PostingEntryRecord r;
        Unpack(fcb, &r);
        ++count;
        if (visit && !visit(r)) break;
        status = _bt(kBtGetNext, fcb, 0, "PostingFile", __LINE__, 0);
    }
    return count;
}

const FAC_ROW* ftabpost = kLedgerTable;

char* PostKeyBuffer() { return g_post_fcb != nullptr ? g_post_fcb->key : nullptr; }
char* PostRecordBuffer() { return g_post_fcb != nullptr ? g_post_fcb->rec : nullptr; }

// Works on whatever record was last read into the open file's buffer, so a successful read must
// come first. On failure `orba_posting` is left cleared, never half filled.
int UnpackORBAPosting() {
    if (g_post_fcb == nullptr) {
        orba_posting = ORBA_POSTING{};
        return kBsFileNotOpen;
    }
    std::uint32_t words[6];
    std::memcpy(words, g_post_fcb->rec, sizeof words);
    const int status = get_fac(ftabpost, g_post_fcb, kPostingDataOffset);
    if (status != 0) {
        orba_posting = ORBA_POSTING{};
        return status;
    }
    orba_posting.entry_word = words[0];
    orba_posting.posting_no = words[1];
    orba_posting.debit_account = words[2];
    orba_posting.debit_sub_account = words[3];
    orba_posting.credit_account = words[4];
    orba_posting.credit_sub_account = words[5];
    return 0;
}

// The line is stored under `entry_word` exactly as given. For `GetORBAPosting` to find it, that
// word must already be the entry number plus 9999.
int WriteLedgerLine(KQ_FCB* fcb, const ORBA_POSTING& line) {
    if (fcb == nullptr) return kBsFileNotOpen;
    SetKey(fcb, line.entry_word, line.posting_no);
    const std::uint32_t words[6] = {line.entry_word,     line.posting_no,     line.debit_account,
                                    line.debit_sub_account, line.credit_account, line.credit_sub_account};
    // The rows need pointers to fields that can be written, and `line` is const. Using a local
    // copy also leaves the global `orba_posting` untouched.
    ORBA_POSTING copy = line;
    const FAC_ROW rows[] = {
        {110, 4, kFacNumber, &copy.date},
        {111, 8, kFacNumber, &copy.amount},
        {112, 1, kFacNumber, &copy.flags},
        {113, 61, kFacText, copy.narrative},
        {},
    };
    return recordstore::UpdateOrInsert(
        fcb,
        [&](char* rec, bool) {
            std::memset(rec, 0, fcb->record_length);
            std::memcpy(rec, words, sizeof words);
            insert_fac(fcb, rows, kPostingDataOffset);
        },
        "PostingFile", __LINE__);
}

// Decides which side of a ledger line `GetORBAPosting` reports: type 4 gives the credit account,
// type 5 the debit account.
bool IsIncomePostingType(std::uint32_t postingType) {
    switch (postingType) {
        case 1: case 4: case 8: case 13: case 15: case 18: return true;
        default: return false;
    }
}

// The caller must set `out->posting_type` beforehand, as it is read here to choose the account.
// The account, date and amount are zeroed first and stay so when false is returned.
bool ORBAPostingsDataAccess::GetORBAPosting(const G_CURRENCY* record, std::uint32_t entry, std::uint32_t number,
                                            POSTING* out) {
    if (out == nullptr) return false;
    out->account = BT_ORBA_ACCOUNT{};
    out->date = 0;
    out->amount = 0.0;
    // `record` is used only when no file is open, and may be null otherwise. A caller that needs a
    // particular file opens it first.
    if (g_post_fcb == nullptr && record != nullptr) OpenPostFCB(record->posting_code, record->chart_code);
    if (g_post_fcb == nullptr) return false;
    // Entry 1 is looked up under the first key word 10000, with `number` as the second.
    SetKey(g_post_fcb, entry + 9999, number);
    if (_bt(kBtGetEqual, g_post_fcb, 0, "PostingFile", __LINE__, 0) != kBsOk) return false;
    if (UnpackORBAPosting() != 0) return false;
    if (IsIncomePostingType(out->posting_type))
        out->account = BT_ORBA_ACCOUNT{orba_posting.credit_account, orba_posting.credit_sub_account, 0, 0};
    else
        out->account = BT_ORBA_ACCOUNT{orba_posting.debit_account, orba_posting.debit_sub_account, 0, 0};
    out->date = orba_posting.date;
    out->amount = orba_posting.amount;
    return true;
}
