#pragma once
// The small capital-allowance calculations the pools share: the writing-down allowance of a pool in a CTAP, the
// carrying forward of the three pools of a CTAP (balancing figure and value carried forward), and the allowance of
// the general and motor pools taken together.

#include <cstdint>

#include "sharedtypes/ctapdata.h"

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
// The main and motor pools through `cfwd_apdata` with the client's period start and the date the trade ceased.
void CarryForwardPool(ap_data* pool, int poolType);
void CarryForwardSpecialPool(ap_data* pool);
// General (type 1), motor (type 2), then special-rate; null blocks are skipped.
void CarryForwardPools(ap_data* general, ap_data* motor, ap_data* special);

// The writing-down allowance of the general and motor pools taken together, rounded; 0 when either is in its last
// year.
double CalculateMergedPoolsWDA(const ap_data* general, const ap_data* motor, const ctap_datastruct* result);
