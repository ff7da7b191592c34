/*
 * Gathers a client's expense account totals and the postings behind them through one shared
 * connection, and hands them out as plain lists. The constructor builds both readers and copies
 * the selected totals once; the getters then query the readers on each call and replace whatever
 * the caller's list held.
 */
#include "computation/calculators/AccountsExpenseTotalsSource.h"

#include <new>
#include <string>

#include "records/client/FunctionalCurrency.h"
#include "bustaxaccounts/AccountTotals.h"

using namespace Orba::Tax::DAL::Wrappers;

AccountsExpenseTotalsSource::AccountsExpenseTotalsSource(const PMCO_INT_REF& client, std::uint32_t businessNumber,
                                                         std::uint32_t postingEntry,
                                                         const std::vector<BT_ORBA_ACCOUNT>* autoDisallowed) {
    connection_ = new (std::nothrow) IDALConnect();
    // An empty currency and a rate of 1.0 stand when no posting currency is set. Only the totals
    // reader is given them; the postings reader gets no rate.
    std::string currency;
    double rate = 1.0;
    if (CAccountTotalHelper::GetPostingCurrency() != 0) {
        currency = GetPostingCurrencyCode();
        rate = GetAverageExchangeRate();
    }
    totals_ = new (std::nothrow)
        AccountsExpenseTotals(client, businessNumber, postingEntry, rate, currency, autoDisallowed, connection_);
    postings_ = new (std::nothrow) AccountsExpenseAnalysisPostings(client, businessNumber, postingEntry, connection_);
    if (totals_ != nullptr)
        for (const TotalsRow& row : totals_->GetSelectedAccountTotals()) selected_totals.push_back(row);
}

AccountsExpenseTotalsSource::~AccountsExpenseTotalsSource() {
    // Both readers were handed the connection, so it is deleted last. Deleting a null pointer does
    // nothing, so a failed allocation needs no check.
    delete postings_;
    delete totals_;
    delete connection_;
}

void AccountsExpenseTotalsSource::GetAccountDetails(std::list<AccountDetailsRow>& out) const {
    out.clear();
    if (postings_ == nullptr) return;
    for (const AccountDetailsRow& row : postings_->GetAccountDetails()) out.push_back(row);
}

void AccountsExpenseTotalsSource::GetAnalysisAccountNarratives(std::list<PostingNarrativeRow>& out,
                                                               std::uint32_t account) const {
    // Cleared before the null check, so a missing reader gives an empty list, not stale rows.
    out.clear();
    if (postings_ == nullptr) return;
    for (const PostingNarrativeRow& row : postings_->GetAccountNarratives(account)) out.push_back(row);
}

void AccountsExpenseTotalsSource::GetTotalsAccountNarratives(std::list<TotalsNarrativeRow>& out,
                                                             std::uint32_t firstKey, std::uint32_t secondKey) const {
    out.clear();
    if (totals_ == nullptr) return;
    for (const TotalsNarrativeRow& row : totals_->GetAccountNarratives(firstKey, secondKey)) out.push_back(row);
}

bool AccountsExpenseTotalsSource::HasAccounts() const {
    // Either source is enough: postings count even when no totals were selected.
    return !selected_totals.empty() || (postings_ != nullptr && postings_->NumberOfAccounts() > 0);
}

double AccountsExpenseTotalsSource::GetExchangeRate() const {
    return totals_ != nullptr ? totals_->GetExchangeRate() : 1.0;
}
