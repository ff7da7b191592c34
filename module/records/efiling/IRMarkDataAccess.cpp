/*
 * Keeps one IRmark per client, CTAP end date and CTAP code in the page data table. The constructor
 * opens the table and the destructor closes it; in between, reading and saving share its key and
 * record buffers and the member text buffer, so each call overwrites what the last one left there.
 * Saving also passes a non-empty mark on for transmission.
 */
#include "records/efiling/IRMarkDataAccess.h"

#include <cstring>

#include "bustax/ctaxlog.h"
#include "bustax/paths.h"
#include "electronicreturn/TaxServices.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "IRMarkDataAccess";
constexpr std::uint16_t kIRmarkRecordType = 240;
constexpr int kKeyLength = 18;
constexpr std::uint32_t kIRmarkField = 9700;

void PutKey(char* at, std::uint32_t clientNo, long ctapEnd, std::int32_t ctapCode) {
    const CT600RecordKey key{kIRmarkRecordType, clientNo, static_cast<std::uint32_t>(ctapEnd),
                             static_cast<std::uint32_t>(ctapCode), 0};
    std::memcpy(at, &key, sizeof key);
}

}  // namespace

CIRMarkDataAccess::CIRMarkDataAccess() {
    if (_btopen(&fcb_, 0, 0, 2018, kKeyLength, GetDBPath(), "dvar1350.kql", owner, kBtModeNormal, kSource, __LINE__,
                1) != kBsOk) {
        // A null handle stands for a table that did not open; reading, saving and the destructor
        // each test for it.
        fcb_ = nullptr;
        return;
    }
    std::memset(fcb_->key, 0, fcb_->key_length);
    std::memset(fcb_->rec, 0, fcb_->record_length);
}

CIRMarkDataAccess::~CIRMarkDataAccess() {
    if (fcb_ != nullptr) _btclose(&fcb_, kSource, __LINE__, 1);
}

bool CIRMarkDataAccess::ReadIRmark(std::uint32_t clientNo, long ctapEnd, std::int32_t ctapCode, std::string* out) {
    if (fcb_ == nullptr) return false;
    PutKey(fcb_->key, clientNo, ctapEnd, ctapCode);
    // Any status but success ends the read here, so a missing record and a failed read give the
    // caller the same answer.
    if (_bt(kBtGetEqual, fcb_, 0, kSource, __LINE__, 0) != kBsOk) return false;
    std::memset(irmark_, 0, sizeof irmark_);
    const FAC_ROW rows[2] = {{kIRmarkField, 40, kFacText, irmark_}, FAC_ROW{}};
    if (get_fac(rows, fcb_, kKeyLength) != 0) return false;
    irmark_[40] = '\0';
    // Reached only after the field was read, which leaves the caller's string alone on failure. A
    // null out merely asks whether a mark is kept.
    if (out != nullptr) *out = irmark_;
    return true;
}

bool CIRMarkDataAccess::SaveIRmark(const PMCO_INT_REF* client, long ctapEnd, std::int32_t ctapCode,
                                   const std::string& irmark, const int* returnType, bool testReturn) {
    if (client == nullptr) return false;
    // Comes before the table check, so the mark is passed on even when the table did not open. A
    // failure here is only logged and does not alter the result. A null return type is passed as
    // 1.
    if (!irmark.empty() &&
        !dvartxco::SaveIRmark(client->client_no, ctapEnd, irmark, returnType != nullptr ? *returnType : 1, !testReturn))
        CTaxLog::Write("The IRmark of client %u could not be kept for transmission\n", client->client_no);
    std::memset(irmark_, 0, sizeof irmark_);
    // At most 40 bytes go into the zeroed 41-byte buffer, which keeps the text terminated. A
    // longer mark is cut for the table only.
    std::strncpy(irmark_, irmark.c_str(), 40);
    if (fcb_ == nullptr) return false;
    const FAC_ROW rows[2] = {{kIRmarkField, 40, kFacText, irmark_}, FAC_ROW{}};
    PutKey(fcb_->key, client->client_no, ctapEnd, ctapCode);
    // An empty mark deletes the one kept; an empty mark where none is kept stores nothing and answers false.
    recordstore::FieldRecord done = recordstore::FieldRecord::Unchanged;
    const int status = recordstore::StoreFieldsOrDelete(
        fcb_, rows, kKeyLength, false, [&](char* record) { PutKey(record, client->client_no, ctapEnd, ctapCode); },
        kSource, __LINE__, &done);
    // Success alone is not enough: Unchanged means the table was left as it was, which the caller
    // gets as false.
    return status == kBsOk && done != recordstore::FieldRecord::Unchanged;
}
