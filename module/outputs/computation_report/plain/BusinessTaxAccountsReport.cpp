/*
 * Prints the client's accounts category by category and marks with '*' those that the
 * account-group table does not hold for the category. RunBusinessTaxAccountsReport loads the
 * categories and prepares the output; PrintBusinessTaxAccountsBody then goes through the
 * categories twice, first with the business's mapping (mode 2), then with the default one (mode
 * 1). For each category the default accounts missing from the table are gathered in a linked list,
 * which mode 2 merges into the business's accounts. That list, its cursor and the flag for marked
 * accounts are globals, so categories have to be printed one at a time and the list freed between
 * them.
 */
#include "outputs/computation_report/plain/BusinessTaxAccountsReport.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bustax/bustaxerror.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "records/client/ReadAccountTotals.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"
#include "sharedstrings/StringTableDEvu.h"
#include "suite/hostservices.h"
#include "winctl/boxes.h"

std::vector<MENU_LINE_WITH_HEADINGS> g_BusinessTaxCategoryList;
// Owns its nodes, which PrintBusinessTaxAccounts allocates and FreeBusinessTaxAccountList
// releases.
UnmappedAccountNode* g_UnmappedAccountList = nullptr;
// Points into the list above without owning anything: the first node that may still need printing.
// It has to be cleared whenever the list is freed.
UnmappedAccountNode* g_UnmappedAccountCursor = nullptr;
std::int32_t g_UnmappedAccountListEmpty = 1;
// Set to 1 when the body starts and cleared by PrintAccountLine at a marked account; decides
// whether the note explaining '*' is printed.
std::int32_t g_AllAccountsInDefaultMappings = 1;

namespace {

constexpr const char* kSource = "BusinessTaxAccounts";
constexpr int kReportIndex = 6;
constexpr std::uint32_t kTitleCaption = 218;
constexpr int kOutOfStore = 213;
constexpr int kTitleCharacters = 71;
constexpr int kHeadingAttribute = 21;
// The rows of the account-group table a chart's groups are looked up in.
constexpr int kVersion2Rows = 15;
constexpr int kOtherRows = 9;

// Columns wide enough for their whole texts in the fixed-pitch output: the category heading with its colon and a
// space, an account number with its sub-account, a 60-character description with its mark.
constexpr RP_COLUMN_ROW kHeaderSet[] = {{1000, 80, 0, 20, 22, 4, 4, 0}, {}};
constexpr RP_COLUMN_ROW kCategorySet[] = {{1000, 31, 1, 10, 52, 1, 1, 1}, {1001, 49, 1, 10, 52, 1, 1, 1}, {}};
constexpr RP_COLUMN_ROW kAccountSet[] = {{1000, 12, 1, 10, 52, 1, 1, 1}, {1001, 63, 1, 10, 52, 1, 1, 1}, {}};
constexpr RP_COLUMN_ROW kNoteSet[] = {{1000, 80, 1, 10, 52, 1, 1, 1}, {}};

RP_INIT_t g_Block{};
std::clock_t g_StartClock = 0;

// A list of accounts read for one category, freed when it goes out of scope.
struct AccountList {
    GROUP_CONTROL row{};
    bool read = false;  // false: neither the chart nor the table has the group
    // True only when row.accounts is heap memory of this list, whether the chart's reader gave it
    // or it was copied from the table.
    bool owned = false;
    AccountList() = default;
    AccountList(const AccountList&) = delete;
    AccountList& operator=(const AccountList&) = delete;
    ~AccountList() {
        if (owned) std::free(row.accounts);
    }
};

// Gives 0 for an index outside the list, which is how the loops of the body find their end; a
// category whose group is 0 would end them as well.
std::int32_t CategoryGroup(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < g_BusinessTaxCategoryList.size()
               ? g_BusinessTaxCategoryList[static_cast<std::size_t>(index)].group
               : 0;
}

// The row of the account-group table that holds the group; null when none does.
const GROUP_CONTROL* TableRow(std::int32_t group) {
    if (g_DefaultGroupControl == nullptr) return nullptr;
    // The table has no count: a row with group_id -1 closes it.
    for (const GROUP_CONTROL* row = g_DefaultGroupControl; row->group_id != -1; ++row)
        if (row->group_id == group) return row;
    return nullptr;
}

// The group's accounts from the chart's mapping (mode 1 the default, 2 the business's), else a copy of the
// account-group table's row. False after an allocation failure, reported under `line`.
bool ReadGroupList(std::int32_t group, int mode, AccountList* list, bool generalError, int line) {
    list->row = GROUP_CONTROL{};
    list->row.group_id = group;
    if (ReadAccountGroupAccounts(&g_CTaxCurrency, &list->row, static_cast<std::int16_t>(mode)) != 0) {
        list->read = true;
        list->owned = list->row.accounts != nullptr;
        return true;
    }
    const GROUP_CONTROL* table = TableRow(group);
    // A group found in neither place is not a failure: the result is true with read still false,
    // and the caller prints no accounts.
    if (table == nullptr) return true;
    list->row = *table;
    // The struct copy above brought the table's own pointer along. It is dropped so that the list
    // can only come to hold, and free, its own copy.
    list->row.accounts = nullptr;
    list->read = true;
    // An empty row still counts as read, so mode 2 can go on to print the default accounts
    // gathered for the category.
    if (table->count == 0 || table->accounts == nullptr) {
        list->row.count = 0;
        return true;
    }
    list->row.accounts = static_cast<BT_ORBA_ACCOUNT*>(std::calloc(table->count, sizeof(BT_ORBA_ACCOUNT)));
    if (list->row.accounts == nullptr) {
        list->read = false;
        if (generalError) _exgen_error(0, "Out of store in Business tax accounts", 0, kSource, line);
        else _BusTaxError(kOutOfStore, 0, 0, kSource, line);
        return false;
    }
    std::memcpy(list->row.accounts, table->accounts, table->count * sizeof(BT_ORBA_ACCOUNT));
    list->owned = true;
    return true;
}

std::string AccountText(std::int32_t account, std::int32_t subAccount) {
    char text[48];
    // Account 4000 with sub-account 12 gives "4000/12"; with sub-account 0 it gives "4000".
    if (subAccount != 0) std::snprintf(text, sizeof text, "%ld/%ld", static_cast<long>(account), static_cast<long>(subAccount));
    else std::snprintf(text, sizeof text, "%ld", static_cast<long>(account));
    return text;
}

void PrintAccountLine(std::int32_t account, std::int32_t subAccount, const char* description, std::int32_t group) {
    const std::string text = AccountText(account, subAccount);
    // Each '@' takes a column number from the arguments, ahead of the values for the rest of the
    // format; 1000 and 1001 are columns of the set selected by the caller.
    rp_print("@%s", 1000, text.c_str());
    if (IsAccountInAccountGroup(account, subAccount, group) == 0) {
        rp_print("@%s *", 1001, description);
        g_AllAccountsInDefaultMappings = 0;
    } else {
        rp_print("@%s ", 1001, description);
    }
    rp_flushlb();
}

// The format must hold exactly one floating-point conversion, which receives the seconds since the
// given clock value. Nothing is shown unless SQL timing is active.
void ShowTime(const char* format, std::clock_t since) {
    if (!IsSQLTimingActive()) return;
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC);
    wp_messagebox("Time", text);
}

}  // namespace

// The block passed in is not used: the report is prepared in this module's own g_Block.
void RunBusinessTaxAccountsReport(RP_INIT_t* /*block*/) {
    G_CURRENCY* client = &g_CTaxCurrency;
    const std::clock_t runStart = std::clock();
    // The chart's categories only: the account-group tables the loaded client was set up with stay as they are.
    const CBusinessTaxAccounts accounts(client->chart_code, client->version2, client->client_ref, false, true,
                                        CBusinessTaxAccounts::GetBaseChartID(client->chart_code),
                                        client->business_type);
    g_BusinessTaxCategoryList = accounts.GetCategoryList();
    ShowTime("Time Taken to run pre business tax accounts : %f\n", runStart);
    const cLBW_STRING title = CStringTableDEvu::GetString(kTitleCaption);
    // On any other result the preparation has already ended the report with the wrapper, so only
    // the clean-up below is left to do.
    if (PrepareBusinessTaxAccountsReport(&g_Block, title.c_str()) == 1) {
        g_StartClock = std::clock();
        PrintBusinessTaxAccountsBody();
        ShowTime("Time Taken to run business tax accounts : %f\n", g_StartClock);
        rp_throwpage();
        IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
        wrapper->EndReport();
        if (!wrapper->EndReportRun()) _exgen_error(0, "The report could not be written", 0, kSource, __LINE__);
    }
    // Runs whether or not the report was printed, so that neither the header callback nor the
    // global lists outlast this report.
    rp_setheader(nullptr);
    FreeBusinessTaxAccountList();
    g_BusinessTaxCategoryList.clear();
}

// Gives 1 when the report has begun and lines can be printed, 0 when the wrapper or the choice of
// output failed. The order matters: the wrapper fills the block, the output is chosen with it, and
// only then do the run and the report begin.
int PrepareBusinessTaxAccountsReport(RP_INIT_t* block, const char* title) {
    *block = RP_INIT_t{};
    strncpy2(block->title, title != nullptr ? title : "", kTitleCharacters + 1);
    G_CURRENCY* client = &g_CTaxCurrency;
    // strnlen bounds the read by the field's size, in case the name fills it without a terminator.
    const std::string name(client->name, strnlen(client->name, sizeof client->name));
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    PMCO_INT_REF key;
    std::memcpy(&key, &client->client_ref, sizeof key);
    bool ok = wrapper->PrepareReport(kReportIndex, block, "KQ REPORT", key, static_cast<long>(client->period_end.GetDay()),
                                     name, nullptr, nullptr);
    if (ok) {
        // The row names no files of its own: the default stem is the client's id with "MAP".
        char id[13] = {};
        const PMCO_INT_REF company{kClientKindCompany, client->client_no};
        // A client id of ACME01 gives the stem "ACME01-MAP"; when no id is found, output_file
        // stays as PrepareReport left it.
        if (GetFileNameFromRef(&company, id, sizeof id))
            std::snprintf(block->output_file, sizeof block->output_file, "%s-MAP", id);
        RP_SESSIONDATA session;
        GetSessionData(&session);
        ok = rp_selectoutput_withdefaultfilenames("KQ REPORT", &session, block, 1, 0, 0, &company, 0) != 0;
    }
    if (!ok) {
        wrapper->EndReport();
        return 0;
    }
    wrapper->BeginReportRun(block);
    wrapper->BeginReport(block);
    rp_initshow();
    return 1;
}

int PrintBusinessTaxAccountsHeader() {
    // The company the report is printed for, as the other reports' headings name it.
    static_cast<void>(PrintTaxDistrictHeader());  // always 0
    // The set is made and destroyed within each call, because the report writer calls this
    // function again for further pages.
    const std::uint16_t set = rp_columnset(0, kHeaderSet, 0, 0, 0);
    rp_selectset(set);
    std::string chart(g_CTaxCurrency.chart_code, strnlen(g_CTaxCurrency.chart_code, sizeof g_CTaxCurrency.chart_code));
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : chart) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rp_columnheadingon();
    rp_print("@BUSINESS TAX ACCOUNTS REPORT\n", 1000);
    rp_print("@CHART : %s\n", 1000, chart.c_str());
    rp_columnheadingoff();
    rp_destroyset(set, 0);
    return 0;
}

void PrintBusinessTaxAccountsBody() {
    // Reset here because the flag covers both passes of one report and may still be 0 from an
    // earlier one.
    g_AllAccountsInDefaultMappings = 1;
    G_CURRENCY* client = &g_CTaxCurrency;
    // A mean accounting period reports the dates of its first result record, any other its own.
    long start = client->period_start.GetDay(), end = client->period_end.GetDay();
    if (client->account_period != nullptr && client->account_period->GetIsMeanAccountingPeriod() &&
        client->ctap_data != nullptr) {
        start = client->ctap_data->ctap_start.GetDay();
        end = client->ctap_data->ctap_end.GetDay();
    }
    if (IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting())
        wrapper->SetReportPeriod(kReportIndex, client->client_ref, start, end, 1);
    // First pass, the business's mapping. Each pass stops at the first index without a group or as
    // soon as the person quits.
    for (int i = 0; CategoryGroup(i) != 0 && rp_userquit() == 0; ++i) {
        PrintBusinessTaxAccountCategory(i, 2);
        if (g_UnmappedAccountList != nullptr) FreeBusinessTaxAccountList();
    }
    // Uses up the rest of the page, so that the second pass starts on a new one; the header is set
    // only now and takes effect from that pass on.
    rp_lines(rp_linesleft());
    rp_setheader(&PrintBusinessTaxAccountsHeader);
    for (int i = 0; CategoryGroup(i) != 0 && rp_userquit() == 0; ++i) {
        PrintBusinessTaxAccountCategory(i, 1);
        FreeBusinessTaxAccountList();
    }
    // Left until both passes are done, since a marked account in either one calls for the note.
    if (g_AllAccountsInDefaultMappings == 0) PrintDefaultMappingNote();
}

// Prints one category's headings and accounts. The index must be one for which CategoryGroup gives
// a group, as the list is read below without a range check.
void PrintBusinessTaxAccountCategory(int index, int mode) {
    const std::int32_t group = CategoryGroup(index);
    // Both column sets are made for each category and destroyed at the end, so an early return
    // added in between would leave them behind.
    const std::uint16_t categorySet = rp_columnset(0, kCategorySet, 0, 0, 0);
    const std::uint16_t accountSet = rp_columnset(0, kAccountSet, 0, 0, 0);
    rp_flushlb();
    rp_selectset(categorySet);
    rp_print("@%aType Of Vazivudi Rur Account :", 1000, kHeadingAttribute);
    rp_print("@%s\n", 1001, g_BusinessTaxCategoryList[static_cast<std::size_t>(index)].caption.c_str());
    rp_selectset(accountSet);
    rp_flushlb();
    rp_print("@%aAccount", 1000, kHeadingAttribute);
    rp_print("@%aAccount Description", 1001, kHeadingAttribute);
    rp_flushlb();

    AccountList list;
    if (ReadGroupList(group, mode, &list, true, __LINE__) && list.read) {
        // Gathers the default accounts that the table lacks and sets the cursor to the first; this
        // has to come before the loop, which reads the cursor. The list is built in both modes but
        // printed from only in mode 2.
        PrintBusinessTaxAccounts(index);
        AccountDescriptionHelper descriptions;
        char description[61];
        for (std::uint32_t i = 0; i < list.row.count && list.row.accounts != nullptr; ++i) {
            const std::int32_t account = static_cast<std::int32_t>(list.row.accounts[i].account);
            const std::int32_t sub = static_cast<std::int32_t>(list.row.accounts[i].sub_account);
            // Steps over nodes already printed, so that the test below looks at one still waiting.
            while (g_UnmappedAccountCursor != nullptr && g_UnmappedAccountCursor->printed != 0)
                g_UnmappedAccountCursor = g_UnmappedAccountCursor->next;
            bool printed = false;
            // The default accounts the table lacks take their places among the business's accounts.
            if (mode == 2 && g_UnmappedAccountCursor != nullptr && g_UnmappedAccountCursor->account <= account &&
                g_UnmappedAccountCursor->sub_account <= sub) {
                // With 4000 waiting in the list and 4100 next in the business's mapping, 4000 is
                // printed first. Nodes that do not qualify yet stay unprinted for a later account
                // or for the closing loop.
                for (UnmappedAccountNode* node = g_UnmappedAccountCursor; node != nullptr; node = node->next) {
                    if (node->printed != 0 || node->account > account || node->sub_account > sub) continue;
                    PrintAccountLine(node->account, node->sub_account, node->description, group);
                    node->printed = 1;
                    // The list held this very account, so its line is already out and the code
                    // below must not print it a second time.
                    if (node->account == account && node->sub_account == sub) printed = true;
                }
            }
            if (printed) continue;
            // Leaves out an account only when the table has it but the default mapping does not.
            // In mode 1 the accounts come from the default mapping itself, so the first test
            // normally holds.
            if (LoadBusinessTaxAccountList(index, account, sub) == 1 || IsAccountInAccountGroup(account, sub, group) == 0) {
                descriptions.GetAccountDescription(&list.row.accounts[i], description);
                PrintAccountLine(account, sub, description, group);
            }
        }
        // Prints what the merge left over, such as default accounts numbered above the business's
        // last one, or all of them when the business has none in this category.
        if (mode == 2)
            for (UnmappedAccountNode* node = g_UnmappedAccountList; node != nullptr; node = node->next)
                if (node->printed == 0) {
                    PrintAccountLine(node->account, node->sub_account, node->description, group);
                    node->printed = 1;
                }
    }
    rp_destroyset(accountSet, 0);
    rp_destroyset(categorySet, 0);
}

// Looks for the exact pair of account and sub-account in the table's row for the group, not in the
// chart: 4000/1 is not found by an entry for 4000/0.
int IsAccountInAccountGroup(std::int32_t account, std::int32_t subAccount, std::int32_t group) {
    if (g_DefaultGroupControl == nullptr) return 0;
    // The search covers at most 15 rows for a version2 client and 9 for others, and ends sooner at
    // the row with group_id -1.
    const int rows = g_CTaxCurrency.version2 != 0 ? kVersion2Rows : kOtherRows;
    for (int i = 0; i < rows && g_DefaultGroupControl[i].group_id != -1; ++i) {
        const GROUP_CONTROL& row = g_DefaultGroupControl[i];
        if (row.group_id != group) continue;
        for (std::uint32_t k = 0; k < row.count && row.accounts != nullptr; ++k) {
            // An account of -1 closes a row's list before its count is reached.
            if (static_cast<std::int32_t>(row.accounts[k].account) == -1) break;
            if (static_cast<std::int32_t>(row.accounts[k].account) == account &&
                static_cast<std::int32_t>(row.accounts[k].sub_account) == subAccount)
                return 1;
        }
        // The first row with the group decides; rows after it are not searched.
        return 0;
    }
    return 0;
}

// Loads nothing for the caller: it gives 1 when the pair is in the default mapping, and 0 when it
// is not or the mapping could not be read. The mapping is read again at each call.
int LoadBusinessTaxAccountList(int index, std::int32_t account, std::int32_t subAccount) {
    AccountList list;
    if (!ReadGroupList(CategoryGroup(index), 1, &list, false, __LINE__) || !list.read) return 0;
    for (std::uint32_t i = 0; i < list.row.count && list.row.accounts != nullptr; ++i)
        if (static_cast<std::int32_t>(list.row.accounts[i].account) == account &&
            static_cast<std::int32_t>(list.row.accounts[i].sub_account) == subAccount)
            return 1;
    return 0;
}

// Prints nothing: it rebuilds the global list with the category's default accounts that are not in
// the table's row, and sets the cursor to its head.
void PrintBusinessTaxAccounts(int index) {
    // Done first, so that no nodes of an earlier category remain and an early return below leaves
    // the cursor null.
    FreeBusinessTaxAccountList();
    const std::int32_t group = CategoryGroup(index);
    AccountList list;
    if (!ReadGroupList(group, 1, &list, false, __LINE__) || !list.read) return;
    AccountDescriptionHelper descriptions;
    UnmappedAccountNode* last = nullptr;
    for (std::uint32_t i = 0; i < list.row.count && list.row.accounts != nullptr; ++i) {
        const BT_ORBA_ACCOUNT& entry = list.row.accounts[i];
        const std::int32_t account = static_cast<std::int32_t>(entry.account);
        const std::int32_t sub = static_cast<std::int32_t>(entry.sub_account);
        if (IsAccountInAccountGroup(account, sub, group) != 0) continue;
        // calloc zeroes the node, so printed starts at 0 and next ends the list.
        auto* node = static_cast<UnmappedAccountNode*>(std::calloc(1, sizeof(UnmappedAccountNode)));
        if (node == nullptr) {
            _BusTaxError(kOutOfStore, 0, 0, kSource, __LINE__);
            // Nodes made so far stay in the list. The cursor is still null, so they are not
            // merged, but the closing loop of mode 2 prints them.
            return;
        }
        char description[61];
        descriptions.GetAccountDescription(&entry, description);
        strncpy2(node->description, description, static_cast<int>(sizeof node->description));
        node->account = account;
        node->sub_account = sub;
        node->index = static_cast<std::int32_t>(i);
        // Appending at the tail keeps the order of the default mapping, which the merge follows
        // from the cursor on.
        if (last == nullptr) g_UnmappedAccountList = node;
        else last->next = node;
        last = node;
        g_UnmappedAccountListEmpty = 0;
    }
    g_UnmappedAccountCursor = g_UnmappedAccountList;
}

void FreeBusinessTaxAccountList() {
    for (UnmappedAccountNode* node = g_UnmappedAccountList; node != nullptr;) {
        // The link is read before its node is freed. An empty list passes straight through, so
        // calling this twice does no harm.
        UnmappedAccountNode* next = node->next;
        std::free(node);
        node = next;
    }
    g_UnmappedAccountList = nullptr;
    g_UnmappedAccountCursor = nullptr;
    g_UnmappedAccountListEmpty = 1;
}

void PrintDefaultMappingNote() {
    const std::uint16_t set = rp_columnset(0, kNoteSet, 0, 0, 0);
    rp_selectset(set);
    rp_print("@\n A '*' indicates that the account is not part of the default account mappings.\n", 1000);
    rp_destroyset(set, 0);
}
