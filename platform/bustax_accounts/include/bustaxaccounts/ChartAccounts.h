// The chart's accounts as the shared library reads them: account descriptions, account groups and the group
// control tables.
//
// Chart structure file dvcs<chart>.kql (1040-byte records, key {u32 record type, u32 business record (client
// number, 0 for the chart's default), u32, u32}; data area from byte 16):
//   record type 2, {2, client or 0, account, sub-account}: an account; field 1 its description (text 61).
//   record type 10 (companies) or 11 (property companies, business sub-type 1), {type, client or 0, group id,
//     sequence}: the accounts the chart (client 0) or the client files under a group. Sequence 0 marks that the
//     mapping exists (it may list no account); sequences from 1 each carry one account: fields 20 account,
//     21 sub-account, 22 third word, 23 fourth word (u32 each).
// Chart descriptions dvar0503.kql (1051-byte records, key 35 bytes: chart code (5 bytes, NUL-padded), u32 1,
// u32 account, u32 0, then zero): field 501 the account's description (text 61); data area from byte 35.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/lbwstring.h"

#include "bustaxperiod/ClientCollections.h"
#include "sharedtypes/postings.h"
#include "sharedtypes/recordkeys.h"

struct KQ_FCB;

inline constexpr std::uint32_t kChartAccountRecordType = 2;

// A row of a group control table. A table ends with a row whose group id is -1.
struct GROUP_CONTROL {
    std::int32_t group_id;         // -1 ends the table
    std::uint32_t second;          // kept as the shared library sets it
    std::uint8_t source;           // 0 not read, 1 the chart's default mapping, 2 the client's own mapping
    char key[5];                   // source 1: the chart code; source 2: the client number in the first 4 bytes
    std::uint32_t count;           // accounts in the list
    BT_ORBA_ACCOUNT* accounts;     // that many keys
};

// The two tables the business-tax accounts object gives client loading: the chart's default mappings (read only,
// owned by the shared library) and the account-group table that the module fills (same number of rows).
extern GROUP_CONTROL* g_DefaultGroupControl;
extern GROUP_CONTROL* g_GroupControl;

class CDevuAccountRecordType {
public:
    // The chart record type of the client's account groups: 11 for business sub-type 1, else 10.
    static std::uint32_t SelectRecordType(std::uint32_t clientNo, std::int32_t subtype, const char* chartCode);
};

class CBusinessTaxAccountsDAO {
public:
    CBusinessTaxAccountsDAO(const std::string& chartCode, std::uint32_t businessRecord, std::int32_t subtype);
    // Reads the mapping of a group (of the business record given) into the collection, in sequence order. False
    // when the chart holds no mapping of the group for that business record. Reads through the chart file's
    // prefill cache when one was installed and requested for this call (ChartDatabase.h), else through the open
    // chart file (dvcs_fcb), else through the chart file opened for the call.
    bool ReadAccountsList(std::int32_t groupId, CORBAAccountCollection& out);

private:
    std::string chart_;
    std::uint32_t business_;
    std::int32_t subtype_;
};

// A row of the additions account list of a chart that is not version 2: a fixed-asset additions group and its
// second number. The list ends with a row whose group is 0.
struct BT_ADDITIONS_ROW {
    std::uint32_t group;
    std::uint32_t second;
};
// A row of the group-account table: a group, its second number and the account (two parts) it maps to. The table
// ends with a row whose group is 999.
struct BT_GROUP_ACCOUNT_ROW {
    std::uint32_t group;
    std::uint32_t second;
    std::uint32_t account;
    std::uint32_t sub_account;
};
inline constexpr std::uint32_t kGroupAccountsEnd = 999;

// A line of the category list: an account category's caption and the tax account group it stands for. A list
// ends with a line whose group is 0.
struct MENU_LINE_WITH_HEADINGS {
    cLBW_STRING caption;
    std::int32_t group;
};

// The business-tax accounts object: builds the group control tables of a client's chart.
class CBusinessTaxAccounts {
public:
    CBusinessTaxAccounts(const char* chartCode, int version2, const PMCO_INT_REF& client, bool flag, bool ctFlag,
                         int baseChartId, int variant);
    // Builds the default table from the chart's default mappings (one row per group id the chart maps, in group
    // order, source 1) and a group table of the same rows, and makes them g_DefaultGroupControl and
    // g_GroupControl. The shared library owns both tables (and the default rows' lists) until the next Populate.
    bool Populate();
    // The account categories of the chart: one line per tax account group the chart maps (its default mapping,
    // in group order), ended by a line of group 0. Reads the chart alone; the tables Populate built stay as they are.
    std::vector<MENU_LINE_WITH_HEADINGS> GetCategoryList() const;
    // The chart type of the chart's header (the chart it is based on); 0 without a header.
    static int GetBaseChartID(const char* chartCode);
    GROUP_CONTROL* GetDefaultGroupControl() const { return g_DefaultGroupControl; }
    GROUP_CONTROL* GetGroupControl() const { return g_GroupControl; }

    // The fixed-asset additions of a chart that is not version 2, from the account-group table as it now stands:
    // the chart files its fixed-asset additions accounts under tax group 317, and each such account is a group of
    // its own, numbered by the account. The additions list names each group once (with the sub-account as its
    // second number) and ends with group 0; the group-account table maps each group to its account and ends with
    // group 999. Without a table, or without group 317, both hold their end row alone.
    static std::vector<BT_ADDITIONS_ROW> GetAdditionsListCTax();
    static std::vector<BT_GROUP_ACCOUNT_ROW> GetGroupAccounts();

private:
    // The chart's default mapping of every group it maps, by group id.
    std::map<std::int32_t, std::vector<BT_ORBA_ACCOUNT>> ReadDefaultMappings() const;

    std::string chart_;
    PMCO_INT_REF client_;
};

// True when the row's group applies to the business type (every group but 312 for a charity, 8005).
bool GetIsValidGroupControlCTax(const GROUP_CONTROL& row, std::int32_t businessType);

class AccountDescriptions {
public:
    // The account's description from the chart structure file: the client's own account record, else the
    // chart's default one (the key's sub-account, then sub-account 0). Up to 60 characters into out (61 bytes).
    // False (out empty) when neither has a description.
    static bool GetAccountDescriptionCTax(const PMCO_INT_REF& client, int version2, const BT_ORBA_ACCOUNT* key,
                                          const char* chartCode, char* out);
};

// The chart header of the chart-of-accounts file dvca<chart>.kql (1036-byte records, key {u32 record kind, u32, u32}):
// record kind 1, key {1, 0, 0}, with the chart type (u32) at byte 12, the chart's version (u32) at byte 16 and the
// chart family (4 characters, NUL-padded) at byte 20. A chart of version 2 is a "version-2 chart".
struct ChartHeader {
    std::uint32_t chart_type = 0;
    std::uint32_t version = 0;
    char family[5] = {};
};
inline constexpr int kChartAccountsRecordLength = 1036, kChartAccountsKeyLength = 12;
// Reads the header of the chart; false when the file or the header is missing.
[[nodiscard]] bool ReadChartHeader(const char* chartCode, ChartHeader* out);
// Stores (inserts or replaces) the header of the chart; the record store's status.
[[nodiscard]] int WriteChartHeader(const char* chartCode, const ChartHeader& header);

// Writers used by the host's import and by tests.
[[nodiscard]] int WriteChartAccount(const char* chartCode, std::uint32_t client, std::uint32_t account, std::uint32_t sub,
                      const char* description);
// Writes a group mapping: its marker row and one row per account (an empty list writes the marker alone).
[[nodiscard]] int WriteChartGroupMapping(const char* chartCode, std::uint32_t recordType, std::uint32_t client,
                           std::int32_t groupId, const BT_ORBA_ACCOUNT* accounts, int count);
int WriteChartDescription(const char* chartCode, std::uint32_t account, const char* description);
// Writes the chart's own marker (client 0, sequence 0) of each group of `groups` that the chart does not hold yet.
[[nodiscard]] int EnsureChartGroupMarkers(const char* chartCode, std::uint32_t recordType, const std::vector<int>& groups);
// Deletes every record of the client in the chart structure file: its accounts and its group mappings of every
// record type. A chart without its file holds none.
[[nodiscard]] int DeleteClientChartRecords(const char* chartCode, std::uint32_t client);

// Business types and sub-types of clients.
//
// Assets file dvar1201.kql (61-byte records, key {u32 client number, 39 bytes}): the client's record (the rest
// of the key zero) holds the business type (u16) at byte 45 and the business sub-type (i16) at byte 47.
// Client database DVAR1005.KQL (28-byte records, key the visible id: 11 characters NUL-padded to 12 bytes, read
// with a 15-byte key buffer): the client number (u32) at byte 12, status words at bytes 20 (bit 0: active) and 24 (bit 0: closed).
class BusinessTypeDataAccess {
public:
    static std::int32_t GetBusinessType(const PMCO_INT_REF& client);
    // The business type of the client with this visible id; 0 when none.
    static std::int32_t GetBusinessType(const char* visibleId);
    static std::int32_t GetBusinessSubTypeFromBusinessNumber(std::uint32_t clientNo);
};
[[nodiscard]] int WriteClientBusinessType(std::uint32_t clientNo, std::int32_t businessType, std::int32_t subtype);
// The greatest client number of the business-type records (dvar1201.kql, keyed by the client number first), read
// by one get of its last key; 0 when there is none or no file. Status kBsOk, or what the file could not be read with.
[[nodiscard]] int GreatestBusinessTypeClient(std::uint32_t* clientNo);
[[nodiscard]] int WriteClientDatabaseRecord(const char* visibleId, std::uint32_t clientNo, std::uint32_t status20,
                              std::uint32_t status24);
