#pragma once
// Descriptions of the client's chart accounts. Stateless; build on the stack.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sharedtypes/postings.h"

class AccountDescriptionHelper {
public:
    // The account's description into `out` (`width` bytes with the terminator), emptied first; stays empty for an
    // account number below 1. The client's own account record of the open chart structure file (the chart's
    // default record when that file is not open and is opened for the call from `chartKey`) when it has a
    // description, else the chart table dvar0503.kql for `chartKey`. Returns `out`.
    char* GetChartAccountDescription(std::int32_t account, char* out, std::size_t width, const char* chartKey);
    // The description of a client account on the loaded client's chart (up to 60 characters into `out`, 61
    // bytes). False (out empty) when the chart has none.
    bool GetAccountDescription(const BT_ORBA_ACCOUNT* key, char* out);
    // The same as a string; empty when there is no description.
    std::string GetAccountDescriptionString(const BT_ORBA_ACCOUNT* key);
};
