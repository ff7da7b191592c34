#include "bustax/datafile.h"

#include "bustax/paths.h"

namespace bustax {

FileSpec OneKeyFileSpec(int record_length, std::initializer_list<KeySegment> segments) {
    FileSpec spec;
    spec.record_length = static_cast<std::uint16_t>(record_length);
    spec.key_count = 1;
    KeySpec& key = spec.keys[0];
    for (const KeySegment& segment : segments) {
        if (key.segment_count == KeySpec::kMaxSegments) break;  // left for the create to refuse as a bad layout
        key.segments[key.segment_count++] = segment;
    }
    return spec;
}

KQ_FCB* OpenDataFile(const char* name, int record_length, int key_length, bool write, const char* source,
                     int report, int line) {
    KQ_FCB* fcb = nullptr;
    const int status = _btopen(&fcb, 0, 0, record_length, key_length, GetDBPath(0, nullptr, 0, 0), name, owner,
                               write ? kBtModeNormal : kBtModeReadOnly, source, line, report);
    if (status == kBsOk) return fcb;
    if (report == 1) GetDBPath(0, source, line, 1);
    return nullptr;
}

int CreateDataFile(const char* name, const FileSpec& spec, bool replace, const char* source, int report, int line) {
    const int status = _btcreate(GetDBPath(0, nullptr, 0, 0), name, spec, owner, replace, source, line, report);
    if (status != kBsOk && report == 1) GetDBPath(0, source, line, 1);
    return status;
}

KQ_FCB* OpenOrCreateDataFile(const char* name, const FileSpec& spec, int key_length, const char* source, int line) {
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, spec.record_length, key_length, GetDBPath(0, nullptr, 0, 0), name, owner,
                               kBtModeNormal, source, line, 0);
    if (opened == kBsOk) return fcb;
    // Only a missing file is made. One that is there and cannot be opened (a full disk with no room for its index,
    // no permission) is reported with the open's own cause, which a create would hide behind "file already exists".
    if (opened != kBsFileNotFound) return OpenDataFile(name, spec.record_length, key_length, true, source, 1, line);
    if (CreateDataFile(name, spec, false, source, 1, line) != kBsOk) return nullptr;
    return OpenDataFile(name, spec.record_length, key_length, true, source, 0, line);
}

}  // namespace bustax
