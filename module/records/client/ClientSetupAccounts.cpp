// Client set-up steps over the accounts: the account totals, the account groups and the posting master.
#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "records/client/ReadAccountTotals.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientSetup.h"
#include "recordstore/kqhelpers.h"

namespace {
constexpr const char* kSource = "ClientSetup";
constexpr std::int32_t kDisallowedExpensesGroup = 313;
constexpr std::int32_t kCharityExcludedGroup = 312;

void FreeTotalsBlock() {
    if (acc_block != nullptr) _kqbc_free_struct(nullptr, acc_block, kSource, __LINE__);
    acc_block = nullptr;
}
}  // namespace

bool ClientSetup::SetupAccountTotals() {
    if (record_ == nullptr) return false;
    FreeTotalsBlock();
    acc_block = ReadClientAccountTotals(record_, static_cast<std::int32_t>(record_->posting_entry_no));
    if (acc_block == nullptr) return false;
    if (CAccountTotalHelper::GetNumberOfTotalsInAccBlock() == 0) {
        FreeTotalsBlock();
        return false;
    }
    return true;
}

bool ClientSetup::SetupAccountGroupMaps(int version2) {
    if (record_ == nullptr) return false;
    CBusinessTaxAccounts accounts(record_->chart_code, version2, record_->client_ref, false, true, 0,
                                  record_->entry_variant);
    return accounts.Populate();
}

std::vector<BT_ORBA_ACCOUNT> g_AutoDisallowedList;

void ClientSetup::SetupGroups() {
    FreeAccountGroupTable();
    BuildAccountGroupTable(record_);
    SetXBRLTagDefaults();
    GenerateAutoDisallowedList();
}

void ClientSetup::SetXBRLTagDefaults() {
    if (g_GroupControl == nullptr) return;
    for (GROUP_CONTROL* row = g_GroupControl; row->group_id != -1; ++row) {
        if (row->group_id != kDisallowedExpensesGroup || row->accounts == nullptr) continue;
        for (std::uint32_t i = 0; i < row->count; ++i) {
            BT_ORBA_ACCOUNT& item = row->accounts[i];
            if (item.word4 != 0 || item.sub_account != 0) continue;
            if (item.account == 295) item.word4 = 1;
            else if (item.account == 321) item.word4 = 12;
        }
    }
}

void ClientSetup::GenerateAutoDisallowedList() {
    g_AutoDisallowedList.clear();
    if (g_GroupControl == nullptr) return;
    const std::int32_t businessType = record_ != nullptr ? record_->business_type : 0;
    const int totals = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int t = 0; t < totals; ++t) {
        BT_ORBA_ACCOUNT total{};
        double amount = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(t, &total, &amount, &flags)) break;
        if (total.account == 0 || (flags & 1U) == 0) continue;
        for (const GROUP_CONTROL* row = g_GroupControl; row->group_id != -1; ++row) {
            if (row->group_id == kCharityExcludedGroup || !GetIsValidGroupControlCTax(*row, businessType)) continue;
            if (row->accounts == nullptr) continue;
            for (std::uint32_t i = 0; i < row->count; ++i)
                if (row->accounts[i].account == total.account && row->accounts[i].sub_account == total.sub_account)
                    g_AutoDisallowedList.push_back(BT_ORBA_ACCOUNT{total.account, total.sub_account, 0, 0});
        }
    }
}

void ClientSetup::RefreshPostings() {
    if (record_ == nullptr || record_->posting_master == nullptr) return;
    record_->posting_master->ClearAll();
    delete record_->posting_master;
    record_->posting_master = new CPostingMasterCTAX(record_->business_type, record_->ctap_data);
}
