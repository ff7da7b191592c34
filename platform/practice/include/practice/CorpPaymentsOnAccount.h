// Statutory due dates of corporation tax paid on account (`CCorpPaymentsOnAccount`), by payment type:
//   0    the normal due date, nine months and one day after the CTAP's end;
//   1-4  the quarterly instalments of a large company, or of a very large company when asked for one;
//   5-7  the three instalments of a company with ring-fence profits.
// The rules and their sources are listed in docs/legislation-dates.md. Dates are day numbers.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

class CCorpPaymentsOnAccount {
public:
    // The due date of the payment type for the CTAP (number 1-4) of the client's accounting period (period id);
    // 0 when the period or the CTAP is not known, or the CTAP has no instalment of that type.
    static std::int32_t GetDueDate(const PMCO_INT_REF& client, long periodId, int ctapNo, int paymentType,
                                   bool veryLarge);
    // The same for a CTAP given by its dates.
    static std::int32_t GetDueDateForDates(std::int32_t start, std::int32_t end, int paymentType, bool veryLarge);
};
