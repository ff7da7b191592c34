/*
 * Resolves a visible client code to a client number through the client index, then reads the
 * client's name and business type by that number. GetBusinessDetails chains these lookups in that
 * order and fills in the name, type and trade end date only when the type is one of corporation
 * tax. The number and type lookups answer 0 on failure, so a file that could not be opened and a
 * key that was not found look the same to the caller.
 */
#include "records/client/BusinessDetails.h"

#include <cstring>

#include "records/client/ReadAccountTotals.h"
#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/toolbar.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/TaxBusinessObjectBroker.h"

KQ_FCB* dvar1201_fcb = nullptr;

namespace {
constexpr const char* kSource = "BusinessDetails";

}  // namespace

bool GetBusinessDetails(G_CURRENCY* record) {
    if (record == nullptr) return false;
    const std::int32_t number = GetClientNumberForVisibleId(record->visible_id);
    if (number == 0) return false;
    SetClientNumber(*record, static_cast<std::uint32_t>(number));
    const std::string name = GetBusinessNameForClient(number);
    const std::int16_t type = GetBusinessTypeForClient(number);
    if (IsCorporationTaxBusinessType(type)) {
        strncpy2(record->name, name.c_str(), sizeof record->name);
        record->business_type = type;
        record->trade_ended.SetDay(static_cast<std::int32_t>(CDatesDataAccess::GetDateTradeEnded(record->client_ref)));
        return true;
    }
    // Not a corporation-tax business: the record holds no client.
    SetClientNumber(*record, 0);
    return false;
}

std::int32_t GetClientNumberForVisibleId(const char* visibleId) {
    if (visibleId == nullptr) return 0;
    recordstore::FileForUse file(
        dvarclidb_fcb, [](KQ_FCB** fcb) { return clientindex::Open(fcb, kBtModeReadOnly, kSource, __LINE__); },
        kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return 0;
    // Twelve bytes hold the 11 characters of an id and its terminator. The tail is stripped before
    // the key is set, so an id padded with blanks finds the same entry as the bare one.
    char id[12] = {};
    strncpy2(id, visibleId, sizeof id);
    striptail(id);
    clientindex::SetKey(fcb, id);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return 0;
    const clientindex::Entry entry = clientindex::Decode(fcb->rec);
    const auto number = static_cast<std::int32_t>(entry.number);
    if (clientindex::IsActive(entry)) return number;
    // A company counts even when the index does not mark it active.
    return BusinessTypeDataAccess::GetBusinessType(id) == kBusinessTypeCompany ? number : 0;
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
    recordstore::FileForUse file(dvar1201_fcb, GetDBPath(), "dvar1201.kql", owner, kBtModeReadOnly, kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return 0;
    // The whole key is cleared first because only four bytes are copied in; otherwise bytes left
    // by an earlier lookup could stay in the rest of a longer key.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &clientNo, 4);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return 0;
    // The type sits at byte 45 of the record, an odd offset, so it is copied out rather than read
    // through a 16-bit pointer, which could be misaligned.
    std::int16_t type = 0;
    std::memcpy(&type, fcb->rec + 45, 2);
    return type;
}
