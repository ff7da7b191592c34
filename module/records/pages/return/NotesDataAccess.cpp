/*
 * Keeps the period notes in the notes file: reads, writes, copies, finds and deletes them, and
 * turns the text between its stored and its screen form. Each file operation opens its own
 * NotesFile, builds a key with PutKey in the control block and works through that block's one
 * record buffer, so whatever the next read must not overwrite is copied out first. Searches by
 * range rely on the key order, which puts a period's notes side by side by CTAP, and IsNoteOf
 * checks that the record reached still belongs to the period. Updates and deletes follow a read
 * that makes the record current.
 */
#include "records/pages/return/NotesDataAccess.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/recordrules.h"
#include "recordstore/tld.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "NotesDataAccess";
constexpr const char* kNotesFile = "dvar1205.kql";
constexpr int kKeyLength = 10;
constexpr std::uint16_t kTextItem = 10;

// The notes file, opened for one use with its known lengths; the readers of the printed computation open it read
// only and report nothing when it cannot be had (no notes are printed).
class NotesFile {
public:
    explicit NotesFile(bool readOnly = false) {
        const recordstore::KnownFile* known = recordstore::FindKnownFile(kNotesFile);
        if (known == nullptr) return;
        // A failed open leaves the pointer null, which is the one sign of failure: every user
        // tests get() before touching the key or the record.
        if (_btopen(&fcb_, 0, 0, known->spec.record_length, kKeyLength, GetDBPath(), kNotesFile, owner,
                    readOnly ? kBtModeReadOnly : kBtModeNormal, kSource, __LINE__, readOnly ? 0 : 1) != kBsOk)
            fcb_ = nullptr;
    }
    ~NotesFile() {
        if (fcb_ != nullptr) static_cast<void>(_btclose(&fcb_, kSource, __LINE__, 0));  // each write has committed
    }
    // The object owns the open file, so a copy would close it a second time.
    NotesFile(const NotesFile&) = delete;
    NotesFile& operator=(const NotesFile&) = delete;
    KQ_FCB* get() const { return fcb_; }

private:
    KQ_FCB* fcb_ = nullptr;
};

// The four parts fill the ten bytes exactly (2 + 2 + 4 + 2). The same layout starts the record
// itself, so this also writes the key into the record buffer.
void PutKey(char* at, std::uint32_t periodId, std::uint16_t ctapNo) {
    std::memset(at, 0, kKeyLength);
    le::Put<std::uint16_t>(at, 0, 2);
    le::Put<std::uint16_t>(at, 2, 1);
    le::Put<std::uint32_t>(at, 4, periodId);
    le::Put<std::uint16_t>(at, 8, ctapNo);
}

// A greater or less read returns the neighbouring record whatever it belongs to, so the first
// three key parts are compared. The CTAP number is left for the caller to look at.
bool IsNoteOf(const char* record, std::uint32_t periodId) {
    return le::Take<std::uint16_t>(record, 0) == 2 && le::Take<std::uint16_t>(record, 2) == 1 &&
           le::Take<std::uint32_t>(record, 4) == periodId;
}

}  // namespace

// Deletes as well as reads, so it opens the file for writing. Missing is kept apart from Failed
// because a caller may insert after the first but must not write after the second.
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
    // The length is passed because the text has a zero byte after each line; a plain C string copy
    // would stop at the first line.
    text->assign(item.data, static_cast<std::size_t>(item.length));
    return NotesRead::Found;
}

NotesRead ReadNotesForPrint(std::uint32_t periodId, std::uint16_t ctapNo, std::string* text) {
    text->clear();
    NotesFile file(true);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return NotesRead::Failed;
    PutKey(fcb->key, periodId, ctapNo);
    // No record is no notes; any other failure of the read is reported and leaves no notes either.
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsKeyNotFound) return NotesRead::Missing;
    if (status != kBsOk) {
        _exbt_error(status, fcb, 0, kSource, __LINE__);
        return NotesRead::Failed;
    }
    // The smaller of the two lengths keeps the walk both inside what was read and inside the
    // buffer.
    const std::size_t filled = std::min<std::size_t>(fcb->data_length, fcb->record_length);
    std::size_t length = 0;
    const char* found = FindNotesText(fcb->rec, filled, kKeyLength, &length);
    if (found == nullptr || length == 0) return NotesRead::Missing;
    text->assign(found, length);
    return NotesRead::Found;
}

const char* FindNotesText(const char* record, std::size_t filled, std::size_t keyLength, std::size_t* length) {
    *length = 0;
    if (record == nullptr || filled <= keyLength) return nullptr;
    // The data area after the key: entries {u16 id (0xFFFF: a u32 id follows), u16 length, bytes}, ended by a zero
    // word. Every step is bounded by the bytes the read filled.
    const char* p = record + keyLength;
    const char* const end = record + filled;
    // Four bytes are the shortest entry header; fewer left over cannot hold an entry.
    while (end - p >= 4) {
        std::uint16_t word = 0;
        std::memcpy(&word, p, sizeof word);
        if (word == 0) return nullptr;
        // The long header is 2 + 4 + 2 bytes and the short one 2 + 2, so in both the length is the
        // last two bytes, at header - 2.
        const std::size_t header = word == 0xFFFF ? 8 : 4;
        if (static_cast<std::size_t>(end - p) < header) return nullptr;
        std::uint32_t id = word;
        if (word == 0xFFFF) std::memcpy(&id, p + 2, sizeof id);
        std::uint16_t stored = 0;
        std::memcpy(&stored, p + header - 2, sizeof stored);
        const char* data = p + header;
        const auto available = static_cast<std::size_t>(end - data);
        if (id == kTextItem) {
            // A length running past the record is cut to it. Zero bytes after the record's last stored byte are
            // the store's fill, not text: a text with any line in it ends after its last line's NUL.
            std::size_t n = std::min<std::size_t>(stored, available);
            // The last byte that is not zero within the item. It stays 0 for an empty text stored
            // as one zero byte, which skips the trimming and keeps its length of 1.
            std::size_t last = n;
            while (last > 0 && data[last - 1] == '\0') --last;
            if (last > 0) {
                std::size_t stored_end = available;
                while (stored_end > 0 && data[stored_end - 1] == '\0') --stored_end;
                // With "AB", a stored length of 8 and only zeros to the end of the record, last
                // and stored_end are both 2, so n falls from 8 to 3: the two letters and the
                // line's zero. When another entry follows, stored_end lies beyond the item and n
                // stays 8.
                if (n > stored_end + 1) n = std::min(n, last + 1);
            }
            *length = n;
            return data;
        }
        // Another item that claims more than is left gives no place to go on from, so the walk
        // ends without a text.
        if (stored > available) return nullptr;
        p = data + stored;
    }
    return nullptr;
}

bool FindNotesToBringForward(std::uint32_t periodId, std::uint16_t ctapNo, std::int32_t earlierPeriod,
                             std::uint32_t* fromPeriod, std::uint16_t* fromCtap) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    // The first CTAP has no earlier one in its period. For CTAP 3 the read below 3 gives CTAP 2 if
    // it has notes, else CTAP 1, else a record IsNoteOf turns down.
    if (ctapNo > 1) {
        PutKey(fcb->key, periodId, ctapNo);
        if (_bt(kBtGetLess, fcb, 0, kSource, __LINE__, 0) == kBsOk && IsNoteOf(fcb->rec, periodId)) {
            *fromPeriod = periodId;
            *fromCtap = le::Take<std::uint16_t>(fcb->rec, 8);
            return true;
        }
    }
    // Tested while still signed; a negative period would become a large valid-looking number in
    // the cast.
    if (earlierPeriod <= 0) return false;
    const auto q = static_cast<std::uint32_t>(earlierPeriod);
    // Starting at CTAP 2 and going down prefers the second CTAP's notes to the first's.
    PutKey(fcb->key, q, 2);
    if (_bt(kBtGetLessEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk && IsNoteOf(fcb->rec, q)) {
        *fromPeriod = q;
        *fromCtap = le::Take<std::uint16_t>(fcb->rec, 8);
        return true;
    }
    return false;
}

bool WriteNotes(std::uint32_t periodId, std::uint16_t ctapNo, const std::string& text, bool exists) {
    // An item of length 0 would be taken by ReadNotes for a record without text and deleted, so an
    // empty text keeps one byte.
    const std::string stored = text.empty() ? std::string(1, '\0') : text;
    if (stored.size() > kNotesTextCapacity) return false;
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutKey(fcb->key, periodId, ctapNo);
    // An update needs the record to be current, so it is read first; when that read fails the
    // store becomes an insert. The read fills the record buffer, so the new record is built only
    // after it.
    if (exists && _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) exists = false;
    std::memset(fcb->rec, 0, fcb->record_length);
    PutKey(fcb->rec, periodId, ctapNo);
    le::Put<std::uint16_t>(fcb->rec, kKeyLength, kTextItem);
    le::Put<std::uint16_t>(fcb->rec, kKeyLength + 2, static_cast<std::uint16_t>(stored.size()));
    std::memcpy(fcb->rec + kKeyLength + 4, stored.data(), stored.size());
    // The last 2 counts the zero word that ends the data area, already there from the clearing. A
    // text of 3 bytes gives 10 + 4 + 3 + 2 = 19; the longest allowed fills the 16010 bytes.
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
    // Nothing to delete is the result the caller wants, so it counts as success.
    if (status == kBsKeyNotFound) return true;
    if (status != kBsOk) return false;
    return _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) == kBsOk;
}

// With notes for CTAPs 1 and 3 and a maxCtap of 2, the read gives CTAP 1. The output is set only
// on success.
bool FindLastNotes(std::uint32_t periodId, std::uint16_t maxCtap, std::uint16_t* ctapNo) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutKey(fcb->key, periodId, maxCtap);
    if (_bt(kBtGetLessEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk || !IsNoteOf(fcb->rec, periodId)) return false;
    *ctapNo = le::Take<std::uint16_t>(fcb->rec, 8);
    return true;
}

bool CopyNotes(std::uint32_t fromPeriod, std::uint16_t ctapNo, std::uint32_t toPeriod) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    PutKey(fcb->key, fromPeriod, ctapNo);
    // Missing source notes are a failure here, so a caller should know they exist, as
    // FindLastNotes tells.
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 1) != kBsOk) return false;
    // Taken out of the buffer because the look-up of the target may read another note over it.
    const std::vector<char> note(fcb->rec, fcb->rec + fcb->data_length);
    PutKey(fcb->key, toPeriod, ctapNo);
    const int found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    // Any status besides found and not found stops the copy before the target is touched.
    if (found != kBsOk && found != kBsKeyNotFound) return false;
    std::memset(fcb->rec, 0, fcb->record_length);
    std::memcpy(fcb->rec, note.data(), note.size());
    // Only the key inside the record changes; the text and any other items go over byte for byte.
    PutKey(fcb->rec, toPeriod, ctapNo);
    fcb->data_length = static_cast<std::uint16_t>(note.size());
    PutKey(fcb->key, toPeriod, ctapNo);
    return recordstore::UpdateOrInsertBuffer(fcb, kKeyLength, kSource, __LINE__) == kBsOk;
}

bool DeleteNotesExcept(std::uint32_t periodId, std::uint16_t keep) {
    NotesFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    bool ok = true;
    PutKey(fcb->key, periodId, 0);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && IsNoteOf(fcb->rec, periodId)) {
        char key[kKeyLength];
        // The key is saved before the delete and the walk resumes from its value, so it does not
        // depend on a record that may be gone.
        std::memcpy(key, fcb->rec, sizeof key);
        // A refused delete is remembered, but the remaining notes are still tried.
        if (le::Take<std::uint16_t>(key, 8) != keep && _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) != kBsOk)
            ok = false;
        std::memcpy(fcb->key, key, sizeof key);
        status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0);
    }
    return ok;
}

std::string NotesTextForScreen(const std::string& stored) {
    std::string shown;
    std::size_t start = 0;
    while (start < stored.size()) {
        const std::size_t nul = stored.find('\0', start);
        const std::size_t end = nul == std::string::npos ? stored.size() : nul;
        // Tests the position, not whether anything is shown yet, so a blank first line survives.
        // "A", zero, "B", zero becomes two lines with no break after the last.
        if (start > 0) shown += "\r\n";
        shown.append(stored, start, end - start);
        start = end + 1;
    }
    return shown;
}

// Undoes NotesTextForScreen: "A", CR, LF, "B" becomes "A", zero, "B", zero. The last line gets its
// zero even without a line feed.
std::string NotesTextFromScreen(const std::string& shown) {
    std::string stored;
    for (char c : shown) {
        if (c == '\r') continue;
        stored += c == '\n' ? '\0' : c;
    }
    stored += '\0';
    return stored;
}
