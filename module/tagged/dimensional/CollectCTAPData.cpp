// Collecting a CTAP's report data: the CTAP, its return record and its calculators, built in the order in which
// later ones read earlier ones.
#include "bustaxperiod/AccountPeriod.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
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
#include "tagged/dimensional/CorpTaxReportContext.h"

namespace {

// Runs the calculation and hands the same pointer back, so that creating, calculating and storing
// fit in one expression. The slot is assigned after Calculate returns, so it is still unset while
// its own calculator runs.
template <class Calculator>
Calculator* Calculated(Calculator* calculator) {
    calculator->Calculate();
    return calculator;
}

}  // namespace

// Slots 3 to 9 and 18, 20 to 24 and 30: the income calculators, then the losses, deductions and notes, in the order
// later ones read earlier ones (the deductions and reliefs before the trading loss relief, both before the notes,
// as they share the CTAP's display flags).
void CCorpTaxReportContext::CollectIncomeAndLossesCalculators(CTAPReportData& data, CCTAP* ctap) {
    // The calculators get the address of the context's own copy of the client record, not of the
    // caller's record.
    G_CURRENCY* client = &ClientRecordCopy;
    // CollectCTAPData must have set returnRecord before this call, as nearly every calculator
    // below is built on it.
    CT600Struct* ret = data.returnRecord;
    data.profitGain = Calculated(new CorpTaxCalcProfitGain(client, ctap, ret));
    data.investmentIncome = Calculated(new CorpTaxCalcInvestmentIncome(client, ctap, ret));
    data.overseasIncome = Calculated(new CorpTaxCalcOverseasIncome(client, ctap, ret));
    data.otherIncome = Calculated(new CorpTaxCalcOtherIncome(client, ctap, ret));
    data.unfrankedIncome = Calculated(new CorpTaxCalcUnfrankedIncome(client, ctap, ret));
    data.intraGroupIncome = Calculated(new CorpTaxCalcIntraGroupIncome(ret));
    // Uses the context's Trades and TradeAllocations, which LoadEntityDetails loaded when the
    // context was constructed.
    data.landBuildingsIncome =
        Calculated(new CorpTaxCalcLandBuildingsIncome(client, ctap, ret, &TradeAllocations, &Trades));
    // Takes the land and buildings calculator as input, so that one must already be calculated and
    // stored in its slot.
    data.propertyLosses = Calculated(new CorpTaxCalcPropertyLosses(client, ctap, ret, data.landBuildingsIncome));
    data.summaryReliefs = Calculated(new CorpTaxCalcSummaryReliefs(ctap, ret));
    data.deductions = Calculated(new CorpTaxCalcDeductions(ctap, ret));
    // WarningFlags is handed to this calculator, then to the trading loss relief and the notes,
    // and is not cleared in between. What one of them sets is still there for the next.
    data.deductionsAndReliefs = Calculated(new CorpTaxCalcDeductionsAndReliefs(client, ctap, ret, &WarningFlags));
    data.annualProfitsGains = Calculated(new AnnualProfitsGainsData(client, ctap, ret));
    data.tradingLossRelief = Calculated(new CorpTaxCalcTradingLossRelief(ctap, ret, &WarningFlags));
    data.notes = Calculated(new CorpTaxCalcNotes(client, ctap, ret, &WarningFlags));
}

// Slots 13, 15, 14, 16 and 17, after the trading losses.
void CCorpTaxReportContext::CollectScheduleCalculators(CTAPReportData& data, CCTAP* ctap) {
    G_CURRENCY* client = &ClientRecordCopy;
    CT600Struct* ret = data.returnRecord;
    data.managementExpenses = Calculated(new CorpTaxCalcManagementExpenses(client, ctap, ret));
    data.intangibleFixedAssets = Calculated(new CorpTaxCalcIntangibleFixedAssets(client, ctap, ret));
    // Gets the address of the global copy of the CTAP's result, which CollectCTAPData refreshes
    // before any calculator is built.
    data.deficitsNonTradeLoans =
        Calculated(new CorpTaxCalcDeficitsNonTradeLoans(client, ctap, ret, &g_CurrentCTAPData));
    data.leasedExpensiveCars = Calculated(new CorpTaxCalcLeasedExpensiveCars(client, ctap, ret));
    data.directorsRemuneration = Calculated(new CorpTaxCalcDirectorsRemuneration(client, ctap, ret));
}

// Returns false when there is no accounting period, no such CTAP, or a non-trading CTAP that the
// options suppress. These tests come before any global or map entry is touched, so a refused CTAP
// leaves earlier data as it was. Returns true once the slots are filled.
bool CCorpTaxReportContext::CollectCTAPData(const CCTAPEnumerationSupport& ctapNo) {
    CAccountPeriod* period = ClientRecordCopy.account_period;
    if (period == nullptr) return false;
    CCTAP* ctap = period->GetCTAPCollection()->Get(ctapNo.enumVal());
    if (ctap == nullptr) return false;
    if (OptionsModel.getSuppressNonTradingCTAPReports() && !ctap->GetIsTrading()) return false;

    // Two numberings are in use: this global holds the converted code, while CTAPDataMap is keyed
    // by the plain enum value. The code is set first because the return record is looked up with
    // it below.
    g_ComputeCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo.enumVal()));
    if (const ctap_datastruct* result = ctap->GetCTAXResult(); result != nullptr) g_CurrentCTAPData = *result;

    // Creates an empty entry the first time a CTAP is collected. On a later collection it finds
    // the old entry, whose calculators the release frees before the slots are overwritten.
    CTAPReportData& data = CTAPDataMap[static_cast<std::int32_t>(ctapNo.enumVal())];
    ReleaseCTAPReportData(data);
    data.ctap = ctap;
    data.returnRecord = GetCT600StructForCTAP(g_ComputeCTAPCode);
    // Cleared once per CTAP, before the calculators that share the flags run, so that nothing
    // carries over from the CTAP collected before.
    WarningFlags.Clear();

    std::vector<Trade> trades = Trade::ReadTrades(ClientRecordCopy.client_ref);
    counted_ptr<CAboveTheLine> aboveTheLine = busobjects::GetAboveTheLine(
        ClientRecordCopy.client_ref, ClientRecordCopy.period_id, static_cast<int>(ctapNo.enumVal()), 0);

    // Slots 2, 3 to 9, 18 to 28, 10, 29, 30, 12, 11, 13, 15, 14, 16, 17 in that order; those of this version:
    data.tradeProfitLoss = new CorpTaxCalcTradeProfitLoss(&ClientRecordCopy, ctap, data.returnRecord, &AccountsExpenses,
                                                          &trades, &TradeAllocations);
    data.tradeProfitLoss->Calculate();
    CollectIncomeAndLossesCalculators(data, ctap);
    data.chargeableGains = new CorpTaxCalcChargeableGains(&ClientRecordCopy, ctap, data.returnRecord);
    data.chargeableGains->Calculate();
    // Built with the trade profit and loss calculator, so it has to come after that one's
    // Calculate.
    data.chargesPaid = new CorpTaxCalcChargesPaid(&ClientRecordCopy, ctap, data.returnRecord, &trades,
                                                  data.tradeProfitLoss);
    data.chargesPaid->Calculate();
    data.financialYears = new CorpTaxCalcFinancialYears(ctap, data.returnRecord);
    data.financialYears->Calculate();
    data.associatedCompanies = new CorpTaxCalcAssociatedCompanies(ctap);
    data.associatedCompanies->Calculate();
    data.corporationTax = new CorpTaxCalcCorporationTax(&ClientRecordCopy, ctap, data.returnRecord);
    data.corporationTax->Calculate();
    data.advanceCorporationTax = new CorpTaxCalcAdvanceCorporationTax(&ClientRecordCopy, ctap, data.returnRecord);
    data.advanceCorporationTax->Calculate();
    data.tradingLosses = new CorpTaxCalcTradingLosses(&ClientRecordCopy, ctap, data.returnRecord, &trades);
    data.tradingLosses->Calculate();
    CollectScheduleCalculators(data, ctap);

    // Copies the counted_ptr to the heap, so the slot keeps its own reference after the local one
    // goes. The slot is non-null even if the counted_ptr inside is empty, so a reader has to test
    // the inner pointer as well.
    data.aboveTheLine = new counted_ptr<CAboveTheLine>(aboveTheLine);
    return true;
}
