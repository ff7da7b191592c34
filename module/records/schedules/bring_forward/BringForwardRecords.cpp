#include "records/schedules/bring_forward/BringForwardRecords.h"

#include <cstring>

#include "bustax/paths.h"
#include "records/client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/bytes.h"
#include "taxdata/PeriodPools.h"

namespace bringforward {

namespace {

constexpr const char* kSource = "BringForwardRecords.cpp";
constexpr const char* kNotesFile = "dvar1205.kql";
constexpr const char* kMasterSequenceFile = "dvar1000.kql";
constexpr int kNotesKeyLength = 10;
constexpr std::uint16_t kNotesKind = 2;
constexpr int kTaxAvoidanceSequence = 3000;

namespace periodpools = taxdata::periodpools;

recordstore::FileForUse PeriodPoolsFile() {
    return recordstore::FileForUse(
        dvar1204_fcb, [](KQ_FCB** fcb) { return periodpools::Open(fcb, kBtModeNormal, kSource, __LINE__, 1); },
        kSource);
}

// The notes file, opened for one use with its known lengths.
class NotesFile {
public:
    NotesFile() {
        const recordstore::KnownFile* known = recordstore::FindKnownFile(kNotesFile);
        if (known == nullptr) return;
        if (_btopen(&fcb_, 0, 0, known->spec.record_length, kNotesKeyLength, GetDBPath(), kNotesFile, owner,
                    kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
            fcb_ = nullptr;
    }
    ~NotesFile() { static_cast<void>(_btclose(&fcb_, kSource, __LINE__, 0)); }  // each write has committed
    NotesFile(const NotesFile&) = delete;
    NotesFile& operator=(const NotesFile&) = delete;
    KQ_FCB* get() const { return fcb_; }

private:
    KQ_FCB* fcb_ = nullptr;
};

void PutNotesKey(char* at, std::uint32_t periodId, std::uint16_t sequence) {
    std::memset(at, 0, kNotesKeyLength);
    le::Put<std::uint16_t>(at, 0, kNotesKind);
    le::Put<std::uint16_t>(at, 2, 1);
    le::Put<std::uint32_t>(at, 4, periodId);
    le::Put<std::uint16_t>(at, 8, sequence);
}

bool IsNoteOf(const char* record, std::uint32_t periodId) {
    return le::Take<std::uint16_t>(record, 0) == kNotesKind && le::Take<std::uint16_t>(record, 2) == 1 &&
           le::Take<std::uint32_t>(record, 4) == periodId;
}

}  // namespace

int ReadPeriodPoolsRecord(std::uint32_t periodId, std::uint16_t code, PERIOD_DATA* out) {
    *out = PERIOD_DATA{};
    recordstore::FileForUse file = PeriodPoolsFile();
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return file.status();
    periodpools::SetKey(fcb, periodId, code, 0);
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status != kBsOk) return status;
    std::vector<FAC_ROW> rows = periodpools::PeriodRecordFields(*out);
    return get_fac(rows.data(), fcb, periodpools::KeyLength());
}

bool StorePeriodPoolsFields(std::uint32_t periodId, std::uint16_t code, const FAC_ROW* rows) {
    recordstore::FileForUse file = PeriodPoolsFile();
    return periodpools::StoreFields(file.get(), periodId, code, 0, rows, false, kSource, __LINE__) == kBsOk;
}

std::vector<FAC_ROW> PeriodRecordRows(PERIOD_DATA& p, const std::vector<std::uint32_t>& ids) {
    std::vector<FAC_ROW> rows;
    for (const FAC_ROW& row : periodpools::PeriodRecordFields(p))
        for (std::uint32_t id : ids)
            if (row.field_id == id) rows.push_back(row);
    rows.push_back(FAC_ROW{});
    return rows;
}

bool FindNote(std::uint32_t periodId, std::uint16_t maxSequence, std::uint16_t* sequence) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutNotesKey(fcb->key, periodId, maxSequence);
    if (_bt(kBtGetLessEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk || !IsNoteOf(fcb->rec, periodId)) return false;
    *sequence = le::Take<std::uint16_t>(fcb->rec, 8);
    return true;
}

bool CopyNote(std::uint32_t fromPeriod, std::uint16_t sequence, std::uint32_t toPeriod) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutNotesKey(fcb->key, fromPeriod, sequence);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 1) != kBsOk) return false;
    const std::vector<char> note(fcb->rec, fcb->rec + fcb->data_length);
    PutNotesKey(fcb->key, toPeriod, sequence);
    const int found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (found != kBsOk && found != kBsKeyNotFound) return false;
    std::memset(fcb->rec, 0, fcb->record_length);
    std::memcpy(fcb->rec, note.data(), note.size());
    PutNotesKey(fcb->rec, toPeriod, sequence);
    fcb->data_length = static_cast<std::uint16_t>(note.size());
    PutNotesKey(fcb->key, toPeriod, sequence);
    return recordstore::UpdateOrInsertBuffer(fcb, kNotesKeyLength, kSource, __LINE__) == kBsOk;
}

bool DeleteNotesExcept(std::uint32_t periodId, std::uint16_t keep) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    bool ok = true;
    PutNotesKey(fcb->key, periodId, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && IsNoteOf(fcb->rec, periodId)) {
        char key[kNotesKeyLength];
        std::memcpy(key, fcb->rec, sizeof key);
        if (le::Take<std::uint16_t>(key, 8) != keep && _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) != kBsOk)
            ok = false;
        std::memcpy(fcb->key, key, sizeof key);
        status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0);
    }
    return ok;
}

std::uint32_t NextTaxAvoidanceSequence() {
    // Opened for each number, so that the number always comes from the data folder in use.
    const recordstore::KnownFile* known = recordstore::FindKnownFile(kMasterSequenceFile);
    KQ_FCB* sequences = nullptr;
    if (known == nullptr || _btopen(&sequences, 0, 0, known->spec.record_length, 2, GetDBPath(), kMasterSequenceFile,
                                    owner, kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
        return 0;
    const std::uint32_t number = get_master_seqno(sequences, kTaxAvoidanceSequence);
    static_cast<void>(_btclose(&sequences, kSource, __LINE__, 0));  // the number's write has committed
    return number;
}

}  // namespace bringforward
