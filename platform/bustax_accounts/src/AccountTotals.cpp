/*
 * Adds up the postings of one entry by account and sub-account into a block, and answers lookups
 * on such a block. ReadAccountTotals scans the posting file open in g_post_fcb and returns a new
 * block, but the lookups read the global acc_block, which nothing here assigns, so the block has
 * to be put there before they can see it. A completed read also leaves the chart code, net profit
 * and read time behind as shared state, together with the foreign currency flag.
 * HaveAccountTotalsBeenUpdated later sets that read time against the posting file's modification
 * time.
 */
#include "bustaxaccounts/AccountTotals.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <utility>

#include "bustax/paths.h"
#include "sharedtypes/client.h"
#include "bustaxperiod/SessionGlobals.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"

// Replaced at the end of each completed ReadAccountTotals; a read that returns null leaves the
// earlier value.
double g_net_profit = 0.0;

void SetNetProfit(double value) { g_net_profit = value; }

namespace {

constexpr const char* kSource = "AccountTotals";
int g_foreignCurrency = 0;
std::uint32_t g_lastRead = 0;
char g_totalsChart[5] = {};

const char* Block() { return reinterpret_cast<const char*>(acc_block); }

// A blank currency code counts as sterling.
bool IsSterling(const char* code) { return code[0] == '\0' || std::strcmp(code, "GBP") == 0; }

}  // namespace

totals_block* CAccountTotalDataAccess::ReadAccountTotals(const G_CURRENCY* record, std::uint32_t entry,
                                                         totals_block* /*previous*/, int /*calledFrom*/) {
    KQ_FCB* fcb = g_post_fcb;
    if (fcb == nullptr) return nullptr;
    // Clearing all five bytes first and copying at most four keeps the code terminated and leaves
    // no tail of a longer earlier code.
    std::memset(g_totalsChart, 0, sizeof g_totalsChart);
    if (record != nullptr) std::memcpy(g_totalsChart, record->chart_code, strnlen(record->chart_code, 4));
    // The call is made for its effect on g_foreignCurrency, which GetPostingCurrency reports.
    int index = 0;
    char code[4] = {};
    GetPostingAccountCurrencyIndex(entry, &index, code, sizeof code);

    std::map<std::pair<std::uint32_t, std::uint32_t>, double> totals;
    // The ledger lines of an entry carry the entry number plus 9999 in their first four bytes, so
    // entry 3 is found under 10002. With the rest of the key zero, the search lands on the first
    // such line, and the scan ends at the first record with another number.
    const std::uint32_t word = entry + 9999;
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &word, 4);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        std::uint32_t first = 0;
        std::memcpy(&first, fcb->rec, 4);
        if (first != word) break;
        if (UnpackORBAPosting() == 0 && (orba_posting.flags & (kLedgerLineLeftOutA | kLedgerLineLeftOutB)) == 0) {
            // Credits add and debits subtract, and account 0 means that side is absent. A line of
            // 100 crediting account 10 and debiting account 20 gives +100 and -100.
            if (orba_posting.credit_account != 0)
                totals[{orba_posting.credit_account, orba_posting.credit_sub_account}] += orba_posting.amount;
            if (orba_posting.debit_account != 0)
                totals[{orba_posting.debit_account, orba_posting.debit_sub_account}] -= orba_posting.amount;
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }

    // An entry without totals still gets a block with room for one row, but its count is 0, so a
    // null return means failure and not an empty entry.
    const std::size_t size = kAccTotalHeaderSize + kAccTotalEntrySize * (totals.empty() ? 1 : totals.size());
    char* block = static_cast<char*>(_kqbc_init_struct(nullptr, size, 0, kSource, __LINE__));
    if (block == nullptr) return nullptr;
    const std::uint32_t count = static_cast<std::uint32_t>(totals.size());
    std::memcpy(block, &count, 4);
    char* at = block + kAccTotalHeaderSize;
    // The map hands out its keys in ascending order, so the rows are sorted by account and then
    // sub-account. Each row has four key words at 0 and the total at 16, the offsets that
    // acc_total and GetTotalAt read.
    for (const auto& [key, total] : totals) {
        const std::uint32_t words[4] = {key.first, key.second, 0, 0};
        std::memcpy(at, words, 16);
        std::memcpy(at + 16, &total, 8);
        at += kAccTotalEntrySize;
    }
    // The net profit of the entry: the balance of its accounts with credits positive (income less expenses).
    double net = 0.0;
    // A line with both a credit and a debit account adds nothing here, as its two sides cancel.
    for (const auto& entryTotal : totals) net += entryTotal.second;
    SetNetProfit(net);
    g_lastRead = static_cast<std::uint32_t>(std::time(nullptr));
    return reinterpret_cast<totals_block*>(block);
}

// Gives index 0 for sterling and 1 for another currency, and writes the code only for the latter.
// When the entry cannot be read it returns false and leaves the outputs and the currency flag as
// they were.
bool CAccountTotalDataAccess::GetPostingAccountCurrencyIndex(std::uint32_t entry, int* index, char* code,
                                                             int codeSize) {
    PostingEntryRecord r;
    if (g_post_fcb == nullptr || ReadPostingEntryRecord(g_post_fcb, entry, &r) != kBsOk) return false;
    const bool sterling = IsSterling(r.currency);
    if (!sterling && code != nullptr && codeSize > 0) strncpy2(code, r.currency, codeSize);
    if (index != nullptr) *index = sterling ? 0 : 1;
    g_foreignCurrency = sterling ? 0 : 1;
    return true;
}

// Searches the rows one by one on account and sub-account; the other key words play no part. The
// result is 0.0 both for an account that is not there and for one whose total is nil.
double CAccountTotalHelper::acc_total(const BT_ORBA_ACCOUNT& key) {
    const int n = GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < n; ++i) {
        const char* at = Block() + kAccTotalHeaderSize + i * kAccTotalEntrySize;
        std::uint32_t words[2];
        std::memcpy(words, at, 8);
        if (words[0] == key.account && words[1] == key.sub_account) {
            double total = 0.0;
            std::memcpy(&total, at + 16, 8);
            return total;
        }
    }
    return 0.0;
}

int CAccountTotalHelper::GetNumberOfTotalsInAccBlock() {
    if (acc_block == nullptr) return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, Block(), 4);
    return static_cast<int>(count);
}

// Any output may be null. The key is copied as 16 raw bytes, so BT_ORBA_ACCOUNT has to stay four
// 32-bit words in the order ReadAccountTotals writes them.
bool CAccountTotalHelper::GetTotalAt(int index, BT_ORBA_ACCOUNT* key, double* total, std::uint32_t* flags) {
    if (index < 0 || index >= GetNumberOfTotalsInAccBlock()) return false;
    const char* at = Block() + kAccTotalHeaderSize + index * kAccTotalEntrySize;
    if (key != nullptr) std::memcpy(key, at, 16);
    if (total != nullptr) std::memcpy(total, at + 16, 8);
    if (flags != nullptr) std::memcpy(flags, at + 24, 4);
    return true;
}

int CAccountTotalHelper::GetPostingCurrency() { return g_foreignCurrency; }

const char* CAccountTotalHelper::GetTotalsChartCode() { return g_totalsChart; }
void CAccountTotalHelper::SetPostingCurrency(int foreign) { g_foreignCurrency = foreign != 0 ? 1 : 0; }

// Answers true whenever it cannot tell, as with no earlier read, no open posting file or a failed
// stat, so that the totals are read again. Otherwise the file must be later than the read: after a
// read at 1000, a file time of 1001 gives true and 1000 gives false.
bool CAccountTotalHelper::HaveAccountTotalsBeenUpdated(std::uint32_t /*clientNo*/, const char* chartCode,
                                                       std::uint32_t /*entry*/) {
    if (g_lastRead == 0) return true;
    const std::string name = ORBAPostingsDataAccess::GetOpenFileName();
    if (name.empty() || chartCode == nullptr) return true;
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return true;
    struct stat st {};
    if (::stat(recordstore::RecordFilePath(folder, name.c_str()).c_str(), &st) != 0) return true;
    return static_cast<std::uint32_t>(st.st_mtime) > g_lastRead;
}

// A read time of zero makes the next HaveAccountTotalsBeenUpdated answer true; the totals in
// acc_block are not touched.
void CAccountTotalHelper::ResetAPTotalSession(const char*, const char*, std::uint32_t) { g_lastRead = 0; }

std::uint32_t CAccountTotalHelper::GetLastReadTime() { return g_lastRead; }
