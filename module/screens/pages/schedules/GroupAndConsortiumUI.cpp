#include "screens/pages/schedules/GroupAndConsortiumUI.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bustaxdialogs/GroupAndConsortiumEntry.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "computation/ComputationSteps.h"
#include "computation/GroupReliefSurrenderLimits.h"
#include "computation/KeptCarryBacks.h"
#include "computation/LossCarryBack.h"
#include "computation/MultiPeriodSave.h"
#include "computation/ReliefCalculations.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ComputationInputs.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/GroupReliefEntry.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "screens/client/OwnReliefSave.h"
#include "winctl/boxes.h"

namespace {

using Orba::Tax::Wrappers::GroupAndConsortiumEntry;

constexpr const char* kTitle = "Group and Consortium (CT600C)";

}  // namespace

bool CT600Entry_CT600CGroupAndConsortium(HWND, CTAPNo ctap, long mode) {
    const G_CURRENCY& client = g_CTaxCurrency;
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (client.client_no == 0 || GetCT600StructForCTAP(code) == nullptr) {
        wp_display("Group and Consortium: no client is loaded.");
        return false;
    }
    // A claim displaces what later periods carry back into this one: those periods are read and written in the
    // save, held from the limits read here to its end, and no other save of the client's periods comes between.
    const MultiPeriodSave save(client.client_no);
    if (!save.Held()) {
        const std::string said = "Group and Consortium cannot be opened: " + save.Cause() + "; nothing was changed.";
        wp_messagebox(kTitle, said.c_str());
        NoteSaveRefused(said);
        return false;
    }
    static_cast<void>(ReadScheduleC1(code, false));  // a CTAP without claims reads as none
    const CT600ScheduleC1& claims = GetCT600StructForCTAP(code)->schedule_c_part_1;
    GroupAndConsortiumEntry entry(
        Orba::Tax::Wrappers::GroupAndConsortiumLinesOf(ReadGroupReliefOfCTAP(client.client_ref, client.period_id, code)),
        mode == 2 ? 2 : 1,
        {claims.text_1, claims.text_2, claims.text_3});
    // A CTAP computed knows the profits its claims may relieve (after its qualifying donations, without its tonnage
    // tax and ring fence profits): claims above them are refused where they are keyed. Those profits are not reduced
    // by relief from a later period (CTA 2010 s.137(4)): a loss or deficit brought back gives way to the claim, and is
    // held to what the claim leaves below.
    bool bringsBack = false;
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr && result->computed != kCTAPNotComputed) {
        static_cast<void>(ReadDeductionsAndReliefs(code));  // always 1
        static_cast<void>(ReadScheduleDIII(code));          // a CTAP without the record reads as no figures
        const CT600Struct& claimant = *GetCT600StructForCTAP(code);
        const double later = ReliefFromLaterPeriodsTaken(code);
        bringsBack = kqdoubcmp(later, 0.0) > 0;
        entry.LimitClaimsTo(
            ReliefCalculations::GroupReliefRelievableOf(code, claimant) + later,
            ReliefCalculations::RingFenceProfitsLeft(code, claimant, claimant.deductions_and_reliefs.TradingLosses));
        // Each kind surrendered no more than is available to surrender of it; a trading loss's claim against the
        // period's total profits takes only what the surrender leaves, so the surrender may take that part too.
        static_cast<void>(ReadGroupRelief(code));
        static_cast<void>(ReadLosses(code));  // always 1
        const CT600Struct& r = *GetCT600StructForCTAP(code);
        std::vector<GroupAndConsortiumEntry::SurrenderMost> most;
        for (const SurrenderLimit& l : GroupReliefSurrenderLimits(r, *result, CTAPStartsBeforeLegislationDate(code)))
            most.push_back({l.part, l.kind, l.what, l.part == 0 ? TradingLossSurrenderableAtMost(result, &r) : l.available});
        entry.LimitSurrendersTo(std::move(most));
    }
    if (!entry.Run()) return false;

    const LoadedLossFiguresKept before;  // put back when the save is not kept
    // The claims and the carry-backs they displace are one journaled save: all of it is kept, or nothing of it.
    const bool ownBatch = !recordstore::InWriteBatch();
    bool stored = !ownBatch || recordstore::BeginJournaledWriteBatch() == kBsOk;
    stored = stored && StoreGroupReliefOfCTAP(client.client_no, client.period_id, code,
                                              Orba::Tax::Wrappers::GroupReliefKindsOf(entry.Lines()),
                                              {entry.Authorisation().person, entry.Authorisation().company,
                                               entry.Authorisation().status});
    // With the claims stored, the relief from later periods the CTAP's profits no longer leave room for is held to
    // what they leave, the later periods carrying the rest forward. Only a CTAP that brings relief back from a later
    // period has any to displace.
    LaterReliefDisplaced moved;
    if (stored) {
        static_cast<void>(ReadScheduleC1(code, true));
        if (bringsBack) stored = DisplaceLaterRelief(code, &moved);
    }
    if (ownBatch && recordstore::InWriteBatch() &&
        recordstore::EndJournaledWriteBatch(stored, FormSaveJournalPath(client.client_no, client.period_id)) != kBsOk)
        stored = false;
    if (stored) NotePageStored();  // kept whole, whatever the computation after it meets
    else if (!FormSaveLeftUnfinished(client.client_no, client.period_id)) before.PutBack();
    // The CT600C blocks are read again from what is kept, stored or not, and every CTAP is worked out again: a
    // claim changes the CTAP's profits, a surrender the losses every later CTAP brings forward.
    static_cast<void>(ReadScheduleC1(code, true));
    if (CT600Struct* r = GetCT600StructForCTAP(code)) r->group_relief_surrendered.loaded = 0;
    static_cast<void>(ReadSurrenderedGroupRelief(code));
    NoteComputationInputsChanged();
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next)
        r->computed = kCTAPNotComputed;
    return EndDisplacingSave(stored, client.client_no, client.period_id, kTitle, "", "The group relief", save.Cause(),
                             ", and what is shown again is what the data folder holds.", moved,
                             "the group relief claimed takes the profits first.");
}
