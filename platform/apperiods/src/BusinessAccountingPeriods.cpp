/*
 * Answers questions about a client's accounting periods by searching the period index by date.
 * FirstEndingFrom does every index read; the walk, the lookup by date and the lookup by id are
 * built on it. No cursor stays open between calls: the caller's fvex_BAP holds the position, and
 * its client and end date are enough to find the next period.
 */
#include "apperiods/BusinessAccountingPeriods.h"

#include <cstdio>
#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/bytes.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/PeriodIndex.h"

namespace {

constexpr const char* kSource = "fvex_BAP";

// The client's first kind-1 period whose end is on or after `date` (after it with `after`).
bool FirstEndingFrom(std::uint32_t client, long date, bool after, fvex_BAP* out) {
    if (client == 0 || out == nullptr) return false;
    namespace periodindex = taxdata::periodindex;
    KQ_FCB* fcb = nullptr;
    if (periodindex::Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return false;
    // With `after`, the high key ending and the strictly greater read pass over records of the
    // date itself; otherwise 0 and greater-or-equal let them in.
    periodindex::SetDateKey(fcb, client, static_cast<std::uint32_t>(date), after ? 0xFFFF : 0);
    bool found = false;
    int operation = after ? kBtGetGreater : kBtGetGreaterEqual;
    while (_bt(operation, fcb, periodindex::kByDate, kSource, __LINE__, 0) == kBsOk) {
        // From the second read on it must be strictly greater, or a skipped record would be read
        // again.
        operation = kBtGetGreater;
        const periodindex::Record record = periodindex::Decode(fcb->rec);
        // Reaching another client's record means this client has no more.
        if (record.client != client) break;
        if (record.kind != periodindex::kAccountingPeriodKind) continue;
        out->client = client;
        out->end = static_cast<long>(record.date);
        out->id = record.period_no;
        found = true;
        break;
    }
    // The loop leaves by break, not return, so that the index is closed on every path.
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

}  // namespace

bool fvex_BAP_FCB::find_for_date(std::uint32_t client, long date, fvex_BAP* out) {
    fvex_BAP period;
    if (!FirstEndingFrom(client, date, false, &period)) return false;
    // Only the first period ending on or after the date is tried. With a period from 101 to 200,
    // date 150 finds it, but date 90 is refused because 101 is later.
    bool known = false;
    const long start = CDatesDataAccess::GetPeriodStart(PMCO_INT_REF{kClientKindCompany, client}, period.end, &known);
    if (!known || start > date) return false;
    *out = period;
    return true;
}

bool fvex_BAP_FCB::first_by_client(std::uint32_t client, fvex_BAP* out) {
    return FirstEndingFrom(client, 0, false, out);
}

bool fvex_BAP_FCB::next_by_client(fvex_BAP* current) {
    if (current == nullptr) return false;
    fvex_BAP next;
    if (!FirstEndingFrom(current->client, current->end, true, &next)) return false;
    *current = next;
    return true;
}

std::string fvex_BAP::period_end_date_description() const {
    if (end <= 0) return std::string();
    // Day numbers count from 30 December 1899 (day 25569 is 1 January 1970); the civil date by eras of 400 years
    // counted from 1 March of year 0.
    const long days = end + 693899;
    // Day 25569 gives days 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
    // 01/01/1970. mp counts months from March, so January and February belong to the following
    // civil year.
    const long era = days / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "%02ld/%02ld/%04ld", day, month, year);
    return text;
}

bool fvex_BAP::find_by_id(std::uint32_t client, std::uint32_t periodId, fvex_BAP* out) {
    fvex_BAP period;
    for (bool found = fvex_BAP_FCB::first_by_client(client, &period); found;
         found = fvex_BAP_FCB::next_by_client(&period)) {
        if (period.id != periodId) continue;
        // A null `out` makes this a plain test for existence.
        if (out != nullptr) *out = period;
        return true;
    }
    return false;
}
