/*
 * Lets the import's record writers create a record file, delete a range of its records and word a
 * failure. Statuses of the record store are turned into a plain success wherever the wanted state
 * already holds: a file that exists, or a range with nothing in it. WithWriteFailure adds the
 * store's own reason to a message, and Ensure passes its message through it.
 */
#include "practicefile/RecordFiles.h"

#include "recordstore/changes.h"
#include "recordstore/kqhelpers.h"

namespace host::practicefile {

// Copied byte by byte because a field in a record need not be aligned for a 32-bit read.
std::uint32_t Word(const char* at) {
    std::uint32_t w = 0;
    std::memcpy(&w, at, 4);
    return w;
}

[[nodiscard]] bool Ensure(const char* folder, const std::string& name, std::string* error) {
    const int status = recordstore::CreateKnownFile(folder, name.c_str(), owner, false);
    if (status == kBsOk || status == kBsFileAlreadyExists) return true;
    *error = WithWriteFailure("cannot create " + name + " (" + recordstore::StatusText(status) + ")");
    return false;
}

[[nodiscard]] int DeleteRange(const char* folder, const std::string& file, int recordLength, int keyLength,
                const std::function<void(char*)>& setKey, const std::function<bool(const char*)>& inRange,
                const std::function<bool(const char*)>& matches) {
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, recordLength, keyLength, folder, file.c_str(), owner, kBtModeNormal, kSource,
                         __LINE__, 0);
    if (status == kBsFileNotFound) return kBsOk;
    if (status != kBsOk) return status;
    // Key bytes that setKey leaves alone stay zero, so the walk starts at the lowest key with the
    // given leading part.
    std::memset(fcb->key, 0, fcb->key_length);
    setKey(fcb->key);
    status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && inRange(fcb->rec)) {
        if (matches(fcb->rec)) {
            status = _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
            if (status != kBsOk) break;
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    // Running off the end of the file or finding no key at or above the start is a normal end of
    // the walk; a failed delete or read keeps its status.
    return status == kBsOk || status == kBsEndOfFile || status == kBsKeyNotFound ? kBsOk : status;
}

std::string WithWriteFailure(std::string message) {
    const recordstore::WriteFailure failure = recordstore::LastWriteFailure();
    const recordstore::StorageFailure failed = recordstore::FirstStorageFailure();
    // A refused write is named before a storage failure, and with neither the message stays as it
    // was.
    const std::string why = !failure.empty() ? failure.Text() : failed.empty() ? std::string() : failed.Text();
    // (A file the system would not let the import open or read is named as a refused write is; once.)
    if (!why.empty() && message.find(why) == std::string::npos) message += ": " + why;
    return message;
}

}  // namespace host::practicefile
