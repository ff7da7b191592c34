#include "records/pages/schedules/InvestmentReliefDataAccess.h"

#include <new>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqhelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/fac.h"

namespace {

constexpr const char* kSource = "InvestmentRelief";

// The row's fields over a row image.
struct RowTable {
    explicit RowTable(InvestmentReliefRow& r)
        : rows{{6300, sizeof r.company_name, kFacText, r.company_name},
               {6301, 4, kFacNumber, &r.shares},
               {6302, 8, kFacNumber, &r.nominal_value},
               {6303, 4, kFacNumber, &r.date_of_issue},
               {6304, 8, kFacNumber, &r.amount_subscribed},
               {6305, 8, kFacNumber, &r.investment_relief},
               {6306, sizeof r.cvu_reference, kFacText, r.cvu_reference},
               {}} {}
    FAC_ROW rows[8];
};

}  // namespace

void FreeInvestmentReliefRows(InvestmentReliefRow* rows) {
    while (rows != nullptr) {
        InvestmentReliefRow* next = rows->next;
        delete rows;
        rows = next;
    }
}

void FreeInvestmentReliefList(CT600InvestmentRelief* block) {
    if (block == nullptr) return;
    FreeInvestmentReliefRows(block->rows);
    block->rows = nullptr;
}

int ReadInvestmentRelief(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600InvestmentRelief& block = r->investment_relief;
    if (!force && block.loaded == 1) return 1;
    // A new read replaces the list: the old rows go.
    FreeInvestmentReliefList(&block);
    block = CT600InvestmentRelief{};
    block.loaded = 1;
    InvestmentReliefRow image{};
    RowTable table(image);
    InvestmentReliefRow** tail = &block.rows;
    double total = 0;
    const bool read = ForEachPageRowOfPeriod(
        g_CTaxCurrency.period_id, kInvestmentReliefRowType, code, table.rows,
        [&](const PageKeyParts& key) {
            auto* row = new (std::nothrow) InvestmentReliefRow(image);
            if (row == nullptr) return false;
            row->row_number = key.sequence;
            row->company_name[sizeof row->company_name - 1] = '\0';
            row->cvu_reference[sizeof row->cvu_reference - 1] = '\0';
            row->next = nullptr;
            *tail = row;
            tail = &row->next;
            total += row->investment_relief;
            block.has_data = 1;
            return true;
        },
        kSource);
    static_cast<void>(read);  // a damaged row ends the list; what was read stands
    block.total = kqround(total, 2, 2);
    if (kqdoubcmp(block.total, 0.0) != 0) block.has_data = 1;
    return 1;
}

bool WriteInvestmentRelief(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    CT600InvestmentRelief& block = r->investment_relief;
    bool ok = true;
    double total = block.total;
    const FAC_ROW header[] = {{6307, 8, kFacNumber, &total}, {}};
    const PageStore op = WritePageRecord(kInvestmentReliefHeaderType, code, 0, header, kSource);
    if (op == PageStore::Failed) ok = false;
    if (IsStored(op)) block.loaded = 0;
    for (InvestmentReliefRow* row = block.rows; row != nullptr; row = row->next) {
        if (row->row_number == 0) {
            row->row_number = NextMasterSequenceNumber(kInvestmentReliefSequence);
            if (row->row_number == 0) {
                ok = false;
                continue;
            }
        }
        InvestmentReliefRow image = *row;
        RowTable table(image);
        const PageStore stored = WritePageRecord(kInvestmentReliefRowType, code, row->row_number, table.rows, kSource);
        if (stored == PageStore::Failed) ok = false;
        if (IsStored(stored)) block.loaded = 0;
    }
    return ok;
}
