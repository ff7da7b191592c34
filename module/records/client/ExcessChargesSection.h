// The excess-charges section of a CTAP's return record keeps its page record's image; the figures read from it
// directly by the computation sit at fixed offsets.
#pragma once

#include <cstddef>
#include <cstring>

#include "sharedtypes/ct600struct.h"

// The excess charges surrendered as group relief.
inline constexpr std::size_t kExcessChargesSurrendered = 24;

inline double ExcessChargesSurrendered(const CT600Struct& r) {
    double v;
    std::memcpy(&v, r.excess_charges.data + kExcessChargesSurrendered, sizeof v);
    return v;
}
