#pragma once
// The module's record of one asset's figures for one accounting period (`g_AssetPeriodRecord`) beside the shared
// library's record of the asset's standing data (`ass_rec`), and their filling from the asset business objects.
// Both hold one asset at a time: load one asset, work on it, save it, then load the next.

#include "bustax/assetfiles.h"
#include "busobjects/Assets.h"
#include "sharedtypes/assetrecords.h"

extern ASSET_PERIOD_DATA g_AssetPeriodRecord;

// Fills `ass_rec` from the asset (client number from the client record).
void CopyAssetToAssetRecord(const CAsset& asset);
// Fills `g_AssetPeriodRecord` from the asset period: the code from the client record's chart code (at most 4
// characters), the period from its period id, every other member from the object (flags sign-extended from 16 bits).
void CopyAssetPeriodToAssetRecord(const CAssetPeriod& period);

// The CTAP figures of `g_AssetPeriodRecord` by CTAP number 1 to 4; a getter answers 0 and a setter changes nothing
// for any other number.
double GetCTAPAddition(int ctapNo);
void SetCTAPAddition(int ctapNo, double amount);
double GetCTAPAIA(int ctapNo);
void SetCTAPAIA(int ctapNo, double amount);
double GetCTAPWDA(int ctapNo);
void SetCTAPWDA(int ctapNo, double amount);
