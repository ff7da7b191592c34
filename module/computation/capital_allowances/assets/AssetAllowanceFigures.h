#pragma once
// The figures of one individually treated asset that the bring forward, the asset list and the asset period screen
// share: its written-down value carried forward, its balancing figure, the test whether it needs a first-year rate,
// and its allowance in one CTAP. The asset is the shared record `ass_rec`.

#include <cstddef>
#include <cstdint>
#include <string>

#include "busobjects/MotorCars.h"

class CCTAP;
class CAsset;
class CAssetPeriod;

// A category's description as the register's form and picker show it (cut to fit `width` bytes with the
// terminator, at a whole character): for a version-2 chart the client account {category, second} (" " for a
// category below 1), otherwise the chart account of that number.
std::string AssetCategoryDescription(long category, long second, std::size_t width);
// Whether a category is one of motor vehicles: its description names a car or motor vehicle as a whole word
// ("Motor vehicles", "Cars"; not "Carpets").
bool IsMotorAssetCategory(long category);
// Whether an asset is a car for the allowances: one of the motor pool (the expensive-car rules), or of a motor
// category bought under the car rules of April 2009 (`IsCarOfMotorCategory`). A car is never expenditure of the
// annual investment allowance (CAA 2001 s.38B).
bool IsCarForAllowances(const CAsset& asset);

// What an asset carries forward: the value brought forward and the additions, less the disposal value, the WDA and
// the AIA, plus the balancing figure (a charge positive), so that an asset disposed of carries forward 0.
double CalculateWDVCarriedForward(double wdvBf, double additions, double disposal, double balancing, double wda,
                                  double aia);
// The balancing figure of an asset period that left individual treatment in the period: the disposal value, the WDA
// and the AIA less the value brought forward and the additions; positive a charge, negative an allowance.
double CalculateBalancingCharge(const CAssetPeriod& period);

// Whether `ass_rec` bought from `periodStart` to `periodEnd` needs a first-year rate worked out: false only for a
// purchase in the period on or after the 2008 changes that is no car, no 100% or restricted kind, and outside the
// temporary 2009 allowance.
bool NeedsFirstYearRate(long periodStart, long periodEnd, std::int32_t businessType);
// The asset's allowance in the CTAP: a first-year allowance on the addition less the disposal when the asset was
// bought in the CTAP at a first-year rate, otherwise its writing-down allowance (none before its WDA start date).
// An environmentally beneficial asset counts as a 100% asset when the period qualifies (`environQualifies`).
double CalculateAssetCTAPWDA(bool environQualifies, long periodStart, long periodEnd, std::int32_t businessType,
                             const CCTAP& ctap, double addition, double disposal, double wdv, char tenPercentRate);
// Whether `ass_rec` is a car for the business type.
bool AssetRecordIsCar(std::int32_t businessType);
// Whether `ass_rec` is a patent or licence.
// The legislation type of an asset: 2 a company's car under the CO2 rules (bought from 1 April 2009, car rules
// applying), 1 the same for any other business; 3 a company's, 4 another business's motor-group asset whose car
// rules do not apply; 0 otherwise.
int FixedAssetLegislationType(std::int32_t businessType, long purchaseDate, bool motorGroup,
                              std::uint32_t additionalFlags);
bool AssetRecordIsPatentOrLicence();
