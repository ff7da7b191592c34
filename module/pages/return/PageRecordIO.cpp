/*
 * Reads and writes single page records of the loaded client through the shared dvar1350 buffers.
 * Both operations build the key, prepare the buffers and issue a get-equal; a write then uses that
 * outcome to choose update, delete or insert. Since the buffers are shared, each call overwrites
 * what the previous one left there.
 */
#include "pages/return/PageRecordIO.h"

#include <cstring>

#include "client/ClientRecord.h"
#include "client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/recordkeys.h"

namespace pagerecord {

namespace {

CT600RecordKey KeyOf(std::uint16_t type, std::int32_t code, std::uint32_t sequence) {
    CT600RecordKey key{};
    key.record_type = type;
    key.client_no = g_CTaxCurrency.client_no;
    key.period_id = g_CTaxCurrency.period_id;
    key.ctap_code = static_cast<std::uint32_t>(code);
    key.sequence = sequence;
    return key;
}

// Puts the key into the key buffer and, over a cleared record, into the first bytes of the record buffer.
void PrepareBuffers(KQ_FCB* fcb, const CT600RecordKey& key) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &key, sizeof key);
    std::memset(fcb->rec, 0, fcb->record_length);
    std::memcpy(fcb->rec, &key, sizeof key);
    fcb->data_length = fcb->record_length;
}

}  // namespace

// The slot of a CTAP code; callers must test for -1 before indexing with it.
int CacheIndex(std::int32_t code) {
    switch (code) {
        case 6: return 0;
        case 7: return 1;
        case 13: return 2;
        case 14: return 3;
        default: return -1;
    }
}

int Read(std::uint16_t type, std::int32_t code, std::uint32_t sequence, const FAC_ROW* table, const char* source) {
    KQ_FCB* fcb = dvar1350_fcb;
    if (fcb == nullptr) return kBsFileNotOpen;
    PrepareBuffers(fcb, KeyOf(type, code, sequence));
    const int status = _bt(kBtGetEqual, fcb, 0, source, __LINE__, 0);
    if (status != kBsOk) return status;
    // The table's variables are filled only after a successful get; a missing record leaves them
    // untouched.
    return get_fac(table, fcb, kKeyLength) == 0 ? kBsOk : fcb->last_status;
}

bool Write(std::uint16_t type, std::int32_t code, std::uint32_t sequence, const FAC_ROW* table, const char* source) {
    KQ_FCB* fcb = dvar1350_fcb;
    if (fcb == nullptr) return false;
    const CT600RecordKey key = KeyOf(type, code, sequence);
    PrepareBuffers(fcb, key);
    int operation = 0;
    if (_bt(kBtGetEqual, fcb, 0, source, __LINE__, 0) == kBsOk) {
        // The field copy's result decides: above 4 the record is kept and updated, otherwise it is
        // deleted.
        operation = update_fac(fcb, table, kKeyLength) > 4 ? kBtUpdate : kBtDelete;
    } else {
        // The failed get left the buffers as prepared: the key sits at the start of a cleared record.
        if (insert_fac(fcb, table, kKeyLength) <= 4) return false;
        operation = kBtInsert;
    }
    // Set again after the get, so that the operation covers the full record length.
    fcb->data_length = fcb->record_length;
    _bt(operation, fcb, 0, source, __LINE__, 1);
    return true;
}

}  // namespace pagerecord
