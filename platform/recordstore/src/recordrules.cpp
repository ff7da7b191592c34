#include "recordstore/recordrules.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"

namespace recordstore {

FileForUse::FileForUse(KQ_FCB* held, const char* folder, const char* name, const char* owner, int mode,
                       const char* source)
    : FileForUse(
          held, [&](KQ_FCB** fcb) { return OpenKnownFile(fcb, folder, name, owner, mode, source, __LINE__, 0); },
          source) {}

FileForUse::FileForUse(KQ_FCB* held, const std::function<int(KQ_FCB**)>& open, const char* source)
    : fcb_(held), source_(source) {
    if (fcb_ != nullptr) return;
    status_ = open(&own_);
    if (status_ == kBsOk && own_ == nullptr) status_ = kBsFileNotOpen;
    if (status_ != kBsOk) {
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
    if (!found) std::memset(fcb->rec, 0, fcb->record_length);
    fill(fcb->rec, found);
    fcb->data_length = fcb->record_length;
    return _bt(found ? kBtUpdate : kBtInsert, fcb, 0, source, line, 1);
}

int UpdateOrInsertBuffer(KQ_FCB* fcb, int keyLength, const char* source, int line) {
    if (fcb == nullptr) return kBsFileNotOpen;
    const std::vector<char> image(fcb->rec, fcb->rec + fcb->record_length);
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, fcb->rec, static_cast<std::size_t>(std::min<int>(keyLength, fcb->key_length)));
    return UpdateOrInsert(
        fcb, [&](char* record, bool) { std::memcpy(record, image.data(), image.size()); }, source, line);
}

int StoreFieldsOrDelete(KQ_FCB* fcb, const FAC_ROW* table, int keyLength, bool replace,
                        const std::function<void(char* record)>& putKey, const char* source, int line,
                        FieldRecord* done) {
    FieldRecord unused = FieldRecord::Unchanged;
    FieldRecord& outcome = done != nullptr ? *done : unused;
    outcome = FieldRecord::Unchanged;
    if (fcb == nullptr) return kBsFileNotOpen;
    // A record with any field in it measures more than 4 (fac.h): 0 means it holds none.
    int status = kBsOk;
    if (_bt(kBtGetEqual, fcb, 0, source, line, 0) == kBsOk) {
        const int used = replace ? insert_fac(fcb, table, keyLength) : update_fac(fcb, table, keyLength);
        if (used <= 0) {
            status = _bt(kBtDelete, fcb, 0, source, line, 1);
            if (status == kBsOk) outcome = FieldRecord::Deleted;
            return status;
        }
        fcb->data_length = fcb->record_length;
        status = _bt(kBtUpdate, fcb, 0, source, line, 1);
    } else {
        std::memset(fcb->rec, 0, fcb->record_length);
        putKey(fcb->rec);
        if (insert_fac(fcb, table, keyLength) <= 0) return kBsOk;
        fcb->data_length = fcb->record_length;
        status = _bt(kBtInsert, fcb, 0, source, line, 1);
    }
    if (status == kBsOk) outcome = FieldRecord::Stored;
    return status;
}

}  // namespace recordstore
