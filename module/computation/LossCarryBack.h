#pragma once
// A trading loss carried back against the total profits of the periods before it (CTA 2010 s.37(3)(b)): every
// CTAP that falls wholly or partly within the 12 months before the loss-making CTAP, latest first, each taking at
// most the profits its own claims leave; the profits of a CTAP partly within the 12 months are apportioned by days
// (s.37(6)). Two claims reach further back, 3 years: the loss of the final 12 months of a trade that ceased (s.39),
// without limit (of a CTAP partly within them, the part of its loss for those days); and a loss of a CTAP ending from 1 April 2020 to 31 March 2022 (FA 2021 Sch 2), of
// which at most 2,000,000 goes beyond the 12 months: one cap for all the losses of the CTAPs ending within a year from
// 1 April 2020, another for those ending within the year from 1 April 2021.

#include <cstdint>
#include <functional>
#include <vector>

// One CTAP a loss can be carried back to.
struct CarryBackTarget {
    std::uint32_t period_id = 0;
    int ctap_no = 0;            // 1 to 4 within its period
    int ctap_count = 0;         // the CTAPs of its period
    std::int32_t start = 0;     // day numbers
    std::int32_t end = 0;
    bool loaded_period = false; // a CTAP of the period loaded now (before the loss-making one)
    double profits_left = 0;    // the CTAP's profits left for a loss of a later period, before apportioning
    double ring_fence_profits = 0;  // the CTAP's ring fence profits, which no such loss takes (not in profits_left)
    double room = 0;            // what it can take of the carry-back: profits_left for the part of the window
    double extension = 0;       // the part of `room` that lies before the 12 months (a longer window only)
    double brought_back = 0;    // what the carry-backs of earlier losses take of the CTAP's profits
    double loss_carried_back = 0;  // a loss-making CTAP of an earlier period: the loss its period carries back
    double loss_of_ctap = 0;       // ... and the loss it makes (of which a part may be all that goes beyond 12 months)
    // What the losses of later periods carried back take of the CTAP as stored: an earlier loss takes the profits
    // before them (CTA 2010 s.37), so they do not narrow its room; its claim moves them (PlaceLaterCarryBacks).
    double later_brought_back = 0;
    // For a non-trading deficit carried back (CTA 2009 s.459(1)(b)): the CTAP's profits from loan relationships
    // and the deficits of later periods it brings back against them now.
    double loan_relationship_profits = 0;
    double deficits_brought_back = 0;
    // The profits those deficits may take together: what the CTAP's own reliefs and group relief leave.
    double profits_for_deficits = 0;
};

// How far back a loss of the CTAP from `lossStart` to `lossEnd` goes: from `start` (the first day of the window);
// what of it may go to the part of the window before the 12 months is at most `extensionCap` (negative: no cap).
struct CarryBackWindow {
    std::int32_t start = 0;
    std::int32_t twelveMonths = 0;  // the first day of the 12 months before the loss-making CTAP
    double extensionCap = -1;
    double terminalShare = 0;  // a CTAP partly within the final 12 months of the trade: the part (0 to 1) of its
                               // loss that may go beyond the 12 months (the cap is that part of the loss)
};
// The window of a loss of the CTAP from `lossStart` to `lossEnd` of a company whose trade ceased on `tradeEnded` (0
// while it is carried on).
CarryBackWindow CarryBackWindowOf(std::int32_t lossStart, std::int32_t lossEnd, std::int32_t tradeEnded);
// Holds the targets' parts before the 12 months (taken latest first) to the window's cap: each target's room loses
// what of its extension the cap no longer leaves.
void CapCarryBackExtension(std::vector<CarryBackTarget>* targets, double cap);

// The window of period ends that shares one cap of the temporary extension: 1 for CTAPs ending from 1 April 2020 to
// 31 March 2021, 2 for those ending from 1 April 2021 to 31 March 2022, 0 for any other.
int ExtensionCapWindowOf(std::int32_t lossEnd);
// Takes into the targets (latest first) of the loss of the CTAP from `lossStart` to `lossEnd` the carry-backs of the
// earlier losses among them (targets with `loss_carried_back`), earliest first: each is shared over the CTAPs before
// it within its own window as its claim was, each CTAP taking at most the profits the carry-backs before it leave,
// and what goes beyond its 12 months counts against the cap of its window of period ends. What they take is kept in
// `brought_back`, and each room of the loss is no more than the profits they leave. The cap left for the loss (the
// window's cap less what the earlier losses ending in its window took beyond their 12 months; `window.extensionCap`
// when it has none).
// `tradeEnded` is the day the trade ceased (0 while it is carried on): an earlier loss of its final 12 months reaches
// back 3 years, as the loss keyed does.
double AllowForEarlierCarryBacks(std::vector<CarryBackTarget>* targets, std::int32_t lossEnd,
                                 const CarryBackWindow& window, std::int32_t tradeEnded = 0);

// The first day of the 12 months before the day `lossStart` (the same date a year earlier; from 29 February, 1 March).
std::int32_t CarryBackWindowStart(std::int32_t lossStart);
// The part (0 to 1) of the CTAP from `start` to `end` that falls within the 12 months before `lossStart`, by days.
double CarryBackShareOfCTAP(std::int32_t start, std::int32_t end, std::int32_t lossStart);
// The part (0 to 1) of the CTAP from `start` to `end` that falls from `windowStart` to the day before `lossStart`.
double CarryBackShareOfCTAP(std::int32_t start, std::int32_t end, std::int32_t lossStart, std::int32_t windowStart);
// Shares `amount` out over the targets in their order (latest first), each taking at most its room; the shares, one a
// target. What the targets cannot take is not shared.
std::vector<double> ShareCarryBack(const std::vector<CarryBackTarget>& targets, double amount);
// The most the targets can take together.
double CarryBackRoom(const std::vector<CarryBackTarget>& targets);
// The ring fence profits of the targets, which they keep from a loss carried back.
double CarryBackRingFenceProfits(const std::vector<CarryBackTarget>& targets);

// The CTAPs a loss of CTAP `ctapNo` (1 to 4) of the loaded period can be carried back to, latest first: its own
// period's earlier CTAPs as computed now, and the CTAPs of the earlier periods within its window, each computed
// for the purpose (the loaded period is computed again afterwards). An earlier period that cannot be computed
// gives no target. The other losses' shares of what the targets bring back as stored (beside the earlier losses' and
// the loss's own claim `claimedNow`) are kept in `brought_back`, and the rooms leave them and the cap they used.
// False when the loaded period, or a later period looked at for the cap, could not be computed. For a non-trading
// deficit (`tradingLoss` false) the window is the 12 months before the CTAP and the targets keep their figures as
// computed: no trading loss's carry-back, cap or extension is worked out.
// The losses of later periods carried back to the targets (their `later_brought_back`) are listed in `later`, earliest
// first, when it is given.
struct LaterCarryBack {
    std::uint32_t period_id = 0;
    std::int32_t start = 0;  // the loss-making CTAP's days
    std::int32_t end = 0;
    double claim = 0;        // what its period carries back
    double loss = 0;         // the loss the CTAP makes
    double cap = -1;         // what may go beyond its 12 months before the loss keyed takes its share (-1: no cap)
    bool shares_cap = false; // the loss keyed shares that cap (its period ends in the same year)
};
[[nodiscard]] bool FindCarryBackTargets(int ctapNo, double claimedNow, std::vector<CarryBackTarget>* targets,
                                        bool tradingLoss = true, std::vector<LaterCarryBack>* later = nullptr);

// The later losses' carry-backs placed again once the loss keyed has taken `shares` of the targets (CTA 2010 s.37:
// the earlier loss first): what they take of each target, latest first within the window of the latest of them and
// what the profits and the earlier shares leave, and what of each later loss's claim no longer finds room (the
// latest loss losing first).
struct LaterPlacement {
    std::vector<double> taken;  // one a target
    std::vector<double> cut;    // one a later loss
};
LaterPlacement PlaceLaterCarryBacks(const std::vector<CarryBackTarget>& targets, const std::vector<double>& shares,
                                    const std::vector<LaterCarryBack>& later, std::int32_t tradeEnded);

// What the trading losses of the loaded record's CTAP `code` set against its total profits take of the loss it brings
// back from a later period (its own loss first, and its group relief before the loss brought back).
double LossBroughtBackTaken(std::int32_t code);
// The most the loaded record's CTAP `code` brings back now of the deficits of later periods: its loan relationship
// profits, within what its own reliefs and its group relief leave (the group relief as though none were brought
// back).
double DeficitsBroughtBackRoom(std::int32_t code);
// The relief from later periods the profits of the loaded record's CTAP `code` give now: the loss brought back its
// trading losses set against total profits take (after its own loss) and the deficits brought back its loan
// relationship profits take. The claimant's profits for group relief are worked out without them (CTA 2010
// s.137(4)).
double ReliefFromLaterPeriodsTaken(std::int32_t code);

// Computes each period of the client after the loaded one from which a loss carried back may reach it (one starting
// within 3 years of its end), earliest first, and calls `take` with each that has accounts loaded in the record;
// the loaded period is computed again afterwards. False when a period could not be computed or `take` answered
// false.
[[nodiscard]] bool WithEachLaterPeriodComputed(const std::function<bool()>& take);
