// The suite's screens for a company that carries on several trades: the list of its trades (Edit > Multiple Trades
// > Trade Maintenance) and the allocation of the accounts' totals among them (Edit > Multiple Trades > allocation).
// Both keep what the person confirms in the business objects' files (botrades.kql, botralloc.kql); Cancel keeps
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

class CTradeMaintenance {
public:
    static constexpr int kDialogId = 40512;
    static constexpr long kTrade = 101, kTradeId = 102, kName = 103, kStart = 104, kEnd = 105;
    // The trade list of the client: choose a trade (or "New trade"), key its name and its dates; an end date ends
    // the trade. True when the person confirmed and every trade was stored; false when cancelled or a store was
    // refused (reported by the record store).
    static bool MaintainTrades(const PMCO_INT_REF& client);
};

// An account of the period's profit and loss account as the allocation shows it, or, with a CTAP end, the UITF40
// adjustment of that CTAP, shared among the trades as an account is.
struct TradeAllocationAccount {
    std::uint32_t account = 0;
    std::uint32_t sub_account = 0;
    std::string description;
    double total = 0;          // the period's total, credits positive; the CTAP's adjustment
    long uitf40_ctap_end = 0;  // non-zero: the UITF40 adjustment of the CTAP ending that day
};

class CTradeAllocationForm {
public:
    static constexpr int kDialogId = 40511;
    static constexpr long kAccount = 101, kTotal = 102, kUnallocated = 103, kEveryAccount = 104;
    static constexpr long kFirstTrade = 110;  // the per-cent field of the n-th trade is kFirstTrade + n
    // The share of each account's total that belongs to each trade, keyed in per cent (at most 100 in all), kept
    // as the part of the total under the posting entry. "Apply to every account" gives every account the shares
    // keyed for the account shown. A CTAP's UITF40 adjustment is kept as each trade's part of it
    // (botruitf.kql). True when the person confirmed and every allocation was stored.
    static bool AllocateBalanceToTrades(const PMCO_INT_REF& client, std::uint32_t postingEntry, long periodStart,
                                        long periodEnd, const std::vector<TradeAllocationAccount>& accounts);
};
