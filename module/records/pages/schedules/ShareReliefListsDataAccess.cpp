/*
 * Moves two share relief lists of a CTAP between the page record store and linked lists hanging
 * off its return record. A table struct ties field numbers to the members of one row image, which
 * the store fills on a read and takes its values from on a write. The templates ReadRows,
 * WriteRows and FreeRows serve both row types, and the public functions add the handling of the
 * block around them. The return record owns the rows: a read frees the old chain first, so
 * pointers to its rows held elsewhere go stale.
 */
#include "records/pages/schedules/ShareReliefListsDataAccess.h"

#include <new>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqhelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/fac.h"

namespace {

constexpr const char* kSource = "ShareReliefLists";

// The entries hold addresses inside r, so r must stay alive and in place while the table is used.
// The empty entry closes the table; a further field needs the array enlarged by one.
struct ReliefForLossesTable {
    explicit ReliefForLossesTable(ReliefForLossesRow& r)
        : rows{{6400, sizeof r.company_name, kFacText, r.company_name},
               {6401, sizeof r.shares_disposed, kFacText, r.shares_disposed},
               {6402, sizeof r.number_of_shares, kFacText, r.number_of_shares},
               {6403, 4, kFacNumber, &r.date_of_issue},
               {6404, 4, kFacNumber, &r.date_of_disposal},
               {6405, 4, kFacNumber, &r.period_from},
               {6406, 4, kFacNumber, &r.period_to},
               {6407, 8, kFacNumber, &r.period_loss},
               {}} {}
    FAC_ROW rows[9];
};

struct DeferralReliefTable {
    explicit DeferralReliefTable(DeferralReliefRow& r)
        : rows{{6500, sizeof r.company_name, kFacText, r.company_name},
               {6501, sizeof r.original_name, kFacText, r.original_name},
               {6502, 4, kFacNumber, &r.date_of_disposal},
               {6503, 8, kFacNumber, &r.chargeable_gain},
               {6504, sizeof r.issuing_company, kFacText, r.issuing_company},
               {6505, 4, kFacNumber, &r.date_of_issue},
               {}} {}
    FAC_ROW rows[7];
};

// Forces a zero into the last byte, so a text that fills its field loses one byte: a full 16-byte
// number_of_shares keeps 15.
template <std::size_t N>
void Terminate(char (&text)[N]) {
    text[N - 1] = '\0';
}

// A text counts as set by its first byte alone. The row number is left out, so a numbered row with
// empty fields does not count as data.
bool AnyFieldSet(const ReliefForLossesRow& r) {
    return r.company_name[0] != '\0' || r.shares_disposed[0] != '\0' || r.number_of_shares[0] != '\0' ||
           r.date_of_issue != 0 || r.date_of_disposal != 0 || r.period_from != 0 || r.period_to != 0 ||
           kqdoubcmp(r.period_loss, 0.0) != 0;
}

bool AnyFieldSet(const DeferralReliefRow& r) {
    return r.company_name[0] != '\0' || r.original_name[0] != '\0' || r.issuing_company[0] != '\0' ||
           r.date_of_disposal != 0 || r.date_of_issue != 0 || kqdoubcmp(r.chargeable_gain, 0.0) != 0;
}

// Reads the CTAP's rows of one type into a fresh list; the data-present flag is set by a row with any field set.
template <class Row, class Table>
Row* ReadRows(std::int32_t code, std::uint16_t type, std::uint8_t& hasData) {
    // One image serves the whole read: the store fills it for each record and the callback below
    // copies it into a row of its own.
    Row image{};
    Table table(image);
    Row* head = nullptr;
    // Points at the link to fill next, first head and then the next member of the last row, which
    // keeps the rows in the order the store delivers them.
    Row** tail = &head;
    // Rows are looked up by the period in g_CTaxCurrency as well as by code, so that period must
    // be set before a read. When an allocation fails the callback returns false, and head keeps
    // the rows linked so far.
    const bool read = ForEachPageRowOfPeriod(
        g_CTaxCurrency.period_id, type, code, table.rows,
        [&](const PageKeyParts& key) {
            auto* row = new (std::nothrow) Row(image);
            if (row == nullptr) return false;
            row->row_number = key.sequence;
            row->next = nullptr;
            *tail = row;
            tail = &row->next;
            if (AnyFieldSet(*row)) hasData = 1;
            return true;
        },
        kSource);
    static_cast<void>(read);  // a damaged row ends the list; what was read stands
    return head;
}

// Stores every row under its number, numbering new rows first. False when a row could not be numbered or stored.
template <class Row, class Table>
bool WriteRows(std::int32_t code, std::uint16_t type, int sequenceKind, Row* rows) {
    bool ok = true;
    for (Row* row = rows; row != nullptr; row = row->next) {
        // A number taken here stays in the caller's row even if the store then fails, so another
        // call uses the same number again. A result of 0 means that no number was to be had: the
        // row is skipped and stays unnumbered.
        if (row->row_number == 0) {
            row->row_number = NextMasterSequenceNumber(sequenceKind);
            if (row->row_number == 0) {
                ok = false;
                continue;
            }
        }
        Row image = *row;
        Table table(image);
        if (WritePageRecord(type, code, row->row_number, table.rows, kSource) == PageStore::Failed) ok = false;
    }
    return ok;
}

template <class Row>
void FreeRows(Row* rows) {
    while (rows != nullptr) {
        // Taken before the delete, because the link lies in the row being freed.
        Row* next = rows->next;
        delete rows;
        rows = next;
    }
}

}  // namespace

void FreeReliefForLossesRows(ReliefForLossesRow* rows) { FreeRows(rows); }
void FreeDeferralReliefRows(DeferralReliefRow* rows) { FreeRows(rows); }

// Clearing the pointer makes a second call harmless. FreeReliefForLossesRows takes a bare chain
// instead and leaves its caller's pointer dangling.
void FreeReliefForLossesList(CT600ReliefForLosses* block) {
    if (block == nullptr) return;
    FreeRows(block->rows);
    block->rows = nullptr;
}

void FreeDeferralReliefList(CT600DeferralRelief* block) {
    if (block == nullptr) return;
    FreeRows(block->rows);
    block->rows = nullptr;
}

int ReadReliefForLosses(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    // The result is 1 here too, so it does not tell a caller whether anything was read.
    if (r == nullptr) return 1;
    CT600ReliefForLosses& block = r->relief_for_losses_on_shares;
    // The rows must go before the block is reset, since the assignment overwrites the block's
    // pointer to them.
    FreeReliefForLossesList(&block);
    block = CT600ReliefForLosses{};
    double relief = 0;
    const FAC_ROW header[] = {{6450, 8, kFacNumber, &relief}, {}};
    if (ReadPageRecord(kReliefForLossesHeaderType, code, 0, header, kSource) != 0) relief = 0;
    block.amount = relief;
    // Only rows set has_data: a header amount of 500 without rows leaves it unset.
    block.rows = ReadRows<ReliefForLossesRow, ReliefForLossesTable>(code, kReliefForLossesRowType, block.has_data);
    for (ReliefForLossesRow* row = block.rows; row != nullptr; row = row->next) {
        Terminate(row->company_name);
        Terminate(row->shares_disposed);
        Terminate(row->number_of_shares);
    }
    block.loaded = 1;  // kept for the record's shape only: every read goes to the file
    return 1;
}

// Header and rows are stored independently and nothing is rolled back. If the second of three rows
// fails, the header, the first and the third may still be in the file while the result is 0.
int WriteReliefForLosses(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0;
    CT600ReliefForLosses& block = r->relief_for_losses_on_shares;
    double relief = block.amount;
    const FAC_ROW header[] = {{6450, 8, kFacNumber, &relief}, {}};
    bool ok = WritePageRecord(kReliefForLossesHeaderType, code, 0, header, kSource) != PageStore::Failed;
    if (!WriteRows<ReliefForLossesRow, ReliefForLossesTable>(code, kReliefForLossesRowType, kReliefForLossesSequence,
                                                             block.rows))
        ok = false;
    return ok ? 1 : 0;
}

int ReadDeferralRelief(int code, bool /*force*/) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600DeferralRelief& block = r->deferral_relief;
    // Free first, then reset, as in ReadReliefForLosses; there is no header amount to fetch.
    FreeDeferralReliefList(&block);
    block = CT600DeferralRelief{};
    block.rows = ReadRows<DeferralReliefRow, DeferralReliefTable>(code, kDeferralReliefRowType, block.has_data);
    for (DeferralReliefRow* row = block.rows; row != nullptr; row = row->next) {
        Terminate(row->company_name);
        Terminate(row->original_name);
        Terminate(row->issuing_company);
    }
    return 1;
}

int WriteDeferralRelief(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0;
    return WriteRows<DeferralReliefRow, DeferralReliefTable>(code, kDeferralReliefRowType, kDeferralReliefSequence,
                                                             r->deferral_relief.rows)
               ? 1
               : 0;
}

// Works on g_CurrentCTAPCode instead of a code passed in, so that global must name the CTAP owning
// the row. The row is not unlinked from the list in memory here; if it stays there, a later write
// hands it to the store again.
bool DeleteStoredInvestmentReliefRow(std::uint32_t number) {
    return DeletePageRow(kInvestmentReliefRowType, g_CurrentCTAPCode, number, kSource);
}
bool DeleteStoredReliefForLossesRow(std::uint32_t number) {
    return DeletePageRow(kReliefForLossesRowType, g_CurrentCTAPCode, number, kSource);
}
bool DeleteStoredDeferralReliefRow(std::uint32_t number) {
    return DeletePageRow(kDeferralReliefRowType, g_CurrentCTAPCode, number, kSource);
}
