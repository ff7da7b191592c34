/*
 * Reads, writes and deletes the records an asset has per accounting period, and lists a client's
 * periods from the period index. A look-up builds the key in the buffer of g_Dvar3101FCB and makes
 * the record found current; the unpacking, updating and deleting steps then act on that current
 * record, so nothing may move the table in between. Figures to be stored are taken from
 * g_AssetPeriodRecord. The functions for later periods combine the period list with these
 * look-ups.
 */
#include "computation/capital_allowances/assets/AssetPeriodFile.h"

#include <cstring>
#include <string>

#include "bustax/assetfiles.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "recordstore/tld.h"
#include "sharedtypes/bytes.h"
#include "taxdata/PeriodIndex.h"

namespace {

constexpr const char* kSource = "AssetPeriodFile";

recordstore::FileForUse PeriodIndexForUse() {
    return recordstore::FileForUse(
        dvar1202_fcb,
        [](KQ_FCB** fcb) { return taxdata::periodindex::Open(fcb, kBtModeReadOnly, kSource, __LINE__); }, kSource);
}

std::string ChartOf(const G_CURRENCY* client) {
    // The length is bounded by the array because a chart code that fills it may have no
    // terminator.
    return std::string(client->chart_code, strnlen(client->chart_code, sizeof client->chart_code));
}

}  // namespace

void PutAssetPeriodKey(char* key, const char* chartCode, std::uint32_t periodId, std::uint32_t group,
                       std::uint32_t asset) {
    // The whole key is cleared first, since an equal look-up compares all its bytes and leftovers
    // would make it miss.
    std::memset(key, 0, kAssetPeriodTableKeyLength);
    strncpy2(key, chartCode, 5);
    // The chart code takes bytes 0 to 4, the period 5 to 8, the group 9 to 12 and the asset number
    // 13 to 16, so the key needs at least 17 bytes. The offsets must agree with the table's stored
    // keys.
    le::Put<std::uint32_t>(key, 5, periodId);
    le::Put<std::uint32_t>(key, 9, group);
    le::Put<std::uint32_t>(key, 13, asset);
}

void SetAssetPeriodKey(const char* chartCode, std::uint32_t periodId, std::uint32_t group, std::uint32_t asset) {
    if (g_Dvar3101FCB == nullptr) return;
    std::memset(g_Dvar3101FCB->key, 0, g_Dvar3101FCB->key_length);
    PutAssetPeriodKey(g_Dvar3101FCB->key, chartCode, periodId, group, asset);
}

bool AssetPeriodRecordExists(const char* chartCode, std::uint32_t periodId, std::uint32_t group,
                             std::uint32_t asset) {
    if (g_Dvar3101FCB == nullptr) return false;
    SetAssetPeriodKey(chartCode, periodId, group, asset);
    // Besides answering, this loads the record and makes it current, which the callers here rely
    // on. Any failure gives false, not just a missing key.
    return _bt(kBtGetEqual, g_Dvar3101FCB, 0, kSource, __LINE__, 0) == kBsOk;
}

bool UnpackCurrentAssetPeriodRecord() {
    if (g_Dvar3101FCB == nullptr) return false;
    const KQ_TCB tcb = Dvar3101Handle();
    return get_fac2(&tcb, AssetPeriodRecordFields()) == kBsOk;
}

bool ReadAssetPeriodRecord(const char* chartCode, std::uint32_t periodId, std::uint32_t group, std::uint32_t asset) {
    // The order matters: the look-up brings the record into the buffer, and the unpacking is
    // skipped when it fails.
    return AssetPeriodRecordExists(chartCode, periodId, group, asset) && UnpackCurrentAssetPeriodRecord();
}

int WriteAssetPeriodRecord() {
    if (g_Dvar3101FCB == nullptr) return kBsFileNotOpen;
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    const std::string chart(r.code, strnlen(r.code, sizeof r.code));
    KQ_TCB tcb = Dvar3101Handle();
    if (!AssetPeriodRecordExists(chart.c_str(), static_cast<std::uint32_t>(r.period),
                                 static_cast<std::uint32_t>(r.group), static_cast<std::uint32_t>(r.asset_no))) {
        // A new record keeps the flags already set in g_AssetPeriodRecord and adds the
        // brought-forward bit.
        r.flags |= kAssetPeriodBroughtForward;
        // The look-up may have left another record's bytes in the buffer, and those outside the
        // field list would be stored with the new one.
        std::memset(g_Dvar3101FCB->rec, 0, g_Dvar3101FCB->record_length);
        return _tld(kBtInsert, &tcb, AssetPeriodRecordFields(), 0, kSource, __LINE__, 1);
    }
    // Only the stored flags are taken from the record found; every other figure is the one built.
    std::int32_t stored = 0;
    // A field list of one row, closed by an empty row, reads the flags alone and leaves the built
    // figures in g_AssetPeriodRecord untouched. This must come before update_fac2, which writes
    // over the buffer.
    const FAC_ROW flagsOnly[] = {{kAssetPeriodFlagsField, sizeof stored, kFacNumber, &stored}, {}};
    if (get_fac2(&tcb, flagsOnly) != kBsOk) stored = 0;
    // The flags built in memory are dropped in favour of the stored ones. If the stored flags
    // cannot be read they count as 0, and only the brought-forward bit is written.
    r.flags = stored | kAssetPeriodBroughtForward;
    (void)update_fac2(&tcb, AssetPeriodRecordFields());  // a failure leaves the buffer as read and is reported
    return _bt(kBtUpdate, g_Dvar3101FCB, 0, kSource, __LINE__, 1);
}

int RewriteAssetPeriodRecord() {
    if (g_Dvar3101FCB == nullptr) return kBsFileNotOpen;
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    const std::string chart(r.code, strnlen(r.code, sizeof r.code));
    // Unlike WriteAssetPeriodRecord this inserts nothing and stores the flags as they stand in
    // g_AssetPeriodRecord. The look-up is still needed, to make the record to be updated current.
    if (!AssetPeriodRecordExists(chart.c_str(), static_cast<std::uint32_t>(r.period),
                                 static_cast<std::uint32_t>(r.group), static_cast<std::uint32_t>(r.asset_no)))
        return kBsKeyNotFound;
    const KQ_TCB tcb = Dvar3101Handle();
    (void)update_fac2(&tcb, AssetPeriodRecordFields());  // a failure leaves the buffer as read and is reported
    return _bt(kBtUpdate, g_Dvar3101FCB, 0, kSource, __LINE__, 1);
}

std::vector<AccountingPeriodEnd> AccountingPeriodsOf(std::uint32_t clientNo) {
    namespace periodindex = taxdata::periodindex;
    std::vector<AccountingPeriodEnd> periods;
    // Held in a local for the whole function because idx belongs to it and the loop reads through
    // idx.
    const recordstore::FileForUse index = PeriodIndexForUse();
    KQ_FCB* idx = index.get();
    // An index that cannot be opened gives the same empty list as a client without periods.
    if (idx == nullptr) return periods;
    // Date 0 places the key ahead of the client's dated entries, so the first step to a greater
    // key lands on the earliest. The loop ends at the first entry of another client or at any
    // status but success.
    periodindex::SetDateKey(idx, clientNo, 0, 0);
    for (int status = _bt(kBtGetGreater, idx, taxdata::periodindex::kByDate, kSource, __LINE__, 0);
         status == kBsOk && periodindex::Decode(idx->rec).client == clientNo;
         status = _bt(kBtGetNext, idx, taxdata::periodindex::kByDate, kSource, __LINE__, 0)) {
        const periodindex::Record period = periodindex::Decode(idx->rec);
        // The index also holds entries of other kinds, which are passed over without ending the
        // walk.
        if (period.kind == periodindex::kAccountingPeriodKind)
            periods.push_back({period.period_no, static_cast<long>(period.date)});
    }
    return periods;
}

std::vector<std::uint32_t> AccountingPeriodsEndingAfter(std::uint32_t clientNo, long date) {
    std::vector<std::uint32_t> later;
    for (const AccountingPeriodEnd& p : AccountingPeriodsOf(clientNo))
        if (p.end > date) later.push_back(p.period_id);
    // The comparison is strict, so given the loaded period's own end date that period is left out.
    return later;
}

bool DeleteAssetInLaterPeriods(const G_CURRENCY* client, std::uint32_t group, std::uint32_t asset) {
    if (client == nullptr || g_Dvar3101FCB == nullptr) return false;
    // The look-ups in the loop overwrite the key buffer, so the caller's key is copied first and
    // put back after it.
    std::vector<char> keptKey(g_Dvar3101FCB->key, g_Dvar3101FCB->key + g_Dvar3101FCB->key_length);
    const std::string chart = ChartOf(client);
    bool ok = true;
    // A period without a record for the asset is no failure. A delete that fails makes the result
    // false, but the remaining periods are still tried.
    for (const std::uint32_t period : AccountingPeriodsEndingAfter(client->client_no, client->period_end.GetDay()))
        if (AssetPeriodRecordExists(chart.c_str(), period, group, asset) &&
            _bt(kBtDelete, g_Dvar3101FCB, 0, kSource, __LINE__, 1) != kBsOk)
            ok = false;
    std::memcpy(g_Dvar3101FCB->key, keptKey.data(), keptKey.size());
    (void)_bt(kBtGetEqual, g_Dvar3101FCB, 0, kSource, __LINE__, 0);  // the kept key's record, when there is one
    return ok;
}

bool AssetAppearsInLaterPeriods(const G_CURRENCY* client, std::uint32_t group, std::uint32_t asset) {
    if (client == nullptr || g_Dvar3101FCB == nullptr) return false;
    const std::string chart = ChartOf(client);
    for (const std::uint32_t period : AccountingPeriodsEndingAfter(client->client_no, client->period_end.GetDay())) {
        SetAssetPeriodKey(chart.c_str(), period, group, asset);
        // Calls _bt directly because AssetPeriodRecordExists answers false both for a missing key
        // and for a failed read, which must be told apart here.
        const int status = _bt(kBtGetEqual, g_Dvar3101FCB, 0, kSource, __LINE__, 0);
        if (status == kBsOk) return true;
        // A failed read is reported and counts as an appearance, so false means that every look-up
        // made ended in a missing key. The table's key and position are not put back, unlike in
        // DeleteAssetInLaterPeriods.
        if (status != kBsKeyNotFound) {
            _exbt_error(506, g_Dvar3101FCB, 0, kSource, __LINE__);
            return true;
        }
    }
    return false;
}
