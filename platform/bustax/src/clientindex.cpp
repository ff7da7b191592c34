#include "bustax/clientindex.h"

#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "recordstore/recordrules.h"

namespace clientindex {

namespace {

constexpr const char* kSource = "clientindex";
constexpr std::size_t kIdBytes = 12;
constexpr std::size_t kNumberAt = 12;
constexpr std::size_t kStatus20At = 20;
constexpr std::size_t kStatus24At = 24;

std::uint32_t Word(const char* at) {
    std::uint32_t w = 0;
    std::memcpy(&w, at, 4);
    return w;
}


}  // namespace

int RecordLength() { return recordstore::KnownRecordLength(kFileName); }

int KeyLength() { return recordstore::KnownKeyLength(kFileName); }

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    return recordstore::OpenKnownFile(fcb, GetDBPath(), kFileName, owner, mode, source, line, report);
}

Entry Decode(const char* record) {
    Entry e;
    e.id.assign(record, strnlen(record, kMaxIdLength));
    e.number = Word(record + kNumberAt);
    e.status20 = Word(record + kStatus20At);
    e.status24 = Word(record + kStatus24At);
    return e;
}

void Encode(const Entry& entry, char* record, std::size_t length) {
    std::memset(record, 0, length);
    std::memcpy(record, entry.id.data(), std::min(entry.id.size(), kMaxIdLength));
    std::memcpy(record + kNumberAt, &entry.number, 4);
    std::memcpy(record + kStatus20At, &entry.status20, 4);
    std::memcpy(record + kStatus24At, &entry.status24, 4);
}

void SetKey(KQ_FCB* fcb, const std::string& id) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, id.data(), std::min({id.size(), kMaxIdLength, static_cast<std::size_t>(fcb->key_length)}));
}

std::vector<Entry> ReadAll(int* status) {
    std::vector<Entry> entries;
    KQ_FCB* fcb = nullptr;
    int st = Open(&fcb, kBtModeReadOnly, kSource, __LINE__);
    if (st == kBsOk) {
        for (st = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0); st == kBsOk;
             st = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0))
            entries.push_back(Decode(fcb->rec));
        if (st == kBsEndOfFile) st = kBsOk;
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    if (status != nullptr) *status = st;
    return entries;
}

bool Find(const std::string& id, Entry* out) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return false;
    SetKey(fcb, id);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    if (found) *out = Decode(fcb->rec);
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

std::string VisibleIdOf(std::uint32_t number) {
    if (number == 0) return {};
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return {};
    std::string id;
    for (int st = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0); st == kBsOk;
         st = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0))
        if (Word(fcb->rec + kNumberAt) == number) {
            id = Decode(fcb->rec).id;
            break;
        }
    _btclose(&fcb, kSource, __LINE__, 0);
    return id;
}

int Write(const Entry& entry) {
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeNormal, kSource, __LINE__);
    if (opened != kBsOk) return opened;
    SetKey(fcb, entry.id);
    const int status = recordstore::UpdateOrInsert(
        fcb, [&](char* record, bool) { Encode(entry, record, static_cast<std::size_t>(fcb->record_length)); },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

int Remove(const std::string& id, std::uint32_t number) {
    if (id.empty() || id.size() > kMaxIdLength) return kBsOk;
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeNormal, kSource, __LINE__);
    if (opened == kBsFileNotFound) return kBsOk;
    if (opened != kBsOk) return opened;
    SetKey(fcb, id);
    int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) {
        status = Decode(fcb->rec).number == number ? _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) : kBsOk;
    } else if (status == kBsKeyNotFound) {
        status = kBsOk;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

}  // namespace clientindex
