#pragma once
// The loans to participators of a bring-forward run: the loans outstanding at the end of the previous period come
// forward into the first CTAP of the new one, and the run's data collection lists each participant's amount.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

// Brings the loans forward from `previousPeriod` into `newPeriod` (period ids; the new period is the client record's
// current period). True when a loan was outstanding and was brought forward; a failure to read or write the loans
// raises the module's error and answers false. `cleared` (when given) receives the participants whose loan, repaid
// in the previous period, an earlier run had brought in and this one takes out of the new period.
bool BringForwardLoansToParticipators(const PMCO_INT_REF& client, std::int32_t previousPeriod, std::int32_t newPeriod,
                                      std::vector<std::string>* cleared = nullptr);
