/*
 * Works out the allowance, balancing figure and carried-forward value of a single asset, and the
 * tests on which they rest. Some functions take their figures as arguments or objects, while those
 * about first-year rates and writing-down allowances read the shared ass_rec, which must hold the
 * asset beforehand. CalculateAssetCTAPWDA is where these meet: it asks NeedsFirstYearRate whether
 * to look up a rate, then gives either a first-year or a writing-down allowance. The category
 * functions serve the car tests by way of the category's description.
 */
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"

#include "busobjects/Assets.h"
#include "busobjects/MotorCars.h"
#include "bustax/assetfiles.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"
#include "helpers/kqhelpers.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "taxdata/CO2Limits.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"

namespace {

// Any single bit of this mask or of the next is enough for NeedsFirstYearRate to call for a rate.
constexpr std::uint32_t kRestrictedKinds = CCapitalAllowancesShared::kKindZeroEmissionsGoodsVehicles |
                                           CCapitalAllowancesShared::kKindEnterpriseZones |
                                           CCapitalAllowancesShared::kKindZeroEmissionsCars;
constexpr std::uint32_t kAlwaysRatedKinds =
    CCapitalAllowancesShared::kKindElectricChargePoints | CCapitalAllowancesShared::kKindResearchAndDevelopment;

}  // namespace

std::string AssetCategoryDescription(long category, long second, std::size_t width) {
    char text[61] = {};
    if (g_CTaxCurrency.version2 == 1) {
        if (category < 1) return " ";
        const BT_ORBA_ACCOUNT key{static_cast<std::uint32_t>(category), static_cast<std::uint32_t>(second), 0, 0};
        (void)AccountDescriptionHelper().GetAccountDescription(&key, text);  // none found: no description
    } else if (category > 0) {
        (void)AccountDescriptionHelper().GetChartAccountDescription(static_cast<std::int32_t>(category), text,
                                                                    sizeof text, g_CTaxCurrency.chart_code);
    }
    std::string d(text);
    // The width includes the terminator, so a text exactly as long as the width is cut too. With
    // width 0 the result is empty.
    if (d.size() >= width) {  // cut at a whole character
        std::size_t n = width > 0 ? width - 1 : 0;
        while (n > 0 && (static_cast<unsigned char>(d[n]) & 0xC0) == 0x80) --n;
        // The cut has moved back over UTF-8 continuation bytes, so no half character is left.
        // "Cafés" has 6 bytes; with width 5 the cut starts at index 4, inside the é, moves to 3
        // and leaves "Caf".
        d.resize(n);
    }
    return d;
}

bool IsMotorAssetCategory(long category) {
    if (category <= 0) return false;
    // The width equals the size of the text buffer, so a description of up to 60 bytes is tested
    // uncut and a motor word at its end still counts.
    return IsMotorGroupDescription(AssetCategoryDescription(category, 0, 61).c_str());
}

bool IsCarForAllowances(const CAsset& asset) {
    // The exclusion flag overrides both tests below. The category description is looked up only
    // when the first test has not already found a car.
    if (asset.GetCAexclude_flag() == 'Y') return false;
    if (CCapitalAllowancesShared::IsCar(g_CTaxCurrency.business_type, asset.GetPurchase_date(), asset.GetPool_type(),
                                        asset.GetGroup(), asset.GetAdditionalFlags()))
        return true;
    return IsCarOfMotorCategory(IsMotorAssetCategory(static_cast<long>(asset.GetGroup())), asset.GetPurchase_date(),
                                asset.GetCAexclude_flag(), asset.GetAdditionalFlags());
}

double CalculateWDVCarriedForward(double wdvBf, double additions, double disposal, double balancing, double wda,
                                  double aia) {
    // The balancing figure is added because a charge is positive. With 1,000 brought forward and a
    // disposal at 1,200, the charge is 200 and 1,000 - 1,200 + 200 leaves 0.
    return wdvBf + additions - disposal - wda - aia + balancing;
}

double CalculateBalancingCharge(const CAssetPeriod& p) {
    // The amounts per CTAP take precedence; when their sum is not above 0, the period's single
    // figure is used instead, for additions and AIA alike.
    const double additions = p.GetAdd_ctap1() + p.GetAdd_ctap2() + p.GetAdd_ctap3() + p.GetAdd_ctap4();
    const double aia = p.GetAia_ctap1() + p.GetAia_ctap2() + p.GetAia_ctap3() + p.GetAia_ctap4();
    // With 1,000 brought forward, no additions and no allowances, a disposal at 1,200 gives a
    // charge of 200, and one at 700 gives -300, an allowance.
    return p.GetDisp() + p.GetWda() + (aia > 0 ? aia : p.GetAia()) - p.GetWdv_bf() -
           (additions > 0 ? additions : p.GetAdd_value());
}

bool AssetRecordIsCar(std::int32_t businessType) {
    // Makes only the first test of IsCarForAllowances, without the exclusion flag or the motor
    // category, so the two can differ for the same asset.
    return CCapitalAllowancesShared::IsCar(businessType, ass_rec.purchase_date, ass_rec.pool_type, ass_rec.group,
                                           ass_rec.additional_flags);
}

int FixedAssetLegislationType(std::int32_t businessType, long purchaseDate, bool motorGroup,
                              std::uint32_t additionalFlags) {
    // An asset outside the motor group or bought before the start date is 0 whatever its flags;
    // bit 0 of the flags then separates types 3 and 4 from 2 and 1.
    if (!motorGroup || purchaseDate < CDatesDEvu::CA2009LTDStartDate) return 0;
    const bool company = businessType != taxdata::kTaxTypeIncomeTax;
    if ((additionalFlags & 1) != 0) return company ? 3 : 4;
    return company ? 2 : 1;
}

bool AssetRecordIsPatentOrLicence() { return ass_rec.group == CAsset::kPatentsAndLicencesGroup; }

bool NeedsFirstYearRate(long periodStart, long periodEnd, std::int32_t businessType) {
    const long purchase = ass_rec.purchase_date;
    const long changes2008 = CDatesDEvu::CA2008LTDStartDate;
    const bool in2009Window = purchase >= CDatesDEvu::CA2009LTDStartDate && purchase <= CDatesDEvu::CA2009LTDEndDate;
    // All the conditions must hold together to skip the rate. An asset bought before periodStart
    // fails the period test and so is reported as needing one.
    const bool noRateNeeded = purchase >= changes2008 && purchase >= periodStart && purchase <= periodEnd &&
                              periodEnd >= changes2008 && !AssetRecordIsCar(businessType) &&
                              ass_rec.fya100_flag != 'Y' && (ass_rec.additional_flags & kRestrictedKinds) == 0 &&
                              !in2009Window && (ass_rec.additional_flags & kAlwaysRatedKinds) == 0;
    return !noRateNeeded;
}

double CalculateAssetCTAPWDA(bool environQualifies, long periodStart, long periodEnd, std::int32_t businessType,
                             const CCTAP& ctap, double addition, double disposal, double wdv, char tenPercentRate) {
    const char oldFlag = ass_rec.fya100_flag;
    // Raised before the two calls below because both read fya100_flag: NeedsFirstYearRate would
    // otherwise answer without regard to the environmental claim, and the rate look-up would be
    // given the old flag.
    if (ass_rec.environ_friend_flag == 'Y' && environQualifies) ass_rec.fya100_flag = 'Y';
    const bool needsRate = NeedsFirstYearRate(periodStart, periodEnd, businessType);
    const double rate = needsRate ? FirstYearAllowanceRate().GetRateForClientAndDate(
                                        ass_rec.purchase_date, ass_rec.pool_type, ass_rec.group, ass_rec.no_fya_flag,
                                        ass_rec.fya100_flag, ass_rec.additional_flags)
                                  : 0.0;
    const bool inCTAP = ctap.IsInPeriod(ass_rec.purchase_date);
    if (rate > 0 && inCTAP) {
        // The rate is a percentage: an addition of 10,000 less a disposal of 2,000 at 40 gives
        // 3,200. A disposal at or above the addition gives 0, without turning to the writing-down
        // allowance.
        const double base = addition - disposal;
        return base > 0 ? base * rate / 100.0 : 0.0;
    }
    ass_rec.fya100_flag = oldFlag;
    // Reached when no rate applies or the asset was bought outside this CTAP, even if a rate was
    // found for it.
    double allowance = GetAssetWDAForCTAP(ctap, wdv, addition, disposal, AssetRecordIsCar(businessType),
                                          AssetRecordIsPatentOrLicence(), businessType, tenPercentRate == 'Y' ? 2 : 0);
    // No allowance runs before the asset's WDA start date.
    if (ass_rec.wda_sdate != 0 && ass_rec.wda_sdate > ctap.GetEndDate()) allowance = 0.0;
    // A WDA start date of 0 sets no limit, and one inside the CTAP does not reduce the allowance;
    // only a start after the CTAP's end makes it 0.
    return allowance;
}
