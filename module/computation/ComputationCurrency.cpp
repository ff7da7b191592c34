#include "computation/ComputationCurrency.h"

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "bustaxperiod/AccountPeriod.h"
#include "client/AccountPeriodSetup.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "useragent/useragent.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

constexpr std::int32_t kFirstCTAPCode = 6;

// Puts both CTAP codes back as they were when the run began, however it ends.
class CTAPCodesRestorer {
public:
    CTAPCodesRestorer() : current_(g_CurrentCTAPCode), compute_(g_ComputeCTAPCode) {}
    ~CTAPCodesRestorer() {
        g_CurrentCTAPCode = current_;
        g_ComputeCTAPCode = compute_;
    }
    CTAPCodesRestorer(const CTAPCodesRestorer&) = delete;
    CTAPCodesRestorer& operator=(const CTAPCodesRestorer&) = delete;

private:
    std::int32_t current_;
    std::int32_t compute_;
};

}  // namespace

bool EnsureComputationCurrent(int /*fromMenu*/) {
    ctap_datastruct* record = GetCTAPDataForCTAP(kFirstCTAPCode);
    ctap_datastruct* last = record;
    bool stale = record == nullptr;
    for (; record != nullptr; record = record->next) {
        last = record;
        if (record->computed == kCTAPNotComputed) {
            stale = true;
            break;
        }
    }
    if (stale) return RunComputationForAllCTAPs(&g_CTaxCurrency);
    return last->computed == kCTAPComputed;
}

bool EnsureComputationCurrentFromPage() { return EnsureComputationCurrent(0); }

bool EnsureComputationCurrentFromMenu() { return EnsureComputationCurrent(1); }

bool RunComputationForAllCTAPs(G_CURRENCY* client) {
    if (client == nullptr || client->account_period == nullptr) return false;
    g_IsFirstCTAP = 1;
    CTAPCodesRestorer restore;
    CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    const int count = ctaps->GetNumberOfCTAPs();
    for (int number = 1; number <= count; ++number) {
        CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(number));
        if (ctap == nullptr) return false;
        ctap_datastruct* result = ctap->GetCTAXResult();
        if (result == nullptr) return false;
        const auto code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(number)));
        g_CurrentCTAPCode = code;
        g_ComputeCTAPCode = code;
        CarryForwardMultipleTradeLosses(client, result);
        batch_corp_tax(client, result, false);
        g_IsFirstCTAP = 0;
        // A refused CTAP ends the run: the CTAPs after it would start from balances it never worked out, and
        // nothing of the period is gathered or written. (A client without business-tax postings leaves its records
        // as they were; callers that need every CTAP computed read each record's state.)
        if (result->computed == kCTAPRefused) return false;
    }
    GatherCTAPDataIntoPeriodData(&g_PeriodData, client);
    if (!WriteAssetCTAPDataForCurrentTrade(client)) return false;
    ua::ShowStatus("Computation complete");
    return true;
}

void CarryForwardMultipleTradeLosses(G_CURRENCY* client, ctap_datastruct* result) {
    if (client == nullptr || result == nullptr) return;
    const ctap_datastruct* previous = result->previous;
    if (previous == nullptr) return;

    result->capital_losses_bf = previous->capital_losses_cf;
    result->sch_a_losses_bf = previous->sch_a_losses_cf;
    result->act_bf = previous->act_cf;
    result->shadow_act_bf = previous->shadow_act_cf;

    const long previousStart = previous->ctap_start.GetDay();
    const long previousEnd = previous->ctap_end.GetDay();
    const int legislationType = CTaxBusinessObjectBroker::GetBusinessTaxLegislation().GetLossesLegislationType(
        static_cast<std::int32_t>(previousStart), static_cast<std::int32_t>(previousEnd));

    if (!CMultipleTrade::HasMultipleTrades(client->client_ref)) {
        result->trading_losses_bf = previous->trading_losses_cf;
        result->trading_losses_bf_pre = previous->trading_losses_cf_pre;
        result->trading_losses_bf_post = previous->trading_losses_cf_post;
        return;
    }

    result->trading_losses_bf = 0;
    result->trading_losses_bf_pre = 0;
    result->trading_losses_bf_post = 0;
    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client->client_ref, start, end)) {
        CCorpTradingLosses current(client->client_ref, client->period_id, result->row_ctap_no,
                                   trade.GetMultipleTradeId());
        CCorpTradingLosses before(client->client_ref, client->period_id, previous->row_ctap_no,
                                  trade.GetMultipleTradeId());
        if (!before.GetAmountToCarryForwardOverridden()) before.CalculateAmountToCarryForward(previousStart, previousEnd);

        const double total = before.GetAmountToCarryForward();
        double pre = 0.0, post = 0.0;
        switch (legislationType) {
            case 0:
                pre = total;
                break;
            case 1:
            case 2:
                pre = before.GetAmountToCarryForwardPre2017();
                post = before.GetAmountToCarryForwardPost2017();
                break;
            default:
                break;
        }
        current.SetBroughtForward(total);
        current.SetBroughtForwardPre2017(pre);
        current.SetBroughtForwardPost2017(post);
        current.Save();

        result->trading_losses_bf += total;
        result->trading_losses_bf_pre += pre;
        result->trading_losses_bf_post += post;
    }
}
