#include "taxdata/PeriodIndex.h"

#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "sharedtypes/bytes.h"

namespace taxdata::periodindex {

int RecordLength() { return recordstore::KnownRecordLength(kFileName); }

int KeyLength() { return recordstore::KnownKeyLength(kFileName); }

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    return recordstore::OpenKnownFile(fcb, GetDBPath(), kFileName, owner, mode, source, line, report);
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
