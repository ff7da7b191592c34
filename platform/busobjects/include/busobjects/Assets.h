// The business objects of the fixed asset register: an asset's standing data (`CAsset`), its capital-allowance
// figures for one accounting period and its CTAPs (`CAssetPeriod`), and the collections the broker hands out.
//
// Record file boassets.kql in the data folder (160-byte records, packed, little-endian), one record per asset:
//     0 u32 client number | 4 u32 group (asset category) | 8 u32 asset number within the group
//    12 u32 purchase date (day number) | 16 u32 disposal date (day number, 0 = not disposed of)
//    20 f64 price | 28 f64 disposal value | 36 f64 initial written-down value
//    44 char pooled flag ('Y' included in a pool) | 45 char pool type ('G' main, 'M' motor car, 'S' special rate)
//    46 char excluded flag ('Y' excluded from capital allowances, 'N' claimed)
//    47 char no-FYA flag | 48 char FYA-100 flag | 49 char environmentally friendly flag
//    50 char do-not-apply-AIA flag ('Y'/'N' each) | 51 1 byte reserved (0)
//    52 u32 additional flags (1 car rules do not apply, 2 zero-emission goods vehicle, 32 enterprise zone,
//       64 electric charge point, 128 research and development allowance, 256 zero-emission car)
//    56 u32 multiple-trade id (0: no trade given) | 60 char[51] description (UTF-8, NUL-ended)
//   111 49 bytes reserved (0)
//   key 0 = {client, group, asset number}, unique.
//
// Record file boasstpd.kql in the data folder (192-byte records, packed, little-endian), one record per asset and
// accounting period:
//     0 u32 client number | 4 u32 period id | 8 u32 group | 12 u32 asset number
//    16 char[5] chart code (NUL-ended) | 21 char transferred to a pool ('Y') | 22 char disposal flag ('Y')
//    23 char addition flag ('Y') | 24 i32 CTAP of the transfer, counted from 0 | 28 i32 flags
//    32 i32 environmentally friendly and pooled (1) | 36 char applies at the special rate ('Y') | 37 3 bytes (0)
//    40 doubles, in this order: written-down value brought forward, WDA of the period, WDA of CTAPs 1-4,
//       addition of the period, additions of CTAPs 1-4, disposal value (or the value moved into a pool by a
//       transfer), AIA of the period, AIA of CTAPs 1-4, addition qualifying for 100% FYA, 100% FYA given (to 191)
//   key 0 = {client, period id, group, asset number}, unique.
// Missing files hold no assets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kAssetFile = "boassets.kql";
inline constexpr int kAssetRecordLength = 160;
inline constexpr const char* kAssetPeriodFile = "boasstpd.kql";
inline constexpr int kAssetPeriodRecordLength = 192;

// Bits of an asset's additional flags.
inline constexpr std::uint32_t kAssetCarRulesDoNotApply = 1;
inline constexpr std::uint32_t kAssetZeroEmissionsGoodsVehicle = 2;
inline constexpr std::uint32_t kAssetEnterpriseZone = 32;
inline constexpr std::uint32_t kAssetElectricChargePoint = 64;
inline constexpr std::uint32_t kAssetResearchAndDevelopment = 128;
inline constexpr std::uint32_t kAssetZeroEmissionsCar = 256;

// An asset's standing data, as stored.
struct AssetData {
    std::uint32_t group = 0;
    std::uint32_t asset_no = 0;
    std::int32_t purchase_date = 0;
    std::int32_t disposal_date = 0;
    double price = 0;
    double disposal_value = 0;
    double initial_wdv = 0;
    char pooled_flag = 'N';
    char pool_type = 'G';
    char ca_exclude_flag = 'N';
    char no_fya_flag = 'N';
    char fya100_flag = 'N';
    char environ_friend_flag = 'N';
    char do_not_apply_aia = 'N';
    std::uint32_t additional_flags = 0;
    std::uint32_t multiple_trade_id = 0;
    std::string description;
};

class CAsset {
public:
    CAsset() = default;
    explicit CAsset(AssetData data) : d_(std::move(data)) {}

    std::uint32_t GetGroup() const { return d_.group; }
    std::uint32_t GetAssetNo() const { return d_.asset_no; }
    long GetPurchase_date() const { return d_.purchase_date; }
    long GetDisposal_date() const { return d_.disposal_date; }
    double GetPrice() const { return d_.price; }
    double GetDisposal_value() const { return d_.disposal_value; }
    // The disposal value, never more than the price (what a disposal takes out of a pool).
    double GetLimitedDisposalValue() const;
    double GetInitial_wdv() const { return d_.initial_wdv; }
    char GetPooled_flag() const { return d_.pooled_flag; }
    char GetPool_type() const { return d_.pool_type; }
    char GetCAexclude_flag() const { return d_.ca_exclude_flag; }
    char GetNoFYAFlag() const { return d_.no_fya_flag; }
    char GetFYA100Flag() const { return d_.fya100_flag; }
    void SetFYA100Flag(char flag) { d_.fya100_flag = flag; }
    char GetEnvironFriendFlag() const { return d_.environ_friend_flag; }
    char GetDo_Not_Apply_AIA() const { return d_.do_not_apply_aia; }
    std::uint32_t GetAdditionalFlags() const { return d_.additional_flags; }
    std::uint32_t GetMultipleTradeID() const { return d_.multiple_trade_id; }
    const std::string& GetDesc1() const { return d_.description; }

    bool GetEnterpriseZonesApply() const { return (d_.additional_flags & kAssetEnterpriseZone) != 0; }
    bool GetIsZeroEmissionsGoodsVehicle() const {
        return (d_.additional_flags & kAssetZeroEmissionsGoodsVehicle) != 0;
    }
    bool GetIsElectricChargePoint() const { return (d_.additional_flags & kAssetElectricChargePoint) != 0; }
    bool GetIsZeroEmissionsCars() const { return (d_.additional_flags & kAssetZeroEmissionsCar) != 0; }
    bool GetIsRDA() const { return (d_.additional_flags & kAssetResearchAndDevelopment) != 0; }
    // Patents and licences are kept in asset group 148; they have allowances of their own.
    bool IsPatentAndLicences() const { return d_.group == kPatentsAndLicencesGroup; }
    // A car kept in a single pool of its own: motor pool, not pooled, price above the expensive-car limit.
    bool IsExpensiveCar() const;
    // Whether the asset's additions need a first-year rate worked out: it is not excluded from allowances.
    bool RequiresFYARateCalculation() const { return d_.ca_exclude_flag == 'N'; }
    // Disposed of from `start` to `end` inclusive.
    bool GetWasAssetDisposedOfInPeriod(long start, long end) const {
        return d_.disposal_date != 0 && d_.disposal_date >= start && d_.disposal_date <= end;
    }

    const AssetData& Data() const { return d_; }

    static constexpr std::uint32_t kPatentsAndLicencesGroup = 148;
    static constexpr double kExpensiveCarLimit = 12000.0;

private:
    AssetData d_;
};

// An asset's figures for one accounting period and its CTAPs, as stored.
struct AssetPeriodData {
    std::uint32_t group = 0;
    std::uint32_t asset_no = 0;
    char chart_code[5] = {};
    char trans_to_pool = 'N';
    char disp_flag = 'N';
    char add_flag = 'N';
    std::int32_t trans_ctap = 0;
    std::int32_t flags = 0;
    std::int32_t environ_friend = 0;
    char applies_at_ten = 'N';
    double wdv_bf = 0;
    double wda = 0;
    double wda_ctap[4] = {};
    double add_value = 0;
    double add_ctap[4] = {};
    double disp = 0;
    double aia = 0;
    double aia_ctap[4] = {};
    double addfya100 = 0;
    double fya100 = 0;
};

class CAssetPeriod {
public:
    CAssetPeriod() = default;
    explicit CAssetPeriod(const AssetPeriodData& data) : d_(data) {}

    std::uint32_t GetGroupNo() const { return d_.group; }
    std::uint32_t GetAssetNo() const { return d_.asset_no; }
    double GetWdv_bf() const { return d_.wdv_bf; }
    double GetWda() const { return d_.wda; }
    double GetAdd_value() const { return d_.add_value; }
    double GetDisp() const { return d_.disp; }
    double GetAia() const { return d_.aia; }
    char GetTrans_to_pool() const { return d_.trans_to_pool; }
    std::int32_t GetTrans_ctap() const { return d_.trans_ctap; }
    char GetDisp_flag() const { return d_.disp_flag; }
    char GetAdd_flag() const { return d_.add_flag; }
    std::int32_t GetFlags() const { return d_.flags; }
    std::int32_t GetEnviron_friend() const { return d_.environ_friend; }
    double GetAddfya100() const { return d_.addfya100; }
    double GetFya100() const { return d_.fya100; }
    char GetAppliesAtTenPercent() const { return d_.applies_at_ten; }
    // The figures of CTAP 1-4; 0 for any other number.
    double GetCTAPWDA(int ctapNo) const { return InRange(ctapNo) ? d_.wda_ctap[ctapNo - 1] : 0.0; }
    double GetCTAPAddition(int ctapNo) const { return InRange(ctapNo) ? d_.add_ctap[ctapNo - 1] : 0.0; }
    double GetCTAPAIA(int ctapNo) const { return InRange(ctapNo) ? d_.aia_ctap[ctapNo - 1] : 0.0; }
    // The addition of a CTAP of a period with `numberOfCTAPs` CTAPs: the period's own addition when the period
    // has a single CTAP, otherwise the CTAP's.
    double GetAddition(int numberOfCTAPs, int ctapNo) const {
        return numberOfCTAPs <= 1 ? (ctapNo == 1 ? d_.add_value : 0.0) : GetCTAPAddition(ctapNo);
    }
    // The AIA of a CTAP, likewise.
    double GetAIAForCTAP(int numberOfCTAPs, int ctapNo) const {
        return numberOfCTAPs <= 1 ? (ctapNo == 1 ? d_.aia : 0.0) : GetCTAPAIA(ctapNo);
    }

    const AssetPeriodData& Data() const { return d_; }

private:
    static bool InRange(int n) { return n >= 1 && n <= 4; }
    AssetPeriodData d_;
};

class CAssetCollection {
public:
    void Add(counted_ptr<CAsset> asset) { assets_.push_back(std::move(asset)); }
    int GetNumberOfAssets() const { return static_cast<int>(assets_.size()); }
    // The asset at an index from 0; null outside the collection.
    counted_ptr<CAsset> GetAsset(int index) const;
    // The asset of a group and number; null when the collection has none.
    counted_ptr<CAsset> GetAsset(std::uint32_t group, std::uint32_t assetNo) const;

private:
    std::vector<counted_ptr<CAsset>> assets_;
};

class CAssetPeriodCollection {
public:
    void Add(counted_ptr<CAssetPeriod> period) { periods_.push_back(std::move(period)); }
    int GetNumberOfAssetPeriods() const { return static_cast<int>(periods_.size()); }
    counted_ptr<CAssetPeriod> GetAssetPeriod(int index) const;
    counted_ptr<CAssetPeriod> GetAssetPeriod(std::uint32_t group, std::uint32_t assetNo) const;

private:
    std::vector<counted_ptr<CAssetPeriod>> periods_;
};

namespace busobjects {

// The client's assets held at some time from `start` to `end` (day numbers): bought on or before `end` and not
// disposed of before `start`; with `allAssets` every asset of the client whatever its dates. In key order.
counted_ptr<CAssetCollection> GetAssetCollection(const PMCO_INT_REF& client, long start, long end,
                                                 bool allAssets = false);
// The asset periods of the client's accounting period `periodId` kept under `chartCode` (every chart when it is
// empty or null), in key order.
counted_ptr<CAssetPeriodCollection> GetAssetPeriodCollection(const PMCO_INT_REF& client, const char* chartCode,
                                                             std::uint32_t periodId);

// Stores (inserts or replaces) an asset of the client, or an asset period; the files are created when missing.
// False for group or asset number 0, and when the record store refuses.
bool StoreAsset(const PMCO_INT_REF& client, const AssetData& asset);
bool StoreAssetPeriod(const PMCO_INT_REF& client, std::uint32_t periodId, const AssetPeriodData& period);

}  // namespace busobjects
