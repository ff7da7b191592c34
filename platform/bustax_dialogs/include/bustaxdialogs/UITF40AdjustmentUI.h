// The shared library's UITF40 adjustment screen for a company: the one-off adjustment on the change of accounting
// basis (positive a receipt), which the computation spreads over the CTAPs (bouitf40.kql).
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

class CUITF40AdjustmentUI {
public:
    static constexpr int kDialogId = 40517;
    static constexpr long kAdjustment = 101;
    // Shows the client's adjustment and keeps what the person confirms. True when confirmed and stored; false when
    // cancelled or the store refused (reported).
    static bool RunCorporationScreen(const PMCO_INT_REF& client);
};
