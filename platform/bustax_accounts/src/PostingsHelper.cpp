/*
 * Finds or creates the business tax entry that belongs to an accounts-production entry, and steps
 * through the postings of an entry. The file handle comes from FCBBroker and is shared, so each
 * search overwrites its key and record. GetNextPosting continues from the key in that handle: the
 * caller must position it first and not call OpenPostingFiles or FindPostings between steps.
 */
#include "bustaxaccounts/PostingsHelper.h"

#include <cstring>
#include <ctime>

#include "bustaxaccounts/AccountTotals.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "sharedtypes/dates.h"

namespace {
constexpr const char* kSource = "PostingsHelper";
}

// Both ends count: for days 100 to 464, 100 and 464 are inside and 465 is not. Date 0 is never in
// a period.
bool in_period(long date, const ctap_datastruct* ctap) {
    if (ctap == nullptr || date == 0) return false;
    return date >= ctap->ctap_start.GetDay() && date <= ctap->ctap_end.GetDay();
}

// Flips the listed types in place, so 250 of type 3 becomes -250 while type 1 keeps it; a second
// call would undo the first.
void CPostingsHelper::SetSign(int postingType, double* amount) {
    if (amount == nullptr) return;
    switch (postingType) {
        case 2: case 3: case 5: case 6: case 10: case 16: *amount = -*amount; break;
        default: break;
    }
    if (*amount == 0.0) *amount = 0.0;  // no negative zero
}

bool CPostingsHelper::GetNextPosting(const G_CURRENCY* record, int postingType, int /*selector*/,
                                     int /*calledFrom*/, std::uint32_t entry) {
    if (btpost_fcb == nullptr && record != nullptr) FCBBroker::Get(10, record->chart_code, record->posting_code);
    KQ_FCB* fcb = btpost_fcb;
    if (fcb == nullptr) return false;
    // The first record of another entry or type ends the run, as do a failed read and a failed
    // unpacking; the posting member then keeps its previous value.
    if (_bt(kBtGetGreater, fcb, 1, kSource, __LINE__, 0) != kBsOk) return false;
    POSTING p{};
    if (UnpackBusinessTaxPosting(fcb, &p) != 0) return false;
    if (p.entry != entry || p.posting_type != static_cast<std::uint32_t>(postingType)) return false;
    // A link is filled in by GetORBAPosting, while a total is worked out from its account and is
    // the only kind signed here. Other kinds keep their unpacked amount.
    if (p.kind == kPostingKindLink) {
        ORBAPostingsDataAccess::GetORBAPosting(record, record != nullptr ? record->posting_entry_no : 0, p.number,
                                               &p);
    } else if (p.kind == kPostingKindTotal) {
        p.account = BT_ORBA_ACCOUNT{p.number, p.last_field, 0, 0};
        p.amount = CAccountTotalHelper::acc_total(p.account);
        SetSign(postingType, &p.amount);
    }
    // An expense posting's chosen expense type goes with its account key (its fourth word), where the computation
    // reads the adjustment's type; none chosen (0, or -1 "Not selected") leaves the word as the account gives it.
    if ((postingType == 3 || postingType == 10 || postingType == 16) && p.tag > 0)
        p.account.word4 = static_cast<std::uint32_t>(p.tag);
    posting = p;
    return true;
}

bool CPostingsHelper::OpenPostingFiles(G_CURRENCY* record) {
    if (record == nullptr) return false;
    KQ_FCB* fcb = FCBBroker::Get(10, record->chart_code, record->posting_code);
    if (fcb == nullptr) {
        if (CreateBusinessTaxPostingFile(record->chart_code, record->posting_code, false) != kBsOk) return false;
        fcb = FCBBroker::Get(10, record->chart_code, record->posting_code);
        if (fcb == nullptr) return false;
    }
    // Look for an entry of the accounts-production posting entry; remember the highest entry number.
    std::uint32_t highest = 0;
    bool found = false;
    // Type 2 followed by zeros is the lowest key of that type, so the walk starts at the first
    // entry record.
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint16_t rt = 2;
    std::memcpy(fcb->key, &rt, 2);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        std::uint16_t type = 0;
        std::uint32_t number = 0, apEntry = 0;
        std::memcpy(&type, fcb->rec, 2);
        if (type != 2) break;
        std::memcpy(&number, fcb->rec + 2, 4);
        std::memcpy(&apEntry, fcb->rec + 8, 4);
        if (number > highest) highest = number;
        if (apEntry == record->posting_entry_no) found = true;
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    if (found) return true;
    // Entries 1, 2 and 5 without a match lead to a new entry 6; with no entries at all the first
    // is 1.
    return WriteBusinessTaxEntry(fcb, highest + 1, record->posting_entry_no, "No description",
                                 static_cast<std::uint32_t>(std::time(nullptr))) == kBsOk;
}

bool CPostingsHelper::FindPostings(const G_CURRENCY* record) {
    if (record == nullptr || record->bt_posting_entry == 0) return false;
    KQ_FCB* fcb = FCBBroker::Get(10, record->chart_code, record->posting_code);
    if (fcb == nullptr) return false;
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint16_t rt = 2;
    std::memcpy(fcb->key, &rt, 2);
    std::memcpy(fcb->key + 2, &record->bt_posting_entry, 4);
    // Key 0 of an entry record: {2, entry, 0, accounts-production entry, 0}.
    std::memcpy(fcb->key + 8, &record->posting_entry_no, 4);
    return _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
}

// FindPostings must run first, since get_fac reads the record it leaves in the shared handle. Part
// days are dropped: 90000 seconds gives the day after 1 January 1970. The answer is 0 when there
// is no entry or no stored time.
long CPostingsHelper::GetPostingLastUsedDate(const G_CURRENCY* record) {
    if (!FindPostings(record)) return 0;
    std::uint32_t seconds = 0;
    const FAC_ROW rows[] = {{202, 4, kFacNumber, &seconds}, {}};
    if (get_fac(rows, btpost_fcb, kBtPostingDataOffset) != 0 || seconds == 0) return 0;
    return static_cast<long>(civil::kDayNumberOf1970) + static_cast<long>(seconds / 86400u);
}
