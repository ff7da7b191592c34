// Calculators of the business objects' capital allowances: the writing-down allowance of a pool
// (`CWDACalculation`), the total of the other plant and machinery allowances (`CCapitalAllowancesCalculation`)
// and the business size of a client at a date.
//
// Record file bobussz.kql in the data folder (16-byte records, packed, little-endian), one record per client and
// date from which a business size holds:
//     0 u32 client number | 4 u32 day number from which the size holds | 8 i32 size (1 small, 2 medium, 3 large)
//    12 4 bytes reserved (0)
//   key 0 = {client, from date}, unique.
// A client without a record has no size given (0).
#pragma once

#include <cstdint>
#include <vector>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kBusinessSizeFile = "bobussz.kql";
inline constexpr int kBusinessSizeRecordLength = 16;
inline constexpr int kBusinessSizeKeyLength = 8;  // {client, period id}

class CWDACalculation {
public:
    // The value on which a pool's writing-down allowance is given: the value brought forward, the plain additions
    // and the AIA additions less the AIA given, less disposals and the small-pool write-off. Additions that took a
    // first-year allowance carry their balance straight to the value carried forward and take no writing-down
    // allowance in the same period.
    static double CalculateWDV(double wdvBf, double addAIA, double addFYA100, double addFYA, double addFYA40,
                               double add, double aia, double fya100, double fya, double fya40, double disp,
                               double writeOffSmallPool);
    // The main-rate allowance (the special rate for rate-change type 2) on `value` for the CTAP from `start` to
    // `end`: the rates in force on each day of the CTAP averaged over its days (a hybrid rate when the CTAP
    // straddles a change, rounded up to two decimal places: CHybridRateCalculation), times the CTAP's part of a year
    // (at most 1). 0 for a value of 0 or less or for dates that are missing or reversed.
    static double CalculateWDA(double value, int transitionStatus, long start, long end, bool patentOrLicence,
                               int businessType, int rateChangeType);
    // The special-rate pool's allowance for the CTAP, at the special rate averaged in the same way.
    static double CalculatePeriodWDASpecialPool(long start, long end, double addAIA, double addFYA100, double aia,
                                                double fya100, double wdvBf, double add, double disp,
                                                double fromLLP, double writeOffSmallPool, int businessType);
};

class CCapitalAllowancesCalculation {
public:
    // The allowances on other plant and machinery: the sum of the pools' writing-down allowances, first-year
    // allowances, small-pool write-offs and AIAs and the AIA on short-life assets, as given.
    static double CalculateOPMWDA(double generalWDA, double fya, double fya40, double fya100, double specialWDA,
                                  double specialFYA100, double generalWriteOff, double specialWriteOff,
                                  double generalAIA, double specialAIA, double shortLifeAIA);
};

namespace busobjects {
inline counted_ptr<CWDACalculation> GetWDACalculation() { return std::make_shared<CWDACalculation>(); }
inline counted_ptr<CCapitalAllowancesCalculation> GetCapitalAllowancesCalculation() {
    return std::make_shared<CCapitalAllowancesCalculation>();
}
}  // namespace busobjects

// The business size of the client on `date` (the latest size given from a date on or before it); 0 when none.
int readBusinessSizeForClientAndDate(std::uint32_t clientNo, long date);
// The company size code (kCompanySizeSmall, ...Medium, ...Large) of a business size (1 small, 2 medium, 3 large);
// 0 for none.
std::int16_t CompanySizeOfBusinessSize(int businessSize);
// Stores the size that holds from `from`; false when the record store refuses.
[[nodiscard]] bool writeBusinessSizeForClientFromDate(std::uint32_t clientNo, long from, int size);
// A size the client holds from a date.
struct BusinessSizeFrom {
    long from = 0;  // day number
    int size = 0;   // 1 small, 2 medium, 3 large
};
// Every size the client holds, by date (empty when none, or the file cannot be read).
std::vector<BusinessSizeFrom> readBusinessSizesForClient(std::uint32_t clientNo);
// Removes the size the client holds from `from`; true when it is gone (or was never there).
[[nodiscard]] bool removeBusinessSizeForClientFromDate(std::uint32_t clientNo, long from);
