// The deferred tax records of the page data table: the two period blocks, the timing differences and the choice of
// last year's posting entry.
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"

#include <cstring>
#include <new>

#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kCalculationSource = "DeferredTaxCalculation";
constexpr const char* kFinalSource = "DeferredTaxFinal";
constexpr const char* kDataAccessSource = "DeferredTaxDataAccess";
constexpr const char* kDeferredTaxSource = "DeferredTax";
// The period-wide blocks live in this CTAP's return record, although their records are filed under
// CTAP code 0.
constexpr std::int32_t kFirstCTAPCode = 6;

// The module's single cached list. It owns the rows; loaded tells whether they may be used without
// reading the file again, and file_reads outlives a reset.
struct TimingState {
    TimingDifferenceRow* rows = nullptr;
    bool loaded = false;
    TimingDifferencesHeader screen{};
    TimingDifferencesHeader stored{};
    int file_reads = 0;
};
TimingState g_timing;

void FreeRows(TimingDifferenceRow* row) {
    while (row != nullptr) {
        TimingDifferenceRow* next = row->next;
        delete row;
        row = next;
    }
}

// The header's fields in table order (9108 to 9111, 9114, 9115, 9112, 9113).
void HeaderFields(TimingDifferencesHeader* h, FAC_ROW (&rows)[9]) {
    // Each entry binds a field number, a size and a kind to an address inside h, so the same table
    // serves reading and writing, and it is usable only while h lives. The empty last entry ends
    // the table.
    const FAC_ROW table[] = {{9108, 8, kFacNumber, &h->total_opening},
                             {9109, 8, kFacNumber, &h->total_closing},
                             {9110, 8, kFacNumber, &h->total_other_adjustments},
                             {9111, 8, kFacNumber, &h->total_movement},
                             {9114, 8, kFacNumber, &h->current_rate},
                             {9115, 8, kFacNumber, &h->last_year_rate},
                             {9112, 4, kFacNumber, &h->reserved},
                             {9113, 4, kFacNumber, &h->previous_posting_entry},
                             {}};
    // The array parameter has nine entries, the eight fields and the end entry. A new field needs
    // a larger array here and at each caller.
    std::memcpy(static_cast<void*>(rows), table, sizeof table);
}

// A row's fields 9100 to 9107.
struct RowFields {
    // The text sizes equal those of TimingDifferenceRow, so an account or a description fits in
    // either direction.
    char account[256];
    char description[40];
    double opening;
    double closing;
    double adjustments;
    double movement;
    std::uint16_t reserved_1;
    std::uint16_t reserved_2;
};
void RowTable(RowFields* f, FAC_ROW (&rows)[9]) {
    const FAC_ROW table[] = {{9100, sizeof f->account, kFacText, f->account},
                             {9101, sizeof f->description, kFacText, f->description},
                             {9102, 8, kFacNumber, &f->opening},
                             {9103, 8, kFacNumber, &f->closing},
                             {9104, 8, kFacNumber, &f->adjustments},
                             {9105, 8, kFacNumber, &f->movement},
                             {9106, 2, kFacNumber, &f->reserved_1},
                             {9107, 2, kFacNumber, &f->reserved_2},
                             {}};
    std::memcpy(static_cast<void*>(rows), table, sizeof table);
}

// The choice record's fields: 9112 (written 0), 9113 the entry, 9114 and 9115 (written 0).
struct ChoiceFields {
    // WritePreviousPostingChoice fills only the entry; the other three fields keep the zeros of
    // the initialisation.
    std::uint32_t reserved;
    std::uint32_t entry;
    double zero_1;
    double zero_2;
};
void ChoiceTable(ChoiceFields* f, FAC_ROW (&rows)[5]) {
    const FAC_ROW table[] = {{9112, 4, kFacNumber, &f->reserved},
                             {9113, 4, kFacNumber, &f->entry},
                             {9114, 8, kFacNumber, &f->zero_1},
                             {9115, 8, kFacNumber, &f->zero_2},
                             {}};
    std::memcpy(static_cast<void*>(rows), table, sizeof table);
}

// Only an outright failure counts as refused. Other outcomes, including those that IsStored does
// not accept, count as success.
bool StoreRefused(PageStore op) { return op == PageStore::Failed; }

}  // namespace

// Points into the live return record, so changes made through it are what
// SaveAcceleratedCapitalAllowances later writes.
AcceleratedCapitalAllowancesBlock* AcceleratedCapitalAllowancesOfPeriod() {
    CT600Struct* r = GetCT600StructForCTAP(kFirstCTAPCode);
    return r != nullptr ? &r->deferred_tax.calculation : nullptr;
}

TaxChargeReconciliationBlock* TaxChargeReconciliationOfPeriod() {
    CT600Struct* r = GetCT600StructForCTAP(kFirstCTAPCode);
    return r != nullptr ? &r->deferred_tax.final_figures : nullptr;
}

const FAC_ROW* AcceleratedCapitalAllowancesFields(AcceleratedCapitalAllowancesBlock* block) {
    // Fields 9000 to 9023 bind the 24 amounts in block order.
    static FAC_ROW rows[25];
    // Treats the block as an array of doubles beginning at its first member. The assertion below
    // keeps that valid in size: another amount, or padding, stops the build until the table is
    // extended too.
    double* amounts = &block->nbv_per_accounts_c;
    static_assert(sizeof(AcceleratedCapitalAllowancesBlock) == 24 * sizeof(double));
    // The position in the block decides the field number: the first amount is 9000 and the last, i
    // = 23, is 9023. Reordering the members would therefore change the meaning of records already
    // stored.
    for (std::uint32_t i = 0; i < 24; ++i) rows[i] = FAC_ROW{9000 + i, 8, kFacNumber, amounts + i};
    rows[24] = FAC_ROW{};
    return rows;
}

const FAC_ROW* TaxChargeReconciliationFields(TaxChargeReconciliationBlock* b) {
    // The stored table names field 9223 twice (the effect of the rollover relief and the tax charge per the
    // accounts); the second binding wins on a read, and both figures are worked out again at every calculation.
    static FAC_ROW rows[25];
    // Built anew at every call because the addresses depend on b, then copied over the static rows
    // that the caller receives.
    const FAC_ROW table[] = {{9200, 8, kFacNumber, &b->profit},
                             {9201, 8, kFacNumber, &b->profit_at_rate},
                             {9202, 8, kFacNumber, &b->rate},
                             {9203, 8, kFacNumber, &b->expenses_not_deductible},
                             {9204, 8, kFacNumber, &b->capital_allowances_excess},
                             {9205, 8, kFacNumber, &b->losses_utilised},
                             {9206, 8, kFacNumber, &b->rollover_relief},
                             {9207, 8, kFacNumber, &b->overseas_higher_rates},
                             {9208, 8, kFacNumber, &b->previous_years},
                             {9210, 8, kFacNumber, &b->effect_expenses_not_deductible},
                             {9211, 8, kFacNumber, &b->effect_capital_allowances_excess},
                             {9212, 8, kFacNumber, &b->effect_losses_utilised},
                             {9223, 8, kFacNumber, &b->effect_rollover_relief},
                             {9224, 8, kFacNumber, &b->effect_overseas_higher_rates},
                             {9225, 8, kFacNumber, &b->effect_previous_years},
                             {9216, 30, kFacText, b->freeform_description_1},
                             {9217, 30, kFacText, b->freeform_description_2},
                             {9218, 8, kFacNumber, &b->freeform_value_1},
                             {9219, 8, kFacNumber, &b->freeform_value_2},
                             {9220, 8, kFacNumber, &b->effect_freeform_value_1},
                             {9221, 8, kFacNumber, &b->effect_freeform_value_2},
                             {9209, 8, kFacNumber, &b->current_tax_charge},
                             {9223, 8, kFacNumber, &b->accounts_tax_charge},
                             {9230, 1, kFacNumber, &b->zero_rate},
                             {}};
    // Twenty-four bindings and the end entry make 25. A binding added without enlarging rows fails
    // here rather than overrunning the array in the copy.
    static_assert(sizeof table == sizeof rows);
    std::memcpy(static_cast<void*>(rows), table, sizeof table);
    return rows;
}

int ReadStoredAcceleratedCapitalAllowances(AcceleratedCapitalAllowancesBlock* block) {
    *block = AcceleratedCapitalAllowancesBlock{};
    // Since the block is cleared beforehand, a missing record leaves zeros and not the figures of
    // an earlier read.
    return ReadPageRecord(kAcceleratedCapitalAllowancesType, 0, 0, AcceleratedCapitalAllowancesFields(block),
                          kCalculationSource);
}

int ReadStoredTaxChargeReconciliation(TaxChargeReconciliationBlock* block) {
    *block = TaxChargeReconciliationBlock{};
    const int status =
        ReadPageRecord(kTaxChargeReconciliationType, 0, 0, TaxChargeReconciliationFields(block), kFinalSource);
    // A stored text may use the full width of the field without an end, so both descriptions are
    // closed here. After a failed read this does no harm.
    block->freeform_description_1[sizeof block->freeform_description_1 - 1] = '\0';
    block->freeform_description_2[sizeof block->freeform_description_2 - 1] = '\0';
    return status;
}

bool SaveAcceleratedCapitalAllowances() {
    AcceleratedCapitalAllowancesBlock* block = AcceleratedCapitalAllowancesOfPeriod();
    if (block == nullptr) return false;
    // The field table needs writable addresses, so the store is handed a local copy instead of the
    // live block.
    AcceleratedCapitalAllowancesBlock copy = *block;
    return !StoreRefused(WritePageRecord(kAcceleratedCapitalAllowancesType, 0, 0,
                                         AcceleratedCapitalAllowancesFields(&copy), kCalculationSource));
}

bool SaveReconciliationOfTaxCharge() {
    TaxChargeReconciliationBlock* block = TaxChargeReconciliationOfPeriod();
    if (block == nullptr) return false;
    TaxChargeReconciliationBlock copy = *block;
    // The status says only that the store did not fail; the block in the return record is
    // unchanged either way.
    return !StoreRefused(
        WritePageRecord(kTaxChargeReconciliationType, 0, 0, TaxChargeReconciliationFields(&copy), kFinalSource));
}

// Reads the header first, then the rows in key order, and works out the totals from the rows. The
// loaded flag does not remember a CTAP code, so a caller that moves to another CTAP must call
// ResetTimingDifferences first, or it keeps the rows of the earlier one.
bool LoadTimingDifferences(std::int32_t code) {
    if (g_timing.loaded) return true;
    // Rows can still be here after a save that cleared the flag or after a load that broke off;
    // they are freed before the list is built again.
    FreeRows(g_timing.rows);
    g_timing.rows = nullptr;
    g_timing.screen = TimingDifferencesHeader{};
    g_timing.stored = TimingDifferencesHeader{};
    // Counted before the file is touched, so failed attempts count as well, while calls answered
    // from memory do not.
    ++g_timing.file_reads;

    FAC_ROW header[9];
    HeaderFields(&g_timing.stored, header);
    const int found = ReadPageRecord(kTimingDifferencesHeaderType, code, 0, header, kDataAccessSource);
    // A CTAP without a header record is normal: the header stays zero and the rows are still read.
    if (found != kBsOk && found != kBsKeyNotFound) return false;
    // Only the rates and the posting entry are taken from the record. The totals follow from the
    // rows further down.
    g_timing.screen.current_rate = g_timing.stored.current_rate;
    g_timing.screen.last_year_rate = g_timing.stored.last_year_rate;
    g_timing.screen.previous_posting_entry = g_timing.stored.previous_posting_entry;

    PageFile file(kDataAccessSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    char prefix[kPageKeyLength];
    // A separate copy of the key to compare records with; the one in fcb->key is the search key
    // given to the store.
    BuildPageKey(prefix, kTimingDifferenceRowType, code, 0);
    BuildPageKey(fcb->key, kTimingDifferenceRowType, code, 0);
    TimingDifferenceRow** tail = &g_timing.rows;
    double opening = 0, closing = 0, adjustments = 0, movement = 0;
    // Looks for a key beyond sequence 0, so the first hit is the lowest row number above 0.
    int status = _bt(kBtGetGreater, fcb, 0, kDataAccessSource, __LINE__, 0);
    // The sequence starts at byte 14 of the key, so equality up to there means the same record
    // type, client, period and CTAP code. The first record that differs ends the list.
    while (status == kBsOk && std::memcmp(fcb->rec, prefix, 14) == 0) {
        RowFields f{};
        FAC_ROW rows[9];
        RowTable(&f, rows);
        // Leaving early keeps the rows linked so far but not the loaded flag, so the next call
        // frees them and starts again.
        if (get_fac(rows, fcb, kPageKeyLength) != 0) return false;
        auto* row = new (std::nothrow) TimingDifferenceRow{};
        if (row == nullptr) return false;
        // The row number is not among the fields; it exists only in the key.
        row->row_number = le::Take<std::uint32_t>(fcb->rec, 14);
        strncpy2(row->account, f.account, static_cast<int>(sizeof row->account));
        strncpy2(row->description, f.description, static_cast<int>(sizeof row->description));
        row->opening_balance = f.opening;
        row->closing_balance = f.closing;
        row->other_adjustments = f.adjustments;
        row->reserved_1 = f.reserved_1;
        row->reserved_2 = f.reserved_2;
        // The stored movement is not relied on: it is worked out again from the balances.
        row->movement = f.closing - f.opening - f.adjustments;
        // The totals use the recalculated movement. Opening 100, closing 150 and adjustments 20
        // give a movement of 30, so the four totals agree with each other whatever the record
        // said.
        opening += row->opening_balance;
        closing += row->closing_balance;
        adjustments += row->other_adjustments;
        movement += row->movement;
        *tail = row;
        // Keeping the address of the last link preserves the key order without walking the list
        // for each row.
        tail = &row->next;
        status = _bt(kBtGetNext, fcb, 0, kDataAccessSource, __LINE__, 0);
    }
    // An OK status here means that the loop met a record of another key, and the other two mean
    // that no record was left. Anything else is a read error, and the list stays not loaded.
    if (status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) return false;
    // Overwrites the totals that the header record supplied, in both copies.
    for (TimingDifferencesHeader* h : {&g_timing.screen, &g_timing.stored}) {
        h->total_opening = opening;
        h->total_closing = closing;
        h->total_other_adjustments = adjustments;
        h->total_movement = movement;
    }
    g_timing.loaded = true;
    return true;
}

// The module still owns the rows: the pointer is no longer valid after a replace, a reset or a
// load that reads the file.
TimingDifferenceRow* GetTimingDifferenceRows() { return g_timing.rows; }
TimingDifferencesHeader& TimingDifferencesScreenHeader() { return g_timing.screen; }
const TimingDifferencesHeader& TimingDifferencesStoredHeader() { return g_timing.stored; }

void ReplaceTimingDifferenceRows(TimingDifferenceRow* head) {
    // Given its own head back, the module must not free it. For the same reason the new list must
    // not share rows with the old one. Totals and the loaded flag are left alone.
    if (head == g_timing.rows) return;
    FreeRows(g_timing.rows);
    g_timing.rows = head;
}

bool SaveTimingDifferences(std::int32_t code) {
    // The stored copy follows the screen before anything is written, so both agree when the rows
    // are saved.
    g_timing.stored = g_timing.screen;
    TimingDifferencesHeader header = g_timing.stored;
    FAC_ROW headerRows[9];
    HeaderFields(&header, headerRows);
    bool ok = !StoreRefused(WritePageRecord(kTimingDifferencesHeaderType, code, 0, headerRows, kDataAccessSource));
    // Writes the rows in the list and no more: a row taken off the list keeps its record until
    // DeleteTimingDifferenceRecord removes it.
    for (const TimingDifferenceRow* row = g_timing.rows; row != nullptr; row = row->next) {
        RowFields f{};
        strncpy2(f.account, row->account, static_cast<int>(sizeof f.account));
        strncpy2(f.description, row->description, static_cast<int>(sizeof f.description));
        f.opening = row->opening_balance;
        f.closing = row->closing_balance;
        f.adjustments = row->other_adjustments;
        f.movement = row->movement;
        f.reserved_1 = row->reserved_1;
        f.reserved_2 = row->reserved_2;
        FAC_ROW rows[9];
        RowTable(&f, rows);
        const PageStore op = WritePageRecord(kTimingDifferenceRowType, code, row->row_number, rows, kDataAccessSource);
        // One refused row does not stop the others. Only a row actually stored forces the next
        // load to go back to the file; a header stored alone does not.
        if (StoreRefused(op))
            ok = false;
        else if (IsStored(op))
            g_timing.loaded = false;
    }
    return ok;
}

bool DeleteTimingDifferenceRecord(std::uint32_t rowNumber) {
    // Takes the CTAP from the global, unlike load and save, which are given a code. The list in
    // memory is not touched.
    return DeletePageRow(kTimingDifferenceRowType, g_CurrentCTAPCode, rowNumber, kDeferredTaxSource);
}

void ResetTimingDifferences() {
    FreeRows(g_timing.rows);
    // Saved across the assignment below, which sets every member back to its default. The rows
    // must already be freed by then, as the assignment drops the pointer to them.
    const int reads = g_timing.file_reads;
    g_timing = TimingState{};
    g_timing.file_reads = reads;
}

int TimingDifferencesFileReads() { return g_timing.file_reads; }

// Callers must check for 0: a record filed under sequence 0 would be passed over by the reads
// here, which begin just after it.
std::uint32_t NextDeferredTaxSequence() { return NextMasterSequenceNumber(kDeferredTaxSequence); }

PreviousPostingChoice ReadPreviousPostingChoice(std::int32_t code) {
    PreviousPostingChoice choice;
    PageFile file(kDeferredTaxSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return choice;
    BuildPageKey(fcb->key, kPreviousPostingChoiceType, code, 0);
    char prefix[kPageKeyLength];
    BuildPageKey(prefix, kPreviousPostingChoiceType, code, 0);
    // Starts behind sequence 0 of this period and CTAP code, so a matching record with the lowest
    // sequence comes first.
    int status = _bt(kBtGetGreater, fcb, 0, kDeferredTaxSource, __LINE__, 0);
    // The records of the client, in key order: the first of this period and CTAP code is the choice.
    while (status == kBsOk && std::memcmp(fcb->rec, prefix, 6) == 0) {
        const PageKeyParts key = ReadPageKey(fcb->rec);
        // Needed because the loop compares only the type and client part of the key, and so also
        // meets records of other periods and CTAPs.
        if (key.period_id == g_CTaxCurrency.period_id && key.ctap_code == code) {
            ChoiceFields f{};
            FAC_ROW rows[5];
            ChoiceTable(&f, rows);
            // A record that cannot be unpacked is answered as not found.
            if (get_fac(rows, fcb, kPageKeyLength) != 0) return choice;
            choice.found = true;
            choice.sequence = key.sequence;
            choice.entry = f.entry;
            return choice;
        }
        status = _bt(kBtGetNext, fcb, 0, kDeferredTaxSource, __LINE__, 0);
    }
    return choice;
}

// Passing the sequence from ReadPreviousPostingChoice addresses the same record again; a different
// sequence addresses another record, and the read takes only the first.
bool WritePreviousPostingChoice(std::int32_t code, std::uint32_t sequence, std::uint32_t entry) {
    ChoiceFields f{};
    f.entry = entry;
    FAC_ROW rows[5];
    ChoiceTable(&f, rows);
    return !StoreRefused(WritePageRecord(kPreviousPostingChoiceType, code, sequence, rows, kDeferredTaxSource));
}
