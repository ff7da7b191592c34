#pragma once
// What the import's record writers share: the source name the record store's calls give, and the inserts and
// deletions of whole ranges of records that the business objects do not write for them.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"

namespace host::practicefile {

inline constexpr const char* kSource = "ctax";

// The 32-bit word a record holds at `at`.
std::uint32_t Word(const char* at);

// Creates a known record file when it does not exist yet.
[[nodiscard]] bool Ensure(const char* folder, const std::string& name, std::string* error);

// Inserts one record into a file, the record made empty and then filled by `fill`; the file is opened for it and
// closed again.
template <class Fill>
[[nodiscard]] int InsertRecord(const char* folder, const std::string& file, int recordLength, int keyLength,
                               Fill fill) {
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, recordLength, keyLength, folder, file.c_str(), owner, kBtModeNormal, kSource,
                         __LINE__, 1);
    if (status != kBsOk) return status;
    std::memset(fcb->rec, 0, fcb->record_length);
    fill(fcb);
    fcb->data_length = fcb->record_length;
    status = _bt(kBtInsert, fcb, 0, kSource, __LINE__, 1);
    _btclose(&fcb, kSource, __LINE__, 1);
    return status;
}

// Deletes the records of a file in one range of key 0: the walk starts at the key `setKey` gives and goes on from
// each deletion while `inRange` holds; `matches` picks the records to delete. A file that does not exist holds
// nothing to delete. The status of the first failed write or read, else kBsOk.
[[nodiscard]] int DeleteRange(const char* folder, const std::string& file, int recordLength, int keyLength,
                const std::function<void(char*)>& setKey, const std::function<bool(const char*)>& inRange,
                const std::function<bool(const char*)>& matches);

// A message with the reason of the write the storage refused last, when there is one.
std::string WithWriteFailure(std::string message);

}  // namespace host::practicefile
