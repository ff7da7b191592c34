#include "screens/pages/losses/TradingLossesEntryUI.h"

#include <string>

#include "busobjects/PeriodData.h"
#include "bustaxdialogs/LossesModuleEntry.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "computation/ReliefCalculations.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ComputationInputs.h"
#include "records/pages/losses/TradingLosses.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "winctl/boxes.h"

namespace {

using Orba::Tax::Wrappers::LossesModuleEntry;
using Orba::Tax::Wrappers::LossesModuleFigures;

constexpr const char* kTitle = "Trading Losses";

double Smaller(double a, double b) { return kqdoubcmp(a, b) > 0 ? b : a; }
double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }

std::string Date(long day) { return fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(day)).string_value(); }

// The client's accounting period before the loaded one, when it ends the day before the loaded one starts.
struct PreviousPeriod {
    std::uint32_t id = 0;
    long start = 0;
    long end = 0;
};
PreviousPeriod FindPreviousPeriod() {
    const G_CURRENCY& c = g_CTaxCurrency;
    PreviousPeriod p;
    if (c.period_no == 0 || c.period_no == c.period_id) return p;
    const long end = c.period_no_end.GetDay();
    if (end + 1 != c.period_start.GetDay()) return p;
    bool found = false;
    const long start = CDatesDataAccess::GetPeriodStart(c.client_ref, end, &found);
    if (!found || start <= 0) return p;
    return PreviousPeriod{c.period_no, start, end};
}

}  // namespace

bool RunTradingLossesEntry(CTAPNo ctap) {
    G_CURRENCY& client = g_CTaxCurrency;
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    CT600Struct* r = GetCT600StructForCTAP(code);
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    ctap_datastruct* first = client.ctap_data;
    if (r == nullptr || result == nullptr || first == nullptr) {
        wp_display("Trading Losses: no computed client is loaded.");
        return false;
    }
    if (!EnsureComputationCurrentFromPage()) {
        wp_display("Trading Losses: the computation could not be brought up to date.");
        return false;
    }
    static_cast<void>(ReadTradingLosses(code));  // a CTAP without the record reads as no override
    CT600TradingLossesRecord& t = r->trading_losses.record;
    const bool declined = t.utilised_overridden == 1 && kqdoubcmp(t.utilised_override, 0.0) == 0;

    LossesModuleFigures figures;
    figures.lossOfPeriod = r->losses.TradingLossesCaseIArising;
    // What the period's total profits take of the loss with the claim made.
    const double available = ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(
        ReliefCalculations::TRADING_LOSSES, code);
    figures.setAgainstTotalProfits =
        declined ? Smaller(figures.lossOfPeriod, NotBelowZero(available))
                 : Smaller(figures.lossOfPeriod, NotBelowZero(result->loss_against_total_profits));
    figures.claimAgainstTotalProfits = !declined;
    figures.carriedBack = first->losses_claimed_b;
    figures.broughtBack = first->losses_claimed_a;
    const PreviousPeriod previous = FindPreviousPeriod();
    if (previous.id != 0) figures.previousPeriod = Date(previous.start) + " - " + Date(previous.end);

    LossesModuleEntry entry(figures);
    if (!entry.Run()) return false;
    const LossesModuleFigures& keyed = entry.Figures();

    // The claim of the CTAP: declined, the loss set against total profits is overridden to none.
    t.utilised_overridden = keyed.claimAgainstTotalProfits ? 0 : 1;
    t.utilised_override = 0.0;
    // The period's loss carried back and loss brought back (the first CTAP's, as the period record keeps them).
    g_PeriodData.field_53 = keyed.carriedBack;
    for (ctap_datastruct* c = first; c != nullptr; c = c->next) c->losses_claimed_b = keyed.carriedBack;
    first->losses_claimed_a = keyed.broughtBack;
    const bool single = first->next == nullptr;
    CPeriodData own = GetPeriodData(client.client_ref, client.period_id, 1, 0, single);
    own.SetLoss_bb(keyed.broughtBack);
    bool stored = own.EnsurePersisted();
    // The previous period brings back what this one carries back.
    if (previous.id != 0) {
        const bool previousSingle = previous.end - previous.start < 366;
        CPeriodData earlier = GetPeriodData(client.client_ref, previous.id, 1, 0, previousSingle);
        if (kqdoubcmp(earlier.GetLoss_bb(), keyed.carriedBack) != 0) {
            earlier.SetLoss_bb(keyed.carriedBack);
            stored = earlier.EnsurePersisted() && stored;
        }
    }
    stored = WriteTradingLosses(code) == 1 && stored;

    NoteComputationInputsChanged();
    for (ctap_datastruct* c = first; c != nullptr; c = c->next) c->computed = kCTAPNotComputed;
    const bool computed = EnsureComputationCurrentFromPage();
    if (!stored) {
        wp_messagebox(kTitle, "The trading losses could not be stored: reload the client (F5) to see what is kept.");
        return false;
    }
    if (!computed) wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
    return computed;
}
