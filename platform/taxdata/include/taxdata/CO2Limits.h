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
// A date before the first row takes the first row's limit (the CO2 rules begin with it; the callers decide
// whether they apply at all).
#pragma once

#include <cstdint>

namespace taxdata {
// The tax type of an income-tax business; every other tax type takes the company dates.
inline constexpr std::int32_t kTaxTypeIncomeTax = 3;
}  // namespace taxdata

class CCO2Limits {
public:
    explicit CCO2Limits(double upperLimit) : upper_limit_(upperLimit) {}
    // g/km; a car above it is a high-emission car.
    double GetUpperLimit() const { return upper_limit_; }

    // The limits in force on `date` for a business of `taxType`.
    static CCO2Limits ForDate(std::int32_t taxType, std::int32_t date);

private:
    double upper_limit_;
};
