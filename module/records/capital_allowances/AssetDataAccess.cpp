/*
 * Opens, closes and purges the two files that hold a client's fixed assets, and hands out handles
 * and a field list for reading and writing them elsewhere. The two global control blocks are the
 * shared state: the open functions fill them, and the purge and the handles depend on them, so
 * both files must be opened first. The purge takes its list of accounting periods from a third
 * file, the period index, because the period table is reached by a full key that includes the
 * period. Store errors are reported with this module's source name and passed on as a status or
 * false.
 */
#include "records/capital_allowances/AssetDataAccess.h"

#include <cstring>
#include <string>
#include <vector>

#include "bustax/assetfiles.h"
#include "bustax/paths.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/bytes.h"
#include "taxdata/PeriodIndex.h"
#include "recordstore/recordrules.h"
#include "taxdata/TaxBusinessObjectBroker.h"

// Null stands for a closed file, and the close functions and the purge test for it.
KQ_FCB* g_ClientAssetFCB = nullptr;
KQ_FCB* g_Dvar3101FCB = nullptr;

namespace {

constexpr const char* kSource = "AssetDataAccess";

// Opens a known file of the data folder, creating it when missing. The open status.
int OpenOrCreate(KQ_FCB** fcb, const std::string& name, int recordLength, int keyLength) {
    // Tries a plain open first, and creates the file only when the store says it is not there; any
    // other failure goes straight to the report at the end.
    const char* folder = GetDBPath();
    int status = _btopen(fcb, 0, 0, recordLength, keyLength, folder, name.c_str(), owner, kBtModeNormal, kSource,
                         __LINE__, 0);
    if (status == kBsFileNotFound) {
        status = recordstore::CreateKnownFile(folder, name.c_str(), owner, false);
        // The file may have appeared between the failed open and the creation; that is as good as
        // having created it, and the second open decides.
        if (status != kBsOk && status != kBsFileAlreadyExists) {
            _exbt_error(status, nullptr, 0, kSource, __LINE__);
            return status;
        }
        status = _btopen(fcb, 0, 0, recordLength, keyLength, folder, name.c_str(), owner, kBtModeNormal, kSource,
                         __LINE__, 0);
    }
    if (status != kBsOk) _exbt_error(status, *fcb, 0, kSource, __LINE__);
    return status;
}

// The module's period index when its files are open, else one opened for this use.
recordstore::FileForUse PeriodIndexForUse() {
    return recordstore::FileForUse(
        dvar1202_fcb,
        [](KQ_FCB** fcb) { return taxdata::periodindex::Open(fcb, kBtModeReadOnly, kSource, __LINE__); }, kSource);
}

}  // namespace

bool AssetDataAccess::OpenClientAssetFile(const char* chartCode) {
    // Closing first keeps the old control block from being overwritten while open. It also means
    // that a refused chart code leaves no client asset file open, not the previous one.
    CloseClientAssetFile();
    const std::string name = bustax::ClientAssetFileName(chartCode);
    if (name.empty()) {
        _exbt_error(kBsInvalidFileName, nullptr, 0, kSource, __LINE__);
        return false;
    }
    return OpenOrCreate(&g_ClientAssetFCB, name, kClientAssetRecordLength, kClientAssetKeyLength) == kBsOk;
}

bool AssetDataAccess::OpenDvar3101() {
    CloseDvar3101();
    return OpenOrCreate(&g_Dvar3101FCB, kAssetPeriodTableFile, kAssetPeriodTableRecordLength,
                        kAssetPeriodTableKeyLength) == kBsOk;
}

void AssetDataAccess::CloseClientAssetFile() {
    // The test lets a close run when nothing is open, as happens at the first open.
    if (g_ClientAssetFCB != nullptr) _btclose(&g_ClientAssetFCB, kSource, __LINE__, 0);
}

void AssetDataAccess::CloseDvar3101() {
    if (g_Dvar3101FCB != nullptr) _btclose(&g_Dvar3101FCB, kSource, __LINE__, 0);
}

bool AssetDataAccess::PurgeAssetRecords(const G_CURRENCY* client, std::uint32_t group, std::uint32_t asset) {
    // Checked before anything is deleted, so that an asset is not removed from one file while the
    // other is closed.
    if (client == nullptr || g_ClientAssetFCB == nullptr || g_Dvar3101FCB == nullptr) {
        _exgen_error(0, "The asset files are not open: the asset was not removed.", 0, kSource, __LINE__);
        return false;
    }
    KQ_FCB* assets = g_ClientAssetFCB;
    KQ_FCB* periods = g_Dvar3101FCB;
    const std::uint32_t clientNo = client->client_no;

    // The client asset file's key is kept for the caller.
    std::vector<char> keptKey(assets->key, assets->key + assets->key_length);
    // Only the first 12 bytes are set below; the zeroed rest makes the search begin at the front
    // of the asset's records instead of at a remnant of the caller's key.
    std::memset(assets->key, 0, assets->key_length);

    // The asset's figures in every accounting period of the client.
    char periodKey[kAssetPeriodTableKeyLength] = {};
    const std::string chart(client->chart_code, strnlen(client->chart_code, sizeof client->chart_code));
    strncpy2(periodKey, chart.c_str(), 5);
    // The key holds the chart code in bytes 0 to 4, the period in 5 to 8, the group in 9 to 12 and
    // the asset in 13 to 16. Only the period differs between rounds, so the other parts are set
    // once.
    le::Put<std::uint32_t>(periodKey, 9, group);
    le::Put<std::uint32_t>(periodKey, 13, asset);
    bool ok = true;
    const recordstore::FileForUse index = PeriodIndexForUse();
    if (KQ_FCB* idx = index.get(); idx != nullptr) {
        // The walk starts just after {client, 0, 0} and ends at the first record of another client
        // or at any status other than success.
        taxdata::periodindex::SetDateKey(idx, clientNo, 0, 0);
        for (int status = _bt(kBtGetGreater, idx, 0, kSource, __LINE__, 0);
             status == kBsOk && taxdata::periodindex::Decode(idx->rec).client == clientNo;
             status = _bt(kBtGetNext, idx, 0, kSource, __LINE__, 0)) {
            const taxdata::periodindex::Record period = taxdata::periodindex::Decode(idx->rec);
            // The index holds other kinds of period too, which have no part in this key.
            if (period.kind != taxdata::periodindex::kAccountingPeriodKind) continue;
            std::memcpy(periodKey + 5, &period.period_no, 4);
            std::memset(periods->key, 0, periods->key_length);
            // A period in which the asset has no record is passed over and does not count as a
            // failure.
            std::memcpy(periods->key, periodKey, sizeof periodKey);
            // A period record left behind would outlive its asset: its failed deletion fails the purge too.
            if (_bt(kBtGetEqual, periods, 0, kSource, __LINE__, 0) == kBsOk &&
                _bt(kBtDelete, periods, 0, kSource, __LINE__, 0) != kBsOk)
                ok = false;
        }
    }

    // Every record of the asset in the client asset file, on key 1 {client, group, asset, kind, ...}.
    le::Put<std::uint32_t>(assets->key, 0, clientNo);
    le::Put<std::uint32_t>(assets->key, 4, group);
    le::Put<std::uint32_t>(assets->key, 8, asset);
    // The key starts with the client at offset 0, but the record has it at 4, so the comparisons
    // sit four bytes further on than the key parts set above. They end the walk as soon as client,
    // group or asset changes.
    for (int status = _bt(kBtGetGreaterEqual, assets, 1, kSource, __LINE__, 0);
         status == kBsOk && le::Take<std::uint32_t>(assets->rec, 4) == clientNo &&
         le::Take<std::uint32_t>(assets->rec, 8) == group && le::Take<std::uint32_t>(assets->rec, 12) == asset;
         status = _bt(kBtGetNext, assets, 1, kSource, __LINE__, 0)) {
        if (_bt(kBtDelete, assets, 0, kSource, __LINE__, 0) != kBsOk) ok = false;
    }

    std::memcpy(assets->key, keptKey.data(), keptKey.size());
    // Sent even when a deletion failed, since other records may already be gone.
    CTaxBusinessObjectBroker::Event(6, client->client_ref, chart.c_str(), client->period_id);
    return ok;
}

// The handle copies the control block pointer as it is now, so one taken before the file is opened
// or reopened does not follow the change.
KQ_TCB ClientAssetHandle() {
    KQ_TCB tcb;
    tcb.fcb = g_ClientAssetFCB;
    tcb.desc = &bustax::ClientAssetDescriptor();
    return tcb;
}

KQ_TCB Dvar3101Handle() {
    KQ_TCB tcb;
    tcb.fcb = g_Dvar3101FCB;
    tcb.desc = &bustax::AssetPeriodTableDescriptor();
    return tcb;
}

const FAC_ROW* AssetPeriodRecordFields() {
    // Built on the first call and never altered, so the returned pointer stays valid; its rows
    // point into the one shared record.
    static const std::vector<FAC_ROW> rows = bustax::AssetPeriodFields(&g_AssetPeriodRecord);
    return rows.data();
}

bool IsCutBackAssetPeriodRecord(int measure) { return measure <= bustax::AssetPeriodKeyAndFlagsMeasure(); }
