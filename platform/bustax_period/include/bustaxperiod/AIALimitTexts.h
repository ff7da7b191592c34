// Texts of the shared business-tax library about the annual investment allowance limit of a CTAP: the warnings
// shown when an AIA entered is more than the limit leaves, and the narrative of how the limit was found.
#pragma once

#include <string>

class AIALimitWarning {
public:
    // An AIA of one pool cut back: the CTAP's limit, what was left for the pool, the AIA on short-life assets and the
    // AIA of the other pool.
    static std::string GetWarning(double limit, double available, double shortLife, double otherPool);
    // An AIA row (window) cut back: row 1-3 the main pool's windows, 4-6 the special-rate pool's.
    static std::string GetFYWarning(int row, int businessType, long start, long end, double limit, double windowLimit,
                                    double allowed, double shortLife, double otherPoolRow, double otherRows);
};

class AIALimitNarrative {
public:
    // The limit in force and, below it, how the statutory limit of the CTAP was found.
    static std::string GetNarrative(double limit, int businessType, long start, long end);
};
