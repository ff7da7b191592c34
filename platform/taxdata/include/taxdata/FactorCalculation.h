// Apportionment factors: a period figure's share that falls to one CTAP, in sterling, and a CTAP's length as a
// fraction of a year.
#pragma once

#include <cstdint>

class CFactorCalculation {
public:
    // Factor types: 1 (and 0) the CTAP's share of the accounting period, 2 its share of the trading days.
    static constexpr int kPeriodShare = 1;
    static constexpr int kTradingDaysShare = 2;

    // periodShare: the CTAP's days / the period's days (`row_factor`); tradingShare: the CTAP's trading days /
    // the period's non-dormant days (`trading_days_fraction`); exchangeRate: currency units per pound.
    CFactorCalculation(double periodShare, double tradingShare, double exchangeRate, int factorType);

    // The share for the factor type, divided by the exchange rate when that is neither 0 nor 1. An unknown
    // factor type is reported and gives 0.
    double CalculateFactor() const;

private:
    double period_share_;
    double trading_share_;
    double exchange_rate_;
    int factor_type_;
};

class CPeriodFactorCalculation {
public:
    // The CTAP's days / 365, or / 366 when the CTAP runs exactly one year that holds 29 February. The business
    // type does not change the answer. A CTAP that ends before it starts gives 0.
    static double CalculateFactorYear(int businessType, std::int32_t start, std::int32_t end);
};
