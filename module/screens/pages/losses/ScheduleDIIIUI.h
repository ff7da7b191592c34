#pragma once
// The "Schedule D case III" screen: the deficits of a CTAP's non-trading loan relationships that a person keys
// (brought forward, brought back, carried back, the trading loss set against interest and group relief), with the
// deficit carried forward kept up to date as they are keyed.

#include <cstdint>

inline constexpr int kScheduleDIIIDialog = 9700;
inline constexpr long kSDIIIBroughtForward = 9701;
inline constexpr long kSDIIIBroughtBack = 9702;
inline constexpr long kSDIIICarriedForward = 9703;
inline constexpr long kSDIIICarriedBack = 9704;
inline constexpr long kSDIIISetAgainstInterest = 9710;
inline constexpr long kSDIIIGroupRelief = 9712;

// Runs the screen on the CTAP's Schedule D case III section. On OK the six figures are stored (the loss set against
// interest also into the trading losses record) and true is returned; on Cancel nothing is stored and false is
// returned, as it is when a record could not be stored (said in a box). Either way the page leaves g_LastPageCTAPCode at the current CTAP.
bool EditScheduleDIII(std::int32_t code);
