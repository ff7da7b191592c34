#pragma once
// Whether the client-ready check must reload the client's trade and currency data.

#include "sharedtypes/recordkeys.h"

class RefreshData {
public:
    // 0 at start-up and after a page changed data; 1 refresh only when the business objects report a change;
    // 2 refresh always but leave the navigation tree; 3 refresh always but show no client warnings.
    enum RefreshTradesCurrencyType { RefreshAlways = 0, RefreshWhenChanged = 1, RefreshKeepTree = 2, RefreshNoWarnings = 3 };

    // Type 1 asks the business objects whether the client changed; every other type answers true.
    bool IsRefreshRequired(RefreshTradesCurrencyType type, const PMCO_INT_REF& client) const;
};
