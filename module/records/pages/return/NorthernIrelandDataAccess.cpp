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
const double& Amount(const NorthernIrelandRecord& record, int n) {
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
    // The totals the page states beside the main return's: net trading profits (box 165), profits before other
    // deductions (box 235) and the total profits and gains before the losses and deficits brought forward against
    // them, the non-trading part of those, the total of deductions and reliefs (box 295), the profits before
    // donations and group relief (box 300) and the chargeable profits (box 315).
    const double beforeOther = b.ProfitsBeforeOtherDeductions;
    const double totalProfits = beforeOther + Field(record, 13506) + Field(record, 13507);
    Field(record, 13503) = a.NetTradingProfits;
    Field(record, 13504) = totalProfits - a.NetTradingProfits;
    Field(record, 13505) = totalProfits;
    Field(record, 13508) = beforeOther;
    Field(record, 13522) = d.TotalDeductionsAndReliefs;
    Field(record, 13523) = d.ProfitsBeforeChargesAndGroupRelief;
    Field(record, 13527) = d.profits;
    return true;
}

}  // namespace

double NorthernIrelandItemAmount(const NorthernIrelandRecord& record, int item) { return Amount(record, item + 1); }

void SetNorthernIrelandItemAmount(NorthernIrelandRecord& record, int item, double amount) {
    Amount(record, item + 1) = amount;
}

bool ReadNorthernIrelandRecords(std::int32_t code, NorthernIrelandRecords* records) {
    *records = NorthernIrelandRecords{};
    NorthernIrelandFieldMap map(records->company);
    if (!RefreshedMainRecord(code, records->company, map)) return false;
    if (WriteTypedPageRecord(kNorthernIrelandRecordType, code, 0, map.Rows(), kSource) != 0) return false;
    NorthernIrelandRecord split{};
    NorthernIrelandFieldMap splitMap(split);
    // A split not stored yet reads as empty.
    if (ReadTypedPageRecord(kNorthernIrelandRecordType, code, 1, splitMap.Rows(), kSource) == 0) {
        records->northern_ireland = split;
        records->split_found = true;
    }
    split = NorthernIrelandRecord{};
    if (ReadTypedPageRecord(kNorthernIrelandRecordType, code, 2, splitMap.Rows(), kSource) == 0) {
        records->rest_of_uk = split;
        records->split_found = true;
    }
    return true;
}

bool WriteNorthernIrelandSplit(std::int32_t code, const NorthernIrelandRecords& records) {
    NorthernIrelandRecord record = records.northern_ireland;
    NorthernIrelandFieldMap map(record);
    if (WriteTypedPageRecord(kNorthernIrelandRecordType, code, 1, map.Rows(), kSource) != 0) return false;
    record = records.rest_of_uk;
    if (WriteTypedPageRecord(kNorthernIrelandRecordType, code, 2, map.Rows(), kSource) != 0) return false;
    // The answers go on the whole-company record as it stands, refreshed.
    if (!RefreshedMainRecord(code, record, map)) return false;
    record.flag1 = records.company.flag1;
    for (int i = 0; i < 3; ++i) record.flags[i] = records.company.flags[i];
    return WriteTypedPageRecord(kNorthernIrelandRecordType, code, 0, map.Rows(), kSource) == 0;
}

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
    bool split = false, niFigures = false;
    for (std::uint32_t sequence : {1u, 2u}) {
        if (ReadTypedPageRecord(kNorthernIrelandRecordType, code, sequence, map.Rows(), kSource) != 0) continue;
        CopyFigures(record, block.trading[sequence]);
        split = true;
        if (sequence == 1)
            for (int n = 1; n <= 36; ++n) niFigures = niFigures || Amount(record, n) != 0.0;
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
    // The page holds data while its split gives Northern Ireland a figure: a split keyed back to nothing holds none.
    block.has_data = split && niFigures ? 1 : 0;
    block.spare[kNorthernIrelandLoadedAt] = 1;
    return 1;
}
