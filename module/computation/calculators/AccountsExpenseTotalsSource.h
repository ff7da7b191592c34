#pragma once
// The accounts-expense totals and analysis postings of the current client and period, through the tax data-access
// wrappers: the one place through which the account analysis and the trade profit/loss calculator read them.

#include <cstdint>
#include <list>
#include <vector>

#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "sharedtypes/postings.h"
#include "sharedtypes/recordkeys.h"

class AccountsExpenseTotalsSource {
public:
    using TotalsRow = Orba::Tax::DAL::Wrappers::AccountsExpenseTotals::ExpenseAccountTotalsRow;
    using TotalsNarrativeRow = Orba::Tax::DAL::Wrappers::AccountsExpenseTotals::NarrativeRow;
    using AccountDetailsRow = Orba::Tax::DAL::Wrappers::AccountsExpenseAnalysisPostings::AccountDetailsRow;
    using PostingNarrativeRow = Orba::Tax::DAL::Wrappers::AccountsExpenseAnalysisPostings::NarrativeRow;

    // Every caller passes the client record's key, business number and selected posting entry and the client's
    // automatically disallowed accounts.
    AccountsExpenseTotalsSource(const PMCO_INT_REF& client, std::uint32_t businessNumber,
                                std::uint32_t postingEntry, const std::vector<BT_ORBA_ACCOUNT>* autoDisallowed);
    ~AccountsExpenseTotalsSource();
    AccountsExpenseTotalsSource(const AccountsExpenseTotalsSource&) = delete;
    AccountsExpenseTotalsSource& operator=(const AccountsExpenseTotalsSource&) = delete;

    void GetAccountDetails(std::list<AccountDetailsRow>& out) const;
    void GetAnalysisAccountNarratives(std::list<PostingNarrativeRow>& out, std::uint32_t account) const;
    void GetTotalsAccountNarratives(std::list<TotalsNarrativeRow>& out, std::uint32_t firstKey,
                                    std::uint32_t secondKey) const;
    bool HasAccounts() const;

    // The rate and currency text the totals were built with (1.0 and empty for a sterling client).
    double GetExchangeRate() const;

    // The selected totals, copied at construction; the account analysis reads them directly.
    std::list<TotalsRow> selected_totals;

private:
    Orba::Tax::DAL::Wrappers::IDALConnect* connection_ = nullptr;
    Orba::Tax::DAL::Wrappers::AccountsExpenseTotals* totals_ = nullptr;
    Orba::Tax::DAL::Wrappers::AccountsExpenseAnalysisPostings* postings_ = nullptr;
};
