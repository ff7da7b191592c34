#pragma once
// The two plain records that carry one individual asset: its standing data (`ASSET_MAIN_DATA`, the record of the
// client asset file dvcf<chart>.kql, held process-wide as `ass_rec`) and its figures for one accounting period and
// its CTAPs (`ASSET_PERIOD_DATA`, the record of the individual-assets table dvar3101.kql, held process-wide by the
// module as `g_AssetPeriodRecord`). Both are exchanged byte for byte with the shared business-tax library: packed,
// little-endian, fixed-width. Read and write them with field tables (whose rows point at base + offsetof) or byte
// copies, never through pointers to their members.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the asset records are little-endian byte images of these structs");

#pragma pack(push, 1)

// One asset's figures for one accounting period (201 bytes). Amounts are doubles, numbers 32-bit signed, flags one
// character ('Y' or other).
struct ASSET_PERIOD_DATA {
    char code[5];            // chart code of the client: at most 4 characters and a terminating zero
    std::int32_t period;     // accounting period id
    std::int32_t group;      // asset category
    std::int32_t asset_no;   // asset number within the category
    double wdv_bf;           // written-down value brought forward into the period
    double wda;              // WDA or FYA of the period
    double wda_ctap1;
    double wda_ctap2;
    double wda_ctap3;
    double wda_ctap4;
    double add_value;        // the asset's addition in the period
    double add_ctap1;
    double add_ctap2;
    double add_ctap3;
    double add_ctap4;
    double disp;             // disposal value, or the value moved into a pool by a transfer to pool
    char trans_to_pool;      // 'Y' transferred to a pool in the period
    std::int32_t trans_ctap; // CTAP of that transfer, counted from 0
    char disp_flag;          // 'Y' the asset left individual treatment in the period
    double pte;              // carried unchanged
    std::int32_t ptef1;      // carried unchanged
    std::int32_t ptef2;      // carried unchanged
    char add_flag;           // 'Y' acquired in the period
    std::int32_t flags;      // bits; kAssetPeriodBroughtForward marks a record written by the bring forward
    std::int32_t environ_friend;  // 1 environmentally beneficial and pooled
    double addfya100;        // the part of the addition qualifying for the 100 percent FYA
    double fya100;           // 100 percent FYA given
    double aia;              // AIA of the period
    double aia_ctap1;
    double aia_ctap2;
    double aia_ctap3;
    double aia_ctap4;
    char applies_at_ten;     // 'Y' the asset's allowances run at the special rate
};

// One asset's standing data (344 bytes). Dates are day numbers, 0 for none.
struct ASSET_MAIN_DATA {
    std::uint32_t record_kind;     // kAssetRecordKind for an asset
    std::uint32_t client_no;
    std::uint32_t group;           // asset category
    std::uint32_t asset_no;        // number of the asset within its category
    std::int32_t purchase_date;
    double price;
    std::int32_t disposal_date;    // 0: not disposed of
    char lease_marker;             // 'F' leased; 'N' in a cleared record
    char ca_marks;                 // bits kAssetMark...: what capital allowances still have to see of the asset
    double disposal_value;
    char desc1[51];                // first description line (UTF-8, zero-ended)
    char desc2[51];                // second description line
    std::int32_t wda_sdate;        // date from which writing-down allowances start
    double initial_wdv;
    char pooled_flag;              // 'Y' included in a pool
    char pool_type;                // 'G' main pool, 'M' single pool of an expensive car, 'S' special-rate pool
    char make_model[129];          // make and model of a car
    std::uint32_t fuel_type;
    double co2;                    // grams per kilometre; negative when not known
    char CAexclude_flag;           // 'Y' excluded from capital allowances
    char no_fya_flag;
    char fya100_flag;
    char environ_friend_flag;
    char do_not_apply_aia;
    std::uint32_t additional_flags;
    double price_fraction;
    double full_price;
    double disposal_fraction;
    double full_disposal_value;
    std::uint32_t multiple_trade_id;
};

#pragma pack(pop)

inline constexpr std::uint32_t kAssetRecordKind = 2;
// Bits of ASSET_MAIN_DATA::ca_marks. An asset added in the fixed asset register is marked new until the capital
// allowances menu is opened; a car whose pool and AIA flags were put right is marked until its pools are worked out
// again.
inline constexpr char kAssetMarkNewFromRegister = 1;
inline constexpr char kAssetMarkWDAToRecalculate = 2;
// Bit of ASSET_PERIOD_DATA::flags: the record was written by the bring forward.
inline constexpr std::int32_t kAssetPeriodBroughtForward = 2;

static_assert(sizeof(ASSET_PERIOD_DATA) == 201);
static_assert(offsetof(ASSET_PERIOD_DATA, code) == 0);
static_assert(offsetof(ASSET_PERIOD_DATA, period) == 5);
static_assert(offsetof(ASSET_PERIOD_DATA, group) == 9);
static_assert(offsetof(ASSET_PERIOD_DATA, asset_no) == 13);
static_assert(offsetof(ASSET_PERIOD_DATA, wdv_bf) == 17);
static_assert(offsetof(ASSET_PERIOD_DATA, wda) == 25);
static_assert(offsetof(ASSET_PERIOD_DATA, wda_ctap1) == 33);
static_assert(offsetof(ASSET_PERIOD_DATA, wda_ctap4) == 57);
static_assert(offsetof(ASSET_PERIOD_DATA, add_value) == 65);
static_assert(offsetof(ASSET_PERIOD_DATA, add_ctap1) == 73);
static_assert(offsetof(ASSET_PERIOD_DATA, add_ctap4) == 97);
static_assert(offsetof(ASSET_PERIOD_DATA, disp) == 105);
static_assert(offsetof(ASSET_PERIOD_DATA, trans_to_pool) == 113);
static_assert(offsetof(ASSET_PERIOD_DATA, trans_ctap) == 114);
static_assert(offsetof(ASSET_PERIOD_DATA, disp_flag) == 118);
static_assert(offsetof(ASSET_PERIOD_DATA, pte) == 119);
static_assert(offsetof(ASSET_PERIOD_DATA, ptef1) == 127);
static_assert(offsetof(ASSET_PERIOD_DATA, ptef2) == 131);
static_assert(offsetof(ASSET_PERIOD_DATA, add_flag) == 135);
static_assert(offsetof(ASSET_PERIOD_DATA, flags) == 136);
static_assert(offsetof(ASSET_PERIOD_DATA, environ_friend) == 140);
static_assert(offsetof(ASSET_PERIOD_DATA, addfya100) == 144);
static_assert(offsetof(ASSET_PERIOD_DATA, fya100) == 152);
static_assert(offsetof(ASSET_PERIOD_DATA, aia) == 160);
static_assert(offsetof(ASSET_PERIOD_DATA, aia_ctap1) == 168);
static_assert(offsetof(ASSET_PERIOD_DATA, aia_ctap4) == 192);
static_assert(offsetof(ASSET_PERIOD_DATA, applies_at_ten) == 200);

static_assert(sizeof(ASSET_MAIN_DATA) == 344);
static_assert(offsetof(ASSET_MAIN_DATA, record_kind) == 0);
static_assert(offsetof(ASSET_MAIN_DATA, client_no) == 4);
static_assert(offsetof(ASSET_MAIN_DATA, group) == 8);
static_assert(offsetof(ASSET_MAIN_DATA, asset_no) == 12);
static_assert(offsetof(ASSET_MAIN_DATA, purchase_date) == 16);
static_assert(offsetof(ASSET_MAIN_DATA, price) == 20);
static_assert(offsetof(ASSET_MAIN_DATA, disposal_date) == 28);
static_assert(offsetof(ASSET_MAIN_DATA, lease_marker) == 32);
static_assert(offsetof(ASSET_MAIN_DATA, ca_marks) == 33);
static_assert(offsetof(ASSET_MAIN_DATA, disposal_value) == 34);
static_assert(offsetof(ASSET_MAIN_DATA, desc1) == 42);
static_assert(offsetof(ASSET_MAIN_DATA, desc2) == 93);
static_assert(offsetof(ASSET_MAIN_DATA, wda_sdate) == 144);
static_assert(offsetof(ASSET_MAIN_DATA, initial_wdv) == 148);
static_assert(offsetof(ASSET_MAIN_DATA, pooled_flag) == 156);
static_assert(offsetof(ASSET_MAIN_DATA, pool_type) == 157);
static_assert(offsetof(ASSET_MAIN_DATA, make_model) == 158);
static_assert(offsetof(ASSET_MAIN_DATA, fuel_type) == 287);
static_assert(offsetof(ASSET_MAIN_DATA, co2) == 291);
static_assert(offsetof(ASSET_MAIN_DATA, CAexclude_flag) == 299);
static_assert(offsetof(ASSET_MAIN_DATA, no_fya_flag) == 300);
static_assert(offsetof(ASSET_MAIN_DATA, fya100_flag) == 301);
static_assert(offsetof(ASSET_MAIN_DATA, environ_friend_flag) == 302);
static_assert(offsetof(ASSET_MAIN_DATA, do_not_apply_aia) == 303);
static_assert(offsetof(ASSET_MAIN_DATA, additional_flags) == 304);
static_assert(offsetof(ASSET_MAIN_DATA, price_fraction) == 308);
static_assert(offsetof(ASSET_MAIN_DATA, full_price) == 316);
static_assert(offsetof(ASSET_MAIN_DATA, disposal_fraction) == 324);
static_assert(offsetof(ASSET_MAIN_DATA, full_disposal_value) == 332);
static_assert(offsetof(ASSET_MAIN_DATA, multiple_trade_id) == 340);
