#pragma once
// The annual investment allowance limits of the loaded period: for each CTAP the person confirms the statutory limit
// or keys the limit in force; what is confirmed goes to the CTAP's result record and pool record and to the period
// record, which the pools' AIA allocation reads.

#include <cstdint>

// The period record's override flag and limit: the limit kept only when the flag is 1, else 0.
void SetPeriodAIALimitOverride(std::int32_t overrideFlag, double limit);
