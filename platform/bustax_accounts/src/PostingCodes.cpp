/*
 * Stores clients' posting codes in a file for each chart, as records of a four-byte client number
 * followed by zero-padded code text. Encode and Decode are the two halves of that layout and must
 * change together. Last, Holds, ReadAll, Write and the Find that takes a chart open the file, do
 * one job and close it; Lookup and the other Find overwrite the key and record of the caller's
 * handle and leave it open.
 */
#include "bustaxaccounts/PostingCodes.h"

#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/knownlengths.h"
#include "recordstore/recordrules.h"

namespace postingcodes {

namespace {
constexpr const char* kSource = "postingcodes";
constexpr std::size_t kCodeAt = 4;
// Any chart's name stands for all of them in the known-file table.
constexpr const char* kAnyChart = "dvcpORBA.kql";
}  // namespace

std::string FileName(const std::string& chart) { return "dvcp" + chart + ".kql"; }

int RecordLength() { return recordstore::KnownRecordLength(kAnyChart); }

int KeyLength() { return recordstore::KnownKeyLength(kAnyChart); }

// The handle is nulled before the chart is checked, so a caller refused for an empty chart is not
// left with a stale pointer.
int Open(KQ_FCB** fcb, const std::string& chart, int mode, const char* source, int line, int report) {
    *fcb = nullptr;
    if (chart.empty()) return kBsInvalidFileName;
    return recordstore::OpenKnownFile(fcb, GetDBPath(), FileName(chart).c_str(), owner, mode, source, line, report);
}

// strnlen stops at the first zero or at kMaxCodeLength, so a code that fills its field needs no
// terminator.
std::string Decode(const char* record) {
    return std::string(record + kCodeAt, strnlen(record + kCodeAt, kMaxCodeLength));
}

// Clearing first is what ends a short code: "AB" leaves zeros after the B, where Decode stops. A
// code over kMaxCodeLength is cut, and length must cover the client number plus the copied text.
void Encode(std::uint32_t client, const std::string& code, char* record, int length) {
    std::memset(record, 0, static_cast<std::size_t>(length));
    std::memcpy(record, &client, 4);
    std::memcpy(record + kCodeAt, code.data(), std::min(code.size(), kMaxCodeLength));
}

void SetKey(KQ_FCB* fcb, std::uint32_t client) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &client, 4);
}

std::string Find(KQ_FCB* fcb, std::uint32_t client) {
    if (fcb == nullptr) return {};
    SetKey(fcb, client);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return {};
    return Decode(fcb->rec);
}

std::string Find(const std::string& chart, std::uint32_t client) {
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, chart, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return {};
    std::string code = Find(fcb, client);
    (void)_btclose(&fcb, kSource, __LINE__, 0);  // a read-only handle has nothing to keep
    return code;
}

// Unlike Find, this tells a missing client (false, code untouched) from one whose stored code is
// empty (true).
bool Lookup(KQ_FCB* fcb, std::uint32_t client, std::string* code) {
    if (fcb == nullptr) return false;
    SetKey(fcb, client);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return false;
    *code = Decode(fcb->rec);
    return true;
}

// False with status kBsOk means the file is absent or has no records; other failures put their
// code in status. The client and code are written only on success.
bool Last(const std::string& chart, std::uint32_t* client, std::string* code, int* status) {
    if (status != nullptr) *status = kBsOk;
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, chart, kBtModeReadOnly, kSource, __LINE__);
    if (opened != kBsOk) {
        if (status != nullptr && opened != kBsFileNotFound) *status = opened;
        return false;
    }
    const int st = _bt(kBtGetLast, fcb, 0, kSource, __LINE__, 0);
    if (st == kBsOk) {
        std::memcpy(client, fcb->rec, 4);
        *code = Decode(fcb->rec);
    } else if (status != nullptr && st != kBsEndOfFile) {
        *status = st;
    }
    (void)_btclose(&fcb, kSource, __LINE__, 0);  // a read-only handle has nothing to keep
    return st == kBsOk;
}

bool Holds(const std::string& chart, std::uint32_t client) {
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, chart, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return false;
    SetKey(fcb, client);
    // A key-only get fetches no record, so fcb->rec must not be decoded after it.
    const bool holds = _bt(kBtGetEqual + kBtKeyOnly, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    (void)_btclose(&fcb, kSource, __LINE__, 0);  // a read-only handle has nothing to keep
    return holds;
}

std::map<std::uint32_t, std::string> ReadAll(const std::string& chart) {
    std::map<std::uint32_t, std::string> codes;
    KQ_FCB* fcb = nullptr;
    if (Open(&fcb, chart, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return codes;
    for (int st = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0); st == kBsOk;
         st = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        std::uint32_t client = 0;
        std::memcpy(&client, fcb->rec, 4);
        codes[client] = Decode(fcb->rec);
    }
    (void)_btclose(&fcb, kSource, __LINE__, 0);  // a read-only handle has nothing to keep
    return codes;
}

int Write(const std::string& chart, std::uint32_t client, const std::string& code) {
    KQ_FCB* fcb = nullptr;
    const int opened = Open(&fcb, chart, kBtModeNormal, kSource, __LINE__, 1);
    if (opened != kBsOk) return opened;
    SetKey(fcb, client);
    const int status = recordstore::UpdateOrInsert(
        fcb, [&](char* record, bool) { Encode(client, code, record, fcb->record_length); }, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 1);
    return status;
}

}  // namespace postingcodes
