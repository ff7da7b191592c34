// The group relief claim data of a client (the other companies' claims and surrenders) are not held by this
// version: every kind reads as nothing, and the group relief sections show nothing.
#include "outputs/tagged/dimensional/GroupReliefData.h"

bool GroupReliefData::Load(std::uint32_t) {
    kind = 0;
    claimRows.clear();
    surrenderDetailRows.clear();
    claimedTotal = 0.0;
    detailTotals.fill(0.0);
    return true;
}
