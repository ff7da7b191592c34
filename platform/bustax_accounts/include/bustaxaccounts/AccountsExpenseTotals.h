// The tax data-access wrappers over the accounts-production ledger that the computation's account analysis reads:
// the connection, the selected expense-account totals with their narratives, and the analysis postings.
//
// What this library selects: every account total of the loaded client's totals block (CAccountTotalHelper) whose
// account and sub-account stand in the automatically disallowed list handed over, in block order, named by the
// account number. It keeps no narratives and no analysis postings: those lists are empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/postings.h"
#include "sharedtypes/recordkeys.h"
#include "sharedtypes/dalconnect.h"

namespace Orba::Tax::DAL::Wrappers {

class AccountsExpenseTotals {
public:
    struct ExpenseAccountTotalsRow {
        std::uint32_t first_key = 0;   // account number
        std::uint32_t second_key = 0;  // sub-account number
        std::string account_name;
    };
    struct NarrativeRow {
        std::string narrative;
        double amount = 0;
        double disallowed_amount = 0;
    };

    AccountsExpenseTotals(const PMCO_INT_REF& client, std::uint32_t businessNumber, std::uint32_t postingEntry,
                          double exchangeRate, const std::string& currency,
                          const std::vector<BT_ORBA_ACCOUNT>* autoDisallowed, IDALConnect* connection);

    std::vector<ExpenseAccountTotalsRow> GetSelectedAccountTotals() const { return selected_; }
    std::vector<NarrativeRow> GetAccountNarratives(std::uint32_t firstKey, std::uint32_t secondKey) const;
    double GetExchangeRate() const { return rate_; }
    const std::string& GetCurrency() const { return currency_; }

private:
    double rate_;
    std::string currency_;
    std::vector<ExpenseAccountTotalsRow> selected_;
};

class AccountsExpenseAnalysisPostings {
public:
    struct AccountDetailsRow {
        std::uint32_t account_number = 0;
        std::string account_name;
    };
    struct NarrativeRow {
        std::string narrative;
        double amount = 0;
        double disallowed_amount = 0;
        std::uint32_t trade_id = 0;
        std::uint32_t ctap_no = 0;  // 0: not tied to a CTAP
    };

    AccountsExpenseAnalysisPostings(const PMCO_INT_REF& client, std::uint32_t businessNumber,
                                    std::uint32_t postingEntry, IDALConnect* connection);

    int NumberOfAccounts() const { return 0; }
    std::vector<AccountDetailsRow> GetAccountDetails() const { return {}; }
    std::vector<NarrativeRow> GetAccountNarratives(std::uint32_t /*account*/) const { return {}; }
};

}  // namespace Orba::Tax::DAL::Wrappers
