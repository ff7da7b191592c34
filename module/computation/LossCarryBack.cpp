#include "computation/LossCarryBack.h"

#include <algorithm>
#include <functional>
#include <map>

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SessionGlobals.h"
#include "busobjects/PeriodData.h"
#include "computation/CompDriver.h"
#include "computation/ReliefCalculations.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/client.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/daynumber.h"

namespace {

double NotBelowZero(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }

std::int32_t CodeOfCTAP(int ctapNo) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo), false));
}

// What the CTAP's own trading loss (less what it surrenders) takes of its total profits: its claim comes before a
// loss of a later period.
double OwnLossUsed(const CT600Struct& r, const ctap_datastruct& result) {
    const double own = NotBelowZero(r.losses.TradingLossesCaseIArising - r.group_relief_surrendered.trading_losses);
    return std::min(own, NotBelowZero(result.loss_against_total_profits));
}

// The profits of the CTAP of the loaded record left for a loss of a later period: what is left for trading losses
// less the CTAP's own loss set against them (its own claim comes first), less the ring fence profits that loss leaves
// (a loss carried back is of a trade outside the ring fence, CTA 2010 s.304) and less its group relief, which the
// claimant's profits give before any relief from a later period (CTA 2010 s.137(4)).
double ProfitsLeftForLaterLoss(const ctap_datastruct* result, int ctapNo) {
    const std::int32_t code = CodeOfCTAP(ctapNo);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || result == nullptr) return 0.0;
    // A CTAP that declines the claim of its own loss against its total profits takes no loss brought back either
    // (the computation sets none against them; its Trading Losses entry refuses one).
    const CT600TradingLossesRecord& page = r->trading_losses.record;
    if (page.utilised_overridden == 1 && kqdoubcmp(page.utilised_override, 0.0) == 0) return 0.0;
    const double available = NotBelowZero(
        ReliefCalculations().AmountOfProfitLeftAvailableForUtilisation(ReliefCalculations::TRADING_LOSSES, code));
    const double ownUsed = OwnLossUsed(*r, *result);
    return LossBroughtBackRoom(code, NotBelowZero(available - ownUsed), ownUsed);
}

// What the CTAP's loan relationship profits take now of the deficits of later periods brought back: netted from them
// once its own reliefs and its group relief are given.
double DeficitsTakenNow(const CT600Struct& r, const ctap_datastruct& result) {
    return std::min(NotBelowZero(DeficitsBroughtBackNetted(r.schedule_d_case_3)), NotBelowZero(result.loan_relationships));
}

// What the CTAP's group relief (both claims) would be were no deficit of a later period brought back: the deficits
// brought back come off its loan relationship profits, which give the group relief first (CTA 2010 s.137(4)).
double GroupReliefWithoutLaterDeficits(std::int32_t code, const CT600Struct& r, const ctap_datastruct& result) {
    const CT600DeductionsAndReliefs& d = r.deductions_and_reliefs;
    const double given = NotBelowZero(d.GroupRelief) + NotBelowZero(d.GroupReliefForCarriedForwardLosses);
    const double claimed = NotBelowZero(r.schedule_c_part_1.total_claimed) + NotBelowZero(r.schedule_c_part_1.total_bf_claimed);
    const double relievable = ReliefCalculations::GroupReliefRelievableOf(code, r);
    const double deficitsTaken = DeficitsTakenNow(r, result);
    return std::max(given, std::min(claimed, kqround(relievable + deficitsTaken, 2, 2)));
}

// The profits chargeable of the CTAP of the loaded record (box 315, without tonnage tax profits and the ring fence
// profits it holds) with the deficits of later periods it brings back now: what those deficits may take once its own
// reliefs and its group relief are given (the group relief as though they were not brought back; no deficit is set
// against ring fence profits).
double ProfitsLeftForLaterDeficits(const ctap_datastruct* result, std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || result == nullptr) return 0.0;
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    const double chargeable = ReliefCalculations::OutsideRingFence(
        NotBelowZero(d.profits - ReliefCalculations::TonnageTaxProfitsIncluded(*r)),
        ReliefCalculations::RingFenceProfitsLeft(code, *r, d.TradingLosses));
    const double notGiven = NotBelowZero(GroupReliefWithoutLaterDeficits(code, *r, *result) - NotBelowZero(d.GroupRelief) -
                                         NotBelowZero(d.GroupReliefForCarriedForwardLosses));
    return NotBelowZero(kqround(chargeable + DeficitsTakenNow(*r, *result) - notGiven, 2, 2));
}

// The ring fence profits of the CTAP of the loaded record that a loss of a later period does not take: those its own
// trading losses leave.
double RingFenceProfitsKept(const ctap_datastruct* result, int ctapNo) {
    const std::int32_t code = CodeOfCTAP(ctapNo);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || result == nullptr) return 0.0;
    return ReliefCalculations::RingFenceProfitsLeft(code, *r, r->deductions_and_reliefs.TradingLosses);
}

int CountOf(const ctap_datastruct* r) {
    int n = 0;
    for (; r != nullptr; r = r->next) ++n;
    return n;
}

// Adds the targets of the loaded record's CTAPs before `before` (all when 0) that reach into the window, latest
// first.
void AddTargetsOfLoaded(int before, std::uint32_t periodId, bool loadedPeriod, std::int32_t lossStart,
                        const CarryBackWindow& window, std::vector<CarryBackTarget>* targets) {
    std::vector<CarryBackTarget> found;
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    const int count = CountOf(first);
    int n = 1;
    for (const ctap_datastruct* r = first; r != nullptr && (before == 0 || n < before); r = r->next, ++n) {
        const std::int32_t start = r->ctap_start.GetDay(), end = r->ctap_end.GetDay();
        const double share = CarryBackShareOfCTAP(start, end, lossStart, window.start);
        if (share <= 0.0) continue;
        const double shareOf12Months = CarryBackShareOfCTAP(start, end, lossStart, window.twelveMonths);
        CarryBackTarget t;
        t.period_id = periodId;
        t.ctap_no = n;
        t.ctap_count = count;
        t.start = r->ctap_start.GetDay();
        t.end = r->ctap_end.GetDay();
        t.loaded_period = loadedPeriod;
        t.profits_left = ProfitsLeftForLaterLoss(r, n);
        t.ring_fence_profits = RingFenceProfitsKept(r, n);
        t.loan_relationship_profits = NotBelowZero(r->loan_relationships);
        const CT600Struct* rr = GetCT600StructForCTAP(CodeOfCTAP(n));
        if (rr != nullptr) t.deficits_brought_back = NotBelowZero(rr->schedule_d_case_3.record.brought_back);
        t.profits_for_deficits = ProfitsLeftForLaterDeficits(r, CodeOfCTAP(n));
        // Pennies: the room is what a person can key.
        t.room = kqround(t.profits_left * share, 2, 2);
        t.extension = NotBelowZero(kqround(t.room - kqround(t.profits_left * shareOf12Months, 2, 2), 2, 2));
        // The loss-making CTAP that ends an earlier period: what that period carries back, shared out again below
        // so that this loss takes only what it leaves.
        if (!loadedPeriod && r->next == nullptr && kqdoubcmp(r->sch_d_case1, 0.0) < 0) {
            t.loss_carried_back = NotBelowZero(r->losses_claimed_b);
            t.loss_of_ctap = rr != nullptr ? NotBelowZero(rr->losses.TradingLossesCaseIArising) : -r->sch_d_case1;
        }
        found.push_back(t);
    }
    targets->insert(targets->end(), found.rbegin(), found.rend());
}

// Computes the client's period `periodId` ending `end` on a cleared record and adds the targets of its CTAPs.
// False when the period has accounts and could not be computed (its lock refused, a record unread): what it brings
// back is then not known, and nothing is to be shared out as if it had no room.
[[nodiscard]] bool AddTargetsOfEarlierPeriod(std::uint32_t periodId, std::int32_t end, std::int32_t lossStart,
                                             const CarryBackWindow& window, std::vector<CarryBackTarget>* targets) {
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    const Orba::Tax::Wrappers::PostingEntry entry = Orba::Tax::Wrappers::GetPostingEntry(client, end);
    if (entry.posting_entry_no == 0) return true;  // no accounts for it: no profits to carry back to
    return WithOtherPeriodComputed(client.client_no, entry, end, [&](G_CURRENCY& record) {
        if (record.period_id == periodId) AddTargetsOfLoaded(0, periodId, false, lossStart, window, targets);
    });
}

}  // namespace

double LossBroughtBackTaken(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return 0.0;
    return std::min(NotBelowZero(result->losses_claimed_a),
                    NotBelowZero(kqround(r->deductions_and_reliefs.TradingLosses - OwnLossUsed(*r, *result), 2, 2)));
}

double DeficitsBroughtBackRoom(std::int32_t code) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return 0.0;
    return std::min(NotBelowZero(result->loan_relationships), ProfitsLeftForLaterDeficits(result, code));
}

double ReliefFromLaterPeriodsTaken(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return 0.0;
    return kqround(LossBroughtBackTaken(code) + DeficitsTakenNow(*r, *result), 2, 2);
}

std::int32_t CarryBackWindowStart(std::int32_t lossStart) {
    const taxdata::CivilDate c = taxdata::ToCivil(lossStart);
    if (c.month == 2 && c.day == 29) return taxdata::DayNumber(c.year - 1, 3, 1);
    return taxdata::DayNumber(c.year - 1, c.month, c.day);
}

namespace {

// The same date `years` earlier (from 29 February, the 1 March of that year when it has no 29 February).
std::int32_t YearsBefore(std::int32_t day, int years) {
    const taxdata::CivilDate c = taxdata::ToCivil(day);
    const int year = c.year - years;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (c.month == 2 && c.day == 29 && !leap) return taxdata::DayNumber(year, 3, 1);
    return taxdata::DayNumber(year, c.month, c.day);
}

}  // namespace

CarryBackWindow CarryBackWindowOf(std::int32_t lossStart, std::int32_t lossEnd, std::int32_t tradeEnded) {
    CarryBackWindow w;
    w.twelveMonths = CarryBackWindowStart(lossStart);
    w.start = w.twelveMonths;
    // The loss of the final 12 months of the trade: 3 years (s.39), without a cap; of a CTAP that began before them,
    // the part of its loss for its days within them (s.39(4)).
    const std::int32_t finalYear = tradeEnded > 0 ? YearsBefore(tradeEnded + 1, 1) : 0;
    if (tradeEnded > 0 && lossEnd <= tradeEnded && lossEnd >= finalYear && lossEnd >= lossStart) {
        w.start = YearsBefore(lossStart, 3);
        if (lossStart < finalYear)
            w.terminalShare = static_cast<double>(lossEnd - finalYear + 1) / static_cast<double>(lossEnd - lossStart + 1);
        return w;
    }
    // The temporary extension to 3 years for CTAPs ending from 1 April 2020 to 31 March 2022, of which at most
    // 2,000,000 beyond the 12 months.
    if (lossEnd >= taxdata::DayNumber(2020, 4, 1) && lossEnd <= taxdata::DayNumber(2022, 3, 31)) {
        w.start = YearsBefore(lossStart, 3);
        w.extensionCap = 2000000.0;
    }
    return w;
}

void CapCarryBackExtension(std::vector<CarryBackTarget>* targets, double cap) {
    if (cap < 0) return;
    double left = cap;
    for (CarryBackTarget& t : *targets) {
        const double extension = NotBelowZero(t.extension);
        const double kept = std::min(extension, left);
        left = kqround(left - kept, 2, 2);
        t.room = NotBelowZero(kqround(t.room - (extension - kept), 2, 2));
        t.extension = kept;
    }
}

int ExtensionCapWindowOf(std::int32_t lossEnd) {
    if (lossEnd >= taxdata::DayNumber(2020, 4, 1) && lossEnd <= taxdata::DayNumber(2021, 3, 31)) return 1;
    if (lossEnd >= taxdata::DayNumber(2021, 4, 1) && lossEnd <= taxdata::DayNumber(2022, 3, 31)) return 2;
    return 0;
}

namespace {

// A target's room and its part before the 12 months once the earlier carry-backs have taken `broughtBack` of its
// profits: the room no more than the profits left, the part within the 12 months taken first.
void LeaveForLaterLoss(CarryBackTarget* t) {
    const double left = NotBelowZero(kqround(t->profits_left - t->brought_back, 2, 2));
    if (kqdoubcmp(t->room, left) <= 0) return;
    const double within = NotBelowZero(kqround(t->room - t->extension, 2, 2));
    t->room = left;
    t->extension = NotBelowZero(kqround(left - std::min(within, left), 2, 2));
}

}  // namespace

double AllowForEarlierCarryBacks(std::vector<CarryBackTarget>* targets, std::int32_t lossEnd,
                                 const CarryBackWindow& window, std::int32_t tradeEnded) {
    std::map<int, double> capLeft;  // by window of period ends
    std::vector<CarryBackTarget>& all = *targets;
    for (std::size_t i = all.size(); i-- > 0;) {  // earliest first
        const CarryBackTarget& loss = all[i];
        if (kqdoubcmp(loss.loss_carried_back, 0.0) <= 0) continue;
        // Its own window: 3 years for a loss of the trade's final 12 months, as for the loss keyed.
        const CarryBackWindow its = CarryBackWindowOf(loss.start, loss.end, tradeEnded);
        // The CTAPs before the earlier loss within its window, with what the carry-backs before it leave.
        std::vector<CarryBackTarget> reached;
        std::vector<std::size_t> at;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const CarryBackTarget& t = all[j];
            const double share = CarryBackShareOfCTAP(t.start, t.end, loss.start, its.start);
            if (share <= 0.0) continue;
            CarryBackTarget u = t;
            u.room = kqround(t.profits_left * share, 2, 2);
            u.extension = NotBelowZero(kqround(
                u.room - kqround(t.profits_left * CarryBackShareOfCTAP(t.start, t.end, loss.start, its.twelveMonths), 2, 2),
                2, 2));
            LeaveForLaterLoss(&u);
            reached.push_back(u);
            at.push_back(j);
        }
        const int capWindow = ExtensionCapWindowOf(loss.end);
        double cap = its.extensionCap;
        if (capWindow != 0 && cap >= 0) cap = capLeft.try_emplace(capWindow, cap).first->second;
        // Of a CTAP partly within the final 12 months, only the part of its loss for its days within them goes
        // beyond the 12 months (s.39(4)).
        if (its.terminalShare > 0.0) cap = kqround(NotBelowZero(loss.loss_of_ctap) * its.terminalShare, 2, 2);
        CapCarryBackExtension(&reached, cap);
        const std::vector<double> shares = ShareCarryBack(reached, loss.loss_carried_back);
        double beyond = 0.0;
        for (std::size_t k = 0; k < shares.size(); ++k) {
            all[at[k]].brought_back = kqround(all[at[k]].brought_back + shares[k], 2, 2);
            beyond += NotBelowZero(shares[k] - NotBelowZero(reached[k].room - reached[k].extension));
        }
        if (capWindow != 0 && its.extensionCap >= 0) capLeft[capWindow] = NotBelowZero(kqround(cap - beyond, 2, 2));
    }
    for (CarryBackTarget& t : all) LeaveForLaterLoss(&t);
    const int capWindow = ExtensionCapWindowOf(lossEnd);
    if (window.extensionCap < 0 || capWindow == 0) return window.extensionCap;
    const auto left = capLeft.find(capWindow);
    return left != capLeft.end() ? left->second : window.extensionCap;
}

double CarryBackShareOfCTAP(std::int32_t start, std::int32_t end, std::int32_t lossStart) {
    return CarryBackShareOfCTAP(start, end, lossStart, CarryBackWindowStart(lossStart));
}

double CarryBackShareOfCTAP(std::int32_t start, std::int32_t end, std::int32_t lossStart, std::int32_t windowStart) {
    if (end < start) return 0.0;
    const std::int32_t from = std::max(start, windowStart);
    const std::int32_t to = std::min(end, lossStart - 1);
    if (to < from) return 0.0;
    return static_cast<double>(to - from + 1) / static_cast<double>(end - start + 1);
}

std::vector<double> ShareCarryBack(const std::vector<CarryBackTarget>& targets, double amount) {
    std::vector<double> shares;
    double left = NotBelowZero(amount);
    for (const CarryBackTarget& t : targets) {
        const double share = std::min(left, NotBelowZero(t.room));
        shares.push_back(share);
        left = kqround(left - share, 2, 2);
    }
    return shares;
}

double CarryBackRingFenceProfits(const std::vector<CarryBackTarget>& targets) {
    double kept = 0.0;
    for (const CarryBackTarget& t : targets) kept += NotBelowZero(t.ring_fence_profits);
    return kqround(kept, 2, 2);
}

double CarryBackRoom(const std::vector<CarryBackTarget>& targets) {
    double room = 0.0;
    for (const CarryBackTarget& t : targets) room += NotBelowZero(t.room);
    return kqround(room, 2, 2);
}

namespace {

// The last day of the window of period ends `capWindow` (see ExtensionCapWindowOf).
std::int32_t CapWindowEnd(int capWindow) {
    return capWindow == 1 ? taxdata::DayNumber(2021, 3, 31) : taxdata::DayNumber(2022, 3, 31);
}

// Computes each period of the client after the loaded one, earliest first, while its start `reaches` (the walk ends
// at the first that does not), and hands each computed period that has accounts to `take`. False when a later period
// could not be computed; *computedOther is set once one was.
template <class Reaches, class Take>
bool EachLaterPeriodComputed(Reaches reaches, Take take, bool* computedOther) {
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    std::int32_t periodEnd = g_CTaxCurrency.period_end.GetDay();
    bool ok = true;
    for (int guard = 0; guard < 24; ++guard) {
        G_CURRENCY probe{};
        probe.client_no = client.client_no;
        probe.client_ref = client;
        const std::int32_t later = AccountPeriodHelper().GetFollowingPeriodNumber(&probe, periodEnd);
        if (later <= 0) break;
        const std::int32_t end = static_cast<std::int32_t>(CDatesDataAccess::GetPeriodEndDate(later));
        bool known = false;
        const std::int32_t start = static_cast<std::int32_t>(CDatesDataAccess::GetPeriodStart(client, end, &known));
        if (end <= periodEnd || !known || start <= 0 || !reaches(start)) break;
        periodEnd = end;
        const Orba::Tax::Wrappers::PostingEntry entry = Orba::Tax::Wrappers::GetPostingEntry(client, end);
        if (entry.posting_entry_no == 0) continue;  // no accounts for it: no loss to carry back
        *computedOther = true;
        ok = WithOtherPeriodComputed(client.client_no, entry, end, [&](G_CURRENCY& record) {
                 if (record.period_id == static_cast<std::uint32_t>(later) && record.ctap_data != nullptr) take(record);
             }) && ok;
    }
    return ok;
}

// The latest start of a loss-making CTAP after CTAP `ctapNo` of the loaded period that ends within the window of
// period ends `capWindow` and whose period carries its loss back (0 when none): the later loss whose 12 months begin
// last. The later periods are computed for it. False when a later period could not be computed.
bool LatestLaterLossStart(int ctapNo, int capWindow, std::int32_t* latest, bool* computedOther) {
    *latest = 0;
    const auto consider = [&](const ctap_datastruct* first, int after) {
        int n = 1;
        for (const ctap_datastruct* r = first; r != nullptr; r = r->next, ++n)
            if (n > after && kqdoubcmp(r->sch_d_case1, 0.0) < 0 &&
                ExtensionCapWindowOf(r->ctap_end.GetDay()) == capWindow)
                *latest = std::max(*latest, static_cast<std::int32_t>(r->ctap_start.GetDay()));
    };
    consider(g_CTaxCurrency.ctap_data, ctapNo);
    return EachLaterPeriodComputed(
        [capWindow](std::int32_t start) { return start <= CapWindowEnd(capWindow); },
        [&](const G_CURRENCY& record) {
            if (kqdoubcmp(record.ctap_data->losses_claimed_b, 0.0) > 0) consider(record.ctap_data, 0);
        },
        computedOther);
}

// The losses of the periods after the loaded one that are carried back and may reach its CTAPs (a period starting
// more than 3 years after the loaded one ends reaches none of them), earliest first; the later periods are computed
// for it. False when a later period could not be computed.
bool LaterLossesCarriedBack(std::vector<LaterCarryBack>* found, bool* computedOther) {
    const std::int32_t loadedEnd = g_CTaxCurrency.period_end.GetDay();
    return EachLaterPeriodComputed(
        [loadedEnd](std::int32_t start) { return YearsBefore(start, 3) <= loadedEnd; },
        [found](const G_CURRENCY& record) {
            const ctap_datastruct* last = record.ctap_data;
            while (last->next != nullptr) last = last->next;
            if (kqdoubcmp(record.ctap_data->losses_claimed_b, 0.0) <= 0 || kqdoubcmp(last->sch_d_case1, 0.0) >= 0)
                return;
            LaterCarryBack l;
            l.period_id = static_cast<std::uint32_t>(record.period_id);
            l.start = last->ctap_start.GetDay();
            l.end = last->ctap_end.GetDay();
            l.claim = record.ctap_data->losses_claimed_b;
            l.loss = -last->sch_d_case1;
            found->push_back(l);
        },
        computedOther);
}

// Takes into the targets the carry-backs of the other losses as the targets' stored figures brought back hold them:
// what each brings back less the earlier losses' shares (`brought_back`) and less this loss's own claim `claimedNow`
// (shared latest first over what is left). The shares of the losses of later periods carried back (as much of them as
// those claims account for, the latest targets first, where they took first) do not narrow the rooms: the loss takes
// the profits before them (CTA 2010 s.37), and they are kept in `later_brought_back`, the later losses in `later`,
// to be moved by its claim. The rest stay the other losses': the rooms are no more than the profits they leave, and
// what the later losses of the same window of period ends took beyond their 12 months comes off the cap (`cap`, the
// cap left for the loss). False when a later period could not be computed.
bool AllowForOtherCarryBacks(std::vector<CarryBackTarget>* targets, int ctapNo, std::int32_t lossEnd,
                             double claimedNow, double* cap, bool* computedOther,
                             std::vector<LaterCarryBack>* later) {
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    std::vector<double> others;
    double own = NotBelowZero(claimedNow);
    bool any = false;
    for (const CarryBackTarget& t : *targets) {
        const double broughtBack = GetCTAPLossBroughtBack(client, t.period_id, t.ctap_no, t.ctap_count);
        double left = NotBelowZero(kqround(broughtBack - t.brought_back, 2, 2));
        const double ownShare = std::min(own, left);
        own = kqround(own - ownShare, 2, 2);
        left = kqround(left - ownShare, 2, 2);
        others.push_back(left);
        any = any || kqdoubcmp(left, 0.0) > 0;
    }
    if (!any) return true;
    std::vector<LaterCarryBack> laterLosses;
    const bool laterRead = LaterLossesCarriedBack(&laterLosses, computedOther);
    double laterLeft = 0.0;
    const int capWindow = ExtensionCapWindowOf(lossEnd);
    for (LaterCarryBack& l : laterLosses) {
        laterLeft += l.claim;
        // The cap a later loss shares with the loss keyed is what the loss keyed leaves of it.
        const int its = ExtensionCapWindowOf(l.end);
        l.cap = its == 0 ? -1.0 : (its == capWindow && *cap >= 0) ? *cap : 2000000.0;
        l.shares_cap = its != 0 && its == capWindow && *cap >= 0;
    }
    any = false;
    for (std::size_t i = 0; i < targets->size(); ++i) {
        const double theirs = std::min(others[i], NotBelowZero(laterLeft));
        (*targets)[i].later_brought_back = theirs;
        laterLeft = kqround(laterLeft - theirs, 2, 2);
        others[i] = kqround(others[i] - theirs, 2, 2);
        any = any || kqdoubcmp(others[i], 0.0) > 0;
    }
    if (later != nullptr) *later = laterLosses;
    if (!any) return laterRead;
    std::int32_t latest = 0;
    const bool capped = capWindow != 0 && *cap >= 0;
    const bool ok = !capped || LatestLaterLossStart(ctapNo, capWindow, &latest, computedOther);
    double beyond = 0.0;
    for (std::size_t i = 0; i < targets->size(); ++i) {
        CarryBackTarget& t = (*targets)[i];
        if (kqdoubcmp(others[i], 0.0) <= 0) continue;
        if (capped && latest > 0) {
            // The later loss takes its 12 months first: what it could take within them of the profits the earlier
            // losses leave.
            const double within = std::min(
                kqround(t.profits_left * CarryBackShareOfCTAP(t.start, t.end, latest, CarryBackWindowStart(latest)), 2, 2),
                NotBelowZero(kqround(t.profits_left - t.brought_back, 2, 2)));
            beyond += NotBelowZero(kqround(others[i] - within, 2, 2));
        }
        t.brought_back = kqround(t.brought_back + others[i], 2, 2);
        LeaveForLaterLoss(&t);
    }
    if (capped) *cap = NotBelowZero(kqround(*cap - beyond, 2, 2));
    return ok && laterRead;
}

}  // namespace

bool WithEachLaterPeriodComputed(const std::function<bool()>& take) {
    const std::int32_t loadedEnd = g_CTaxCurrency.period_end.GetDay();
    bool taken = true, computedOther = false;
    const bool computed = EachLaterPeriodComputed(
        [loadedEnd](std::int32_t start) { return YearsBefore(start, 3) <= loadedEnd; },
        [&](const G_CURRENCY&) { taken = taken && take(); }, &computedOther);
    if (!computedOther) return computed && taken;
    // The loaded client is computed again: the record holds its figures as before.
    G_CURRENCY& record = g_CTaxCurrency;
    CTaxCompDriver again;
    return again.DoComputationWithoutPreCompute(record.period_end.GetDay(), static_cast<long>(record.posting_entry_no)) &&
           computed && taken;
}

bool FindCarryBackTargets(int ctapNo, double claimedNow, std::vector<CarryBackTarget>* targets, bool tradingLoss,
                          std::vector<LaterCarryBack>* later) {
    targets->clear();
    if (later != nullptr) later->clear();
    G_CURRENCY& record = g_CTaxCurrency;
    const ctap_datastruct* loss = record.ctap_data;
    for (int n = 1; loss != nullptr && n < ctapNo; ++n) loss = loss->next;
    if (loss == nullptr) return true;
    const std::int32_t lossStart = loss->ctap_start.GetDay();
    const PMCO_INT_REF client = record.client_ref;
    CarryBackWindow window;
    const std::int32_t tradeEnded = static_cast<std::int32_t>(CDatesDataAccess::GetDateTradeEnded(client));
    if (tradingLoss) {
        window = CarryBackWindowOf(lossStart, loss->ctap_end.GetDay(), tradeEnded);
    } else {
        // A deficit goes back 12 months only, with none of a trading loss's extensions.
        window.twelveMonths = CarryBackWindowStart(lossStart);
        window.start = window.twelveMonths;
    }
    const std::int32_t windowStart = window.start;
    AddTargetsOfLoaded(ctapNo, record.period_id, true, lossStart, window, targets);

    // The earlier periods, latest first, while they reach into the window.
    std::int32_t periodStart = record.period_start.GetDay();
    std::int32_t periodEnd = record.period_end.GetDay();
    bool computedOther = false;
    for (int guard = 0; guard < 24 && periodStart > windowStart; ++guard) {
        G_CURRENCY probe{};
        probe.client_no = client.client_no;
        probe.client_ref = client;
        const std::int32_t earlier = AccountPeriodHelper().GetPeriodNumber(&probe, periodEnd, true);
        if (earlier <= 0) break;
        const std::int32_t end = static_cast<std::int32_t>(CDatesDataAccess::GetPeriodEndDate(earlier));
        bool found = false;
        const std::int32_t start = static_cast<std::int32_t>(CDatesDataAccess::GetPeriodStart(client, end, &found));
        if (end <= 0 || end >= periodStart || !found || start <= 0) break;
        if (end < windowStart) break;
        computedOther = true;
        if (!AddTargetsOfEarlierPeriod(static_cast<std::uint32_t>(earlier), end, lossStart, window, targets)) {
            // The loaded client is computed again, so that the record holds its figures as before; the targets are
            // not known.
            CTaxCompDriver again;
            static_cast<void>(again.DoComputationWithoutPreCompute(record.period_end.GetDay(),
                                                                   static_cast<long>(record.posting_entry_no)));
            targets->clear();
            if (later != nullptr) later->clear();
            return false;
        }
        periodStart = start;
        periodEnd = end;
    }
    bool othersRead = true;
    if (!tradingLoss) {
        // A deficit's targets keep their loan-relationship profits and the deficits brought back as they are: the
        // trading losses' carry-backs and cap are not its.
        if (!computedOther) return true;
        CTaxCompDriver again;
        return again.DoComputationWithoutPreCompute(record.period_end.GetDay(),
                                                    static_cast<long>(record.posting_entry_no));
    }
    double cap = AllowForEarlierCarryBacks(targets, loss->ctap_end.GetDay(), window, tradeEnded);
    // The other losses' shares are allowed for whatever the window (a loss of a CTAP partly within the trade's final
    // 12 months as well): none of them is taken again.
    othersRead = AllowForOtherCarryBacks(targets, ctapNo, loss->ctap_end.GetDay(), claimedNow, &cap, &computedOther,
                                         later);
    if (window.terminalShare > 0.0) {
        const CT600Struct* r = GetCT600StructForCTAP(CodeOfCTAP(ctapNo));
        cap = r != nullptr ? kqround(NotBelowZero(r->losses.TradingLossesCaseIArising) * window.terminalShare, 2, 2) : 0.0;
    }
    CapCarryBackExtension(targets, cap);
    if (!computedOther) return othersRead;
    // The loaded client is computed again: the record holds its figures as before.
    CTaxCompDriver again;
    return again.DoComputationWithoutPreCompute(record.period_end.GetDay(), static_cast<long>(record.posting_entry_no)) &&
           othersRead;
}

LaterPlacement PlaceLaterCarryBacks(const std::vector<CarryBackTarget>& targets, const std::vector<double>& shares,
                                    const std::vector<LaterCarryBack>& later, std::int32_t tradeEnded) {
    LaterPlacement placement;
    placement.taken.assign(targets.size(), 0.0);
    placement.cut.assign(later.size(), 0.0);
    double theirs = 0.0;
    for (const CarryBackTarget& t : targets) theirs += NotBelowZero(t.later_brought_back);
    theirs = kqround(theirs, 2, 2);
    if (later.empty() || kqdoubcmp(theirs, 0.0) <= 0) return placement;
    // The window of the latest later loss, which reaches the fewest of the targets.
    const LaterCarryBack& latest = later.back();
    const CarryBackWindow window = CarryBackWindowOf(latest.start, latest.end, tradeEnded);
    double cap = window.extensionCap < 0 ? -1.0 : latest.cap;
    if (cap >= 0 && latest.shares_cap) {
        // What the loss keyed takes beyond its own 12 months comes off the cap they share.
        double beyond = 0.0;
        for (std::size_t i = 0; i < targets.size() && i < shares.size(); ++i)
            beyond += NotBelowZero(shares[i] - NotBelowZero(targets[i].room - targets[i].extension));
        cap = NotBelowZero(kqround(cap - beyond, 2, 2));
    }
    if (window.terminalShare > 0.0) cap = kqround(NotBelowZero(latest.loss) * window.terminalShare, 2, 2);
    std::vector<CarryBackTarget> reached;
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const CarryBackTarget& t = targets[i];
        const double share = CarryBackShareOfCTAP(t.start, t.end, latest.start, window.start);
        if (share <= 0.0) continue;
        CarryBackTarget u = t;
        u.room = kqround(t.profits_left * share, 2, 2);
        u.extension = NotBelowZero(kqround(
            u.room - kqround(t.profits_left * CarryBackShareOfCTAP(t.start, t.end, latest.start, window.twelveMonths), 2, 2),
            2, 2));
        u.brought_back = kqround(t.brought_back + (i < shares.size() ? shares[i] : 0.0), 2, 2);
        LeaveForLaterLoss(&u);
        reached.push_back(u);
        at.push_back(i);
    }
    CapCarryBackExtension(&reached, cap);
    const std::vector<double> placed = ShareCarryBack(reached, theirs);
    double put = 0.0;
    for (std::size_t k = 0; k < placed.size(); ++k) {
        placement.taken[at[k]] = placed[k];
        put += placed[k];
    }
    // What finds no room comes off the claims, the latest loss's first.
    double cut = NotBelowZero(kqround(theirs - put, 2, 2));
    for (std::size_t j = later.size(); j-- > 0 && kqdoubcmp(cut, 0.0) > 0;) {
        placement.cut[j] = std::min(cut, NotBelowZero(later[j].claim));
        cut = kqround(cut - placement.cut[j], 2, 2);
    }
    return placement;
}
