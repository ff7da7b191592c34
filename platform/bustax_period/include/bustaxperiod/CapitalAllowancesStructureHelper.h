// The shared business-tax library's period totals of the capital-allowance pools: the pools of an accounting
// period's first CTAP copied into the period record, and the pools of each later CTAP added to it.
//
// The period's values brought forward are the first CTAP's; the amounts that arise in each CTAP (additions in every
// kind, disposals, the allowances given, transfers from the long-life pool and small-pool write-offs) are summed
// over the CTAPs. A merge flag of the period stays set once a CTAP, or the CTAP before it, had its pools merged.
#pragma once

#include "sharedtypes/ctapdata.h"
#include "sharedtypes/perioddata.h"

class CCapitalAllowancesStructureHelper {
public:
    // Replaces the period's pool totals by the first CTAP's three pools and its pooled additions at 100 percent.
    // A null period record does nothing; a null pool copies as zeros.
    static void CopyPoolsToPeriodData(PERIOD_DATA* period, const ap_data* general, const ap_data* motor,
                                      const ap_data* special, double pooledAdditionsAt100Percent);
    // Adds a later CTAP's pool to the period's totals; `previousMergeassets` is the merge flag of the same pool of
    // the CTAP before it. A null argument does nothing.
    static void AddGeneralPoolValuesToPeriodData(PERIOD_DATA* period, const ap_data* general,
                                                 std::int32_t previousMergeassets);
    static void AddMotorPoolValuesToPeriodData(PERIOD_DATA* period, const ap_data* motor,
                                               std::int32_t previousMergeassets);
    static void AddSpecialPoolValuesToPeriodData(PERIOD_DATA* period, const ap_data* special);
};
