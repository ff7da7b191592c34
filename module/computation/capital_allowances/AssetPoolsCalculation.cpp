/*
 * Sorts registered assets into the main, special-rate and motor pools of a CTAP and decides
 * whether each addition is plain, AIA or first-year expenditure. `CalculateAssetPools` takes one
 * asset and grows both the CTAP's pools and the caller's accumulators. The general and special
 * routes it calls can also run without touching the CTAP, which is how the edited-additions checks
 * and the individual-asset figures reuse the same decisions. Client, period dates and business
 * type come from the shared `g_CTaxCurrency`, so the client and its period have to be loaded
 * first. A route may switch an asset's FYA-100 flag on while it works and puts it back at the end.
 */
#include "computation/capital_allowances/AssetPoolsCalculation.h"

#include "btba/btba010.h"
#include "busobjects/AIALimitCalculation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

std::uint8_t g_PoolsRecalculated = 0;

namespace {

// Bits of the additional flags that route a main-pool addition past the AIA: the restricted 100% kinds.
constexpr std::uint32_t kFirstYearKinds = kAssetZeroEmissionsGoodsVehicle | kAssetEnterpriseZone |
                                          kAssetElectricChargePoint | kAssetResearchAndDevelopment |
                                          kAssetZeroEmissionsCar;

// Both ends count: an asset bought on the CTAP's first or last day belongs to it. A null CTAP
// contains no date.
bool InCTAP(long date, const ctap_datastruct* ctap) {
    return ctap != nullptr && date >= ctap->ctap_start.GetDay() && date <= ctap->ctap_end.GetDay();
}

// Without an account period the answer is false, and the environmentally friendly flag of an asset
// then has no effect in the routes.
bool EnvironmentalFlag() {
    return g_CTaxCurrency.account_period != nullptr && g_CTaxCurrency.account_period->QualifiesForEnvironAllow();
}

// The window of a purchase: 0 to 2, or -1 for none.
int WindowOf(long purchase, const AIAWindowDates& w) {
    // A window the CTAP does not have holds 0 for both dates, so a purchase date of 0 would fall
    // inside it; the test of the start date against 0 rules that out. The windows are tried in
    // order, so a date that fits two of them counts in the earlier one only.
    if (purchase >= w.fy1_start && purchase <= w.fy1_end && w.fy1_start != 0) return 0;
    if (purchase >= w.fy2_start && purchase <= w.fy2_end && w.fy2_start != 0) return 1;
    if (purchase >= w.fy3_start && purchase <= w.fy3_end && w.fy3_start != 0) return 2;
    return -1;
}

// Restores the asset's FYA-100 flag when the route is done with it.
class KeepFYA100Flag {
public:
    // Takes the flag's value at construction, so it has to be created before anything sets the
    // flag. The destructor then restores it on every way out, including the early returns of the
    // general route. The asset object is shared through its counted pointer, and a flag left at
    // 'Y' would change the rate the next caller gets for it.
    explicit KeepFYA100Flag(CAsset& asset) : asset_(asset), flag_(asset.GetFYA100Flag()) {}
    ~KeepFYA100Flag() { asset_.SetFYA100Flag(flag_); }
    KeepFYA100Flag(const KeepFYA100Flag&) = delete;
    KeepFYA100Flag& operator=(const KeepFYA100Flag&) = delete;

private:
    CAsset& asset_;
    char flag_;
};

// A car's disposal value as it leaves the pool: never more than what the car cost (its price), as for the other
// pools; a car kept without a price gives its disposal value as it is.
double CarDisposalValue(const CAsset& a) {
    return a.GetPrice() > 0 ? a.GetLimitedDisposalValue() : a.GetDisposal_value();
}

// Adds `amount` to a member of the accumulator and, when asked, of the CTAP's pool.
void AddTo(double ap_data::*member, double amount, ap_data& accumulator, ap_data* ctapPool, bool updateCTAP) {
    // The accumulator grows in either case; the CTAP's pool only when the caller asks for it and
    // the CTAP has that pool.
    accumulator.*member += amount;
    if (updateCTAP && ctapPool != nullptr) ctapPool->*member += amount;
}

// The AIA route: the CTAP pool's AIA grows by the accumulator's additions before this asset, the accumulator's by
// its own after it, so that each asset's AIA is given as far as the additions run.
void TakeAIA(double amount, ap_data& accumulator, ap_data* ctapPool, bool updateCTAP) {
    if (updateCTAP && ctapPool != nullptr) {
        ctapPool->add_aia += amount;
        ctapPool->aia += accumulator.add_aia;
    }
    accumulator.add_aia += amount;
    accumulator.aia += accumulator.add_aia;
}

// Uses the FYA-100 flag as it stands at the moment of the call, so callers work out the rate
// before a route sets the flag to 'Y'.
double Rate(const CAsset& a) {
    return FirstYearAllowanceRate().GetRateForClientAndDate(a.GetPurchase_date(), a.GetPool_type(), a.GetGroup(),
                                                            a.GetNoFYAFlag(), a.GetFYA100Flag(),
                                                            a.GetAdditionalFlags());
}

// The routes read a CTAP they are told not to update: its pools' last-year flags and dates only.
ctap_datastruct* Unchanged(const ctap_datastruct* ctap) { return const_cast<ctap_datastruct*>(ctap); }

// Selects by the dates of the whole period, not of one CTAP; users narrow the collection with
// `InCTAP`.
counted_ptr<CAssetCollection> PeriodAssets() {
    return busobjects::GetAssetCollection(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code,
                                          g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay(),
                                          false);
}

}  // namespace

// The business type is that of the loaded client, so the same dates can give other windows after
// another client is loaded.
AIAWindowDates GetAIAWindowDates(long start, long end) {
    const CAIALimitCalculation calc;
    const int type = g_CTaxCurrency.business_type;
    AIAWindowDates w;
    w.fy1_start = calc.GetFY1StartDate(type, start, end);
    w.fy1_end = calc.GetFY1EndDate(type, start, end);
    w.fy2_start = calc.GetFY2StartDate(type, start, end);
    w.fy2_end = calc.GetFY2EndDate(type, start, end);
    w.fy3_start = calc.GetFY3StartDate(type, start, end);
    w.fy3_end = calc.GetFY3EndDate(type, start, end);
    return w;
}

bool StraddlesAIALimitChange(long start, long end) {
    return CAIALimitCalculation().GetStraddlesAIALimitChange(g_CTaxCurrency.business_type, start, end);
}

void AssetPoolsCalculation::CalculateAssetPools(const counted_ptr<CAsset>& asset, bool straddle,
                                                const AIAWindowDates& windows, bool environmental,
                                                ctap_datastruct* ctap, ap_data& general, ap_data& special,
                                                ap_data& motor, AssetPoolTotals& totals) {
    if (!asset || ctap == nullptr) return;
    CAsset& a = *asset;
    const double rate = Rate(a);
    // Any exclusion flag other than 'N' keeps the asset out, an unset one included; likewise only
    // 'Y' counts as pooled.
    if (a.GetCAexclude_flag() != 'N' || a.GetPooled_flag() != 'Y') return;

    // The addition and the disposal are tested separately. An asset bought and disposed of in the
    // same CTAP makes both entries, while one bought in an earlier CTAP makes only the disposal
    // here.
    if (InCTAP(a.GetPurchase_date(), ctap)) {
        switch (a.GetPool_type()) {
            case 'G':
                CalculateGeneralPool(asset, straddle, windows, environmental, ctap, general, totals, rate, true);
                break;
            case 'M': {
                const KeepFYA100Flag keep(a);
                const double amount = a.GetInitial_wdv();
                if (a.GetEnvironFriendFlag() != 'Y') {
                    AddTo(&ap_data::add, amount, motor, ctap->motor_pool, true);
                } else if (environmental) {
                    a.SetFYA100Flag('Y');
                    ctap->pooled_additions_100 += amount;
                    totals.pooled_100 += amount;
                    // The rate was taken before the flag was set, so it reflects the asset's
                    // stored flag. At 0 the car stays in the motor pool as a plain addition. At
                    // 100 it goes to the general pool instead: a car of 20,000 adds 20,000 to that
                    // pool's `add_fya100` and nothing to the motor pool.
                    if (rate == 0)
                        AddTo(&ap_data::add, amount, motor, ctap->motor_pool, true);
                    else if (rate == 100)
                        AddTo(&ap_data::add_fya100, amount, general, ctap->general_pool, true);
                }
                break;
            }
            case 'S':
                CalculateSpecialPool(asset, straddle, windows, environmental, ctap, special, totals, true);
                break;
            default:
                break;
        }
    }

    // Runs for assets of any purchase date, as the disposal value has to leave the pool that took
    // the cost, perhaps several CTAPs ago.
    if (a.GetWasAssetDisposedOfInPeriod(ctap->ctap_start.GetDay(), ctap->ctap_end.GetDay())) {
        switch (a.GetPool_type()) {
            case 'G': AddTo(&ap_data::disp, a.GetLimitedDisposalValue(), general, ctap->general_pool, true); break;
            case 'S': AddTo(&ap_data::disp, a.GetLimitedDisposalValue(), special, ctap->special_pool, true); break;
            case 'M': AddTo(&ap_data::disp, CarDisposalValue(a), motor, ctap->motor_pool, true); break;
            default: break;
        }
    }
}

// The tests run in a fixed order and the first that fits decides: purchases outside the AIA's
// dates, first-year kinds, assets barred from the AIA, and last the AIA itself. Moving a test
// changes the kind of addition an asset makes. With `updateCTAP` false nothing in `ctap` is
// written, and callers holding a const CTAP rely on that, so a new write to `ctap` here needs the
// same guard.
void AssetPoolsCalculation::CalculateGeneralPool(const counted_ptr<CAsset>& asset, bool straddle,
                                                 const AIAWindowDates& windows, bool environmental,
                                                 ctap_datastruct* ctap, ap_data& pool, AssetPoolTotals& totals,
                                                 double fyaRate, bool updateCTAP) {
    if (!asset || ctap == nullptr) return;
    CAsset& a = *asset;
    const KeepFYA100Flag keep(a);
    const double amount = a.GetInitial_wdv();
    ap_data* ctapPool = ctap->general_pool;
    const long bought = a.GetPurchase_date();

    // Setting the flag here is what sends the asset into the first-year branch further down,
    // unless the purchase date settles it before. The 100% totals grow at this point, apart from
    // the addition made to the pool itself.
    if (a.GetEnvironFriendFlag() == 'Y' && environmental) {
        if (updateCTAP) ctap->pooled_additions_100 += amount;
        a.SetFYA100Flag('Y');
        totals.pooled_100 += amount;
    }

    // Both days of the window count. Inside it, an asset marked as not taking the AIA is split by
    // its first-year rate, where after it the same mark makes a plain addition.
    const bool temporaryAllowance = bought >= CDatesDEvu::CA2009LTDStartDate && bought <= CDatesDEvu::CA2009LTDEndDate;
    if (bought < CBusinessTaxLegislationDates::GetDate(34) || (temporaryAllowance && a.GetDo_Not_Apply_AIA() == 'Y')) {
        // The rate is compared exactly, and whatever is not 0, 40 or 100 falls to `add_fya`. An
        // asset of 1,000 at a rate of 50 therefore adds 1,000 to `add_fya`; the allowance itself
        // is not worked out here.
        if (fyaRate == 0)
            AddTo(&ap_data::add, amount, pool, ctapPool, updateCTAP);
        else if (fyaRate == 40)
            AddTo(&ap_data::add_fya40, amount, pool, ctapPool, updateCTAP);
        else if (fyaRate == 100)
            AddTo(&ap_data::add_fya100, amount, pool, ctapPool, updateCTAP);
        else
            AddTo(&ap_data::add_fya, amount, pool, ctapPool, updateCTAP);
        return;
    }
    // Returns whatever the rate is, so expenditure of these kinds cannot reach the AIA branch as
    // well.
    if (a.GetFYA100Flag() == 'Y' || (a.GetAdditionalFlags() & kFirstYearKinds) != 0) {
        if (fyaRate == 100)
            AddTo(&ap_data::add_fya100, amount, pool, ctapPool, updateCTAP);
        else if (fyaRate != 0)
            AddTo(&ap_data::add_fya, amount, pool, ctapPool, updateCTAP);
        return;
    }
    // A car is never AIA expenditure (CAA 2001 s.38B), whatever its flag says.
    if (a.GetDo_Not_Apply_AIA() == 'Y' || IsCarForAllowances(a) || (ctapPool != nullptr && ctapPool->last_yr != 0)) {
        AddTo(&ap_data::add, amount, pool, ctapPool, updateCTAP);
        return;
    }
    // Expenditure marked as 40 percent is gathered in a figure of the CTAP and stays out of the
    // pool's `add_aia`; adding it to both would count it twice.
    const bool marked40 = a.IsAssetAIAAdditions40Percent();
    if (marked40) {
        if (updateCTAP) ctap->aia_additions_40_percent += amount;
    } else {
        TakeAIA(amount, pool, ctapPool, updateCTAP);
    }
    if (straddle) {
        // The windows matter only when the dates straddle a change of the limit. A purchase of 800
        // on a day inside the second window adds 800 to element 1 of the array, and one outside
        // all the windows is left out of them.
        const int w = WindowOf(bought, windows);
        if (w >= 0) (marked40 ? totals.general40_fy : totals.general_fy)[w] += amount;
    }
}

void AssetPoolsCalculation::CalculateSpecialPool(const counted_ptr<CAsset>& asset, bool straddle,
                                                 const AIAWindowDates& windows, bool environmental,
                                                 ctap_datastruct* ctap, ap_data& pool, AssetPoolTotals& totals,
                                                 bool updateCTAP) {
    if (!asset || ctap == nullptr) return;
    const CAsset& a = *asset;
    // `CalculateSpecialAssets` passes assets of every pool type and leaves the choice to this
    // test.
    if (a.GetPool_type() != 'S') return;
    const double amount = a.GetInitial_wdv();
    ap_data* ctapPool = ctap->special_pool;
    // No rate is looked up on this route: these kinds go in at 100% directly. The set of flags is
    // narrower than the main pool's, so the other restricted kinds go on to the AIA test below.
    if ((a.GetEnvironFriendFlag() == 'Y' && environmental) ||
        (a.GetAdditionalFlags() & (kAssetElectricChargePoint | kAssetResearchAndDevelopment)) != 0) {
        AddTo(&ap_data::add_fya100, amount, pool, ctapPool, updateCTAP);
        if (updateCTAP) ctap->pooled_additions_100 += amount;
        totals.pooled_100 += amount;
        return;
    }
    // The same three bars as in the main pool, stated the other way round: what passes takes the
    // AIA, and the rest falls through to the plain addition at the end.
    if (a.GetDo_Not_Apply_AIA() != 'Y' && !IsCarForAllowances(a) && (ctapPool == nullptr || ctapPool->last_yr == 0)) {
        TakeAIA(amount, pool, ctapPool, updateCTAP);
        if (straddle) {
            const int w = WindowOf(a.GetPurchase_date(), windows);
            if (w >= 0) totals.special_fy[w] += amount;
        }
        return;
    }
    AddTo(&ap_data::add, amount, pool, ctapPool, updateCTAP);
}

namespace {

// Hands `route` every asset of the period that takes allowances, is pooled or not as asked and was bought in the
// CTAP, with the period's AIA straddle answer and windows and the environmental flag.
template <class Route>
void ForEachAdditionOfCTAP(const ctap_datastruct* ctap, bool pooled, Route route) {
    // Leaves before the assets are fetched, so with a null CTAP `route` is not called and the
    // caller's pool keeps its figures.
    if (ctap == nullptr) return;
    const long start = g_CTaxCurrency.period_start.GetDay(), end = g_CTaxCurrency.period_end.GetDay();
    const auto assets = PeriodAssets();
    // Asked once for the whole period and handed to each call; the answer does not depend on the
    // asset.
    const bool straddle = StraddlesAIALimitChange(start, end);
    const AIAWindowDates windows = GetAIAWindowDates(start, end);
    const bool environmental = EnvironmentalFlag();
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto asset = assets->GetAsset(i);
        if (!asset || asset->GetCAexclude_flag() != 'N' || (asset->GetPooled_flag() == 'Y') != pooled ||
            !InCTAP(asset->GetPurchase_date(), ctap))
            continue;
        route(asset, straddle, windows, environmental);
    }
}

}  // namespace

void AssetPoolsCalculation::CalculateGeneralAssets(const ctap_datastruct* ctap, ap_data& pool, bool pooled) {
    // Needed only because the route writes its totals; they are dropped when the call ends, and
    // the caller gets its answer through `pool`.
    AssetPoolTotals totals;
    ForEachAdditionOfCTAP(ctap, pooled, [&](const counted_ptr<CAsset>& asset, bool straddle,
                                            const AIAWindowDates& windows, bool environmental) {
        // Has to stand before the route, which does not check the pool type itself, unlike the
        // special-rate one.
        if (asset->GetPool_type() != 'G') return;
        CalculateGeneralPool(asset, straddle, windows, environmental, Unchanged(ctap), pool, totals, Rate(*asset),
                             false);
    });
}

void AssetPoolsCalculation::CalculateSpecialAssets(const ctap_datastruct* ctap, ap_data& pool, bool pooled) {
    AssetPoolTotals totals;
    ForEachAdditionOfCTAP(ctap, pooled, [&](const counted_ptr<CAsset>& asset, bool straddle,
                                            const AIAWindowDates& windows, bool environmental) {
        CalculateSpecialPool(asset, straddle, windows, environmental, Unchanged(ctap), pool, totals, false);
    });
}

// Works the pooled additions out afresh in an empty block and compares sums. Moving expenditure
// between plain and AIA is therefore no edit: 600 plain and 400 AIA from the register match a
// stored 0 and 1,000. First-year additions take no part in the comparison.
bool AssetPoolsCalculation::HasUserEditedGeneralPoolAddition(const ctap_datastruct* ctap, double add, double addAIA) {
    ap_data block{};
    CalculateGeneralAssets(ctap, block, true);
    return kqdoubcmp(block.add + block.add_aia, add + addAIA) != 0;
}

bool AssetPoolsCalculation::HasUserEditedSpecialPoolAddition(const ctap_datastruct* ctap, double add, double addAIA) {
    ap_data block{};
    CalculateSpecialAssets(ctap, block, true);
    return kqdoubcmp(block.add + block.add_aia, add + addAIA) != 0;
}

// The same routes with `pooled` false, so what counts as plain or AIA is decided just as for the
// pools. First-year additions are not in the result.
double AssetPoolsCalculation::GetIndividualAssetGeneralAdditions(const ctap_datastruct* ctap) {
    ap_data block{};
    CalculateGeneralAssets(ctap, block, false);
    return block.add + block.add_aia;
}

double AssetPoolsCalculation::GetIndividualAssetSpecialAdditions(const ctap_datastruct* ctap) {
    ap_data block{};
    CalculateSpecialAssets(ctap, block, false);
    return block.add + block.add_aia;
}

double AssetPoolsCalculation::CalculateMachineryAndPlantOnLLA(const counted_ptr<CAssetCollection>& assets,
                                                              const ctap_datastruct* ctap) {
    if (!assets || ctap == nullptr) return 0.0;
    const bool environmental = EnvironmentalFlag();
    const long start = ctap->ctap_start.GetDay(), end = ctap->ctap_end.GetDay();
    double total = 0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || a->GetCAexclude_flag() != 'N' || !InCTAP(a->GetPurchase_date(), ctap) || a->GetPool_type() != 'S')
            continue;
        if (a->GetEnvironFriendFlag() == 'Y' && environmental) continue;
        // These cars are counted by `CalculateQualExpOnMachineryAndPlantOnOtherAssets`, so leaving
        // them in would report their cost twice.
        if (a->IsAssetCarWithCO2OverLimitInPeriod(start, end)) continue;
        if (FirstYearAllowanceRate::IsFYA100Asset(a->GetFYA100Flag(), a->GetAdditionalFlags())) continue;
        total += a->GetInitial_wdv();
    }
    // Rounded once, on the sum, so that the fractions of single assets are not lost or gained one
    // by one.
    return kqround(total, 0, 0);
}

double AssetPoolsCalculation::CalculateQualExpOnMachineryAndPlantOnOtherAssets(
    const counted_ptr<CAssetCollection>& assets, const ctap_datastruct* ctap) {
    if (!assets || ctap == nullptr) return 0.0;
    const long start = g_CTaxCurrency.period_start.GetDay(), end = g_CTaxCurrency.period_end.GetDay();
    const bool straddle = StraddlesAIALimitChange(start, end);
    const AIAWindowDates windows = GetAIAWindowDates(start, end);
    const bool environmental = EnvironmentalFlag();
    double total = 0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || btba010_has_ba_data(g_CTaxCurrency.client_no, a->GetGroup(), a->GetAssetNo()) != 0 ||
            a->GetCAexclude_flag() != 'N' || !InCTAP(a->GetPurchase_date(), ctap))
            continue;
        // The pooled flag is not tested, so assets treated on their own count along with the
        // pooled ones.
        if (a->GetPool_type() == 'G') {
            // A fresh block for each asset makes its plain and AIA parts exactly that asset's
            // cost. An asset of 5,000 that takes the AIA adds 5,000 to the total; one routed to
            // `add_fya100` adds 0.
            ap_data block{};
            AssetPoolTotals totals;
            CalculateGeneralPool(a, straddle, windows, environmental, Unchanged(ctap), block, totals, Rate(*a), false);
            total += block.add + block.add_aia;
        } else if (a->GetPool_type() == 'S') {
            if (a->IsAssetCarWithCO2OverLimitInPeriod(ctap->ctap_start.GetDay(), ctap->ctap_end.GetDay()))
                total += a->GetInitial_wdv();
        }
    }
    return kqround(total, 0, 0);
}
