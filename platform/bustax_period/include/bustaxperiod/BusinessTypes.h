// Business-type tests of the shared business-tax library.
//
// Business types of the suite that matter to the corporation-tax module:
//   8000, 8001, 8003  clients of the suite's other business-tax module (the host passes them on);
//   8002              a company: the corporation-tax module's own clients;
//   8004              an SA700 client (non-resident company with UK property income);
//   8005              a charity or community amateur sports club that files a company return.
// Chart families: a charity chart's family starts with "CHAR" (case-insensitive).
#pragma once

#include <cstdint>

inline constexpr std::int32_t kBusinessTypeOtherModuleA = 8000;
inline constexpr std::int32_t kBusinessTypeOtherModuleB = 8001;
inline constexpr std::int32_t kBusinessTypeCompany = 8002;
inline constexpr std::int32_t kBusinessTypeOtherModuleC = 8003;
inline constexpr std::int32_t kBusinessTypeSA700Client = 8004;
inline constexpr std::int32_t kBusinessTypeCharity = 8005;

// True for the business types of the suite's other business-tax module (8000, 8001, 8003).
bool IsOtherModuleBusinessType(std::int32_t businessType);
// True for an SA700 client (8004).
bool IsSA700(std::int32_t businessType);
// True for a charity (8005).
bool IsCharity(std::int32_t businessType);
// True for the types this module computes corporation tax for (8002, 8004, 8005).
bool IsCorporationTaxBusinessType(std::int32_t businessType);
// True when the chart family names a charity chart. A null family is not one.
bool IsCharityBaseChart(const char* chartFamily);
