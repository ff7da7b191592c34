#include "bustax/clientindex.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "recordstore/recordrules.h"

namespace clientindex {

namespace {

constexpr const char* kSource = "clientindex";
constexpr std::size_t kNumberAt = 12;
constexpr std::size_t kStatus20At = 20;
constexpr std::size_t kStatus24At = 24;

std::uint32_t Word(const char* at) {
    std::uint32_t w = 0;
    std::memcpy(&w, at, 4);
    return w;
}

// The visible id last seen for each client number in this process, so that a number's id is found again by one
// keyed read of its id. An id kept here is only a guess until the index confirms it: another process may have
// renumbered or removed the client since.
// The walks of the index go on from where the last one stopped (`walked_to`, the last id read), so that looking
// up every client's id, one after another in the index's order, walks the index once.
struct KnownIds {
    std::mutex mutex;
    std::map<std::uint32_t, std::string> ids;
    std::string walked_to;
};
KnownIds& Known() {
    static KnownIds known;
    return known;
}

void Remember(const Entry& e, bool replace) {
    if (e.number == 0 || e.id.empty()) return;
    KnownIds& k = Known();
    std::lock_guard lock(k.mutex);
    if (replace)
        k.ids[e.number] = e.id;
    else
        k.ids.emplace(e.number, e.id);
}

std::string RememberedId(std::uint32_t number) {
    KnownIds& k = Known();
    std::lock_guard lock(k.mutex);
    const auto it = k.ids.find(number);
    return it == k.ids.end() ? std::string() : it->second;
}

std::string WalkedTo() {
    KnownIds& k = Known();
    std::lock_guard lock(k.mutex);
    return k.walked_to;
}

void NoteWalkedTo(const std::string& id) {
    KnownIds& k = Known();
    std::lock_guard lock(k.mutex);
    k.walked_to = id;
}

void Forget(std::uint32_t number) {
    KnownIds& k = Known();
    std::lock_guard lock(k.mutex);
    k.ids.erase(number);
}

// The entry of a visible id read by its key from an open index.
bool FindOpen(KQ_FCB* fcb, const std::string& id, Entry* out) {
    SetKey(fcb, id);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return false;
    *out = Decode(fcb->rec);
    return true;
}


}  // namespace

int RecordLength() { return recordstore::KnownRecordLength(kFileName); }

int KeyLength() { return recordstore::KnownKeyLength(kFileName); }

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    return recordstore::OpenKnownFile(fcb, GetDBPath(), kFileName, owner, mode, source, line, report);
}

Entry Decode(const char* record) {
    Entry e;
    e.id.assign(record, strnlen(record, kMaxIdLength));
    e.number = Word(record + kNumberAt);
    e.status20 = Word(record + kStatus20At);
    e.status24 = Word(record + kStatus24At);
    return e;
}

void Encode(const Entry& entry, char* record, std::size_t length) {
    std::memset(record, 0, length);
    std::memcpy(record, entry.id.data(), std::min(entry.id.size(), kMaxIdLength));
    std::memcpy(record + kNumberAt, &entry.number, 4);
    std::memcpy(record + kStatus20At, &entry.status20, 4);
    std::memcpy(record + kStatus24At, &entry.status24, 4);
}

void SetKey(KQ_FCB* fcb, const std::string& id) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, id.data(), std::min({id.size(), kMaxIdLength, static_cast<std::size_t>(fcb->key_length)}));
}

std::vector<Entry> ReadAll(int* status) {
    std::vector<Entry> entries;
    KQ_FCB* fcb = nullptr;
    int st = Open(&fcb, kBtModeReadOnly, kSource, __LINE__);
    if (st == kBsOk) {
        for (st = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0); st == kBsOk;
             st = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
            entries.push_back(Decode(fcb->rec));
            Remember(entries.back(), false);
        }
        if (st == kBsEndOfFile) st = kBsOk;
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    if (status != nullptr) *status = st;
    return entries;
}

bool Find(const std::string& id, Entry* out) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return false;
    const bool found = FindOpen(fcb, id, out);
    _btclose(&fcb, kSource, __LINE__, 0);
    if (found) Remember(*out, true);
    return found;
}

std::vector<Entry> FindAnyCase(const std::string& id, int* status) {
    std::vector<Entry> found;
    if (status != nullptr) *status = kBsOk;
    if (id.empty() || id.size() > kMaxIdLength) return found;
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeReadOnly, kSource, __LINE__);
    if (opened != kBsOk) {
        if (status != nullptr && opened != kBsFileNotFound) *status = opened;
        return found;
    }
    int failed = kBsOk;
    // Whether some id of the index begins with `prefix` (the first id at or above it does, if any).
    const auto begun = [&](const std::string& prefix) {
        SetKey(fcb, prefix);
        const int st = _bt(kBtGetGreaterEqual + kBtKeyOnly, fcb, 0, kSource, __LINE__, 0);
        if (st != kBsOk && st != kBsKeyNotFound && st != kBsEndOfFile && failed == kBsOk) failed = st;
        return st == kBsOk && std::memcmp(fcb->key, prefix.data(), prefix.size()) == 0;
    };
    std::vector<std::string> spellings{std::string()};
    for (const char c : id) {
        const unsigned char u = static_cast<unsigned char>(c);
        std::string cases(1, static_cast<char>(std::toupper(u)));
        if (std::tolower(u) != std::toupper(u)) cases += static_cast<char>(std::tolower(u));
        std::vector<std::string> longer;
        for (const std::string& s : spellings)
            for (const char k : cases)
                if (begun(s + k)) longer.push_back(s + k);
        spellings.swap(longer);
        if (spellings.empty()) break;
    }
    std::sort(spellings.begin(), spellings.end());
    for (const std::string& s : spellings) {
        Entry e;
        if (FindOpen(fcb, s, &e)) {
            found.push_back(e);
            Remember(e, true);
        }
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    if (status != nullptr) *status = failed;
    return found;
}

std::string VisibleIdOf(std::uint32_t number, const std::string& hint) {
    if (number == 0) return {};
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return {};
    std::string id;
    // The id this process last saw for the number, else the caller's guess, confirmed by its key; else a walk of the
    // index, which also remembers every other client's id for the calls after it.
    if (const std::string known = RememberedId(number); !known.empty()) {
        Entry e;
        if (FindOpen(fcb, known, &e) && e.number == number)
            id = e.id;
        else
            Forget(number);
    }
    if (Entry e; id.empty() && !hint.empty() && hint.size() <= kMaxIdLength && FindOpen(fcb, hint, &e) &&
                 e.number == number) {
        id = e.id;
        Remember(e, true);
    }
    // The walk goes on after the id the last one stopped at, to the end; then, when the number was not there, from
    // the start up to that id (the entries before it, met already, may have changed since).
    const std::string resume = id.empty() ? WalkedTo() : std::string();
    const auto walk = [&](int st, const std::string& until) {
        for (; st == kBsOk; st = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
            const Entry e = Decode(fcb->rec);
            Remember(e, false);
            NoteWalkedTo(e.id);
            if (e.number == number) {
                id = e.id;
                return;
            }
            if (!until.empty() && e.id == until) return;
        }
    };
    if (id.empty() && !resume.empty()) {
        SetKey(fcb, resume);
        walk(_bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0), std::string());
    }
    if (id.empty()) walk(_bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0), resume);
    _btclose(&fcb, kSource, __LINE__, 0);
    return id;
}

int Write(const Entry& entry) {
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeNormal, kSource, __LINE__);
    if (opened != kBsOk) return opened;
    SetKey(fcb, entry.id);
    const int status = recordstore::UpdateOrInsert(
        fcb, [&](char* record, bool) { Encode(entry, record, static_cast<std::size_t>(fcb->record_length)); },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    if (status == kBsOk) Remember(entry, true);
    return status;
}

int Remove(const std::string& id, std::uint32_t number) {
    if (id.empty() || id.size() > kMaxIdLength) return kBsOk;
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, kBtModeNormal, kSource, __LINE__);
    if (opened == kBsFileNotFound) return kBsOk;
    if (opened != kBsOk) return opened;
    SetKey(fcb, id);
    int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) {
        status = Decode(fcb->rec).number == number ? _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) : kBsOk;
    } else if (status == kBsKeyNotFound) {
        status = kBsOk;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    if (status == kBsOk) Forget(number);
    return status;
}

}  // namespace clientindex
