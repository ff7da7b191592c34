/*
 * Reports whether a CTAP's report data holds anything and frees what it owns. The data is a set of
 * raw pointers: the CTAP and the return record are borrowed, while the calculators and the
 * above-the-line holder are allocated during collection and belong to the set. The calculator
 * headers are needed here because delete must see a complete type to run its destructor. Releasing
 * ends by resetting the whole set, so a released set counts as empty and can be filled again.
 */
#include "tagged/dimensional/CTAPReportData.h"

#include "computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "computation_report/calculators/AnnualProfitsGainsData.h"
#include "computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation_report/calculators/CorpTaxCalcChargesPaid.h"
#include "computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "computation_report/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "computation_report/calculators/CorpTaxCalcDeductions.h"
#include "computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "computation_report/calculators/CorpTaxCalcIncome.h"
#include "computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "computation_report/calculators/CorpTaxCalcLosses.h"
#include "computation_report/calculators/CorpTaxCalcNotes.h"

// True when no slot is set, the borrowed CTAP and return record included. A set that holds just
// its CTAP is therefore not empty.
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

// Slots 2 to 30 in slot order, then 31 to 35. The slots whose classes are not part of this version are never
// filled (CollectCTAPData leaves them null), so there is nothing of theirs to free.
void ReleaseCTAPReportData(CTAPReportData& data) {
    // Deleting a null pointer does nothing, so a new or partly filled set may be passed in.
    // chargesPaid was built with this calculator, which goes first, so its destructor must not
    // read it.
    delete data.tradeProfitLoss;
    delete data.tradingLosses;
    delete data.advanceCorporationTax;
    delete data.chargeableGains;
    delete data.chargesPaid;
    delete data.financialYears;
    delete data.associatedCompanies;
    delete data.corporationTax;
    delete data.profitGain;
    delete data.investmentIncome;
    delete data.overseasIncome;
    delete data.otherIncome;
    delete data.unfrankedIncome;
    delete data.intraGroupIncome;
    delete data.landBuildingsIncome;
    delete data.managementExpenses;
    delete data.deficitsNonTradeLoans;
    delete data.intangibleFixedAssets;
    delete data.leasedExpensiveCars;
    delete data.directorsRemuneration;
    delete data.propertyLosses;
    delete data.summaryReliefs;
    delete data.deductions;
    delete data.deductionsAndReliefs;
    delete data.annualProfitsGains;
    delete data.tradingLossRelief;
    delete data.notes;
    // The slot holds a heap-allocated counted_ptr. Deleting it gives up this set's reference, not
    // necessarily the object it refers to.
    delete data.aboveTheLine;
    // Nulls the pointers just deleted, so a second release finds nothing to free, and drops the
    // borrowed ctap and returnRecord without deleting them.
    data = CTAPReportData{};
}
