/*
 * Reads a client's account totals, keeps the account-group table in step with the chart database
 * and fills the client's address lines. The totals need the shared posting file, which is opened
 * on demand from the client's posting code. Rows of the group table start as copies of the default
 * rows, whose lists belong to the shared library, and a mapping found in the database replaces the
 * list with one allocated here. Building overwrites list pointers without freeing them, so lists
 * of an earlier build have to go through FreeAccountGroupTable first.
 */
#include "records/client/ReadAccountTotals.h"
#include "records/client/BusinessDetails.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartDatabase.h"
#include "bustaxaccounts/PostingCodes.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ModuleFiles.h"
#include "records/computation/ResultRecord.h"
#include "practice/addressbook.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "records/client/ClientAddressTables.h"
#include "records/client/PostingMasterCTAX.h"
#include "suite/toolbar.h"

KQ_FCB* dvarclidb_fcb = nullptr;
std::uint32_t g_AccountTotalsReadTime = 0;

namespace {

constexpr const char* kSource = "ReadAccountTotals";

// When no code is found the record keeps the one it has.
void LookUpPostingCode(G_CURRENCY* record) {
    const std::string code = postingcodes::Find(GetToolBar()->chart_code, record->client_no);
    if (!code.empty()) strncpy2(record->posting_code, code.c_str(), sizeof record->posting_code);
}

// Turnover and expenses of the profits record; both 0 without the record.
void ReadProfitsRecord(std::uint32_t clientNo, std::uint32_t periodId, double* turnover, double* expenses) {
    double one = 0.0;
    const FAC_ROW rows[] = {{8100, 8, kFacNumber, turnover}, {8101, 8, kFacNumber, expenses}, {8102, 8, kFacNumber, &one}, {}};
    clear_fac(rows);
    const recordstore::FileForUse file(dvar1350_fcb, GetDBPath(), "dvar1350.kql", owner, kBtModeReadOnly, kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return;
    CT600RecordKey key{kProfitsRecordType, clientNo, periodId, 0, 0};
    // The whole key buffer is cleared first, so no bytes of an earlier search remain behind the
    // copied key.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &key, sizeof key);
    // The fields are read only on an exact key match; after any other status the amounts stay as
    // clear_fac left them.
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) get_fac(rows, fcb, 18);
}

bool IsOwnedByDefaults(const GROUP_CONTROL& row, std::size_t index) {
    // A row that kept the default row's list must not have that list freed: the shared library owns it.
    if (g_DefaultGroupControl == nullptr) return false;
    // The default table has no count, only an end row with group_id -1, so it is walked from the
    // start: an index at or past the end row has no default to share a list with.
    for (std::size_t i = 0; i <= index; ++i) {
        if (g_DefaultGroupControl[i].group_id == -1) return false;
        if (i == index) return g_DefaultGroupControl[i].accounts == row.accounts;
    }
    return false;
}

// Each offset is the sum of the sizes before it (41 + 41 + 41 = 123, + 26 = 149, + 21 = 170), so
// the answer must hold at least 179 bytes. The buffer of 42 leaves room for a terminator after the
// longest field.
void CopyAddressFields(G_CURRENCY* record, const unsigned char* answer) {
    static constexpr int kOffsets[6] = {0, 41, 82, 123, 149, 170};
    static constexpr int kSizes[6] = {41, 41, 41, 26, 21, 9};
    for (int i = 0; i < 6; ++i) {
        char field[42] = {};
        std::memcpy(field, answer + kOffsets[i], std::size_t(kSizes[i]));
        field[kSizes[i]] = 0;
        strncpy2(record->address[i], field, sizeof record->address[i]);
    }
}

}  // namespace

totals_block* ReadClientAccountTotals(G_CURRENCY* record, std::int32_t postingEntry) {
    // Reset before anything can return, so a client that is no charity, or a failed open, does not
    // keep the net profit of the client before.
    SetNetProfit(0.0);
    if (record == nullptr) return nullptr;
    // A posting file that is already open is used without comparing its code with the record's, so
    // it must belong to this client.
    if (g_post_fcb == nullptr) {
        // The posting code is looked up by client number, so a missing number has to be filled
        // from the toolbar's client first.
        if (record->client_no == 0) {
            if (const auto number = static_cast<std::uint32_t>(GetClientNumberForVisibleId(GetToolBar()->visible_id)))
                SetClientNumber(*record, number);
        }
        if (record->posting_code[0] == '\0') LookUpPostingCode(record);
        ORBAPostingsDataAccess::OpenPostFCB(record->posting_code, record->chart_code);
    }
    totals_block* block = nullptr;
    // Tested again because the open above may have failed; the block then stays null.
    if (g_post_fcb != nullptr) {
        block = CAccountTotalDataAccess::ReadAccountTotals(record, static_cast<std::uint32_t>(postingEntry), nullptr, 1);
        // With turnover 50,000 and expenses 42,000 a charity gets a net profit of 8,000; without a
        // profits record it gets 0.
        if (IsCharity(BusinessTypeDataAccess::GetBusinessType(record->client_ref))) {
            double turnover = 0.0, expenses = 0.0;
            ReadProfitsRecord(record->client_ref.client_no, record->period_id, &turnover, &expenses);
            SetNetProfit(turnover - expenses);
        }
    }
    // Set even when the posting file did not open, so a non-zero time does not prove that totals
    // were returned.
    g_AccountTotalsReadTime = static_cast<std::uint32_t>(std::time(nullptr));
    return block;
}

double GetAccountTotalByNumber(std::uint32_t account) {
    const BT_ORBA_ACCOUNT key{account, 0, 0, 0};
    return CAccountTotalHelper::acc_total(key);
}

double GetAccountTotalForKey(const BT_ORBA_ACCOUNT* key) {
    return key != nullptr ? CAccountTotalHelper::acc_total(*key) : 0.0;
}

std::int16_t ReadAccountGroupAccounts(G_CURRENCY* record, GROUP_CONTROL* row, std::int16_t source) {
    if (record == nullptr || row == nullptr) return 0;
    // The chart's own mapping is stored under business number 0, the client's under its client
    // number.
    const std::uint32_t second = source == 1 ? 0 : record->client_no;
    CBusinessTaxAccountsDAO dao(record->chart_code, second, record->subtype);
    CORBAAccountCollection accounts;
    // Returning before the row is touched lets BuildAccountGroupTable keep the default list when
    // neither mapping exists.
    if (!dao.ReadAccountsList(row->group_id, accounts)) return 0;
    row->source = static_cast<std::uint8_t>(source);
    // The key holds the chart code as text for source 1, otherwise the four raw bytes of the
    // client number; clearing it first leaves no remains of the other form.
    std::memset(row->key, 0, sizeof row->key);
    if (source == 1) strncpy2(row->key, record->chart_code, sizeof row->key);
    else std::memcpy(row->key, &record->client_no, 4);
    row->count = static_cast<std::uint32_t>(accounts.Size());
    // The old pointer is dropped without a free, because in BuildAccountGroupTable it is still the
    // default row's list.
    row->accounts = nullptr;
    if (row->count != 0) {
        row->accounts = static_cast<BT_ORBA_ACCOUNT*>(std::calloc(row->count, sizeof(BT_ORBA_ACCOUNT)));
        if (row->accounts == nullptr) {
            // The count must not promise entries that do not exist. The result is still 1, so the
            // caller does not fall back to the chart.
            row->count = 0;
            return 1;
        }
        // The collection counts from 1, the array from 0.
        for (int i = 1; i <= accounts.Size(); ++i) row->accounts[i - 1] = accounts.Get(i)->GetBTORBAAccount();
    }
    return 1;
}

void BuildAccountGroupTable(G_CURRENCY* record) {
    if (record == nullptr || g_DefaultGroupControl == nullptr || g_GroupControl == nullptr) return;
    if (dvcs_open != 0 && dvcs_fcb != nullptr) {
        const std::int32_t subtype = BusinessTypeDataAccess::GetBusinessSubTypeFromBusinessNumber(record->client_no);
        const std::uint32_t type =
            CDevuAccountRecordType::SelectRecordType(record->client_no, subtype, record->chart_code);
        CICORE_COLUMN_INFO info{};
        std::string typeColumn, busColumn;
        if (CICOREGetDbColumnInfoFromFixedFieldName("dvcsxxxx.kql", "f_record_type", &info) > 0 &&
            info.column_name[0] != '\0')
            typeColumn = info.column_name;
        if (CICOREGetDbColumnInfoFromFixedFieldName("dvcsxxxx.kql", "f_bus_recno", &info) > 0 &&
            info.column_name[0] != '\0')
            busColumn = info.column_name;
        // For type 3 and client 57 this selects type '3' with business number '57' or '0', so one
        // prefill covers both the client's mapping and the chart's.
        const std::string filter = typeColumn + " = '" + std::to_string(type) + "'" + " AND ( " + busColumn +
                                   " = '" + std::to_string(record->client_no) + "'" + " OR " + busColumn + " = '" +
                                   "0" + "' )";
        CICOREUsePrefillCacheEmulator2(dvcs_fcb, filter.c_str());
        // The end row is not copied, so g_GroupControl must already carry its own -1 row, where
        // the lookup and the freeing stop.
        for (int i = 0; g_DefaultGroupControl[i].group_id != -1; ++i) {
            g_GroupControl[i] = g_DefaultGroupControl[i];
            CICOREUsePrefillCacheForNextCall2(dvcs_fcb);
            // The client's mapping is tried first. One that exists but lists no account also
            // returns 1, and so hides the chart's mapping.
            if (ReadAccountGroupAccounts(record, &g_GroupControl[i], 2) == 0) {
                CICOREUsePrefillCacheForNextCall2(dvcs_fcb);
                ReadAccountGroupAccounts(record, &g_GroupControl[i], 1);
            }
        }
        CICOREDropPrefillCacheEmulator2(dvcs_fcb);
    } else {
        for (int i = 0; g_DefaultGroupControl[i].group_id != -1; ++i) g_GroupControl[i] = g_DefaultGroupControl[i];
    }
    // Results and posting master both depend on the groups, so the first are marked as not
    // computed and the second reloads.
    if (record->ctap_data != nullptr) record->ctap_data->computed = 0;
    if (record->posting_master != nullptr) record->posting_master->ReloadAccountGroups();
}

void GetAccountGroupAccounts(std::uint32_t groupId, ACCOUNT_GROUP_ACCOUNTS* out) {
    if (out == nullptr) return;
    out->count = 0;
    out->accounts = nullptr;
    if (g_GroupControl == nullptr) return;
    for (int i = 0; g_GroupControl[i].group_id != -1; ++i)
        if (g_GroupControl[i].group_id == static_cast<std::int32_t>(groupId)) {
            out->count = g_GroupControl[i].count;
            // This is the table's own list, not a copy: the caller must not free it, nor use it
            // after the table is freed.
            out->accounts = g_GroupControl[i].accounts;
            return;
        }
}

void FreeAccountGroupTable() {
    if (g_GroupControl == nullptr) return;
    for (std::size_t i = 0; g_GroupControl[i].group_id != -1; ++i) {
        GROUP_CONTROL& row = g_GroupControl[i];
        // Rows with source 0 never got a list from ReadAccountGroupAccounts, so there is nothing
        // of ours to free.
        if (row.source == 0 || row.accounts == nullptr) continue;
        if (!IsOwnedByDefaults(row, i)) std::free(row.accounts);
        // Nulling the pointer makes a second call harmless, but the count stays, so users must
        // test the pointer.
        row.accounts = nullptr;
    }
}

void FillClientAddressLines(G_CURRENCY* record) {
    if (record == nullptr) return;
    const unsigned char* bridge = GetPracticeManagerBridge();
    if (bridge == nullptr || bridge[6] == 0) return;
    if (record->client_no != 0) {
        if (unsigned char* answer = GetClientAddress(record->client_no, 0, kClientKindCompany)) {
            CopyAddressFields(record, answer);
            std::free(answer);
        }
    }
    // The default address is used only when all six lines are empty; a single filled line, even
    // one set before this call, keeps it out.
    bool empty = true;
    for (int i = 0; i < 6; ++i) empty = empty && record->address[i][0] == '\0';
    if (empty && record->client_no != 0) {
        if (unsigned char* def = GetDefaultAddress(record->client_no, 0, 2, GetTkConf())) {
            CopyAddressFields(record, def);
            std::free(def);
        }
    }
}
