#include "computation/KeptCarryBacks.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "busobjects/PeriodData.h"
#include "computation/ComputationCurrency.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ComputationInputs.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/dates.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"
#include "ctax/compute.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

constexpr const char* kSource = "KeptCarryBacks.cpp";

double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }
double Pennies(double v) { return kqround(v, 2, 2); }
// More than `most` by a penny or more.
bool Above(double v, double most) { return kqdoubcmp(Pennies(v), Pennies(most)) > 0; }

std::int32_t CodeOfCTAP(int ctapNo) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo), false));
}

ctap_datastruct* CTAPOfLoaded(int ctapNo) {
    ctap_datastruct* c = g_CTaxCurrency.ctap_data;
    for (int n = 1; c != nullptr && n < ctapNo; ++n) c = c->next;
    return c;
}

// What each target holds of a carry-back of `amount` as stored (`stored`, what each brings back in all), taken latest
// first; whether every pound of it is found there, each share within the target's room.
struct KeptShares {
    std::vector<double> own;
    bool fits = true;
};
KeptShares SharesAsKept(const std::vector<CarryBackTarget>& targets, const std::vector<double>& stored, double amount) {
    KeptShares kept;
    double left = NotBelowZero(amount);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const double own = std::min(left, NotBelowZero(stored[i]));
        kept.own.push_back(own);
        left = Pennies(left - own);
        if (Above(own, NotBelowZero(targets[i].room))) kept.fits = false;
    }
    if (kqdoubcmp(left, 0.0) > 0) kept.fits = false;
    return kept;
}

// The trading loss the loaded period carries back to earlier periods, held to what they take now. The loss is the
// CTAP's whose losses carried forward it comes out of: the first with a loss of its own, else the last.
bool FitTradingLossCarriedBack(std::vector<ctax::CarryBackFitted>* fitted, bool* changed) {
    G_CURRENCY& client = g_CTaxCurrency;
    ctap_datastruct* first = client.ctap_data;
    if (first == nullptr || kqdoubcmp(first->losses_claimed_b, 0.0) <= 0) return true;
    int ctapNo = 0, n = 1;
    for (const ctap_datastruct* c = first; c != nullptr; c = c->next, ++n) {
        const CT600Struct* r = GetCT600StructForCTAP(CodeOfCTAP(n));
        if (r != nullptr && kqdoubcmp(r->losses.TradingLossesCaseIArising, 0.0) > 0) {
            ctapNo = n;
            break;
        }
    }
    if (ctapNo == 0) ctapNo = n - 1;
    // Carried back as the Trading Losses entry shows it: to earlier periods, and into the CTAP's own period before it.
    double claimed = first->losses_claimed_b;
    for (int k = 1; k < ctapNo; ++k) claimed += CTAPOfLoaded(k)->losses_claimed_a;
    claimed = Pennies(claimed);
    std::vector<CarryBackTarget> targets;
    if (!FindCarryBackTargets(ctapNo, claimed, &targets)) return false;
    // The loaded period was computed again, its CTAPs' records made anew.
    first = client.ctap_data;
    if (first == nullptr) return false;
    const std::int32_t code = CodeOfCTAP(ctapNo);
    CT600Struct* r = GetCT600StructForCTAP(code);
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return false;
    static_cast<void>(ReadTradingLosses(code));  // a CTAP without the record reads as no override
    const CT600TradingLossesRecord& page = r->trading_losses.record;
    const bool declined = page.utilised_overridden == 1 && kqdoubcmp(page.utilised_override, 0.0) == 0;
    // What the period's own profits leave of the loss: a carry-back needs the claim against them.
    const double loss = NotBelowZero(r->losses.TradingLossesCaseIArising);
    const double lossLeft =
        declined ? 0.0 : NotBelowZero(loss - std::min(loss, NotBelowZero(result->loss_against_total_profits)));
    std::vector<double> stored;
    for (const CarryBackTarget& t : targets)
        stored.push_back(NotBelowZero(Pennies(GetCTAPLossBroughtBack(client.client_ref, t.period_id, t.ctap_no,
                                                                     t.ctap_count) -
                                              t.brought_back)));
    if (SharesAsKept(targets, stored, claimed).fits && !Above(claimed, lossLeft)) return true;

    // Shared out again as the entry shares a figure keyed: latest CTAP first, at most what the CTAPs take.
    const double now = std::min(claimed, std::min(lossLeft, CarryBackRoom(targets)));
    const std::vector<double> shares = ShareCarryBack(targets, now);
    bool stored_ok = true;
    double toEarlierPeriods = 0.0, carried = 0.0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const CarryBackTarget& t = targets[i];
        carried += shares[i];
        CPeriodData data = GetPeriodData(client.client_ref, t.period_id, t.ctap_no, 0, t.ctap_count <= 1);
        const double broughtBack = Pennies(shares[i] + t.brought_back);
        if (kqdoubcmp(data.GetLoss_bb(), broughtBack) != 0) {
            data.SetLoss_bb(broughtBack);
            stored_ok = data.EnsurePersisted() && stored_ok;
            // An earlier period given another share is worked out again before anything is taken from it.
            if (!t.loaded_period) stored_ok = bringforward::ClearPeriodComputedMark(t.period_id) && stored_ok;
        }
        if (!t.loaded_period) {
            toEarlierPeriods += shares[i];
            continue;
        }
        if (ctap_datastruct* c = CTAPOfLoaded(t.ctap_no); c != nullptr) c->losses_claimed_a = broughtBack;
    }
    toEarlierPeriods = Pennies(toEarlierPeriods);
    g_PeriodData.field_53 = toEarlierPeriods;
    for (ctap_datastruct* c = first; c != nullptr; c = c->next) c->losses_claimed_b = toEarlierPeriods;
    fitted->push_back({ctapNo, false, claimed, Pennies(carried), Above(claimed, lossLeft)});
    *changed = true;
    return stored_ok;
}

// The non-trading deficit CTAP `ctapNo` of the loaded period carries back, held to the loan relationship profits of
// the CTAPs within the 12 months before it that the deficits of other periods leave.
bool FitDeficitCarriedBack(int ctapNo, std::vector<ctax::CarryBackFitted>* fitted, bool* changed) {
    const std::int32_t code = CodeOfCTAP(ctapNo);
    if (GetCT600StructForCTAP(code) == nullptr) return true;
    static_cast<void>(ReadScheduleDIII(code));  // a CTAP without the record reads as no figures
    const double carried = Pennies(GetCT600StructForCTAP(code)->schedule_d_case_3.record.carried_back);
    if (kqdoubcmp(carried, 0.0) <= 0) return true;
    std::vector<CarryBackTarget> all;
    if (!FindCarryBackTargets(ctapNo, 0.0, &all, false)) return false;
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return false;
    static_cast<void>(ReadScheduleDIII(code));
    CT600ScheduleDIIIRecord& d = r->schedule_d_case_3.record;
    const DeficitTargets within = DeficitCarryBackTargets(all, result->ctap_start.GetDay(), carried);
    const std::vector<CarryBackTarget>& targets = within.targets;
    // What the deficit leaves once surrendered (and set against the period's profits where that figure is keyed).
    const ORValue& setOff = r->deductions_and_reliefs.NonTradeDeficits;
    const double deficitLeft = NotBelowZero(NotBelowZero(-result->loan_relationships) - d.surrendered_group_relief -
                                            (setOff.GetOverridden() ? setOff.GetOverride() : 0.0));
    if (SharesAsKept(targets, within.before, carried).fits && !Above(carried, deficitLeft)) return true;

    const double now = std::min(carried, std::min(deficitLeft, CarryBackRoom(targets)));
    const std::vector<double> shares = ShareCarryBack(targets, now);
    bool stored_ok = true;
    double carriedNow = 0.0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        carriedNow += shares[i];
        const double broughtBack = Pennies(within.others[i] + shares[i]);
        if (kqdoubcmp(broughtBack, targets[i].deficits_brought_back) != 0)
            stored_ok = StoreDeficitsBroughtBack(targets[i], broughtBack) && stored_ok;
    }
    CT600Struct* own = GetCT600StructForCTAP(code);
    own->schedule_d_case_3.record.carried_back = Pennies(carriedNow);
    stored_ok = WriteScheduleDIII(code) != 0 && stored_ok;
    fitted->push_back({ctapNo, true, carried, Pennies(carriedNow), Above(carried, deficitLeft)});
    *changed = true;
    return stored_ok;
}

// Every CTAP of the loaded period computed again after a store.
bool Recompute() {
    NoteComputationInputsChanged();
    return ctax::RecomputeLoadedPeriod().AllComputed();
}

}  // namespace

DeficitTargets DeficitCarryBackTargets(const std::vector<CarryBackTarget>& all, std::int32_t deficitStart,
                                       double carriedBefore) {
    DeficitTargets out;
    double left = NotBelowZero(carriedBefore);
    for (const CarryBackTarget& t : all) {
        const double part = CarryBackShareOfCTAP(t.start, t.end, deficitStart);
        if (part <= 0.0) continue;
        const double own = std::min(left, NotBelowZero(t.deficits_brought_back));
        left = Pennies(left - own);
        CarryBackTarget u = t;
        u.room = NotBelowZero(Pennies(std::min(Pennies(t.loan_relationship_profits * part), t.profits_for_deficits) -
                                      NotBelowZero(Pennies(t.deficits_brought_back - own))));
        u.extension = 0.0;
        out.targets.push_back(u);
        out.before.push_back(own);
        out.others.push_back(NotBelowZero(Pennies(t.deficits_brought_back - own)));
    }
    return out;
}

bool StoreDeficitsBroughtBack(const CarryBackTarget& target, double broughtBack) {
    const std::int32_t code = CodeOfCTAP(target.ctap_no);
    if (target.loaded_period) {
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) return false;
        r->schedule_d_case_3.record.brought_back = broughtBack;
        return WriteScheduleDIII(code) != 0;
    }
    double amount = broughtBack;
    const FAC_ROW rows[] = {{3201, 8, kFacNumber, &amount}, {}};
    // Stored even as nothing: a record the figure leaves without any goes (it reads as no figures), never kept with
    // the deficits it brought back before. The earlier period is worked out again before anything is taken from it.
    return StorePageRecordOfPeriod(target.period_id, 86, code, 0, rows, rows, false, kSource) != PageStore::Failed &&
           bringforward::ClearPeriodComputedMark(target.period_id);
}

bool FitLaterPeriodsCarryBacks(std::vector<LaterCarryBackFitted>* fitted) {
    return WithEachLaterPeriodComputed([fitted] {
        std::vector<ctax::CarryBackFitted> found;
        if (!ctax::FitKeptCarryBacks(&found)) return false;
        for (const ctax::CarryBackFitted& f : found)
            fitted->push_back({static_cast<std::int32_t>(g_CTaxCurrency.period_end.GetDay()), f});
        return true;
    });
}

bool HoldBroughtBack(int ctapNo, HeldBroughtBack* held) {
    const std::int32_t code = CodeOfCTAP(ctapNo);
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (result == nullptr || r == nullptr) return false;
    static_cast<void>(ReadScheduleDIII(code));  // a CTAP without the record reads as no figures
    CT600ScheduleDIIIRecord& d = r->schedule_d_case_3.record;
    held->loss_before = Pennies(NotBelowZero(result->losses_claimed_a));
    held->loss_now = std::min(held->loss_before, Pennies(LossBroughtBackTaken(code)));
    held->deficits_before = Pennies(NotBelowZero(d.brought_back));
    held->deficits_now = std::min(held->deficits_before, Pennies(DeficitsBroughtBackRoom(code)));
    const bool loss = Above(held->loss_before, held->loss_now);
    const bool deficits = Above(held->deficits_before, held->deficits_now);
    if (!loss) held->loss_now = held->loss_before;
    if (!deficits) held->deficits_now = held->deficits_before;
    if (!loss && !deficits) return true;
    bool stored = true;
    if (loss) {
        int count = 0;
        for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next) ++count;
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo, 0, count <= 1);
        data.SetLoss_bb(held->loss_now);
        stored = data.EnsurePersisted();
        result->losses_claimed_a = held->loss_now;
    }
    if (deficits) {
        d.brought_back = held->deficits_now;
        stored = WriteScheduleDIII(code) != 0 && stored;
    }
    return Recompute() && stored;
}

bool BringsBackFromLaterPeriods(std::int32_t code) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result != nullptr && kqdoubcmp(result->losses_claimed_a, 0.0) > 0) return true;
    static_cast<void>(ReadScheduleDIII(code));  // a CTAP without the record reads as no figures
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr && kqdoubcmp(r->schedule_d_case_3.record.brought_back, 0.0) > 0;
}

bool DisplaceLaterRelief(std::int32_t code, LaterReliefDisplaced* moved) {
    NoteComputationInputsChanged();
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->computed = kCTAPNotComputed;
    if (!EnsureComputationCurrentFromPage() || !FitLaterPeriodsCarryBacks(&moved->later)) return false;
    int ctapNo = 1;
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr && c != GetCTAPDataForCTAP(code); c = c->next)
        ++ctapNo;
    return HoldBroughtBack(ctapNo, &moved->held);
}

std::string LaterCarryBackFittedText(const LaterCarryBackFitted& l) {
    const double back = Pennies(l.fitted.kept - l.fitted.now);
    if (kqdoubcmp(back, 0.0) <= 0) return "";
    const std::string ending = fpw_DATE_VALUE::FromDay(l.period_end).string_value();
    // The loss of a trade that ceased by the end of the period it was made in is carried forward by no one.
    bool found = false;
    const long ended = CDatesDataAccess::GetDateTradeEnded(g_CTaxCurrency.client_ref, &found);
    const bool ceased = !l.fitted.deficit && found && ended != 0 && ended <= l.period_end;
    char line[320];
    std::snprintf(line, sizeof line, "The %s carried back from the period ending %s is now %.2f: %.2f goes back to "
                  "that period, %s",
                  l.fitted.deficit ? "deficit" : "loss", ending.c_str(), l.fitted.now, back,
                  ceased ? ("where it is left unrelieved: the trade ceased on " +
                            fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(ended)).string_value() +
                            " and its loss is carried forward no further")
                               .c_str()
                         : "which carries it forward");
    return line;
}

std::string LaterReliefDisplacedText(const LaterReliefDisplaced& moved, const std::string& takesFirst) {
    std::string said;
    char line[240];
    for (const LaterCarryBackFitted& l : moved.later) {
        const std::string text = LaterCarryBackFittedText(l);
        if (!text.empty()) said += (said.empty() ? "" : "\n") + text;
    }
    const auto held = [&](const char* what, double before, double now) {
        if (kqdoubcmp(before, now) <= 0) return;
        std::snprintf(line, sizeof line, "%sThe %s brought back from a later period is now %.2f (%.2f less)",
                      said.empty() ? "" : "\n", what, now, Pennies(before - now));
        said += line;
    };
    held("loss", moved.held.loss_before, moved.held.loss_now);
    held("deficit", moved.held.deficits_before, moved.held.deficits_now);
    return said.empty() ? said : said + ": " + takesFirst;
}

namespace ctax {

bool FitKeptCarryBacks(std::vector<CarryBackFitted>* fitted) {
    if (g_CTaxCurrency.ctap_data == nullptr) return false;
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    bool changed = false;
    if (!FitTradingLossCarriedBack(fitted, &changed)) return false;
    if (changed && !Recompute()) return false;
    int count = 0;
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next) ++count;
    for (int ctapNo = 1; ctapNo <= count; ++ctapNo) {
        bool deficitChanged = false;
        if (!FitDeficitCarriedBack(ctapNo, fitted, &deficitChanged)) return false;
        if (deficitChanged && !Recompute()) return false;
    }
    return true;
}

}  // namespace ctax
