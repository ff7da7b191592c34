#include "records/pages/schedules/ScheduleC1DataAccess.h"

#include <cstring>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/recordkeys.h"

namespace {

constexpr const char* kSource = "ScheduleC1DataAccess";
constexpr std::uint16_t kHeaderType = 99;
constexpr std::uint16_t kRowType = 100;

CT600ScheduleC1 g_header{};
CT600ScheduleC1Row g_row{};

const FAC_ROW g_headerTable[] = {
    {4800, 8, kFacNumber, &g_header.total_claimed},
    {4801, 4, kFacNumber, &g_header.word_4801},
    {4805, 4, kFacNumber, &g_header.word_4805},
    {4806, 4, kFacNumber, &g_header.word_4806},
    {4802, 256, kFacText, g_header.text_1},
    {4803, 256, kFacText, g_header.text_2},
    {4807, 256, kFacText, g_header.text_3},
    {4804, 4, kFacNumber, &g_header.word_4804},
    {4808, 8, kFacNumber, &g_header.total_bf_claimed},
    {4809, 4, kFacNumber, &g_header.permanent_establishment},
    {4810, 256, kFacText, g_header.text_4},
    {4811, 256, kFacText, g_header.text_5},
    {4812, 256, kFacText, g_header.text_6},
    {4813, 4, kFacNumber, &g_header.notice_of_consent},
    {},
};

const FAC_ROW g_rowTable[] = {
    {4700, 256, kFacText, g_row.surrendering_company},
    {4701, 4, kFacNumber, &g_row.period_start},
    {4706, 4, kFacNumber, &g_row.period_end},
    {4702, 5, kFacText, g_row.tax_reference_1},
    {4703, 7, kFacText, g_row.tax_reference_2},
    {4704, 7, kFacText, g_row.tax_reference_3},
    {4705, 8, kFacNumber, &g_row.amount_claimed},
    {4707, 4, kFacNumber, &g_row.stored_words[0]},
    {4708, 4, kFacNumber, &g_row.stored_words[1]},
    {4709, 4, kFacNumber, &g_row.stored_words[2]},
    {4710, 4, kFacNumber, &g_row.stored_words[3]},
    {4711, 8, kFacNumber, &g_row.bf_amount_claimed},
    {},
};

bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

void CopyText(char* to, const char* from) { strncpy2(to, from, 256); }

// The rows {100, client, period, code, n} in key order, appended to the block with their totals and flags.
void ReadRows(std::int32_t code, CT600ScheduleC1& c, double& claimed, double& bfClaimed) {
    PageFile file(kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return;
    const CT600RecordKey key{kRowType, g_CTaxCurrency.client_no, g_CTaxCurrency.period_id,
                             static_cast<std::uint32_t>(code), 0};
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &key, sizeof key);
    CT600ScheduleC1Row** tail = &c.rows;
    while (_bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0) == kBsOk) {
        CT600RecordKey found{};
        std::memcpy(&found, fcb->key, sizeof found);
        if (found.record_type != kRowType || found.client_no != key.client_no || found.period_id != key.period_id ||
            found.ctap_code != key.ctap_code)
            break;
        std::memset(&g_row, 0, sizeof g_row);
        get_fac(g_rowTable, fcb, kPageKeyLength);
        auto* node = new CT600ScheduleC1Row{};
        node->sequence = found.sequence;
        std::memcpy(node->surrendering_company, g_row.surrendering_company, sizeof node->surrendering_company);
        node->surrendering_company[sizeof node->surrendering_company - 1] = '\0';
        node->period_start = g_row.period_start;
        node->period_end = g_row.period_end;
        std::memcpy(node->tax_reference_1, g_row.tax_reference_1, sizeof node->tax_reference_1);
        std::memcpy(node->tax_reference_2, g_row.tax_reference_2, sizeof node->tax_reference_2);
        std::memcpy(node->tax_reference_3, g_row.tax_reference_3, sizeof node->tax_reference_3);
        if (Above0(g_row.amount_claimed)) {
            node->amount_claimed = g_row.amount_claimed;
            node->has_amount_claimed = 1;
            c.has_amount_claimed = 1;
            claimed += g_row.amount_claimed;
        }
        if (Above0(g_row.bf_amount_claimed)) {
            node->bf_amount_claimed = g_row.bf_amount_claimed;
            node->has_bf_amount_claimed = 1;
            c.has_bf_amount_claimed = 1;
            bfClaimed += g_row.bf_amount_claimed;
        }
        c.has_data = 1;
        *tail = node;
        tail = &node->next;
        std::memcpy(fcb->key, &found, sizeof found);
    }
}

}  // namespace

void FreeScheduleC1Rows(CT600ScheduleC1* block) {
    if (block == nullptr) return;
    CT600ScheduleC1Row* row = block->rows;
    while (row != nullptr) {
        CT600ScheduleC1Row* next = row->next;
        delete row;
        row = next;
    }
    block->rows = nullptr;
}

int ReadScheduleC1(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600ScheduleC1& c = r->schedule_c_part_1;
    if (!force && c.loaded == 1) return 1;

    // The rows of an earlier read are released before the block is rebuilt.
    FreeScheduleC1Rows(&c);
    std::memset(&c, 0, sizeof c);
    static_cast<void>(ReadPageImage(kHeaderType, code, g_headerTable, &g_header, kSource));
    g_header.rows = nullptr;

    double claimed = 0.0;
    double bfClaimed = 0.0;
    ReadRows(code, c, claimed, bfClaimed);

    // The totals are the rows' sums, whatever the header stored.
    c.total_claimed = claimed;
    c.total_bf_claimed = bfClaimed;
    c.word_4801 = g_header.word_4801;
    c.word_4805 = g_header.word_4805;
    c.word_4806 = g_header.word_4806;
    c.word_4804 = g_header.word_4804;
    c.permanent_establishment = g_header.permanent_establishment;
    c.notice_of_consent = g_header.notice_of_consent;
    CopyText(c.text_1, g_header.text_1);
    CopyText(c.text_2, g_header.text_2);
    CopyText(c.text_3, g_header.text_3);
    CopyText(c.text_4, g_header.text_4);
    CopyText(c.text_5, g_header.text_5);
    CopyText(c.text_6, g_header.text_6);

    if ((c.has_amount_claimed == 1 && c.text_1[0] != '\0') || c.text_2[0] != '\0' || c.text_3[0] != '\0')
        c.has_data = 1;
    c.loaded = 1;
    return 1;
}

bool StoreScheduleC1RowOf(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                          std::uint32_t sequence, const Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefRow& row) {
    std::memset(&g_row, 0, sizeof g_row);
    strncpy2(g_row.surrendering_company, row.companyName.c_str(), static_cast<int>(sizeof g_row.surrendering_company));
    g_row.period_start = static_cast<std::uint32_t>(row.periodStart);
    g_row.period_end = static_cast<std::uint32_t>(row.periodEnd);
    strncpy2(g_row.tax_reference_1, row.reference1.c_str(), static_cast<int>(sizeof g_row.tax_reference_1));
    strncpy2(g_row.tax_reference_2, row.reference2.c_str(), static_cast<int>(sizeof g_row.tax_reference_2));
    strncpy2(g_row.tax_reference_3, row.reference3.c_str(), static_cast<int>(sizeof g_row.tax_reference_3));
    g_row.amount_claimed = row.currentYearAmount;
    g_row.bf_amount_claimed = row.broughtForwardAmount;
    return StorePageFieldsAt(fcb, clientNo, periodId, kRowType, code, sequence, g_rowTable, kSource) !=
           PageStore::Failed;
}

bool StoreScheduleC1AuthorisationOf(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                                    const std::string& person, const std::string& company,
                                    const std::string& status) {
    std::memset(static_cast<void*>(&g_header), 0, sizeof g_header);
    BuildPageKeyOf(fcb->key, clientNo, periodId, kHeaderType, code, 0);
    const int found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (found == kBsOk) {
        if (get_fac(g_headerTable, fcb, kPageKeyLength) != 0) std::memset(static_cast<void*>(&g_header), 0, sizeof g_header);
    } else if (found != kBsKeyNotFound) {
        return false;
    }
    g_header.rows = nullptr;
    CopyText(g_header.text_1, person.c_str());
    CopyText(g_header.text_2, company.c_str());
    CopyText(g_header.text_3, status.c_str());
    return StorePageFieldsAt(fcb, clientNo, periodId, kHeaderType, code, 0, g_headerTable, kSource) !=
           PageStore::Failed;
}

int WriteScheduleC1(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600ScheduleC1& c = r->schedule_c_part_1;
    g_header = c;
    g_header.rows = nullptr;
    bool failed = false;
    const PageStore header = WritePageRecord(kHeaderType, code, 0, g_headerTable, kSource);
    if (header == PageStore::Failed) failed = true;
    bool stored = IsStored(header);
    for (const CT600ScheduleC1Row* node = c.rows; node != nullptr; node = node->next) {
        g_row = *node;
        g_row.next = nullptr;
        const PageStore op = WritePageRecord(kRowType, code, node->sequence, g_rowTable, kSource);
        if (op == PageStore::Failed) failed = true;
        if (IsStored(op)) stored = true;
    }
    if (stored) c.loaded = 0;
    return failed ? 0 : 1;
}
