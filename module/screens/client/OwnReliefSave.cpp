/*
 * Stores a page's figures and, in the same write, cuts back the relief that later periods had
 * brought into this one, then has the period computed again. SaveOwnRelief runs the caller's store
 * and the displacement inside a journaled batch, marks the loaded CTAPs as not computed and hands
 * the outcome to EndDisplacingSave, which reports it and recomputes. Both rely on the period
 * loaded in g_CTaxCurrency.
 */
#include "screens/client/OwnReliefSave.h"

#include "computation/ComputationCurrency.h"
#include "computation/KeptCarryBacks.h"
#include "computation/MultiPeriodSave.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ComputationInputs.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/GroupReliefEntry.h"
#include "recordstore/btrieve.h"
#include "winctl/boxes.h"

bool SaveOwnRelief(std::int32_t code, const char* title, const std::string& what,
                   const std::function<bool(bool noteStored)>& store) {
    // With nothing to displace, the lock and the batch are skipped. The true passed on makes the
    // store note the page as kept itself, because NotePageStored below is not reached.
    if (!BringsBackFromLaterPeriods(code)) return store(true);
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    const std::uint32_t periodId = g_CTaxCurrency.period_id;
    // The later periods are read and written in the save, held from here to its end.
    const MultiPeriodSave save(clientNo);
    if (!save.Held()) {
        const std::string said = what + " cannot be saved: " + save.Cause() + "; nothing was changed.";
        wp_messagebox(title, ("^e" + said).c_str());
        NoteSaveRefused(said);
        return false;
    }
    const LoadedLossFiguresKept before;  // put back when the save is not kept
    // Whoever opened the batch ends it. Inside a caller's batch the writes join that one, so
    // stored starts true and no end is attempted here.
    const bool ownBatch = !recordstore::InWriteBatch();
    bool stored = !ownBatch || recordstore::BeginJournaledWriteBatch() == kBsOk;
    LaterReliefDisplaced moved;
    stored = stored && store(false) && DisplaceLaterRelief(code, &moved);
    // The batch is ended after a failure too, with stored false so that its writes are dropped.
    // Asking InWriteBatch again skips the end when the begin was refused.
    if (ownBatch && recordstore::InWriteBatch() &&
        recordstore::EndJournaledWriteBatch(stored, FormSaveJournalPath(clientNo, periodId)) != kBsOk)
        stored = false;
    // If the rest was kept aside, the next command completes the save, so the new loss figures
    // stay in memory instead of being put back.
    if (stored) NotePageStored();
    else if (!FormSaveLeftUnfinished(clientNo, periodId)) before.PutBack();
    NoteComputationInputsChanged();
    // Done after success and failure alike, since EndDisplacingSave recomputes in both cases.
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->computed = kCTAPNotComputed;
    return EndDisplacingSave(stored, clientNo, periodId, title, "^e", what, save.Cause(), ".", moved,
                             "this period's own reliefs take its profits first.");
}

bool EndDisplacingSave(bool stored, std::uint32_t clientNo, std::uint32_t periodId, const char* title,
                       const char* prefix, const std::string& what, const std::string& cause,
                       const std::string& nothingKept, const LaterReliefDisplaced& moved,
                       const std::string& takesFirst) {
    if (!stored) {
        // A save one file took and another could not is finished whole by the next command that opens the folder.
        const std::string said =
            FormSaveLeftUnfinished(clientNo, periodId)
                ? what + " could not all be stored: the rest is kept aside in the data folder, and the next command "
                         "run on it stores the whole of what was keyed."
                : what + " could not be stored" + (cause.empty() ? std::string() : ": " + cause) +
                      ": nothing of what was keyed is kept" + nothingKept;
        wp_messagebox(title, (prefix + said).c_str());
        NoteSaveRefused(said);
        static_cast<void>(EnsureComputationCurrentFromPage());  // worked out from what is kept
        return false;
    }
    // False here follows a save that was kept, so a caller must not read false as proof that
    // nothing was written.
    if (!EnsureComputationCurrentFromPage()) {
        wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
        return false;
    }
    if (const std::string said = LaterReliefDisplacedText(moved, takesFirst); !said.empty())
        wp_messagebox(title, said.c_str());
    return true;
}
