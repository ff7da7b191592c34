// Collecting a CTAP's report data: the CTAP, its return record and its calculators, built in the order in which
// later ones read earlier ones.
#include "bustaxperiod/AccountPeriod.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation_report/calculators/CorpTaxCalcChargesPaid.h"
#include "computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "computation_report/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "tagged/dimensional/CorpTaxReportContext.h"

bool CCorpTaxReportContext::CollectCTAPData(const CCTAPEnumerationSupport& ctapNo) {
    CAccountPeriod* period = ClientRecordCopy.account_period;
    if (period == nullptr) return false;
    CCTAP* ctap = period->GetCTAPCollection()->Get(ctapNo.enumVal());
    if (ctap == nullptr) return false;
    if (OptionsModel.getSuppressNonTradingCTAPReports() && !ctap->GetIsTrading()) return false;

    g_ComputeCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo.enumVal()));
    if (const ctap_datastruct* result = ctap->GetCTAXResult(); result != nullptr) g_CurrentCTAPData = *result;

    CTAPReportData& data = CTAPDataMap[static_cast<std::int32_t>(ctapNo.enumVal())];
    ReleaseCTAPReportData(data);
    data.ctap = ctap;
    data.returnRecord = GetCT600StructForCTAP(g_ComputeCTAPCode);
    WarningFlags.Clear();

    std::vector<Trade> trades = Trade::ReadTrades(ClientRecordCopy.client_ref);
    counted_ptr<CAboveTheLine> aboveTheLine = busobjects::GetAboveTheLine(
        ClientRecordCopy.client_ref, ClientRecordCopy.period_id, static_cast<int>(ctapNo.enumVal()), 0);

    // Slots 2, 3 to 9, 18 to 28, 10, 29, 30, 12, 11, 13, 15, 14, 16, 17 in that order; those of this version:
    data.tradeProfitLoss = new CorpTaxCalcTradeProfitLoss(&ClientRecordCopy, ctap, data.returnRecord, &AccountsExpenses,
                                                          &trades, &TradeAllocations);
    data.tradeProfitLoss->Calculate();
    data.chargeableGains = new CorpTaxCalcChargeableGains(&ClientRecordCopy, ctap, data.returnRecord);
    data.chargeableGains->Calculate();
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

    data.aboveTheLine = new counted_ptr<CAboveTheLine>(aboveTheLine);
    return true;
}
