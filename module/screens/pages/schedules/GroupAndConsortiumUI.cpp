#include "screens/pages/schedules/GroupAndConsortiumUI.h"

#include <utility>
#include <vector>

#include "bustaxdialogs/GroupAndConsortiumEntry.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "computation/ComputationSteps.h"
#include "computation/GroupReliefSurrenderLimits.h"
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
#include "winctl/boxes.h"

namespace {

using Orba::Tax::Wrappers::GroupAndConsortiumEntry;

}  // namespace

bool CT600Entry_CT600CGroupAndConsortium(HWND, CTAPNo ctap, long mode) {
    const G_CURRENCY& client = g_CTaxCurrency;
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (client.client_no == 0 || GetCT600StructForCTAP(code) == nullptr) {
        wp_display("Group and Consortium: no client is loaded.");
        return false;
    }
    static_cast<void>(ReadScheduleC1(code, false));  // a CTAP without claims reads as none
    const CT600ScheduleC1& claims = GetCT600StructForCTAP(code)->schedule_c_part_1;
    GroupAndConsortiumEntry entry(
        Orba::Tax::Wrappers::GroupAndConsortiumLinesOf(ReadGroupReliefOfCTAP(client.client_ref, client.period_id, code)),
        mode == 2 ? 2 : 1,
        {claims.text_1, claims.text_2, claims.text_3});
    // A CTAP computed knows the profits its claims may relieve (after its qualifying donations, without its tonnage
    // tax and ring fence profits): claims above them are refused where they are keyed. The computation still limits
    // claims whose profits change later (a loss carried back).
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr && result->computed != kCTAPNotComputed) {
        static_cast<void>(ReadDeductionsAndReliefs(code));  // always 1
        const CT600Struct& claimant = *GetCT600StructForCTAP(code);
        entry.LimitClaimsTo(
            ReliefCalculations::GroupReliefRelievableOf(code, claimant),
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

    const bool stored = StoreGroupReliefOfCTAP(client.client_no, client.period_id, code,
                                               Orba::Tax::Wrappers::GroupReliefKindsOf(entry.Lines()),
                                               {entry.Authorisation().person, entry.Authorisation().company,
                                                entry.Authorisation().status});
    if (stored) NotePageStored();  // kept whole, whatever the computation after it meets
    // The CT600C blocks are read again from what is kept, stored or not, and every CTAP is worked out again: a
    // claim changes the CTAP's profits, a surrender the losses every later CTAP brings forward.
    static_cast<void>(ReadScheduleC1(code, true));
    if (CT600Struct* r = GetCT600StructForCTAP(code)) r->group_relief_surrendered.loaded = 0;
    static_cast<void>(ReadSurrenderedGroupRelief(code));
    NoteComputationInputsChanged();
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next)
        r->computed = kCTAPNotComputed;
    if (!stored) {
        // A save one file took and another could not is finished whole by the next command that opens the folder.
        wp_messagebox("Group and Consortium (CT600C)",
                      FormSaveLeftUnfinished(client.client_no, client.period_id)
                          ? "The group relief could not all be stored: the rest is kept aside in the data folder, "
                            "and the next command run on it stores the whole of what was keyed."
                          : "The group relief could not be stored: what is shown again is what the data folder "
                            "holds.");
        static_cast<void>(EnsureComputationCurrentFromPage());  // worked out from what is kept
        return false;
    }
    if (!EnsureComputationCurrentFromPage()) {
        wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
        return false;
    }
    return true;
}
