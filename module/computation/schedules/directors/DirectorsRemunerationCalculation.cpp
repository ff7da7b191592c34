// The directors of the period and each CTAP's figures lines.
#include <algorithm>
#include <cstring>
#include <new>

#include "records/client/FunctionalCurrency.h"
#include "records/client/ReadAccountTotals.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/BusinessTypes.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"

// Builds the list of directors' salary and bonus lines on a CTAP's return record.
// ReadDirectorsRemuneration does this once per record and picks a path by chart version: one takes
// amounts from numbered slots and their postings, the other from the accounts analysed by
// director. Both need the client's postings to be found, refill this shared table through
// ReadDirectorsSorted and divide by an average exchange rate that is kept for later callers. The
// table and rate belong to the latest read, while the lines stay with their record until freed.
DIR_REC g_DirectorsTable[kDirectorsTableSize];

namespace {

constexpr const char* kSource = "DirectorsRemunerationCalculation";
constexpr std::uint16_t kDirectorsPostingType = 11;

// The rate of the latest completed read; 1 until then and after a reset.
double g_directorsExchangeRate = 1.0;

double Round(double value) { return BTSHFunctions::round(value); }

// Cuts the text to fit and always ends it: "ABCDE" into a size of 4 becomes "ABC". The size must
// be at least 1, because the terminator is written regardless.
void CopyText(char* to, std::size_t size, const char* from) {
    std::size_t n = 0;
    while (n + 1 < size && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// Appends a zeroed line to the CTAP's list; null when memory runs out (the list then stays as it is).
DirectorFigures* AppendLine(CT600Struct* record) {
    // The braces zero the line, including its next pointer, which the walk to the end of the list
    // relies on. Adding at the end keeps the lines in the order they were read.
    auto* line = new (std::nothrow) DirectorFigures{};
    if (line == nullptr) return nullptr;
    DirectorFigures** at = &record->directors_remuneration.directors;
    while (*at != nullptr) at = &(*at)->next;
    *at = line;
    return line;
}

// The text of a DIR_REC field read up to its terminator or its width.
template <std::size_t N>
void CopyField(char* to, std::size_t size, const char (&from)[N]) {
    // A field may fill its whole width without a terminator, so one extra byte is added before it
    // is treated as text.
    char buffer[N + 1];
    std::memcpy(buffer, from, N);
    buffer[N] = '\0';
    CopyText(to, size, buffer);
}

// A named director is listed even with no amounts. The size test comes first so that a slot past
// the table is not looked up, and the unspecified slot has to qualify by its amounts or posting.
bool DirectorSlotHasActivity(int slot, const DirectorPosting& p) {
    if (slot < kDirectorsTableSize && slot != kUnspecifiedDirectorsSlot && g_DirectorsTable[slot].name[0] != '\0')
        return true;
    // Salary is the account total less the bonus, so a difference between the two means there is
    // salary to show. An existing posting also counts when its amounts are 0.
    const double total = Round(-GetAccountTotalByNumber(DirectorSlotAccount(slot)));
    return kqdoubcmp(total, p.bonus) != 0 || kqdoubcmp(p.bonus, 0.0) != 0 || p.exists;
}

// Amounts are added to what the caller passes in. Kind 1 is salary and kinds 2 to 4 are bonus,
// with signs turned and converted at the rate, which must not be 0. On a charity chart one page
// field supplies the salary instead, unconverted and without a bonus.
void AddDirectorAccountTotals(const DIR_REC& director, DirectorsRem* into, double rate) {
    if (IsCharityBaseChart(g_CTaxCurrency.base_chart)) {
        double salary = 0;
        const FAC_ROW fields[] = {{kDirectorRemunerationField, 8, kFacNumber, &salary}, {}};
        if (ReadPageRecord(kDirectorRemunerationRecordType, static_cast<std::int32_t>(director.analysis_id), 0, fields,
                           kSource) == 0)
            into->salary += salary;
        return;
    }
    for (std::uint32_t account : kDirectorsRemunerationAccounts) {
        for (std::uint32_t kind : {4u, 3u, 2u}) {
            const BT_ORBA_ACCOUNT key{account, kind, director.analysis_id, 0};
            into->bonus += -CAccountTotalAnalysis::GetPDOAccountTotal(&g_CTaxCurrency, key, g_CTaxCurrency.version2,
                                                                      1, director.order_key) / rate;
        }
        const BT_ORBA_ACCOUNT key{account, 1, director.analysis_id, 0};
        into->salary += -CAccountTotalAnalysis::GetPDOAccountTotal(&g_CTaxCurrency, key, g_CTaxCurrency.version2, 1,
                                                                   director.order_key) / rate;
    }
}

// Reads the same accounts and kinds with no director in the key. The caller takes the result as
// the whole total and subtracts the named directors from it.
void AddUnallocatedAccountTotals(DirectorsRem* into, double rate) {
    for (std::uint32_t account : kDirectorsRemunerationAccounts) {
        for (std::uint32_t kind : {4u, 3u, 2u})
            into->bonus += -CAccountTotalAnalysis::GetAccountTotal(&g_CTaxCurrency, BT_ORBA_ACCOUNT{account, kind, 0, 0},
                                                                   g_CTaxCurrency.version2, 1) / rate;
        into->salary += -CAccountTotalAnalysis::GetAccountTotal(&g_CTaxCurrency, BT_ORBA_ACCOUNT{account, 1, 0, 0},
                                                                g_CTaxCurrency.version2, 1) / rate;
    }
}

}  // namespace

void DirectorsRem::Round() {
    salary = BTSHFunctions::round(salary);
    bonus = BTSHFunctions::round(bonus);
}

// This count is passed with g_DirectorsTable to the reader, so it must not exceed the table's
// size.
int DirectorSlotCount() { return g_CTaxCurrency.version2 != 0 ? 30 : 12; }

// A key of 0 sorts after the others, which puts empty entries at the end. Keys 5 and 3 give 1,
// while 0 and 3 give 2; the sort looks only at the sign.
int CompareDirectorsBySortKey(const DIR_REC* left, const DIR_REC* right) {
    if (left->order_key == right->order_key) return 0;
    if (left->order_key == 0) return 2;
    if (right->order_key == 0) return -2;
    return left->order_key > right->order_key ? 1 : -1;
}

void ReadDirectorsSorted() {
    // Entries the read does not fill must have an empty name, since that is how the callers
    // recognise an unused slot.
    std::memset(g_DirectorsTable, 0, sizeof g_DirectorsTable);
    const int count = DirectorSlotCount();
    (void)CBT2021DataAccess::read_directors(g_DirectorsTable, g_CTaxCurrency.client_ref, g_CTaxCurrency.period_start.day,
                                            g_CTaxCurrency.period_end.day, count);  // an empty list is a valid answer
    // On this chart the position in the table is also the slot number used for the account and the
    // posting, so sorting would put names beside another director's amounts.
    if (g_CTaxCurrency.version2 == 0) return;
    // A stable sort, so that directors of equal keys keep the ledger's order.
    std::stable_sort(std::begin(g_DirectorsTable), std::end(g_DirectorsTable),
                     [](const DIR_REC& a, const DIR_REC& b) { return CompareDirectorsBySortKey(&a, &b) < 0; });
}

// The output is reset first, so a failed read leaves zero amounts and exists false, and a caller
// may ignore the status.
int ReadDirectorPosting(int slot, DirectorPosting* out) {
    *out = DirectorPosting{};
    KQ_FCB* fcb = FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
    if (fcb == nullptr) return kBsFileNotOpen;
    BtPostingKey key;
    key.kind = static_cast<std::uint16_t>(kPostingKindSpecific);
    key.entry = g_CTaxCurrency.bt_posting_entry;
    key.posting_type = kDirectorsPostingType;
    // Slots count from 0 and posting numbers from 1, so slot 0 reads posting 1.
    key.number = static_cast<std::uint32_t>(slot + 1);
    key.last = 0;
    POSTING p{};
    const int status = ReadBusinessTaxPosting(fcb, key, &p);
    if (status != kBsOk) return status;
    out->exists = true;
    CopyText(out->description, sizeof out->description, p.description);
    out->bonus = p.directors[0];
    out->unpaid_this_year = p.directors[1];
    out->brought_forward = p.directors[3];
    out->now_paid = p.directors[4];
    return status;
}

double GetDirectorsExchangeRate() { return g_directorsExchangeRate; }

void ResetDirectorsState() {
    std::memset(g_DirectorsTable, 0, sizeof g_DirectorsTable);
    g_directorsExchangeRate = 1.0;
}

int ReadDirectorsRemuneration(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return 1;
    if (record->directors_remuneration.remuneration_read == 1) return 1;
    // Marked before reading, so a second call returns at once and cannot append the lines again.
    record->directors_remuneration.remuneration_read = 1;
    if (g_CTaxCurrency.version2 != 0)
        ReadDirectorFiguresFromAccounts(code);
    else
        ReadDirectorFiguresFromPostings(code);
    return 1;
}

void ReadDirectorFiguresFromPostings(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr || !CPostingsHelper::FindPostings(&g_CTaxCurrency)) return;
    ReadDirectorsSorted();
    double rate = GetAverageExchangeRate();
    // Amounts are divided by the rate, so one that is 0 or negative is replaced by 1.
    if (kqdoubcmp(rate, 0.0) <= 0) rate = 1.0;
    g_directorsExchangeRate = rate;
    const int count = DirectorSlotCount();
    // The loop runs one past the last slot because the unspecified directors may sit there; the
    // check below ends it when they do not.
    for (int slot = 0; slot <= count; ++slot) {
        if (slot == count && slot != kUnspecifiedDirectorsSlot) break;
        DirectorPosting p;
        (void)ReadDirectorPosting(slot, &p);  // a posting that cannot be read counts as all 0
        if (!DirectorSlotHasActivity(slot, p)) continue;
        DirectorFigures* line = AppendLine(record);
        if (line == nullptr) return;
        // The slot just past the count has no table entry, so its line gets no dates.
        const DIR_REC* entry = slot < count ? &g_DirectorsTable[slot] : nullptr;
        if (slot == kUnspecifiedDirectorsSlot) {
            CopyText(line->name, sizeof line->name, "UNSPECIFIED DIRECTORS");
        } else if (entry != nullptr && entry->name[0] != '\0') {
            CopyField(line->name, sizeof line->name, entry->name);
            CopyField(line->niNumber, sizeof line->niNumber, entry->ni_number);
        } else {
            // A slot with amounts but no named director still gets a line, and the posting's
            // description is shown in the NI number field to identify it.
            CopyText(line->name, sizeof line->name, "UNREGISTERED");
            CopyText(line->niNumber, sizeof line->niNumber, p.description);
        }
        // The account total includes the bonus. A total of 30000 with a bonus of 5000 at a rate of
        // 2 gives a salary of 12500 and a bonus of 2500.
        line->salary = (Round(-GetAccountTotalByNumber(DirectorSlotAccount(slot))) - p.bonus) / rate;
        line->bonus = p.bonus / rate;
        if (entry != nullptr) {
            line->dateCommenced = entry->commenced;
            line->dateCeased = entry->ceased;
        }
        line->directorNumber = slot;
        line->exchangeRate = 0;
    }
}

// Works with three running totals, so that the listed lines can be made to agree with the accounts
// despite rounding: the unrounded whole, the sum of the rounded lines, and what no named director
// accounts for.
void ReadDirectorFiguresFromAccounts(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr || !CPostingsHelper::FindPostings(&g_CTaxCurrency)) return;
    ReadDirectorsSorted();
    DirectorsRem all;         // A: every director, unrounded, then the accounts' whole total
    DirectorsRem lines;       // B: the lines as rounded
    DirectorsRem unspecified; // D
    double rate = 1.0;
    for (int i = 0; i < kDirectorsTableSize; ++i) {
        DirectorsRem current;  // C
        rate = GetAverageExchangeRate();
        if (kqdoubcmp(rate, 0.0) <= 0) rate = 1.0;
        const DIR_REC& entry = g_DirectorsTable[i];
        if (entry.name[0] == '\0') continue;
        AddDirectorAccountTotals(entry, &current, rate);
        DirectorFigures* line = AppendLine(record);
        if (line == nullptr) return;
        CopyField(line->name, sizeof line->name, entry.name);
        CopyField(line->niNumber, sizeof line->niNumber, entry.ni_number);
        line->exchangeRate = rate;
        line->salary = Round(current.salary);
        line->bonus = Round(current.bonus);
        line->dateCommenced = entry.commenced;
        line->dateCeased = entry.ceased;
        // Numbers follow the sorted position and start at 1, which leaves 0 free for the
        // unspecified line.
        line->directorNumber = i + 1;
        // The exact amounts must be added before current is rounded in place; the other way round
        // the whole would pick up the rounding differences.
        all += current;
        current.Round();
        lines += current;
    }
    g_directorsExchangeRate = rate;
    AddUnallocatedAccountTotals(&unspecified, rate);
    // The accounts' total less the named directors is the unspecified part, and adding that back
    // makes all the whole total. With 1000 in the accounts and 900 named, 100 is unspecified and
    // all becomes 1000.
    unspecified -= all;
    all += unspecified;
    unspecified.Round();
    lines += unspecified;
    // An insignificant remainder gets no line, though its rounded amounts have already gone into
    // lines.
    if (unspecified.IsSignificant()) {
        DirectorFigures* line = AppendLine(record);
        if (line == nullptr) return;
        CopyText(line->name, sizeof line->name, "UNSPECIFIED DIRECTORS");
        line->directorNumber = 0;
        line->exchangeRate = rate;
        line->salary = unspecified.salary;
        line->bonus = unspecified.bonus;
    }
    all.Round();
    record->directors_remuneration.details.remuneration_claimed = all.salary + all.bonus;
    // The rounding difference goes to the first line with a positive total. If the whole salary
    // rounds to 301 and the rounded lines add up to 300, that line gains 1. When no line is
    // positive, no line is changed.
    for (DirectorFigures* line = record->directors_remuneration.directors; line != nullptr; line = line->next) {
        if (kqdoubcmp(line->salary + line->bonus, 0.0) > 0) {
            line->salary += all.salary - lines.salary;
            line->bonus += all.bonus - lines.bonus;
            break;
        }
    }
}

// The next pointer is read before the node is deleted. A null head does nothing, and the caller's
// own pointer is left dangling and must be cleared or replaced.
void FreeDirectorsList(CT600DirectorNode* head, bool /*version2*/) {
    while (head != nullptr) {
        CT600DirectorNode* next = head->next;
        delete head;
        head = next;
    }
}

void FreeReconcileAdjustments(CT600DirectorsReconciliationRow* head) {
    while (head != nullptr) {
        CT600DirectorsReconciliationRow* next = head->next;
        delete head;
        head = next;
    }
}

namespace {
// Copies node by node in order, with at pointing to the link to fill next. If memory runs out, the
// nodes copied so far are returned as a shorter but properly ended chain.
template <class Node>
Node* CopyChain(const Node* head) {
    Node* first = nullptr;
    Node** at = &first;
    for (const Node* n = head; n != nullptr; n = n->next) {
        auto* copy = new (std::nothrow) Node(*n);
        if (copy == nullptr) break;
        // Copying a node also copies its link into the source chain. Clearing it keeps the two
        // chains separate, so that freeing one does not reach into the other.
        copy->next = nullptr;
        *at = copy;
        at = &copy->next;
    }
    return first;
}
}  // namespace

// The caller owns the copy and releases it with FreeDirectorsList; an empty list gives null.
CT600DirectorNode* CopyDirectorsList(const CT600DirectorNode* head) { return CopyChain(head); }
// The copy is released with FreeReconcileAdjustments.
CT600DirectorsReconciliationRow* CopyReconcileAdjustments(const CT600DirectorsReconciliationRow* head) {
    return CopyChain(head);
}
