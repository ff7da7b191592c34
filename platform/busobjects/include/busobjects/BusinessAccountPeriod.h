// The accounting period the business objects work on: the module names it whenever it builds a period's CTAPs,
// and the business objects answer for that period until another is named.
#pragma once

#include <cstdint>

struct CurrentBusinessAccountPeriod {
    long start = 0;  // day numbers; 0 before any period was named
    long end = 0;
    std::uint32_t period_id = 0;
};

// Names the current accounting period of the business objects.
void SetCurrentBusinessAccountPeriod(long start, long end, std::uint32_t periodId);
// The period last named (all 0 before the first).
CurrentBusinessAccountPeriod GetCurrentBusinessAccountPeriod();
