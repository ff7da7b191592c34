/*
 * Works out the allowances of the capital allowance pools and closes each pool for a CTAP, either
 * with a value carried forward or with a balancing figure. The usual order is to load or fill an
 * `ap_data` block, set its WDA and first-year allowances, and then carry it forward, since the
 * carry-forward deducts what the block already holds. Whether a pool is in its final period
 * depends on its last-year flag, the date the trade ended and, for a company with several trades,
 * the trade named by `PoolsOfTrade`. Several functions read the loaded client from
 * `g_CTaxCurrency`, and two read the current asset from `ass_rec`.
 */
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"

#include "busobjects/CapitalAllowancesCalculation.h"
#include "bustax/assetfiles.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

// The merge mark on either the general or the motor pool is enough; the special-rate pool plays no
// part.
bool Merged(const ctap_datastruct* result) {
    return result != nullptr && ((result->general_pool != nullptr && result->general_pool->mergeassets != 0) ||
                                 (result->motor_pool != nullptr && result->motor_pool->mergeassets != 0));
}

// The value before the WDA, which the caller deducts. A b/f of 1,000 with AIA additions of 500,
// AIA of 500 and disposals of 200 gives 800. The result is negative when disposals exceed what the
// pool holds.
double Total(const ap_data& p) {
    return p.wdv_bf + p.add + p.add_aia + p.add_fya + p.add_fya40 + p.add_fya100 - p.aia - p.fya - p.fya40 -
           p.fya100 - p.disp - p.write_off_small_pool_value;
}

// Merged pools are rounded together later; a pool on its own is rounded to whole pounds here.
double RoundByMerge(const ctap_datastruct* result, double wda) {
    if (Merged(result)) return wda > 0 ? wda : 0.0;
    const double rounded = kqround(wda, 0, 0);
    return BTSHFunctions::round(rounded > 0 ? rounded : 0.0);
}

// The account period's own start date comes first; the date in `g_CTaxCurrency` serves when no
// account period is loaded.
long PeriodStart() {
    if (g_CTaxCurrency.account_period != nullptr) return g_CTaxCurrency.account_period->GetStartDate();
    return g_CTaxCurrency.period_start.GetDay();
}

// A cessation date of 0 means the trade has not ended. A trade that ended on the period's first
// day does not count as ceased before it.
bool CeasedBeforePeriod(long periodStart, long ceased) { return ceased != 0 && periodStart > ceased; }

// The trade whose pools are carried forward when a pass over a company's several trades names it.
long g_PoolsTrade = 0;

// Whether a pool flagged as in its final chargeable period (`flagged`) is: for the pools of one of a company's several
// trades named by a pass over them, only a trade that has ceased by the period's end closes its pools (CAA 2001
// s.65(1)), a trade carried on keeps its allowances whatever flags its pools were loaded with. `folds` is set where
// the pool's AIA and first-year additions become plain additions: such a trade's own pools, or those of a company
// with one trade. Other pools of a company with several trades close as flagged, their figures kept as they are (the
// flags they are loaded with do not tell a trade carried on from one that ceased).
bool FinalPeriodOfPools(bool flagged, bool* folds) {
    *folds = flagged;
    const G_CURRENCY& c = g_CTaxCurrency;
    // With a single trade the flag is taken as it is, for both the closing and the folding of
    // additions.
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(c.client_ref)) return flagged;
    const long trade = g_PoolsTrade;
    // No trade is named, so nothing can be asked about its cessation: the pool closes as flagged,
    // but its AIA and first-year figures are not folded.
    if (trade == 0) {
        *folds = false;
        return flagged;
    }
    // Both conditions are needed. A flagged pool of a trade carried on stays open, and a ceased
    // trade's pool without the flag is not closed by this answer either.
    const bool ceased = MultipleTradesHelper::TradeCeasedBy(c.client_ref, trade, c.period_end.GetDay());
    *folds = flagged && ceased;
    return flagged && ceased;
}

}  // namespace

// Names the trade for as long as the object lives. The carry-forward functions take no trade
// argument and read it from here, so the object has to outlive the calls it is meant for.
PoolsOfTrade::PoolsOfTrade(long trade) : kept_(g_PoolsTrade) { g_PoolsTrade = trade; }
// Puts the earlier trade back instead of clearing it, so one pass may be nested inside another.
PoolsOfTrade::~PoolsOfTrade() { g_PoolsTrade = kept_; }

// Changes the block in place. It settles whether the pool is in its final period, folds the
// additions if so, and then takes one of three ways: closed with a balancing figure, carried
// forward less the WDA, or, when overdrawn, a charge with nothing carried forward.
void CapitalAllowancesPeriodCalculation::cfwd_apdata(ap_data* pool, int poolType, long periodStart,
                                                     long tradeCeased) {
    if (pool == nullptr) return;
    bool folds = false;
    const bool finalPeriod =
        FinalPeriodOfPools(pool->last_yr == 1 || CeasedBeforePeriod(periodStart, tradeCeased), &folds);
    if (folds) {
        // No AIA, first-year allowance or small-pool write-off in the final chargeable period (CAA 2001 s.38B and
        // s.46(2), general exclusion 1; s.56A): what was spent stays in the pool as a plain addition, and the pool
        // closes with its balancing figure.
        ap_data& p = *pool;
        // Has to come before the members are cleared below. With 1,000 brought forward, 100 plain,
        // 500 of AIA additions with 500 of AIA, and disposals of 300, the total would be 800;
        // folded, it is 1,000 + 600 - 300 = 1,300, since the AIA is withdrawn and its cost stays
        // in the pool.
        p.add += p.add_aia + p.add_fya + p.add_fya40 + p.add_fya100;
        p.add_aia = p.add_aia_fy1 = p.add_aia_fy2 = p.add_aia_fy3 = 0;
        p.add_fya = p.add_fya40 = p.add_fya100 = 0;
        p.aia = p.fya = p.fya40 = p.fya100 = 0;
        p.write_off_small_pool_value = 0;
    }
    // Taken after the folding, so the balancing figure covers the withdrawn allowances.
    const double total = Total(*pool);
    // The mark that everything is disposed of closes the motor pool only; on a pool of another
    // type it has no effect.
    const bool closed = finalPeriod || (poolType == kPoolTypeMotor && pool->alldisp != 0);
    if (closed) {
        pool->wda = 0;
        // A positive `bchg` is a charge and a negative one an allowance: 300 left in the pool
        // gives -300, and a total of -50 gives 50. The test for 0 avoids storing a negative zero.
        pool->bchg = total == 0 ? 0.0 : -total;
        pool->wdvcf = 0;
        // From here on the WDA functions return 0 for this block, until the mark is cleared.
        pool->balca = 1;
    } else if (total >= 0) {
        pool->bchg = 0;
        // The WDA is taken as the block holds it and is not worked out here, so it must be set
        // before the call.
        pool->wdvcf = total - pool->wda;
        pool->balca = 0;
    } else {
        // Disposals exceeded the pool while it stays open. A b/f of 100 with disposals of 250
        // gives a charge of 150 and 0 carried forward; the WDA is wiped, as there is nothing left
        // to write down. The pool is not marked as closed.
        pool->wda = 0;
        pool->bchg = -total;
        pool->wdvcf = 0;
        pool->balca = 0;
    }
}

// Ignores the last-year and closed marks of the pool; `GetPoolWDA` tests those before calling.
double CalculatePoolWDA(const ctap_datastruct* result, const ap_data* pool, bool expensiveCar, bool patentOrLicence,
                        std::int32_t date, std::int32_t businessType) {
    if (result == nullptr || pool == nullptr) return 0.0;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    // The arguments are all plain numbers in an order that differs from the one used elsewhere for
    // these members, so the compiler would not notice two of them exchanged.
    const double value = CWDACalculation::CalculateWDV(
        pool->wdv_bf, pool->add_aia, pool->add_fya100, pool->add_fya, pool->add_fya40, pool->add, pool->aia,
        pool->fya100, pool->fya, pool->fya40, pool->disp, pool->write_off_small_pool_value);
    double wda = CWDACalculation::CalculateWDA(value, g_CTaxCurrency.ca_basis, start, end, patentOrLicence,
                                               businessType, 0);
    // `date` is the day the car was bought; the cap holds only for purchases before the limit
    // date. It is an annual amount scaled by the CTAP's year factor: a cap of 3,000 at a factor of
    // 0.5 limits the WDA to 1,500.
    if (expensiveCar && date < CDatesDEvu::CA2009LTDStartDate) {
        const double cap = CBusinessTaxLegislation::GetExpensiveCarWDACap(date) * result->year_factor;
        if (cap < wda) wda = cap;
    }
    return RoundByMerge(result, wda);
}

// A pool in its last year or already closed gets no WDA, as its balancing figure takes up what is
// left. The expensive car cap is switched off, which is why a date of 0 can be passed.
double GetPoolWDA(const ap_data* pool, const ctap_datastruct* result) {
    if (pool == nullptr || pool->last_yr == 1 || pool->balca != 0) return 0.0;
    return CalculatePoolWDA(result, pool, false, false, 0, g_CTaxCurrency.business_type);
}

// `GetPoolWDA` leaves the fraction in place for merged pools; this rounds those too.
double GetPoolWDARounded(const ap_data* pool, const ctap_datastruct* result) {
    const double wda = GetPoolWDA(pool, result);
    if (pool != nullptr && pool->balca != 0) return wda;
    return kqround(wda, 0, 0);
}

// Takes the value that came from an LLP into account besides the b/f. The last-year and closed
// tests match `GetPoolWDA`, and the result is rounded whether or not the pools are merged.
double GetSpecialPoolWDA(const ap_data* pool, const ctap_datastruct* result, std::int32_t businessType) {
    if (pool == nullptr || result == nullptr || pool->last_yr == 1 || pool->balca != 0) return 0.0;
    return kqround(CWDACalculation::CalculatePeriodWDASpecialPool(
                       result->ctap_start.GetDay(), result->ctap_end.GetDay(), pool->add_aia, pool->add_fya100,
                       pool->aia, pool->fya100, pool->wdv_bf, pool->add, pool->disp, pool->fromLLP,
                       pool->write_off_small_pool_value, businessType),
                   0, 0);
}

// Drops the expenditure along with the allowance. A caller that wants to keep the cost in the pool
// has to move `add_aia` elsewhere before this call.
void ClearSpecialPoolAIA(ap_data* pool) {
    if (pool == nullptr) return;
    pool->add_aia = pool->add_aia_fy1 = pool->add_aia_fy2 = pool->add_aia_fy3 = pool->aia = 0;
}

void CarryForwardPool(ap_data* pool, int poolType) {
    CapitalAllowancesPeriodCalculation::cfwd_apdata(pool, poolType, PeriodStart(), g_CTaxCurrency.trade_ended.GetDay());
}

// Follows the same pattern as the main pool's carry-forward, with the LLP value added and the b/f
// rounded before it enters the total. The WDA must already be set in the block.
void CarryForwardSpecialPool(ap_data* pool) {
    if (pool == nullptr) return;
    ap_data& p = *pool;
    bool folds = false;
    const bool finalPeriod = FinalPeriodOfPools(
        p.last_yr == 1 || CeasedBeforePeriod(PeriodStart(), g_CTaxCurrency.trade_ended.GetDay()), &folds);
    if (folds) {
        // As the main pool's: no AIA, first-year allowance or small-pool write-off in the final chargeable period.
        p.add += p.add_fya100 + p.add_aia;
        ClearSpecialPoolAIA(pool);
        p.add_fya100 = p.fya100 = 0;
        p.write_off_small_pool_value = 0;
    }
    // Worked out after any folding and before the final-period steps below clear members it
    // depends on; moved further down it would give another balancing figure.
    const double total = BTSHFunctions::round(p.wdv_bf) + p.fromLLP + p.add + p.add_fya100 + p.add_aia - p.fya100 -
                         p.aia - p.disp - p.write_off_small_pool_value;
    if (!finalPeriod) {
        if (total >= 0) {
            p.bchg = 0;
            // The WDA is rounded for the deduction only; the block keeps it as it was.
            p.wdvcf = total - BTSHFunctions::round(p.wda);
            p.balca = 0;
        } else {
            p.wda = 0;
            p.bchg = -total;
            p.balca = 0;
            p.wdvcf = 0;
        }
        return;
    }
    // Kept aside because clearing the AIA sets this member to 0, and the amount is still needed
    // for the plain additions at the end.
    const double addAIA = p.add_aia;
    if (!folds) ClearSpecialPoolAIA(pool);
    p.wda = 0;
    p.bchg = total == 0 ? 0.0 : -total;
    p.wdvcf = 0;
    p.balca = 1;
    if (!folds) {
        p.fya100 = 0;
        p.add = p.add + p.add_fya100 + addAIA;
    }
}

// Both running sums stay positive amounts: an adjustment of -300 adds 300 to `allowances`, and one
// of 300 adds 300 to `charges`.
void AddBalancingAdjustment(double adjustment, double& charges, double& allowances) {
    if (adjustment >= 0)
        charges += adjustment;
    else
        allowances += -adjustment;
}

// Any of the three may be null; the function for that pool then returns at once.
void CarryForwardPools(ap_data* general, ap_data* motor, ap_data* special) {
    CarryForwardPool(general, kPoolTypeGeneral);
    CarryForwardPool(motor, kPoolTypeMotor);
    CarryForwardSpecialPool(special);
}

double CalculateMergedPoolsWDA(const ap_data* general, const ap_data* motor, const ctap_datastruct* result) {
    if (general == nullptr || motor == nullptr) return 0.0;
    // One pool in its last year is enough to refuse the merged allowance for both.
    if (general->last_yr != 0 || motor->last_yr != 0) return 0.0;
    // A scratch block, so the two pools keep their own figures. Its last-year and closed marks are
    // 0, and the WDA functions therefore treat it as an open pool.
    ap_data work{};
    work.wdv_bf = BTSHFunctions::round(general->wdv_bf + motor->wdv_bf);
    work.add = BTSHFunctions::round(general->add + motor->add);
    work.disp = BTSHFunctions::round(general->disp + motor->disp);
    work.write_off_small_pool_value = general->write_off_small_pool_value;
    work.bchg = BTSHFunctions::round(general->bchg + motor->bchg);
    work.wdvcf = BTSHFunctions::round(general->wdvcf + motor->wdvcf);
    // The allowance is worked out once on the joint value: 1,000 and 500 brought forward are
    // written down as 1,500. When all the motor assets are disposed of, the general pool is taken
    // on its own.
    work.wda = motor->alldisp != 0 ? GetPoolWDARounded(general, result) : GetPoolWDARounded(&work, result);
    return BTSHFunctions::round(work.wda);
}

// The same steps as `CalculatePoolWDA`, with zeros in place of the AIA and first-year figures, so
// additions and disposal are the only movements of the asset.
double CalculateAssetWDA(const ctap_datastruct* result, double wdvBf, double additions, double disposal,
                         double writeOff, bool expensiveCar, bool patentOrLicence, std::int32_t purchaseDate,
                         std::int32_t businessType, int rateChangeType) {
    if (result == nullptr) return 0.0;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    const double value =
        CWDACalculation::CalculateWDV(wdvBf, 0, 0, 0, 0, additions, 0, 0, 0, 0, disposal, writeOff);
    double wda = CWDACalculation::CalculateWDA(value, g_CTaxCurrency.ca_basis, start, end, patentOrLicence,
                                               businessType, rateChangeType);
    // Stricter than for a pool: besides the purchase date, the CTAP itself has to start before a
    // set date for the cap to hold.
    if (expensiveCar && purchaseDate < CDatesDEvu::CA2009LTDStartDate &&
        start < CBusinessTaxLegislationDates::GetDate(52)) {
        const double cap = CBusinessTaxLegislation::GetExpensiveCarWDACap(purchaseDate) * result->year_factor;
        if (cap < wda) wda = cap;
    }
    return RoundByMerge(result, wda);
}

// The dates come from the global `ass_rec`, not from an argument, so that record has to hold the
// asset whose figures are passed. An asset outside the CTAP gets 0.
double GetAssetWDAForCTAP(const CCTAP& ctap, double wdvBf, double additions, double disposal, bool expensiveCar,
                          bool patentOrLicence, std::int32_t businessType, int rateChangeType) {
    double wda = 0.0;
    if (ctap.IsAssetInCTAP(ass_rec.purchase_date, ass_rec.disposal_date))
        wda = CalculateAssetWDA(ctap.GetCTAXResult(), wdvBf, additions, disposal, 0, expensiveCar, patentOrLicence,
                                ass_rec.purchase_date, businessType, rateChangeType);
    return kqround(wda, 0, 0);
}

// The pool's figures are passed in, but `ass_rec` decides whether there is an allowance at all and
// which purchase date the car cap uses; it must hold the matching asset.
double GetPoolWDAForCTAP(const CCTAP& ctap, const ap_data* pool, bool expensiveCar, bool patentOrLicence,
                         std::int32_t businessType) {
    double wda = 0.0;
    if (pool != nullptr && ctap.IsAssetInCTAP(ass_rec.purchase_date, ass_rec.disposal_date))
        wda = CalculatePoolWDA(ctap.GetCTAXResult(), pool, expensiveCar, patentOrLicence, ass_rec.purchase_date,
                               businessType);
    return kqround(wda, 0, 0);
}

namespace {

double Allowance(double additions, double percent, bool round) {
    // Written as a negation so that a NaN gives 0 as well as zero and negative additions.
    // Additions of 500 at 40 percent give 200.
    if (!(additions > 0)) return 0.0;
    const double fya = additions * percent / 100.0;
    return round ? BTSHFunctions::round(fya) : fya;
}

}  // namespace

// The period's start date decides, not the dates of the purchases. A period that starts on 31
// October 1993 itself still gets 40%.
double CalculateFYA(const ap_data* pool, bool round) {
    if (pool == nullptr) return 0.0;
    // The standard first-year rate was 40% up to 31 October 1993 and 50% after it.
    const double percent = PeriodStart() > taxdata::DayNumber(1993, 10, 31) ? 50.0 : 40.0;
    return Allowance(pool->add_fya, percent, round);
}

double CalculateFYA40(const ap_data* pool, bool round) {
    return pool == nullptr ? 0.0 : Allowance(pool->add_fya40, 40.0, round);
}

double CalculateFYA100(const ap_data* pool, bool round) {
    return pool == nullptr ? 0.0 : Allowance(pool->add_fya100, 100.0, round);
}

// Leaves the stored kind untouched unless the status is 4. Reaching past the transition date takes
// precedence over the comparison of lengths, and a period that reaches exactly the day `YearOn`
// gives keeps the kind 0 set at the start.
void SetTransitionalBasisKind(std::int32_t transitionStatus, long periodStart, long periodLength) {
    if (transitionStatus != 4) return;
    g_PeriodData.transitional_basis_kind = 0;
    const long reach = periodStart + periodLength;
    if (reach > CDatesDEvu::TransDate) {
        g_PeriodData.transitional_basis_kind = 3;
        return;
    }
    const long yearMore = taxdata::YearOn(static_cast<std::int32_t>(periodStart));
    if (yearMore > reach)
        g_PeriodData.transitional_basis_kind = 1;
    else if (yearMore < reach)
        g_PeriodData.transitional_basis_kind = 2;
}

namespace {

// With several CTAPs the first one's flag counts; with a single one, or none loaded, the flag of
// the period record does.
bool PeriodOverridden(const PERIOD_DATA* periodData) {
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    if (first != nullptr && first->next != nullptr) return first->override_gp_wdvbf != 0;
    return periodData->override_gp_wdvbf != 0;
}

void UpdateLastYearFlags(const PERIOD_DATA* periodData) {
    CCTAPCollection* collection =
        g_CTaxCurrency.account_period != nullptr ? g_CTaxCurrency.account_period->GetCTAPCollection() : nullptr;
    PoolsLastYearFlags().Update(collection, periodData->last_yr == 'Y',
                                static_cast<std::int32_t>(g_CTaxCurrency.trade_ended.GetDay()),
                                static_cast<std::int32_t>(g_CTaxCurrency.trade_no));
}

double Whole(double v) { return kqround(v, 0, 2); }

}  // namespace

// Handles each pool that is asked for by itself: zero the block, copy the stored figures, update
// the last-year flags, carry forward. Null blocks are skipped. The closing values are not read
// from the record but worked out anew, so they always agree with the figures loaded.
void LoadPeriodPoolsAndCarryForward(const PERIOD_DATA* periodData, ap_data* general, ap_data* motor,
                                    ap_data* special) {
    if (periodData == nullptr) return;
    const PERIOD_DATA& p = *periodData;
    const long periodEnd = g_CTaxCurrency.account_period != nullptr ? g_CTaxCurrency.account_period->GetEndDate()
                                                                    : g_CTaxCurrency.period_end.GetDay();
    const bool merge = CheckIfMergeAssets(periodEnd);
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    const bool cutOffHere = first != nullptr && first->merge_cut_off != 0;
    if (general != nullptr) {
        *general = ap_data{};
        ap_data& g = *general;
        // For merged pools the figures are taken unrounded. The other branch rounds each one and
        // reads no AIA or small-pool write-off, which stay at 0 from the reset.
        if (merge) {
            g.wdv_bf = p.gp_wdv_bf;
            g.add = p.gp_add;
            g.add_fya = p.gp_add_fya;
            g.add_fya40 = p.gp_add_fya40;
            g.add_fya100 = p.gp_add_fya100;
            g.disp = p.gp_disp;
            g.wda = p.gp_wda;
            g.fya = p.gp_fya;
            g.fya40 = p.gp_fya40;
            g.fya100 = p.gp_fya100;
            g.add_aia = p.gp_add_aia;
            g.add_aia_fy1 = p.gp_add_aia_fy1;
            g.add_aia_fy2 = p.gp_add_aia_fy2;
            g.add_aia_fy3 = p.gp_add_aia_fy3;
            g.aia = p.gp_aia;
            g.write_off_small_pool_value = p.gp_write_off_small_pool_value;
            // When the figures were overridden, the motor pool's disposals are taken off the
            // general pool as well.
            if (PeriodOverridden(periodData)) g.disp += p.mp_disp;
            if (cutOffHere) g.mergeassets = p.gp_mergeassets;
        } else {
            g.wdv_bf = Whole(p.gp_wdv_bf);
            g.add = Whole(p.gp_add);
            g.add_fya = Whole(p.gp_add_fya);
            g.add_fya40 = Whole(p.gp_add_fya40);
            g.add_fya100 = Whole(p.gp_add_fya100);
            g.disp = Whole(p.gp_disp);
            g.wda = Whole(p.gp_wda);
            g.fya = Whole(p.gp_fya);
            g.fya40 = Whole(p.gp_fya40);
            g.fya100 = Whole(p.gp_fya100);
        }
        // Zeroing the block also cleared its last-year mark, which the carry-forward reads, so the
        // update has to stand between the two.
        UpdateLastYearFlags(periodData);
        // Has to come before the carry-forward, which deducts the WDA from the value it passes on.
        if (p.flags != 0) g.wda = BTSHFunctions::round(g.wda);
        CarryForwardPool(general, kPoolTypeGeneral);
    }
    if (motor != nullptr) {
        *motor = ap_data{};
        ap_data& m = *motor;
        // Here the merge marks stored with the period decide about rounding, not the period's end
        // date as for the general pool.
        if (p.gp_mergeassets != 0 || p.mp_mergeassets != 0) {
            m.wdv_bf = p.mp_wdv_bf;
            m.add = p.mp_add;
            m.disp = p.mp_disp;
            m.wda = p.mp_wda;
        } else {
            m.wdv_bf = Whole(p.mp_wdv_bf);
            m.add = Whole(p.mp_add);
            m.disp = Whole(p.mp_disp);
            m.wda = Whole(p.mp_wda);
        }
        if (merge && cutOffHere) m.mergeassets = p.mp_mergeassets;
        // Only the lowest bit carries this mark, while any bit at all leads to the rounding of the
        // WDA below.
        if ((p.flags & 1) != 0) m.alldisp = 1;
        UpdateLastYearFlags(periodData);
        if (p.flags != 0) m.wda = BTSHFunctions::round(m.wda);
        CarryForwardPool(motor, kPoolTypeMotor);
    }
    if (special != nullptr) {
        *special = ap_data{};
        ap_data& sp = *special;
        // Copied without rounding whatever the merge answer is; `CarryForwardSpecialPool` rounds
        // the b/f and the WDA itself.
        sp.wdv_bf = p.sp_wdv_bf;
        sp.fromLLP = p.sp_fromLLP;
        sp.add = p.sp_add;
        sp.add_fya100 = p.sp_add_fya100;
        sp.disp = p.sp_disp;
        sp.wda = p.sp_wda;
        sp.aia = p.sp_aia;
        sp.add_aia = p.sp_add_aia;
        sp.add_aia_fy1 = p.sp_add_aia_fy1;
        sp.add_aia_fy2 = p.sp_add_aia_fy2;
        sp.add_aia_fy3 = p.sp_add_aia_fy3;
        sp.fya100 = p.sp_fya100;
        sp.write_off_small_pool_value = p.sp_write_off_small_pool_value;
        UpdateLastYearFlags(periodData);
        CarryForwardSpecialPool(special);
    }
}

// Stores what the carry-forward starts from, not its results, as `LoadPeriodPoolsAndCarryForward`
// works those out again. A null pool leaves its figures in the record as they were.
void StorePoolsInPeriodRecord(PERIOD_DATA* periodData, const ap_data* general, const ap_data* motor,
                              const ap_data* special, double pooledAdditionsAt100) {
    if (periodData == nullptr) return;
    PERIOD_DATA& p = *periodData;
    if (general != nullptr) {
        const ap_data& g = *general;
        p.gp_wdv_bf = g.wdv_bf;
        p.gp_add = g.add;
        p.gp_add_fya = g.add_fya;
        p.gp_add_fya40 = g.add_fya40;
        p.gp_add_fya100 = g.add_fya100;
        p.gp_disp = g.disp;
        p.gp_wda = g.wda;
        p.gp_fya = g.fya;
        p.gp_fya40 = g.fya40;
        p.gp_fya100 = g.fya100;
        p.gp_mergeassets = g.mergeassets;
        p.gp_aia = g.aia;
        p.gp_add_aia = g.add_aia;
        p.gp_add_aia_fy1 = g.add_aia_fy1;
        p.gp_add_aia_fy2 = g.add_aia_fy2;
        p.gp_add_aia_fy3 = g.add_aia_fy3;
        p.gp_write_off_small_pool_value = g.write_off_small_pool_value;
    }
    if (motor != nullptr) {
        const ap_data& m = *motor;
        p.mp_wdv_bf = m.wdv_bf;
        p.mp_add = m.add;
        p.mp_disp = m.disp;
        p.mp_wda = m.wda;
        p.mp_mergeassets = m.mergeassets;
        // Sets or clears the lowest bit alone and keeps the others: flags of 6 become 7 when all
        // is disposed of, and 7 goes back to 6 when not.
        if (m.alldisp != 0)
            p.flags = static_cast<std::uint8_t>(p.flags | 1u);
        else
            p.flags = static_cast<std::uint8_t>(p.flags & ~1u);
    }
    if (special != nullptr) {
        const ap_data& sp = *special;
        p.sp_wdv_bf = sp.wdv_bf;
        p.sp_add = sp.add;
        p.sp_add_fya100 = sp.add_fya100;
        p.sp_disp = sp.disp;
        p.sp_wda = sp.wda;
        p.sp_fya100 = sp.fya100;
        p.sp_aia = sp.aia;
        p.sp_add_aia = sp.add_aia;
        p.sp_add_aia_fy1 = sp.add_aia_fy1;
        p.sp_add_aia_fy2 = sp.add_aia_fy2;
        p.sp_add_aia_fy3 = sp.add_aia_fy3;
        p.sp_fromLLP = sp.fromLLP;
    }
    // Written on every call, even with all three pools null, so the caller has to pass the current
    // figure each time.
    p.pooled_additions_at_100_percent = pooledAdditionsAt100;
}

// A negative `bchg` is turned round and counted as an allowance: a closed pool with a WDA of 0 and
// a `bchg` of -300 gives 300. A charge is not netted off; the next function reports it.
double CapitalAllowancesPeriodCalculation::CalculateMachineryAndPlantMainPoolCA(const ap_data* pool) {
    if (pool == nullptr) return 0.0;
    const double balancingAllowance = pool->bchg < 0.0 ? -pool->bchg : 0.0;
    return pool->wda + pool->fya + pool->fya40 + pool->fya100 + pool->write_off_small_pool_value + balancingAllowance;
}

// The counterpart for the positive side, so one `bchg` shows up either in the allowances or in the
// charges and not in both.
double CapitalAllowancesPeriodCalculation::CalculateMachineryAndPlantMainPoolBC(const ap_data* pool) {
    return pool != nullptr && pool->bchg > 0.0 ? pool->bchg : 0.0;
}

// Counts only the 100% first-year allowance, the one kind this pool's additions are routed to.
double CapitalAllowancesPeriodCalculation::CalculateMachineryAndPlantSpecialPool(const ap_data* pool) {
    if (pool == nullptr) return 0.0;
    const double balancingAllowance = pool->bchg < 0.0 ? -pool->bchg : 0.0;
    return pool->wda + pool->fya100 + balancingAllowance + pool->write_off_small_pool_value;
}

double CapitalAllowancesPeriodCalculation::CalculateOtherAllowancesAndChargesCA(double cars, double other,
                                                                               double patents, double nonPooled,
                                                                               double nonPooledAIA) {
    // The AIA is taken off again, so `nonPooled` has to be passed with it included: 1,000
    // containing 400 of AIA adds 600.
    return cars + other + patents + nonPooled - nonPooledAIA;
}

double CapitalAllowancesPeriodCalculation::CalculateOtherAllowancesAndChargesBC(double cars, double other,
                                                                               double patents, double nonPooled) {
    // Charges have no AIA part, so nothing is deducted; the amounts are expected as positive
    // charges.
    return cars + other + patents + nonPooled;
}
