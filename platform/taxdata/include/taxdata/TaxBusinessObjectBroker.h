// The business-object broker: where the module gets the taxation rule objects.
#pragma once

#include "taxdata/FactorCalculation.h"
#include "taxdata/LegislationDates.h"

class CTaxBusinessObjectBroker {
public:
    static CFactorCalculation GetFactorCalculation(double periodShare, double tradingShare, double exchangeRate,
                                                   int factorType) {
        return CFactorCalculation(periodShare, tradingShare, exchangeRate, factorType);
    }
    static CBusinessTaxLegislationDates GetBusinessTaxLegislationDates() { return {}; }
    static CBusinessTaxLegislation GetBusinessTaxLegislation() { return {}; }
};
