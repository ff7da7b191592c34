// The adjustments to reconcile the directors' remuneration, and the two figures they reconcile.
#include <cstring>
#include <new>

#include "bustax/btshfunctions.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "DirectorsReconcileDataAccess";
constexpr std::uint32_t kDescriptionField = 1700;
constexpr std::uint32_t kAmountField = 1701;
constexpr int kSequenceFileRecordLength = 1002;
constexpr int kSequenceFileKeyLength = 2;

// Holding area that the field rows point into, used alike for reading and writing. The 4 in the
// rows is the size of amount, so the two have to change together.
struct AdjustmentFields {
    char description[256];
    std::int32_t amount;
};

// Builds the full key of one adjustment. With number 0 it serves as the starting point and the
// prefix of the period's adjustments.
void SetKey(char* key, std::uint32_t seq) { BuildPageKey(key, kReconcileAdjustmentRecordType, 0, seq); }

double Round(double v) { return BTSHFunctions::round(v); }

}  // namespace

// Takes its lines from the CTAP in g_CurrentCTAPCode, not from a code handed in. A line whose
// postings cannot be found adds nothing, and without a record the result is 0.
double SumDirectorsRemunerationPosted() {
    double figure = 0;
    const CT600Struct* record = GetCT600StructForCTAP(g_CurrentCTAPCode);
    if (record == nullptr) return 0;
    for (const DirectorFigures* line = record->directors_remuneration.directors; line != nullptr; line = line->next) {
        if (!CPostingsHelper::FindPostings(&g_CTaxCurrency)) continue;
        double x = 0;
        if (g_CTaxCurrency.version2 == 0) {
            // Accounts lie six apart, and this one is five above the slot's remuneration account:
            // for directorNumber 2 it is 335 + 5 + 12 = 352, where DirectorSlotAccount(2) is 347.
            const BT_ORBA_ACCOUNT key{335u + 5u + 6u * static_cast<std::uint32_t>(line->directorNumber), 0, 0, 0};
            x = Round(-CAccountTotalAnalysis::GetAccountTotal(&g_CTaxCurrency, key, g_CTaxCurrency.version2, 1));
        } else if (line->directorNumber >= 1 && line->directorNumber <= kDirectorsTableSize) {
            // The unspecified directors' line (number 0) has no director of its own: it adds nothing here.
            const DIR_REC& director = g_DirectorsTable[line->directorNumber - 1];
            // Each of the eight accounts is read for this director's analysis id and order key,
            // then negated and rounded on its own. The result can therefore differ from rounding
            // their sum once.
            for (std::uint32_t account : kDirectorsRemunerationAccounts) {
                const BT_ORBA_ACCOUNT key{account, 2, director.analysis_id, 0};
                x += Round(-CAccountTotalAnalysis::GetPDOAccountTotal(&g_CTaxCurrency, key, g_CTaxCurrency.version2,
                                                                      1, director.order_key));
            }
        }
        if (kqdoubcmp(x, 0.0) != 0) figure += Round(x);
    }
    return figure;
}

// Works out the two figures first and then rebuilds the list from the file. There is no loaded
// flag, so each call that finds the record discards the list in memory, including changes not yet
// stored by WriteDirectorsReconciliation.
int ReadDirectorsReconciliation(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return 1;
    CT600DirectorsRemuneration& block = record->directors_remuneration;
    // When no postings are found the block keeps the accounts figure it had.
    if (CPostingsHelper::FindPostings(&g_CTaxCurrency)) {
        double accounts = 0;
        (void)GetFvbbData(g_CTaxCurrency.period_id, kItemDirectorsRemuneration, &accounts, sizeof accounts, 0, 2,
                          0);  // an item that is absent leaves 0
        block.accounts_figure = accounts;
    }
    block.postings_figure = SumDirectorsRemunerationPosted();

    // The pointer is cleared at once because the returns below can leave before a new list exists;
    // otherwise the block would point at released rows.
    FreeReconcileAdjustments(block.adjustments);
    block.adjustments = nullptr;
    PageFile file(kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return 0;
    // Points at the link to be filled next, so rows are appended in file order without walking the
    // list, and the list is properly ended at every early return.
    ReconcileAdjustment** tail = &block.adjustments;
    SetKey(fcb->key, 0);
    char prefix[kPageKeyLength];
    SetKey(prefix, 0);
    // Starts strictly after number 0, so the first record returned has number 1 or higher.
    int status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0);
    // The number starts at byte 14 of the key. Comparing the 14 bytes before it ends the loop at
    // the first record of another type, client or period.
    while (status == kBsOk && std::memcmp(fcb->rec, prefix, 14) == 0) {
        // Cleared for every record, so a field that a record lacks does not take over the value of
        // the one before.
        AdjustmentFields fields{};
        const FAC_ROW rows[] = {{kDescriptionField, sizeof fields.description, kFacText, fields.description},
                                {kAmountField, 4, kFacNumber, &fields.amount}, {}};
        if (get_fac(rows, fcb, kPageKeyLength) != 0) return 0;
        auto* adjustment = new (std::nothrow) ReconcileAdjustment{};
        if (adjustment == nullptr) return 0;
        adjustment->seq = le::Take<std::uint32_t>(fcb->rec, 14);
        // The size copied is that of the row's description here and that of the 256-byte buffer in
        // WriteDirectorsReconciliation. Both copies stay in bounds only while the two arrays are
        // equally long.
        std::memcpy(adjustment->description, fields.description, sizeof adjustment->description);
        adjustment->description[sizeof adjustment->description - 1] = '\0';
        adjustment->amount = fields.amount;
        *tail = adjustment;
        tail = &adjustment->next;
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    // An OK status means the loop met a record outside the prefix. Running off the end of the file
    // or finding nothing is also a normal end; other statuses count as a failed read.
    return status == kBsOk || status == kBsEndOfFile || status == kBsKeyNotFound ? 1 : 0;
}

// Stops at the first failed write and does not undo the rows written before it. Rows taken off the
// list keep their records until DeleteReconcileAdjustment is called for them. Unlike the read, a
// missing CTAP record gives 0 here.
int WriteDirectorsReconciliation(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return 0;
    for (const ReconcileAdjustment* a = record->directors_remuneration.adjustments; a != nullptr; a = a->next) {
        AdjustmentFields fields{};
        std::memcpy(fields.description, a->description, sizeof fields.description);
        fields.description[sizeof fields.description - 1] = '\0';
        fields.amount = a->amount;
        const FAC_ROW rows[] = {{kDescriptionField, sizeof fields.description, kFacText, fields.description},
                                {kAmountField, 4, kFacNumber, &fields.amount}, {}};
        if (WritePageRecord(kReconcileAdjustmentRecordType, 0, a->seq, rows, kSource) == PageStore::Failed) return 0;
    }
    return 1;
}

// Deletes from the file only; the list in memory is left to the caller.
bool DeleteReconcileAdjustment(std::uint32_t seq) {
    PageFile file("DirectorsReconcile");
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    // The read by exact key comes first because the delete acts on the record the file is
    // positioned on.
    SetKey(fcb->key, seq);
    const int found = _bt(kBtGetEqual, fcb, 0, "DirectorsReconcile", __LINE__, 0);
    if (found == kBsKeyNotFound) return true;
    if (found != kBsOk) return false;
    return _bt(kBtDelete, fcb, 0, "DirectorsReconcile", __LINE__, 1) == kBsOk;
}

// Opens the sequence file just for this one number. The 0 returned on failure cannot be mistaken
// for a usable number, since ReadDirectorsReconciliation starts reading after 0.
std::uint32_t NextReconcileAdjustmentNumber() {
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kSequenceFileRecordLength, kSequenceFileKeyLength, GetDBPath(), "dvar1000.kql", owner,
                kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
        return 0;
    const std::uint32_t number = get_master_seqno(fcb, kReconcileAdjustmentSequence);
    (void)_btclose(&fcb, kSource, __LINE__, 1);  // reported by the store; the number is issued either way
    return number;
}
