#include "taxdata/CO2Limits.h"

#include <cstdio>

#include "taxdata/daynumber.h"

namespace {

struct CO2Row {
    int year;
    double upper_limit;
};

// From 1 April (companies) or 6 April (income tax) of the year.
constexpr CO2Row kRows[] = {{2009, 160.0}, {2013, 130.0}, {2018, 110.0}, {2021, 50.0}};

// The 100% FYA on low-emission cars, from 1 April (6 April) of the year.
constexpr CO2Row kFirstYearRows[] = {{2008, 110.0}, {2013, 95.0}, {2015, 75.0}, {2018, 50.0}, {2021, 0.0}};
constexpr int kZeroEmissionYear = 2021;

}  // namespace

CCO2Limits CCO2Limits::ForDate(std::int32_t taxType, std::int32_t date) {
    const int day = taxType == taxdata::kTaxTypeIncomeTax ? 6 : 1;
    double limit = kRows[0].upper_limit;
    for (const CO2Row& row : kRows)
        if (date >= taxdata::DayNumber(row.year, 4, day)) limit = row.upper_limit;
    double firstYear = -1;
    for (const CO2Row& row : kFirstYearRows)
        if (date >= taxdata::DayNumber(row.year, 4, day)) firstYear = row.upper_limit;
    return CCO2Limits(limit, firstYear, date >= taxdata::DayNumber(kZeroEmissionYear, 4, day));
}

int CCO2Limits::GetAssetTypeFlag(int co2) const {
    if (co2 < 0) return 0;
    if (first_year_limit_ >= 0 && co2 <= first_year_limit_) return kCO2FirstYear;
    return co2 <= upper_limit_ ? kCO2MainPool : kCO2SpecialRate;
}

int CCO2Limits::ValidateC02EmissionFlags(int co2, bool zeroEmissionGoodsVehicle, bool mainPool,
                                         bool specialRatePool, bool firstYear) const {
    if (co2 < 0 || zeroEmissionGoodsVehicle) return 0;
    const int type = GetAssetTypeFlag(co2);
    if (type == kCO2SpecialRate) return !specialRatePool || mainPool || firstYear ? kCO2SpecialRate : 0;
    if (specialRatePool || !mainPool) return kCO2MainPool;
    if (type == kCO2FirstYear) return firstYear ? 0 : kCO2FirstYear;
    return firstYear ? kCO2FirstYear : 0;
}

std::string CCO2Limits::GetCO2EmissionErrorMessage(int assetTypeFlag) const {
    char text[256];
    switch (assetTypeFlag) {
        case kCO2SpecialRate:
            std::snprintf(text, sizeof text,
                          "A car with CO2 emissions above %.0f g/km belongs in the special rate pool and qualifies "
                          "for no first-year allowance.",
                          upper_limit_);
            return text;
        case kCO2MainPool:
            std::snprintf(text, sizeof text,
                          "A car with CO2 emissions of %.0f g/km or less belongs in the general pool, not the special "
                          "rate pool.",
                          upper_limit_);
            return text;
        case kCO2FirstYear:
            if (first_year_limit_ < 0) return "No car bought on this date qualifies for the 100% first-year allowance.";
            if (zero_emission_only_)
                return "Only a car with zero CO2 emissions qualifies for the 100% first-year allowance, and such a car "
                       "should claim it.";
            std::snprintf(text, sizeof text,
                          "A car qualifies for the 100%% first-year allowance when, and only when, its CO2 emissions "
                          "are %.0f g/km or less.",
                          first_year_limit_);
            return text;
        default: return {};
    }
}

std::string CCO2Limits::GetErrorPromptText() {
    return "Please correct the allowance claims of this car before saving it.";
}

bool ZeroEmissionsCarsApplies(std::int32_t purchaseDate) {
    return purchaseDate >= taxdata::DayNumber(kZeroEmissionYear, 4, 1);
}
