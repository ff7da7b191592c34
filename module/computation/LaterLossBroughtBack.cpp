#include "computation/LaterLossBroughtBack.h"

#include <algorithm>
#include <vector>

#include "computation/LossCarryBack.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"

namespace {

double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }
double Pennies(double v) { return kqround(v, 2, 2); }

std::int32_t CodeOfCTAP(int ctapNo) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo), false));
}

const ctap_datastruct* CTAPOfLoaded(int ctapNo) {
    const ctap_datastruct* c = g_CTaxCurrency.ctap_data;
    for (int n = 1; c != nullptr && n < ctapNo; ++n) c = c->next;
    return c;
}

// The CTAP of the loaded period whose loss the period carries back (as its carry-back is held elsewhere): the first
// with a trading loss of its own, else the last when the period still carries a loss back; 0 for none.
int LossMakingCTAP() {
    int n = 1, last = 0;
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next, ++n) {
        const CT600Struct* r = GetCT600StructForCTAP(CodeOfCTAP(n));
        if (r != nullptr && kqdoubcmp(r->losses.TradingLossesCaseIArising, 0.0) > 0) return n;
        last = n;
    }
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    return first != nullptr && kqdoubcmp(first->losses_claimed_b, 0.0) > 0 ? last : 0;
}

// With a later period loaded: whether its loss reaches CTAP `ctapNo` of the period `periodId`, and if so what it
// carries back there and may carry back. False when the computation failed.
bool SourceOfLoaded(std::uint32_t periodId, int ctapNo, std::vector<LaterLossSource>* found) {
    const int lossCtap = LossMakingCTAP();
    if (lossCtap == 0) return true;
    // Carried back as the Trading Losses entry shows it: to earlier periods, and into the CTAP's own period before it.
    double claimed = g_CTaxCurrency.ctap_data->losses_claimed_b;
    for (int k = 1; k < lossCtap; ++k) claimed += CTAPOfLoaded(k)->losses_claimed_a;
    claimed = Pennies(claimed);
    std::vector<CarryBackTarget> targets;
    if (!FindCarryBackTargets(lossCtap, claimed, &targets)) return false;
    std::size_t at = targets.size();
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (!targets[i].loaded_period && targets[i].period_id == periodId && targets[i].ctap_no == ctapNo) at = i;
    if (at == targets.size()) return true;  // its loss does not reach the CTAP

    // The loaded period was computed again, its CTAPs' records made anew.
    G_CURRENCY& later = g_CTaxCurrency;
    const std::int32_t code = CodeOfCTAP(lossCtap);
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const ctap_datastruct* first = later.ctap_data;
    if (r == nullptr || result == nullptr || first == nullptr) return false;
    static_cast<void>(ReadTradingLosses(code));  // a CTAP without the record reads as no override
    static_cast<void>(ReadGroupRelief(code));    // a CTAP without claims reads as none
    const CT600TradingLossesRecord& page = r->trading_losses.record;
    const bool declined = page.utilised_overridden == 1 && kqdoubcmp(page.utilised_override, 0.0) == 0;
    // What the loss leaves to carry back once its own period's profits and a surrender as group relief have it.
    const double loss = NotBelowZero(r->losses.TradingLossesCaseIArising);
    const double lossLeft =
        declined ? 0.0
                 : NotBelowZero(Pennies(loss - std::min(loss, NotBelowZero(result->loss_against_total_profits)) -
                                        NotBelowZero(r->group_relief_surrendered.trading_losses)));

    // Its shares as stored, latest CTAP first: what each CTAP brings back beyond the other losses' shares.
    std::vector<double> own;
    double left = claimed;
    for (const CarryBackTarget& t : targets) {
        const double stored = NotBelowZero(Pennies(
            GetCTAPLossBroughtBack(later.client_ref, t.period_id, t.ctap_no, t.ctap_count) - t.brought_back));
        const double share = std::min(left, stored);
        own.push_back(share);
        left = Pennies(left - share);
    }
    const CarryBackTarget& t = targets[at];
    // What the CTAP brings back that no loss of the periods after it accounts for is a figure keyed on its own page,
    // which a figure keyed there now takes the place of: the loss may take those profits too (a window with a cap on
    // what goes beyond the 12 months keeps the room as it is).
    double room = NotBelowZero(t.room);
    const auto lossStart = static_cast<std::int32_t>(result->ctap_start.GetDay());
    const auto lossEnd = static_cast<std::int32_t>(result->ctap_end.GetDay());
    const CarryBackWindow window = CarryBackWindowOf(
        lossStart, lossEnd, static_cast<std::int32_t>(CDatesDataAccess::GetDateTradeEnded(later.client_ref)));
    if (window.extensionCap < 0 && window.terminalShare <= 0.0)
        room = std::max(room, std::min(Pennies(room + NotBelowZero(t.brought_back)),
                                       Pennies(NotBelowZero(t.profits_left) *
                                               CarryBackShareOfCTAP(t.start, t.end, lossStart, window.start))));

    LaterLossSource s;
    s.period_id = static_cast<std::uint32_t>(later.period_id);
    s.end = static_cast<std::int32_t>(later.period_end.GetDay());
    s.carried_back = Pennies(NotBelowZero(first->losses_claimed_b));
    s.share = own[at];
    s.most = Pennies(std::min(room, own[at] + NotBelowZero(Pennies(lossLeft - claimed))));
    s.most = std::max(s.most, 0.0);
    s.raisable = true;
    for (std::size_t i = 0; i < at; ++i)
        if (kqdoubcmp(Pennies(own[i]), Pennies(NotBelowZero(targets[i].room))) < 0) s.raisable = false;
    s.lowerable = true;
    for (std::size_t i = at + 1; i < targets.size(); ++i)
        if (kqdoubcmp(own[i], 0.0) > 0) s.lowerable = false;
    found->push_back(s);
    return true;
}

}  // namespace

bool FindLaterLossesBroughtBack(int ctapNo, LaterLossesBroughtBack* found) {
    *found = LaterLossesBroughtBack{};
    int n = 1;
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next, ++n) {
        if (n <= ctapNo) continue;
        const CT600Struct* r = GetCT600StructForCTAP(CodeOfCTAP(n));
        if (r != nullptr && kqdoubcmp(r->losses.TradingLossesCaseIArising, 0.0) > 0) found->own_period_loss = true;
    }
    const std::uint32_t periodId = g_CTaxCurrency.period_id;
    return WithEachLaterPeriodComputed([&] { return SourceOfLoaded(periodId, ctapNo, &found->periods); });
}
