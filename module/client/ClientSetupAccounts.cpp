// Client set-up steps over the accounts: the account totals, the account groups and the posting master.
#include <cstring>

#include "accounts/PostingMasterCTAX.h"
#include "accounts/ReadAccountTotals.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/SessionGlobals.h"
#include "client/ClientSetup.h"
#include "recordstore/kqhelpers.h"

namespace {
constexpr const char* kSource = "ClientSetup";

// Leaves acc_block null whether or not there was a block, so calling it twice never frees the same
// memory again.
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
    // The count takes no argument and works on the global acc_block, so the new block has to be
    // assigned before this test.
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

void ClientSetup::SetupGroups() {
    FreeAccountGroupTable();
    BuildAccountGroupTable(record_);
}

void ClientSetup::RefreshPostings() {
    if (record_ == nullptr || record_->posting_master == nullptr) return;
    // The replacement takes its business type and CTAP chain from the record, not from the old
    // master, so both must be up to date before this runs. Pointers to the old master held
    // elsewhere dangle after the delete. A record that has no master is left without one.
    record_->posting_master->ClearAll();
    delete record_->posting_master;
    record_->posting_master = new CPostingMasterCTAX(record_->business_type, record_->ctap_data);
}
