#pragma once
// Account totals of the loaded client and the account groups of its chart.

#include <cstdint>

#include "bustaxaccounts/ChartAccounts.h"
#include "sharedtypes/sharedtypes.h"
#include "sharedtypes/postings.h"

struct KQ_FCB;
struct totals_block;

// The client database DVAR1005.KQL while client loading holds it open (null otherwise).
extern KQ_FCB* dvarclidb_fcb;
// Time (seconds since 1970) of the last totals read; 0 before the first.
extern std::uint32_t g_AccountTotalsReadTime;

// The profits record of a charity or stand-alone client: record type 226 of the page data table, fields 8100
// turnover, 8101 expenses and 8102 (always 1.0).
inline constexpr std::uint16_t kProfitsRecordType = 226;

// Reads the totals of the client's accounts-production posting entry into a new block (the caller keeps it in
// acc_block and frees the old one). Opens the ledger posting file first when needed. For a charity the net profit
// becomes turnover less expenses of its profits record. Null when the posting file cannot be opened.
totals_block* ReadClientAccountTotals(G_CURRENCY* record, std::int32_t postingEntry);

double GetAccountTotalByNumber(std::uint32_t account);
double GetAccountTotalForKey(const BT_ORBA_ACCOUNT* key);

// Fills the account-group table (g_GroupControl) from the default rows, preferring the client's own mapping of
// each group over the chart's.
void BuildAccountGroupTable(G_CURRENCY* record);
// Reads one group's accounts into the row from the client's mapping (source 2) or the chart's (source 1). 1 when
// the mapping was read (also when it lists no account), 0 when there is none (the row is left as it was).
std::int16_t ReadAccountGroupAccounts(G_CURRENCY* record, GROUP_CONTROL* row, std::int16_t source);

struct ACCOUNT_GROUP_ACCOUNTS {
    std::uint32_t count;
    BT_ORBA_ACCOUNT* accounts;
};
// The group's count and list from the table; both 0 when the table has no such group.
void GetAccountGroupAccounts(std::uint32_t groupId, ACCOUNT_GROUP_ACCOUNTS* out);
// Frees the lists the module allocated for the table's rows and nulls them (counts and sources stay).
void FreeAccountGroupTable();

// Fills address lines 1-6 of the client record from the practice manager's address book, or from the client's
// default address when the book gives six empty lines, while the practice manager's link is on.
void FillClientAddressLines(G_CURRENCY* record);
