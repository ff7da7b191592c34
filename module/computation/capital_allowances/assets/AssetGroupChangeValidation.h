#pragma once
// Whether an asset of the fixed asset register may be moved to another category. A change of category renumbers
// the asset and moves its figures of the loaded period with it; figures it has in any other accounting period would
// be left under the old key, so an asset with such figures keeps its category.

#include <cstdint>

#include "sharedtypes/recordkeys.h"

class CAssetGroupChangeValidation {
public:
    // True when the asset (group, number) has no record in the individual-assets table for an accounting period of
    // the client other than `periodId`. The table must be open; its key buffer and current record are kept. A
    // look-up that fails for another reason than a missing record counts as a record found (the category is kept).
    static bool IsValidToChangeGroup(const PMCO_INT_REF& client, const char* chartCode, std::uint32_t periodId,
                                     std::uint32_t group, std::uint32_t assetNo);
};
