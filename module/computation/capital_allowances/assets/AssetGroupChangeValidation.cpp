/*
 * Looks for an asset's figures in the client's other accounting periods by probing the
 * individual-assets table with one key per period. The probes use the table's shared key buffer,
 * so the function saves the key first and returns the table to it at the end.
 */
#include "computation/capital_allowances/assets/AssetGroupChangeValidation.h"

#include <cstring>
#include <vector>

#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "recordstore/btrieve.h"

namespace {
constexpr const char* kSource = "AssetGroupChangeValidation";
}  // namespace

bool CAssetGroupChangeValidation::IsValidToChangeGroup(const PMCO_INT_REF& client, const char* chartCode,
                                                       std::uint32_t periodId, std::uint32_t group,
                                                       std::uint32_t assetNo) {
    KQ_FCB* table = g_Dvar3101FCB;
    if (table == nullptr || chartCode == nullptr) return false;
    // Copied before the first SetAssetPeriodKey overwrites the buffer.
    std::vector<char> keptKey(table->key, table->key + table->key_length);
    bool valid = true;
    for (const AccountingPeriodEnd& period : AccountingPeriodsOf(client.client_no)) {
        if (period.period_id == periodId) continue;
        SetAssetPeriodKey(chartCode, period.period_id, group, assetNo);
        // A key-only look-up is enough, as the answer rests on the status and not on the record's
        // content.
        const int status = _bt(kBtGetEqual + kBtKeyOnly, table, 0, kSource, __LINE__, 0);
        if (status != kBsKeyNotFound && status != kBsEndOfFile) {
            valid = false;  // held in another period, or the table could not be read
            // Leaves the loop rather than the function, so that the key and position are still put
            // back below.
            break;
        }
    }
    std::memcpy(table->key, keptKey.data(), keptKey.size());
    (void)_bt(kBtGetEqual, table, 0, kSource, __LINE__, 0);  // the kept key's record, when there is one
    return valid;
}
