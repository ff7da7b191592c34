/*
 * Stores and reads three keyed record files: the directors of a client, the totals analysed by
 * director for a client and period, and the accounts data items of a period. The Replace functions
 * delete the run of records under the leading key words and then insert the new set, so whatever
 * is not passed in is gone afterwards. Reads open a file without creating it and give zero or
 * nothing when it cannot be opened. CAccountTotalAnalysis takes its figures from the analysis file
 * or, for a whole account, from the totals block held by CAccountTotalHelper.
 */
#include "bustaxaccounts/BT2021DataAccess.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "bustax/datafile.h"
#include "bustaxaccounts/AccountTotals.h"
#include "recordstore/btrieve.h"

namespace {

constexpr const char* kSource = "BT2021DataAccess";
// Two, five and three words of four bytes; each must agree with the key segments in the matching
// spec function below.
constexpr int kDirectorsKeyLength = 8;
constexpr int kAnalysisKeyLength = 20;
constexpr int kItemsKeyLength = 12;

std::uint32_t Word(const char* at) {
    std::uint32_t w;
    std::memcpy(&w, at, 4);
    return w;
}
void PutWord(char* at, std::uint32_t w) { std::memcpy(at, &w, 4); }

// Keyed by client and slot, so a client's directors are read in slot order.
FileSpec DirectorsSpec() {
    return bustax::OneKeyFileSpec(kDirectorsRecordLength, {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}});
}
// Keyed by client, period, account, kind and analysis id. With the id last, the first four words
// cover a run that SumAnalysis can add up, and all five name a single total.
FileSpec AnalysisSpec() {
    return bustax::OneKeyFileSpec(kDirectorAnalysisRecordLength,
                                  {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned},
                                   {12, 4, KeyType::Unsigned}, {16, 4, KeyType::Unsigned}});
}
FileSpec ItemsSpec() {
    return bustax::OneKeyFileSpec(kAccountsDataItemsRecordLength,
                                  {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned}});
}

// Deletes every record whose key starts with the `words` leading words given. False when a delete is refused.
bool DeleteRun(KQ_FCB* fcb, const std::uint32_t* words, int count) {
    // The key is built again after each delete, so the next search starts from the prefix and not
    // from the position of a record that is gone.
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, words, 4 * count);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        if (std::memcmp(fcb->rec, words, 4 * count) != 0) return true;
        if (_bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) != kBsOk) return false;
        std::memset(fcb->key, 0, fcb->key_length);
        std::memcpy(fcb->key, words, 4 * count);
        status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    }
    // Running out of records is the normal end of the run; any other status is a failed read.
    return status == kBsKeyNotFound || status == kBsEndOfFile;
}

bool Insert(KQ_FCB* fcb, const char* record, int length) {
    std::memcpy(fcb->rec, record, length);
    std::memcpy(fcb->key, record, fcb->key_length);
    fcb->data_length = fcb->record_length;
    return _bt(kBtInsert, fcb, 0, kSource, __LINE__, 1) == kBsOk;
}

// Sums the analysed totals of the client and period for one account and kind; `id` restricts to one director.
double SumAnalysis(const G_CURRENCY* record, std::uint32_t account, std::uint32_t kind, const std::uint32_t* id) {
    // A missing record or file gives 0.0, the same as a total of nil.
    if (record == nullptr) return 0.0;
    KQ_FCB* fcb = bustax::OpenDataFile(kDirectorAnalysisFile, kDirectorAnalysisRecordLength, kAnalysisKeyLength,
                                       false, kSource);
    if (fcb == nullptr) return 0.0;
    const std::uint32_t words[4] = {record->client_no, record->period_id, account, kind};
    double sum = 0.0;
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, words, sizeof words);
    // With an id, the full key fetches one record. Without one, the last word stays zero and the
    // search starts at the lowest id. If ids 1 and 2 hold 100 and 250, no id gives 350 and id 2
    // gives 250.
    if (id != nullptr) PutWord(fcb->key + 16, *id);
    int status = _bt(id != nullptr ? kBtGetEqual : kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && std::memcmp(fcb->rec, words, sizeof words) == 0) {
        double total = 0.0;
        std::memcpy(&total, fcb->rec + 20, 8);
        sum += total;
        if (id != nullptr) break;
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return sum;
}

// Holds the value last returned by fvbb_data_get. The descriptor points into it, so a caller must
// use or copy the value before the next successful call overwrites it.
unsigned char g_itemValue[kAccountsDataItemMaxLength];

}  // namespace

// Puts each director at the index of his stored slot and returns how many were placed. Other
// elements of the table are not touched, so the caller has to clear it first, as GetDirectors
// does.
int CBT2021DataAccess::read_directors(DIR_REC* table, const PMCO_INT_REF& client, long start, long end, int count) {
    if (table == nullptr) return 0;
    count = std::clamp(count, 0, kMaxDirectorSlots);
    KQ_FCB* fcb = bustax::OpenDataFile(kDirectorsFile, kDirectorsRecordLength, kDirectorsKeyLength, false, kSource);
    if (fcb == nullptr) return 0;
    int placed = 0;
    std::memset(fcb->key, 0, fcb->key_length);
    PutWord(fcb->key, client.client_no);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && Word(fcb->rec) == client.client_no) {
        const std::uint32_t slot = Word(fcb->rec + 4);
        // Records come in slot order, so the first slot outside the table ends the read; with a
        // count of 3, slots 0 to 2 are taken.
        if (slot >= static_cast<std::uint32_t>(count)) break;
        DIR_REC director;
        std::memcpy(&director, fcb->rec + 8, sizeof director);
        director.name[sizeof director.name - 1] = '\0';
        director.ni_number[sizeof director.ni_number - 1] = '\0';
        // A zero date means no date and excludes nobody. For a period from 100 to 200, a director
        // who commenced on 200 or ceased on 100 is kept, while one who commenced on 201 or ceased
        // on 99 is left out.
        const bool began_after = director.commenced != 0 && director.commenced > end;
        const bool ended_before = director.ceased != 0 && director.ceased < start;
        if (director.name[0] != '\0' && !began_after && !ended_before) {
            table[slot] = director;
            ++placed;
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return placed;
}

// Returns the named directors of the client whatever their dates. The list is packed, so slots 0
// and 2 become elements 0 and 1 and the slot numbers are lost.
std::vector<DIR_REC> CBT2021DataAccess::GetDirectors(const PMCO_INT_REF& client) {
    DIR_REC table[kMaxDirectorSlots] = {};
    (void)read_directors(table, client, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(),
                         kMaxDirectorSlots);  // the slots placed are those named below
    std::vector<DIR_REC> out;
    for (const DIR_REC& d : table)
        if (d.name[0] != '\0') out.push_back(d);
    return out;
}

// The position in the vector becomes the stored slot. A blank name is skipped but still uses up
// its number, so a list of A, blank, B is stored in slots 0 and 2. Elements from kMaxDirectorSlots
// on are not stored.
bool CBT2021DataAccess::ReplaceDirectors(std::uint32_t clientNo, const std::vector<DIR_REC>& slots) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kDirectorsFile, DirectorsSpec(), kDirectorsKeyLength, kSource);
    if (fcb == nullptr) return false;
    bool ok = DeleteRun(fcb, &clientNo, 1);
    for (std::size_t slot = 0; ok && slot < slots.size() && slot < std::size_t(kMaxDirectorSlots); ++slot) {
        if (slots[slot].name[0] == '\0') continue;
        char record[kDirectorsRecordLength] = {};
        PutWord(record, clientNo);
        PutWord(record + 4, static_cast<std::uint32_t>(slot));
        DIR_REC director = slots[slot];
        // A National Insurance number is kept in capitals, however it was keyed: the return and the schedules
        // print it as kept.
        for (char& c : director.ni_number) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::memcpy(record + 8, &director, sizeof(DIR_REC));
        ok = Insert(fcb, record, sizeof record);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

// Replaces the totals of one client and period and leaves other periods alone; an empty list
// clears the period.
bool CBT2021DataAccess::ReplaceAnalysedTotals(std::uint32_t clientNo, std::uint32_t periodId,
                                              const std::vector<DirectorAnalysedTotal>& totals) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kDirectorAnalysisFile, AnalysisSpec(), kAnalysisKeyLength, kSource);
    if (fcb == nullptr) return false;
    const std::uint32_t words[2] = {clientNo, periodId};
    bool ok = DeleteRun(fcb, words, 2);
    for (const DirectorAnalysedTotal& t : totals) {
        if (!ok) break;
        char record[kDirectorAnalysisRecordLength] = {};
        PutWord(record, clientNo);
        PutWord(record + 4, periodId);
        PutWord(record + 8, t.account);
        PutWord(record + 12, t.kind);
        PutWord(record + 16, t.analysis_id);
        // The total follows directly after the 20 key bytes, where SumAnalysis reads it.
        std::memcpy(record + 20, &t.total, 8);
        ok = Insert(fcb, record, sizeof record);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

// A file that does not open is passed over and does not count as a failure. The data items are
// keyed by period and not by client, so they are not removed here.
bool CBT2021DataAccess::RemoveClient(std::uint32_t clientNo) {
    bool ok = true;
    if (KQ_FCB* fcb = bustax::OpenDataFile(kDirectorsFile, kDirectorsRecordLength, kDirectorsKeyLength, true, kSource)) {
        ok = DeleteRun(fcb, &clientNo, 1);
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    if (KQ_FCB* fcb = bustax::OpenDataFile(kDirectorAnalysisFile, kDirectorAnalysisRecordLength, kAnalysisKeyLength,
                                           true, kSource)) {
        // DeleteRun stands before the && so that this file is still cleared when the first one
        // failed.
        ok = DeleteRun(fcb, &clientNo, 1) && ok;
        _btclose(&fcb, kSource, __LINE__, 0);
    }
    return ok;
}

// Here the sub_account field carries the kind of analysis and word3 the analysis id, so the result
// is the total of one director.
double CAccountTotalAnalysis::GetPDOAccountTotal(const G_CURRENCY* record, const BT_ORBA_ACCOUNT& account,
                                                 int /*version2*/, int /*calledFrom*/, std::int32_t /*orderKey*/) {
    return SumAnalysis(record, account.account, account.sub_account, &account.word3);
}

// Sub-account 0 asks for the account's own total and reads the row with sub-account 0 from the
// totals block. Any other value is a kind, summed over its analysis ids.
double CAccountTotalAnalysis::GetAccountTotal(const G_CURRENCY* record, const BT_ORBA_ACCOUNT& account,
                                              int /*version2*/, int /*calledFrom*/) {
    if (account.sub_account == 0) return CAccountTotalHelper::acc_total(BT_ORBA_ACCOUNT{account.account, 0, 0, 0});
    return SumAnalysis(record, account.account, account.sub_account, nullptr);
}

// Returns 1 and fills the descriptor when the item is stored and its type suits the kind asked
// for. The descriptor is reset first, so after a 0 it holds no earlier value.
int fvbb_data_get(int /*mode*/, std::uint32_t item, std::uint32_t periodId, std::uint32_t subItem, int kind,
                  FVBB_DESCRIPTOR* descriptor, int /*reserved*/) {
    if (descriptor == nullptr) return 0;
    *descriptor = FVBB_DESCRIPTOR{};
    KQ_FCB* fcb = bustax::OpenDataFile(kAccountsDataItemsFile, kAccountsDataItemsRecordLength, kItemsKeyLength,
                                       false, kSource);
    if (fcb == nullptr) return 0;
    const std::uint32_t words[3] = {periodId, item, subItem};
    std::memcpy(fcb->key, words, sizeof words);
    int found = 0;
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) {
        std::int32_t type = 0;
        std::memcpy(&type, fcb->rec + 12, 4);
        // The stored length is capped at the size of g_itemValue, so the copy cannot run past the
        // buffer.
        const std::uint32_t length = std::min<std::uint32_t>(Word(fcb->rec + 16), kAccountsDataItemMaxLength);
        // Types 0, 1 and 8 are returned whatever kind is asked for, and other types must equal it.
        // With kind 5, an item of type 8 is found and one of type 3 is not.
        const bool text = type == 0 || type == 1 || type == 8;
        if (text || type == kind) {
            // No terminator is added and the tail of a longer earlier value stays in the buffer,
            // so readers must go by the descriptor's length.
            std::memcpy(g_itemValue, fcb->rec + 20, length);
            descriptor->type = type;
            descriptor->length = length;
            descriptor->value = g_itemValue;
            found = 1;
        }
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

bool ReplaceAccountsDataItems(std::uint32_t periodId, const std::vector<AccountsDataItem>& items) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kAccountsDataItemsFile, ItemsSpec(), kItemsKeyLength, kSource);
    if (fcb == nullptr) return false;
    bool ok = DeleteRun(fcb, &periodId, 1);
    for (const AccountsDataItem& item : items) {
        if (!ok) break;
        // A value too long for the record ends the work with false instead of being cut.
        if (item.value.size() > std::size_t(kAccountsDataItemMaxLength)) {
            ok = false;
            break;
        }
        char record[kAccountsDataItemsRecordLength] = {};
        PutWord(record, periodId);
        PutWord(record + 4, item.item);
        PutWord(record + 8, item.sub_item);
        std::memcpy(record + 12, &item.type, 4);
        // The length is stored beside the value, so a value may contain zero bytes or be empty.
        PutWord(record + 16, static_cast<std::uint32_t>(item.value.size()));
        if (!item.value.empty()) std::memcpy(record + 20, item.value.data(), item.value.size());
        ok = Insert(fcb, record, sizeof record);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}
