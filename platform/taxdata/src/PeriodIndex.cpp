#include "taxdata/PeriodIndex.h"

#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "sharedtypes/bytes.h"

namespace taxdata::periodindex {

namespace {

// The record length and the longest key of the index, from the store's known-file table.
void Lengths(int* record, int* key) { recordstore::KnownFileLengths(kFileName, record, key); }

}  // namespace

int RecordLength() {
    int record = 0;
    int key = 0;
    Lengths(&record, &key);
    return record;
}

int KeyLength() {
    int record = 0;
    int key = 0;
    Lengths(&record, &key);
    return key;
}

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    int record = 0;
    int key = 0;
    Lengths(&record, &key);
    return _btopen(fcb, 0, 0, record, key, GetDBPath(), kFileName, owner, mode, source, line, report);
}

Record Decode(const char* record) {
    return Record{le::Take<std::uint32_t>(record, 0), le::Take<std::uint32_t>(record, 4),
                  le::Take<std::uint16_t>(record, 8), le::Take<std::uint32_t>(record, 10)};
}

void Encode(const Record& value, char* record, int length) {
    std::memset(record, 0, static_cast<std::size_t>(length));
    le::Put<std::uint32_t>(record, 0, value.client);
    le::Put<std::uint32_t>(record, 4, value.date);
    le::Put<std::uint16_t>(record, 8, value.kind);
    le::Put<std::uint32_t>(record, 10, value.period_no);
}

void SetDateKey(KQ_FCB* fcb, std::uint32_t client, std::uint32_t date, std::uint16_t kind) {
    std::memset(fcb->key, 0, fcb->key_length);
    le::Put<std::uint32_t>(fcb->key, 0, client);
    le::Put<std::uint32_t>(fcb->key, 4, date);
    le::Put<std::uint16_t>(fcb->key, 8, kind);
}

void SetNumberKey(KQ_FCB* fcb, std::uint32_t periodNo) {
    std::memset(fcb->key, 0, fcb->key_length);
    le::Put<std::uint32_t>(fcb->key, 0, periodNo);
}

}  // namespace taxdata::periodindex
