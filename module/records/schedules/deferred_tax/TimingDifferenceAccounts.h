#pragma once
// What the short-term timing differences read from the accounts-production ledger: the client's posting file (opened
// only under the name its short chart and posting codes make), the posting entry of an accounting period, and the
// account totals of the current posting entry and of another entry (last year's).

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "sharedtypes/postings.h"

struct KQ_FCB;

// The screen's own handle on the client's posting file "<chart><posting code>p.kql" in the posting folder. Open
// answers false (and opens nothing) when the codes do not make a posting file's name or the file cannot be opened.
class TimingDifferencesPostingFile {
public:
    [[nodiscard]] bool Open();
    void Close();
    bool IsOpen() const { return fcb_ != nullptr; }
    // The posting entry of the accounting period number (entry records, field 101); 0 when none or not open.
    std::uint32_t PostingEntryForPeriod(std::int32_t periodNumber);
    ~TimingDifferencesPostingFile() { Close(); }

private:
    KQ_FCB* fcb_ = nullptr;
};

// Account totals by {account, sub-account}.
using AccountTotals = std::map<std::pair<std::uint32_t, std::uint32_t>, double>;
// The totals of the current posting entry (the loaded block).
AccountTotals CurrentAccountTotals();
// The totals of another posting entry of the client's ledger, read afresh; the loaded block, the net profit and the
// posting currency are left as they were. Empty when the ledger cannot be read.
AccountTotals AccountTotalsOfEntry(std::uint32_t entry);
// The account keys in the order of the loaded totals block (each main account followed by its sub-accounts).
std::vector<BT_ORBA_ACCOUNT> AccountKeysInTotalsOrder();
// For a main account (sub-account 0, account not 0): the sum of its sub-accounts' totals in `totals`; else 0.
double SumSubAccountTotals(const AccountTotals& totals, std::uint32_t account, std::uint32_t subAccount);
// An account's balance as the timing differences show it: minus (its total less its sub-accounts' totals).
double TimingDifferenceBalance(const AccountTotals& totals, std::uint32_t account, std::uint32_t subAccount);
