#include "bustax/leasedates.h"

std::int32_t SetUpStartOfLease(std::int32_t start) { return start != 0 ? start : kUnknownLeaseStart; }
