/*
 * Nets one CTAP's balancing charges against their allowances under two headings and adds up the
 * results above 0. Without a client record or a CTAP there is nothing to look up and the sum is 0.
 * `count` goes up with each figure added, so it holds for a single run.
 */
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/ClaimsForCapitalAllowances.h"

double AnnualProfitsGainsData::CalculateNonTradingBalancingCharges() {
    double sum = 0.0;
    if (client_record == nullptr || ctap == nullptr) return sum;
    const CClaimsForCapitalAllowances claims = GetClaimsForCapitalAllowances(
        client_record->client_ref, client_record->period_id, static_cast<int>(ctap->GetCTAPNo()));
    if (claims.GetOtherNonTradingCapitalAllowancesAndChargesBC() > 0.0) {
        other_non_trading = claims.GetOtherNonTradingCapitalAllowancesAndChargesBC() -
                            claims.GetOtherNonTradingCapitalAllowancesAndChargesCA();
        // A charge of 500 with allowances of 700 leaves -200 in the field but adds nothing to the
        // sum or the count.
        if (other_non_trading > 0.0) {
            sum += other_non_trading;
            ++count;
        }
    }
    if (claims.GetForPurposesOfManagementOfBusinessBC() > 0.0) {
        management = claims.GetForPurposesOfManagementOfBusinessBC() - claims.GetForPurposesOfManagementOfBusinessCA();
        if (management > 0.0) {
            sum += management;
            ++count;
        }
    }
    return sum;
}
