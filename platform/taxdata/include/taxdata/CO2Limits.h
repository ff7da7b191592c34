// The CO2 emission limits of the car rules: the upper limit (g/km) above which a car counts as a high-emission
// car, by the date from which it applies. One table serves the leased-car rental rules, the fixed asset register
// and the cars calculator.
//
//   companies (corporation tax)        income-tax businesses (tax type 3)     upper limit
//   from  1 April 2009                 from  6 April 2009                      160 g/km
//   from  1 April 2013                 from  6 April 2013                      130 g/km
//   from  1 April 2018                 from  6 April 2018                      110 g/km
//   from  1 April 2021                 from  6 April 2021                       50 g/km
//
// The 100% first-year allowance on low-emission cars (companies from 1 April, income tax from 6 April):
//   from 1 April 2008 up to 110 g/km; 2013 95; 2015 75; 2018 50; from 1 April 2021 only zero-emission cars (0 g/km).
//
// A date before the first row takes the first row's limit (the CO2 rules begin with it; the callers decide
// whether they apply at all).
#pragma once

#include <cstdint>
#include <string>

namespace taxdata {
// The tax type of an income-tax business; every other tax type takes the company dates.
inline constexpr std::int32_t kTaxTypeIncomeTax = 3;
}  // namespace taxdata

// A car's asset type by its emissions under these limits.
inline constexpr int kCO2SpecialRate = 1;  // above the upper limit: special-rate pool
inline constexpr int kCO2MainPool = 2;     // up to the upper limit: main pool
inline constexpr int kCO2FirstYear = 3;    // up to the first-year limit: 100% FYA

class CCO2Limits {
public:
    explicit CCO2Limits(double upperLimit, double firstYearLimit = -1, bool zeroEmissionOnly = false)
        : upper_limit_(upperLimit), first_year_limit_(firstYearLimit), zero_emission_only_(zeroEmissionOnly) {}
    // g/km; a car above it is a high-emission car.
    double GetUpperLimit() const { return upper_limit_; }
    // g/km; a car at or below it qualifies for the 100% FYA on low-emission cars; -1 before that allowance began.
    double GetFirstYearLimit() const { return first_year_limit_; }
    // From 1 April 2021 only a car emitting nothing qualifies for the 100% FYA.
    bool IsZeroEmissionOnly() const { return zero_emission_only_; }
    // kCO2FirstYear, kCO2MainPool or kCO2SpecialRate for a car of `co2` g/km (a whole number); 0 for a negative
    // (unknown) value.
    int GetAssetTypeFlag(int co2) const;

    // Which claim of a car of `co2` g/km (a whole number; negative when not known) its ticks contradict: 1 the
    // special-rate pool (an above-limit car not in it, or in the main pool or claiming the 100% FYA), 2 the main
    // pool (a car within the upper limit not in it, or in the special-rate pool), 3 the 100% FYA (claimed for a car
    // above the first-year limit, or not claimed for one within it); 0 when they agree, the emissions are not known
    // or the vehicle is a zero-emission goods vehicle.
    int ValidateC02EmissionFlags(int co2, bool zeroEmissionGoodsVehicle, bool mainPool, bool specialRatePool,
                                 bool firstYear) const;
    // What a car of an asset type (kCO2SpecialRate, kCO2MainPool, kCO2FirstYear) is under these limits; empty for
    // any other value.
    std::string GetCO2EmissionErrorMessage(int assetTypeFlag) const;
    // The request that follows such a message.
    static std::string GetErrorPromptText();

    // The limits in force on `date` for a business of `taxType`.
    static CCO2Limits ForDate(std::int32_t taxType, std::int32_t date);

private:
    double upper_limit_;
    double first_year_limit_;
    bool zero_emission_only_;
};

// Whether the 100% FYA on a car bought on `purchaseDate` is the zero-emission cars' allowance (1 April 2021 on).
bool ZeroEmissionsCarsApplies(std::int32_t purchaseDate);
