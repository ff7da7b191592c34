// The account totals block of the loaded client and what the shared library offers over it.
//
// The block (`acc_block`, SessionGlobals.h) is a tracked allocation (_kqbc_init_struct, freed with
// _kqbc_free_struct): a u32 count followed by that many 57-byte entries, packed:
//   0  u32 account | 4 u32 sub-account | 8 u32 | 12 u32 (the account key) | 16 double total | 24 u32 flags |
//   28 29 bytes reserved (zero)
// A total is the account's balance over the posting entry's ledger lines with credits positive: each line adds
// its amount to its credit account and takes it from its debit account. Lines flagged 0x10 or 0x20 are left out.
// Flag bit 0 of an entry marks an account whose balance is a disallowed expense; the reader leaves the flags 0.
// The read also sets the net profit (g_net_profit): the sum of the block's totals. The ledger lines of an
// accounts-production posting entry carry the profit-and-loss account of the period (the host's import writes one
// line per account total), so that sum is income less expenses; a line posted to two accounts moves an amount
// between them and leaves the net profit as it is.
#pragma once

#include <cstdint>
#include <ctime>

#include "sharedtypes/client.h"
#include "sharedtypes/postings.h"

struct totals_block;

inline constexpr int kAccTotalEntrySize = 57;
inline constexpr int kAccTotalHeaderSize = 4;

// The net profit kept by the shared library (set by the totals read, overwritten for charities by the module).
extern double g_net_profit;
void SetNetProfit(double value);

class CAccountTotalDataAccess {
public:
    // Reads the totals of accounts-production posting entry `entry` from the open ledger posting file (g_post_fcb)
    // into a new block; `previous` is not used (the caller frees the old block). Also notes the entry's currency
    // (CAccountTotalHelper::GetPostingCurrency) and stamps the read time. Null when no posting file is open or the
    // block cannot be allocated (reported).
    static totals_block* ReadAccountTotals(const G_CURRENCY* record, std::uint32_t entry, totals_block* previous,
                                           int calledFrom);
    // The posting-account currency of the entry from its entry record in the open posting file: *code gets the
    // code when the entry names one (left as it is otherwise), *index 0 for sterling and 1 for another currency.
    // True when the entry record was found. Notes the currency as ReadAccountTotals does.
    static bool GetPostingAccountCurrencyIndex(std::uint32_t entry, int* index, char* code, int codeSize);
};

class CAccountTotalHelper {
public:
    // The total of the key's account and sub-account in acc_block; 0 when the block lacks it or there is none.
    static double acc_total(const BT_ORBA_ACCOUNT& key);
    // Entries in acc_block; 0 without a block.
    static int GetNumberOfTotalsInAccBlock();
    // The n-th entry (0-based) of acc_block: key, total and flags. False outside the block.
    static bool GetTotalAt(int index, BT_ORBA_ACCOUNT* key, double* total, std::uint32_t* flags);
    // Non-zero when the entry last read posts in a currency other than sterling.
    static int GetPostingCurrency();
    // The chart code of the client record the totals were last read for; empty before a read or without a record.
    static const char* GetTotalsChartCode();
    static void SetPostingCurrency(int foreign);
    // True when the client's ledger posting file changed after the last totals read (its modification time is
    // later than the read time), or when there was no read yet.
    static bool HaveAccountTotalsBeenUpdated(std::uint32_t clientNo, const char* chartCode, std::uint32_t entry);
    // Forgets the read time, so that the next check answers true.
    static void ResetAPTotalSession(const char* visibleId, const char* chartCode, std::uint32_t entry);
    // The time of the last totals read (seconds since 1970); 0 before the first.
    static std::uint32_t GetLastReadTime();
};
