/*
 * Finds a client by the id the user sees and fills in the session record with its number,
 * reference, name, business type and the day its trade ended. The id leads to a number through the
 * client index, and the number leads to the name through the business object broker and to the
 * type through dvar1201.kql. Number 0 means no client throughout. Both record files are read
 * through FileForCall, so the lookups work whether or not the session holds the files open.
 */
#include "accounts/BusinessDetails.h"

#include <cstring>

#include "accounts/ReadAccountTotals.h"
#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/TaxBusinessObjectBroker.h"

KQ_FCB* dvar1201_fcb = nullptr;

namespace {
constexpr const char* kSource = "BusinessDetails";

// Uses the file when it is held open, else opens it for the call.
class FileForCall {
public:
    // Only a handle opened here goes into own_, and the destructor closes own_ alone, so a file
    // the session holds stays open. When the open fails get() gives null, which callers must test.
    FileForCall(KQ_FCB* held, const char* name, int record, int key) : fcb_(held) {
        if (fcb_ == nullptr &&
            _btopen(&own_, 0, 0, record, key, GetDBPath(), name, owner, kBtModeReadOnly, kSource, __LINE__, 0) == kBsOk)
            fcb_ = own_;
    }
    ~FileForCall() {
        if (own_ != nullptr) _btclose(&own_, kSource, __LINE__, 0);
    }
    KQ_FCB* get() const { return fcb_; }

private:
    KQ_FCB* fcb_ = nullptr;
    KQ_FCB* own_ = nullptr;
};
}  // namespace

bool GetBusinessDetails(G_CURRENCY* record) {
    if (record == nullptr) return false;
    const std::int32_t number = GetClientNumberForVisibleId(record->visible_id);
    if (number == 0) return false;
    record->client_no = static_cast<std::uint32_t>(number);
    record->client_ref = PMCO_INT_REF{kClientKindCompany, static_cast<std::uint32_t>(number)};
    const std::string name = GetBusinessNameForClient(number);
    const std::int16_t type = GetBusinessTypeForClient(number);
    // Only a corporation tax type is accepted. For another type client_no goes back to 0 and the
    // name, type and trade end date are left untouched.
    if (IsCorporationTaxBusinessType(type)) {
        strncpy2(record->name, name.c_str(), sizeof record->name);
        record->business_type = type;
        record->trade_ended.SetDay(static_cast<std::int32_t>(CDatesDataAccess::GetDateTradeEnded(record->client_ref)));
        return true;
    }
    record->client_no = 0;
    return false;
}

std::int32_t GetClientNumberForVisibleId(const char* visibleId) {
    if (visibleId == nullptr) return 0;
    FileForCall file(dvarclidb_fcb, clientindex::kFileName, clientindex::RecordLength(), clientindex::KeyLength());
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return 0;
    // The index is searched with a local copy, so the caller's string is not altered by striptail.
    char id[12] = {};
    strncpy2(id, visibleId, sizeof id);
    striptail(id);
    clientindex::SetKey(fcb, id);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return 0;
    const clientindex::Entry entry = clientindex::Decode(fcb->rec);
    const std::uint32_t number = entry.number;
    // With bit 0 set in status20 and clear in status24 the number is given at once. Otherwise, for
    // example with both bits set, it is given only when the client shown in the toolbar is a
    // company.
    if ((entry.status20 & 1) != 0 && (entry.status24 & 1) == 0) return static_cast<std::int32_t>(number);
    return BusinessTypeDataAccess::GetBusinessType(GetToolBar()->visible_id) == kBusinessTypeCompany
               ? static_cast<std::int32_t>(number)
               : 0;
}

std::string GetBusinessNameForClient(std::int32_t clientNo) {
    const CName name =
        CTaxBusinessObjectBroker::GetName(PMCO_INT_REF{kClientKindCompany, static_cast<std::uint32_t>(clientNo)});
    return name.GetBusinessName().GetText();
}

std::string GetCurrentBusinessName(const char* visibleId) {
    return GetBusinessNameForClient(GetClientNumberForVisibleId(visibleId));
}

std::int16_t GetBusinessTypeForClient(std::int32_t clientNo) {
    FileForCall file(dvar1201_fcb, "dvar1201.kql", 61, 43);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return 0;
    // The client number fills the first 4 of the 43 key bytes. The search is for an equal key, so
    // the other bytes must be zero and not left from an earlier read.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &clientNo, 4);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return 0;
    std::int16_t type = 0;
    // The type is the two bytes at offset 45 of the 61-byte record, an odd offset, hence the copy.
    std::memcpy(&type, fcb->rec + 45, 2);
    return type;
}
