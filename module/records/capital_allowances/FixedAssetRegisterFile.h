#pragma once
// The fixed asset register's records in the open client asset file (AssetDataAccess): the next free number of a
// category, the insert of a new asset under it, its change in place or under a new category, and the reading of
// one asset into `ass_rec`. Every write goes through `ass_rec` and its field list `ftabdvcf`.

#include <cstdint>
#include <vector>

// The 24-byte key 0 of an asset: {kind 2, client, category, number, 0, 0}.
struct FixedAssetKey {
    std::uint32_t kind = 0;
    std::uint32_t client = 0;
    std::uint32_t group = 0;
    std::uint32_t asset = 0;
    std::uint32_t extra1 = 0;
    std::uint32_t extra2 = 0;
};

// The next free number of the category for the client: one above the highest held, 1 when it holds none. -1 when
// the file could not be read (reported, code 511).
int NextAssetNumber(std::uint32_t clientNo, std::uint32_t group);

// Reads the asset of the key into `ass_rec`. False when there is none.
[[nodiscard]] bool ReadFixedAsset(const FixedAssetKey& key);

// Inserts `ass_rec` (kind and client number set) as a new asset of its category under the next free number; a
// duplicate key is retried with a new number up to five times; the asset is marked new from the register. The new
// key, or false (reported, code 510).
[[nodiscard]] bool InsertFixedAssetRecord(std::uint32_t clientNo, FixedAssetKey* key);

// Rewrites the asset of `key` from `ass_rec`. When `ass_rec.group` differs from the key's category, the asset takes
// the next number of its new category (retried as for an insert) and its record of the period `periodId` in
// dvar3101.kql under `chart` moves with it; when that move fails the asset goes back to its old key, so that no
// asset is left apart from its figures. On success `key` takes the new key. False when nothing was changed.
[[nodiscard]] bool RewriteFixedAssetRecord(FixedAssetKey* key, const char* chart, std::uint32_t periodId);

// The keys of the client's assets in key order (by category and number).
std::vector<FixedAssetKey> ClientAssetKeys(std::uint32_t clientNo);
