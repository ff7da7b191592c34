/*
 * Only RefreshWhenChanged costs a query of the business objects; other values, even undeclared
 * ones, answer true.
 */
#include "computation/RefreshData.h"

#include "taxdata/TaxBusinessObjectBroker.h"

bool RefreshData::IsRefreshRequired(RefreshTradesCurrencyType type, const PMCO_INT_REF& client) const {
    if (type == RefreshWhenChanged) return CTaxBusinessObjectBroker::IsRefreshRequired(client);
    return true;
}
