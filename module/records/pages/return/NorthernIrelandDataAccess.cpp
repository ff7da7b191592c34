#include "records/pages/return/NorthernIrelandDataAccess.h"

#include <cstring>

#include "bustax/writeaccess.h"
#include "records/client/CTAPAccessors.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/ReturnPageReaders.h"

namespace {

constexpr const char* kSource = "NorthernIreland";

// The figures of a record in the block's order: amounts 1 to 18, then 19 to 36.
void CopyFigures(const NorthernIrelandRecord& record, CT600Bytes<288>& figures) {
    std::memcpy(figures.data, record.amounts1, sizeof record.amounts1);
    std::memcpy(figures.data + sizeof record.amounts1, record.amounts2, sizeof record.amounts2);
}

// Amount n (1 to 36) of a record.
double& Amount(NorthernIrelandRecord& record, int n) {
    return n <= 18 ? record.amounts1[n - 1] : record.amounts2[n - 19];
}

// Amount of a field id 13500-13517 or 13519-13536.
double& Field(NorthernIrelandRecord& record, int id) {
    return id <= 13517 ? Amount(record, id - 13500 + 1) : Amount(record, id - 13519 + 19);
}

}  // namespace

NorthernIrelandFieldMap::NorthernIrelandFieldMap(NorthernIrelandRecord& record) : rows_{} {
    int i = 0;
    for (int n = 0; n < 18; ++n) rows_[i++] = {static_cast<std::uint32_t>(13500 + n), 8, kFacNumber, &record.amounts1[n]};
    rows_[i++] = {13518, 4, kFacNumber, &record.flag1};
    for (int n = 0; n < 18; ++n) rows_[i++] = {static_cast<std::uint32_t>(13519 + n), 8, kFacNumber, &record.amounts2[n]};
    for (int n = 0; n < 4; ++n) rows_[i++] = {static_cast<std::uint32_t>(13537 + n), 4, kFacNumber, &record.flags[n]};
    rows_[i++] = {13541, 8, kFacNumber, &record.amount37};
    rows_[i] = FAC_ROW{};
}

namespace {

// The CTAP's main record as it stands with its figures refreshed from the return's blocks; false when the CTAP keeps
// none (no return block, or a CTAP before the page's legislation date). `map` is the field map of `record`.
bool RefreshedMainRecord(std::int32_t code, NorthernIrelandRecord& record, NorthernIrelandFieldMap& map) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || CTAPStartsBeforeLegislationDate(code)) return false;
    // A missing record starts empty; the refresh fills its figures.
    static_cast<void>(ReadTypedPageRecord(kNorthernIrelandRecordType, code, 0, map.Rows(), kSource));
    const CT600IncomeBlockA& a = r->income.a;
    const CT600IncomeBlockB& b = r->income.b;
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    Field(record, 13500) = a.TradingProfits;
    Field(record, 13501) = a.TradingLossesBroughtForward;
    Field(record, 13506) = b.LossesAgainstInvestmentIncome;
    Field(record, 13507) = b.NonTradeDeficitsBroughtForward < 0 ? -b.NonTradeDeficitsBroughtForward
                                                               : b.NonTradeDeficitsBroughtForward;
    Field(record, 13509) = d.UnquotedSharesLosses;
    Field(record, 13510) = d.ManagementExpenses;
    Field(record, 13511) = d.ScheduleALosses;
    Field(record, 13512) = d.CapitalAllowances;
    Field(record, 13513) = d.NonTradeDeficits.GetVal();
    Field(record, 13514) = d.CarriedForwardNonTradeDeficits;
    Field(record, 13515) = d.NonTradingLosses;
    Field(record, 13516) = d.TradingLosses;
    Field(record, 13519) = d.TradingLossesCarriedForwardClaimed;
    Field(record, 13521) = d.NonTradeCapitalAllowances;
    Field(record, 13524) = d.QualifyingDonations;
    Field(record, 13525) = d.GroupRelief;
    Field(record, 13526) = d.GroupReliefForCarriedForwardLosses;
    return true;
}

}  // namespace

bool UpdateNorthernIrelandMainRecord(std::int32_t code) {
    NorthernIrelandRecord record{};
    NorthernIrelandFieldMap map(record);
    if (!RefreshedMainRecord(code, record, map)) return true;
    return WriteTypedPageRecord(kNorthernIrelandRecordType, code, 0, map.Rows(), kSource) == 0;
}

int ReadNorthernIreland(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || CTAPStartsBeforeLegislationDate(code)) return 1;
    CT600NorthernIreland& block = r->northern_ireland;
    if (!force && block.spare[kNorthernIrelandLoadedAt] != 0) return 1;
    // Without write access the refreshed main record is worked out in memory and taken from there; with it, the
    // store has reported a failed refresh and the records are read as they stand.
    NorthernIrelandRecord refreshed{};
    NorthernIrelandFieldMap refreshedMap(refreshed);
    const bool inMemory = !write_access();
    if (inMemory)
        static_cast<void>(RefreshedMainRecord(code, refreshed, refreshedMap));
    else
        static_cast<void>(UpdateNorthernIrelandMainRecord(code));
    block = CT600NorthernIreland{};
    NorthernIrelandRecord record{};
    NorthernIrelandFieldMap map(record);
    bool split = false;
    for (std::uint32_t sequence : {1u, 2u}) {
        if (ReadTypedPageRecord(kNorthernIrelandRecordType, code, sequence, map.Rows(), kSource) != 0) continue;
        CopyFigures(record, block.trading[sequence]);
        split = true;
    }
    const bool mainFound = inMemory || ReadTypedPageRecord(kNorthernIrelandRecordType, code, 0, map.Rows(), kSource) == 0;
    if (inMemory) record = refreshed;
    if (mainFound) {
        CopyFigures(record, block.trading[0]);
        // Without a split the rest of the UK is the whole company.
        if (!split) CopyFigures(record, block.trading[2]);
        block.spare[kNorthernIrelandFlagsAt] = record.flag1 != 0;
        for (int i = 0; i < 3; ++i) block.spare[kNorthernIrelandFlagsAt + 1 + i] = record.flags[i] != 0;
    }
    block.spare[kNorthernIrelandSplitFoundAt] = split ? 1 : 0;
    // The page holds data once its split has been entered.
    block.has_data = split ? 1 : 0;
    block.spare[kNorthernIrelandLoadedAt] = 1;
    return 1;
}
