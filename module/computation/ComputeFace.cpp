// The unattended computation of one client's period, as the module's face offers it.
#include <algorithm>
#include <cstring>

#include "bustax/paths.h"
#include "busobjects/CorpTradingLosses.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "records/client/MultipleTradesHelper.h"
#include "computation/CTAPComputation.h"
#include "computation/CompDriver.h"
#include "computation/ComputationSteps.h"
#include "records/client/CTAPAccessors.h"
#include "computation/ComputationCurrency.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"
#include "sharedtypes/client.h"

namespace ctax {

namespace {

// The state of every CTAP of the loaded period and the reasons reported since the errors were last cleared.
void DescribeLoadedPeriod(ComputeRun* run) {
    const G_CURRENCY& client = g_CTaxCurrency;
    run->period_start = client.period_start.GetDay();
    run->period_end = client.period_end.GetDay();
    if (client.account_period != nullptr) {
        const CCTAPCollection* ctaps = client.account_period->GetCTAPCollection();
        // CTAP numbers start at 1. A number for which the collection returns no CTAP still gets an
        // entry, with only its number filled in, so the list has one entry per number.
        for (int number = 1; number <= ctaps->GetNumberOfCTAPs(); ++number) {
            const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(number));
            CtapRun c;
            c.number = number;
            if (ctap != nullptr) {
                c.start = ctap->GetStartDate();
                c.end = ctap->GetEndDate();
                const ctap_datastruct* result = ctap->GetCTAXResult();
                c.has_result = result != nullptr;
                // Only the exact mark kCTAPComputed counts; a record holding some other non-zero
                // value is reported as not computed.
                c.computed = result != nullptr && result->computed == kCTAPComputed;
            }
            run->ctaps.push_back(c);
        }
    }
    // Reasons keep the order in which they were first reported. Empty messages are dropped, and so
    // are repeats, for instance the same refusal reported for two CTAPs.
    for (const kq::ErrorReport& e : kq::Errors()) {
        if (e.message.empty() || std::find(run->reasons.begin(), run->reasons.end(), e.message) != run->reasons.end())
            continue;
        run->reasons.push_back(e.message);
    }
}

}  // namespace

// FirstNotComputed also gives null for an empty list, so the test for emptiness is what keeps a
// run without CTAPs from passing as computed.
bool ComputeRun::AllComputed() const {
    return loaded && completed && !ctaps.empty() && FirstNotComputed() == nullptr;
}

// The pointer is into `ctaps`: it holds only while the run lives and its list is not changed.
const CtapRun* ComputeRun::FirstNotComputed() const {
    for (const CtapRun& c : ctaps)
        if (!c.computed) return &c;
    return nullptr;
}

namespace {

bool LoadAndComputeClientPeriod(std::uint32_t clientNo, long periodEnd) {
    BeginSession();
    OpenModuleFiles();
    // The record names the client and the period end; the driver finds the posting entry, loads and computes.
    SetClientNumber(g_CTaxCurrency, clientNo);
    g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(periodEnd));
    g_CTaxCurrency.external_driver = 1;
    // Cleared after the session and the files are opened and just before the computation, so the
    // reasons collected later are those of the load and the computation alone.
    kq::ClearErrors();
    return ComputeNamedClientPeriod(periodEnd);
}

}  // namespace

bool LoadClientPeriod(std::uint32_t clientNo, long periodEnd) { return LoadAndComputeClientPeriod(clientNo, periodEnd); }

std::string UnallocatedTradeFigures() {
    return MultipleTradesHelper::GetMTUnallocatedDataWarnings(&g_CTaxCurrency, false);
}

ComputeRun ComputeClientPeriod(std::uint32_t clientNo, long periodEnd) {
    ComputeRun run;
    ua::UnattendedAgent agent;
    // Declared after `agent`, so it is destroyed first and the agent outlives its own
    // installation.
    ua::ScopedAgent scoped(agent);
    run.loaded = LoadClientPeriod(clientNo, periodEnd) && g_CTaxCurrency.account_period != nullptr;
    // The load computes every CTAP; what each CTAP's result record says is its answer.
    run.completed = run.loaded;
    DescribeLoadedPeriod(&run);
    return run;
}

ComputeRun RecomputeLoadedPeriod() {
    ComputeRun run;
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    kq::ClearErrors();
    // RunComputationForAllCTAPs does nothing while the last run's figures stand, and one of its
    // conditions is that every CTAP is marked computed. Taking the marks off forces a real run.
    // For a client without business-tax postings the run then answers true but the marks stay off,
    // so `completed` is true while AllComputed is false.
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->computed = kCTAPNotComputed;
    run.loaded = g_CTaxCurrency.account_period != nullptr;
    run.completed = RunComputationForAllCTAPs(&g_CTaxCurrency);
    DescribeLoadedPeriod(&run);
    return run;
}

// Works the pools out first, then recomputes the CTAPs so that their figures take the new pools
// in. `reasons` is added to when no period is loaded, replaced on a later failure and left
// untouched on success.
bool WorkOutLoadedPools(std::vector<std::string>* reasons) {
    if (g_CTaxCurrency.account_period == nullptr) {
        reasons->push_back("no period is loaded");
        return false;
    }
    bool worked = false;
    {
        ua::UnattendedAgent agent;
        ua::ScopedAgent scoped(agent);
        kq::ClearErrors();
        bool recorded = false;
        worked = AssetPoolsCalculation().RecalculatePools(&g_CTaxCurrency, g_CTaxCurrency.period_id, recorded);
    }
    if (!worked) {
        // This run serves only to collect the reported errors through DescribeLoadedPeriod; its
        // other members are not used. It must come before any recomputation, which clears the
        // errors.
        ComputeRun said;
        DescribeLoadedPeriod(&said);
        *reasons = said.reasons;
        reasons->push_back("the pools were not worked out (no write access, no pools brought forward, or a store refused)");
        return false;
    }
    const ComputeRun run = RecomputeLoadedPeriod();
    if (!run.AllComputed()) *reasons = run.reasons;
    return run.AllComputed();
}

}  // namespace ctax

double ctax::CreativeCreditLossAvailable(int ctapNo) {
    const std::int32_t code =
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo), false));
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const CT600Struct* record = GetCT600StructForCTAP(code);
    // A CTAP not yet computed has no loss figure to offer, so it answers 0 just as one without
    // records does.
    if (result == nullptr || record == nullptr || result->computed == 0) return 0.0;
    return LossSurrenderableForCreativeCredits(result, record);
}
