// The tax data-access wrappers over the accounts-production ledger that the computation's account analysis reads:
// the connection, the selected expense-account totals with their narratives, and the analysis postings.
//
// What this library selects: every account total of the loaded client's totals block (CAccountTotalHelper) whose
// account and sub-account stand in the automatically disallowed list handed over, in block order, named by the
// account's description on the chart the totals were read for ("Account N" when the chart has none). The
// narratives of those totals and the analysed accounts with their narratives come from the ledger's account
// analysis of the posting entry, kept in the data folder:
//
// btacanal.kql, 256-byte records, packed and little-endian, one per client, posting entry, kind, account,
// sub-account and sequence:
//     0 u32 client number | 4 u32 posting entry | 8 u32 kind (1 a narrative of an account total, 2 an analysed
//    account, 3 a narrative of an analysed account) | 12 u32 account | 16 u32 sub-account | 20 u32 sequence (from 1
//    for narratives, 0 for an analysed account) | 24 text (121 bytes: up to 120 bytes of UTF-8, NUL-ended; the
//    narrative, or the analysed account's name) | 145 3 bytes reserved | 148 double amount | 156 double disallowed
//    amount | 164 u32 multiple-trade id (0 none) | 168 u32 CTAP number (0 not tied to a CTAP) | 172 84 bytes
//    reserved (0)                                             key {client, entry, kind, account, sub, sequence}
//
// A missing file holds no analysis. A file that is there but cannot be read makes the first getter that needs it
// throw AccountAnalysisReadError naming the file: an analysis that cannot be read is never taken for none.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sharedtypes/postings.h"
#include "sharedtypes/recordkeys.h"
#include "sharedtypes/dalconnect.h"

inline constexpr const char* kAccountAnalysisFile = "btacanal.kql";
inline constexpr int kAccountAnalysisRecordLength = 256;
inline constexpr int kAccountAnalysisKeyLength = 24;
// The longest narrative or analysed account's name in bytes of UTF-8 (the import counts characters alike).
inline constexpr std::size_t kAccountAnalysisTextBytes = 120;

// The stored account analysis of a client and posting entry cannot be read (the file is damaged, or cannot be
// opened for another reason than its absence). what() names the file.
class AccountAnalysisReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace accountanalysis {

// One narrative of an account total or of an analysed account, as the import writes it.
struct StoredNarrative {
    std::string text;
    double amount = 0;
    double disallowed = 0;
    std::uint32_t trade_id = 0;  // analysed accounts only
    std::uint32_t ctap_no = 0;   // analysed accounts only; 0 not tied to a CTAP
};
// The analysis of one account: a total's narratives (analysed false) or an analysed account with its name and its
// postings' narratives (analysed true).
struct StoredAccount {
    bool analysed = false;
    std::uint32_t account = 0;
    std::uint32_t sub_account = 0;
    std::string name;  // analysed accounts
    std::vector<StoredNarrative> narratives;
};

// Replaces the analysis of one client and posting entry. False when the file cannot be had, a text does not fit its
// field, or a write is refused (reported by the record store).
[[nodiscard]] bool ReplaceEntry(std::uint32_t clientNo, std::uint32_t entry, const std::vector<StoredAccount>& accounts);
// Removes every analysis of the client. False when a delete is refused; a missing file holds nothing to remove.
[[nodiscard]] bool RemoveClient(std::uint32_t clientNo);
// The analysis of one client and posting entry, in key order. Throws AccountAnalysisReadError as above.
std::vector<StoredAccount> ReadEntry(std::uint32_t clientNo, std::uint32_t entry);

// The text at `text` (at most `width` bytes, ended by the first NUL within them) as a string of whole UTF-8
// characters: a character cut by the width is left out.
std::string BoundedText(const char* text, std::size_t width);

}  // namespace accountanalysis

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
    // The narratives of a selected total's account, in the order stored. Throws AccountAnalysisReadError.
    std::vector<NarrativeRow> GetAccountNarratives(std::uint32_t firstKey, std::uint32_t secondKey) const;
    double GetExchangeRate() const { return rate_; }
    const std::string& GetCurrency() const { return currency_; }

private:
    std::uint32_t client_no_;
    std::uint32_t entry_;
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

    // The analysed accounts of the posting entry, in account order. Each throws AccountAnalysisReadError.
    int NumberOfAccounts() const;
    std::vector<AccountDetailsRow> GetAccountDetails() const;
    std::vector<NarrativeRow> GetAccountNarratives(std::uint32_t account) const;

private:
    const std::vector<accountanalysis::StoredAccount>& Accounts() const;

    std::uint32_t client_no_;
    std::uint32_t entry_;
    // Read on first use and kept: the wrappers live for one report run.
    mutable std::unique_ptr<std::vector<accountanalysis::StoredAccount>> accounts_;
};

}  // namespace Orba::Tax::DAL::Wrappers
