/*
 * Reads, stores and deletes client records made of a 16-byte key followed by a table of fields. A
 * caller binds its own structure to a field table, then passes that table with the matching record
 * kind to ReadFields or StoreFields. Both build the key from client and kind before touching the
 * file, and a null file handle gives a file-not-open status.
 */
#include "taxdata/ClientDetails.h"

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "recordstore/kqerror.h"
#include "sharedtypes/bytes.h"

namespace taxdata::clientdetails {

namespace {

// Also the offset at which the fields begin in a record, so changing it would misplace the fields
// of records already stored.
constexpr int kKeyBytes = 16;

// A structure member whose size drifts from its field's declared width stops the build here.
static_assert(sizeof PERIOD_DATA::client_text_300 == kTaxReference.width);
static_assert(sizeof PERIOD_DATA::client_text_301 == kClientText301.width);
static_assert(sizeof PERIOD_DATA::paye_district == kPayeDistrict.width);
static_assert(sizeof PERIOD_DATA::paye_reference == kPayeReference.width);
static_assert(sizeof PERIOD_DATA::client_text_305 == kClientText305.width);
static_assert(sizeof Dates::trade_begun == kTradeBegun.width);

}  // namespace

// The rows point into the caller's structure, which must outlive the table. The empty last row
// marks the end, because the table is later passed as a bare pointer without a count.
std::vector<FAC_ROW> DatesFields(Dates& dates) {
    return {Row(kTradeBegun, &dates.trade_begun), Row(kTradeEnded, &dates.trade_ended),
            Row(kIncorporated, &dates.incorporated), Row(kFirstPeriodStart, &dates.first_period_start), FAC_ROW{}};
}

std::vector<FAC_ROW> TaxDetailsFields(PERIOD_DATA& p) {
    return {Row(kTaxReference, p.client_text_300), Row(kClientText301, p.client_text_301),
            Row(kPayeDistrict, p.paye_district),   Row(kPayeReference, p.paye_reference),
            Row(kClientText305, p.client_text_305), FAC_ROW{}};
}

int RecordLength() { return recordstore::KnownRecordLength(kFileName); }

int KeyLength() { return recordstore::KnownKeyLength(kFileName); }

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    return recordstore::OpenKnownFile(fcb, GetDBPath(), kFileName, owner, mode, source, line, report);
}

UseFile::UseFile(KQ_FCB* held, int mode, const char* source)
    : recordstore::FileForUse(
          held, [&](KQ_FCB** fcb) { return Open(fcb, mode, source, __LINE__, 0); }, source) {}

// Client goes at offset 0 and kind at 4; bytes 8 to 15 stay zero. The destination needs room for
// 16 bytes.
void PutKey(char* at, std::uint32_t client, std::uint32_t kind) {
    std::memset(at, 0, kKeyBytes);
    le::Put<std::uint32_t>(at, 0, client);
    le::Put<std::uint32_t>(at, 4, kind);
}

void SetKey(KQ_FCB* fcb, std::uint32_t client, std::uint32_t kind) {
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey(fcb->key, client, kind);
}

int ReadFields(KQ_FCB* fcb, std::uint32_t client, std::uint32_t kind, const FAC_ROW* table, const char* source,
               int line) {
    // Clearing comes before any early return, so a missing record or failed read leaves no stale
    // values in the caller's structure.
    clear_fac(table);
    if (fcb == nullptr) return kBsFileNotOpen;
    SetKey(fcb, client, kind);
    const int status = _bt(kBtGetEqual, fcb, 0, source, line, 0);
    // A missing record is an ordinary answer, so it is returned without a report.
    if (status == kBsKeyNotFound) return status;
    if (status != kBsOk) {
        _exbt_error(0, fcb, 0, source, line);
        return status;
    }
    return get_fac(table, fcb, kKeyBytes);  // a damaged area is reported by the field access and read as nothing
}

int StoreFields(KQ_FCB* fcb, std::uint32_t client, std::uint32_t kind, const FAC_ROW* table, bool replace,
                const char* source, int line, recordstore::FieldRecord* done) {
    if (fcb == nullptr) {
        if (done != nullptr) *done = recordstore::FieldRecord::Unchanged;
        return kBsFileNotOpen;
    }
    SetKey(fcb, client, kind);
    // The callback writes into the record the same client and kind that SetKey used for the
    // lookup, keeping the two in step.
    return recordstore::StoreFieldsOrDelete(
        fcb, table, kKeyBytes, replace, [&](char* record) { PutKey(record, client, kind); }, source, line, done);
}

int DeleteClient(KQ_FCB* fcb, std::uint32_t client, const char* source, int line) {
    if (fcb == nullptr) return kBsFileNotOpen;
    // Kind 0 is the lowest, so the search starts at the client's first record. The loop relies on
    // a client's records being adjacent in key order.
    SetKey(fcb, client, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, source, line, 0);
    while (status == kBsOk && le::Take<std::uint32_t>(fcb->rec, 0) == client) {
        const std::uint32_t kind = le::Take<std::uint32_t>(fcb->rec, 4);
        // Records of other kinds are passed over and kept.
        if (kind == kTaxDetailsKind || kind == kDatesKind) {
            status = _bt(kBtDelete, fcb, 0, source, line, 1);
            if (status != kBsOk) return status;
        }
        status = _bt(kBtGetNext, fcb, 0, source, line, 0);
    }
    // Running out of records is the normal end, so a client with nothing stored also gives kBsOk.
    return status == kBsOk || status == kBsEndOfFile || status == kBsKeyNotFound ? kBsOk : status;
}

}  // namespace taxdata::clientdetails
