// The practice manager's directors of a client, as the accounts-production ledger keeps them (btdirect.kql,
// bustaxaccounts/BT2021DataAccess.h): one director at a time. The "Director" list chooses the one shown ("New
// director" starts one); OK keeps the list, Cancel keeps nothing.
#pragma once

#include "sharedtypes/recordkeys.h"

// True when the person confirmed and the directors were kept.
bool RunDirectorsScreen(const PMCO_INT_REF& client);
