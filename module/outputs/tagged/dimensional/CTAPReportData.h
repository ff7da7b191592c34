#pragma once
// The record of one CTAP of a dimensional tagged report: the CTAP, its return record and one calculator or data
// record per topic of the computation, each built and calculated once before the CTAP's sections are built, and
// released with the report context. A slot whose class is not part of this version stays null.

#include <cstdint>
#include <map>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CountedPtr.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/CTAPCalculatorSlots.h"

class LossesDeductionAllowanceReportData;
class ControlledForeignCompaniesData;
class StructuresAndBuildingsAllowanceData;

struct CTAPReportData {
    CCTAP* ctap = nullptr;                                             // 0 (not owned)
    CT600Struct* returnRecord = nullptr;                               // 1 (not owned)
    CorpTaxCalcTradeProfitLoss* tradeProfitLoss = nullptr;             // 2
    CorpTaxCalcProfitGain* profitGain = nullptr;                       // 3
    CorpTaxCalcInvestmentIncome* investmentIncome = nullptr;           // 4
    CorpTaxCalcOverseasIncome* overseasIncome = nullptr;               // 5
    CorpTaxCalcOtherIncome* otherIncome = nullptr;                     // 6
    CorpTaxCalcUnfrankedIncome* unfrankedIncome = nullptr;             // 7
    CorpTaxCalcIntraGroupIncome* intraGroupIncome = nullptr;           // 8
    CorpTaxCalcLandBuildingsIncome* landBuildingsIncome = nullptr;     // 9
    CorpTaxCalcCapitalAllowances* capitalAllowances = nullptr;         // 10
    CorpTaxCalcTradingLosses* tradingLosses = nullptr;                 // 11
    CorpTaxCalcAdvanceCorporationTax* advanceCorporationTax = nullptr; // 12
    CorpTaxCalcManagementExpenses* managementExpenses = nullptr;       // 13
    CorpTaxCalcDeficitsNonTradeLoans* deficitsNonTradeLoans = nullptr; // 14
    CorpTaxCalcIntangibleFixedAssets* intangibleFixedAssets = nullptr; // 15
    CorpTaxCalcLeasedExpensiveCars* leasedExpensiveCars = nullptr;     // 16
    CorpTaxCalcDirectorsRemuneration* directorsRemuneration = nullptr; // 17
    CorpTaxCalcPropertyLosses* propertyLosses = nullptr;               // 18
    CorpTaxCalcChargeableGains* chargeableGains = nullptr;             // 19
    CorpTaxCalcSummaryReliefs* summaryReliefs = nullptr;               // 20
    CorpTaxCalcDeductions* deductions = nullptr;                       // 21
    CorpTaxCalcDeductionsAndReliefs* deductionsAndReliefs = nullptr;   // 22
    AnnualProfitsGainsData* annualProfitsGains = nullptr;              // 23
    CorpTaxCalcTradingLossRelief* tradingLossRelief = nullptr;         // 24
    CorpTaxCalcChargesPaid* chargesPaid = nullptr;                     // 25
    CorpTaxCalcFinancialYears* financialYears = nullptr;               // 26
    CorpTaxCalcAssociatedCompanies* associatedCompanies = nullptr;     // 27
    CorpTaxCalcCorporationTax* corporationTax = nullptr;               // 28
    CorpTaxCalcWarnings* warnings = nullptr;                           // 29
    CorpTaxCalcNotes* notes = nullptr;                                 // 30
    counted_ptr<CAboveTheLine>* aboveTheLine = nullptr;                // 31
    LossesDeductionAllowanceReportData* lossesDeductionAllowance = nullptr;  // 32
    ControlledForeignCompaniesData* controlledForeignCompanies = nullptr;    // 33
    StructuresAndBuildingsAllowanceData* structuresAndBuildings = nullptr;   // 34
    std::map<int, GroupReliefData*>* groupRelief = nullptr;            // 35: kinds 1 to 4

    // True when no slot holds anything.
    bool IsEmpty() const;
};

// Frees every owned slot that holds something and clears the record (slots 0 and 1 are not owned).
void ReleaseCTAPReportData(CTAPReportData& data);
