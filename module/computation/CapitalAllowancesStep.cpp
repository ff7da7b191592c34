// Step 2 of a CTAP's computation: the capital allowances and balancing adjustments of the CTAP, gathered into
// the result record from the individual (non-pooled) assets that fall in the CTAP, from its three pool blocks
// after they are carried forward, from the structures and buildings allowance and, by restricted kind, for the
// allowances of the restricted kinds; and the industrial and agricultural buildings allowances that the trading
// step deducts.

#include <cstring>

#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "busobjects/Assets.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "recordstore/kqhelpers.h"

namespace {

// The restricted kinds and the block of `restricted_allowances` each feeds.
enum RestrictedBlock { kEnterpriseZones = 0, kZeroEmissionGoodsVehicles = 1, kElectricChargePoints = 2,
                       kZeroEmissionCars = 3, kResearchAndDevelopment = 4 };
// The kinds are separate codes from the block indexes and must be mapped, not cast: kind 32 feeds
// block 0, while kind 2 feeds block 1.
constexpr int kKindZeroEmissionGoodsVehicles = 2;
constexpr int kKindEnterpriseZones = 32;
constexpr int kKindElectricChargePoints = 64;
constexpr int kKindResearchAndDevelopment = 128;
constexpr int kKindZeroEmissionCars = 256;

// A missing pool reads as a pool of zeros, so callers can add up its figures without a null check.
// The one static record is shared by every call, which is why it is handed out const.
const ap_data& PoolOrEmpty(const ap_data* pool) {
    static const ap_data empty{};
    return pool != nullptr ? *pool : empty;
}

// One pool carrying the flag is enough to merge both, and a missing pool counts as not merged.
bool PoolsMerged(const ctap_datastruct* result) {
    return PoolOrEmpty(result->general_pool).mergeassets != 0 || PoolOrEmpty(result->motor_pool).mergeassets != 0;
}

// The restricted-kind services for the CTAP of `result`.
struct RestrictedContext {
    // This is a reference and `chart` a pointer, so the context owns neither and must not outlive
    // what it was built from.
    const PMCO_INT_REF& client;
    const char* chart;
    long start;
    long end;
    std::uint32_t period;
};

// Only the dates come from `result`; the client, chart and period come from g_CTaxCurrency, which
// must therefore already stand at the client and period that `result` belongs to.
RestrictedContext ContextOf(const ctap_datastruct* result) {
    return RestrictedContext{g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, result->ctap_start.GetDay(),
                             result->ctap_end.GetDay(), g_CTaxCurrency.period_id};
}

double GetRestrictedPooledAllowance(const RestrictedContext& c, int kind, double pooled) {
    return CCapitalAllowancesShared::GetRestrictedPooledAllowance(kind, pooled, c.client, c.chart, c.start, c.end,
                                                                  c.period);
}
double GetNonPooledCharge(const RestrictedContext& c, int kind) {
    return CCapitalAllowancesShared::GetNonPooledCharge(kind, c.client, c.chart, c.start, c.end, c.period);
}
double GetRestrictedCharge(const RestrictedContext& c, int kind, double adjustments) {
    return CCapitalAllowancesShared::GetRestrictedCharge(kind, adjustments, c.client, c.chart, c.start, c.end,
                                                         c.period);
}

}  // namespace

// do_capallow builds most of these totals with +=, so a second run on the same record would double
// them without this reset. The pools, the industrial and agricultural buildings figures and the
// environmental flags are left as they are.
void ClearCapitalAllowanceTotals(ctap_datastruct* result) {
    if (result == nullptr) return;
    result->motor_balancing_charges = 0;
    result->motor_balancing_allowances = 0;
    result->motor_wda = 0;
    result->balancing_charges = 0;
    result->balancing_allowances = 0;
    result->wda = 0;
    result->sba_wda = 0;
    result->fya_expenditure = 0;
    result->non_fya_expenditure = 0;
    for (RestrictedAllowances& block : result->restricted_allowances) block = RestrictedAllowances{};
}

// The motor pool's WDA joins the general pool's only when the pools are merged and the client has
// a single trade: with 1,000 in the general pool and 200 in the motor pool, 1,200 is passed on,
// otherwise 1,000. The pools must already be carried forward, as their figures are read as they
// stand.
double CalculatePoolsWDA(const ctap_datastruct* result, double aiaOnShortLifeAssets, bool multipleTrades) {
    if (result == nullptr) return 0.0;
    const ap_data& gp = PoolOrEmpty(result->general_pool);
    const ap_data& mp = PoolOrEmpty(result->motor_pool);
    const ap_data& sp = PoolOrEmpty(result->special_pool);
    double generalWDA = gp.wda;
    if (PoolsMerged(result) && !multipleTrades) generalWDA += mp.wda;
    return busobjects::GetCapitalAllowancesCalculation()->CalculateOPMWDA(
        generalWDA, gp.fya, gp.fya40, gp.fya100, sp.wda, sp.fya100, gp.write_off_small_pool_value,
        sp.write_off_small_pool_value, gp.aia, sp.aia, aiaOnShortLifeAssets);
}

// Sets the pooled allowance and the charges of each block but leaves `non_pooled_allowance` alone,
// because AddIndividualAsset has been adding to it. Goods vehicles are worked out first, since the
// kinds in the table below share what they leave.
void CalculateRestrictedAllowances(ctap_datastruct* result) {
    if (result == nullptr) return;
    const ap_data& gp = PoolOrEmpty(result->general_pool);
    const ap_data& sp = PoolOrEmpty(result->special_pool);
    const double pooled100 = gp.fya100 + sp.fya100;
    // The two pools are netted here: a charge of 500 in one and an allowance of 200 (held as -200)
    // in the other give 300. The motor pool takes no part.
    const double adjustments = gp.bchg + sp.bchg;
    RestrictedAllowances* blocks = result->restricted_allowances;
    const RestrictedContext c = ContextOf(result);

    RestrictedAllowances& goods = blocks[kZeroEmissionGoodsVehicles];
    goods.pooled_allowance = GetRestrictedPooledAllowance(c, kKindZeroEmissionGoodsVehicles, pooled100);
    const double goodsCharge = GetRestrictedCharge(c, kKindZeroEmissionGoodsVehicles, adjustments);
    goods.charges = GetNonPooledCharge(c, kKindZeroEmissionGoodsVehicles) + goodsCharge;

    // Floored at zero, so a goods vehicle allowance above the pooled figure cannot pass a negative
    // amount on: 1,000 less 400 leaves 600, but 1,000 less 1,200 leaves 0.
    const double pooledLeft = pooled100 - goods.pooled_allowance > 0 ? pooled100 - goods.pooled_allowance : 0.0;
    const struct {
        int kind;
        RestrictedBlock block;
    } rest[] = {{kKindEnterpriseZones, kEnterpriseZones},
                {kKindElectricChargePoints, kElectricChargePoints},
                {kKindResearchAndDevelopment, kResearchAndDevelopment}};
    // Each of these kinds is given the same remainder; none reduces what the next one sees, so
    // their order in the table does not matter. The adjustments left after the goods vehicles'
    // charge are not floored and may be negative.
    for (const auto& r : rest) {
        blocks[r.block].pooled_allowance = GetRestrictedPooledAllowance(c, r.kind, pooledLeft);
        blocks[r.block].charges =
            GetNonPooledCharge(c, r.kind) + GetRestrictedCharge(c, r.kind, adjustments - goodsCharge);
    }

    // Cars are measured against the full pooled figure and the full adjustments, not against what
    // the goods vehicles leave.
    RestrictedAllowances& cars = blocks[kZeroEmissionCars];
    cars.pooled_allowance = GetRestrictedPooledAllowance(c, kKindZeroEmissionCars, pooled100);
    cars.charges =
        GetNonPooledCharge(c, kKindZeroEmissionCars) + GetRestrictedCharge(c, kKindZeroEmissionCars, adjustments);
}

// Industrial figures count whatever the flag says, agricultural ones only while the flag is not
// 'Y'. With the flag at 'Y', no industrial figures and agricultural allowances of 500, the answer
// is false.
bool HasBuildingAllowanceFigures(const ctap_datastruct* result) {
    if (result == nullptr) return false;
    if (kqdoubcmp(result->iba_allowances, 0.0) != 0 || kqdoubcmp(result->iba_charges, 0.0) != 0) return true;
    if (result->building_allowances_flag == 'Y') return false;
    return kqdoubcmp(result->aba_allowances, 0.0) != 0 || kqdoubcmp(result->aba_charges, 0.0) != 0;
}

namespace {

// The bytes are copied rather than read through a cast pointer, because a byte buffer need not be
// aligned for a double. The caller must pass an offset with a whole double's bytes after it.
double TotalsDouble(const unsigned char* totals, int offset) {
    double v;
    std::memcpy(&v, totals + offset, sizeof v);
    return v;
}

}  // namespace

// The record's own net figure wins when the record holds figures: allowances of 900 and charges of
// 250 give 650 and the btba010 totals are not fetched. Unflagged agricultural figures alone also
// count as held, so the industrial result is then the record's own nil rather than the totals.
double GetIndustrialBuildingAllowances(const ctap_datastruct* result, std::uint32_t clientNo, std::uint32_t periodId) {
    if (result == nullptr) return 0.0;
    const double own = BTSHFunctions::round(result->iba_allowances - result->iba_charges);
    if (HasBuildingAllowanceFigures(result)) return own;
    const bool flagged = result->building_allowances_flag == 'Y';
    double start = 0.0;
    // Reached only after kqdoubcmp has found both industrial amounts equal to zero, so this exact
    // comparison picks up just an amount that differs from zero by less than kqdoubcmp notices.
    if (flagged && (result->iba_allowances != 0.0 || result->iba_charges != 0.0)) start = own;
    unsigned char totals[kBtbaTotalsSize];
    btba010_get_totals(clientNo, periodId, GetCTAPNumberOfCTAPCode(GetCTAPCodeOfCTAPData(result)), totals);
    const double x = BTSHFunctions::round(TotalsDouble(totals, kBtbaTotalsIndustrialAllowances) -
                                          TotalsDouble(totals, kBtbaTotalsIndustrialCharges));
    return flagged ? start + x : x;
}

// Works like the industrial figure except when the flag is 'Y': the answer then comes from the
// record alone and the btba010 totals are not fetched. Flagged agricultural allowances of 500 with
// no industrial figures fail HasBuildingAllowanceFigures, yet still give 500 through the flag's
// own branch.
double GetAgriculturalBuildingAllowances(const ctap_datastruct* result, std::uint32_t clientNo,
                                         std::uint32_t periodId) {
    if (result == nullptr) return 0.0;
    const double own = BTSHFunctions::round(result->aba_allowances - result->aba_charges);
    if (HasBuildingAllowanceFigures(result)) return own;
    if (result->building_allowances_flag == 'Y')
        return result->aba_allowances != 0.0 || result->aba_charges != 0.0 ? own : 0.0;
    unsigned char totals[kBtbaTotalsSize];
    btba010_get_totals(clientNo, periodId, GetCTAPNumberOfCTAPCode(GetCTAPCodeOfCTAPData(result)), totals);
    return BTSHFunctions::round(TotalsDouble(totals, kBtbaTotalsAgriculturalAllowances) -
                                TotalsDouble(totals, kBtbaTotalsAgriculturalCharges));
}

// The pointer leads into `result` itself, so adding through it changes the record. It is null for
// an asset of no restricted kind, and callers must test for that.
RestrictedAllowances* GetRestrictedKindBlock(ctap_datastruct* result, const CAsset& asset) {
    if (result == nullptr) return nullptr;
    switch (CCapitalAllowancesShared::GetRestrictedKind(asset)) {
        case kKindEnterpriseZones: return &result->restricted_allowances[kEnterpriseZones];
        case kKindElectricChargePoints: return &result->restricted_allowances[kElectricChargePoints];
        case kKindResearchAndDevelopment: return &result->restricted_allowances[kResearchAndDevelopment];
        case kKindZeroEmissionCars: return &result->restricted_allowances[kZeroEmissionCars];
        case kKindZeroEmissionGoodsVehicles: return &result->restricted_allowances[kZeroEmissionGoodsVehicles];
        default: return nullptr;
    }
}

namespace {

// The figures of one individually treated asset that is in the CTAP (not excluded, not pooled).
void AddIndividualAsset(G_CURRENCY* client, ctap_datastruct* result, const CCTAP& ctap, int numberOfCTAPs,
                        const CAsset& asset, const CAssetPeriod& period) {
    AssetCTAPValues values{};
    CalculateAssetCTAPValues(client, ctap, values, asset, period);
    RestrictedAllowances* block = GetRestrictedKindBlock(result, asset);
    const bool motorCar = asset.GetPool_type() == 'M';

    // Balancing figures arise only on disposal. A negative adjustment is an allowance: -300 adds
    // 300 to the asset's restricted block. A charge is not added to the block here, because
    // CalculateRestrictedAllowances fetches non-pooled charges itself. Patents and licences are
    // passed over, and motor cars add nothing to a block.
    if (values.disposed != 0) {
        const double adjustment = BTSHFunctions::round(values.balancing);
        if (motorCar) {
            AddBalancingAdjustment(adjustment, result->motor_balancing_charges, result->motor_balancing_allowances);
        } else if (!asset.IsPatentAndLicences()) {
            AddBalancingAdjustment(adjustment, result->balancing_charges, result->balancing_allowances);
            if (adjustment < 0 && block != nullptr) block->non_pooled_allowance += -adjustment;
        }
    }

    // Rounded asset by asset, so the total is a sum of rounded amounts and can differ from
    // rounding the sum once.
    const double wda = BTSHFunctions::round(values.wda);
    if (motorCar) {
        // Once the pools are merged, a car below the price limit that is marked as transferred to
        // the pool adds no WDA here; a car at exactly the limit still does.
        if (!PoolsMerged(result))
            result->motor_wda += wda;
        else if (asset.GetPrice() >= CAsset::kExpensiveCarLimit || period.GetTrans_to_pool() != 'Y')
            result->motor_wda += wda;
    } else if (!asset.IsPatentAndLicences()) {
        result->wda += wda;
    }

    const double addition = period.GetAddition(numberOfCTAPs, static_cast<int>(result->ctap_no));
    // No first-year allowance in the final chargeable period (CAA 2001 s.46(2) general exclusion 1).
    const bool finalPeriod = !asset.IsPatentAndLicences() &&
                             CCapitalAllowancesShared::IsFinalChargeablePeriod(client, static_cast<int>(result->ctap_no),
                                                                              asset.GetMultipleTradeID());
    // In the final period the whole addition goes to the non-FYA total without a rate being looked
    // up. Patents and licences never take this branch, because `finalPeriod` is false for them. An
    // addition of zero or less reaches neither total.
    if (addition > 0 && finalPeriod) {
        result->non_fya_expenditure += BTSHFunctions::round(addition);
    } else if (addition > 0) {
        CAsset working = asset;  // the FYA-100 flag is changed for this one rate only
        if (working.GetEnvironFriendFlag() == 'Y' &&
            QualifiesForEnvironAllow(client->period_start.GetDay(), client->period_end.GetDay()))
            working.SetFYA100Flag('Y');
        // The rate only chooses the total and does not scale the amount: an addition of 1,000 goes
        // in whole for any rate other than zero.
        const double rate = FirstYearAllowanceRate().GetRateForClientAndDate(
            working.GetPurchase_date(), working.GetPool_type(), working.GetGroup(), working.GetNoFYAFlag(),
            working.GetFYA100Flag(), working.GetAdditionalFlags());
        if (kqdoubcmp(rate, 0.0) == 0)
            result->non_fya_expenditure += BTSHFunctions::round(addition);
        else
            result->fya_expenditure += BTSHFunctions::round(addition);
    }
}

}  // namespace

// The order matters: totals are cleared, last-year flags set, individual assets added, pools
// carried forward and only then read, and the restricted blocks worked out last from the finished
// pools.
void do_capallow(G_CURRENCY* client, ctap_datastruct* result, PERIOD_DATA* periodData) {
    CTaxLog log("do_capallow", g_CTaxCurrency);
    if (result == nullptr || client == nullptr) return;
    ClearCapitalAllowanceTotals(result);

    CCTAPCollection* collection =
        client->account_period != nullptr ? client->account_period->GetCTAPCollection() : nullptr;
    CCTAP* found = collection != nullptr ? collection->Get(static_cast<CTAPNo>(result->ctap_no)) : nullptr;
    // Stands in when the period has no collection or the collection lacks this CTAP. It is a named
    // local so that the `ctap` reference below stays valid for the whole function.
    const CCTAP ownCTAP(result);
    const CCTAP& ctap = found != nullptr ? *found : ownCTAP;
    const int numberOfCTAPs = collection != nullptr ? collection->GetNumberOfCTAPs() : 1;
    const long periodStart = client->period_start.GetDay();
    const long periodEnd = client->period_end.GetDay();
    const auto assets = busobjects::GetAssetCollection(client->client_ref, client->chart_code, periodStart, periodEnd);
    const auto periods =
        busobjects::GetAssetPeriodCollection(client->client_ref, client->chart_code, client->period_id);

    // The last trading CTAP closes the pools when the trade ceases at its end (or the period record says this is
    // the trade's last period): the cessation date is the date the trade ended, never the period's end, which every
    // period's last CTAP would match. The assets treated on their own read the same flags.
    const bool keep = periodData != nullptr && periodData->last_yr == 'Y';
    // Must run before both the asset loop and the carrying forward of the pools.
    PoolsLastYearFlags().Update(collection, keep, static_cast<std::int32_t>(client->trade_ended.GetDay()),
                                static_cast<std::int32_t>(client->trade_no));

    bool environmental = false;
    bool assetPeriodSeen = false;
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const auto period = periods->GetAssetPeriod(i);
        if (!period) continue;
        const auto asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
        if (!asset) continue;
        // A trade number of zero switches the filter off, so assets of every trade are taken.
        if (client->trade_no != 0 &&
            MultipleTradesHelper::GetAssetTrade(client->client_ref, asset->GetMultipleTradeID()) != client->trade_no)
            continue;
        // Set before the CTAP test, so an asset of this trade that lies outside the CTAP still
        // counts as seen.
        assetPeriodSeen = true;
        const bool inCTAP = ctap.IsAssetInCTAP(asset->GetPurchase_date(), asset->GetDisposal_date());
        if (asset->GetEnvironFriendFlag() == 'Y' && asset->GetPooled_flag() == 'Y' &&
            (inCTAP || asset->GetFYA100Flag() == 'Y'))
            environmental = true;
        // The exclude flag must be exactly 'N', so a blank one keeps the asset out, whereas any
        // pooled flag other than 'Y' lets it in.
        if (asset->GetCAexclude_flag() == 'N' && asset->GetPooled_flag() != 'Y' && inCTAP)
            AddIndividualAsset(client, result, ctap, numberOfCTAPs, *asset, *period);
    }

    // A company with several trades of which one ceases carries its pools forward trade by trade.
    TradeByTradeAdjustments byTrade;
    // Exactly one of the two ways of carrying forward applies, and `byTrade` is read below only
    // when this one did.
    const bool tradeByTrade = CarryForwardPoolsTradeByTrade(client, result, byTrade);
    if (!tradeByTrade) CarryForwardPools(result->general_pool, result->motor_pool, result->special_pool);

    const ap_data& gp = PoolOrEmpty(result->general_pool);
    const ap_data& mp = PoolOrEmpty(result->motor_pool);
    const ap_data& sp = PoolOrEmpty(result->special_pool);

    // The trade-by-trade totals take the place of the pools' own balancing figures; adding both
    // would risk counting the same adjustments twice.
    if (tradeByTrade) {
        result->balancing_charges += byTrade.charges;
        result->balancing_allowances += byTrade.allowances;
    } else {
        AddBalancingAdjustment(gp.bchg, result->balancing_charges, result->balancing_allowances);
        AddBalancingAdjustment(sp.bchg, result->balancing_charges, result->balancing_allowances);
    }

    const double shortLifeAIA = CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(
        client, static_cast<int>(result->ctap_no), client->trade_no);
    const bool multipleTrades = MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref);
    result->wda += CalculatePoolsWDA(result, shortLifeAIA, multipleTrades);
    // For merged pools of a single-trade client CalculatePoolsWDA has already included the motor
    // WDA, so adding it here as well would count it twice.
    if (!PoolsMerged(result)) result->motor_wda += mp.wda;

    result->fya_expenditure += gp.add_fya + gp.add_fya40 + gp.add_fya100 + sp.add_fya100;
    result->non_fya_expenditure += gp.add + mp.add;
    if (tradeByTrade) {
        result->motor_balancing_charges += byTrade.motor_charges;
        result->motor_balancing_allowances += byTrade.motor_allowances;
    } else {
        AddBalancingAdjustment(mp.bchg, result->motor_balancing_charges, result->motor_balancing_allowances);
    }

    // Rounded only now that the individual assets and the pools are both in.
    result->wda = BTSHFunctions::round(result->wda);
    result->motor_wda = BTSHFunctions::round(result->motor_wda);

    StructuresAndBuildingsAllowanceWrapper sba(client->client_no, client->period_id, client->version2 != 0,
                                               client->period_start.GetDay(), client->period_end.GetDay());
    // The CTAP is selected before Populate, and the total is read after it.
    sba.SetSelectedCtapNo(static_cast<int>(result->ctap_no));
    sba.Populate();
    result->sba_wda = sba.GetWDATotal();

    bool holdsAsset = false;
    const auto all = busobjects::GetAssetCollection(client->client_ref, client->chart_code, periodStart, periodEnd);
    // This scan ignores trade and asset period, and tests the purchase date against the whole
    // account period rather than the CTAP. It can only turn the environmental flag on, never off.
    for (int i = 0; i < all->GetNumberOfAssets(); ++i) {
        const auto asset = all->GetAsset(i);
        if (!asset) continue;
        holdsAsset = true;
        if (asset->GetEnvironFriendFlag() == 'Y' && asset->GetPooled_flag() == 'Y' &&
            client->account_period != nullptr && client->account_period->IsInPeriod(asset->GetPurchase_date()))
            environmental = true;
    }
    // A kept value of 1 protects the stored flag. The flag also stays untouched when the trade has
    // no asset with a period record, instead of being reset to 0.
    if (result->environmental_fya_kept != 1 && assetPeriodSeen && holdsAsset)
        result->environmental_fya = environmental ? 1 : 0;

    // Runs last because it reads the pools' 100% allowances and balancing figures, which are
    // settled only once the pools have been carried forward.
    CalculateRestrictedAllowances(result);
}
