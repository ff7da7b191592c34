#include "records/client/MultipleTradesHelper.h"

#include "busobjects/MultipleTrade.h"

bool MultipleTradesHelper::DoesClientHaveMultipleTrades(const PMCO_INT_REF& client) {
    return Orba::Tax::DAL::Wrappers::CMultipleTrade::HasMultipleTrades(client);
}
