// Before a driver run recomputes a multiple-trade client, each trade's result for each CTAP, its losses arising
// and the company's total are refreshed in the trading-losses objects from the trade calculators.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "computation/CompDriver.h"
#include "computation/calculators/AccountsExpenseTotalsSource.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "taxdata/TaxBusinessObjectBroker.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

bool CTaxCompDriver::PreComputeMultipleTrades(bool preCompute) {
    if (!preCompute) return true;
    G_CURRENCY& client = g_CTaxCurrency;
    const std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(client.client_ref);
    const std::vector<CMultipleTradeAllocation> allocations =
        CMultipleTradeAllocation::ReadTradeAllocationList(client.client_ref, client.posting_entry_no);
    if (client.account_period == nullptr) return true;
    bool saved = true;

    AccountsExpenseTotalsSource source(client.client_ref, client.client_no, client.posting_entry_no,
                                       &g_AutoDisallowedList);
    CCTAPCollection* ctaps = client.account_period->GetCTAPCollection();
    const int count = ctaps->GetNumberOfCTAPs();
    CT600Struct* record = client.ct600;
    for (int n = 1; n <= count; ++n) {
        CT600Struct* returnRecord = record;
        if (record != nullptr) record = record->next;
        CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (returnRecord == nullptr || ctap == nullptr) continue;

        CorpTaxCalcTradeProfitLoss profitLoss(&client, ctap, returnRecord, &source, &trades, &allocations);
        CorpTaxCalcChargesPaid charges(&client, ctap, returnRecord, &trades, &profitLoss);
        profitLoss.Calculate();
        charges.Calculate();

        const long start = ctap->GetStartDate();
        const long end = ctap->GetEndDate();
        double total = 0;
        for (const CMultipleTrade& trade : trades) {
            const bool overlaps = trade.GetStartDate() <= end && (trade.GetEndDate() == 0 || trade.GetEndDate() >= start);
            if (!overlaps) continue;
            const auto id = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
            TradeProfitLossFigures* figures = profitLoss.FindTradeFigures(id);
            // The trade's result before its losses brought forward: the losses step sets those against it, each
            // trade's against its own profit, so a result already after them would take them twice (and a second
            // run would take them from what the first left).
            const double figure = figures != nullptr ? BTSHFunctions::round(figures->adjusted_result) : 0;
            CCorpTradingLosses losses(client.client_ref, client.period_id, n, trade.GetMultipleTradeId());
            losses.SetTradingProfitLoss(figure);
            losses.SetLossesArisingInTheCTAP(std::max(0.0, -figure - losses.GetLessUtilisedAgainstOtherMultipleTradesIncome()));
            // A refused save is reported by the record store; the company total still counts the trade.
            if (!losses.Save()) saved = false;
            total += figure;
            if (figures != nullptr) profitLoss.SetTradeLossFigures(*figures, -charges.GetTradeCharges(id));
        }
        CCorpTradingLosses company(client.client_ref, client.period_id, n, 0);
        company.SetTradingProfitLoss(total);
        if (!company.Save()) saved = false;
    }
    return saved;
}
