#include "records/pages/return/NotesDataAccess.h"

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/tld.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "NotesDataAccess";
constexpr const char* kNotesFile = "dvar1205.kql";
constexpr int kKeyLength = 10;
constexpr std::uint16_t kTextItem = 10;

class NotesFile {
public:
    NotesFile() {
        const recordstore::KnownFile* known = recordstore::FindKnownFile(kNotesFile);
        if (known == nullptr) return;
        if (_btopen(&fcb_, 0, 0, known->spec.record_length, kKeyLength, GetDBPath(), kNotesFile, owner, kBtModeNormal,
                    kSource, __LINE__, 1) != kBsOk)
            fcb_ = nullptr;
    }
    ~NotesFile() {
        if (fcb_ != nullptr) static_cast<void>(_btclose(&fcb_, kSource, __LINE__, 0));  // each write has committed
    }
    NotesFile(const NotesFile&) = delete;
    NotesFile& operator=(const NotesFile&) = delete;
    KQ_FCB* get() const { return fcb_; }

private:
    KQ_FCB* fcb_ = nullptr;
};

void PutKey(char* at, std::uint32_t periodId, std::uint16_t ctapNo) {
    std::memset(at, 0, kKeyLength);
    le::Put<std::uint16_t>(at, 0, 2);
    le::Put<std::uint16_t>(at, 2, 1);
    le::Put<std::uint32_t>(at, 4, periodId);
    le::Put<std::uint16_t>(at, 8, ctapNo);
}

bool IsNoteOf(const char* record, std::uint32_t periodId) {
    return le::Take<std::uint16_t>(record, 0) == 2 && le::Take<std::uint16_t>(record, 2) == 1 &&
           le::Take<std::uint32_t>(record, 4) == periodId;
}

}  // namespace

NotesRead ReadNotes(std::uint32_t periodId, std::uint16_t ctapNo, std::string* text) {
    text->clear();
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return NotesRead::Failed;
    PutKey(fcb->key, periodId, ctapNo);
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsKeyNotFound) return NotesRead::Missing;
    if (status != kBsOk) return NotesRead::Failed;
    TLD_ITEM item;
    if (find_tld(kTextItem, fcb, kKeyLength, &item) == 0 || item.length <= 0 || item.data == nullptr) {
        // A record without a text part holds nothing: it goes.
        static_cast<void>(_bt(kBtDelete, fcb, 0, kSource, __LINE__, 1));  // a refusal is reported; nothing is lost
        return NotesRead::Missing;
    }
    text->assign(item.data, static_cast<std::size_t>(item.length));
    return NotesRead::Found;
}

bool FindNotesToBringForward(std::uint32_t periodId, std::uint16_t ctapNo, std::int32_t earlierPeriod,
                             std::uint32_t* fromPeriod, std::uint16_t* fromCtap) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    if (ctapNo > 1) {
        PutKey(fcb->key, periodId, ctapNo);
        if (_bt(kBtGetLess, fcb, 0, kSource, __LINE__, 0) == kBsOk && IsNoteOf(fcb->rec, periodId)) {
            *fromPeriod = periodId;
            *fromCtap = le::Take<std::uint16_t>(fcb->rec, 8);
            return true;
        }
    }
    if (earlierPeriod <= 0) return false;
    const auto q = static_cast<std::uint32_t>(earlierPeriod);
    PutKey(fcb->key, q, 2);
    if (_bt(kBtGetLessEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk && IsNoteOf(fcb->rec, q)) {
        *fromPeriod = q;
        *fromCtap = le::Take<std::uint16_t>(fcb->rec, 8);
        return true;
    }
    return false;
}

bool WriteNotes(std::uint32_t periodId, std::uint16_t ctapNo, const std::string& text, bool exists) {
    const std::string stored = text.empty() ? std::string(1, '\0') : text;
    if (stored.size() > kNotesTextCapacity) return false;
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutKey(fcb->key, periodId, ctapNo);
    if (exists && _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) exists = false;
    std::memset(fcb->rec, 0, fcb->record_length);
    PutKey(fcb->rec, periodId, ctapNo);
    le::Put<std::uint16_t>(fcb->rec, kKeyLength, kTextItem);
    le::Put<std::uint16_t>(fcb->rec, kKeyLength + 2, static_cast<std::uint16_t>(stored.size()));
    std::memcpy(fcb->rec + kKeyLength + 4, stored.data(), stored.size());
    fcb->data_length = static_cast<std::uint16_t>(kKeyLength + 4 + stored.size() + 2);
    PutKey(fcb->key, periodId, ctapNo);
    return _bt(exists ? kBtUpdate : kBtInsert, fcb, 0, kSource, __LINE__, 1) == kBsOk;
}

bool DeleteNotes(std::uint32_t periodId, std::uint16_t ctapNo) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutKey(fcb->key, periodId, ctapNo);
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsKeyNotFound) return true;
    if (status != kBsOk) return false;
    return _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) == kBsOk;
}

std::string NotesTextForScreen(const std::string& stored) {
    std::string shown;
    std::size_t start = 0;
    while (start < stored.size()) {
        const std::size_t nul = stored.find('\0', start);
        const std::size_t end = nul == std::string::npos ? stored.size() : nul;
        if (start > 0) shown += "\r\n";
        shown.append(stored, start, end - start);
        start = end + 1;
    }
    return shown;
}

std::string NotesTextFromScreen(const std::string& shown) {
    std::string stored;
    for (char c : shown) {
        if (c == '\r') continue;
        stored += c == '\n' ? '\0' : c;
    }
    stored += '\0';
    return stored;
}
