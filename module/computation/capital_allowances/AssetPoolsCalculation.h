#pragma once
// The pools from the fixed asset register: which pool and which kind of addition each asset of a CTAP makes
// (plain, AIA, first-year allowance at 100%, 40% or the standard rate, and the AIA windows of a CTAP that straddles
// a change of the AIA limit), its disposals, the return's qualifying expenditure on long-life and other plant, and
// the recalculation of a period's pools started for the loaded client.

#include <cstdint>

#include "busobjects/Assets.h"
#include "busobjects/CountedPtr.h"
#include "sharedtypes/sharedtypes.h"

// Set to 1 after every recalculation of the pools; the capital allowances menu clears it before an option runs.
extern std::uint8_t g_PoolsRecalculated;

// The AIA window dates of a CTAP (0 for a window it does not have).
struct AIAWindowDates {
    long fy1_start = 0, fy1_end = 0, fy2_start = 0, fy2_end = 0, fy3_start = 0, fy3_end = 0;
};

// The running totals of one CTAP's assets: AIA additions in windows FY1 to FY3 of the special-rate pool, of the
// main pool, and of the main pool's 40-percent AIA additions, and the pooled additions at 100%.
struct AssetPoolTotals {
    double special_fy[3] = {};
    double general_fy[3] = {};
    double general40_fy[3] = {};
    double pooled_100 = 0;
};

class AssetPoolsCalculation {
public:
    // Recalculates the pools of the client's period: every trade for a company with several, otherwise its one
    // trade (the brought-forward figures dialog allowed). Sets `g_PoolsRecalculated`. `recorded` tells whether the
    // pools brought forward were handed to the bring-forward data.
    [[nodiscard]] bool RecalculatePools(G_CURRENCY* client, std::uint32_t periodId, bool& recorded);
    // `RecalculatePools` for the loaded client; "Re-calculation complete" when it succeeded.
    void RecalculatePoolsCTAX();
    // Every trade's pools in turn; `recorded` tells whether any trade's pools brought forward were handed to the
    // bring-forward data.
    [[nodiscard]] bool RecalculatePoolsForMultipleTrades(bool& recorded);

    // One asset into the CTAP's pools and the accumulators: its addition when bought in the CTAP, its disposal when
    // disposed of in it. Only assets that take allowances and are pooled count.
    void CalculateAssetPools(const counted_ptr<CAsset>& asset, bool straddle, const AIAWindowDates& windows,
                             bool environmental, ctap_datastruct* ctap, ap_data& general, ap_data& special,
                             ap_data& motor, AssetPoolTotals& totals);
    // The main-pool route of one asset's addition; the CTAP's pool grows too when `updateCTAP`.
    void CalculateGeneralPool(const counted_ptr<CAsset>& asset, bool straddle, const AIAWindowDates& windows,
                              bool environmental, ctap_datastruct* ctap, ap_data& pool, AssetPoolTotals& totals,
                              double fyaRate, bool updateCTAP);
    // The special-rate route of one asset's addition (nothing for another pool).
    void CalculateSpecialPool(const counted_ptr<CAsset>& asset, bool straddle, const AIAWindowDates& windows,
                              bool environmental, ctap_datastruct* ctap, ap_data& pool, AssetPoolTotals& totals,
                              bool updateCTAP);
    // The additions of the period's assets bought in the CTAP, pooled or not as asked, into `pool` only.
    void CalculateGeneralAssets(const ctap_datastruct* ctap, ap_data& pool, bool pooled);
    void CalculateSpecialAssets(const ctap_datastruct* ctap, ap_data& pool, bool pooled);
    // Whether the stored additions `add` + `addAIA` differ from what the register gives the pooled assets.
    bool HasUserEditedGeneralPoolAddition(const ctap_datastruct* ctap, double add, double addAIA);
    bool HasUserEditedSpecialPoolAddition(const ctap_datastruct* ctap, double add, double addAIA);
    // The plain and AIA additions of the assets treated on their own.
    double GetIndividualAssetGeneralAdditions(const ctap_datastruct* ctap);
    double GetIndividualAssetSpecialAdditions(const ctap_datastruct* ctap);
    // The return's qualifying expenditure of the CTAP in whole pounds: long-life plant of the special-rate pool, and
    // plant on other assets (main-pool plain and AIA additions, special-rate cars over the CO2 limit).
    double CalculateMachineryAndPlantOnLLA(const counted_ptr<CAssetCollection>& assets, const ctap_datastruct* ctap);
    double CalculateQualExpOnMachineryAndPlantOnOtherAssets(const counted_ptr<CAssetCollection>& assets,
                                                            const ctap_datastruct* ctap);
};

// The windows and straddle answer of the dates from `start` to `end` for the client's business type.
AIAWindowDates GetAIAWindowDates(long start, long end);
bool StraddlesAIALimitChange(long start, long end);
