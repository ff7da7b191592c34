/*
 * Removes a scheme by comparing pointers, not contents; the remaining schemes keep their order.
 */
#include "records/pages/losses/TaxAvoidanceBase.h"

#include <algorithm>

bool TaxAvoidanceContainer::Remove(TaxAvoidanceData_Base* scheme) {
    const auto it = std::find(items_.begin(), items_.end(), scheme);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}
