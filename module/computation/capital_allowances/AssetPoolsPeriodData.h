#pragma once
// Moving the asset pools screen's figures between a CTAP's pool blocks and the trade's stored period data of the
// CTAP, and carrying a changed value carried forward into the later CTAPs of the period.

#include <cstdint>
#include <map>

#include "busobjects/PeriodData.h"
#include "sharedtypes/ctapdata.h"

// The screen's period data of each CTAP of the period, by CTAP number.
using PoolsPeriodDataMap = std::map<int, CPeriodData>;

// The three blocks of `result`, its b/f override flag and pooled additions at 100% from the stored period data.
void LoadScreenPoolsFromPeriodData(const CPeriodData& data, ctap_datastruct* result);

// What the screen writes of one CTAP. The motor pool is written only when its column was in use, the special-rate
// pool likewise.
struct ScreenPoolsToStore {
    const ap_data* general = nullptr;
    const ap_data* motor = nullptr;    // null: the motor column was not in use
    const ap_data* special = nullptr;  // null: the special-rate column was not in use
    std::int32_t override_bf = 0;
    double pooled_additions_100 = 0;
};
void StoreScreenPoolsInPeriodData(CPeriodData& data, const ScreenPoolsToStore& pools);

// For each pool (main, special-rate, motor) whose c/f `shownCf` differs from what `left`'s period data holds: the
// later CTAPs of the chain take their b/f from the CTAP before, their WDA worked out again and the pool carried
// forward, and the new b/f, WDA and c/f go into their period data (stored with the others).
struct ShownCarriedForward {
    double general = 0;
    double special = 0;
    double motor = 0;
    bool special_shown = false;
    bool motor_shown = false;
};
void CarryChangedPoolsIntoLaterCTAPs(const ctap_datastruct* left, const ShownCarriedForward& shown,
                                     PoolsPeriodDataMap& periodData, std::int32_t businessType);
