#include "computation/ComputationCurrency.h"

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/UpdateCT600Values.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/kqini.h"
#include "useragent/useragent.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

constexpr std::int32_t kFirstCTAPCode = 6;

bool ComputeEveryCTAP(G_CURRENCY* client);

// FNV-1a over the bytes of an object, continued from `hash`.
std::uint64_t HashBytes(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ULL;
    }
    return hash;
}

// What the computation works from, in memory: the client record, the period record, each CTAP's result record and
// each return record's own members (rows hanging from a return record change only through reads and page saves,
// which are counted by the generations).
std::uint64_t InputsFingerprint(const G_CURRENCY* client) {
    std::uint64_t hash = 14695981039346656037ULL;
    hash = HashBytes(hash, client, sizeof *client);
    hash = HashBytes(hash, &g_PeriodData, sizeof g_PeriodData);
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) hash = HashBytes(hash, r, sizeof *r);
    for (const CT600Struct* r = client->ct600; r != nullptr; r = r->next) hash = HashBytes(hash, r, sizeof *r);
    return hash;
}

// The last complete run of every CTAP and what it worked from.
struct LastFullRun {
    bool valid = false;
    const G_CURRENCY* client = nullptr;
    const ctap_datastruct* results = nullptr;
    const CT600Struct* returns = nullptr;
    std::uint32_t client_no = 0;
    std::uint32_t period_id = 0;
    std::uint64_t store_generation = 0;
    std::uint64_t ini_generation = 0;
    std::uint64_t inputs_generation = 0;
    std::uint64_t fingerprint = 0;
};
LastFullRun g_lastFullRun;

}  // namespace

bool IsEveryCTAPComputationCurrent(const G_CURRENCY* client) {
    const LastFullRun& last = g_lastFullRun;
    if (!last.valid || client == nullptr || client != last.client || client->account_period == nullptr ||
        client->ctap_data == nullptr)
        return false;
    if (client->ctap_data != last.results || client->ct600 != last.returns ||
        client->client_ref.client_no != last.client_no || client->period_id != last.period_id)
        return false;
    if (recordstore::WriteGeneration() != last.store_generation || kq::IniWriteGeneration() != last.ini_generation ||
        ComputationInputsGeneration() != last.inputs_generation)
        return false;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next)
        if (r->computed != kCTAPComputed) return false;
    return InputsFingerprint(client) == last.fingerprint;
}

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
    if (IsEveryCTAPComputationCurrent(client)) {
        // Nothing the computation reads has changed since every CTAP was last worked out: its figures stand.
        ua::ShowStatus("Computation complete");
        return true;
    }
    g_lastFullRun.valid = false;
    if (!ComputeEveryCTAP(client)) return false;
    g_lastFullRun = LastFullRun{true,
                                client,
                                client->ctap_data,
                                client->ct600,
                                client->client_ref.client_no,
                                client->period_id,
                                recordstore::WriteGeneration(),
                                kq::IniWriteGeneration(),
                                ComputationInputsGeneration(),
                                InputsFingerprint(client)};
    ua::ShowStatus("Computation complete");
    return true;
}

namespace {

bool ComputeEveryCTAP(G_CURRENCY* client) {
    g_IsFirstCTAP = 1;
    const CTAPCodesRestorer restore;  // both CTAP codes as they were when the run began, however it ends
    CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    const int count = ctaps->GetNumberOfCTAPs();
    for (int number = 1; number <= count; ++number) {
        CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(number));
        if (ctap == nullptr) return false;
        ctap_datastruct* result = ctap->GetCTAXResult();
        if (result == nullptr) return false;
        const auto code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(number)));
        // The expenditure credit the CTAP before carries forward, settled with that CTAP's tax set against it at
        // step 1, is what this CTAP brings forward: what the credit's page stored there before it was computed
        // gives way to it.
        if (number > 1) {
            const auto before = static_cast<std::int32_t>(
                CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(number - 1)));
            g_CurrentCTAPCode = before;
            g_ComputeCTAPCode = before;
            if (!SettleExpenditureCreditCarriedForward(before) || !BringExpenditureCreditIntoNextCTAP(before))
                return false;
        }
        g_CurrentCTAPCode = code;
        g_ComputeCTAPCode = code;
        // A trade's losses brought forward that could not be stored would leave the CTAP computed from figures
        // its file does not hold: the run stops there (the record store has said why).
        if (!CarryForwardMultipleTradeLosses(client, result)) return false;
        const int ran = batch_corp_tax(client, result, false);
        g_IsFirstCTAP = 0;
        // A refused CTAP, or one left not computed although the client has business-tax postings (a step could
        // not store what it worked out), ends the run: the CTAPs after it would start from balances it never
        // worked out, and nothing of the period is gathered or written. A client without business-tax postings
        // has nothing to compute: its records stand as they were, and the run goes on.
        if (result->computed == kCTAPRefused) return false;
        if (ran == 0 && CPostingsHelper::FindPostings(client)) return false;
    }
    // What each CTAP's expenditure credit carries forward is stored with the tax just worked out set against it
    // before the period is gathered as computed: a bring forward of the next period takes it from the store. A store
    // refused leaves the period not gathered, as a step's does.
    for (int number = 1; number <= count; ++number) {
        const auto code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(number)));
        g_CurrentCTAPCode = code;
        g_ComputeCTAPCode = code;
        if (!SettleExpenditureCreditCarriedForward(code)) return false;
    }
    const bool gathered = GatherCTAPDataIntoPeriodData(&g_PeriodData, client);
    return WriteAssetCTAPDataForCurrentTrade(client) && gathered;
}

}  // namespace

bool CarryForwardMultipleTradeLosses(G_CURRENCY* client, ctap_datastruct* result) {
    if (client == nullptr || result == nullptr) return true;
    const ctap_datastruct* previous = result->previous;
    if (previous == nullptr) return true;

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
        return true;
    }

    result->trading_losses_bf = 0;
    result->trading_losses_bf_pre = 0;
    result->trading_losses_bf_post = 0;
    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    bool saved = true;
    for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client->client_ref, start, end)) {
        CCorpTradingLosses current(client->client_ref, client->period_id, result->row_ctap_no,
                                   trade.GetMultipleTradeId());
        CCorpTradingLosses before(client->client_ref, client->period_id, previous->row_ctap_no,
                                  trade.GetMultipleTradeId());
        if (!before.GetAmountToCarryForwardOverridden()) before.CalculateAmountToCarryForward(previousStart, previousEnd);

        // A trade that ceased before the CTAP carries nothing into it.
        const bool ceased = trade.GetEndDate() != 0 && trade.GetEndDate() < result->ctap_start.GetDay();
        const double total = ceased ? 0.0 : before.GetAmountToCarryForward();
        double pre = 0.0, post = 0.0;
        switch (legislationType) {
            case 0:
                pre = total;
                break;
            case 1:
            case 2:
                pre = ceased ? 0.0 : before.GetAmountToCarryForwardPre2017();
                post = ceased ? 0.0 : before.GetAmountToCarryForwardPost2017();
                break;
            default:
                break;
        }
        current.SetBroughtForward(total);
        current.SetBroughtForwardPre2017(pre);
        current.SetBroughtForwardPost2017(post);
        if (!current.Save()) saved = false;

        result->trading_losses_bf += total;
        result->trading_losses_bf_pre += pre;
        result->trading_losses_bf_post += post;
    }
    return saved;
}
