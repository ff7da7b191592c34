#pragma once
// The carry-backs a period keeps (a trading loss carried back to earlier periods, CTA 2010 s.37(3)(b); a
// non-trading deficit carried back, CTA 2009 s.459(1)(b)) held to what the CTAPs they reach take now: after an
// import gives the client's figures anew, a share an earlier CTAP can no longer take is not left relieved nowhere.
// Offered on the face as ctax::FitKeptCarryBacks (ctax/lossclaims.h).

#include <cstdint>
#include <string>
#include <vector>

#include "computation/LossCarryBack.h"
#include "ctax/lossclaims.h"

// The CTAPs among `all` (latest first) a non-trading deficit of the CTAP starting `deficitStart` goes back to (CTA 2009
// s.462): those falling wholly or partly within the 12 months before it, each with the part of its loan relationship
// profits for its days within them as its room, no more than the profits its own reliefs and its group relief leave
// (the claimant's profits for group relief are not reduced by a deficit of a later period, CTA 2010 s.137(4)), less
// what the deficits of other later periods take of them. `carriedBefore` is what the deficit carried back before:
// each CTAP's share of it, latest first, is what it brings back as far as that goes (`before`), and the rest of what
// it brings back is the other deficits' (`others`).
struct DeficitTargets {
    std::vector<CarryBackTarget> targets;
    std::vector<double> before;  // this deficit's shares as carried back before, one a target
    std::vector<double> others;  // the other later deficits' shares, one a target
};
DeficitTargets DeficitCarryBackTargets(const std::vector<CarryBackTarget>& all, std::int32_t deficitStart,
                                       double carriedBefore);

// Stores what CTAP `target` brings back of the deficits of later periods: its own record when it is a CTAP of the
// loaded period, else its record of the earlier period. False when the store refused.
[[nodiscard]] bool StoreDeficitsBroughtBack(const CarryBackTarget& target, double broughtBack);

// A carry-back of a later period held to what the CTAPs it reaches take now.
struct LaterCarryBackFitted {
    std::int32_t period_end = 0;  // the last day of the period that carries it back
    ctax::CarryBackFitted fitted;
};
// The line that says a later period's carry-back was held: "The loss carried back from the period ending 31/03/2026
// is now 107273.00: 21831.00 goes back to that period, which carries it forward" (a trading loss of a trade that
// ceased by that period's end cannot be carried forward, and the line says so); empty when nothing went back.
std::string LaterCarryBackFittedText(const LaterCarryBackFitted& l);
// For the loaded period, computed, after a claim that changed what its CTAPs leave for relief from later periods (a
// claim to group relief, which their profits give first, CTA 2010 s.137(4)): every later period that may carry a loss
// back to it is computed and the carry-backs it keeps held to what the CTAPs they reach take now, earliest period
// first, as ctax::FitKeptCarryBacks holds them (what no longer finds room stays with the loss or deficit, carried
// forward); each change is added to `fitted`. The loaded period is computed again. False when a computation or a
// store failed.
[[nodiscard]] bool FitLaterPeriodsCarryBacks(std::vector<LaterCarryBackFitted>* fitted);
// What CTAP `ctapNo` of the loaded period brings back from later periods, computed, held to what its profits take of
// it now (figures keyed on the CTAP itself that no later period of the file carries back): the loss brought back to
// what its trading losses take of it, the deficits brought back to what its loan relationship profits leave once its
// own reliefs and its group relief are given. What each was and is now (the same when it was not held). The period is
// computed again after a change. False when a store or the computation failed.
struct HeldBroughtBack {
    double loss_before = 0, loss_now = 0;
    double deficits_before = 0, deficits_now = 0;
};
[[nodiscard]] bool HoldBroughtBack(int ctapNo, HeldBroughtBack* held);

// Whether CTAP `code` of the loaded period brings a loss or a deficit back from a later period, as its records keep it.
bool BringsBackFromLaterPeriods(std::int32_t code);
// What a claim of the loaded period's own displaces of the relief it brings back from later periods (its group relief
// and its own reliefs take its profits first, CTA 2010 s.37(3)(b), s.137(4); CTA 2009 s.463): each later period's
// carry-back held to what the CTAPs it reaches now leave, and what the claimant CTAP brings back held to what its
// profits take.
struct LaterReliefDisplaced {
    std::vector<LaterCarryBackFitted> later;
    HeldBroughtBack held;
};
// With the claim of CTAP `code` stored (within the save's batch): the loaded period is worked out with it, then every
// carry-back of a later period that reaches it is held to what it now leaves, the later periods carrying the rest
// forward, and what the CTAP brings back is held to what its profits take. False when a computation or a store failed.
[[nodiscard]] bool DisplaceLaterRelief(std::int32_t code, LaterReliefDisplaced* moved);
// Each change said on a line of its own, the last ending ": " and `takesFirst` ("the group relief claimed takes the
// profits first."); empty when nothing moved.
std::string LaterReliefDisplacedText(const LaterReliefDisplaced& moved, const std::string& takesFirst);
