#pragma once
// Tax chargeable of a CTAP split over its financial years, and the choice of a rate by a profit limit. Stateless;
// build them on the stack.

#include <cstdint>

#include "sharedtypes/ct600struct.h"

class TaxChargeableCalculation {
public:
    // Fills the year, profit, rate and tax of each financial year of `out` and their total tax.
    //   fy1Profit, fy2Profit: the rounded profits of the two years; fy1Year, fy2Year: the years (fy2Year 0 when the
    //   CTAP lies in one year); singleProfit: the CTAP's profits chargeable; rate1, rate2: the years' rates
    //   (percent); fy1Amount, fy2Amount: the two financial-year slices' profits; profitsChargeable: the profits
    //   chargeable of the return.
    // A line whose profit is not above 0 has tax 0.
    void CalculateChargeable(CTChargeStruct& out, double fy1Profit, double fy2Profit, int fy1Year, int fy2Year,
                             double singleProfit, double rate1, double rate2, double fy1Amount, double fy2Amount,
                             double profitsChargeable) const;
};

class ProfitLimitRateSelector {
public:
    // 0 when the profit or the amount is not above 0; the lower rate when the profit does not exceed the limit and
    // the company is not a close investment-holding company for the CTAP; else the higher rate.
    double SelectRate(double profit, double limit, double amount, double lowerRate, double higherRate,
                      std::int32_t code) const;
};
