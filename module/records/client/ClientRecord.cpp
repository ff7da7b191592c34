#include "records/client/ClientRecord.h"

#include "records/client/PostingMasterCTAX.h"
#include "bustaxperiod/ClientCollections.h"
#include "records/computation/CorpTaxCompDriver.h"

G_CURRENCY g_CTaxCurrency{};
std::int32_t g_CurrentCTAPCode = 6;
std::int32_t g_ComputeCTAPCode = 0;
std::int32_t g_ReportCTAPCode = 0;
std::int32_t g_SavedCTAPCode = 0;
std::int32_t g_IsFirstCTAP = 0;
ctap_datastruct g_CurrentCTAPData{};
std::string g_PostingCurrency = "GBP";

void CCleanUpCurrency::DeleteCurrencyItems(G_CURRENCY* record) {
    if (record == nullptr) return;
    delete record->posting_entries;
    record->posting_entries = nullptr;
    delete record->accounts;
    record->accounts = nullptr;
    delete record->bring_forward;
    record->bring_forward = nullptr;
    delete record->comp_driver;
    record->comp_driver = nullptr;
    if (record->posting_master != nullptr) {
        record->posting_master->ClearAll();
        delete record->posting_master;
        record->posting_master = nullptr;
    }
    if (record->partner_list != nullptr) {
        CPartnerList::DeletePartnerList(record->partner_list);
        record->partner_list = nullptr;
    }
}
