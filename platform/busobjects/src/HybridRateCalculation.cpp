#include "busobjects/HybridRateCalculation.h"

#include <cmath>

#include "taxdata/CapitalAllowanceRates.h"

namespace {

double RateOn(long day, int type) {
    const taxdata::WritingDownRateRow& row = taxdata::WritingDownRatesOn(static_cast<std::int32_t>(day));
    return type == CHybridRateCalculation::kSpecialRate ? row.special_rate : row.main_rate;
}

}  // namespace

void CHybridRateCalculation::Initialise(long start, long end, int rateChangeType, int /*businessType*/) {
    start_ = start;
    end_ = end;
    type_ = rateChangeType;
}

double CHybridRateCalculation::CalculateHybridPercentage() const {
    if (start_ <= 0 || end_ < start_) return 0.0;
    double rateDays = 0;
    for (long d = start_; d <= end_; ++d) rateDays += RateOn(d, type_);
    const double average = rateDays / double(end_ - start_ + 1);
    // Rounded up to two places; the small allowance keeps a rate that is exact in two places (18.5 held as
    // 18.4999999...) from going up a hundredth.
    return std::ceil(average * 100.0 - 1e-7) / 100.0;
}

double CHybridRateCalculation::CalculateHybridRate() const { return CalculateHybridPercentage() / 100.0; }

bool CHybridRateCalculation::IsHybrid() const {
    if (start_ <= 0 || end_ < start_) return false;
    return RateOn(start_, type_) != RateOn(end_, type_);
}
