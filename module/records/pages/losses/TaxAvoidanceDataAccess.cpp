/*
 * Moves a client's tax-avoidance schemes between the record file and objects in memory. A
 * container fills itself through its data access when constructed; saving it then writes or
 * deletes each scheme according to its status. One container is shared by counted users, and goes
 * at the last release or at the end of the session. Records are reached only for the loaded
 * client. Two lookups at the end translate between an accounting period's id and its end date.
 */
#include "records/pages/losses/TaxAvoidanceDataAccess.h"

#include <cstring>

#include "apperiods/BusinessAccountingPeriods.h"
#include "helpers/kqerror.h"
#include "records/client/ClientRecord.h"
#include "records/client/Session.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "TaxAvoidanceDataAccess_Corp";

// The row's two fields through their field map.
struct SchemeRow {
    char reference[kTaxAvoidanceReferenceWidth] = {};
    std::uint32_t accounting_period = 0;
    // The map points at this object's own members, so a copied row would still read and write the
    // original's fields.
    FAC_ROW map[3] = {{1950, static_cast<std::uint16_t>(kTaxAvoidanceReferenceWidth), kFacText, reference},
                      {1951, 4, kFacNumber, &accounting_period},
                      {}};
};

std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

// The store calls below are given no client, so each operation checks this first; otherwise
// another client's scheme would be handled as the loaded client's.
bool OfLoadedClient(const PMCO_INT_REF& client) { return client.client_no == g_CTaxCurrency.client_no; }

struct Shared {
    TaxAvoidanceContainer_Corp* container = nullptr;
    // Acquires not yet matched by a release.
    int uses = 0;
};
Shared& Current() {
    static Shared shared;
    return shared;
}
// Deletes the container whatever the use count says, so pointers obtained from it must not be used
// after the session ends.
void DropContainer() {
    delete Current().container;
    Current().container = nullptr;
    Current().uses = 0;
}
// A loaded client's schemes go with its session.
const bool kDroppedWithSession = [] {
    CTaxSession::AddEndHook(&DropContainer);
    return true;
}();

}  // namespace

// ---- Data access -----------------------------------------------------------------------------------------------

int TaxAvoidanceDataAccess_Corp::ReadAll(TaxAvoidanceContainer* container) {
    // Null and containers of another class both end here as 0 schemes read.
    auto* corp = dynamic_cast<TaxAvoidanceContainer_Corp*>(container);
    if (corp == nullptr || !OfLoadedClient(corp->GetClient())) return 0;
    SchemeRow row;
    int read = 0;
    // A scan that fails part way has been reported by the store; the schemes read so far are kept.
    static_cast<void>(ForEachPageRowOfPeriod(
        corp->GetPeriodNumber(), kTaxAvoidanceRecordType, 0, row.map,
        [&](const PageKeyParts& key) {
            // The length is bounded by the field, so a reference that fills its whole width needs
            // no terminator.
            const std::string reference(row.reference, strnlen(row.reference, sizeof row.reference));
            // Schemes are appended without looking for ones already held, so reading twice into
            // the same container would double them.
            static_cast<void>(corp->AddScheme(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(key.ctap_code, false),
                                              row.accounting_period, reference, key.sequence));
            ++read;
            return true;
        },
        kSource));
    return read;
}

bool TaxAvoidanceDataAccess_Corp::Write(TaxAvoidanceData_Base* scheme) {
    auto* s = dynamic_cast<TaxAvoidanceData_Corp*>(scheme);
    if (s == nullptr || !OfLoadedClient(s->GetClient())) return false;
    SchemeRow row;
    strncpy2(row.reference, s->GetRef().c_str(), static_cast<int>(sizeof row.reference));
    row.accounting_period = s->GetAccountingPeriod();
    if (row.reference[0] == '\0' && row.accounting_period == 0) return false;  // an empty record is not written
    // Sequence 0 marks a scheme that has no record yet. The number is drawn only now and stays
    // with the scheme, so a later write, even after a failed store, uses the same one.
    if (s->GetSequenceNumber() == 0) {
        const std::uint32_t next = NextMasterSequenceNumber(kTaxAvoidanceSequence);
        if (next == 0) return false;  // reported by the sequence file
        s->SetSequenceNumber(next);
    }
    const PageStore op = StorePageRecordOfPeriod(s->GetPeriodNumber(), kTaxAvoidanceRecordType, CodeOf(s->GetCTAPNo()),
                                                 s->GetSequenceNumber(), row.map, row.map, true, kSource);
    return IsStored(op);
}

bool TaxAvoidanceDataAccess_Corp::Delete(TaxAvoidanceData_Base* scheme) {
    auto* s = dynamic_cast<TaxAvoidanceData_Corp*>(scheme);
    // DeletePageRow is given neither client nor period, so the scheme must belong to the loaded
    // ones.
    if (s == nullptr || !OfLoadedClient(s->GetClient()) || s->GetPeriodNumber() != g_CTaxCurrency.period_id)
        return false;
    if (s->GetSequenceNumber() == 0) return true;  // never stored
    return DeletePageRow(kTaxAvoidanceRecordType, CodeOf(s->GetCTAPNo()), s->GetSequenceNumber(), kSource);
}

int TaxAvoidanceDataAccess_Corp::SaveAll(TaxAvoidanceContainer* container) {
    // Counts this run alone; the container's Save reads it straight afterwards.
    failures_ = 0;
    if (container == nullptr) return 0;
    int visited = 0;
    // Skipped entries count as visited: three entries, one of them empty, give 3. Schemes marked
    // deleted stay in the container, so the indexes do not shift during the loop.
    for (std::size_t i = 0; i < container->Size(); ++i, ++visited) {
        TaxAvoidanceData_Base* base = nullptr;
        if (!container->Get(i, base)) continue;
        auto* s = dynamic_cast<TaxAvoidanceData_Corp*>(base);
        if (s == nullptr) continue;
        if (s->IsDeleted()) {
            if (!Delete(s)) ++failures_;
            s->SetSequenceNumber(0);  // the row is gone; a later save has nothing to delete
            continue;
        }
        if (Write(s))
            s->SetStatus(RecordStatus::Unchanged);
        else if (!(s->GetRef().empty() && s->GetAccountingPeriod() == 0))
            ++failures_;  // an empty scheme is skipped, anything else not written is a failure
    }
    return visited;
}

// ---- Container -------------------------------------------------------------------------------------------------

TaxAvoidanceContainer_Corp::TaxAvoidanceContainer_Corp(const PMCO_INT_REF& client, std::uint32_t periodNumber)
    : TaxAvoidanceContainer(client), period_number_(periodNumber) {
    // During construction this reaches this class's own Load, even when a further class derives
    // from it.
    static_cast<void>(Load());
}

TaxAvoidanceContainer_Corp::~TaxAvoidanceContainer_Corp() {
    // Frees every scheme still held, including those marked deleted; one taken out with Remove is
    // the caller's to delete.
    for (TaxAvoidanceData_Base* s : Items()) delete s;
    Items().clear();
}

bool TaxAvoidanceContainer_Corp::Load() {
    access_.ReadAll(this);
    // The number read is dropped, so an empty container may mean no schemes or another client's.
    return true;
}

bool TaxAvoidanceContainer_Corp::Save() {
    access_.SaveAll(this);
    return access_.Failures() == 0;
}

// Null beyond the last index or when the entry is of another class.
TaxAvoidanceData_Corp* TaxAvoidanceContainer_Corp::Scheme(std::size_t index) const {
    TaxAvoidanceData_Base* base = nullptr;
    return Get(index, base) ? dynamic_cast<TaxAvoidanceData_Corp*>(base) : nullptr;
}

TaxAvoidanceData_Corp* TaxAvoidanceContainer_Corp::AddScheme(CTAPNo ctap, std::uint32_t accountingPeriod,
                                                             const std::string& reference, std::uint32_t sequence) {
    auto* s = new TaxAvoidanceData_Corp(GetClient(), period_number_, ctap);
    s->SetAccountingPeriod(accountingPeriod);
    s->SetRef(reference);
    s->SetSequenceNumber(sequence);
    // A scheme read from the file brings its sequence number and starts as Unchanged; one added
    // with 0 is New and gets its number when first written.
    s->SetStatus(sequence != 0 ? RecordStatus::Unchanged : RecordStatus::New);
    Add(s);
    return s;
}

void TaxAvoidanceContainer_Corp::Discard(TaxAvoidanceData_Corp* scheme) {
    // Deletes only what this container held, so a pointer to another container's scheme is left
    // alone.
    if (Remove(scheme)) delete scheme;
}

// ---- The shared container --------------------------------------------------------------------------------------

TaxAvoidanceContainer_Corp* AcquireTaxAvoidanceContainer(const PMCO_INT_REF& client, long periodNumber) {
    Shared& c = Current();
    ++c.uses;
    // One container serves one client and period. A request for another pair replaces it, and the
    // count starts again at 1 for this caller: with 2 uses before, it goes to 3 and then back to
    // 1.
    if (c.container != nullptr &&
        (c.container->GetClient().kind != client.kind || c.container->GetClient().client_no != client.client_no ||
         c.container->GetPeriodNumber() != static_cast<std::uint32_t>(periodNumber))) {
        delete c.container;
        c.container = nullptr;
        c.uses = 1;
    }
    if (c.container == nullptr)
        c.container = new TaxAvoidanceContainer_Corp(client, static_cast<std::uint32_t>(periodNumber));
    return c.container;
}

void ReleaseTaxAvoidanceContainer() {
    Shared& c = Current();
    // The count stops at 0, so an extra release cannot make it negative and upset the next
    // acquire.
    if (c.uses > 0) --c.uses;
    if (c.container != nullptr && c.uses == 0) DropContainer();
}

TaxAvoidanceContainer_Corp* GetTaxAvoidanceContainer() {
    // Expects an earlier acquire: unlike AcquireTaxAvoidanceContainer, this reports an error and
    // creates nothing.
    if (Current().container == nullptr)
        _exgen_error(2874001, "DLL instances are out of sync", 0, "TaxAvoidanceContainer_Corp", 71);
    return Current().container;
}

int TaxAvoidanceContainerUseCount() { return Current().container != nullptr ? Current().uses : 0; }

// ---- Accounting periods ----------------------------------------------------------------------------------------

long AccountingPeriodEndOf(std::uint32_t clientNo, std::uint32_t periodId) {
    fvex_BAP p;
    // Walks the client's periods until the id matches; 0 means that none did.
    for (bool more = fvex_BAP_FCB::first_by_client(clientNo, &p); more; more = fvex_BAP_FCB::next_by_client(&p))
        if (p.id == periodId) return p.end;
    return 0;
}

std::uint32_t AccountingPeriodEndingOn(std::uint32_t clientNo, long endDate) {
    fvex_BAP p;
    // The first match wins if two periods end on the same date; 0 means that none does.
    for (bool more = fvex_BAP_FCB::first_by_client(clientNo, &p); more; more = fvex_BAP_FCB::next_by_client(&p))
        if (p.end == endDate) return p.id;
    return 0;
}
