// Date services for a client's accounting periods and for the company's own dates (trade begun and ended,
// incorporation). All dates are day numbers (30 December 1899 is day 0); 0 means no date.
//
// Where the dates come from, all in the data folder (GetDBPath):
//
// Accounting-period index dvar1202.kql (its layout: taxdata/PeriodIndex.h). A record of kind 1 is an accounting
//   period: its date is the period's end, its period number is the period's id.
//
// Client details file DVAR1203.kql (its layout: taxdata/ClientDetails.h). The company's dates are one record of kind 5
// (kClientDatesKind), four fields, each a u32 day number (a field that is absent or 0 holds no date):
//     310 the date the trade began
//     311 the date the trade ended
//     312 the date of incorporation
//     313 the start of the company's first accounting period, when known otherwise than from the dates above
//         (e.g. the day after the end of the last period before the practice kept the company's periods)
//
// The start of an accounting period is the day after the end of the client's previous kind-1 period. The client's
// earliest period has no previous one; its start is, in this order, the first-period start, the date of
// incorporation or the date the trade began: the first of these that is given and falls on or before the period's
// end. (The accounts of a new company run from its incorporation; the days before the trade began are dormant days
// of the period.)
//
// Every call opens the files it needs read-only and closes them before it returns. A missing file holds nothing.
// Other failures of the record store are reported to the error functions, and the call answers "not found".
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/PeriodIndex.h"

namespace taxdata::clientdates {
inline constexpr std::uint32_t kClientDatesKind = clientdetails::kDatesKind;  // record kind in DVAR1203.kql
inline constexpr std::uint32_t kFieldTradeBegun = clientdetails::kTradeBegun.id;
inline constexpr std::uint32_t kFieldTradeEnded = clientdetails::kTradeEnded.id;
inline constexpr std::uint32_t kFieldIncorporated = clientdetails::kIncorporated.id;
inline constexpr std::uint32_t kFieldFirstPeriodStart = clientdetails::kFirstPeriodStart.id;
}  // namespace taxdata::clientdates


class CDatesDataAccess {
public:
    // Start of the client's accounting period that ends on `periodEnd` (which must be the end of one of the client's
    // kind-1 periods). 0 and *found false when there is no such period or its start cannot be established.
    static long GetPeriodStart(const PMCO_INT_REF& client, long periodEnd, bool* found = nullptr);

    // End of the accounting period with this period number (period id). 0 and *found false when there is none;
    // numbers of 0 and below (-1 stands for "no period") name none.
    static long GetPeriodEndDate(long periodNo, bool* found = nullptr);
    // The period number (period id) of the client's accounting period that ends on `periodEnd`; 0 and *found false
    // when there is none.
    static long GetPeriodNumber(const PMCO_INT_REF& client, long periodEnd, bool* found = nullptr);

    // The company's dates from its client-dates record; 0 and *found false when not known.
    static long GetDateTradeBegun(const PMCO_INT_REF& client, bool* found = nullptr);
    static long GetDateTradeEnded(const PMCO_INT_REF& client, bool* found = nullptr);
    static long GetDateOfIncorporation(const PMCO_INT_REF& client, bool* found = nullptr);

    // True when the client's accounting period that ends on `periodEnd` is its first trading period: when the date
    // the trade began is known, the period is the one in which it falls (start and end included); otherwise it is
    // the client's earliest period. False when there is no such period.
    static bool GetIsFirstTradingPeriod(const PMCO_INT_REF& client, long periodEnd);
};
