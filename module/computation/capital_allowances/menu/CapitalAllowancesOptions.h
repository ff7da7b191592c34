#pragma once
// The capital-allowance options of the loaded client's period, run one at a time under the client's
// capital-allowance lock with both asset files open: 0 the fixed asset register, 1 the recalculation of the
// individual assets after changes, 2 the list of individual assets, 3 the pools recalculation, 4 the asset pools
// screen, 5 the annual investment allowance limits. The menu's buttons A to F and the option list's item codes
// reach them here.

#include <cstdint>

inline constexpr int kFixedAssetRegisterOption = 0;
inline constexpr int kRecalculateAssetsOption = 1;
inline constexpr int kIndividualAssetsOption = 2;
inline constexpr int kRecalculatePoolsOption = 3;
inline constexpr int kAssetPoolsOption = 4;
inline constexpr int kAIALimitsOption = 5;

// Runs one option (any other number runs nothing): the lock of type 2 keyed by the client number is taken first and
// released last (a refused lock runs nothing); when the option recalculated the pools and the user may write, every
// CTAP of the period is computed again, in order. False when the lock was refused or the recomputation failed.
bool RunCapitalAllowancesMenuOption(int option);

// Option 1: every asset of the period reworked, then "Re-calculation complete".
void RecalculateAssetsAndNotify();
// Option 0: the fixed asset register, after the foreign-currency warning for a client posting in another currency.
void RunFixedAssetRegisterOption();
