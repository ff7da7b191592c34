#include "apperiods/BusinessAccountingPeriods.h"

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
    periodindex::SetDateKey(fcb, client, static_cast<std::uint32_t>(date), after ? 0xFFFF : 0);
    bool found = false;
    int operation = after ? kBtGetGreater : kBtGetGreaterEqual;
    while (_bt(operation, fcb, periodindex::kByDate, kSource, __LINE__, 0) == kBsOk) {
        operation = kBtGetGreater;
        const periodindex::Record record = periodindex::Decode(fcb->rec);
        if (record.client != client) break;
        if (record.kind != periodindex::kAccountingPeriodKind) continue;
        out->client = client;
        out->end = static_cast<long>(record.date);
        out->id = record.period_no;
        found = true;
        break;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

}  // namespace

bool fvex_BAP_FCB::find_for_date(std::uint32_t client, long date, fvex_BAP* out) {
    fvex_BAP period;
    if (!FirstEndingFrom(client, date, false, &period)) return false;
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
