// The two record files of the fixed asset register and their field lists.
//
// Client asset file dvcf<chart>.kql, one a client chart, in the data folder: records of at most 540 bytes under a
// 24-byte key buffer. The first 28 bytes are the key area, seven 4-byte fields numbered for the field access:
//     0 field 1 record kind (kAssetRecordKind for an asset's standing record) | 4 field 2 client number
//     8 field 3 group | 12 field 4 asset number | 16 field 6 | 20 field 5 | 24 field 7 (0 for asset records)
// Key 0 {kind, client, group, asset, field 6, first two bytes of field 5}; key 1 {client, group, asset, kind, ...}.
// The data area after the key area holds the asset record's fields (the list `ftabdvcf`, over ASSET_MAIN_DATA):
//     10 purchase_date (4)      11 price (8)              12 disposal_date (4)      13 lease_marker (1)
//     14 disposal_value (8)     15 desc1 (text, 51)       16 desc2 (text, 51)       17 wda_sdate (4)
//     18 initial_wdv (8)        19 pooled_flag (1)        20 pool_type (1)          21 make_model (text, 129)
//     22 fuel_type (4)          23 co2 (8)                24 CAexclude_flag (1)     25 no_fya_flag (1)
//     26 fya100_flag (1)        27 environ_friend_flag (1) 28 do_not_apply_aia (1)  29 additional_flags (4)
//     30 price_fraction (8)     31 full_price (8)         32 disposal_fraction (8)  33 full_disposal_value (8)
//     34 multiple_trade_id (4)
// Fields 1 to 4 of the list are the key fields record_kind, client_no, group and asset_no.
//
// Individual-assets table dvar3101.kql, shared by every client, in the data folder: records of 1017 bytes under a
// 17-byte key {chart code text (5, zero-ended), period id, group, asset number} (fields 1 to 4); the data area from
// byte 17 holds the asset period record's fields by the numbers of AssetPeriodFields (33 entries, raw values).
#pragma once

#include <string>
#include <vector>

#include "recordstore/fac.h"
#include "sharedtypes/assetrecords.h"

inline constexpr int kClientAssetRecordLength = 540;
inline constexpr int kClientAssetKeyLength = 24;
inline constexpr int kClientAssetKeyArea = 28;
inline constexpr const char* kAssetPeriodTableFile = "dvar3101.kql";
inline constexpr int kAssetPeriodTableRecordLength = 1017;
inline constexpr int kAssetPeriodTableKeyLength = 17;
// The dvar3101.kql field number of ASSET_PERIOD_DATA::flags.
inline constexpr std::uint32_t kAssetPeriodFlagsField = 200;

// The shared record of one asset's standing data (zero at start).
extern ASSET_MAIN_DATA ass_rec;

namespace bustax {

// A chart code that may name a client asset file: 1 to 4 ASCII letters or digits.
bool IsValidChartCode(const char* chart);
// "dvcf<chart>.kql"; empty when the chart code is not valid.
std::string ClientAssetFileName(const char* chart);

// Descriptors of the two files (key fields as segments; the data area after the key area).
const TLD_DESC& ClientAssetDescriptor();
const TLD_DESC& AssetPeriodTableDescriptor();

// The asset record's field list over `record` (key fields 1 to 4, then the data fields above), ended by the end row.
std::vector<FAC_ROW> AssetMainFields(ASSET_MAIN_DATA* record);
// The dvar3101.kql field list over `record`: code, period, group, asset_no, wdv_bf, wda, add_flag, add_value,
// disp_flag, disp, trans_to_pool, pte, ptef1, ptef2, wda_ctap1-4, add_ctap1-4, trans_ctap, flags, environ_friend,
// addfya100, fya100, aia, aia_ctap1-4, applies_at_ten (33 entries), ended by the end row.
std::vector<FAC_ROW> AssetPeriodFields(ASSET_PERIOD_DATA* record);

// The used length of a dvar3101.kql record holding its key and the flags field alone: a record measuring no more
// holds no figure.
int AssetPeriodKeyAndFlagsMeasure();

}  // namespace bustax

// The asset record's field list over `ass_rec`.
const FAC_ROW* ftabdvcf();
