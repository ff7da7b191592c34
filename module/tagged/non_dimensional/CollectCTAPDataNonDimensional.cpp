// Collecting a CTAP's record: the CTAP, its return record, contexts and tuples, and its calculators, each built and
// calculated once in the order in which later ones read earlier ones and share the report flags.
#include "bustaxperiod/AccountPeriod.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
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
#include "recordstore/kqerror.h"
#include "tagged/dimensional/GroupReliefData.h"
#include "tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

constexpr const char* kSource = "CollectCTAPDataNonDimensional.cpp";

// Runs Calculate before handing back the same pointer, so a slot is assigned only a finished
// calculator. Ownership stays with the caller, which stores the pointer in the record for
// ReleaseCTAPReportDataNonDimensional to delete.
template <class Calculator>
Calculator* Calculated(Calculator* calculator) {
    calculator->Calculate();
    return calculator;
}

}  // namespace

// Returns true only once the record is filled. The three refusals (no such CTAP, a non-trading one
// while those are suppressed, no return record) come before CTAPData is touched, so they add no
// entry to it and leave an entry collected earlier as it was.
bool CCorpTaxReportContextNonDimensional::CollectCTAPData(CTAPNo ctapNo) {
    CCTAP* ctap = FindCTAP(ctapNo);
    if (ctap == nullptr) return false;
    if (OptionsModel.getSuppressNonTradingCTAPReports() && !ctap->GetIsTrading()) return false;
    // Two numberings are in use: the return record and g_ComputeCTAPCode go by this code, while
    // CTAPData is keyed by the CTAP number itself.
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo));
    CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    if (returnRecord == nullptr) {
        // The calculators read the return record throughout: a CTAP without one is not reported.
        _exgen_error(0, ("The tagged computation leaves out CTAP " + std::to_string(static_cast<int>(ctapNo)) +
                         ": it has no return record")
                            .c_str(),
                     0, kSource, __LINE__);
        return false;
    }

    // Both globals are dealt with before the calculators are built; the one for deficits on
    // non-trade loans is given the address of g_CurrentCTAPData.
    g_ComputeCTAPCode = code;
    if (const ctap_datastruct* result = ctap->GetCTAXResult(); result != nullptr) g_CurrentCTAPData = *result;

    CTAPReportDataNonDimensional& data = CTAPData[static_cast<std::int32_t>(ctapNo)];
    // Collecting the same CTAP again would otherwise overwrite the owned pointers and leak the
    // earlier calculators and maps.
    ReleaseCTAPReportDataNonDimensional(data);
    // CreateTradeContexts and BuildCalculators read the CTAP from the record, and the latter its
    // return record too, so both are stored first.
    data.ctap = ctap;
    data.returnRecord = returnRecord;
    // Some calculators share these flags through a pointer, so what an earlier CTAP left in them
    // must be wiped before this one's calculators run.
    ReportFlags.Clear();
    CreateTradeContexts(data, ctapNo);

    // A list read afresh for the calculators, passed on by non-const reference; the member Trades
    // is left alone.
    std::vector<Trade> trades = Trade::ReadTrades(ClientRecord.client_ref);
    const counted_ptr<CAboveTheLine> aboveTheLine = busobjects::GetAboveTheLine(
        ClientRecord.client_ref, ClientRecord.period_id, static_cast<int>(ctapNo), 0);
    BuildCalculators(data, trades);
    // The slot is a plain pointer, so the counted pointer is copied to the heap; that copy holds
    // its own reference until the release.
    data.aboveTheLine = new counted_ptr<CAboveTheLine>(aboveTheLine);

    data.groupRelief = new GroupReliefMap();
    for (std::uint32_t kind = 1; kind <= 4; ++kind) {
        // The record enters the map before Load runs, so one that fails to load still has an entry
        // for its kind and is freed with the map.
        auto* record = new GroupReliefData(&ClientRecord, ctap);
        (*data.groupRelief)[kind] = record;
        if (!record->Load(kind))
            _exgen_error(0, ("The group relief of CTAP " + std::to_string(static_cast<int>(ctapNo)) +
                             " could not be read; it is reported as none")
                                .c_str(),
                         0, kSource, __LINE__);
    }
    return true;
}

// The calculators of slots 7 to 35 in the order they read each other (the trade profit before the charges, the land
// and buildings income before the property losses) and share the report flags. The capital allowances schedule
// (slot 15) and the warnings (slot 34) are not part of this version and stay null.
void CCorpTaxReportContextNonDimensional::BuildCalculators(CTAPReportDataNonDimensional& data,
                                                           std::vector<Trade>& trades) {
    G_CURRENCY* record = &ClientRecord;
    CCTAP* ctap = data.ctap;
    // CollectCTAPData has already turned away a CTAP with no return record, so ret is not null
    // here.
    CT600Struct* ret = data.returnRecord;
    data.tradeProfitLoss =
        Calculated(new CorpTaxCalcTradeProfitLoss(record, ctap, ret, &AccountsExpenses, &trades, &TradeAllocations));
    data.profitGain = Calculated(new CorpTaxCalcProfitGain(record, ctap, ret));
    data.investmentIncome = Calculated(new CorpTaxCalcInvestmentIncome(record, ctap, ret));
    data.overseasIncome = Calculated(new CorpTaxCalcOverseasIncome(record, ctap, ret));
    data.otherIncome = Calculated(new CorpTaxCalcOtherIncome(record, ctap, ret));
    data.unfrankedIncome = Calculated(new CorpTaxCalcUnfrankedIncome(record, ctap, ret));
    data.intraGroupIncome = Calculated(new CorpTaxCalcIntraGroupIncome(ret));
    data.landBuildingsIncome =
        Calculated(new CorpTaxCalcLandBuildingsIncome(record, ctap, ret, &TradeAllocations, &trades));
    // Takes the income calculator itself, so the line above must have stored it; moved further up,
    // this one would be handed a null.
    data.propertyLosses = Calculated(new CorpTaxCalcPropertyLosses(record, ctap, ret, data.landBuildingsIncome));
    data.chargeableGains = Calculated(new CorpTaxCalcChargeableGains(record, ctap, ret));
    data.summaryReliefs = Calculated(new CorpTaxCalcSummaryReliefs(ctap, ret));
    data.deductions = Calculated(new CorpTaxCalcDeductions(ctap, ret));
    // ReportFlags is shared by this calculator, the trading loss relief and the notes, so a flag
    // set by one can be seen by those built after it.
    data.deductionsAndReliefs = Calculated(new CorpTaxCalcDeductionsAndReliefs(record, ctap, ret, &ReportFlags));
    data.annualProfitsGains = Calculated(new AnnualProfitsGainsData(record, ctap, ret));
    data.tradingLossRelief = Calculated(new CorpTaxCalcTradingLossRelief(ctap, ret, &ReportFlags));
    // Is handed the trade profit calculator stored at the top of this list.
    data.chargesPaid = Calculated(new CorpTaxCalcChargesPaid(record, ctap, ret, &trades, data.tradeProfitLoss));
    data.financialYears = Calculated(new CorpTaxCalcFinancialYears(ctap, ret));
    data.associatedCompanies = Calculated(new CorpTaxCalcAssociatedCompanies(ctap));
    data.corporationTax = Calculated(new CorpTaxCalcCorporationTax(record, ctap, ret));
    data.notes = Calculated(new CorpTaxCalcNotes(record, ctap, ret, &ReportFlags));
    data.advanceCorporationTax = Calculated(new CorpTaxCalcAdvanceCorporationTax(record, ctap, ret));
    data.tradingLosses = Calculated(new CorpTaxCalcTradingLosses(record, ctap, ret, &trades));
    data.managementExpenses = Calculated(new CorpTaxCalcManagementExpenses(record, ctap, ret));
    data.intangibleFixedAssets = Calculated(new CorpTaxCalcIntangibleFixedAssets(record, ctap, ret));
    data.deficitsNonTradeLoans = Calculated(new CorpTaxCalcDeficitsNonTradeLoans(record, ctap, ret, &g_CurrentCTAPData));
    data.leasedExpensiveCars = Calculated(new CorpTaxCalcLeasedExpensiveCars(record, ctap, ret));
    data.directorsRemuneration = Calculated(new CorpTaxCalcDirectorsRemuneration(record, ctap, ret));
}
