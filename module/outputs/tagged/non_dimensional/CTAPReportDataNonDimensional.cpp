#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"

#include "outputs/tagged/CTAPCalculators.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"

bool CTAPReportDataNonDimensional::IsEmpty() const {
    const void* const slots[] = {
        ctap, returnRecord, BroughtForwardContext, CarriedForwardContext, YearContext, TradeYearContexts,
        TradeTuples, tradeProfitLoss, profitGain, investmentIncome, overseasIncome, otherIncome, unfrankedIncome,
        intraGroupIncome, landBuildingsIncome, capitalAllowances, tradingLosses, advanceCorporationTax,
        managementExpenses, deficitsNonTradeLoans, intangibleFixedAssets, leasedExpensiveCars,
        directorsRemuneration, propertyLosses, chargeableGains, summaryReliefs, deductions, deductionsAndReliefs,
        annualProfitsGains, tradingLossRelief, chargesPaid, financialYears, associatedCompanies, corporationTax,
        warnings, notes, aboveTheLine, groupRelief};
    static_assert(sizeof slots / sizeof slots[0] == 38, "the record holds 38 slots");
    for (const void* slot : slots)
        if (slot != nullptr) return false;
    return true;
}

GroupReliefData* CTAPReportDataNonDimensional::GetGroupRelief(std::uint32_t kind) const {
    if (groupRelief == nullptr) return nullptr;
    const auto it = groupRelief->find(kind);
    return it != groupRelief->end() ? it->second : nullptr;
}

// Slots 5 and 6, the calculators of slots 7 to 35 (slots 15 and 34 are left null while their calculators are not
// part of this version), the counted pointer of slot 36 and the group relief records of slot 37 with their map.
void ReleaseCTAPReportDataNonDimensional(CTAPReportDataNonDimensional& data) {
    delete data.TradeYearContexts;
    delete data.TradeTuples;
    tagged::ReleaseCTAPCalculators(data);
    if (data.groupRelief != nullptr) {
        for (auto& [kind, record] : *data.groupRelief) delete record;
        delete data.groupRelief;
    }
    data = CTAPReportDataNonDimensional{};
}
