// The capital-allowance screens not in this build: each entry point says so and changes nothing.
#include "capital_allowances/menu/CapitalAllowancesScreens.h"

#include "winctl/boxes.h"

namespace {

void ShowNotAvailable() { wp_display("This function is not available in this version."); }

}  // namespace

void RunFixedAssetMaintenance() { ShowNotAvailable(); }
