#pragma once
// The small capital-allowance calculations the pools share: the writing-down allowance of a pool in a CTAP, the
// carrying forward of the three pools of a CTAP (balancing figure and value carried forward), and the allowance of
// the general and motor pools taken together.

#include <cstdint>

#include "sharedtypes/ctapdata.h"
#include "sharedtypes/perioddata.h"

class CCTAP;

// Pool types passed to the carry forward of the main and motor pools.
inline constexpr int kPoolTypeGeneral = 1;
inline constexpr int kPoolTypeMotor = 2;

// The main or motor pool carried forward: the pool's total (value brought forward, every kind of addition, less the
// AIA and first-year allowances given, disposals and the small-pool write-off). While the pool stays open a total
// of 0 or more carries forward less the writing-down allowance and a negative one is a balancing charge (no
// allowance); a pool closed (its last trading year, a trade that ceased before the period starts, or a motor pool
// whose assets are all disposed of) gives no allowance and its total comes out as a balancing figure, a positive
// remainder as an allowance (negative `bchg`).
class CapitalAllowancesPeriodCalculation {
public:
    static void cfwd_apdata(ap_data* pool, int poolType, long periodStart, long tradeCeased);

    // What a pool gives the return (0 for a null pool). The AIA is left out: the return states it on its own.
    // Main pool allowances: the writing-down allowance, the first-year allowances, the small-pool write-off and a
    // balancing allowance; its balancing charges: a positive balancing figure.
    static double CalculateMachineryAndPlantMainPoolCA(const ap_data* pool);
    static double CalculateMachineryAndPlantMainPoolBC(const ap_data* pool);
    // Special-rate pool allowances: the writing-down allowance, the 100% first-year allowance, a balancing
    // allowance and the small-pool write-off.
    static double CalculateMachineryAndPlantSpecialPool(const ap_data* pool);
    // The other allowances and charges of a return from the April 2015 edition on, which has no boxes of its own
    // for cars outside the pool nor for assets treated one by one: those of the cars, the other allowances
    // (buildings outside the industrial buildings box), the patents and licences, and the machinery and plant
    // treated asset by asset, less the AIA among their allowances (the AIA box holds it).
    static double CalculateOtherAllowancesAndChargesCA(double cars, double other, double patents,
                                                       double nonPooled, double nonPooledAIA);
    static double CalculateOtherAllowancesAndChargesBC(double cars, double other, double patents, double nonPooled);
};

// The pool's writing-down allowance for the CTAP of `result` (see the .cpp for the rounding by merge).
double CalculatePoolWDA(const ctap_datastruct* result, const ap_data* pool, bool expensiveCar, bool patentOrLicence,
                        std::int32_t date, std::int32_t businessType);
// 0 in the pool's last year or once it was closed with a balancing adjustment; otherwise `CalculatePoolWDA` with no
// car or patent test, date 0 and the client's business type.
double GetPoolWDA(const ap_data* pool, const ctap_datastruct* result);
// `GetPoolWDA` rounded to whole pounds unless the pool was closed.
double GetPoolWDARounded(const ap_data* pool, const ctap_datastruct* result);
// The special-rate pool's writing-down allowance; 0 in its last year or once closed.
double GetSpecialPoolWDA(const ap_data* pool, const ctap_datastruct* result, std::int32_t businessType);

void ClearSpecialPoolAIA(ap_data* pool);
// While it lives, the pools carried forward are those of `trade` (a pass over a company's several trades).
class PoolsOfTrade {
public:
    explicit PoolsOfTrade(long trade);
    ~PoolsOfTrade();
    PoolsOfTrade(const PoolsOfTrade&) = delete;
    PoolsOfTrade& operator=(const PoolsOfTrade&) = delete;

private:
    long kept_;
};
// The main and motor pools through `cfwd_apdata` with the client's period start and the date the trade ceased.
void CarryForwardPool(ap_data* pool, int poolType);
void CarryForwardSpecialPool(ap_data* pool);
// General (type 1), motor (type 2), then special-rate; null blocks are skipped.
void CarryForwardPools(ap_data* general, ap_data* motor, ap_data* special);
// Adds a pool's balancing figure to the charges (0 or more) or, by its size, to the allowances (negative).
void AddBalancingAdjustment(double adjustment, double& charges, double& allowances);

// The writing-down allowance of the general and motor pools taken together, rounded; 0 when either is in its last
// year.
double CalculateMergedPoolsWDA(const ap_data* general, const ap_data* motor, const ctap_datastruct* result);

// The writing-down allowance of one asset treated as a pool of its own (its value brought forward, additions,
// disposal value and small-pool write-off), for the CTAP of `result`; the expensive-car cap applies to a car bought
// before 1 April 2009 in a CTAP starting before legislation date 52.
double CalculateAssetWDA(const ctap_datastruct* result, double wdvBf, double additions, double disposal,
                         double writeOff, bool expensiveCar, bool patentOrLicence, std::int32_t purchaseDate,
                         std::int32_t businessType, int rateChangeType);
// The allowance of the shared asset record `ass_rec` in the CTAP, rounded to whole pounds; 0 when the asset is not
// held in the CTAP.
double GetAssetWDAForCTAP(const CCTAP& ctap, double wdvBf, double additions, double disposal, bool expensiveCar,
                          bool patentOrLicence, std::int32_t businessType, int rateChangeType);
// The pool's allowance for the CTAP when `ass_rec` is held in it, else 0; rounded as `GetAssetWDAForCTAP`.
double GetPoolWDAForCTAP(const CCTAP& ctap, const ap_data* pool, bool expensiveCar, bool patentOrLicence,
                         std::int32_t businessType);

// First-year allowances of a pool on its additions that qualify, 0 for additions of 0 or less: at the standard
// rate on `add_fya` (40% for an accounting period starting on or before 31 October 1993, 50% after), at 40% on
// `add_fya40` and at 100% on `add_fya100`; rounded to whole pounds when asked.
double CalculateFYA(const ap_data* pool, bool round);
double CalculateFYA40(const ap_data* pool, bool round);
double CalculateFYA100(const ap_data* pool, bool round);

// The transitional basis marker of the period record for the last account of a transition period (status 4): 3
// when the period runs past the end of the transitional year, otherwise 1 for a period shorter than a year, 2 for
// a longer one, 0 for a year exactly. Other statuses leave it alone.
void SetTransitionalBasisKind(std::int32_t transitionStatus, long periodStart, long periodLength);

// The three pools of a CTAP from the period record's totals, each then carried forward (null blocks skipped).
void LoadPeriodPoolsAndCarryForward(const PERIOD_DATA* periodData, ap_data* general, ap_data* motor,
                                    ap_data* special);
// The blocks' figures back into the period record's totals (null blocks skipped).
void StorePoolsInPeriodRecord(PERIOD_DATA* periodData, const ap_data* general, const ap_data* motor,
                              const ap_data* special, double pooledAdditionsAt100);

inline double PickByFlag(bool flag, double a, double b) { return flag ? b : a; }
inline double PickIfOne(std::int32_t flag, double a, double b) { return flag == 1 ? a : b; }
