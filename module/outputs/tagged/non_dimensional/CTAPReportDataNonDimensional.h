#pragma once
// The record of one CTAP of the non-dimensional tagged computation: the CTAP, its return record, its XBRL contexts
// and tuples, one computation-report calculator per topic (each built and calculated once before the CTAP's
// sections are built), the above-the-line credit and the four group relief records. Kept by value in the report
// context's CTAP map and released with it.

#include <cstdint>
#include <map>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CountedPtr.h"
#include "sharedtypes/sharedtypes.h"
#include "outputs/tagged/CTAPCalculatorSlots.h"

class CXBRLContext;
class CXBRLTuple;

// The three contexts of one date range: brought forward (the day before it), carried forward (its last day) and
// the range itself.
struct YearContextsNonDimensional {
    CXBRLContext* BroughtForwardContext = nullptr;
    CXBRLContext* CarriedForwardContext = nullptr;
    CXBRLContext* YearContext = nullptr;
};

// Trade id (the multiple-trade id) to the trade's contexts and to its tuple instance.
using TradeYearContextMap = std::map<std::int32_t, YearContextsNonDimensional>;
using TradeTupleMap = std::map<std::int32_t, CXBRLTuple*>;
// Group relief kind (1 to 4) to its record.
using GroupReliefMap = std::map<std::uint32_t, GroupReliefData*>;

struct CTAPReportDataNonDimensional {
    CCTAP* ctap = nullptr;                                               // 0 (not owned)
    CT600Struct* returnRecord = nullptr;                                 // 1 (not owned)
    CXBRLContext* BroughtForwardContext = nullptr;                       // 2 (the framework's)
    CXBRLContext* CarriedForwardContext = nullptr;                       // 3 (the framework's)
    CXBRLContext* YearContext = nullptr;                                 // 4 (the framework's)
    TradeYearContextMap* TradeYearContexts = nullptr;                    // 5
    TradeTupleMap* TradeTuples = nullptr;                                // 6
    CorpTaxCalcTradeProfitLoss* tradeProfitLoss = nullptr;               // 7
    CorpTaxCalcProfitGain* profitGain = nullptr;                         // 8
    CorpTaxCalcInvestmentIncome* investmentIncome = nullptr;             // 9
    CorpTaxCalcOverseasIncome* overseasIncome = nullptr;                 // 10
    CorpTaxCalcOtherIncome* otherIncome = nullptr;                       // 11
    CorpTaxCalcUnfrankedIncome* unfrankedIncome = nullptr;               // 12
    CorpTaxCalcIntraGroupIncome* intraGroupIncome = nullptr;             // 13
    CorpTaxCalcLandBuildingsIncome* landBuildingsIncome = nullptr;       // 14
    CorpTaxCalcCapitalAllowances* capitalAllowances = nullptr;           // 15
    CorpTaxCalcTradingLosses* tradingLosses = nullptr;                   // 16
    CorpTaxCalcAdvanceCorporationTax* advanceCorporationTax = nullptr;   // 17
    CorpTaxCalcManagementExpenses* managementExpenses = nullptr;         // 18
    CorpTaxCalcDeficitsNonTradeLoans* deficitsNonTradeLoans = nullptr;   // 19
    CorpTaxCalcIntangibleFixedAssets* intangibleFixedAssets = nullptr;   // 20
    CorpTaxCalcLeasedExpensiveCars* leasedExpensiveCars = nullptr;       // 21
    CorpTaxCalcDirectorsRemuneration* directorsRemuneration = nullptr;   // 22
    CorpTaxCalcPropertyLosses* propertyLosses = nullptr;                 // 23
    CorpTaxCalcChargeableGains* chargeableGains = nullptr;               // 24
    CorpTaxCalcSummaryReliefs* summaryReliefs = nullptr;                 // 25
    CorpTaxCalcDeductions* deductions = nullptr;                         // 26
    CorpTaxCalcDeductionsAndReliefs* deductionsAndReliefs = nullptr;     // 27
    AnnualProfitsGainsData* annualProfitsGains = nullptr;                // 28
    CorpTaxCalcTradingLossRelief* tradingLossRelief = nullptr;           // 29
    CorpTaxCalcChargesPaid* chargesPaid = nullptr;                       // 30
    CorpTaxCalcFinancialYears* financialYears = nullptr;                 // 31
    CorpTaxCalcAssociatedCompanies* associatedCompanies = nullptr;       // 32
    CorpTaxCalcCorporationTax* corporationTax = nullptr;                 // 33
    CorpTaxCalcWarnings* warnings = nullptr;                             // 34
    CorpTaxCalcNotes* notes = nullptr;                                   // 35
    counted_ptr<CAboveTheLine>* aboveTheLine = nullptr;                  // 36
    GroupReliefMap* groupRelief = nullptr;                               // 37: kinds 1 to 4

    // True when no slot holds anything (a CTAP that was never collected).
    bool IsEmpty() const;
    // The group relief record of a kind; null when there is none.
    GroupReliefData* GetGroupRelief(std::uint32_t kind) const;
};

// Frees every owned slot (5 to 37) and clears the record. The CTAP, the return record, the contexts and the tuples
// are not the record's.
void ReleaseCTAPReportDataNonDimensional(CTAPReportDataNonDimensional& data);
