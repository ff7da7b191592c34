/*
 * Answers questions about a client's trades and lists the figures of the loaded period that are
 * not fully shared out among them. The warning text is gathered from four sources in turn: the
 * account totals, the postings, the CTAPs' UITF40 adjustments and the register's assets, with one
 * line for each figure left over. The account totals come from the shared totals block, not from
 * the G_CURRENCY passed in, so both must belong to the same client. ShowMTUnallocatedDataWarning
 * puts the same text in a message box and shows nothing when it is empty.
 */
#include "records/client/MultipleTradesHelper.h"

#include <cmath>
#include <utility>
#include <vector>

#include "busobjects/Assets.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/MultipleTradeUITF40Allocation.h"
#include "busobjects/UITF40Adjustment.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/UITF40Spread.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "bustaxaccounts/AccountTotals.h"
#include "forms/format.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "records/client/PostingMasterCTAX.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;
using Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation;

namespace {

// Half a penny: a smaller amount or difference counts as nil, so the rounding residue of doubles
// raises no warning.
constexpr double kPenny = 0.005;

// The allocated part of an account (or of one sub-account of it), by size: allocations of an expense may be keyed
// as positive amounts.
double AllocatedOf(const std::vector<CMultipleTradeAllocation>& allocations, const BT_ORBA_ACCOUNT& key,
                   bool bySubAccount) {
    double sum = 0;
    for (const CMultipleTradeAllocation& a : allocations) {
        if (a.GetAccountNumber() != key.account) continue;
        // Without bySubAccount, the allocations to every sub-account of the account are added
        // together.
        if (bySubAccount && a.GetSubAccountNumber() != key.sub_account) continue;
        sum += a.GetAmount();
    }
    // The sign is dropped after summing, so allocations of opposite sign still offset each other:
    // 100 and -30 give 70, not 130.
    return std::fabs(sum);
}

std::string AccountName(const BT_ORBA_ACCOUNT& key) {
    std::string text = "Account " + std::to_string(key.account);
    // Sub-account 0 stands for the account itself and is not shown; account 400 with sub-account 2
    // reads "Account 400/2".
    if (key.sub_account != 0) text += "/" + std::to_string(key.sub_account);
    const std::string description = AccountDescriptionHelper().GetAccountDescriptionString(&key);
    if (!description.empty()) text += " " + description;
    return text;
}

}  // namespace

bool MultipleTradesHelper::DoesClientHaveMultipleTrades(const PMCO_INT_REF& client) {
    return CMultipleTrade::HasMultipleTrades(client);
}

std::uint32_t MultipleTradesHelper::GetFirstTradeId(const PMCO_INT_REF& client) {
    // Asked of every asset: a company with one trade reads no list.
    if (!CMultipleTrade::HasMultipleTrades(client)) return 0;
    const std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(client);
    // The first trade is the front of the list in the order ReadTrades returns it. A list of fewer
    // than two gives 0, which callers take as no first trade.
    return trades.size() > 1 ? static_cast<std::uint32_t>(trades.front().GetMultipleTradeId()) : 0;
}

std::string MultipleTradesHelper::GetMultipleTradeName(const PMCO_INT_REF& client, long tradeId) {
    CMultipleTrade trade;
    return CMultipleTrade::FindTrade(client, tradeId, &trade) ? trade.GetName() : std::string();
}

bool MultipleTradesHelper::TradeCeasedBy(const PMCO_INT_REF& client, long tradeId, long date) {
    if (tradeId == 0) return false;
    CMultipleTrade trade;
    if (!CMultipleTrade::FindTrade(client, tradeId, &trade)) return false;
    // An end date of 0 is a trade still running; without that test it would count as ceased by any
    // later date. The end day itself counts as ceased: a trade ending on day 100 has ceased by 100
    // but not by 99.
    return trade.GetEndDate() != 0 && trade.GetEndDate() <= date;
}

// The UITF40 adjustment the spread gives each CTAP of the loaded period: (CTAP end, adjustment).
std::vector<std::pair<long, double>> MultipleTradesHelper::GetUITF40AdjustmentAmounts(const G_CURRENCY* client) {
    std::vector<std::pair<long, double>> out;
    if (client == nullptr) return out;
    CAccountPeriod* period = client->account_period;
    if (period == nullptr) return out;
    CUITF40AdjustmentCTax uitf40(client->client_ref, 0.0);
    uitf40.SetReference(client->client_ref);
    // The order matters: the spread runs first, then Populate and Compute, and only after them are
    // the adjustments read for each CTAP.
    UITF40AdjustmentHelper(uitf40).SpreadUITF40Adjustment();
    uitf40.Populate();
    uitf40.Compute();
    CCTAPCollection* ctaps = period->GetCTAPCollection();
    for (int n = 1; ctaps != nullptr && n <= ctaps->GetNumberOfCTAPs(); ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        // GetCTAP looks up by the dvar1350 code, not by the CTAP's number in the collection, so
        // the number is converted first.
        const std::int32_t code = CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n));
        const CUITF40AdjustmentCTAP* c = uitf40.GetCTAP(static_cast<std::int32_t>(client->period_id), code);
        // A CTAP without an entry in the spread is still listed, with 0, so its end date is not
        // lost from the result.
        out.emplace_back(ctap->GetEndDate(), c != nullptr ? c->GetAdjustment() : 0.0);
    }
    return out;
}

std::string MultipleTradesHelper::GetMTUnallocatedDataWarnings(const G_CURRENCY* client, bool heading) {
    if (client == nullptr || client->client_no == 0 || !CMultipleTrade::HasMultipleTrades(client->client_ref))
        return {};
    const std::vector<CMultipleTradeAllocation> allocations =
        CMultipleTradeAllocation::ReadTradeAllocationList(client->client_ref, client->posting_entry_no);
    std::vector<std::string> lines;
    // The accounts of the profit and loss account: the totals the trades share.
    const int count = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < count; ++i) {
        BT_ORBA_ACCOUNT key{};
        double amount = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(i, &key, &amount, &flags)) break;
        // A total with sub-account 0 is set against the allocations of the whole account; a total
        // with a sub-account only against its own.
        const double allocated = AllocatedOf(allocations, key, key.sub_account != 0);
        if (std::fabs(amount) < kPenny) continue;
        // Sizes are compared, since an expense and its allocation may differ in sign: a total of
        // -500 with 500 allocated leaves 0 and gives no line. A total of 500 with 200 allocated
        // leaves 300 and is reported, and so is one allocated beyond its size, where the
        // difference is negative.
        const double left = std::fabs(amount) - allocated;
        if (std::fabs(left) < kPenny) continue;
        if (allocated < kPenny)
            lines.push_back(AccountName(key) + ": " + fp::FormatMoney(amount) + " is not allocated to a trade");
        else
            lines.push_back(AccountName(key) + ": " + fp::FormatMoney(allocated) + " of " + fp::FormatMoney(std::fabs(amount)) +
                            " is allocated to the trades");
    }
    // Postings of the categories that belong to a trade, tied to none and on no allocated account.
    if (client->posting_master != nullptr)
        for (std::int32_t type : {2, 3, 4, 10, 16})
            for (const POSTING& p : client->posting_master->GetPostingsForType(type)) {
                if (p.trade_no != 0 || std::fabs(p.amount) < kPenny) continue;
                // An allocation on the posting's account, under whichever sub-account, is taken to
                // cover the posting, so it is not listed singly. A posting with no account cannot
                // be covered this way and is listed.
                if (p.account.account != 0 && AllocatedOf(allocations, p.account, false) > kPenny) continue;
                std::string text = "Posting \"" + std::string(p.description) + "\"";
                if (p.account.account != 0) text += " (account " + std::to_string(p.account.account) + ")";
                lines.push_back(text + ": " + fp::FormatMoney(p.amount) + " is not allocated to a trade");
            }
    // The CTAPs' UITF40 adjustments, which go to no trade until they are shared out.
    for (const auto& [ctapEnd, adjustment] : GetUITF40AdjustmentAmounts(client)) {
        if (adjustment < kPenny) continue;
        double allocated = 0;
        for (const CMultipleTradeUITF40Allocation& a :
             CMultipleTradeUITF40Allocation::ReadTradeUITF40AllocationList(client->client_ref, ctapEnd))
            allocated += a.GetAmount();
        // Allocations are matched by the CTAP's end date. An adjustment of 1,000 with 400
        // allocated gives a line, one with 1,000 allocated gives none.
        if (std::fabs(adjustment - allocated) < kPenny) continue;
        lines.push_back("UITF40 adjustment of the CTAP to " + fp::FormatDate(ctapEnd) + ": " +
                        fp::FormatMoney(allocated) + " of " + fp::FormatMoney(adjustment) +
                        " is allocated to the trades");
    }
    // The assets of the register naming no trade, whose allowances the first trade takes.
    if (const std::uint32_t first = GetFirstTradeId(client->client_ref); first != 0) {
        const counted_ptr<CAssetCollection> assets =
            busobjects::GetAssetCollection(client->client_ref, client->chart_code, client->period_start.GetDay(),
                                           client->period_end.GetDay(), false);
        const std::string trade = GetMultipleTradeName(client->client_ref, static_cast<long>(first));
        // A null collection ends the loop at once and adds no lines.
        for (int i = 0; assets != nullptr && i < assets->GetNumberOfAssets(); ++i) {
            const counted_ptr<CAsset> asset = assets->GetAsset(i);
            if (asset == nullptr || asset->GetMultipleTradeID() != 0) continue;
            lines.push_back("Asset " + std::to_string(asset->GetGroup()) + "/" + std::to_string(asset->GetAssetNo()) +
                            " " + asset->GetDesc1() + ": belongs to no trade (the first trade, " + trade +
                            ", takes its allowances)");
        }
    }
    // Tested before the heading is added, so a period with nothing left over gives an empty string
    // even when a heading is asked for; ShowMTUnallocatedDataWarning relies on this to stay
    // silent.
    if (lines.empty()) return {};
    std::string text;
    if (heading)
        text = "Figures of this period are not allocated among the trades in whole; until they are, the computation "
               "gives a figure with no share to the first trade and shares the rest of a part-allocated account as "
               "its allocated part is shared:\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

void MultipleTradesHelper::ShowMTUnallocatedDataWarning(const G_CURRENCY* client, bool fromReport) {
    const std::string text = GetMTUnallocatedDataWarnings(client, true);
    if (text.empty()) return;
    wp_messagebox("Multiple Trades",
                  ("^a" + text + "\nUse Edit | Multiple Trades | Vazivudi Rur Allocation to allocate them." +
                   (fromReport ? "\nThe report shows the figures as they are now." : ""))
                      .c_str());
}
