#pragma once
// The figures of one individually treated asset in one CTAP.

#include <cstddef>
#include <cstdint>

#include "busobjects/Assets.h"
#include "sharedtypes/client.h"

class CCTAP;

struct AssetCTAPValues {
    double wdv_bf;           // written-down value at the start of the CTAP (0 when bought in it)
    double wda;              // writing-down allowance of the CTAP
    double additions;
    double disposals;        // disposal value
    double aia;              // annual investment allowance
    double balancing;        // disposed of in the CTAP: disposals + wda - wdv_bf - additions (positive a charge)
    std::int32_t has_additions;  // 1 when `additions` is above 0
    std::int32_t disposed;   // 1 when the disposal date falls in the CTAP
    char transferred;        // 'Y' when the asset period's transfer to a pool belongs to this CTAP
};
static_assert(offsetof(AssetCTAPValues, wda) == 8 && offsetof(AssetCTAPValues, balancing) == 40 &&
                  offsetof(AssetCTAPValues, disposed) == 52,
              "the computation reads the allowance, the balancing figure and the disposed flag by place");

// Count of first-year allowance items; the capital allowances report clears and reads it.
extern std::int32_t fya_item_count;

// Fills `out` for the asset in the CTAP `wanted` (matched by start date among the CTAPs of the client's period),
// walking the period's CTAPs from the first and carrying the asset's value from one to the next. `out` is left as
// it was when no CTAP of the period starts on the wanted CTAP's start date.
void CalculateAssetCTAPValues(const G_CURRENCY* client, const CCTAP& wanted, AssetCTAPValues& out,
                              const CAsset& asset, const CAssetPeriod& period);
