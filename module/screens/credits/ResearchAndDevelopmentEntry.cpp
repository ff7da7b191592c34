#include "screens/credits/ResearchAndDevelopmentEntry.h"

#include "bustax/writeaccess.h"
#include "bustaxdialogs/ResearchAndDevelopmentWrapper.h"
#include "computation/ComputationSteps.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"
#include "records/client/CTAPAccessors.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/GroupReliefEntry.h"
#include "recordstore/btrieve.h"
#include "screens/credits/ResearchAndDevelopmentUI.h"
#include "screens/navigation/NavigationPanel.h"
#include "winctl/boxes.h"

namespace W = Orba::Tax::Wrappers;

ResearchAndDevelopmentContext GetResearchAndDevelopmentContext() {
    return MakeResearchAndDevelopmentContext(GetSelectedTreeviewCTAP());
}

namespace {

ResearchAndDevelopmentEntry EntryOf(const ResearchAndDevelopmentContext& context) {
    ResearchAndDevelopmentEntry entry;
    entry.context = context;
    entry.record = GetCT600StructForCTAP(context.code);
    return entry;
}

}  // namespace

W::ResearchAndDevelopmentWrapper::PayableCreditLimit PayableCreditLimitOf(const ResearchAndDevelopmentContext& c,
                                                                          const CT600Struct* record) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(c.code);
    // The loss surrendered as group relief is the trading-losses page's.
    static_cast<void>(ReadTradingLosses(c.code));  // a CTAP without the record reads as nothing surrendered
    W::ResearchAndDevelopmentWrapper::PayableCreditLimit limit;
    limit.surrenderableLoss = LossSurrenderableForPayableCredit(result, record);
    // The adjustment keyed on the overview with the credit changes the loss: the limit counts it.
    const double stored =
        busobjects::GetCapitalAllowances(c.client, c.periodId, int(c.ctap), 0)->GetRAndDEnhancedExpenditureAdjDI();
    limit.surrenderableLossFor = [result, record, stored](double adjustment) {
        return LossSurrenderableForPayableCredit(result, record, adjustment - stored);
    };
    limit.percent = result != nullptr ? PayableRAndDCreditPercent(result->ctap_start.GetDay(), result->ctap_end.GetDay())
                                      : PayableRAndDCreditPercent(c.periodStart, c.periodEnd);
    return limit;
}

ResearchAndDevelopmentEntryResult OpenResearchAndDevelopmentFromSection(ResearchAndDevelopmentContext context) {
    if (!EnsureClientRefreshed()) return {};
    ResearchAndDevelopmentEntry entry = EntryOf(context);
    const PMCO_INT_REF& client = context.client;
    entry.aboveTheLine = busobjects::GetAboveTheLine(client, context.periodId, int(context.ctap), 0);
    entry.reconciliation = busobjects::GetReconciliation(client, context.periodId, int(context.ctap),
                                                         context.periodStart, context.periodEnd, 0);
    entry.capitalAllowances = busobjects::GetCapitalAllowances(client, context.periodId, int(context.ctap), 0);
    // The figures go to several record files (the capital allowances, the above-the-line credit, the reconciliation):
    // one journaled batch keeps them all, or none.
    const bool ownBatch = !recordstore::InWriteBatch();
    if (ownBatch && recordstore::BeginJournaledWriteBatch() != kBsOk) return {};
    ResearchAndDevelopmentEntryResult result = OpenResearchAndDevelopmentEntry(entry);
    // The reconciliation the screen changed is the business objects' own: keep it, or the credits confirmed would
    // be gone at the next load.
    if (result.accepted && !entry.reconciliation->EnsurePersisted()) result.accepted = false;
    if (ownBatch &&
        recordstore::EndJournaledWriteBatch(result.accepted, FormSaveJournalPath(client.client_no, context.periodId)) !=
            kBsOk) {
        result.accepted = false;
        // A file took its part and another could not: the next command that opens the folder finishes the save.
        if (FormSaveLeftUnfinished(client.client_no, context.periodId))
            wp_messagebox("Research and Development",
                          "The figures could not all be stored: the rest is kept aside in the data folder, and the "
                          "next command run on it stores the whole of what was keyed.");
    }
    if (result.accepted) NotePageStored();  // kept, whatever the computation after it meets
    return result;
}

ResearchAndDevelopmentEntryResult OpenResearchAndDevelopmentFromReconciliation(
    const counted_ptr<CReconciliation>& workingCopy, const counted_ptr<CAboveTheLine>& aboveTheLine,
    ResearchAndDevelopmentContext context, bool creativeCredits) {
    ResearchAndDevelopmentEntry entry = EntryOf(context);
    entry.aboveTheLine = aboveTheLine;
    entry.reconciliation = workingCopy;
    entry.capitalAllowances =
        busobjects::GetCapitalAllowances(context.client, context.periodId, int(context.ctap), 0);
    if (entry.aboveTheLine == nullptr || entry.reconciliation == nullptr) return {};
    if (!creativeCredits) return OpenResearchAndDevelopmentEntry(entry);
    // The overview keeps no creative credits: they are keyed on the module's own form, which for a CTAP from 1
    // April 2019 shows them alone.
    ResearchAndDevelopmentEntryResult result;
    result.accepted = OpenResearchAndDevelopmentForm(entry);
    return result;
}

ResearchAndDevelopmentEntryResult OpenResearchAndDevelopmentEntry(ResearchAndDevelopmentEntry& entry) {
    ResearchAndDevelopmentEntryResult result;
    result.usesOverview = CTAPStartsOnOrAfter1April2019(entry.context.code);
    result.accepted = result.usesOverview ? OpenResearchAndDevelopmentOverview(entry)
                                          : OpenResearchAndDevelopmentForm(entry);
    return result;
}

bool OpenResearchAndDevelopmentForm(ResearchAndDevelopmentEntry& entry) {
    const double loss = entry.record != nullptr ? entry.record->losses.TradingLossesCaseIArising : 0.0;
    return RunResearchAndDevelopmentUI(&entry.context.client, long(entry.context.periodId), entry.context.ctap,
                                       entry.reconciliation, entry.capitalAllowances, entry.aboveTheLine,
                                       entry.context.periodStart, entry.context.periodEnd, loss);
}

bool OpenResearchAndDevelopmentOverview(ResearchAndDevelopmentEntry& entry) {
    const ResearchAndDevelopmentContext& c = entry.context;
    const W::RAndDWrapperParameters parameters = MakeWrapperParameters(c, entry.record, *entry.aboveTheLine);
    W::ResearchAndDevelopmentWrapper wrapper(W::PackRAndDWrapperParameters(parameters));
    wrapper.LimitPayableCredit(PayableCreditLimitOf(c, entry.record));
    if (!wrapper.OpenOverviewTab()) return false;
    // Without write access nothing of the overview is taken: neither the return record nor the business objects.
    if (!write_access()) return bustax::ReportNoWriteAccess("the research and development figures", __FILE__, __LINE__);
    const W::RAndDValues values = W::UnpackRAndDValues(wrapper.GetValues(0));
    return UpdateReconciliationResearchAndDevelopmentCredit(c.client, c.periodId, c.ctap, c.periodStart, c.periodEnd,
                                                            values, entry.reconciliation, entry.record);
}
