// The business objects of the fixed asset register: an asset's standing data (`CAsset`), its capital-allowance
// figures for one accounting period and its CTAPs (`CAssetPeriod`), and the collections the broker hands out.
//
// Stored in the client asset file of the client's chart (dvcf<chart>.kql: the standing record of each asset) and the
// individual-assets table dvar3101.kql (the figures of each asset and accounting period); bustax/assetfiles.h gives
// both layouts and their field lists. Missing files hold no assets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/assetrecords.h"
#include "sharedtypes/recordkeys.h"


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
    std::string description;  // first description line
    std::string desc2;        // second description line
    std::int32_t wda_sdate = 0;  // date from which writing-down allowances start (0: none)
    char lease_marker = 'N';     // 'F' leased
    std::string make_model;      // make and model of a car
    std::uint32_t fuel_type = 0;
    double co2 = 0;              // grams per kilometre; negative when not known
    double price_fraction = 0;
    double full_price = 0;
    double disposal_fraction = 0;
    double full_disposal_value = 0;
    char ca_marks = 0;           // bits kAssetMark... (sharedtypes/assetrecords.h)
};

// Widths of the asset record's texts (with their terminating zero).
inline constexpr int kAssetDescriptionWidth = 51;
inline constexpr int kAssetMakeModelWidth = 129;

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
    const std::string& GetDesc2() const { return d_.desc2; }
    long GetWDAStartDate() const { return d_.wda_sdate; }
    char GetLeaseMarker() const { return d_.lease_marker; }
    const std::string& GetMakeModel() const { return d_.make_model; }
    std::uint32_t GetFuelType() const { return d_.fuel_type; }
    double GetCO2() const { return d_.co2; }
    double GetPriceFraction() const { return d_.price_fraction; }
    double GetFullPrice() const { return d_.full_price; }
    double GetDisposalFraction() const { return d_.disposal_fraction; }
    double GetFullDisposalValue() const { return d_.full_disposal_value; }

    // Texts are kept as the record will hold them: cut at a whole UTF-8 character to fit the field.
    void SetDesc1(const std::string& text);
    void SetDesc2(const std::string& text);
    void SetMakeModel(const std::string& text);
    void SetWDAStartDate(long day) { d_.wda_sdate = static_cast<std::int32_t>(day); }
    void SetLeaseMarker(char marker) { d_.lease_marker = marker; }
    void SetFuelType(std::uint32_t fuel) { d_.fuel_type = fuel; }
    void SetCO2(double co2) { d_.co2 = co2; }
    void SetPriceFraction(double f) { d_.price_fraction = f; }
    void SetFullPrice(double v) { d_.full_price = v; }
    void SetDisposalFraction(double f) { d_.disposal_fraction = f; }
    void SetFullDisposalValue(double v) { d_.full_disposal_value = v; }
    char GetCAMarks() const { return d_.ca_marks; }
    bool IsNewFromRegister() const { return (d_.ca_marks & kAssetMarkNewFromRegister) != 0; }

    // A car (car details given) bought under the car rules of April 2009 (which the asset does not opt out of) and
    // included in capital allowances.
    bool IsCarUnderCO2Rules() const;
    // Such a car whose flags give it the allowances of the earlier rules: the single pool of an expensive car, or
    // the annual investment allowance, which cars never had.
    bool HasIncorrectWDAFlags() const;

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
    // Environmentally beneficial plant that qualifies: marked environmentally friendly and bought from `start` to
    // `end` inside the years of the enhanced allowances (1 April 2001 to 31 March 2020).
    bool IsGreen(long start, long end) const;
    // A main-pool addition of the temporary 2009 allowance (bought from 1 April 2009 to 31 March 2010, first-year
    // allowance and AIA not refused): it takes the AIA, and what the AIA does not cover takes 40%.
    bool IsAssetAIAAdditions40Percent() const;
    // A car with known CO2 emissions above the main-rate limit of its purchase date (160 g/km from 1 April 2009,
    // 130 from 1 April 2013, 110 from 1 April 2018, 50 from 1 April 2021), bought from `start` to `end`.
    bool IsAssetCarWithCO2OverLimitInPeriod(long start, long end) const;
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
    double pte = 0;               // carried unchanged
    std::int32_t ptef1 = 0;       // carried unchanged
    std::int32_t ptef2 = 0;       // carried unchanged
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
    // The flags word is 16 bits wide: its value sign-extended.
    std::int16_t GetFlags() const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(d_.flags & 0xFFFF)); }
    double GetPte() const { return d_.pte; }
    std::int32_t GetPtef1() const { return d_.ptef1; }
    std::int32_t GetPtef2() const { return d_.ptef2; }
    double GetWda_ctap1() const { return d_.wda_ctap[0]; }
    double GetWda_ctap2() const { return d_.wda_ctap[1]; }
    double GetWda_ctap3() const { return d_.wda_ctap[2]; }
    double GetWda_ctap4() const { return d_.wda_ctap[3]; }
    double GetAdd_ctap1() const { return d_.add_ctap[0]; }
    double GetAdd_ctap2() const { return d_.add_ctap[1]; }
    double GetAdd_ctap3() const { return d_.add_ctap[2]; }
    double GetAdd_ctap4() const { return d_.add_ctap[3]; }
    double GetAia_ctap1() const { return d_.aia_ctap[0]; }
    double GetAia_ctap2() const { return d_.aia_ctap[1]; }
    double GetAia_ctap3() const { return d_.aia_ctap[2]; }
    double GetAia_ctap4() const { return d_.aia_ctap[3]; }

    void SetWdv_bf(double v) { d_.wdv_bf = v; }
    void SetWda(double v) { d_.wda = v; }
    void SetAdd_value(double v) { d_.add_value = v; }
    void SetDisp(double v) { d_.disp = v; }
    void SetAia(double v) { d_.aia = v; }
    void SetTrans_to_pool(char f) { d_.trans_to_pool = f; }
    void SetTrans_ctap(std::int32_t ctap) { d_.trans_ctap = ctap; }
    void SetDisp_flag(char f) { d_.disp_flag = f; }
    void SetAdd_flag(char f) { d_.add_flag = f; }
    void SetFlags(std::int32_t flags) { d_.flags = flags; }
    void SetEnviron_friend(std::int32_t v) { d_.environ_friend = v; }
    void SetAddfya100(double v) { d_.addfya100 = v; }
    void SetFya100(double v) { d_.fya100 = v; }
    void SetAppliesAtTenPercent(char f) { d_.applies_at_ten = f; }
    void SetPte(double v) { d_.pte = v; }
    void SetPtef1(std::int32_t v) { d_.ptef1 = v; }
    void SetPtef2(std::int32_t v) { d_.ptef2 = v; }
    // The figures of CTAP 1-4; any other number changes nothing.
    void SetCTAPWDA(int ctapNo, double v) { if (InRange(ctapNo)) d_.wda_ctap[ctapNo - 1] = v; }
    void SetCTAPAddition(int ctapNo, double v) { if (InRange(ctapNo)) d_.add_ctap[ctapNo - 1] = v; }
    void SetCTAPAIA(int ctapNo, double v) { if (InRange(ctapNo)) d_.aia_ctap[ctapNo - 1] = v; }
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
    CAssetCollection() = default;
    // A collection read from the client asset file of `chartCode`: what its marks' changes are stored in.
    CAssetCollection(const PMCO_INT_REF& client, std::string chartCode)
        : client_(client), chart_(std::move(chartCode)), stored_(true) {}
    void Add(counted_ptr<CAsset> asset) { assets_.push_back(std::move(asset)); }
    int GetNumberOfAssets() const { return static_cast<int>(assets_.size()); }
    // The asset at an index from 0; null outside the collection.
    counted_ptr<CAsset> GetAsset(int index) const;
    // The asset of a group and number; null when the collection has none.
    counted_ptr<CAsset> GetAsset(std::uint32_t group, std::uint32_t assetNo) const;

    // An asset added in the fixed asset register and included in capital allowances is still marked new.
    bool HasNewCapitalAllowanceAssetsFromFAR() const;
    // Clears the new mark of every asset that has it, in the collection and in the file. False when a store was
    // refused (reported); the marks stored before it stay cleared.
    [[nodiscard]] bool ClearNewFlagFromAnyAssetsCreatedInFAR();
    // Some car has flags that give it the allowances of the earlier car rules (`CAsset::HasIncorrectWDAFlags`).
    bool HasCarsWithIncorrectWDAFlags() const;
    // Puts such cars right: the pool their CO2 emissions give (special rate above the limit of the purchase date
    // or when not known, else the main pool), no AIA; each is then marked until its pools are worked out again.
    [[nodiscard]] bool FixCarsWithIncorrectWDAFlags();
    // Some car's flags were put right and its pools have not been worked out since.
    bool HasMotorVehiclesNeedingWDARecalculation() const;
    // The pools were worked out again: the marks of the cars put right are cleared.
    [[nodiscard]] bool ClearWDARecalculationMarks();

private:
    // Edits and stores each asset `which` picks, in the collection only once stored; false when a store was refused.
    bool Rewrite(const std::function<bool(const CAsset&)>& which, const std::function<void(AssetData&)>& edit);

    std::vector<counted_ptr<CAsset>> assets_;
    PMCO_INT_REF client_{};
    std::string chart_;
    bool stored_ = false;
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

// The client's assets in the client asset file of chart `chartCode`, held at some time from `start` to `end` (day
// numbers): bought on or before `end` and not disposed of before `start`; with `allAssets` every asset of the client
// whatever its dates. In key order. Empty for a chart code that names no client asset file.
counted_ptr<CAssetCollection> GetAssetCollection(const PMCO_INT_REF& client, const char* chartCode, long start,
                                                 long end, bool allAssets = false);
// The asset periods of accounting period `periodId` kept under `chartCode` in dvar3101.kql, in key order. Empty for
// a chart code that is not valid.
counted_ptr<CAssetPeriodCollection> GetAssetPeriodCollection(const PMCO_INT_REF& client, const char* chartCode,
                                                             std::uint32_t periodId);

// Stores (inserts or replaces) an asset of the client in the chart's client asset file, or an asset period (under
// its own chart code) in dvar3101.kql; the files are created when missing. False, storing nothing, for group or asset
// number 0, a chart code that is not valid, and when the record store refuses (reported).
[[nodiscard]] bool StoreAsset(const PMCO_INT_REF& client, const char* chartCode, const AssetData& asset);
[[nodiscard]] bool StoreAssetPeriod(const PMCO_INT_REF& client, std::uint32_t periodId, const AssetPeriodData& period);

// The records of an asset and of its figures: every member as the object holds it.
ASSET_MAIN_DATA ToAssetRecord(const AssetData& asset, std::uint32_t clientNo);
AssetData FromAssetRecord(const ASSET_MAIN_DATA& record);
// `period` and `code` come from the arguments (the code cut to 4 characters).
ASSET_PERIOD_DATA ToAssetPeriodRecord(const AssetPeriodData& period, const char* chartCode, std::uint32_t periodId);
AssetPeriodData FromAssetPeriodRecord(const ASSET_PERIOD_DATA& record);

}  // namespace busobjects

// The shared library's copy of an asset into the shared asset record `ass_rec`.
class AssetCopy {
public:
    void CopyAssetToAssRec(const CAsset& asset, std::uint32_t clientNo) const;
};
