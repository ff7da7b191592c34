/*
 * Tells whether a CTAP's record is filled, looks up its group relief by kind and frees what the
 * record owns. The record is a set of pointers, some owned and some borrowed: the CTAP, its return
 * record and the three contexts in slots 2 to 4 are not deleted here. The calculator headers are
 * included because deleting an object needs its complete type. After a release the record is empty
 * and can be filled again.
 */
#include "tagged/non_dimensional/CTAPReportDataNonDimensional.h"

#include "computation_report/calculators/AnnualProfitsGainsData.h"
#include "computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation_report/calculators/CorpTaxCalcChargesPaid.h"
#include "computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcDeductions.h"
#include "computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "computation_report/calculators/CorpTaxCalcIncome.h"
#include "computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "computation_report/calculators/CorpTaxCalcLosses.h"
#include "computation_report/calculators/CorpTaxCalcNotes.h"
#include "computation_report/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "tagged/dimensional/GroupReliefData.h"

bool CTAPReportDataNonDimensional::IsEmpty() const {
    // Slot numbers count from 0 in this order, so ctap is 0 and groupRelief is 37.
    const void* const slots[] = {
        ctap, returnRecord, BroughtForwardContext, CarriedForwardContext, YearContext, TradeYearContexts,
        TradeTuples, tradeProfitLoss, profitGain, investmentIncome, overseasIncome, otherIncome, unfrankedIncome,
        intraGroupIncome, landBuildingsIncome, capitalAllowances, tradingLosses, advanceCorporationTax,
        managementExpenses, deficitsNonTradeLoans, intangibleFixedAssets, leasedExpensiveCars,
        directorsRemuneration, propertyLosses, chargeableGains, summaryReliefs, deductions, deductionsAndReliefs,
        annualProfitsGains, tradingLossRelief, chargesPaid, financialYears, associatedCompanies, corporationTax,
        warnings, notes, aboveTheLine, groupRelief};
    // Catches a pointer added to or dropped from this list alone; a field added only to the struct
    // goes unnoticed.
    static_assert(sizeof slots / sizeof slots[0] == 38, "the record holds 38 slots");
    for (const void* slot : slots)
        if (slot != nullptr) return false;
    return true;
}

GroupReliefData* CTAPReportDataNonDimensional::GetGroupRelief(std::uint32_t kind) const {
    // Null covers both a record without a group relief map and a kind without an entry, such as 5
    // after kinds 1 to 4 were collected.
    if (groupRelief == nullptr) return nullptr;
    const auto it = groupRelief->find(kind);
    return it != groupRelief->end() ? it->second : nullptr;
}

// Slots 5 and 6, the calculators of slots 7 to 35 (slots 15 and 34 are left null while their calculators are not
// part of this version), the counted pointer of slot 36 and the group relief records of slot 37 with their map.
void ReleaseCTAPReportDataNonDimensional(CTAPReportDataNonDimensional& data) {
    delete data.TradeYearContexts;
    delete data.TradeTuples;
    delete data.tradeProfitLoss;
    delete data.profitGain;
    delete data.investmentIncome;
    delete data.overseasIncome;
    delete data.otherIncome;
    delete data.unfrankedIncome;
    delete data.intraGroupIncome;
    delete data.landBuildingsIncome;
    delete data.tradingLosses;
    delete data.advanceCorporationTax;
    delete data.managementExpenses;
    delete data.deficitsNonTradeLoans;
    delete data.intangibleFixedAssets;
    delete data.leasedExpensiveCars;
    delete data.directorsRemuneration;
    delete data.propertyLosses;
    delete data.chargeableGains;
    delete data.summaryReliefs;
    delete data.deductions;
    delete data.deductionsAndReliefs;
    delete data.annualProfitsGains;
    delete data.tradingLossRelief;
    delete data.chargesPaid;
    delete data.financialYears;
    delete data.associatedCompanies;
    delete data.corporationTax;
    delete data.notes;
    // Deletes the counted pointer kept on the heap, which gives up its reference to the object.
    delete data.aboveTheLine;
    if (data.groupRelief != nullptr) {
        // The map holds raw pointers, so its records have to go first; deleting the map alone
        // would lose them.
        for (auto& [kind, record] : *data.groupRelief) delete record;
        delete data.groupRelief;
    }
    // Clears the borrowed slots too, so a second release deletes only null pointers and IsEmpty
    // returns true.
    data = CTAPReportDataNonDimensional{};
}
