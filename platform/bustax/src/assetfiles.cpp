#include "bustax/assetfiles.h"

#include <cctype>
#include <cstddef>
#include <cstring>

ASSET_MAIN_DATA ass_rec{};

namespace bustax {
namespace {

// A row over the member at `offset` of the record at `base` (a field table never holds a typed pointer to a member
// of a packed record; the field access moves bytes).
FAC_ROW Row(std::uint32_t id, void* base, std::size_t offset, std::uint32_t width, std::uint16_t kind = kFacNumber) {
    return FAC_ROW{id, width, kind, static_cast<char*>(base) + offset};
}

#define MAIN_ROW(id, member) Row(id, r, offsetof(ASSET_MAIN_DATA, member), sizeof(ASSET_MAIN_DATA::member))
#define MAIN_TEXT(id, member) \
    Row(id, r, offsetof(ASSET_MAIN_DATA, member), sizeof(ASSET_MAIN_DATA::member), kFacText)
#define PERIOD_ROW(id, member) Row(id, r, offsetof(ASSET_PERIOD_DATA, member), sizeof(ASSET_PERIOD_DATA::member))

constexpr TLD_SEGMENT kClientAssetSegments[] = {{1, 0, 4}, {2, 4, 4}, {3, 8, 4}, {4, 12, 4},
                                                {6, 16, 4}, {5, 20, 4}, {7, 24, 4}};
constexpr TLD_SEGMENT kAssetPeriodSegments[] = {{1, 0, 5}, {2, 5, 4}, {3, 9, 4}, {4, 13, 4}};

}  // namespace

bool IsValidChartCode(const char* chart) {
    if (chart == nullptr) return false;
    const std::size_t n = strnlen(chart, 5);  // a code is read no further than the five bytes of its field
    if (n < 1 || n > 4) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(chart[i]);
        if (c >= 0x80 || !std::isalnum(c)) return false;
    }
    return true;
}

std::string ClientAssetFileName(const char* chart) {
    if (!IsValidChartCode(chart)) return {};
    return std::string("dvcf") + chart + ".kql";
}

const TLD_DESC& ClientAssetDescriptor() {
    static const TLD_DESC desc{kClientAssetKeyLength, kClientAssetRecordLength, kClientAssetKeyArea, nullptr,
                               nullptr,              kClientAssetSegments,     7,                  2,
                               0};
    return desc;
}

const TLD_DESC& AssetPeriodTableDescriptor() {
    static const TLD_DESC desc{kAssetPeriodTableKeyLength, kAssetPeriodTableRecordLength, kAssetPeriodTableKeyLength,
                               kAssetPeriodTableFile,      nullptr,                       kAssetPeriodSegments,
                               4,                          1,                             0};
    return desc;
}

std::vector<FAC_ROW> AssetMainFields(ASSET_MAIN_DATA* r) {
    return {
        MAIN_ROW(1, record_kind),          MAIN_ROW(2, client_no),          MAIN_ROW(3, group),
        MAIN_ROW(4, asset_no),             MAIN_ROW(10, purchase_date),     MAIN_ROW(11, price),
        MAIN_ROW(12, disposal_date),       MAIN_ROW(13, lease_marker),      MAIN_ROW(14, disposal_value),
        MAIN_TEXT(15, desc1),              MAIN_TEXT(16, desc2),            MAIN_ROW(17, wda_sdate),
        MAIN_ROW(18, initial_wdv),         MAIN_ROW(19, pooled_flag),       MAIN_ROW(20, pool_type),
        MAIN_TEXT(21, make_model),         MAIN_ROW(22, fuel_type),         MAIN_ROW(23, co2),
        MAIN_ROW(24, CAexclude_flag),      MAIN_ROW(25, no_fya_flag),       MAIN_ROW(26, fya100_flag),
        MAIN_ROW(27, environ_friend_flag), MAIN_ROW(28, do_not_apply_aia),  MAIN_ROW(29, additional_flags),
        MAIN_ROW(30, price_fraction),      MAIN_ROW(31, full_price),        MAIN_ROW(32, disposal_fraction),
        MAIN_ROW(33, full_disposal_value), MAIN_ROW(34, multiple_trade_id), MAIN_ROW(35, ca_marks),
        FAC_ROW{},
    };
}

std::vector<FAC_ROW> AssetPeriodFields(ASSET_PERIOD_DATA* r) {
    return {
        PERIOD_ROW(1, code),       PERIOD_ROW(2, period),      PERIOD_ROW(3, group),
        PERIOD_ROW(4, asset_no),   PERIOD_ROW(10, wdv_bf),     PERIOD_ROW(11, wda),
        PERIOD_ROW(12, add_flag),  PERIOD_ROW(13, add_value),  PERIOD_ROW(14, disp_flag),
        PERIOD_ROW(15, disp),      PERIOD_ROW(16, trans_to_pool), PERIOD_ROW(17, pte),
        PERIOD_ROW(18, ptef1),     PERIOD_ROW(19, ptef2),      PERIOD_ROW(20, wda_ctap1),
        PERIOD_ROW(21, wda_ctap2), PERIOD_ROW(24, wda_ctap3),  PERIOD_ROW(25, wda_ctap4),
        PERIOD_ROW(22, add_ctap1), PERIOD_ROW(23, add_ctap2),  PERIOD_ROW(26, add_ctap3),
        PERIOD_ROW(27, add_ctap4), PERIOD_ROW(106, trans_ctap), PERIOD_ROW(kAssetPeriodFlagsField, flags),
        PERIOD_ROW(201, environ_friend), PERIOD_ROW(202, addfya100), PERIOD_ROW(203, fya100),
        PERIOD_ROW(28, aia),       PERIOD_ROW(29, aia_ctap1),  PERIOD_ROW(30, aia_ctap2),
        PERIOD_ROW(31, aia_ctap3), PERIOD_ROW(32, aia_ctap4),  PERIOD_ROW(204, applies_at_ten),
        FAC_ROW{},
    };
}

int AssetPeriodKeyAndFlagsMeasure() {
    return kAssetPeriodTableKeyLength +
           static_cast<int>(recordstore::fac::EntrySize(kAssetPeriodFlagsField, sizeof(ASSET_PERIOD_DATA::flags)));
}

}  // namespace bustax

const FAC_ROW* ftabdvcf() {
    static const std::vector<FAC_ROW> rows = bustax::AssetMainFields(&ass_rec);
    return rows.data();
}
