#pragma once
// The client's fixed asset register (" Fixed Asset Maintenance"): every asset of the client asset file listed by
// category and number, inserted, changed and deleted on the asset form. A saved asset is brought into the loaded
// period at once. The caller holds the capital-allowance lock and has both asset files open.

#include <string>

#include "records/capital_allowances/FixedAssetRegisterFile.h"
#include "sharedtypes/assetrecords.h"

// The list's heading line and tab stops, with or without the trade column.
std::string FixedAssetListHeading(bool multipleTrades);
// The row of an asset (every cell cut to its width in characters): the trade name first when `multipleTrades`.
std::string FormatFixedAssetRow(const ASSET_MAIN_DATA& asset, bool multipleTrades, const std::string& tradeName,
                                bool hasBuildingsAllowanceData);

// Runs the asset form for a new asset with the default category; on success `key` names it.
bool InsertFixedAsset(FixedAssetKey* key, long defaultCategory);
// Runs the asset form on the asset of `key`; a change of category gives `key` the new key.
bool ChangeFixedAsset(FixedAssetKey* key);
// Deletes the asset of `key` from every period after confirmation.
bool DeleteFixedAsset(const FixedAssetKey& key);
