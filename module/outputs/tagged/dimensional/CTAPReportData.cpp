#include "outputs/tagged/dimensional/CTAPReportData.h"

#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"

bool CTAPReportData::IsEmpty() const {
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

// Slots 2 to 30 in slot order, then 31, 32 and 33, then the group relief records of slot 35. Slot 34's class is not
// part of this version and is never filled (CollectCTAPData leaves it null), so there is nothing of it to free.
void ReleaseCTAPReportData(CTAPReportData& data) {
    tagged::ReleaseCTAPCalculators(data);
    delete data.lossesDeductionAllowance;
    delete data.controlledForeignCompanies;
    if (data.groupRelief != nullptr) {
        for (auto& [kind, record] : *data.groupRelief) delete record;
        delete data.groupRelief;
    }
    data = CTAPReportData{};
}
