#include "taxdata/DatesDataAccess.h"

#include "taxdata/PeriodIndex.h"

#include <climits>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/knownlengths.h"
#include "recordstore/kqerror.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "CDatesDataAccess";

namespace clientdetails = taxdata::clientdetails;

// A known record file opened read-only (with the lengths the store knows) for the length of one call. A file that
// does not exist is simply not open; any other failure to open is reported.
class ScopedFile {
public:
    ScopedFile(const char* name, int line) {
        const int status = recordstore::OpenKnownFile(&fcb_, GetDBPath(0, kSource, line, 0), name, owner,
                                                      kBtModeReadOnly, kSource, line, 0);
        if (status != kBsOk) {
            fcb_ = nullptr;
            if (status != kBsFileNotFound) {
                failed_ = true;
                const std::string message = std::string("Cannot open ") + name + ": " + recordstore::StatusText(status);
                _exgen_error(status, message.c_str(), 0, kSource, line);
            }
        }
    }
    ~ScopedFile() { _btclose(&fcb_, kSource, __LINE__, 0); }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    KQ_FCB* get() const { return fcb_; }
    bool failed() const { return failed_; }

private:
    KQ_FCB* fcb_ = nullptr;
    bool failed_ = false;
};

// Runs one get; true when a record was found. "Not found" and "end of file" are answers, not failures; any other
// status is reported and sets *failed.
bool Get(int operation, KQ_FCB* fcb, int key_number, int line, bool* failed) {
    const int status = _bt(operation, fcb, key_number, kSource, line, 0);
    if (status == kBsOk) return true;
    if (status != kBsKeyNotFound && status != kBsEndOfFile) {
        _exbt_error(0, fcb, 0, kSource, line);
        *failed = true;
    }
    return false;
}

namespace periodindex = taxdata::periodindex;

// A day number as the files hold it (u32); false for 0 and for values no day number takes.
bool ToStoredDate(long date, std::uint32_t* stored) {
    if (date <= 0 || date > INT_MAX) return false;
    *stored = static_cast<std::uint32_t>(date);
    return true;
}

long FromStoredDate(std::uint32_t stored) { return stored > static_cast<std::uint32_t>(INT_MAX) ? 0 : long(stored); }

struct ClientDates {
    long trade_begun = 0;
    long trade_ended = 0;
    long incorporated = 0;
    long first_period_start = 0;
};

// The client's dates record; all dates 0 when there is none (or it cannot be read, which is reported).
ClientDates ReadClientDates(std::uint32_t client) {
    ClientDates dates;
    if (client == 0) return dates;
    ScopedFile file(clientdetails::kFileName, __LINE__);
    if (file.get() == nullptr) return dates;
    clientdetails::Dates stored;
    std::vector<FAC_ROW> table = clientdetails::DatesFields(stored);
    if (clientdetails::ReadFields(file.get(), client, clientdetails::kDatesKind, table.data(), kSource, __LINE__) !=
        kBsOk)
        return dates;  // none, or reported
    dates.trade_begun = FromStoredDate(stored.trade_begun);
    dates.trade_ended = FromStoredDate(stored.trade_ended);
    dates.incorporated = FromStoredDate(stored.incorporated);
    dates.first_period_start = FromStoredDate(stored.first_period_start);
    return dates;
}

// What the index says about the client's period that ends on a date.
struct PeriodPlace {
    bool exists = false;    // a kind-1 period of the client ends on the date
    bool failed = false;    // the index could not be read (reported)
    long previous_end = 0;  // end of the client's kind-1 period before it; 0 when it is the earliest
};

PeriodPlace FindPeriod(std::uint32_t client, std::uint32_t end) {
    PeriodPlace place;
    ScopedFile file(periodindex::kFileName, __LINE__);
    place.failed = file.failed();
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return place;

    periodindex::SetDateKey(fcb, client, end, periodindex::kAccountingPeriodKind);
    if (!Get(kBtGetEqual, fcb, periodindex::kByDate, __LINE__, &place.failed)) return place;
    place.exists = true;

    // Walk back from the period's own key to the client's previous accounting period.
    periodindex::SetDateKey(fcb, client, end, periodindex::kAccountingPeriodKind);
    int operation = kBtGetLess;
    while (Get(operation, fcb, periodindex::kByDate, __LINE__, &place.failed)) {
        const periodindex::Record record = periodindex::Decode(fcb->rec);
        if (record.client != client) break;
        if (record.kind == periodindex::kAccountingPeriodKind) {
            place.previous_end = FromStoredDate(record.date);
            break;
        }
        operation = kBtGetPrevious;
    }
    return place;
}

struct PeriodStart {
    bool exists = false;    // the client has a period ending on the date
    bool earliest = false;  // and it is the client's earliest one
    long start = 0;         // 0 when it cannot be established
};

PeriodStart FindPeriodStart(const PMCO_INT_REF& client, long periodEnd) {
    PeriodStart result;
    std::uint32_t end = 0;
    if (client.client_no == 0 || !ToStoredDate(periodEnd, &end)) return result;
    const PeriodPlace place = FindPeriod(client.client_no, end);
    if (!place.exists || place.failed) return result;
    result.exists = true;
    if (place.previous_end > 0) {
        result.start = place.previous_end + 1;
        return result;
    }
    result.earliest = true;
    const ClientDates dates = ReadClientDates(client.client_no);
    for (const long candidate : {dates.first_period_start, dates.incorporated, dates.trade_begun}) {
        if (candidate > 0 && candidate <= periodEnd) {
            result.start = candidate;
            break;
        }
    }
    return result;
}

long Answer(long date, bool* found) {
    if (found != nullptr) *found = date > 0;
    return date > 0 ? date : 0;
}

}  // namespace

long CDatesDataAccess::GetPeriodStart(const PMCO_INT_REF& client, long periodEnd, bool* found) {
    return Answer(FindPeriodStart(client, periodEnd).start, found);
}

long CDatesDataAccess::GetPeriodEndDate(long periodNo, bool* found) {
    if (periodNo <= 0 || periodNo > static_cast<long>(UINT32_MAX)) return Answer(0, found);
    ScopedFile file(periodindex::kFileName, __LINE__);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return Answer(0, found);

    const auto number = static_cast<std::uint32_t>(periodNo);
    periodindex::SetNumberKey(fcb, number);
    bool failed = false;
    int operation = kBtGetEqual;
    while (Get(operation, fcb, periodindex::kByNumber, __LINE__, &failed)) {
        const periodindex::Record record = periodindex::Decode(fcb->rec);
        if (record.period_no != number) break;
        if (record.kind == periodindex::kAccountingPeriodKind)
            return Answer(FromStoredDate(record.date), found);
        operation = kBtGetNext;
    }
    return Answer(0, found);
}

long CDatesDataAccess::GetPeriodNumber(const PMCO_INT_REF& client, long periodEnd, bool* found) {
    std::uint32_t end = 0;
    if (client.client_no == 0 || !ToStoredDate(periodEnd, &end)) return Answer(0, found);
    ScopedFile file(periodindex::kFileName, __LINE__);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return Answer(0, found);
    periodindex::SetDateKey(fcb, client.client_no, end, periodindex::kAccountingPeriodKind);
    bool failed = false;
    if (!Get(kBtGetEqual, fcb, periodindex::kByDate, __LINE__, &failed)) return Answer(0, found);
    return Answer(static_cast<long>(periodindex::Decode(fcb->rec).period_no), found);
}

long CDatesDataAccess::GetDateTradeBegun(const PMCO_INT_REF& client, bool* found) {
    return Answer(ReadClientDates(client.client_no).trade_begun, found);
}

long CDatesDataAccess::GetDateTradeEnded(const PMCO_INT_REF& client, bool* found) {
    return Answer(ReadClientDates(client.client_no).trade_ended, found);
}

long CDatesDataAccess::GetDateOfIncorporation(const PMCO_INT_REF& client, bool* found) {
    return Answer(ReadClientDates(client.client_no).incorporated, found);
}

bool CDatesDataAccess::GetIsFirstTradingPeriod(const PMCO_INT_REF& client, long periodEnd) {
    const PeriodStart period = FindPeriodStart(client, periodEnd);
    if (!period.exists) return false;
    const long begun = ReadClientDates(client.client_no).trade_begun;
    if (begun <= 0) return period.earliest;
    return period.start > 0 && period.start <= begun && begun <= periodEnd;
}
