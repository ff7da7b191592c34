// The suite's losses module as the corporation-tax module opens it (Edit > Losses and the Trading Losses buttons of
// the pages): the claims that decide where a CTAP's trading loss goes.
//
// The form (dialog 47100, "Trading Losses") shows the loss of the CTAP and, with the claim against the total
// profits of the same period ticked, the part of it those profits take. Untick it and no loss is set against them
// (the claim is declined: the loss is carried forward). "Loss carried back to the previous period" is the part of
// the loss the company carries back against the profits of its previous accounting period; it needs the claim
// against the period's own profits and is at most the loss those profits leave and what the earlier profits can
// take (a larger figure is refused with a box naming the most that can be carried back). "Loss brought back from a later
// period" is the loss of a later period set against this period's profits, at most what the period's own loss
// leaves of them (a larger figure is refused with a box naming the most); where the later period is held beside it,
// the figure is that period's carry-back, at most what its loss can give (a box names the most), and a figure the
// later period's own sharing of its loss cannot give is refused naming Edit > Losses of that period. "Losses brought forward claimed against
// total profits" is the claim of losses of periods from 1 April 2017 brought forward against the total profits of
// this one; more than the most the losses, the profits and the deductions allowance allow is refused, naming the
// most. Where the losses are split by the date they arose and the company has one trade, "Amend the brought
// forward losses utilised against trading profits" lets the figures the trade's profits take of the losses brought
// forward be entered in place of the calculated ones (the lesser of the losses and the profits), each part at most
// the losses brought forward of that part and the two together at most the trading profits and what the deductions
// allowance lets every loss brought forward take (the trade's losses come first, CTA 2010 s.269ZB): that is how a
// restriction of the losses to the deductions allowance is keyed. OK answers the figures keyed.
//
// The module's other modes open screens of their own: the loan-relationship losses (mode 1, dialog 47200,
// "Loan Relationship Losses": the claim of deficits of periods from 1 April 2017 brought forward against total
// profits, and the deficit of the period carried back against the loan relationship profits of the 12 months before,
// more than the deficit or those profits leave being refused naming the most) and the property losses (modes 2 and 3, dialog 47300, "Property Losses": the losses brought forward, the
// part of them from 1 April 2017, and whether the losses utilised are those keyed on the deductions page).
#pragma once

#include <functional>
#include <string>

namespace Orba::Tax::Wrappers {

struct LossesModuleFigures {
    double lossOfPeriod = 0;            // shown: the trading loss of the CTAP
    double setAgainstTotalProfits = 0;  // shown: what the period's total profits take of it with the claim
    double surrendered = 0;             // what of it is surrendered as group relief: neither set off nor carried back
    bool claimAgainstTotalProfits = true;
    double carriedBack = 0;
    double broughtBack = 0;
    // The profits of the period left for trading losses (before its own loss takes them): a loss brought back from
    // a later period is set only against what the period's own loss leaves of them. Below 0 when not known.
    double broughtBackRoom = -1;
    // The group relief the period's profits give before a loss of a later period is brought back (CTA 2010
    // s.137(4)): the loss brought back takes only what its own loss and that group relief leave.
    double broughtBackGroupRelief = 0;
    // The ring fence profits the period's own loss leaves: a loss brought back takes none of them.
    double broughtBackRingFence = 0;
    // The later periods held beside this one whose loss reaches the CTAP ("the period ending 31/03/2024"): the loss
    // brought back is what they carry back to it. Empty when none is held: the figure is the CTAP's own.
    std::string broughtBackFrom;
    // Where broughtBackFrom names them: a loss brought back from broughtBackLeast to broughtBackMost is taken as what
    // they carry back. More than broughtBackMost is refused naming the most when broughtBackMostOfLoss (their loss can
    // give no more); any other figure outside them is refused naming Edit > Losses of those periods, where the loss
    // is shared out over the CTAPs it reaches.
    double broughtBackLeast = 0;
    double broughtBackMost = -1;
    bool broughtBackMostOfLoss = false;
    // The previous accounting period ("01/01/2021 - 31/12/2021"); empty when the client has none to carry back to.
    std::string previousPeriod;
    // The most the profits of the periods before it can take of a loss carried back; below 0 when not known.
    double carryBackRoom = -1;
    // The ring fence profits of those periods, which the loss carried back does not take (named when it is refused).
    double carryBackRingFence = 0;
    // Shown: the losses of periods from 1 April 2017 brought forward that the trade's profits leave.
    double broughtForwardAvailable = 0;
    double broughtForwardClaimed = 0;
    // The most a claim of losses brought forward against total profits can take, with the losses brought forward
    // the trade's profits take as the CTAP holds them.
    double broughtForwardClaimMost = 0;
    // The same most with those losses as the form holds them (entered `pre` and `post`, or the calculated ones):
    // what the trade's profits take is what the claim cannot. Unset: broughtForwardClaimMost whatever the form holds.
    std::function<double(bool entered, double pre, double post)> broughtForwardClaimMostWith;
    // The losses brought forward the trade's profits take, by when they arose: as entered when usedEntered is set,
    // else the calculated ones. Shown only when usedShown.
    bool usedShown = false;
    bool usedEntered = false;
    double usedPre = 0, usedPost = 0;
    double calculatedPre = 0, calculatedPost = 0;
    // The most each part can take: the losses brought forward of that part, and the trading profits for both.
    double broughtForwardPre = 0, broughtForwardPost = 0, tradingProfits = 0;
    // The most both parts together can take within the restriction of losses brought forward (the deductions
    // allowance and half the profits above it, shared by every kind of loss brought forward): below 0 when the
    // restriction does not reach the CTAP. `deductionsAllowance` is named with it.
    double restrictionMost = -1, deductionsAllowance = 0;
};

class LossesModuleEntry {
public:
    static constexpr int kDialogId = 47100;
    static constexpr long kLossOfPeriod = 47101, kClaim = 47102, kSetAgainstTotalProfits = 47103,
                          kCarriedBack = 47104, kPreviousPeriod = 47105, kBroughtBack = 47106,
                          kBroughtForwardAvailable = 47107, kBroughtForwardClaimed = 47108, kUsedEntered = 47109,
                          kUsedPre = 47110, kUsedPost = 47111;

    explicit LossesModuleEntry(LossesModuleFigures figures);
    // Shows the form; true when the person confirmed it (Figures then holds what was keyed).
    bool Run();
    const LossesModuleFigures& Figures() const { return figures_; }

private:
    LossesModuleFigures figures_;
};

struct LoanRelationshipLossesFigures {
    double broughtForward = 0;           // shown: the deficits brought forward
    double usedAgainstNonTrading = 0;    // shown: what the non-trading profits take of them
    double available = 0;                // shown: the deficits of periods from 1 April 2017 left
    double claimed = 0;                  // the deficits claimed against total profits
    double claimMost = 0;                // the most that claim can take
    double deficitOfPeriod = 0;          // shown: the non-trading deficit of the CTAP
    // The deficit carried back against the loan relationship profits of the 12 months before (CTA 2009
    // s.459(1)(b)), at most carryBackMost: what the deficit leaves once surrendered and set against the period's
    // profits as keyed, within what those earlier profits leave. `previousPeriod` names the CTAPs reached ("01/01/2021
    // - 31/12/2021"); empty when there are none, and then nothing can be carried back.
    double carriedBack = 0;
    double carryBackMost = 0;
    double deficitLeft = 0;              // what the deficit leaves to carry back
    std::string previousPeriod;
};

class LoanRelationshipLossesEntry {
public:
    static constexpr int kDialogId = 47200;
    static constexpr long kBroughtForward = 47201, kUsedAgainstNonTrading = 47202, kAvailable = 47203,
                          kClaimed = 47204, kDeficitOfPeriod = 47205, kPreviousPeriod = 47206, kCarriedBack = 47207;

    explicit LoanRelationshipLossesEntry(LoanRelationshipLossesFigures figures);
    bool Run();
    const LoanRelationshipLossesFigures& Figures() const { return figures_; }

private:
    LoanRelationshipLossesFigures figures_;
};

struct PropertyLossesFigures {
    double broughtForward = 0;       // the losses brought forward
    double broughtForwardPost = 0;   // the part of them from 1 April 2017 (may be surrendered as group relief)
    bool splitShown = true;          // the CTAP's losses are split by the date they arose
    bool broughtForwardKeyed = true;  // only the period's first CTAP keys them; a later one brings them forward
    bool utilisationKept = false;    // the losses utilised are those keyed on the deductions page
    double utilised = 0;             // shown: the losses the deductions set against total profits
};

class PropertyLossesEntry {
public:
    static constexpr int kDialogId = 47300;
    static constexpr long kBroughtForward = 47301, kBroughtForwardPost = 47302, kUtilisationKept = 47303,
                          kUtilised = 47304;

    explicit PropertyLossesEntry(PropertyLossesFigures figures);
    bool Run();
    const PropertyLossesFigures& Figures() const { return figures_; }

private:
    PropertyLossesFigures figures_;
};

}  // namespace Orba::Tax::Wrappers
