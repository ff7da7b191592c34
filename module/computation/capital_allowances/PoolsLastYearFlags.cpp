/*
 * Decides in which CTAP the pools are closed and writes that as last_yr into the pool blocks of
 * the result records. Update settles the case of the whole business first and turns to
 * UpdateForTrade only when neither the cessation date nor keep decides. UpdateForTrade works on
 * the globals g_CTaxCurrency and g_PeriodData, so the client concerned must be loaded there before
 * a call.
 */
#include "computation/capital_allowances/PoolsLastYearFlags.h"

#include "bustax/ctaxlog.h"
#include "bustax/writeaccess.h"
#include "busobjects/MultipleTrade.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

void PoolsLastYearFlags::SetFlags(ctap_datastruct* result, std::uint8_t value) {
    if (result == nullptr) return;
    // A CTAP may lack some of the three pools; a missing block is passed over and the others are
    // still set.
    for (ap_data* pool : {result->general_pool, result->motor_pool, result->special_pool})
        if (pool != nullptr) pool->last_yr = value;
}

void PoolsLastYearFlags::Update(CCTAPCollection* collection, bool keep, std::int32_t cessationDate,
                                std::int32_t trade) {
    if (collection == nullptr) return;
    CCTAP* last = collection->GetLastTrading();
    if (last == nullptr) return;
    // Cessation and keep are tested before the trade, so either one sets the flags even when the
    // trade's own end lies elsewhere.
    if (last->GetEndDate() == cessationDate || keep)
        SetFlags(last->GetCTAXResult(), 1);
    else if (trade <= 0)
        SetFlags(last->GetCTAXResult(), 0);
    else
        UpdateForTrade(collection, trade, last->GetCTAXResult());
}

void PoolsLastYearFlags::UpdateForTrade(CCTAPCollection* collection, std::int32_t trade, ctap_datastruct* result) {
    if (collection == nullptr || !MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref))
        return;
    CMultipleTrade found;
    if (!CMultipleTrade::FindTrade(g_CTaxCurrency.client_ref, trade, &found)) return;
    const long tradeEnd = found.GetEndDate();
    for (int n = 1; n <= collection->GetNumberOfCTAPs(); ++n) {
        CCTAP* ctap = collection->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        // The trade's period record is read into the shared g_PeriodData, so its present content
        // is kept to be put back below.
        const PERIOD_DATA saved = g_PeriodData;
        BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &g_PeriodData,
                                            g_CTaxCurrency.period_id, static_cast<std::uint32_t>(trade));
        // An end date of 0 means the trade has no end. Both limits count: for a CTAP from 1
        // January to 31 December, a trade ending on 31 December ends in it.
        const bool endsHere = tradeEnd != 0 && tradeEnd >= ctap->GetStartDate() && tradeEnd <= ctap->GetEndDate();
        const std::uint8_t flag = endsHere ? 1 : 0;
        g_PeriodData.last_yr = endsHere ? 'Y' : 'N';
        SetFlags(ctap->GetCTAXResult(), flag);
        SetFlags(result, flag);
        // The flags stand in the result records; a period record the store refused has been reported by it.
        // Without write access (the pools screen shows then, storing nothing) they stand there alone.
        if (write_access() && !BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, static_cast<std::uint32_t>(trade)))
            CTaxLog::Write("the period record of trade %d could not be stored\n", static_cast<int>(trade));
        // When g_PeriodData already held this trade, the fresh record with its new last_yr stays;
        // putting the old copy back would lose the flag from memory. For another trade the earlier
        // record returns.
        if (g_PeriodData.trade_no != saved.trade_no) g_PeriodData = saved;
    }
}

void PoolsLastYearFlags::UpdateForAllTrades(G_CURRENCY* client) {
    if (client == nullptr || client->account_period == nullptr) return;
    CCTAPCollection* collection = client->account_period->GetCTAPCollection();
    // The trades come from the client passed, but UpdateForTrade looks at g_CTaxCurrency, so both
    // must be the same client. Two CTAPs and three trades make six calls, each going through both
    // CTAPs.
    const auto trades = CMultipleTrade::ReadTrades(client->client_ref);
    for (int n = 1; n <= collection->GetNumberOfCTAPs(); ++n) {
        CCTAP* ctap = collection->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        for (const CMultipleTrade& t : trades)
            UpdateForTrade(collection, static_cast<std::int32_t>(t.GetMultipleTradeId()), ctap->GetCTAXResult());
    }
}
