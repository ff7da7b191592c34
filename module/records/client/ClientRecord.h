#pragma once
// The one client record of the session and the session's CTAP globals.

#include <cstdint>
#include <string>

#include "sharedtypes/sharedtypes.h"

// The client record of the loaded client, accounting period and posting entry.
extern G_CURRENCY g_CTaxCurrency;

// CTAP code (6, 7, 13, 14) that page screens and the navigation tree work on; starts at 6.
extern std::int32_t g_CurrentCTAPCode;
// CTAP code that the computation, the CT600 page readers and the CT600 driver work on.
extern std::int32_t g_ComputeCTAPCode;
// CTAP in the period-pools numbering used by reports and period reads.
extern std::int32_t g_ReportCTAPCode;
// CTAP code to return to after a page or the return-record set-up.
extern std::int32_t g_SavedCTAPCode;
// 1 while the first CTAP (code 6) is the one in hand, else 0.
extern std::int32_t g_IsFirstCTAP;
// A copy of one CTAP's result record for the step or report in hand.
extern ctap_datastruct g_CurrentCTAPData;
// Posting-account currency code of the client ("GBP" by default).
extern std::string g_PostingCurrency;

// Clean-up of the objects the client record owns.
class CCleanUpCurrency {
public:
    // With a record: deletes and nulls, in this order, the posting-entry collection, the account collection,
    // the bring-forward collection, the computation driver, the posting master (cleared first) and the partner
    // list. The chains, the account period and the account totals block are left alone. Null does nothing.
    static void DeleteCurrencyItems(G_CURRENCY* record);
};
