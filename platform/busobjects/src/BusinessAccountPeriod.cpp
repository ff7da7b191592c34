#include "busobjects/BusinessAccountPeriod.h"

namespace {
CurrentBusinessAccountPeriod g_current;
}

void SetCurrentBusinessAccountPeriod(long start, long end, std::uint32_t periodId) {
    g_current = CurrentBusinessAccountPeriod{start, end, periodId};
}

CurrentBusinessAccountPeriod GetCurrentBusinessAccountPeriod() { return g_current; }
