/*
 * Tests and frees the bundle of raw pointers that makes up one CTAP's report data. Releasing
 * deletes what the bundle owns and then resets it, so the same object can be filled again.
 */
#include "outputs/tagged/dimensional/CTAPReportData.h"

#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/dimensional/StructuresAndBuildingsAllowanceData.h"

bool CTAPReportData::IsEmpty() const {
    // One pointer that is set makes the data non-empty, whatever it points to: a group relief map
    // without records still counts. A new pointer member has to be added to this chain, or data
    // holding only that member would pass as empty.
    return ctap == nullptr && returnRecord == nullptr && tradeProfitLoss == nullptr && profitGain == nullptr &&
           investmentIncome == nullptr && overseasIncome == nullptr && otherIncome == nullptr &&
           unfrankedIncome == nullptr && intraGroupIncome == nullptr && landBuildingsIncome == nullptr &&
           capitalAllowances == nullptr && tradingLosses == nullptr && advanceCorporationTax == nullptr &&
           managementExpenses == nullptr && deficitsNonTradeLoans == nullptr && intangibleFixedAssets == nullptr &&
           leasedExpensiveCars == nullptr && directorsRemuneration == nullptr && propertyLosses == nullptr &&
           chargeableGains == nullptr && summaryReliefs == nullptr && deductions == nullptr &&
           deductionsAndReliefs == nullptr && annualProfitsGains == nullptr && tradingLossRelief == nullptr &&
           chargesPaid == nullptr && financialYears == nullptr && associatedCompanies == nullptr &&
           corporationTax == nullptr && warnings == nullptr && notes == nullptr && aboveTheLine == nullptr &&
           lossesDeductionAllowance == nullptr && controlledForeignCompanies == nullptr &&
           structuresAndBuildings == nullptr && groupRelief == nullptr;
}

// Slots 2 to 30 in slot order, then 31 to 34, then the group relief records of slot 35.
void ReleaseCTAPReportData(CTAPReportData& data) {
    tagged::ReleaseCTAPCalculators(data);
    delete data.lossesDeductionAllowance;
    delete data.controlledForeignCompanies;
    delete data.structuresAndBuildings;
    // Deleting null does nothing, but the loop dereferences the map, hence the check. The map
    // holds plain pointers, so its records must be deleted before it.
    if (data.groupRelief != nullptr) {
        for (auto& [kind, record] : *data.groupRelief) delete record;
        delete data.groupRelief;
    }
    // Clears the deleted pointers, so a second release does not free them again.
    data = CTAPReportData{};
}
