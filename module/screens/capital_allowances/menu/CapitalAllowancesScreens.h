#pragma once
// The screens of the capital-allowance options that the options call through these entry points: the fixed asset
// register, the asset pools screen and the annual investment allowance limits of the period. Until a screen is in
// this build, its entry point says "This function is not available in this version." and changes nothing.

#include "sharedtypes/client.h"

// The fixed asset register of the loaded client.
void RunFixedAssetMaintenance();
// The asset pools screen of the client record's period and trade.
void OpenMaintainAssetPools(G_CURRENCY* client);
// The annual investment allowance limits of the loaded period, one dialog a CTAP. Without write access the dialogs
// show and nothing is stored.
void EditAssetAIALimits();
