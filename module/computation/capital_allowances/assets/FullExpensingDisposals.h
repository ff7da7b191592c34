#pragma once
// The disposals of assets that had full expensing: main-rate plant bought on or after 1 April 2023 with the 100%
// first-year allowance in an earlier period and disposed of in the loaded period. The law charges the disposal value
// of such an asset as a balancing charge of its own and keeps it out of the main pool (CAA 2001 s.45S, s.59A); the
// computation does not work that charge out, so the client warnings and the printed computation name the assets.

#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

// "group/number description" of each such asset of the client's period, in the register's order.
std::vector<std::string> FullExpensingDisposals(const G_CURRENCY& client);
// The warning's text for the assets named: what the law does and what to do.
std::string FullExpensingDisposalsWarning(const std::vector<std::string>& assets);
