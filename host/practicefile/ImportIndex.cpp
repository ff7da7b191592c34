/*
 * Keeps a keyed look-up file of charts' posting codes and clients' tax references, and answers
 * from it which codes are held or free and which references are shared. ChartsInStep runs before
 * the import writes and Update after, since Update reads the new codes and references back from
 * the folder's own files. Marker records say that a chart, or the references, were indexed whole;
 * without a fitting marker ChartCodes reads the posting-code file and Update indexes that chart
 * again. ChartCodes writes nothing: codes released and taken stay in memory, laid over what it
 * loaded.
 */
#include "practicefile/ImportIndex.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingCodes.h"
#include "practicefile/ImportPlan.h"
#include "practicefile/RecordFiles.h"
#include "recordstore/btrieve.h"
#include "taxdata/ClientDetails.h"

namespace host::practicefile::importindex {

namespace {

constexpr int kRecordLength = 48;
// One byte of kind, 16 of text and 4 of client number make 21, in either key's order.
constexpr int kKeyLength = 21;
constexpr std::size_t kTextAt = 1, kTextLength = 16, kClientAt = 17, kIdAt = 21, kIdLength = 12;
// These overlap the id, which also starts at 21: what the bytes from there on mean depends on the
// record's kind, so the kind has to be tested before they are read.
constexpr std::size_t kCountAt = 21, kDigitsAt = 25, kLastAt = 29;
constexpr std::uint8_t kChartWhole = 0, kCode = 1, kReference = 2, kReferencesWhole = 3;
// 46656 positions, from 0 for "000" to 46655 for "ZZZ".
constexpr std::uint32_t kCodePositions = 36 * 36 * 36;

// Both keys lead with the kind, so a walk over one kind is a single run of neighbours. Key 0 then
// finds the clients of a text in client order, and key 1 finds the texts of a client. Changing a
// segment here means changing SetKey0 or SetKey1 with it, because they lay out the key buffer by
// hand.
FileSpec Spec() {
    FileSpec spec;
    spec.record_length = kRecordLength;
    spec.key_count = 2;
    const KeySegment kind{0, 1, KeyType::Unsigned}, text{kTextAt, kTextLength, KeyType::Bytes},
        client{kClientAt, 4, KeyType::Unsigned};
    spec.keys[0].segment_count = 3;
    spec.keys[0].segments[0] = kind;
    spec.keys[0].segments[1] = text;
    spec.keys[0].segments[2] = client;
    spec.keys[1].segment_count = 3;
    spec.keys[1].segments[0] = kind;
    spec.keys[1].segments[1] = client;
    spec.keys[1].segments[2] = text;
    return spec;
}

int OpenIndex(KQ_FCB** fcb, int mode) {
    return _btopen(fcb, 0, 0, kRecordLength, kKeyLength, GetDBPath(), kFileName, owner, mode, kSource, __LINE__, 0);
}

// The cast to unsigned char is needed because toupper is undefined for a negative char value.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return text;
}

// The 16 bytes of a record's text: a chart (4 bytes) and a code (4 bytes), or a reference's digits.
std::string ChartText(const std::string& chart, const std::string& code = std::string()) {
    // Starting from NULs gives the fixed padding that the key comparisons rely on. Chart "AB" with
    // code "045" becomes AB, two NULs, 045 and nine NULs; without a code the text sorts before the
    // chart's coded texts, which makes it the start of a walk over the chart.
    std::string text(kTextLength, '\0');
    std::memcpy(text.data(), chart.data(), std::min<std::size_t>(chart.size(), 4));
    std::memcpy(text.data() + 4, code.data(), std::min<std::size_t>(code.size(), 4));
    return text;
}
std::string PlainText(const std::string& value) {
    std::string text(kTextLength, '\0');
    std::memcpy(text.data(), value.data(), std::min(value.size(), kTextLength));
    return text;
}

std::uint8_t KindOf(const char* rec) { return static_cast<std::uint8_t>(rec[0]); }
std::string TextOf(const char* rec) { return std::string(rec + kTextAt, kTextLength); }
std::uint32_t ClientOf(const char* rec) { return Word(rec + kClientAt); }
bool SameChart(const char* rec, const std::string& text) { return std::memcmp(rec + kTextAt, text.data(), 4) == 0; }
// A code of four bytes fills its place with no NUL after it, so the length has to be bounded by
// strnlen.
std::string CodeOf(const char* rec) { return std::string(rec + kTextAt + 4, strnlen(rec + kTextAt + 4, 4)); }

// `text` must have all 16 bytes, as ChartText and PlainText return it, because that many are
// copied whatever its size. Client 0 gives the lowest key of a text, the place from which a
// greater-or-equal get finds its first holder.
void SetKey0(KQ_FCB* fcb, std::uint8_t kind, const std::string& text, std::uint32_t client) {
    std::memset(fcb->key, 0, fcb->key_length);
    fcb->key[0] = static_cast<char>(kind);
    std::memcpy(fcb->key + 1, text.data(), kTextLength);
    std::memcpy(fcb->key + 1 + kTextLength, &client, 4);
}
// The text segment is left zero, so a greater-or-equal get lands on the client's first record of
// the kind.
void SetKey1(KQ_FCB* fcb, std::uint8_t kind, std::uint32_t client) {
    std::memset(fcb->key, 0, fcb->key_length);
    fcb->key[0] = static_cast<char>(kind);
    std::memcpy(fcb->key + 1, &client, 4);
}

// Clears the whole record first, so the fields of its kind must be put in after this call, and no
// bytes of the record read before can stay behind.
void Fill(KQ_FCB* fcb, std::uint8_t kind, const std::string& text, std::uint32_t client) {
    std::memset(fcb->rec, 0, fcb->record_length);
    fcb->rec[0] = static_cast<char>(kind);
    std::memcpy(fcb->rec + kTextAt, text.data(), kTextLength);
    std::memcpy(fcb->rec + kClientAt, &client, 4);
    fcb->data_length = fcb->record_length;
}
void PutWord(KQ_FCB* fcb, std::size_t at, std::uint32_t value) { std::memcpy(fcb->rec + at, &value, 4); }

bool AllDigits(const std::string& code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The place of a code among the three-character codes of digits and capital letters; -1 for any other code.
long Position(const std::string& code) {
    if (code.size() != 3) return -1;
    long at = 0;
    for (const char c : code) {
        // Digits give 0 to 9 and capitals 10 to 35, so a lower-case letter makes the code count as
        // having no position. "0AZ" works out as 0, then 10, then 10 * 36 + 35 = 395.
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
        if (v < 0) return -1;
        at = at * 36 + v;
    }
    return at;
}

// The posting code of position `at` when it holds a letter; empty for a code of digits only.
std::string LetteredCode(std::uint32_t at) {
    const char* const kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code(3, '0');
    bool letter = false;
    // Takes the base-36 digits from the right: position 396 gives 0, then 11, then 0, which is
    // "0B0". Position 36 gives "010", which has no letter and so returns empty; the first position
    // with a letter is 10, "00A".
    for (int i = 2; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = kDigits[at % 36];
        letter = letter || at % 36 >= 10;
        at /= 36;
    }
    return letter ? code : std::string();
}

struct Marker {
    std::uint32_t count = 0, digits = 0, last = 0;
};

// The chart's marker when the index holds the chart whole and its posting-code file's greatest client is still the
// one indexed. Reading fails over to the posting-code file in every other case.
bool InStep(KQ_FCB* index, const std::string& chart, Marker* marker) {
    SetKey0(index, kChartWhole, ChartText(chart), 0);
    if (_bt(kBtGetEqual, index, 0, kSource, __LINE__, 0) != kBsOk) return false;
    // The marker is filled before the check against the posting-code file, so its figures mean
    // something to a caller only when the result is true.
    marker->count = Word(index->rec + kCountAt);
    marker->digits = Word(index->rec + kDigitsAt);
    marker->last = Word(index->rec + kLastAt);
    std::uint32_t client = 0;
    std::string code;
    int status = kBsOk;
    const bool any = postingcodes::Last(chart, &client, &code, &status);
    if (status != kBsOk) return false;
    // The mark is the greatest client plus one, so that 0 can stand for an empty file. With
    // greatest client 41 the marker holds 42; once client 42 is added the file gives 43 and the
    // chart is out of step.
    return marker->last == (any ? client + 1 : 0);
}

// The first client holding `text` (a chart and code) from the index, 0 when none; with `skip` those it leaves out.
template <class Skip>
std::uint32_t FirstHolder(KQ_FCB* index, const std::string& text, Skip skip) {
    // Client is the last segment of key 0, so the holders come in ascending number and the first
    // one not skipped is the lowest. The walk ends at the first record of another text or kind.
    SetKey0(index, kCode, text, 0);
    for (int st = _bt(kBtGetGreaterEqual, index, 0, kSource, __LINE__, 0);
         st == kBsOk && KindOf(index->rec) == kCode && TextOf(index->rec) == text;
         st = _bt(kBtGetNext, index, 0, kSource, __LINE__, 0))
        if (!skip(ClientOf(index->rec))) return ClientOf(index->rec);
    return 0;
}

int Insert(KQ_FCB* index, std::uint8_t kind, const std::string& text, std::uint32_t client,
           const std::string& id = std::string()) {
    Fill(index, kind, text, client);
    // At most 11 bytes of the id are copied; the twelfth stays the NUL that Fill wrote.
    std::memcpy(index->rec + kIdAt, id.data(), std::min(id.size(), kIdLength - 1));
    return _bt(kBtInsert, index, 0, kSource, __LINE__, 1);
}

int DeleteKey0(KQ_FCB* index, std::uint8_t kind, const std::string& text, std::uint32_t client) {
    SetKey0(index, kind, text, client);
    const int st = _bt(kBtGetEqual, index, 0, kSource, __LINE__, 0);
    // A record already absent counts as deleted, so a caller need not know whether it was there.
    // The get is also what makes the record current for the delete after it.
    if (st == kBsKeyNotFound) return kBsOk;
    return st == kBsOk ? _bt(kBtDelete, index, 0, kSource, __LINE__, 1) : st;
}

// The records of `kind` a client has (key 1), as their texts.
std::vector<std::string> TextsOfClient(KQ_FCB* index, std::uint8_t kind, std::uint32_t client, int* status) {
    // The texts are gathered before anything is changed, because callers delete records through
    // the same handle, which would disturb a walk still under way.
    std::vector<std::string> texts;
    SetKey1(index, kind, client);
    int st = _bt(kBtGetGreaterEqual, index, 1, kSource, __LINE__, 0);
    for (; st == kBsOk && KindOf(index->rec) == kind && ClientOf(index->rec) == client;
         st = _bt(kBtGetNext, index, 1, kSource, __LINE__, 0))
        texts.push_back(TextOf(index->rec));
    *status = st == kBsOk || st == kBsEndOfFile || st == kBsKeyNotFound ? kBsOk : st;
    return texts;
}

int WriteMarker(KQ_FCB* index, const std::string& chart, const Marker& m) {
    // The old marker has the same key as the new one, so it must go before the insert.
    int st = DeleteKey0(index, kChartWhole, ChartText(chart), 0);
    if (st != kBsOk) return st;
    Fill(index, kChartWhole, ChartText(chart), 0);
    PutWord(index, kCountAt, m.count);
    PutWord(index, kDigitsAt, m.digits);
    PutWord(index, kLastAt, m.last);
    return _bt(kBtInsert, index, 0, kSource, __LINE__, 1);
}

std::uint32_t LastMark(const std::string& chart, int* status) {
    std::uint32_t client = 0;
    std::string code;
    return postingcodes::Last(chart, &client, &code, status) ? client + 1 : 0;
}

// The chart indexed again from its posting-code file: its records and marker replaced.
int IndexChart(KQ_FCB* index, const std::string& chart) {
    // The marker goes first and is written again last, so a chart whose indexing stops halfway has
    // no marker and is not taken as whole. A failure here is passed through `walk` and returned
    // below.
    int st = DeleteKey0(index, kChartWhole, ChartText(chart), 0);
    const std::string prefix = ChartText(chart);
    SetKey0(index, kCode, prefix, 0);
    int walk = st == kBsOk ? _bt(kBtGetGreaterEqual, index, 0, kSource, __LINE__, 0) : st;
    while (walk == kBsOk && KindOf(index->rec) == kCode && SameChart(index->rec, prefix)) {
        if ((st = _bt(kBtDelete, index, 0, kSource, __LINE__, 1)) != kBsOk) return st;
        walk = _bt(kBtGetNext, index, 0, kSource, __LINE__, 0);
    }
    // kBsOk here means the walk stopped at another chart or kind; the end of the file or no key
    // found means there was nothing further to delete. Other statuses are failures.
    if (walk != kBsOk && walk != kBsEndOfFile && walk != kBsKeyNotFound) return walk;
    std::set<std::string> distinct;
    for (const auto& [client, code] : postingcodes::ReadAll(chart)) {
        // Two clients with "ab1" and "AB1" count as one distinct code, though each gets a record
        // of its own.
        const std::string upper = Upper(code);
        distinct.insert(upper);
        if ((st = Insert(index, kCode, ChartText(chart, upper), client)) != kBsOk) return st;
    }
    Marker m;
    m.count = static_cast<std::uint32_t>(distinct.size());
    m.digits = static_cast<std::uint32_t>(std::count_if(distinct.begin(), distinct.end(), AllDigits));
    st = kBsOk;
    m.last = LastMark(chart, &st);
    return st == kBsOk ? WriteMarker(index, chart, m) : st;
}

// The plan's clients of a chart in step: their records replaced by what the posting-code file holds now.
int UpdateChart(KQ_FCB* index, const std::string& chart, const std::vector<std::uint32_t>& clients) {
    Marker m;
    SetKey0(index, kChartWhole, ChartText(chart), 0);
    int st = _bt(kBtGetEqual, index, 0, kSource, __LINE__, 0);
    // With no marker there are no counts to adjust, so the chart is indexed whole instead.
    if (st != kBsOk) return IndexChart(index, chart);
    m.count = Word(index->rec + kCountAt);
    m.digits = Word(index->rec + kDigitsAt);
    KQ_FCB* codes = nullptr;
    st = postingcodes::Open(&codes, chart, kBtModeReadOnly, kSource, __LINE__);
    if (st != kBsOk) return st;
    const auto none = [](std::uint32_t) { return false; };
    for (const std::uint32_t client : clients) {
        std::vector<std::string> had = TextsOfClient(index, kCode, client, &st);
        for (const std::string& text : had) {
            // Key 1 orders by client before text, so the list holds the client's codes on other
            // charts too; those are left alone.
            if (st != kBsOk || std::memcmp(text.data(), ChartText(chart).data(), 4) != 0) continue;
            st = DeleteKey0(index, kCode, text, client);
            // Looked up after the delete: a code leaves the count only when no other client still
            // holds it. If client 7 moves from "045", held by nobody else, to a new "AB1", a count
            // of 120 goes to 119 and back to 120, while the digits count drops by one.
            if (st == kBsOk && FirstHolder(index, text, none) == 0) {
                --m.count;
                if (AllDigits(std::string(text.data() + 4, strnlen(text.data() + 4, 4)))) --m.digits;
            }
        }
        std::string code;
        if (st == kBsOk && postingcodes::Lookup(codes, client, &code)) {
            code = Upper(code);
            const std::string text = ChartText(chart, code);
            // This has to be asked before the insert, which would make the client itself a holder
            // and the code never look new. A client whose code is unchanged is taken off and put
            // back, leaving the counts as they were.
            if (FirstHolder(index, text, none) == 0) {
                ++m.count;
                if (AllDigits(code)) ++m.digits;
            }
            st = Insert(index, kCode, text, client);
        }
        if (st != kBsOk) break;
    }
    (void)_btclose(&codes, kSource, __LINE__, 0);
    if (st != kBsOk) return st;
    m.last = LastMark(chart, &st);
    return st == kBsOk ? WriteMarker(index, chart, m) : st;
}

// The reference digits a client's details give; empty when none.
std::string ReferenceOf(KQ_FCB* details, std::uint32_t client) {
    namespace clientdetails = taxdata::clientdetails;
    char reference[clientdetails::kTaxReference.width + 1] = {};
    const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kTaxReference, reference), {}};
    if (clientdetails::ReadFields(details, client, clientdetails::kTaxDetailsKind, rows, kSource, __LINE__) != kBsOk)
        return {};
    return ReferenceDigits(reference);
}

int ReplaceReferences(KQ_FCB* index, KQ_FCB* details, std::uint32_t client, const std::string& id) {
    int st = kBsOk;
    // The texts are read once, before the first delete, and `st` then holds the status of that
    // read; after a failure the remaining texts are passed over.
    for (const std::string& text : TextsOfClient(index, kReference, client, &st))
        if (st == kBsOk) st = DeleteKey0(index, kReference, text, client);
    if (st != kBsOk) return st;
    const std::string digits = ReferenceOf(details, client);
    // A client that now gives no reference simply loses its old record.
    return digits.empty() ? kBsOk : Insert(index, kReference, PlainText(digits), client, id);
}

// Every client's tax reference indexed, from a scan of the client index and the client details: once, in a folder
// whose references were never indexed whole (one made before this file, or whose first indexing was undone).
int IndexReferences(KQ_FCB* index, KQ_FCB* details) {
    int st = kBsOk;
    SetKey0(index, kReference, PlainText(std::string()), 0);
    int walk = _bt(kBtGetGreaterEqual, index, 0, kSource, __LINE__, 0);
    while (walk == kBsOk && KindOf(index->rec) == kReference) {
        if ((st = _bt(kBtDelete, index, 0, kSource, __LINE__, 1)) != kBsOk) return st;
        walk = _bt(kBtGetNext, index, 0, kSource, __LINE__, 0);
    }
    if (walk != kBsOk && walk != kBsEndOfFile && walk != kBsKeyNotFound) return walk;
    int read = kBsOk;
    for (const clientindex::Entry& e : clientindex::ReadAll(&read)) {
        const std::string digits = ReferenceOf(details, e.number);
        if (!digits.empty() && (st = Insert(index, kReference, PlainText(digits), e.number, e.id)) != kBsOk) return st;
    }
    if (read != kBsOk) return read;
    // Written last, after every insert and the scan's own status have been checked, so this marker
    // stands only over a complete set. Update calls this function only when the marker could not
    // be read.
    Fill(index, kReferencesWhole, PlainText(std::string()), 0);
    return _bt(kBtInsert, index, 0, kSource, __LINE__, 1);
}

}  // namespace

std::string ReferenceDigits(const char* reference) {
    std::string digits;
    for (const char* at = reference; *at != '\0'; ++at)
        if (*at >= '0' && *at <= '9') digits += *at;
    // With "123/1234567890" the thirteen digits are cut to "1234567890". Ten digits also leave
    // NULs at the end of the 16-byte text, which SharedWith needs to read it back as a C string.
    if (digits.size() > 10) digits = digits.substr(digits.size() - 10);
    return digits;
}

ChartCodes::~ChartCodes() {
    if (index_ != nullptr) (void)_btclose(&index_, kSource, __LINE__, 0);
    if (codes_ != nullptr) (void)_btclose(&codes_, kSource, __LINE__, 0);
}

int ChartCodes::Load(const std::string& chart) {
    chart_ = chart;
    const int opened = OpenIndex(&index_, kBtModeReadOnly);
    // A missing look-up file is no failure: the chart is then read whole from its posting-code
    // file.
    index_failed_ = opened != kBsOk && opened != kBsFileNotFound;
    if (index_failed_) return opened;
    Marker m;
    if (index_ != nullptr && InStep(index_, chart, &m) &&
        postingcodes::Open(&codes_, chart, kBtModeReadOnly, kSource, __LINE__) == kBsOk) {
        count_ = m.count;
        digits_ = m.digits;
        return kBsOk;
    }
    // indexed() tests index_, so the rest of the class depends on this close leaving the pointer
    // null; otherwise the maps filled below would not be used.
    if (index_ != nullptr) (void)_btclose(&index_, kSource, __LINE__, 0);
    if (codes_ != nullptr) (void)_btclose(&codes_, kSource, __LINE__, 0);
    // Every code of the chart, read once: as the client with the greatest number of a code shared holds it.
    held_ = ChartPostingCodes(chart);
    for (const auto& [number, code] : held_) used_[code] = number;
    return kBsOk;
}

bool ChartCodes::Held(std::uint32_t client, std::string* code) {
    if (!indexed()) {
        const auto it = held_.find(client);
        if (it == held_.end()) return false;
        *code = it->second;
        return true;
    }
    if (!postingcodes::Lookup(codes_, client, code)) return false;
    *code = Upper(*code);
    return true;
}

std::uint32_t ChartCodes::IndexedHolder(const std::string& code, bool skipReleased) {
    // The lambda leaves out clients whose hold on this code was released in the plan, although
    // their records are still in the index.
    return FirstHolder(index_, ChartText(chart_, code), [&](std::uint32_t client) {
        return skipReleased && released_.count({code, client}) != 0;
    });
}

std::uint32_t ChartCodes::Holder(const std::string& code) {
    if (!indexed()) {
        const auto it = used_.find(code);
        return it == used_.end() ? 0 : it->second;
    }
    // Codes taken in the plan are not in the index yet, so they are looked at first.
    if (const auto it = taken_.find(code); it != taken_.end()) return it->second;
    return IndexedHolder(code, true);
}

bool ChartCodes::Used(const std::string& code) { return Holder(code) != 0; }

void ChartCodes::Release(const std::string& code, std::uint32_t client) {
    if (!indexed()) {
        if (const auto it = used_.find(code); it != used_.end() && it->second == client) used_.erase(it);
        return;
    }
    if (const auto it = taken_.find(code); it != taken_.end() && it->second == client) taken_.erase(it);
    // Releasing the same pair twice must not count twice, and a code the index holds for nobody
    // was never in count_, so neither goes on to freed_.
    if (!released_.insert({code, client}).second || IndexedHolder(code, false) == 0) return;
    // If clients 5 and 9 share a code, releasing it for 5 still finds 9 and frees nothing;
    // releasing it for 9 finds no holder left and adds one to freed_.
    if (IndexedHolder(code, true) == 0) {
        ++freed_;
        if (AllDigits(code)) ++freedDigits_;
    }
}

void ChartCodes::Take(const std::string& code, std::uint32_t client) {
    if (!indexed())
        used_[code] = client;
    else
        taken_[code] = client;
}

std::size_t ChartCodes::Count() const { return indexed() ? count_ - freed_ : used_.size(); }

// There are 1000 codes of three digits, "000" to "999"; with 1000 held and one freed the answer is
// false. A chart read whole answers false whatever it holds, so false does not prove that such a
// code is free.
bool ChartCodes::DigitsTaken() const { return indexed() && digits_ - freedDigits_ >= 1000; }

std::string ChartCodes::FreeLettered(std::uint32_t* at) {
    if (indexed() && !searchedFromGreatest_) {
        // The search starts after the greatest code of the chart: the codes before it are held but for gaps.
        searchedFromGreatest_ = true;
        long greatest = -1;
        // "ZZZ" with the largest client number is an upper bound for three-character codes, so a
        // less-or-equal get lands on the chart's last one. The walk back passes over codes that
        // have no position, such as an empty one.
        SetKey0(index_, kCode, ChartText(chart_, "ZZZ"), 0xFFFFFFFFu);
        for (int st = _bt(kBtGetLessEqual, index_, 0, kSource, __LINE__, 0);
             st == kBsOk && KindOf(index_->rec) == kCode && SameChart(index_->rec, ChartText(chart_));
             st = _bt(kBtGetPrevious, index_, 0, kSource, __LINE__, 0))
            if ((greatest = Position(CodeOf(index_->rec))) >= 0) break;
        // Codes taken in the plan can lie beyond the greatest in the index. With "0AZ" (395) the
        // greatest of both, the search starts at 396, "0B0"; with none, greatest stays -1 and it
        // starts at 0 or wherever the caller already was.
        for (const auto& [code, client] : taken_) greatest = std::max(greatest, Position(code));
        *at = std::max<std::uint32_t>(*at, static_cast<std::uint32_t>(greatest + 1));
    }
    for (;;) {
        for (; *at < kCodePositions; ++*at) {
            const std::string candidate = LetteredCode(*at);
            if (!candidate.empty() && !Used(candidate)) return candidate;
        }
        // Past "ZZZ": the gaps before the greatest code are looked for, from the start, once.
        if (!indexed() || wrapped_) return {};
        // Set for the life of the object, so a later search that reaches the end again returns
        // empty instead of looping for ever.
        wrapped_ = true;
        *at = 0;
    }
}

std::map<std::string, bool> ChartsInStep(const std::vector<PlannedClient>& plan) {
    std::map<std::string, bool> inStep;
    KQ_FCB* index = nullptr;
    (void)OpenIndex(&index, kBtModeReadOnly);  // none: every chart is indexed afresh
    for (const PlannedClient& p : plan) {
        // Several clients of the plan can share a chart, and one answer for it is enough.
        if (inStep.count(p.spec->chart)) continue;
        Marker m;
        inStep[p.spec->chart] = index != nullptr && InStep(index, p.spec->chart, &m);
    }
    if (index != nullptr) (void)_btclose(&index, kSource, __LINE__, 0);
    return inStep;
}

// `inStep` must come from before the import's writes: a client added by the import raises the
// file's greatest number, and the marker would then look stale for a chart that only needs its
// planned clients updated. A chart absent from the map is indexed whole.
int Update(const std::vector<PlannedClient>& plan, const std::map<std::string, bool>& inStep) {
    if (plan.empty()) return kBsOk;
    // Made when the folder lacks it; a file already there is the usual case, not an error to log (any other status
    // goes back to the import, which says it).
    int st = _btcreate(GetDBPath(), kFileName, Spec(), owner, false, kSource, __LINE__, 0);
    if (st != kBsOk && st != kBsFileAlreadyExists) return st;
    KQ_FCB* index = nullptr;
    if ((st = OpenIndex(&index, kBtModeNormal)) != kBsOk) return st;
    std::map<std::string, std::vector<std::uint32_t>> byChart;
    for (const PlannedClient& p : plan) byChart[p.spec->chart].push_back(p.number);
    for (auto it = byChart.begin(); it != byChart.end() && st == kBsOk; ++it) {
        const auto step = inStep.find(it->first);
        st = step != inStep.end() && step->second ? UpdateChart(index, it->first, it->second)
                                                  : IndexChart(index, it->first);
    }
    if (st == kBsOk) {
        taxdata::clientdetails::UseFile details(nullptr, kBtModeReadOnly, kSource);
        SetKey0(index, kReferencesWhole, PlainText(std::string()), 0);
        const int whole = _bt(kBtGetEqual, index, 0, kSource, __LINE__, 0);
        // A folder without a client details file has no references to read, which is not a
        // failure; the references' marker is left as it was.
        if (details.get() == nullptr)
            st = details.status() == kBsFileNotFound ? kBsOk : details.status();
        else if (whole != kBsOk)
            st = IndexReferences(index, details.get());
        else
            for (std::size_t i = 0; i < plan.size() && st == kBsOk; ++i)
                st = ReplaceReferences(index, details.get(), plan[i].number, plan[i].spec->id);
    }
    (void)_btclose(&index, kSource, __LINE__, 1);
    return st;
}

std::map<std::string, std::vector<std::string>> SharedWith(const std::vector<std::string>& ids, bool* indexed) {
    std::map<std::string, std::vector<std::string>> shared;
    *indexed = false;
    KQ_FCB* index = nullptr;
    if (OpenIndex(&index, kBtModeReadOnly) != kBsOk) return shared;
    // Without this marker the loops below find nothing to do. An empty result therefore means
    // "none shared" only when *indexed is true.
    SetKey0(index, kReferencesWhole, PlainText(std::string()), 0);
    *indexed = _bt(kBtGetEqual, index, 0, kSource, __LINE__, 0) == kBsOk;
    // A set, so that two of the given clients with the same reference have its holders looked up
    // once.
    std::set<std::string> references;
    for (const std::string& id : ids) {
        clientindex::Entry e;
        if (!*indexed || !clientindex::Find(id, &e)) continue;
        int st = kBsOk;
        for (const std::string& text : TextsOfClient(index, kReference, e.number, &st))
            references.insert(std::string(text.c_str()));
    }
    for (const std::string& digits : references) {
        std::vector<std::string> holders;
        SetKey0(index, kReference, PlainText(digits), 0);
        for (int st = _bt(kBtGetGreaterEqual, index, 0, kSource, __LINE__, 0);
             st == kBsOk && KindOf(index->rec) == kReference && TextOf(index->rec) == PlainText(digits);
             st = _bt(kBtGetNext, index, 0, kSource, __LINE__, 0))
            holders.emplace_back(index->rec + kIdAt, strnlen(index->rec + kIdAt, kIdLength));
        std::sort(holders.begin(), holders.end());
        // The given client is among the holders itself, so a reference is shared from two holders
        // on.
        if (holders.size() > 1) shared[digits] = std::move(holders);
    }
    (void)_btclose(&index, kSource, __LINE__, 0);
    return shared;
}

}  // namespace host::practicefile::importindex
