/*
 * Loads a CTAP's above-the-line credit on demand and keeps two flags on its return record: whether
 * the load succeeded, and whether the figures can be used.
 */
#include "computation/ResearchAndDevelopmentRead.h"

#include "busobjects/AboveTheLine.h"
#include "busobjects/CTRatesCalculation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"

bool CT600ReadResearchAndDevelopment(int code, bool force) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return false;
    CT600ResearchAndDevelopmentFlags& flags = record->research_and_development_flags;
    // A failed load leaves this flag 0, so the next call tries again even without `force`.
    if (!force && flags.above_the_line_loaded != 0) return true;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false);
    counted_ptr<CAboveTheLine> atl =
        busobjects::GetAboveTheLine(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, int(ctap), 0);
    flags.above_the_line_loaded = atl->EnsurePopulated(false) ? 1 : 0;
    double rate = 0.0;
    if (const CAccountPeriod* period = g_CTaxCurrency.account_period)
        rate = busobjects::GetCTRateCalculation().CalculateCTRateForPeriod(period->GetStartDate(),
                                                                           period->GetEndDate());
    // With no account period the rate stays 0, so the figures are marked unusable even when the
    // load succeeded and the function returns true.
    flags.figures_usable = atl->IsPopulated() && rate != 0.0 ? 1 : 0;
    return flags.above_the_line_loaded != 0;
}
