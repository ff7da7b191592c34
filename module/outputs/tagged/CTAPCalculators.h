#pragma once
// The calculators of one CTAP's record, shared by the records of both tagged families: each record names its slots
// alike (`tradeProfitLoss` to `notes`, `aboveTheLine`), in its own layout. Included only where records are built or
// released, as it brings in every calculator.

#include <vector>

#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "records/client/ClientRecord.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace tagged {

// What a CTAP's calculators are built from besides the record's CTAP and return record (slots 0 and 1).
struct CTAPCalculatorInputs {
    G_CURRENCY* Client = nullptr;                   // the report context's copy of the client record
    AccountsExpenseTotalsSource* AccountsExpenses = nullptr;
    std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>* Trades = nullptr;  // read for this collection
    std::vector<Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation>* TradeAllocations = nullptr;
    CTAPWarningFlags* Flags = nullptr;              // the display flags, cleared by the caller
    const CCorpTaxComputationOptionsModel* Options = nullptr;  // the report's computation options
};

template <class Calculator>
Calculator* Calculated(Calculator* calculator) {
    calculator->Calculate();
    return calculator;
}

// Builds and calculates the record's calculators one at a time, in the order in which later ones read earlier ones
// (the trade profit before the charges, the land and buildings income before the property losses) and pass on the
// display flags (the deductions and reliefs, then the trading loss relief, then the notes; the capital allowances
// schedule raises the additions warning before the warnings read it).
template <class Record>
void BuildCTAPCalculators(Record& data, const CTAPCalculatorInputs& in) {
    G_CURRENCY* client = in.Client;
    CCTAP* ctap = data.ctap;
    CT600Struct* ret = data.returnRecord;
    data.tradeProfitLoss = Calculated(
        new CorpTaxCalcTradeProfitLoss(client, ctap, ret, in.AccountsExpenses, in.Trades, in.TradeAllocations));
    data.profitGain = Calculated(new CorpTaxCalcProfitGain(client, ctap, ret));
    data.investmentIncome = Calculated(new CorpTaxCalcInvestmentIncome(client, ctap, ret));
    data.overseasIncome = Calculated(new CorpTaxCalcOverseasIncome(client, ctap, ret));
    data.otherIncome = Calculated(new CorpTaxCalcOtherIncome(client, ctap, ret));
    data.unfrankedIncome = Calculated(new CorpTaxCalcUnfrankedIncome(client, ctap, ret));
    data.intraGroupIncome = Calculated(new CorpTaxCalcIntraGroupIncome(ret));
    data.landBuildingsIncome =
        Calculated(new CorpTaxCalcLandBuildingsIncome(client, ctap, ret, in.TradeAllocations, in.Trades));
    data.propertyLosses = Calculated(new CorpTaxCalcPropertyLosses(client, ctap, ret, data.landBuildingsIncome));
    data.chargeableGains = Calculated(new CorpTaxCalcChargeableGains(client, ctap, ret));
    data.summaryReliefs = Calculated(new CorpTaxCalcSummaryReliefs(ctap, ret));
    data.deductions = Calculated(new CorpTaxCalcDeductions(ctap, ret));
    data.deductionsAndReliefs = Calculated(new CorpTaxCalcDeductionsAndReliefs(client, ctap, ret, in.Flags));
    data.annualProfitsGains = Calculated(new AnnualProfitsGainsData(client, ctap, ret));
    data.tradingLossRelief = Calculated(new CorpTaxCalcTradingLossRelief(ctap, ret, in.Flags));
    data.chargesPaid = Calculated(new CorpTaxCalcChargesPaid(client, ctap, ret, in.Trades, data.tradeProfitLoss));
    data.financialYears = Calculated(new CorpTaxCalcFinancialYears(ctap, ret));
    data.associatedCompanies = Calculated(new CorpTaxCalcAssociatedCompanies(ctap));
    data.corporationTax = Calculated(new CorpTaxCalcCorporationTax(client, ctap, ret));
    data.capitalAllowances =
        Calculated(new CorpTaxCalcCapitalAllowances(client, ctap, ret, in.Flags, in.Trades));
    // The option that keeps the additions warning off holds here as it does in the printed computation.
    if (in.Flags != nullptr && in.Options != nullptr && in.Options->getSCAAW()) in.Flags->flags[3] = 0;
    data.warnings = Calculated(new CorpTaxCalcWarnings(client, ctap, ret, in.Flags));
    data.notes = Calculated(new CorpTaxCalcNotes(client, ctap, ret, in.Flags));
    data.advanceCorporationTax = Calculated(new CorpTaxCalcAdvanceCorporationTax(client, ctap, ret));
    data.tradingLosses = Calculated(new CorpTaxCalcTradingLosses(client, ctap, ret, in.Trades));
    data.managementExpenses = Calculated(new CorpTaxCalcManagementExpenses(client, ctap, ret));
    data.intangibleFixedAssets = Calculated(new CorpTaxCalcIntangibleFixedAssets(client, ctap, ret));
    data.deficitsNonTradeLoans = Calculated(new CorpTaxCalcDeficitsNonTradeLoans(client, ctap, ret, &g_CurrentCTAPData));
    data.leasedExpensiveCars = Calculated(new CorpTaxCalcLeasedExpensiveCars(client, ctap, ret));
    data.directorsRemuneration = Calculated(new CorpTaxCalcDirectorsRemuneration(client, ctap, ret));
}

// Frees the record's calculators in slot order and its above-the-line reference, and nulls their slots; the
// record's other slots are its own to release.
template <class Record>
void ReleaseCTAPCalculators(Record& data) {
    auto release = [](auto*& slot) {
        delete slot;
        slot = nullptr;
    };
    release(data.tradeProfitLoss);
    release(data.profitGain);
    release(data.investmentIncome);
    release(data.overseasIncome);
    release(data.otherIncome);
    release(data.unfrankedIncome);
    release(data.intraGroupIncome);
    release(data.landBuildingsIncome);
    release(data.capitalAllowances);
    release(data.tradingLosses);
    release(data.advanceCorporationTax);
    release(data.managementExpenses);
    release(data.deficitsNonTradeLoans);
    release(data.intangibleFixedAssets);
    release(data.leasedExpensiveCars);
    release(data.directorsRemuneration);
    release(data.propertyLosses);
    release(data.chargeableGains);
    release(data.summaryReliefs);
    release(data.deductions);
    release(data.deductionsAndReliefs);
    release(data.annualProfitsGains);
    release(data.tradingLossRelief);
    release(data.chargesPaid);
    release(data.financialYears);
    release(data.associatedCompanies);
    release(data.corporationTax);
    release(data.warnings);
    release(data.notes);
    release(data.aboveTheLine);
}

}  // namespace tagged
