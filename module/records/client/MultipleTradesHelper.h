#pragma once
// Questions about a client's trades that several parts of the module ask.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sharedtypes/recordkeys.h"

struct G_CURRENCY;

class MultipleTradesHelper {
public:
    // True when the client carries on more than one trade.
    static bool DoesClientHaveMultipleTrades(const PMCO_INT_REF& client);

    // For a client with several trades, the figures of its loaded period that are not shared out among its trades
    // in whole, one line each: a profit-and-loss account whose total the allocations do not cover (none of it, or
    // only a part), a posting of a trade's category tied to no trade whose account is not allocated, and a CTAP's
    // UITF40 adjustment not shared out in whole. Until they are, the computation gives a figure with no share to the
    // first trade and shares a part-allocated account as its allocated part. Empty for a client with one trade or
    // none, and when every figure is allocated. `heading` puts the warning's heading line first.
    static std::string GetMTUnallocatedDataWarnings(const G_CURRENCY* client, bool heading);

    // Shows the person the figures GetMTUnallocatedDataWarnings names, in a box, when there are any; `fromReport`
    // says that a report goes on afterwards. Nothing is shown for a client whose figures are all allocated.
    static void ShowMTUnallocatedDataWarning(const G_CURRENCY* client, bool fromReport);

    // The UITF40 adjustment the spread gives each CTAP of the client's loaded period: (CTAP end, adjustment), in
    // CTAP order.
    static std::vector<std::pair<long, double>> GetUITF40AdjustmentAmounts(const G_CURRENCY* client);

    // The trade that figures naming none (an asset of the register, pools brought forward) belong to in a company
    // with several trades: its first trade. 0 for a company with one trade or none.
    static std::uint32_t GetFirstTradeId(const PMCO_INT_REF& client);

    // The trade an asset of the register belongs to: the trade it names, else the company's first trade when it
    // has several (GetFirstTradeId), so that no asset's allowances are left out of every trade.
    static std::uint32_t GetAssetTrade(const PMCO_INT_REF& client, std::uint32_t named) {
        return named != 0 ? named : GetFirstTradeId(client);
    }

    // The name of the client's trade; empty when it has none of that id.
    static std::string GetMultipleTradeName(const PMCO_INT_REF& client, long tradeId);

    // True when the client's trade of that id has ceased on or before `date` (a day number): its end date is given
    // and not after it. False for trade 0 and for a trade the client does not have.
    static bool TradeCeasedBy(const PMCO_INT_REF& client, long tradeId, long date);
};
