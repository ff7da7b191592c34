#pragma once
// A CTAP's pools changed by an individual asset's value without working the period out again: when an asset is
// transferred into a pool, or such a transfer is taken back, its value is added to (or taken from) the additions of
// the pool, the pool's allowance is worked out again, and the result is stored in the CTAP's period data and the
// period record's totals.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

// Adds the amounts to the additions of the CTAP's main, motor and special-rate pools (an addition never goes below
// 0), works out the main and special-rate pools' WDA again (the motor pool's only when its amount is not 0), and
// stores the pools in the CTAP's period data of the trade and in the period record. 0 when the pools were adjusted;
// 1 when they could not be: the period's pools were never worked out from the assets ("Cannot adjust pools" is
// shown), or a store failed (reported by the record store).
[[nodiscard]] int AdjustPools(std::int32_t businessType, std::uint32_t periodId, std::uint32_t trade,
                              ctap_datastruct* ctap, double general, double motor, double special);
// The motor pool's WDA of the CTAP worked out again, rounded to whole pounds.
void RecomputeMotorPoolWDA(ctap_datastruct* ctap, std::uint32_t periodId, std::uint32_t trade, double motor);
