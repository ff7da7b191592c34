// The business-object broker: where the module gets the taxation rule objects.
#pragma once

#include "taxdata/BrokerEvents.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/CO2Limits.h"
#include "taxdata/CT600BoxNumbers.h"
#include "taxdata/FactorCalculation.h"
#include "taxdata/GroupCompanyText.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"
#include "taxdata/RateChangeCollection.h"
#include "taxdata/daynumber.h"

#include <string>

class CTaxBusinessObjectBroker {
public:
    static CFactorCalculation GetFactorCalculation(double periodShare, double tradingShare, double exchangeRate,
                                                   int factorType) {
        return CFactorCalculation(periodShare, tradingShare, exchangeRate, factorType);
    }
    static CBusinessTaxLegislationDates GetBusinessTaxLegislationDates() { return {}; }
    static CBusinessTaxLegislation GetBusinessTaxLegislation() { return {}; }
    static CBusinessTaxLegislationValues GetBusinessTaxLegislationValues() { return {}; }
    // The box numbers and descriptions of the CT600 rows by the edition a CTAP files (CT600BoxNumbers.h).
    static CCT600BoxNumbers GetCT600BoxNumbers() { return {}; }
    // The dated rows of a kind of rate (RateChangeCollection.h).
    static CRateChangeCollection GetRateChangeCollection(RateChangeType kind) { return CRateChangeCollection(kind); }
    // The CO2 limits of the car rules in force on `date` for a business of `taxType` (CO2Limits.h).
    static CCO2Limits GetCO2Limits(std::int32_t taxType, std::int32_t date) { return CCO2Limits::ForDate(taxType, date); }
    // The group-company texts of the printed computation for a CTAP starting on `ctapStart`.
    static CGroupCompanyText GetGroupCompanyText(long ctapStart) { return CGroupCompanyText(ctapStart); }

    // The exchange rate of a CTAP (0 when none is kept), the client's names and a CTAP's data flags.
    static CExchangeRate GetExchangeRate(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap) {
        return taxdata::bo::GetExchangeRate(client, periodId, ctap);
    }
    static CName GetName(const PMCO_INT_REF& client) { return taxdata::bo::GetName(client); }
    static CDataFlags GetDataFlags(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap) {
        return taxdata::bo::GetDataFlags(client, periodId, ctap);
    }

    // Events to the business-object model and its answer whether the client changed elsewhere (BrokerEvents.h).
    static void Event(int event, const PMCO_INT_REF& client) { taxdata::bo::RaiseEvent(event, client); }
    static void Event(int event, const PMCO_INT_REF& client, const char* /*chartCode*/, std::uint32_t periodId) {
        taxdata::bo::RaiseEvent(event, client, periodId);
    }
    static bool IsRefreshRequired(const PMCO_INT_REF& client) { return taxdata::bo::IsRefreshRequired(client); }
};
