#pragma once
// The percentage of first-year allowance an asset bought on a date attracts for the current client.

#include <cstdint>

class FirstYearAllowanceRate {
public:
    // 100 for a 100% asset; otherwise the dated rate for the client's business size on the purchase date (0 for a
    // purchase outside the accounting period, a no-FYA asset, a large business outside the temporary allowance of 1 April 2009 to 31 March 2010, a car, patents and licences, a
    // chart version other than 0 or 1, and from 1 April 2008 outside the temporary 2009 allowance).
    double GetRateForClientAndDate(long purchaseDate, char poolType, std::uint32_t group, char noFYAFlag,
                                   char fya100Flag, std::uint32_t additionalFlags) const;
    double GetRateForSizeAndDate(int businessSize, long purchaseDate, char poolType, std::uint32_t group,
                                 char noFYAFlag, char fya100Flag, std::uint32_t additionalFlags) const;
    // Without `hybrid` the rate for the client and date; with it the main pool's writing-down rate weighted over
    // `firstDate` to `secondDate`, as a percentage.
    double GetRateForAsset(long purchaseDate, char poolType, std::uint32_t group, char noFYAFlag, char fya100Flag,
                           std::uint32_t additionalFlags, long firstDate, long secondDate, std::int32_t unused1,
                           std::int32_t unused2, bool hybrid) const;
    // The FYA-100 flag is 'Y', or the additional flags mark a 100% kind.
    static bool IsFYA100Asset(char fya100Flag, std::uint32_t additionalFlags);
};
