/*
 * Moves unused losses from one CTAP to a later one, with one routine serving both lists. Each
 * public function only picks a ListKind, which supplies the record type, the reader, the writer
 * and the work list. CarryForward walks the CTAPs of the loaded period in number order, while
 * BringForwardList makes a single step from the previous period into the first CTAP. Both extend
 * the target list inside the CT600 record, read the source rows as a separate list that they free,
 * and store through the global work list.
 */
#include "records/schedules/bring_forward/ScheduleDVCarryForward.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqhelpers.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

// What differs between the trade list and the overseas land and property list.
struct ListKind {
    std::uint16_t type;
    ScheduleDVTradeRow* (*read)(std::int32_t, std::uint32_t);
    bool (*write)(std::int32_t, std::uint32_t);
    // A pointer to member, so that LoadList can reach either list inside schedule_d_case_5 with
    // the same code.
    ScheduleDVTradeRow* CT600ScheduleDV::*head;
    ScheduleDVTradeRow** work;
    void (*release)();
    void (*note)(const std::string&, double, G_CURRENCY*);
};

const ListKind kTrades{kScheduleDVTradeType,       &ReadScheduleDVTrade,   &WriteScheduleDVTrade,
                       &CT600ScheduleDV::trade,    &g_ScheduleDVTradeWorkList, &FreeScheduleDVTradeWorkList,
                       &SetBroughtForwardScheduleDVTradeList};
const ListKind kOverseas{kScheduleDVOverseasPropertyType,       &ReadScheduleDVOverseasProperty,
                         &WriteScheduleDVOverseasProperty,     &CT600ScheduleDV::overseas_property,
                         &g_ScheduleDVOverseasWorkList,        &FreeScheduleDVOverseasWorkList,
                         &SetBroughtForwardScheduleDVLandPropList};

std::int32_t CodeOfNumber(int n) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n), false));
}

// One return record per CTAP, so the length of the list is also the highest CTAP number that
// CarryForward visits.
int NumberOfCTAPs() {
    int n = 0;
    for (const CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr; r = r->next) ++n;
    return n;
}

ScheduleDVTradeRow* FindDescription(ScheduleDVTradeRow* rows, const char* description) {
    for (; rows != nullptr; rows = rows->next)
        if (::strcasecmp(rows->description, description) == 0) return rows;
    return nullptr;
}

// A new row (not yet numbered) at the end of the list, profit 0, the loss brought forward given.
bool Append(ScheduleDVTradeRow*& head, const ScheduleDVTradeRow& from, double broughtForward) {
    auto* row = new (std::nothrow) ScheduleDVTradeRow{};
    if (row == nullptr) return false;
    std::memcpy(row->description, from.description, sizeof row->description);
    // Guarantees an end for the text even if the source fills the whole array, since strcasecmp
    // relies on it.
    row->description[sizeof row->description - 1] = '\0';
    row->loss_brought_forward = broughtForward;
    // With no profit to use it, the whole loss stays available: 500 brought forward is also 500
    // carried forward, which is what lets the next CTAP pick the row up.
    row->loss_carried_forward = broughtForward;
    ScheduleDVTradeRow** tail = &head;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = row;
    return true;
}

// The head of the CTAP's list as held (read from the file unless loaded); null without the CTAP's return record.
ScheduleDVTradeRow** LoadList(const ListKind& kind, std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return nullptr;
    static_cast<void>(kind.read(code, 0));  // fills the CTAP's list; answers null
    // The address of the record's own head pointer, so that a row appended to an empty list
    // becomes the head in the record itself.
    return &(r->schedule_d_case_5.*kind.head);
}

// Stores the CTAP's list through the work list, then releases it so that the next read goes back to the file.
bool StoreAndRelease(const ListKind& kind, std::int32_t code, ScheduleDVTradeRow* head) {
    *kind.work = head;
    // An empty list is not written and counts as stored.
    const bool stored = head == nullptr || kind.write(code, 0);
    kind.release();
    return stored;
}

bool CarryForward(const ListKind& kind) {
    bool ok = true;
    const int count = NumberOfCTAPs();
    const std::uint32_t period = g_CTaxCurrency.period_id;
    // Starts at 2 because the first CTAP has no predecessor within the period. With three CTAPs, a
    // loss of 500 in the first is stored in the second at n = 2 and read from there at n = 3.
    for (int n = 2; n <= count; ++n) {
        const std::int32_t code = CodeOfNumber(n);
        ScheduleDVTradeRow** list = LoadList(kind, code);
        if (list == nullptr) continue;
        ScheduleDVTradeRow*& head = *list;
        ScheduleDVTradeRow* previous = kind.read(CodeOfNumber(n - 1), period);
        bool added = false;
        for (const ScheduleDVTradeRow* p = previous; p != nullptr; p = p->next) {
            if (kqdoubcmp(p->loss_carried_forward, 0.0) <= 0) continue;
            if (FindDescription(head, p->description) != nullptr) continue;
            if (Append(head, *p, p->loss_carried_forward)) added = true;
        }
        // Append copies what it needs, so the source rows can go before the target is stored.
        FreeScheduleDVTradeRows(previous);
        // Nothing new means no write, and the list stays loaded.
        if (!added) continue;
        if (!StoreAndRelease(kind, code, head)) ok = false;
    }
    return ok;
}

bool BringForwardList(const ListKind& kind, std::int32_t previousPeriod) {
    const std::int32_t first = CodeOfNumber(1);
    const std::int32_t last =
        CTAPDataCheck().FindLastCTAPWithRecordList(static_cast<std::uint32_t>(previousPeriod), kind.type);
    if (last == -1) return false;
    ScheduleDVTradeRow** list = LoadList(kind, first);
    if (list == nullptr) return false;
    ScheduleDVTradeRow*& head = *list;
    ScheduleDVTradeRow* previous = kind.read(last, static_cast<std::uint32_t>(previousPeriod));
    bool brought = false;
    for (const ScheduleDVTradeRow* p = previous; p != nullptr; p = p->next) {
        if (kqdoubcmp(p->loss_carried_forward, 0.0) <= 0) continue;
        if (ScheduleDVTradeRow* match = FindDescription(head, p->description)) {
            // Replaced, not added to, so a second run with a loss of 500 leaves 500 and not 1000.
            match->loss_brought_forward = p->loss_carried_forward;
        } else if (!Append(head, *p, p->loss_carried_forward)) {
            // A row that could not be added is neither noted for the report nor counted as
            // brought.
            continue;
        }
        kind.note(p->description, p->loss_carried_forward, &g_CTaxCurrency);
        brought = true;
    }
    FreeScheduleDVTradeRows(previous);
    // The store reports its own failures.
    if (brought) static_cast<void>(StoreAndRelease(kind, first, head));
    // Tells whether a row was brought, not whether the store succeeded.
    return brought;
}

}  // namespace

bool CarryScheduleDVTradeForward() { return CarryForward(kTrades); }
bool CarryScheduleDVOverseasPropertyForward() { return CarryForward(kOverseas); }
bool BringForwardScheduleDVTrade(std::int32_t previousPeriod) { return BringForwardList(kTrades, previousPeriod); }
bool BringForwardScheduleDVOverseasProperty(std::int32_t previousPeriod) {
    return BringForwardList(kOverseas, previousPeriod);
}
