#pragma once
// The display flags a CTAP's calculators set and the reports that show the CTAP read.

#include <cstdint>

// Display flags of the CTAP being collected: 0 current-year trading losses shown, 1 losses carried back shown,
// 2 group relief shown, 3 the capital allowances additions warning.
struct CTAPWarningFlags {
    std::uint8_t flags[4] = {};
    void Clear() { flags[0] = flags[1] = flags[2] = flags[3] = 0; }
};
