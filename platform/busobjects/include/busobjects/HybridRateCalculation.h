// The hybrid writing-down allowance rate of a period that straddles a change of rate: the rates in force on each
// of its days (taxdata/CapitalAllowanceRates.h) weighted by days, as a percentage rounded up to two decimal places
// (20% for 91 days and 18% for 275 of a 366-day period: 18.4973% gives 18.50%).
#pragma once

#include "busobjects/CountedPtr.h"

class CHybridRateCalculation {
public:
    // Rate-change types: the special-rate pool's rates, or the main pool's (any other type).
    static constexpr int kSpecialRate = 1;
    static constexpr int kMainRate = 2;

    // The period from `start` to `end` (day numbers) and the rates to weigh.
    void Initialise(long start, long end, int rateChangeType, int businessType);
    // The hybrid rate as a fraction (0.185 for 18.50%); 0 for dates missing or reversed.
    double CalculateHybridRate() const;
    // The same as a percentage.
    double CalculateHybridPercentage() const;
    // True when the rate changes inside the period.
    bool IsHybrid() const;

private:
    long start_ = 0;
    long end_ = 0;
    int type_ = kMainRate;
};

namespace busobjects {
inline counted_ptr<CHybridRateCalculation> GetHybridRateCalculation() {
    return std::make_shared<CHybridRateCalculation>();
}
}  // namespace busobjects
