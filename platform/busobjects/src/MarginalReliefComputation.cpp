#include "busobjects/MarginalReliefComputation.h"

double CMarginalReliefComputation::Calculate() const {
    const double total = profits_ + fii_;
    if (denominator_ == 0 || profits_ <= 0 || total <= 0 || total >= upper_) return 0.0;
    return double(numerator_) / double(denominator_) * (upper_ - total) * profits_ / total;
}
