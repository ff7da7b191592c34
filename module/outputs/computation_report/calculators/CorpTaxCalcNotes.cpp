#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"

#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "records/client/ClientRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"

namespace {

constexpr const char* kSource = "CorpTaxCalcNotes";
constexpr const char* kNotesFile = "dvar1205.kql";
constexpr std::uint32_t kNotesTextItem = 10;

template <class T>
void PutKey(char* key, std::size_t offset, T value) {
    std::memcpy(key + offset, &value, sizeof value);
}

}  // namespace

const char* FindNotesText(const char* record, std::size_t filled, std::size_t keyLength, std::size_t* length) {
    *length = 0;
    if (record == nullptr || filled <= keyLength) return nullptr;
    // The data area after the key: entries {u16 id (0xFFFF: a u32 id follows), u16 length, bytes}, ended by a zero
    // word. Every step is bounded by the bytes the read filled.
    const char* p = record + keyLength;
    const char* const end = record + filled;
    while (end - p >= 4) {
        std::uint16_t word = 0;
        std::memcpy(&word, p, sizeof word);
        if (word == 0) return nullptr;
        const std::size_t header = word == 0xFFFF ? 8 : 4;
        if (static_cast<std::size_t>(end - p) < header) return nullptr;
        std::uint32_t id = word;
        if (word == 0xFFFF) std::memcpy(&id, p + 2, sizeof id);
        std::uint16_t stored = 0;
        std::memcpy(&stored, p + header - 2, sizeof stored);
        const char* data = p + header;
        const auto available = static_cast<std::size_t>(end - data);
        if (id == kNotesTextItem) {
            // A length running past the record is cut to it. Zero bytes after the record's last stored byte are
            // the store's fill, not text: a text with any line in it ends after its last line's NUL.
            std::size_t n = std::min<std::size_t>(stored, available);
            std::size_t last = n;
            while (last > 0 && data[last - 1] == '\0') --last;
            if (last > 0) {
                std::size_t stored_end = available;
                while (stored_end > 0 && data[stored_end - 1] == '\0') --stored_end;
                if (n > stored_end + 1) n = std::min(n, last + 1);
            }
            *length = n;
            return data;
        }
        if (stored > available) return nullptr;
        p = data + stored;
    }
    return nullptr;
}

std::vector<std::string> SplitNotesText(const char* text, std::size_t length) {
    std::vector<std::string> out;
    if (text == nullptr) return out;
    std::size_t i = 0;
    while (i < length) {
        if (text[i] == '\0') {
            out.emplace_back("\r\n");
            ++i;
            continue;
        }
        const void* nul = std::memchr(text + i, '\0', length - i);
        const std::size_t end = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
        out.emplace_back(text + i, end - i);
        i = end + 1;
    }
    return out;
}

void CorpTaxCalcNotes::Calculate() {
    has_notes = 0;
    lines.clear();
    if (client_record == nullptr) return;
    const recordstore::KnownFile* known = recordstore::FindKnownFile(kNotesFile);
    if (known == nullptr) return;
    const int keyLength = 10;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, known->spec.record_length, keyLength, GetDBPath(), kNotesFile, owner, kBtModeReadOnly,
                kSource, __LINE__, 0) != kBsOk ||
        fcb == nullptr)
        return;
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey<std::uint16_t>(fcb->key, 0, 2);
    PutKey<std::uint16_t>(fcb->key, 2, 1);
    PutKey<std::uint32_t>(fcb->key, 4, client_record->period_id);
    PutKey<std::uint16_t>(fcb->key, 8, static_cast<std::uint16_t>(g_CurrentCTAPData.ctap_no & 0xFFFFu));
    // No record is no notes; any other failure of the read is reported and leaves no notes either.
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status != kBsOk && status != kBsKeyNotFound) _exbt_error(status, fcb, 0, kSource, __LINE__);
    if (status == kBsOk) {
        const std::size_t filled = std::min<std::size_t>(fcb->data_length, fcb->record_length);
        std::size_t length = 0;
        if (const char* text = FindNotesText(fcb->rec, filled, keyLength, &length); text != nullptr && length > 0) {
            lines = SplitNotesText(text, length);
            has_notes = 1;
        }
    }
    static_cast<void>(_btclose(&fcb, kSource, __LINE__, 0));  // read only: closing loses nothing
}
