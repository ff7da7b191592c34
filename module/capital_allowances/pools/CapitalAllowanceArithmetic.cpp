/*
 * Works out the writing-down allowance of a capital-allowance pool and then closes or carries
 * forward the pool. The order matters: the carry forward deducts the wda already stored in the
 * pool, so the allowance must be set first. The carry forward then writes bchg, wdvcf and balca,
 * and a pool with balca set gets no further allowance from GetPoolWDA or GetSpecialPoolWDA. The
 * client's dates, basis and business type come partly from the shared g_CTaxCurrency, which must
 * hold the right client before these are called.
 */
#include "capital_allowances/pools/CapitalAllowanceArithmetic.h"

#include "busobjects/CapitalAllowancesCalculation.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

// The cap on an expensive car's allowance for a year, bought before the CO2 rules.
constexpr double kExpensiveCarWDACap = 3000.0;

// One pool with the flag set is enough, and either pool may be null.
bool Merged(const ctap_datastruct* result) {
    return result != nullptr && ((result->general_pool != nullptr && result->general_pool->mergeassets != 0) ||
                                 (result->motor_pool != nullptr && result->motor_pool->mergeassets != 0));
}

// The wda is left out, since the callers deduct it only when the pool stays open. For example 1000
// brought forward, 500 in add_fya100, 500 in fya100 and 200 of disposals give 800.
double Total(const ap_data& p) {
    return p.wdv_bf + p.add + p.add_aia + p.add_fya + p.add_fya40 + p.add_fya100 - p.aia - p.fya - p.fya40 -
           p.fya100 - p.disp - p.write_off_small_pool_value;
}

// The loaded accounting period decides the start; the record's own date serves only when there is
// none.
long PeriodStart() {
    if (g_CTaxCurrency.account_period != nullptr) return g_CTaxCurrency.account_period->GetStartDate();
    return g_CTaxCurrency.period_start.GetDay();
}

// A date of 0 means the trade has not ceased. A trade that ceased on the period's first day does
// not count as ceased before it.
bool CeasedBeforePeriod(long periodStart, long ceased) { return ceased != 0 && periodStart > ceased; }

}  // namespace

// With a wda of 180, an open pool totalling 1000 carries forward 820. An open pool totalling -200
// gives a bchg of 200 and carries forward nothing. A closed pool totalling 300 gives a bchg of
// -300 and sets balca to 1.
void CapitalAllowancesPeriodCalculation::cfwd_apdata(ap_data* pool, int poolType, long periodStart,
                                                     long tradeCeased) {
    if (pool == nullptr) return;
    const double total = Total(*pool);
    const bool closed = pool->last_yr == 1 || CeasedBeforePeriod(periodStart, tradeCeased) ||
                        (poolType == kPoolTypeMotor && pool->alldisp != 0);
    if (closed) {
        pool->wda = 0;
        // The test for 0 keeps a negative zero out of the balancing figure.
        pool->bchg = total == 0 ? 0.0 : -total;
        pool->wdvcf = 0;
        pool->balca = 1;
    } else if (total >= 0) {
        pool->bchg = 0;
        pool->wdvcf = total - pool->wda;
        pool->balca = 0;
    } else {
        pool->wda = 0;
        pool->bchg = -total;
        pool->wdvcf = 0;
        // A charge on an open pool does not close it, so balca stays 0.
        pool->balca = 0;
    }
}

double CalculatePoolWDA(const ctap_datastruct* result, const ap_data* pool, bool expensiveCar, bool patentOrLicence,
                        std::int32_t date, std::int32_t businessType) {
    if (result == nullptr || pool == nullptr) return 0.0;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    const double value = CWDACalculation::CalculateWDV(
        pool->wdv_bf, pool->add_aia, pool->add_fya100, pool->add_fya, pool->add_fya40, pool->add, pool->aia,
        pool->fya100, pool->fya, pool->fya40, pool->disp, pool->write_off_small_pool_value);
    double wda = CWDACalculation::CalculateWDA(value, g_CTaxCurrency.ca_basis, start, end, patentOrLicence,
                                               businessType, 0);
    // The cap follows the length of the CTAP: a year_factor of 0.5 makes it 1500. It applies only
    // to a date before the 2009 start date, so the date matters only for an expensive car.
    if (expensiveCar && date < CDatesDEvu::CA2009LTDStartDate) {
        const double cap = kExpensiveCarWDACap * result->year_factor;
        if (cap < wda) wda = cap;
    }
    // Merged pools are rounded together later; a pool on its own is rounded to whole pounds here.
    if (Merged(result)) return wda > 0 ? wda : 0.0;
    const double rounded = kqround(wda, 0, 0);
    return BTSHFunctions::round(rounded > 0 ? rounded : 0.0);
}

double GetPoolWDA(const ap_data* pool, const ctap_datastruct* result) {
    if (pool == nullptr || pool->last_yr == 1 || pool->balca != 0) return 0.0;
    return CalculatePoolWDA(result, pool, false, false, 0, g_CTaxCurrency.business_type);
}

double GetPoolWDARounded(const ap_data* pool, const ctap_datastruct* result) {
    const double wda = GetPoolWDA(pool, result);
    if (pool != nullptr && pool->balca != 0) return wda;
    return kqround(wda, 0, 0);
}

double GetSpecialPoolWDA(const ap_data* pool, const ctap_datastruct* result, std::int32_t businessType) {
    if (pool == nullptr || result == nullptr || pool->last_yr == 1 || pool->balca != 0) return 0.0;
    return kqround(CWDACalculation::CalculatePeriodWDASpecialPool(
                       result->ctap_start.GetDay(), result->ctap_end.GetDay(), pool->add_aia, pool->add_fya100,
                       pool->aia, pool->fya100, pool->wdv_bf, pool->add, pool->disp, pool->fromLLP,
                       pool->write_off_small_pool_value, businessType),
                   0, 0);
}

void ClearSpecialPoolAIA(ap_data* pool) {
    if (pool == nullptr) return;
    pool->add_aia = pool->add_aia_fy1 = pool->add_aia_fy2 = pool->add_aia_fy3 = pool->aia = 0;
}

void CarryForwardPool(ap_data* pool, int poolType) {
    CapitalAllowancesPeriodCalculation::cfwd_apdata(pool, poolType, PeriodStart(), g_CTaxCurrency.trade_ended.GetDay());
}

// Unlike the main and motor pools, this one counts fromLLP, rounds the value brought forward and
// the allowance, and has no test for assets all disposed of.
void CarryForwardSpecialPool(ap_data* pool) {
    if (pool == nullptr) return;
    ap_data& p = *pool;
    const double total = BTSHFunctions::round(p.wdv_bf) + p.fromLLP + p.add + p.add_fya100 + p.add_aia - p.fya100 -
                         p.aia - p.disp - p.write_off_small_pool_value;
    if (p.last_yr != 1 && !CeasedBeforePeriod(PeriodStart(), g_CTaxCurrency.trade_ended.GetDay())) {
        if (total >= 0) {
            p.bchg = 0;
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
    // Saved before the clearing sets it to 0, because the last step moves it into add. With add
    // 100, add_fya100 50 and add_aia 200, add becomes 350.
    const double addAIA = p.add_aia;
    ClearSpecialPoolAIA(pool);
    p.wda = 0;
    p.bchg = total == 0 ? 0.0 : -total;
    p.fya100 = 0;
    p.wdvcf = 0;
    p.balca = 1;
    p.add = p.add + p.add_fya100 + addAIA;
}

void CarryForwardPools(ap_data* general, ap_data* motor, ap_data* special) {
    CarryForwardPool(general, kPoolTypeGeneral);
    CarryForwardPool(motor, kPoolTypeMotor);
    CarryForwardSpecialPool(special);
}

double CalculateMergedPoolsWDA(const ap_data* general, const ap_data* motor, const ctap_datastruct* result) {
    if (general == nullptr || motor == nullptr) return 0.0;
    if (general->last_yr != 0 || motor->last_yr != 0) return 0.0;
    // The work pool starts zeroed, so its last_yr and balca do not stop GetPoolWDA from giving an
    // allowance.
    ap_data work{};
    work.wdv_bf = BTSHFunctions::round(general->wdv_bf + motor->wdv_bf);
    work.add = BTSHFunctions::round(general->add + motor->add);
    work.disp = BTSHFunctions::round(general->disp + motor->disp);
    work.write_off_small_pool_value = general->write_off_small_pool_value;
    work.bchg = BTSHFunctions::round(general->bchg + motor->bchg);
    work.wdvcf = BTSHFunctions::round(general->wdvcf + motor->wdvcf);
    // Once the motor assets are all disposed of the general pool alone earns the allowance.
    // Otherwise 1000 and 500 brought forward are treated as one pool of 1500.
    work.wda = motor->alldisp != 0 ? GetPoolWDARounded(general, result) : GetPoolWDARounded(&work, result);
    return BTSHFunctions::round(work.wda);
}
