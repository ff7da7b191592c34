#pragma once
// The corporation-tax rate row of a date range (a financial year, split where a figure changes inside it).

#include <cstdint>

// One rate row. Rates are percent (19 for 19%); limits and the AIA cap are pounds. The comments give each
// member's position as the computation counts them (an integer pair counts as one position). Filled by the
// tax-rates data access from its table; positions without a use hold 0.
struct TAX_RATES {
    double upper_limit;                  // 0: upper small-profits limit
    double lower_limit;                  // 1: lower small-profits limit
    double rate_a;                       // 2: rate of a company of kind 1; the gross-up rate of taxed income
    double main_rate;                    // 3: main (full) rate
    double small_profits_rate;           // 4: small-profits rate
    std::int32_t fraction_numerator;     // 5: marginal-relief fraction
    std::int32_t fraction_denominator;
    double starting_upper_limit;         // 6: starting-rate upper limit
    double starting_lower_limit;         // 7: starting-rate lower limit
    double starting_rate;                // 8: starting rate
    std::int32_t starting_numerator;     // 9: starting-rate marginal-relief fraction
    std::int32_t starting_denominator;
    double rate_10;                      // 10: not used by the computation
    double rate_b;                       // 11: small-profits rate on ring-fence profits
    std::int32_t ring_fence_numerator;   // 12: marginal-relief fraction for ring-fence profits
    std::int32_t ring_fence_denominator;
    double rate_c;                       // 13
    double rate_d;                       // 14: main rate on ring-fence profits
    double rate_e;                       // 15
    double rate_f;                       // 16: rate on Northern Ireland profits
    double aia_cap;                      // 17: annual investment allowance cap in force on the row's dates
    double ring_fence_upper_limit;       // 18: upper small-profits limit of ring-fence profits
    double ring_fence_lower_limit;       // 19: lower small-profits limit of ring-fence profits
};
