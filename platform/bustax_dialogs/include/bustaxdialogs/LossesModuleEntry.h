// The suite's losses module as the corporation-tax module opens it (Edit > Losses and the Trading Losses buttons of
// the pages): the claims that decide where a CTAP's trading loss goes.
//
// The form (dialog 47100, "Trading Losses") shows the loss of the CTAP and, with the claim against the total
// profits of the same period ticked, the part of it those profits take. Untick it and no loss is set against them
// (the claim is declined: the loss is carried forward). "Loss carried back to the previous period" is the part of
// the loss the company carries back against the profits of its previous accounting period; it needs the claim
// against the period's own profits and is at most the loss those profits leave and what the earlier profits can
// take (a larger figure is refused with a box naming the most that can be carried back). "Loss brought back from a later
// period" is the loss of a later period set against this period's profits. OK answers the figures keyed.
#pragma once

#include <string>

namespace Orba::Tax::Wrappers {

struct LossesModuleFigures {
    double lossOfPeriod = 0;            // shown: the trading loss of the CTAP
    double setAgainstTotalProfits = 0;  // shown: what the period's total profits take of it with the claim
    bool claimAgainstTotalProfits = true;
    double carriedBack = 0;
    double broughtBack = 0;
    // The previous accounting period ("01/01/2021 - 31/12/2021"); empty when the client has none to carry back to.
    std::string previousPeriod;
    // The most the profits of the periods before it can take of a loss carried back; below 0 when not known.
    double carryBackRoom = -1;
};

class LossesModuleEntry {
public:
    static constexpr int kDialogId = 47100;
    static constexpr long kLossOfPeriod = 47101, kClaim = 47102, kSetAgainstTotalProfits = 47103,
                          kCarriedBack = 47104, kPreviousPeriod = 47105, kBroughtBack = 47106;

    explicit LossesModuleEntry(LossesModuleFigures figures);
    // Shows the form; true when the person confirmed it (Figures then holds what was keyed).
    bool Run();
    const LossesModuleFigures& Figures() const { return figures_; }

private:
    LossesModuleFigures figures_;
};

}  // namespace Orba::Tax::Wrappers
