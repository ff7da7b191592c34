/*
 * Finds a record by key, then writes it back as an update, an insert or a delete. FileForUse
 * supplies the open control block, either borrowed or opened for its own lifetime. The store
 * functions share that block's key and record buffers: the key must be in fcb->key before the
 * call, except for UpdateOrInsertBuffer, which takes it from the record. A lookup status other
 * than ok or key-not-found ends the call before anything is written, and comes back as the result.
 */
#include "recordstore/recordrules.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "recordstore/kqerror.h"
#include "recordstore/tld.h"

namespace recordstore {

FileForUse::FileForUse(KQ_FCB* held, const char* folder, const char* name, const char* owner, int mode,
                       const char* source)
    : FileForUse(
          held, [&](KQ_FCB** fcb) { return OpenKnownFile(fcb, folder, name, owner, mode, source, __LINE__, 0); },
          source) {}

// A block passed in as held is only borrowed: own_ stays empty, so the destructor leaves it open.
// Otherwise open fills own_, and this object closes it.
FileForUse::FileForUse(KQ_FCB* held, const std::function<int(KQ_FCB**)>& open, const char* source)
    : fcb_(held), source_(source) {
    if (fcb_ != nullptr) return;
    status_ = open(&own_);
    // Success without a block becomes an error, so callers are not told ok with nothing to use.
    if (status_ == kBsOk && own_ == nullptr) status_ = kBsFileNotOpen;
    if (status_ != kBsOk) {
        // A failed open may still have handed back a block, which is released here because fcb_
        // will not refer to it.
        if (own_ != nullptr) _btclose(&own_, source_, __LINE__, 0);
        own_ = nullptr;
        return;
    }
    fcb_ = own_;
}

FileForUse::~FileForUse() {
    if (own_ != nullptr) _btclose(&own_, source_, __LINE__, 0);
}

int UpdateOrInsert(KQ_FCB* fcb, const std::function<void(char* record, bool found)>& fill, const char* source,
                   int line) {
    if (fcb == nullptr) return kBsFileNotOpen;
    const int lookup = _bt(kBtGetEqual, fcb, 0, source, line, 0);
    if (lookup != kBsOk && lookup != kBsKeyNotFound) return lookup;  // a file that cannot be read is not written
    const bool found = lookup == kBsOk;
    // A new record starts as zeros, so whatever fill leaves unset is stored as zero rather than as
    // leftover buffer content.
    if (!found) std::memset(fcb->rec, 0, fcb->record_length);
    fill(fcb->rec, found);
    fcb->data_length = fcb->record_length;
    return _bt(found ? kBtUpdate : kBtInsert, fcb, 0, source, line, 1);
}

int UpdateOrInsertBuffer(KQ_FCB* fcb, int keyLength, const char* source, int line) {
    if (fcb == nullptr) return kBsFileNotOpen;
    // The lookup in UpdateOrInsert works in the same record buffer, so a found record would
    // overwrite the caller's data. This copy is put back by the fill callback.
    const std::vector<char> image(fcb->rec, fcb->rec + fcb->record_length);
    // A short key is padded with zeros: keyLength 4 with key_length 10 gives four record bytes and
    // six zeros. A longer keyLength is cut to key_length.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, fcb->rec, static_cast<std::size_t>(std::min<int>(keyLength, fcb->key_length)));
    return UpdateOrInsert(
        fcb, [&](char* record, bool) { std::memcpy(record, image.data(), image.size()); }, source, line);
}

int StoreFieldsOrDelete(KQ_FCB* fcb, const FAC_ROW* table, int keyLength, bool replace,
                        const std::function<void(char* record)>& putKey, const char* source, int line,
                        int* operation) {
    int unused = 0;
    int& ran = operation != nullptr ? *operation : unused;
    ran = 0;
    if (fcb == nullptr) return kBsFileNotOpen;
    const int lookup = _bt(kBtGetEqual, fcb, 0, source, line, 0);
    if (lookup != kBsOk && lookup != kBsKeyNotFound) return lookup;  // a file that cannot be read is not written
    // A record with any field in it measures more than 4 (fac.h): 0 means it holds none.
    int wanted = 0;
    if (lookup == kBsOk) {
        const int used = replace ? insert_fac(fcb, table, keyLength) : update_fac(fcb, table, keyLength);
        // When no field is left, the existing record is deleted instead of being kept empty.
        wanted = used <= 0 ? kBtDelete : kBtUpdate;
    } else {
        std::memset(fcb->rec, 0, fcb->record_length);
        putKey(fcb->rec);
        // Nothing was stored and there is nothing to store: this counts as success, with the
        // operation left at 0.
        if (insert_fac(fcb, table, keyLength) <= 0) return kBsOk;
        wanted = kBtInsert;
    }
    if (wanted != kBtDelete) fcb->data_length = fcb->record_length;
    const int status = _bt(wanted, fcb, 0, source, line, 1);
    if (status == kBsOk) ran = wanted;
    return status;
}

int StoreFieldsOrDelete(KQ_FCB* fcb, const FAC_ROW* table, int keyLength, bool replace,
                        const std::function<void(char* record)>& putKey, const char* source, int line,
                        FieldRecord* done) {
    int operation = 0;
    const int status = StoreFieldsOrDelete(fcb, table, keyLength, replace, putKey, source, line, &operation);
    // Operation 0 also covers a failed lookup or write, so Unchanged says nothing about success;
    // the returned status does.
    if (done != nullptr)
        *done = operation == 0           ? FieldRecord::Unchanged
                : operation == kBtDelete ? FieldRecord::Deleted
                                         : FieldRecord::Stored;
    return status;
}

int UpdateOrInsertTyped(KQ_TCB* handle, int keyNumber, const FAC_ROW* map,
                        const std::function<void(char* record)>& putKey, const char* source, int line) {
    if (handle == nullptr || handle->fcb == nullptr) return kBsFileNotOpen;
    KQ_FCB* fcb = handle->fcb;
    const int lookup = _bt(kBtGetEqual, fcb, keyNumber, source, line, 0);
    if (lookup != kBsOk && lookup != kBsKeyNotFound) {
        // The lookup ran with reporting off because a missing key is normal here; real errors are
        // therefore reported by hand.
        _exbt_error(lookup, fcb, 0, source, line);
        return lookup;
    }
    const bool found = lookup == kBsOk;
    if (!found) {
        std::memset(fcb->rec, 0, fcb->record_length);
        // Only a new record needs its key written; a found one already carries it.
        if (putKey) putKey(fcb->rec);
    }
    return _tld(found ? kBtUpdate : kBtInsert, handle, map, 0, source, line, 1);
}

}  // namespace recordstore
