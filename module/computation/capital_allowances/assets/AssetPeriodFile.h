#pragma once
// The records of the individual-assets table dvar3101.kql that the capital-allowance options read and write one
// asset at a time through `g_AssetPeriodRecord`: the key {chart code, period id, group, asset number}, the read of
// one record, the write of the record built for a period (its brought-forward bit set, the stored flags kept), and
// the walks over an asset's records in the client's later accounting periods. The table must be open
// (AssetDataAccess::OpenDvar3101); each call answers failure when it is not.

#include <cstdint>
#include <vector>

#include "sharedtypes/client.h"

// The table's key of an asset's record: the chart code (at most 4 characters, zero-ended in 5 bytes), period id,
// group and asset number.
void PutAssetPeriodKey(char* key, const char* chartCode, std::uint32_t periodId, std::uint32_t group,
                       std::uint32_t asset);
// The key put into the open table's key buffer.
void SetAssetPeriodKey(const char* chartCode, std::uint32_t periodId, std::uint32_t group, std::uint32_t asset);

// Whether the asset's record of the period is in the table (the record becomes the table's current one).
bool AssetPeriodRecordExists(const char* chartCode, std::uint32_t periodId, std::uint32_t group,
                             std::uint32_t asset);
// Reads the asset's record of the period into `g_AssetPeriodRecord`. False (the record left as it was) when it is
// not there or the table is not open.
bool ReadAssetPeriodRecord(const char* chartCode, std::uint32_t periodId, std::uint32_t group, std::uint32_t asset);
// Unpacks the table's current record into `g_AssetPeriodRecord`.
bool UnpackCurrentAssetPeriodRecord();

// Stores `g_AssetPeriodRecord` under its own key: inserted with the brought-forward bit set when new; otherwise the
// stored flags are read back into it, the brought-forward bit added, and the record updated. The store's status
// (0 stored); failures are reported by the record store.
[[nodiscard]] int WriteAssetPeriodRecord();
// Rewrites the stored record of `g_AssetPeriodRecord`'s key with the record's fields (the stored flags as the record
// holds them). The store's status (0 stored).
[[nodiscard]] int RewriteAssetPeriodRecord();

// The client's accounting periods in date order: each period's id and end date.
struct AccountingPeriodEnd {
    std::uint32_t period_id = 0;
    long end = 0;
};
std::vector<AccountingPeriodEnd> AccountingPeriodsOf(std::uint32_t clientNo);
// The ids of the client's accounting periods that end after `date`, in date order.
std::vector<std::uint32_t> AccountingPeriodsEndingAfter(std::uint32_t clientNo, long date);
// Deletes the asset's records of every accounting period of the client after the client record's period. The
// table's key buffer is kept. False when a delete was refused (reported).
[[nodiscard]] bool DeleteAssetInLaterPeriods(const G_CURRENCY* client, std::uint32_t group, std::uint32_t asset);
// Whether the asset has a record in an accounting period of the client after the client record's period. A look-up
// that fails for another reason than a missing record is reported as record-store error 506 and counts as found,
// so that nothing is marked on a table that could not be read.
bool AssetAppearsInLaterPeriods(const G_CURRENCY* client, std::uint32_t group, std::uint32_t asset);
