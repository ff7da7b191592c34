#pragma once
// The one road to a CTAP's research and development credits: the R&D overview for a CTAP starting on or after 1
// April 2019, the module's R&D, vaccine and creative tax credit form for an earlier one. Opened from the pages and
// command 39998 on the business objects' own reconciliation, or from the tax reconciliation form on its working copy.

#include "busobjects/AboveTheLine.h"
#include "bustaxdialogs/ResearchAndDevelopmentWrapper.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"

// The working set of one opening.
struct ResearchAndDevelopmentEntry {
    ResearchAndDevelopmentContext context;
    CT600Struct* record = nullptr;  // the CTAP's return record; may be null
    counted_ptr<CAboveTheLine> aboveTheLine;
    counted_ptr<CReconciliation> reconciliation;
    counted_ptr<CCapitalAllowances> capitalAllowances;
};

// The context of the CTAP chosen in the navigation panel.
ResearchAndDevelopmentContext GetResearchAndDevelopmentContext();

// From the pages and command 39998: the client refreshed, the entry built from the business objects. A confirmed
// screen's reconciliation is stored; a store refused (reported) answers not accepted.
ResearchAndDevelopmentEntryResult OpenResearchAndDevelopmentFromSection(ResearchAndDevelopmentContext context);
// From the tax reconciliation form: on the caller's working copy of its reconciliation, which the caller stores.
// With `creativeCredits` (the creative credit's row) the module's own form opens whatever the CTAP's dates, since
// the overview keeps no creative credit.
ResearchAndDevelopmentEntryResult OpenResearchAndDevelopmentFromReconciliation(
    const counted_ptr<CReconciliation>& workingCopy, const counted_ptr<CAboveTheLine>& aboveTheLine,
    ResearchAndDevelopmentContext context, bool creativeCredits = false);
ResearchAndDevelopmentEntryResult OpenResearchAndDevelopmentEntry(ResearchAndDevelopmentEntry& entry);
bool OpenResearchAndDevelopmentForm(ResearchAndDevelopmentEntry& entry);
// The overview: true when it was confirmed and its figures were stored (a refusal is reported).
bool OpenResearchAndDevelopmentOverview(ResearchAndDevelopmentEntry& entry);

// The most the SME payable credit of the CTAP may be: its rate of the loss that may be surrendered for it.
Orba::Tax::Wrappers::ResearchAndDevelopmentWrapper::PayableCreditLimit PayableCreditLimitOf(
    const ResearchAndDevelopmentContext& context, const CT600Struct* record);
