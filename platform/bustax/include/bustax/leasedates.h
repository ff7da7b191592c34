// Lease dates of the shared business-tax library.
#pragma once

#include <cstdint>

// The start date a lease is taken to have when none was keyed.
inline constexpr std::int32_t kUnknownLeaseStart = 1;  // 31 December 1899: before any accounting period

// The start of a lease as the lease rules place it: the date itself, or for 0 (no start keyed) the date
// kUnknownLeaseStart, so that a lease without a start counts as having begun before any period.
std::int32_t SetUpStartOfLease(std::int32_t start);
