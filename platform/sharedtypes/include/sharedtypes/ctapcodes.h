#pragma once
// The small constants that the shared records use.

#include <cstdint>

// CTAP codes of the page data table and the current-CTAP globals, for CTAPs 1 to 4.
inline constexpr std::int32_t kCTAPCode1 = 6;
inline constexpr std::int32_t kCTAPCode2 = 7;
inline constexpr std::int32_t kCTAPCode3 = 13;
inline constexpr std::int32_t kCTAPCode4 = 14;

// Most CTAPs one accounting period may be split into.
inline constexpr int kMaxCTAPsPerPeriod = 4;

// Business type of an SA700 client.
inline constexpr std::int32_t kBusinessTypeSA700 = 8004;

// Company type of a close investment-holding company (company-information block).
inline constexpr std::int32_t kCompanyTypeCloseInvestmentHolding = 17;
