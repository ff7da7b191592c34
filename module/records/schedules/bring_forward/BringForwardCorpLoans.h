#pragma once
// The loans to participators of a bring-forward run: the loans outstanding at the end of the previous period come
// forward into the first CTAP of the new one, and the run's data collection lists each participant's amount.

#include <cstdint>

#include "sharedtypes/recordkeys.h"

// Brings the loans forward from `previousPeriod` into `newPeriod` (period ids; the new period is the client record's
// current period). True when a loan was outstanding and was brought forward; a failure to read or write the loans
// raises the module's error and answers false.
bool BringForwardLoansToParticipators(const PMCO_INT_REF& client, std::int32_t previousPeriod, std::int32_t newPeriod);
