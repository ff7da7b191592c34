// The shared library's directors of the accounts-production ledger, the ledger's analysis of the directors'
// remuneration accounts by kind and director, and the accounts-production data items of a period.
//
// Record files in the data folder (GetDBPath), packed and little-endian; the host's import fills them:
//
// btdirect.kql, 96-byte records, one per client and director slot:
//     0 u32 client number | 4 u32 slot (0-29: the director's place in the ledger's list) | 8 DIR_REC (63 bytes) |
//    71 25 bytes reserved (0)                                            key {client, slot}, unique
// btdiranl.kql, 32-byte records, one per client, period, account, kind and director:
//     0 u32 client number | 4 u32 period id | 8 u32 account | 12 u32 kind (1 salary; 2, 3, 4 bonus, fee,
//    commission) | 16 u32 director analysis id (0: not allocated to a director) | 20 double total (credits
//    positive, as every account total) | 28 4 bytes reserved          key {client, period, account, kind, id}
// dvarfvdd.kql, 64-byte records, one per period, item and sub-item:
//     0 u32 period id | 4 u32 item | 8 u32 sub-item | 12 i32 value type (0, 1, 8 text; 2 double; 3 day number)
//    16 u32 value length (at most 40) | 20 the value (40 bytes)        key {period, item, sub-item}
// A file or a record that is missing holds nothing: a reader answers an empty table, 0, or "absent".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sharedtypes/client.h"
#include "sharedtypes/postings.h"
#include "sharedtypes/recordkeys.h"

#pragma pack(push, 1)
// One director of the ledger's list as the shared library hands it out (63 bytes).
struct DIR_REC {
    char name[33];             // empty: no director in this slot
    char ni_number[14];        // National Insurance number
    std::int32_t commenced;    // day number the directorship began; 0 none
    std::int32_t ceased;       // day number it ended; 0 none
    std::uint32_t analysis_id; // the director's key in the analysis of the remuneration accounts and in record 227
    std::int32_t order_key;    // sort key of the list; 0 = no place given (listed last)
};
#pragma pack(pop)
static_assert(sizeof(DIR_REC) == 63);
static_assert(offsetof(DIR_REC, ni_number) == 33);
static_assert(offsetof(DIR_REC, commenced) == 47);
static_assert(offsetof(DIR_REC, ceased) == 51);
static_assert(offsetof(DIR_REC, analysis_id) == 55);
static_assert(offsetof(DIR_REC, order_key) == 59);

inline constexpr const char* kDirectorsFile = "btdirect.kql";
inline constexpr int kDirectorsRecordLength = 96;
inline constexpr const char* kDirectorAnalysisFile = "btdiranl.kql";
inline constexpr int kDirectorAnalysisRecordLength = 32;
inline constexpr const char* kAccountsDataItemsFile = "dvarfvdd.kql";
inline constexpr int kAccountsDataItemsRecordLength = 64;
inline constexpr int kAccountsDataItemMaxLength = 40;

// The most director slots the ledger keeps for a client.
inline constexpr int kMaxDirectorSlots = 30;

// One analysed total of a directors' remuneration account.
struct DirectorAnalysedTotal {
    std::uint32_t account = 0;
    std::uint32_t kind = 0;
    std::uint32_t analysis_id = 0;
    double total = 0;
};

// One accounts-production data item of a period.
struct AccountsDataItem {
    std::uint32_t item = 0;
    std::uint32_t sub_item = 0;
    std::int32_t type = 0;
    std::vector<unsigned char> value;
};

class CBT2021DataAccess {
public:
    // Fills table[0 .. count-1] with the client's directors of slots 0 .. count-1 whose directorship overlaps the
    // period from `start` to `end` (a director without dates always does); a slot without such a director is left
    // as the caller cleared it. `count` is cut to 0 .. kMaxDirectorSlots. The number of directors placed.
    static int read_directors(DIR_REC* table, const PMCO_INT_REF& client, long start, long end, int count);

    // Every director of the client, whatever the dates of the directorship, in slot order.
    static std::vector<DIR_REC> GetDirectors(const PMCO_INT_REF& client);

    // Replaces the client's directors by `slots` (index = slot; an entry with an empty name is no director).
    // False when the file cannot be had or a write is refused (reported by the record store).
    [[nodiscard]] static bool ReplaceDirectors(std::uint32_t clientNo, const std::vector<DIR_REC>& slots);
    // Replaces the analysed totals of one period of the client.
    [[nodiscard]] static bool ReplaceAnalysedTotals(std::uint32_t clientNo, std::uint32_t periodId,
                                                    const std::vector<DirectorAnalysedTotal>& totals);
    // Removes every director and analysed total of the client.
    [[nodiscard]] static bool RemoveClient(std::uint32_t clientNo);
};

// The analysed totals of the loaded client and period (the client record's client number and period id).
// `account` carries, in order, the account number, the kind (1-4) and the director's analysis id.
class CAccountTotalAnalysis {
public:
    // The total of the account's kind for the one director (analysis id in `account.word3`). The order key is
    // the ledger's own handle of the director; the analysis id alone finds the director's rows here.
    static double GetPDOAccountTotal(const G_CURRENCY* record, const BT_ORBA_ACCOUNT& account, int version2,
                                     int calledFrom, std::int32_t orderKey);
    // The total of the account's kind over every director and the part allocated to none. Kind 0 is the plain
    // account total of the totals block.
    static double GetAccountTotal(const G_CURRENCY* record, const BT_ORBA_ACCOUNT& account, int version2,
                                  int calledFrom);
};

// What fvbb_data_get hands back: the value's type and length and where the value is.
struct FVBB_DESCRIPTOR {
    std::uint32_t word1;
    std::int32_t type;
    std::uint32_t word3;
    std::uint32_t length;
    const unsigned char* value;
};

// Reads accounts-production data item `item` (sub-item `subItem`) of the period into `descriptor`. The value
// stays valid until the next call. Non-zero when the item exists with the kind asked for (2 a double, 3 a day
// number; a text item answers any kind).
int fvbb_data_get(int mode, std::uint32_t item, std::uint32_t periodId, std::uint32_t subItem, int kind,
                  FVBB_DESCRIPTOR* descriptor, int reserved);
// Replaces the data items of one period.
[[nodiscard]] bool ReplaceAccountsDataItems(std::uint32_t periodId, const std::vector<AccountsDataItem>& items);
