/*
 * Turns ledger totals into the balances shown for timing differences. TimingDifferencesPostingFile
 * finds the posting entry of a period, and AccountTotalsOfEntry reads the totals of such an entry.
 * Totals are copied from the global acc_block into a map, so the sums at the end work on any entry
 * without touching that block. The functions reading the current entry need its block to be loaded
 * beforehand.
 */
#include "records/schedules/deferred_tax/TimingDifferenceAccounts.h"

#include <string>
#include <vector>

#include "bustax/paths.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/SessionGlobals.h"
#include "helpers/kqhelpers.h"
#include "postings/PostingFile.h"
#include "records/client/ClientRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "DeferredTax";

AccountTotals TotalsOfLoadedBlock() {
    AccountTotals totals;
    const int n = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < n; ++i) {
        BT_ORBA_ACCOUNT key{};
        double total = 0;
        if (CAccountTotalHelper::GetTotalAt(i, &key, &total, nullptr)) totals[{key.account, key.sub_account}] = total;
    }
    return totals;
}

// An account without a total counts as 0, so an account missing from last year's entry still gives
// a balance.
double TotalOf(const AccountTotals& totals, std::uint32_t account, std::uint32_t sub) {
    const auto it = totals.find({account, sub});
    return it != totals.end() ? it->second : 0.0;
}

}  // namespace

bool TimingDifferencesPostingFile::Open() {
    // Repeated calls keep the handle already open.
    if (fcb_ != nullptr) return true;
    const std::string name = PostingFileName(g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
    if (name.empty()) return false;
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return false;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kPostingRecordLength, kPostingKeyLength, folder, name.c_str(), owner, kBtModeNormal,
                kSource, __LINE__, 0) != kBsOk)
        return false;
    fcb_ = fcb;
    return true;
}

void TimingDifferencesPostingFile::Close() {
    if (fcb_ != nullptr) (void)_btclose(&fcb_, kSource, __LINE__, 1);  // a failed close is reported by the store
    fcb_ = nullptr;
}

std::uint32_t TimingDifferencesPostingFile::PostingEntryForPeriod(std::int32_t periodNumber) {
    if (fcb_ == nullptr) return 0;
    std::uint32_t found = 0;
    (void)ForEachPostingEntryRecord(fcb_, [&](const PostingEntryRecord& r) {
        // Returning true asks for the next record; false stops at the first match.
        if (static_cast<std::int32_t>(r.period_id) != periodNumber) return true;
        found = r.entry;
        return false;
    });
    return found;
}

AccountTotals CurrentAccountTotals() { return TotalsOfLoadedBlock(); }

AccountTotals AccountTotalsOfEntry(std::uint32_t entry) {
    if (g_post_fcb == nullptr)
        ORBAPostingsDataAccess::OpenPostFCB(g_CTaxCurrency.posting_code, g_CTaxCurrency.chart_code);
    if (g_post_fcb == nullptr) return {};
    // Kept because reading another entry can change both globals; they are restored before the
    // null check, so a failed read leaves them right too.
    const double netProfit = g_net_profit;
    const int foreign = CAccountTotalHelper::GetPostingCurrency();
    totals_block* other = CAccountTotalDataAccess::ReadAccountTotals(&g_CTaxCurrency, entry, nullptr, 1);
    SetNetProfit(netProfit);
    CAccountTotalHelper::SetPostingCurrency(foreign);
    if (other == nullptr) return {};
    // TotalsOfLoadedBlock sees only the global block, so the other one takes its place briefly.
    // Nothing may return between the two assignments.
    totals_block* loaded = acc_block;
    acc_block = other;
    AccountTotals totals = TotalsOfLoadedBlock();
    acc_block = loaded;
    (void)_kqbc_free_struct(nullptr, other, kSource, __LINE__);  // a tracked block: freed whatever it answers
    return totals;
}

std::vector<BT_ORBA_ACCOUNT> AccountKeysInTotalsOrder() {
    std::vector<BT_ORBA_ACCOUNT> keys;
    const int n = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < n; ++i) {
        BT_ORBA_ACCOUNT key{};
        if (CAccountTotalHelper::GetTotalAt(i, &key, nullptr, nullptr)) keys.push_back(key);
    }
    return keys;
}

double SumSubAccountTotals(const AccountTotals& totals, std::uint32_t account, std::uint32_t sub) {
    if (account == 0 || sub != 0) return 0;
    double sum = 0;
    // Keys sort by account, then sub-account: for 510 the walk starts after {510, 0}, adds {510,
    // 1} and {510, 2}, and stops at the next account.
    for (auto it = totals.upper_bound({account, 0}); it != totals.end() && it->first.first == account; ++it)
        sum += it->second;
    return sum;
}

double TimingDifferenceBalance(const AccountTotals& totals, std::uint32_t account, std::uint32_t sub) {
    // With a total of -300 on 510 and -100 on 510/1, account 510 shows 200 and 510/1 shows 100, so
    // nothing is counted twice.
    return -(TotalOf(totals, account, sub) - SumSubAccountTotals(totals, account, sub));
}
