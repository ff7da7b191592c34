#include "bustaxperiod/BusinessTypes.h"

#include <cctype>

bool IsOtherModuleBusinessType(std::int32_t t) {
    return t == kBusinessTypeOtherModuleA || t == kBusinessTypeOtherModuleB || t == kBusinessTypeOtherModuleC;
}

bool IsSA700(std::int32_t t) { return t == kBusinessTypeSA700Client; }

bool IsCharity(std::int32_t t) { return t == kBusinessTypeCharity; }

bool IsCorporationTaxBusinessType(std::int32_t t) {
    return t == kBusinessTypeCompany || t == kBusinessTypeSA700Client || t == kBusinessTypeCharity;
}

bool IsCharityBaseChart(const char* family) {
    if (family == nullptr) return false;
    const char* want = "CHAR";
    for (int i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(family[i])) != want[i]) return false;
    return true;
}
