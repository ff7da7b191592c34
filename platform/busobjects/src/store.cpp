#include "store.h"

#include <cstring>
#include <vector>

#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "recordstore/recordrules.h"

namespace busobjects::detail {
namespace {

constexpr const char* kSource = "busobjects";

FileSpec SpecOf(const Layout& layout) {
    FileSpec spec;
    spec.record_length = static_cast<std::uint16_t>(layout.record_length);
    spec.key_count = 1;
    spec.keys[0].segment_count = static_cast<std::uint8_t>(layout.key_segments);
    for (int i = 0; i < layout.key_segments; ++i)
        spec.keys[0].segments[i] = KeySegment{layout.key_offsets[i], layout.key_lengths[i], KeyType::Unsigned};
    return spec;
}

KQ_FCB* Open(const Layout& layout, int mode) {
    return bustax::OpenDataFile(layout.file, layout.record_length, KeyLength(layout), mode == kBtModeNormal, kSource);
}

}  // namespace

int KeyLength(const Layout& layout) {
    int n = 0;
    for (int i = 0; i < layout.key_segments; ++i) n += layout.key_lengths[i];
    return n;
}

bool ReadRecord(const Layout& layout, const void* key, void* out) {
    KQ_FCB* fcb = Open(layout, kBtModeReadOnly);
    if (fcb == nullptr) return false;
    std::memcpy(fcb->key, key, std::size_t(KeyLength(layout)));
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    if (found) std::memcpy(out, fcb->rec, std::size_t(layout.record_length));
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

void ForEachRecord(const Layout& layout, const void* key, int prefixLength,
                   const std::function<void(const unsigned char* record)>& visit) {
    (void)ReadEachRecord(layout, key, prefixLength, visit);
}

bool ReadEachRecord(const Layout& layout, const void* key, int prefixLength,
                    const std::function<void(const unsigned char* record)>& visit) {
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, layout.record_length, KeyLength(layout), GetDBPath(0, nullptr, 0, 0),
                               layout.file, owner, kBtModeReadOnly, kSource, __LINE__, 0);
    if (opened == kBsFileNotFound) return true;  // no file: no records
    if (opened != kBsOk) return false;
    const int keyLength = KeyLength(layout);
    std::vector<unsigned char> want(static_cast<const unsigned char*>(key),
                                    static_cast<const unsigned char*>(key) + keyLength);
    std::memcpy(fcb->key, want.data(), std::size_t(keyLength));
    std::vector<unsigned char> record(std::size_t(layout.record_length));
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    for (; status == kBsOk; status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        if (std::memcmp(fcb->key, want.data(), std::size_t(prefixLength)) != 0) break;
        std::memcpy(record.data(), fcb->rec, record.size());
        visit(record.data());
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk || status == kBsEndOfFile || status == kBsKeyNotFound;
}

bool StoreRecord(const Layout& layout, const void* key, const void* record) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(layout.file, SpecOf(layout), KeyLength(layout), kSource);
    if (fcb == nullptr) return false;
    std::memcpy(fcb->key, key, std::size_t(KeyLength(layout)));
    const int status = recordstore::UpdateOrInsert(
        fcb,
        [&](char*, bool) {
            std::memcpy(fcb->rec, record, std::size_t(layout.record_length));
        },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

bool DeleteRecord(const Layout& layout, const void* key) {
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, layout.record_length, KeyLength(layout), GetDBPath(0, nullptr, 0, 0),
                               layout.file, owner, kBtModeNormal, kSource, __LINE__, 0);
    if (opened == kBsFileNotFound) return true;
    if (opened != kBsOk) return false;
    std::memcpy(fcb->key, key, std::size_t(KeyLength(layout)));
    int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) status = _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
    else if (status == kBsKeyNotFound) status = kBsOk;
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

}  // namespace busobjects::detail
