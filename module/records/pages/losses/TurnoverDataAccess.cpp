/*
 * Moves the turnover figures between the byte block of the return record, page record 20 and the
 * posting accounts. The block is reached at fixed offsets; the record goes through a field table
 * built afresh over a local record for each call, so the calls share no image.
 */
#include "records/pages/losses/TurnoverDataAccess.h"

#include <cstring>

#include "records/client/ClientRecord.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/pages/PageImage.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "TurnoverDataAccess.cpp";

// Where the block keeps its figures (the loaded flag is the block's last byte).
constexpr std::size_t kKeyedAt = 0;
constexpr std::size_t kAccountsAt = 8;
constexpr std::size_t kOverriddenAt = 16;
constexpr std::size_t kBanksAt = 20;
// The last figure takes two bytes at offset 20, so the block must have at least 22.
static_assert(sizeof(CT600Struct::turnover.data) >= kBanksAt + 2);


// The record's fields over a record, in the stored field order.
struct TurnoverMap {
    explicit TurnoverMap(TurnoverRecord& r)
        : rows{{500, 8, kFacNumber, &r.keyed}, {501, 2, kFacNumber, &r.banks_etc}, {502, 4, kFacNumber, &r.overridden},
               {}} {}
    // The rows point into the record given to the constructor: it must outlive the map.
    TurnoverMap(const TurnoverMap&) = delete;
    TurnoverMap& operator=(const TurnoverMap&) = delete;
    FAC_ROW rows[4];
};

}  // namespace

CT600TurnoverFigures GetCT600Turnover(const CT600Struct& r) {
    const unsigned char* b = r.turnover.data;
    return {ImageAt<double>(b, kKeyedAt), ImageAt<double>(b, kAccountsAt), ImageAt<std::uint32_t>(b, kOverriddenAt),
            ImageAt<std::uint16_t>(b, kBanksAt)};
}

void SetCT600Turnover(CT600Struct& r, const CT600TurnoverFigures& f) {
    unsigned char* b = r.turnover.data;
    PutImageAt(b, kKeyedAt, f.keyed);
    PutImageAt(b, kAccountsAt, f.from_accounts);
    PutImageAt(b, kOverriddenAt, f.overridden);
    PutImageAt(b, kBanksAt, f.banks_etc);
}

bool ReadTurnoverRecord(std::int32_t code, TurnoverRecord& record) {
    record = TurnoverRecord{};
    TurnoverMap map(record);
    const int status = ReadPageRecord(kTurnoverRecordType, code, 0, map.rows, kSource);
    if (status == kBsOk || status == kBsKeyNotFound) return true;
    // Clears whatever a failed read may have left in some of the fields.
    record = TurnoverRecord{};
    return false;
}

bool WriteTurnoverRecord(std::int32_t code, const TurnoverRecord& record) {
    // The table takes addresses of writable fields, so it is laid over a copy of the const record.
    TurnoverRecord copy = record;
    TurnoverMap map(copy);
    return WritePageRecord(kTurnoverRecordType, code, 0, map.rows, kSource) != PageStore::Failed;
}

double GetTurnoverFromAccounts() {
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (master == nullptr) return 0.0;
    double total = 0.0;
    for (const POSTING& account : master->GetAccountGroup312()) total += account.amount;
    return total;
}

std::uint32_t TurnoverOverrideFlag(double keyed, double fromAccounts) {
    // The accounts' total is an unrounded sum, so both figures are rounded the same way first;
    // compared raw, a difference far below a penny could count as an override.
    return kqround(keyed, 2, 2) != kqround(fromAccounts, 2, 2) ? 1u : 0u;
}
