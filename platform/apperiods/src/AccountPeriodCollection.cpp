/*
 * Turns the period index's walk by end date into a collection of periods with their starts.
 */
#include "apperiods/AccountPeriodCollection.h"

#include "apperiods/BusinessAccountingPeriods.h"
#include "taxdata/DatesDataAccess.h"

CAccountPeriodCollection GetClientAccountPeriods(const PMCO_INT_REF& client) {
    CAccountPeriodCollection periods;
    fvex_BAP bap;
    // bap is also the cursor: next_by_client searches on from its end date.
    for (bool found = fvex_BAP_FCB::first_by_client(client.client_no, &bap); found;
         found = fvex_BAP_FCB::next_by_client(&bap)) {
        bool known = false;
        const long start = CDatesDataAccess::GetPeriodStart(client, bap.end, &known);
        periods.Add(CBrokerAccountPeriod(known ? start : 0, bap.end, bap.id));
    }
    return periods;
}
