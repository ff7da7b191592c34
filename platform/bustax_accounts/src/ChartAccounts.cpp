/*
 * Keeps a chart of accounts in keyed record files, and the business type of a client beside it. A
 * client's subtype selects record type 10 or 11, which leads the mapping key {type, business,
 * group, sequence}. Populate turns the shared mapping, business 0, into GROUP_CONTROL tables
 * behind two global pointers. The additions and group account lists walk those tables, so until
 * Populate has run they hold nothing but their end row. Apart from ReadAccountsList, which prefers
 * the shared dvcs_fcb when it is open, the functions open a file for the one call and close it
 * again.
 */
#include "bustaxaccounts/ChartAccounts.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartDatabase.h"
#include "bustaxperiod/SessionGlobals.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"

// Both pointers are null until Populate has run. They point into static vectors that each Populate
// rebuilds, so a row pointer kept across a second call no longer holds.
GROUP_CONTROL* g_DefaultGroupControl = nullptr;
GROUP_CONTROL* g_GroupControl = nullptr;

namespace {

constexpr const char* kSource = "ChartAccounts";
constexpr int kChartRecord = 1040;
constexpr int kChartKey = 16;

std::string ChartFile(const std::string& chart) { return "dvcs" + chart + ".kql"; }

// Any failing status becomes null, so callers cannot tell a missing file from another error. The
// write functions report such a null as kBsFileNotFound; code that needs the real status calls
// _btopen itself.
KQ_FCB* Open(const std::string& name, int record, int key, bool readOnly) {
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, record, key, GetDBPath(), name.c_str(), owner, readOnly ? kBtModeReadOnly : kBtModeNormal,
                kSource, __LINE__, 0) != kBsOk)
        return nullptr;
    return fcb;
}

// Goes through memcpy because the target need not be aligned: WriteChartDescription puts its words
// at offset 5.
void PutWords(char* at, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    const std::uint32_t w[4] = {a, b, c, d};
    std::memcpy(at, w, 16);
}
// The index counts four-byte words, not bytes: Word(rec, 3) reads bytes 12 to 15, the sequence of
// a mapping row.
std::uint32_t Word(const char* rec, int i) {
    std::uint32_t v = 0;
    std::memcpy(&v, rec + 4 * i, 4);
    return v;
}

// Carries the sequence beside the account so that rows taken from the prefill cache can be sorted
// before they are handed out.
struct MappingRow {
    std::uint32_t seq;
    BT_ORBA_ACCOUNT key;
};

// Reads fields 20 to 23 from the file's own record buffer, so a cached image has to be copied into
// that buffer first. WriteChartGroupMapping fills the same four fields.
BT_ORBA_ACCOUNT UnpackMapping(KQ_FCB* fcb) {
    BT_ORBA_ACCOUNT k{};
    const FAC_ROW rows[] = {{20, 4, kFacNumber, &k.account}, {21, 4, kFacNumber, &k.sub_account},
                            {22, 4, kFacNumber, &k.word3},   {23, 4, kFacNumber, &k.word4}, {}};
    get_fac(rows, fcb, kChartKey);
    return k;
}

// Reads the rows {type, business, group, *} through an open chart file.
bool ReadMappingFromFile(KQ_FCB* fcb, std::uint32_t type, std::uint32_t business, std::int32_t group,
                         std::vector<MappingRow>* out) {
    // Sequence 0 is the lowest of a group, so the greater-or-equal read lands on the group's first
    // row, or on a row of some other group when it has none. The loop condition tells the two
    // apart.
    PutWords(fcb->key, type, business, static_cast<std::uint32_t>(group), 0);
    bool any = false;
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && Word(fcb->rec, 0) == type && Word(fcb->rec, 1) == business &&
           Word(fcb->rec, 2) == static_cast<std::uint32_t>(group)) {
        any = true;
        const std::uint32_t seq = Word(fcb->rec, 3);
        // Sequence 0 is a marker that the group exists and carries no account. A group with just
        // the marker therefore returns true and adds nothing to the output.
        if (seq != 0) out->push_back({seq, UnpackMapping(fcb)});
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    return any;
}

// Stores the record the buffer holds under its own key.
int Upsert(KQ_FCB* fcb, int keyLength) { return recordstore::UpdateOrInsertBuffer(fcb, keyLength, kSource, __LINE__); }

// Storage of the tables Populate builds.
std::vector<GROUP_CONTROL>& DefaultRows() {
    static std::vector<GROUP_CONTROL> rows;
    return rows;
}
std::vector<GROUP_CONTROL>& GroupRows() {
    static std::vector<GROUP_CONTROL> rows;
    return rows;
}
// Owns the account arrays that the accounts pointers of both row tables refer to, so it has to
// live as long as they do.
std::vector<std::vector<BT_ORBA_ACCOUNT>>& DefaultLists() {
    static std::vector<std::vector<BT_ORBA_ACCOUNT>> lists;
    return lists;
}

}  // namespace

// Subtype 1 alone gives 11. Everything else gives 10, including the -1 that
// GetBusinessSubTypeFromBusinessNumber returns for a client with no record. The business number
// and chart code have no influence.
std::uint32_t CDevuAccountRecordType::SelectRecordType(std::uint32_t, std::int32_t subtype, const char*) {
    return subtype == 1 ? 11 : 10;
}

CBusinessTaxAccountsDAO::CBusinessTaxAccountsDAO(const std::string& chartCode, std::uint32_t businessRecord,
                                                 std::int32_t subtype)
    : chart_(chartCode), business_(businessRecord), subtype_(subtype) {}

// Tries three sources in turn: the prefill cache when it is marked for this call, the chart
// already open in dvcs_fcb, then a read-only open of its own. False means that no row of the group
// was found, not even a marker; true with nothing added means an empty group. Accounts are
// appended, and what the collection already holds stays.
bool CBusinessTaxAccountsDAO::ReadAccountsList(std::int32_t groupId, CORBAAccountCollection& out) {
    const std::uint32_t type = CDevuAccountRecordType::SelectRecordType(business_, subtype_, chart_.c_str());
    std::vector<MappingRow> rows;
    bool any = false;
    // Taking the cache uses up its mark, so the next call reads the file unless the cache is
    // marked again. Once taken it is the sole source: a group it lacks counts as not found, even
    // if the file has it.
    if (const std::vector<std::string>* cache = dvcs_open != 0 ? CICORETakePrefillCache(dvcs_fcb) : nullptr) {
        // The cache holds record images; unpack each through a scratch buffer of the open file.
        std::vector<char> saved(dvcs_fcb->rec, dvcs_fcb->rec + dvcs_fcb->record_length);
        for (const std::string& image : *cache) {
            if (Word(image.data(), 0) != type || Word(image.data(), 1) != business_ ||
                Word(image.data(), 2) != static_cast<std::uint32_t>(groupId))
                continue;
            any = true;
            const std::uint32_t seq = Word(image.data(), 3);
            if (seq == 0) continue;
            // UnpackMapping works on the file's buffer, hence the copy. The smaller of the two
            // sizes keeps the copy inside both the image and the buffer.
            std::memcpy(dvcs_fcb->rec, image.data(), std::min<std::size_t>(image.size(), dvcs_fcb->record_length));
            rows.push_back({seq, UnpackMapping(dvcs_fcb)});
        }
        // Puts back the record the shared handle held on entry, so other users of dvcs_fcb do not
        // find the last cached image there.
        std::memcpy(dvcs_fcb->rec, saved.data(), saved.size());
        std::sort(rows.begin(), rows.end(), [](const MappingRow& a, const MappingRow& b) { return a.seq < b.seq; });
    } else if (dvcs_open != 0 && dvcs_fcb != nullptr) {
        // Unlike the cache branch, this one leaves the key, record and position of the shared
        // handle where the scan stopped.
        any = ReadMappingFromFile(dvcs_fcb, type, business_, groupId, &rows);
    } else {
        KQ_FCB* fcb = Open(ChartFile(chart_), kChartRecord, kChartKey, true);
        if (fcb == nullptr) return false;
        any = ReadMappingFromFile(fcb, type, business_, groupId, &rows);
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    if (!any) return false;
    for (const MappingRow& r : rows) {
        CORBAAccount a;
        a.account = r.key.account;
        a.sub_account = r.key.sub_account;
        a.word3 = r.key.word3;
        a.word4 = r.key.word4;
        out.Add(a);
    }
    return true;
}

// A null chart code is stored as an empty string, because constructing a std::string from null is
// undefined.
CBusinessTaxAccounts::CBusinessTaxAccounts(const char* chartCode, int, const PMCO_INT_REF& client, bool, bool, int,
                                           int)
    : chart_(chartCode != nullptr ? chartCode : ""), client_(client) {}

// The client decides nothing but the record type; the rows read are those of business 0, which all
// clients share. A chart that cannot be opened gives an empty map, the same as a chart without
// mappings.
std::map<std::int32_t, std::vector<BT_ORBA_ACCOUNT>> CBusinessTaxAccounts::ReadDefaultMappings() const {
    const std::int32_t subtype = BusinessTypeDataAccess::GetBusinessSubTypeFromBusinessNumber(client_.client_no);
    const std::uint32_t type = CDevuAccountRecordType::SelectRecordType(client_.client_no, subtype, chart_.c_str());
    std::map<std::int32_t, std::vector<BT_ORBA_ACCOUNT>> groups;
    if (KQ_FCB* fcb = Open(ChartFile(chart_), kChartRecord, kChartKey, true)) {
        PutWords(fcb->key, type, 0, 0, 0);
        int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
        // The group is left out of the condition on purpose: one pass collects all groups of the
        // type, and the map sorts them by signed id.
        while (status == kBsOk && Word(fcb->rec, 0) == type && Word(fcb->rec, 1) == 0) {
            // Indexing creates the entry before the sequence is looked at, so a group with only
            // its marker row still appears, with an empty list.
            auto& list = groups[static_cast<std::int32_t>(Word(fcb->rec, 2))];
            if (Word(fcb->rec, 3) != 0) list.push_back(UnpackMapping(fcb));
            status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
        }
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    return groups;
}

namespace {

// The captions of the tax account groups a chart files its accounts under.
constexpr std::pair<std::int32_t, const char*> kCategoryCaptions[] = {
    {300, "Dividends received"},
    {301, "Profits and losses on disposal of fixed assets"},
    {303, "Loan relationship items at the accounts rate"},
    {304, "Franked investment income"},
    {305, "Depreciation"},
    {306, "Rent receivable"},
    {310, "Interest receivable and payable"},
    {311, "Loan relationships taxed at source"},
    {312, "Turnover"},
    {313, "Disallowed expenses"},
    {314, "Income from group undertakings"},
    {315, "Amounts written off investments"},
    {316, "Amounts written back on investments"},
    {317, "Fixed asset additions"},
    {319, "Disallowed income"},
    {320, "Other items added back"},
};

}  // namespace

// Offers the groups the chart really has, leaving out ids of 0 and below. A group without a
// caption in the table gets a made-up one: 317 shows "Fixed asset additions", 318 shows "Account
// group 318".
std::vector<MENU_LINE_WITH_HEADINGS> CBusinessTaxAccounts::GetCategoryList() const {
    std::vector<MENU_LINE_WITH_HEADINGS> list;
    for (const auto& [group, accounts] : ReadDefaultMappings()) {
        if (group <= 0) continue;
        std::string caption = "Account group " + std::to_string(group);
        for (const auto& [id, text] : kCategoryCaptions)
            if (id == group) caption = text;
        list.push_back(MENU_LINE_WITH_HEADINGS{cLBW_STRING(caption), group});
    }
    // The closing row has group 0. No real row can be mistaken for it, since the loop above skips
    // such ids.
    list.push_back(MENU_LINE_WITH_HEADINGS{cLBW_STRING(""), 0});
    return list;
}

// 0 stands for an unreadable header as well as for a header whose type is 0.
int CBusinessTaxAccounts::GetBaseChartID(const char* chartCode) {
    ChartHeader header;
    return ReadChartHeader(chartCode, &header) ? static_cast<int>(header.chart_type) : 0;
}

// Rebuilds both tables from the file. It returns true even when no mapping was read; the tables
// then consist of the end row alone, and the global pointers are still set.
bool CBusinessTaxAccounts::Populate() {
    std::map<std::int32_t, std::vector<BT_ORBA_ACCOUNT>> groups = ReadDefaultMappings();
    DefaultLists().clear();
    DefaultRows().clear();
    GroupRows().clear();
    // Reserving up front keeps the outer vector from regrowing while rows already hold pointers
    // into its lists.
    DefaultLists().reserve(groups.size());
    for (auto& [id, list] : groups) {
        DefaultLists().push_back(std::move(list));
        GROUP_CONTROL row{};
        row.group_id = id;
        row.source = 1;
        strncpy2(row.key, chart_.c_str(), sizeof row.key);
        row.count = static_cast<std::uint32_t>(DefaultLists().back().size());
        row.accounts = row.count != 0 ? DefaultLists().back().data() : nullptr;
        DefaultRows().push_back(row);
    }
    // Walkers have no row count and stop at group id -1, so this row must stay last in both
    // tables.
    GROUP_CONTROL end{};
    end.group_id = -1;
    DefaultRows().push_back(end);
    // The copy is shallow: rows of both tables point to the same account arrays. A change to a
    // row's own fields stays in one table, while a change to an account shows through both.
    GroupRows() = DefaultRows();
    // Taken only after the last push_back, because growing the vectors would move their rows.
    g_DefaultGroupControl = DefaultRows().data();
    g_GroupControl = GroupRows().data();
    return true;
}

namespace {

constexpr std::int32_t kFixedAssetAdditionsGroup = 317;

// The accounts of the fixed-asset additions group in the account-group table; none without the table or the group.
std::vector<BT_ORBA_ACCOUNT> FixedAssetAdditionsAccounts() {
    std::vector<BT_ORBA_ACCOUNT> accounts;
    if (g_GroupControl == nullptr) return accounts;
    for (const GROUP_CONTROL* row = g_GroupControl; row->group_id != -1; ++row) {
        // Does not stop at the first match, so accounts of several rows with this group id would
        // be joined in table order. An empty group has a null accounts pointer and is passed over.
        if (row->group_id != kFixedAssetAdditionsGroup || row->accounts == nullptr) continue;
        for (std::uint32_t i = 0; i < row->count; ++i)
            if (row->accounts[i].account != 0) accounts.push_back(row->accounts[i]);
    }
    return accounts;
}

}  // namespace

// The list ends with a row of zeros. Accounts numbered 0 were already dropped by
// FixedAssetAdditionsAccounts, so no real row can look like the end.
std::vector<BT_ADDITIONS_ROW> CBusinessTaxAccounts::GetAdditionsListCTax() {
    std::vector<BT_ADDITIONS_ROW> rows;
    for (const BT_ORBA_ACCOUNT& a : FixedAssetAdditionsAccounts()) rows.push_back({a.account, a.sub_account});
    rows.push_back({0, 0});
    return rows;
}

// Uses the same accounts as GetAdditionsListCTax in a four-value row that holds the account number
// twice, and ends with kGroupAccountsEnd instead of 0.
std::vector<BT_GROUP_ACCOUNT_ROW> CBusinessTaxAccounts::GetGroupAccounts() {
    std::vector<BT_GROUP_ACCOUNT_ROW> rows;
    for (const BT_ORBA_ACCOUNT& a : FixedAssetAdditionsAccounts()) rows.push_back({a.account, 0, a.account, a.sub_account});
    rows.push_back({kGroupAccountsEnd, 0, 0, 0});
    return rows;
}

// Turns down negative ids, which covers the -1 end row, and group 312 for business type 8005. So
// 8005 with 312 is false, while 8005 with 313 and any other type with 312 are true.
bool GetIsValidGroupControlCTax(const GROUP_CONTROL& row, std::int32_t businessType) {
    if (row.group_id < 0) return false;
    return !(businessType == 8005 && row.group_id == 312);
}

// The caller's buffer must take 61 bytes. It is emptied before any other check, so every false
// return with a buffer leaves an empty string in it.
bool AccountDescriptions::GetAccountDescriptionCTax(const PMCO_INT_REF& client, int, const BT_ORBA_ACCOUNT* key,
                                                    const char* chartCode, char* out) {
    if (out == nullptr) return false;
    out[0] = '\0';
    if (key == nullptr || chartCode == nullptr || key->account == 0) return false;
    KQ_FCB* fcb = Open(ChartFile(chartCode), kChartRecord, kChartKey, true);
    if (fcb == nullptr) return false;
    // Goes from the most specific key to the most general. For client 7, account 4000, sub-account
    // 2 the pairs are {7, 2}, {0, 2}, {7, 0} and {0, 0}. The shared text of a sub-account
    // therefore wins over the client's own text for the main account.
    const std::uint32_t tries[4][2] = {{client.client_no, key->sub_account},
                                       {0, key->sub_account},
                                       {client.client_no, 0},
                                       {0, 0}};
    for (const auto& t : tries) {
        PutWords(fcb->key, kChartAccountRecordType, t[0], key->account, t[1]);
        if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) continue;
        char text[61] = {};
        const FAC_ROW rows[] = {{1, 61, kFacText, text}, {}};
        get_fac(rows, fcb, kChartKey);
        // A record with blank text does not end the search; the next, more general key still gets
        // its turn.
        if (text[0] != '\0') {
            strncpy2(out, text, 61);
            break;
        }
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return out[0] != '\0';
}

namespace {
std::string ChartAccountsFile(const char* chart) { return std::string("dvca") + chart + ".kql"; }
constexpr std::uint32_t kChartHeaderKind = 1;
}  // namespace

// The output is reset before anything can fail, so after a false return it holds default values
// and nothing from an earlier chart.
bool ReadChartHeader(const char* chartCode, ChartHeader* out) {
    *out = ChartHeader{};
    if (chartCode == nullptr || *chartCode == '\0') return false;
    KQ_FCB* fcb = Open(ChartAccountsFile(chartCode), kChartAccountsRecordLength, kChartAccountsKeyLength, true);
    if (fcb == nullptr) return false;
    // Zeros after the kind make this the lowest key of that kind. The greater-or-equal read then
    // finds the first header record whatever follows the kind in its key, and checking word 0
    // rejects a record of another kind.
    const std::uint32_t key[3] = {kChartHeaderKind, 0, 0};
    std::memcpy(fcb->key, key, sizeof key);
    const bool found =
        _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk && Word(fcb->rec, 0) == kChartHeaderKind;
    if (found) {
        // Type, version and family lie at bytes 12, 16 and 20. WriteChartHeader stores them at the
        // same offsets, so the two must change together.
        out->chart_type = Word(fcb->rec, 3);
        out->version = Word(fcb->rec, 4);
        std::memcpy(out->family, fcb->rec + 20, 4);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

// The kind is followed by two zero words each time, so writing again replaces the header stored
// before instead of adding another.
int WriteChartHeader(const char* chartCode, const ChartHeader& header) {
    KQ_FCB* fcb = Open(ChartAccountsFile(chartCode), kChartAccountsRecordLength, kChartAccountsKeyLength, false);
    if (fcb == nullptr) return kBsFileNotFound;
    // Clearing the whole record first keeps bytes of an earlier record out of the parts that are
    // not set below.
    std::memset(fcb->rec, 0, fcb->record_length);
    PutWords(fcb->rec, kChartHeaderKind, 0, 0, header.chart_type);
    std::memcpy(fcb->rec + 16, &header.version, 4);
    std::memcpy(fcb->rec + 20, header.family, 4);
    const int status = Upsert(fcb, kChartAccountsKeyLength);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// Stores a description under {type, client, account, sub}, the key GetAccountDescriptionCTax looks
// up. Client 0 makes it the shared text, and sub 0 the text its last two tries fall back on.
int WriteChartAccount(const char* chartCode, std::uint32_t client, std::uint32_t account, std::uint32_t sub,
                      const char* description) {
    KQ_FCB* fcb = Open(ChartFile(chartCode), kChartRecord, kChartKey, false);
    if (fcb == nullptr) return kBsFileNotFound;
    std::memset(fcb->rec, 0, fcb->record_length);
    PutWords(fcb->rec, kChartAccountRecordType, client, account, sub);
    char text[61] = {};
    strncpy2(text, description, sizeof text);
    const FAC_ROW rows[] = {{1, 61, kFacText, text}, {}};
    insert_fac(fcb, rows, kChartKey);
    const int status = Upsert(fcb, kChartKey);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// Writes the marker at sequence 0 and the accounts at 1 to count, stopping at the first failing
// status. With count 0 just the marker is written and accounts may be null. Rows already stored
// with a sequence above count are left as they are.
int WriteChartGroupMapping(const char* chartCode, std::uint32_t recordType, std::uint32_t client,
                           std::int32_t groupId, const BT_ORBA_ACCOUNT* accounts, int count) {
    KQ_FCB* fcb = Open(ChartFile(chartCode), kChartRecord, kChartKey, false);
    if (fcb == nullptr) return kBsFileNotFound;
    int status = kBsOk;
    for (int i = 0; i <= count && status == kBsOk; ++i) {
        std::memset(fcb->rec, 0, fcb->record_length);
        PutWords(fcb->rec, recordType, client, static_cast<std::uint32_t>(groupId), static_cast<std::uint32_t>(i));
        if (i > 0) {
            // Sequence i belongs to accounts[i - 1], because sequence 0 is taken by the marker:
            // the first account is stored at sequence 1.
            BT_ORBA_ACCOUNT k = accounts[i - 1];
            const FAC_ROW rows[] = {{20, 4, kFacNumber, &k.account}, {21, 4, kFacNumber, &k.sub_account},
                                    {22, 4, kFacNumber, &k.word3},   {23, 4, kFacNumber, &k.word4}, {}};
            insert_fac(fcb, rows, kChartKey);
        }
        status = Upsert(fcb, kChartKey);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// Works in two passes: it collects the missing groups through a read-only handle, closes it, then
// writes. WriteChartGroupMapping opens the chart itself, so no handle is held here while it does.
// A group listed twice is written twice to the same key, with the same result.
int EnsureChartGroupMarkers(const char* chartCode, std::uint32_t recordType, const std::vector<int>& groups) {
    KQ_FCB* fcb = Open(ChartFile(chartCode), kChartRecord, kChartKey, true);
    if (fcb == nullptr) return kBsFileNotFound;
    int status = kBsOk;
    std::vector<int> missing;
    for (int group : groups) {
        PutWords(fcb->key, recordType, 0, static_cast<std::uint32_t>(group), 0);
        // Only the existence of the key matters, so the record itself is not fetched.
        const int found = _bt(kBtGetEqual + kBtKeyOnly, fcb, 0, kSource, __LINE__, 0);
        if (found == kBsKeyNotFound) {
            missing.push_back(group);
        } else if (found != kBsOk) {
            // A status other than "not found" says nothing about the marker. It ends the search
            // and is returned, and none of the markers collected so far is written.
            status = found;
            break;
        }
    }
    (void)_btclose(&fcb, kSource, __LINE__, 0);  // a read-only handle has nothing to keep
    for (std::size_t i = 0; i < missing.size() && status == kBsOk; ++i)
        status = WriteChartGroupMapping(chartCode, recordType, 0, missing[i], nullptr, 0);
    return status;
}

// Opens the file directly because the status matters here: a chart file that does not exist has
// nothing to delete and counts as success, while other open errors are passed on.
int DeleteClientChartRecords(const char* chartCode, std::uint32_t client) {
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, kChartRecord, kChartKey, GetDBPath(), ChartFile(chartCode).c_str(), owner,
                         kBtModeNormal, kSource, __LINE__, 0);
    if (status == kBsFileNotFound) return kBsOk;
    if (status != kBsOk) return status;
    // One range of keys a record type: {type, client, *, *}, from one type present to the next.
    std::uint32_t type = 0;
    for (;;) {
        // The type comes before the client in the key, so the client's records are scattered and
        // each type needs its own seek. With types 10 and 11 in the file, the seek for {0, 7}
        // lands on type 10, {10, 7} is then deleted, and so on upwards.
        PutWords(fcb->key, type, client, 0, 0);
        status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
        while (status == kBsOk && Word(fcb->rec, 0) == type && Word(fcb->rec, 1) == client) {
            status = _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
            // Reading on after the delete continues from the place of the removed record, so the
            // range needs no new seek.
            if (status == kBsOk) status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
        }
        if (status != kBsOk) break;
        // Landing on the same type means the client's range there is finished, so the next type is
        // tried. Landing on a higher one jumps straight to it, which skips numbers no record uses.
        const std::uint32_t next = Word(fcb->rec, 0) == type ? type + 1 : Word(fcb->rec, 0);
        // Adding 1 to the largest 32-bit type wraps to 0, and without this test the loop would
        // start over.
        if (next <= type) break;  // the highest type
        type = next;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    // Running past the last record is the normal way out of the loop, so end of file and key not
    // found count as success.
    return status == kBsOk || status == kBsEndOfFile || status == kBsKeyNotFound ? kBsOk : status;
}

int WriteChartDescription(const char* chartCode, std::uint32_t account, const char* description) {
    KQ_FCB* fcb = Open("dvar0503.kql", 1051, 35, false);
    if (fcb == nullptr) return kBsFileNotFound;
    std::memset(fcb->rec, 0, fcb->record_length);
    // The 35-byte key starts with the chart code in bytes 0 to 4. The four words fill bytes 5 to
    // 20, and the rest stays zero from the memset.
    strncpy2(fcb->rec, chartCode, 5);
    PutWords(fcb->rec + 5, 1, account, 0, 0);
    char text[61] = {};
    strncpy2(text, description, sizeof text);
    const FAC_ROW rows[] = {{501, 61, kFacText, text}, {}};
    insert_fac(fcb, rows, 35);
    const int status = Upsert(fcb, 35);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// ---- business types ----

namespace {
// Looks up the client number followed by zeros up to the key length, so only a record whose
// remaining key bytes are zero matches. The two outputs are left untouched when nothing is found.
bool ReadAssetRecord(std::uint32_t clientNo, std::int16_t* type, std::int16_t* subtype) {
    KQ_FCB* fcb = Open("dvar1201.kql", 61, 43, true);
    if (fcb == nullptr) return false;
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &clientNo, 4);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    if (found) {
        std::memcpy(type, fcb->rec + 45, 2);
        std::memcpy(subtype, fcb->rec + 47, 2);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}
}  // namespace

std::int32_t BusinessTypeDataAccess::GetBusinessType(const PMCO_INT_REF& client) {
    std::int16_t type = 0, subtype = 0;
    // The cast reads the stored 16 bits as unsigned: a type of 40000 comes back as 40000, where
    // the signed value would be -25536. A client without a record gives 0.
    return ReadAssetRecord(client.client_no, &type, &subtype) ? static_cast<std::uint16_t>(type) : 0;
}

// Turns the visible id into a client number through the client index and then reads the type by
// number. An unknown id and an entry with number 0 both give 0.
std::int32_t BusinessTypeDataAccess::GetBusinessType(const char* visibleId) {
    if (visibleId == nullptr) return 0;
    char id[12] = {};
    strncpy2(id, visibleId, sizeof id);
    striptail(id);
    clientindex::Entry entry;
    if (!clientindex::Find(id, &entry)) return 0;
    return entry.number != 0 ? GetBusinessType(PMCO_INT_REF{2, entry.number}) : 0;
}

// Returns -1 when there is no record, which keeps that case apart from a stored subtype of 0.
std::int32_t BusinessTypeDataAccess::GetBusinessSubTypeFromBusinessNumber(std::uint32_t clientNo) {
    std::int16_t type = 0, subtype = 0;
    return ReadAssetRecord(clientNo, &type, &subtype) ? subtype : -1;
}

// Builds the whole record anew, so the bytes beyond the number, type and subtype become zero even
// if the client already had a record. Type and subtype are cut to 16 bits, at the offsets
// ReadAssetRecord uses.
int WriteClientBusinessType(std::uint32_t clientNo, std::int32_t businessType, std::int32_t subtype) {
    KQ_FCB* fcb = Open("dvar1201.kql", 61, 43, false);
    if (fcb == nullptr) return kBsFileNotFound;
    std::memset(fcb->rec, 0, fcb->record_length);
    std::memcpy(fcb->rec, &clientNo, 4);
    const std::uint16_t type = static_cast<std::uint16_t>(businessType);
    const std::int16_t sub = static_cast<std::int16_t>(subtype);
    std::memcpy(fcb->rec + 45, &type, 2);
    std::memcpy(fcb->rec + 47, &sub, 2);
    const int status = Upsert(fcb, 43);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// A missing or empty file is not an error: the result is kBsOk with client number 0.
int GreatestBusinessTypeClient(std::uint32_t* clientNo) {
    *clientNo = 0;
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, 61, 43, GetDBPath(), "dvar1201.kql", owner, kBtModeReadOnly, kSource,
                               __LINE__, 0);
    if (opened == kBsFileNotFound) return kBsOk;
    if (opened != kBsOk) return opened;
    // The last key in file order is enough, as its first four bytes are the client number; the
    // record is not needed.
    const int status = _bt(kBtGetLast + kBtKeyOnly, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) std::memcpy(clientNo, fcb->key, 4);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk || status == kBsEndOfFile ? kBsOk : status;
}

int WriteClientDatabaseRecord(const char* visibleId, std::uint32_t clientNo, std::uint32_t status20,
                              std::uint32_t status24) {
    char id[12] = {};
    strncpy2(id, visibleId, sizeof id);
    return clientindex::Write(clientindex::Entry{id, clientNo, status20, status24});
}
