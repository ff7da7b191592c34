#pragma once
// The list of the individual assets of the loaded period (" Maintain Individual Assets"): one row per asset that
// has a record of the period in dvar3101.kql and is neither excluded from allowances nor pooled; choosing a row
// opens the asset period screen on it. Both asset files must be open.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "busobjects/Assets.h"

class CAccountPeriod;

// Runs the list until it is closed; "No Assets Registered" (titled "Warning") when the period has no row.
void MaintainIndividualAssets();

// The text cut to `width` characters (not bytes, never inside a character) and padded with blanks to it, on the
// left (right-aligned) or on the right.
std::string AssetListCell(const std::string& text, std::size_t width, bool leftAligned);
// The name of a trade of the loaded client; empty when it has none of that id.
std::string AssetTradeName(std::uint32_t tradeId);
// The heading line and the column count of the list: eleven columns for a client with one trade, twelve (with the
// trade's name first) for a client with several.
std::string AssetListHeading(bool multipleTrades);
int AssetListColumnCount(bool multipleTrades);
// A money cell: "£" and the amount in up to 10 significant digits (1500 as £1500, 0 as £0).
std::string AssetListMoney(double amount);
// The addition code of an asset period: "A", "A/S", "S" or empty.
std::string AssetListAdditionCode(const CAssetPeriod& period);
// The row of an asset period and its asset; `tradeName` is used only with several trades.
std::string FormatAssetListRow(const CAssetPeriod& period, const CAsset& asset, bool multipleTrades,
                               const std::string& tradeName, int numberOfCTAPs);
// The rows of the period: for each dvar3101.kql record of the client's chart and period in key order whose asset
// period and asset are found, not excluded and not pooled, its group and asset number with the row text.
struct AssetListRow {
    std::uint32_t group = 0;
    std::uint32_t asset = 0;
    std::string text;
};
std::vector<AssetListRow> BuildAssetListRows();
// Rows the list page shows: the period's asset periods plus 10, at most 40.
int AssetListPageRows();

// Opens the asset period screen on the asset of a row; nothing when the asset or its asset period is not found.
void OpenAssetPeriodScreen(CAccountPeriod* accountPeriod, std::uint32_t group, std::uint32_t asset);
