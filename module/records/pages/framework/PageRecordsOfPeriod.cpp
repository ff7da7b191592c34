// Page records of any period of the loaded client: what a bring forward reads from the previous period and writes
// into the new one.
#include "records/pages/framework/PageRecords.h"

#include "records/client/ClientRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/bytes.h"

namespace {

// Tells whether storing the table would write anything: one row whose variable yields field bytes
// is enough. A null table holds nothing.
bool TableHoldsAField(const FAC_ROW* table) {
    for (const FAC_ROW* row = table; row != nullptr && row->field_id != kFacEndOfTable; ++row)
        if (row->var != nullptr && !recordstore::fac::FieldBytes(*row, row->var).empty()) return true;
    return false;
}

}  // namespace

// The reverse of BuildPageKeyOf. It works on a key buffer and on a record alike, because a record
// starts with its key.
PageKeyParts ReadPageKey(const void* buffer) {
    PageKeyParts k;
    k.record_type = le::Take<std::uint16_t>(buffer, 0);
    k.client_no = le::Take<std::uint32_t>(buffer, 2);
    k.period_id = le::Take<std::uint32_t>(buffer, 6);
    k.ctap_code = static_cast<std::int32_t>(le::Take<std::uint32_t>(buffer, 10));
    k.sequence = le::Take<std::uint32_t>(buffer, 14);
    return k;
}

int ReadPageRecordOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                           std::uint32_t sequence, const FAC_ROW* table, const char* source) {
    clear_fac(table);
    PageFile file(source);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return kBsFileNotOpen;
    // Only the period comes from the caller; the client is always the loaded one.
    BuildPageKeyOf(fcb->key, g_CTaxCurrency.client_no, periodId, recordType, ctapCode, sequence);
    const int status = _bt(kBtGetEqual, fcb, 0, source, __LINE__, 0);
    if (status != kBsOk) return status;
    return get_fac(table, fcb, kPageKeyLength);
}

PageStore StorePageRecordOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                                  std::uint32_t sequence, const FAC_ROW* update, const FAC_ROW* insert,
                                  bool neverDelete, const char* source) {
    PageFile file(source);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return PageStore::Failed;
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    BuildPageKeyOf(fcb->key, clientNo, periodId, recordType, ctapCode, sequence);
    const int found = _bt(kBtGetEqual, fcb, 0, source, __LINE__, 0);
    // Any status other than found or missing stops here, before a table is chosen, so a failed
    // look-up is not mistaken for a missing record and answered with an insert.
    if (found != kBsOk && found != kBsKeyNotFound) return PageStore::Failed;
    const FAC_ROW* table = found == kBsOk ? update : insert;
    if (found == kBsOk && neverDelete) {
        // A record this store may not delete is only merged into when the merge leaves it a field.
        const int measure = update_fac(fcb, table, kPageKeyLength);
        // Leaves before an insert, update or delete is run, so the stored record keeps its fields
        // and the caller gets None, not Failed. Otherwise StorePageFieldsAt starts again from a
        // freshly built key.
        if (measure < 5) return PageStore::None;
    }
    return StorePageFieldsAt(fcb, clientNo, periodId, recordType, ctapCode, sequence, table, source);
}

bool InsertPageRowOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                           std::uint32_t sequence, const FAC_ROW* table, const char* source) {
    // An empty row is turned away before the table is touched. Unlike StorePageRecordOfPeriod,
    // this function does not look for an existing record, so the caller supplies a new sequence.
    if (!TableHoldsAField(table)) return false;
    PageFile file(source);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    // The record buffer is shared by all pages, so bytes left from an earlier record would
    // otherwise be inserted with this one.
    std::memset(fcb->rec, 0, fcb->record_length);
    BuildPageKeyOf(fcb->rec, g_CTaxCurrency.client_no, periodId, recordType, ctapCode, sequence);
    BuildPageKeyOf(fcb->key, g_CTaxCurrency.client_no, periodId, recordType, ctapCode, sequence);
    if (insert_fac(fcb, table, kPageKeyLength) < 5) return false;
    // Sets the length to the full record, as an earlier operation on the shared buffers may have
    // left another.
    fcb->data_length = fcb->record_length;
    return _bt(kBtInsert, fcb, 0, source, __LINE__, 1) == kBsOk;
}

bool ForEachPageRowOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                            const FAC_ROW* table, const std::function<bool(const PageKeyParts&)>& visit,
                            const char* source) {
    PageFile file(source);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    // Starts at the lowest key wanted. Code 7 begins at {type, client, period, 7, 0}; code 0
    // begins at {type, client, period, 0, 0}, ahead of the rows of every CTAP.
    BuildPageKeyOf(fcb->key, clientNo, periodId, recordType, ctapCode > 0 ? ctapCode : 0, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, source, __LINE__, 0);
    while (status == kBsOk) {
        const PageKeyParts k = ReadPageKey(fcb->rec);
        // Rows of one type, client and period lie together in key order, so the first other row
        // ends the walk. The status is still kBsOk, which the last line counts as success.
        if (k.record_type != recordType || k.client_no != clientNo || k.period_id != periodId) break;
        if (ctapCode > 0 && k.ctap_code != ctapCode) break;
        clear_fac(table);
        if (get_fac(table, fcb, kPageKeyLength) != 0) return false;
        // The visitor may use the table's file; the walk goes on from this row's key.
        char key[kPageKeyLength];
        std::memcpy(key, fcb->rec, sizeof key);
        // A visitor that stops early is no failure, so the answer is true.
        if (!visit(k)) return true;
        // Moving on by key value, not by the current record, works even when the visitor has read
        // other records or deleted this row.
        std::memcpy(fcb->key, key, sizeof key);
        status = _bt(kBtGetGreater, fcb, 0, source, __LINE__, 0);
    }
    return status == kBsOk || status == kBsKeyNotFound || status == kBsEndOfFile;
}

// Walks as ForEachPageRowOfPeriod does, over every CTAP, and remembers a refused delete in `ok`
// while going on with the rest.
bool DeletePageRowsOfPeriod(std::uint32_t periodId, std::uint16_t recordType, const char* source) {
    PageFile file(source);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    bool ok = true;
    BuildPageKeyOf(fcb->key, clientNo, periodId, recordType, 0, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, source, __LINE__, 0);
    while (status == kBsOk) {
        const PageKeyParts k = ReadPageKey(fcb->rec);
        if (k.record_type != recordType || k.client_no != clientNo || k.period_id != periodId) break;
        char key[kPageKeyLength];
        std::memcpy(key, fcb->rec, sizeof key);
        if (_bt(kBtDelete, fcb, 0, source, __LINE__, 1) != kBsOk) ok = false;
        // Seeking past the saved key works whether or not the row is gone. Starting again from the
        // first key would meet a refused row for ever.
        std::memcpy(fcb->key, key, sizeof key);
        status = _bt(kBtGetGreater, fcb, 0, source, __LINE__, 0);
    }
    // Running off the rows is the normal end; another status means that the walk broke off and
    // rows may remain.
    return ok && (status == kBsOk || status == kBsKeyNotFound || status == kBsEndOfFile);
}
