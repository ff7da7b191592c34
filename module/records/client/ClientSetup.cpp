#include "records/client/ClientSetup.h"

#include <cstring>
#include <string>

#include "bustax/paths.h"
#include "bustaxaccounts/PostingCodes.h"
#include "bustaxperiod/ClientCollections.h"
#include "records/client/AccountPeriodSetup.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"

bool ClientSetup::ResetClient() {
    G_CURRENCY* r = record_;
    if (r == nullptr) return false;
    r->client_ref = PMCO_INT_REF{};
    r->period_no = 0;
    r->period_no_end.Clear();
    r->spare_date_1.Clear();
    r->report_status = 0;
    r->client_no = 0;
    r->spare_date_2.Clear();
    r->trade_ended.Clear();
    r->business_type = 0;
    r->subtype = -1;
    r->period_id = 0;
    r->entry_period_end.Clear();
    r->period_start.Clear();
    r->period_end.Clear();
    r->ca_basis = 0;
    r->ca_transition_date = 0;
    r->period_length = 0;
    r->chart_type = 0;
    r->entry_variant = -1;
    r->bt_posting_entry = 0;
    r->has_profits_record = 0;
    r->report_date.Clear();
    r->version2 = 0;
    r->spare_flag_1 = 0;
    r->trade_no = 0;
    r->partner_list = nullptr;  // the list itself is the clean-up's to delete
    r->spare_words = {};
    r->assets_period = 0;
    r->spare_word_2 = 0;
    r->spare_words_2[0] = r->spare_words_2[1] = 0;
    if (r->accounts != nullptr) r->accounts->RemoveAll();
    if (r->posting_entries != nullptr) r->posting_entries->RemoveAll();
    r->name[0] = '\0';
    for (auto& line : r->address) line[0] = '\0';
    r->base_chart[0] = '\0';
    r->posting_code[0] = '\0';
    r->entry_description[0] = '\0';
    return true;
}

bool ClientSetup::GetPostingCode(bool /*reserved*/) {
    G_CURRENCY* r = record_;
    if (r == nullptr || r->chart_code[0] == '\0') return false;
    KQ_FCB* fcb = nullptr;
    if (postingcodes::Open(&fcb, r->chart_code, kBtModeReadOnly, "ClientSetup", __LINE__) != kBsOk) return false;
    postingcodes::SetKey(fcb, r->client_no);
    const bool found = _bt(kBtGetEqual, fcb, 0, "ClientSetup", __LINE__, 0) == kBsOk;
    if (found) strncpy2(r->posting_code, postingcodes::Decode(fcb->rec).c_str(), sizeof r->posting_code);
    (void)_btclose(&fcb, "ClientSetup", __LINE__, 0);  // a read-only handle has nothing to keep
    return found;
}

bool ClientSetup::SetupAccountPeriod(G_CURRENCY* record) {
    if (record == nullptr) return false;
    const bool read = AccountPeriodDetailsDataAccess().ReadPeriodDetails(record);
    CTAPsInitialisation().FreeCTAPChain(record);
    FreeDirList(record->ct600);
    // A period whose trades' pools could not be stored is not taken as loaded: the store has said why.
    return read && CTAPsInitialisation().InitialiseCTAPs(record);
}
