/*
 * Runs three dialogs for losses: trading, loan relationship and property. The figures and limits
 * arrive already worked out; a form loads them into its fields, and its form_exit checks what was
 * keyed, giving 0 to accept or, after a message, the id of the field at fault. Run opens the form
 * and copies the keyed values into its own figures_ only if process() succeeds, so a dialog that
 * is not confirmed leaves them as they were. Amounts are compared in whole pence.
 */
#include "bustaxdialogs/LossesModuleEntry.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "forms/forms.h"
#include "winctl/boxes.h"

namespace Orba::Tax::Wrappers {
namespace {

using E = LossesModuleEntry;
constexpr const char* kTitle = "Trading Losses";

// The control ids must match those the fields of Form are built with, as the id joins a caption to
// its field. The previous period is a Static control, filled with set_control_text and not by a
// field.
const fp_DIALOG_REGISTRATION kDialog{{E::kDialogId,
                                      kTitle,
                                      {{E::kLossOfPeriod, "Trading loss of the period"},
                                       {E::kClaim, "Claim the loss against the total profits of the period"},
                                       {E::kSetAgainstTotalProfits, "Loss set against total profits"},
                                       {E::kPreviousPeriod, "Previous accounting period", fp_CONTROL_KIND::Static},
                                       {E::kCarriedBack, "Loss carried back to the previous period"},
                                       {E::kBroughtBack, "Loss brought back from a later period"},
                                       {E::kBroughtForwardAvailable,
                                        "Losses brought forward from 1 April 2017 available"},
                                       {E::kBroughtForwardClaimed,
                                        "Losses brought forward claimed against total profits"},
                                       {E::kUsedEntered,
                                        "Amend the brought forward losses utilised against trading profits"},
                                       {E::kUsedPre, "Brought forward losses utilised arising before 1 April 2017"},
                                       {E::kUsedPost, "Brought forward losses utilised arising from 1 April 2017"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// Brings an amount to whole pence before a comparison, so binary noise cannot refuse a figure that
// equals its limit: 0.1 + 0.2 is a shade over 0.3 as a double, yet both give 30. Halves round away
// from zero.
long Cents(double v) { return std::lround(v * 100.0); }

std::string Money(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Shows worked figures read-only beside the keyed ones. Limits are read from figures_, keyed
// values from the fields.
class Form : public fp_FORM {
public:
    explicit Form(const LossesModuleFigures& f) : fp_FORM(E::kDialogId), figures_(f) {
        loss.set(f.lossOfPeriod);
        loss.set_flag_display_only();
        // With no claim nothing is set against total profits, so the field shows zero even where
        // figures_ holds an amount; field_exit keeps to the same rule.
        setAgainst.set(f.claimAgainstTotalProfits ? f.setAgainstTotalProfits : 0.0);
        setAgainst.set_flag_display_only();
        claim.set(f.claimAgainstTotalProfits);
        carriedBack.set(f.carriedBack);
        carriedBack.set_flag_no_negatives();
        broughtBack.set(f.broughtBack);
        broughtBack.set_flag_no_negatives();
        set_control_text(E::kPreviousPeriod, f.previousPeriod.empty() ? "none" : f.previousPeriod);
        // With no earlier period there is nowhere to carry the loss, so the amount can be seen but
        // not keyed.
        if (f.previousPeriod.empty()) carriedBack.set_flag_display_only();
        bfAvailable.set(f.broughtForwardAvailable);
        bfAvailable.set_flag_display_only();
        bfClaimed.set(f.broughtForwardClaimed);
        bfClaimed.set_flag_no_negatives();
        usedEntered.set(f.usedEntered);
        // The entered figures count only while the tick is on; otherwise the calculated ones are
        // shown, whatever usedPre and usedPost hold.
        usedPre.set(f.usedEntered ? f.usedPre : f.calculatedPre);
        usedPre.set_flag_no_negatives();
        usedPost.set(f.usedEntered ? f.usedPost : f.calculatedPost);
        usedPost.set_flag_no_negatives();
        usedPre.set_flag_display_only(!f.usedEntered);
        usedPost.set_flag_display_only(!f.usedEntered);
        // usedShown hides all three fields together; UsedExit and Run test the same flag, so
        // hidden fields are neither checked there nor copied back.
        usedEntered.show(f.usedShown);
        usedPre.show(f.usedShown);
        usedPost.show(f.usedShown);
    }
    // Keeps dependent fields in step with the two ticks. It returns 0 throughout, since the limits
    // need several fields at once and are left to form_exit.
    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field == E::kClaim) setAgainst.set(claim.get() ? figures_.setAgainstTotalProfits : 0.0);
        if (field == E::kUsedEntered) {
            // Entered figures start from the calculated ones; untick it and the calculated ones are back.
            const bool entered = usedEntered.get();
            if (!entered) {
                usedPre.set(figures_.calculatedPre);
                usedPost.set(figures_.calculatedPost);
            }
            usedPre.set_flag_display_only(!entered);
            usedPost.set_flag_display_only(!entered);
        }
        return 0;
    }
    // The brought forward losses utilised as entered: each part within its losses, both within the profits.
    long UsedExit() {
        if (!figures_.usedShown || !usedEntered.get()) return 0;
        const struct {
            double keyed, most;
            long field;
            const char* what;
        } parts[] = {{usedPre.get(), figures_.broughtForwardPre, E::kUsedPre, "arising before 1 April 2017"},
                     {usedPost.get(), figures_.broughtForwardPost, E::kUsedPost, "arising from 1 April 2017"}};
        for (const auto& p : parts) {
            if (Cents(p.keyed) <= Cents(p.most)) continue;
            const std::string text = std::string("The brought forward losses utilised ") + p.what + " (" +
                                     Money(p.keyed) + ") are more than the losses " + p.what +
                                     " brought forward: at most " + Money(p.most) + ".";
            wp_messagebox(kTitle, text.c_str());
            return p.field;
        }
        // Both parts can pass alone and fail together: 300 of 400 and 250 of 600 come to 550, too
        // much for trading profits of 500.
        const double both = usedPre.get() + usedPost.get();
        if (Cents(both) > Cents(figures_.tradingProfits)) {
            const std::string text = "The brought forward losses utilised (" + Money(both) +
                                     ") are more than the trading profits: at most " +
                                     Money(figures_.tradingProfits) + ".";
            wp_messagebox(kTitle, text.c_str());
            return E::kUsedPost;
        }
        // A negative restrictionMost stands for no restriction. Without the first test, -1 would
        // be taken for a limit and even a sum of zero refused.
        if (figures_.restrictionMost < 0 || Cents(both) <= Cents(figures_.restrictionMost)) return 0;
        const std::string text = "The brought forward losses utilised (" + Money(both) +
                                 ") are more than the deductions allowance (" + Money(figures_.deductionsAllowance) +
                                 ") and half the profits above it let losses brought forward take (CTA 2010 "
                                 "s.269ZB): at most " +
                                 Money(figures_.restrictionMost) + ".";
        wp_messagebox(kTitle, text.c_str());
        return E::kUsedPost;
    }
    // The loss brought back from a later period: relieved only against the profits of the period that its own loss
    // leaves, CTA 2010 s.37(3)(b) and (8); a loss-making period has none to take it.
    long BroughtBackExit() {
        const double back = broughtBack.get();
        // Zero, or a negative room that stands for no limit, skips the cap but still needs the
        // later period's check: zero can be refused there when broughtBackLeast is above it.
        if (Cents(back) == 0 || figures_.broughtBackRoom < 0) return LaterPeriodExit(back);
        // The computation sets a loss brought back against the total profits with the claim of the period's own
        // loss against them; declined, it would be carried nowhere.
        if (!claim.get()) {
            const std::string text = "The loss brought back from a later period (" + Money(back) +
                                     ") is set against this period's total profits only with the claim of its own "
                                     "loss against them: tick \"Claim the loss against the total profits of the "
                                     "period\", or bring nothing back.";
            wp_messagebox(kTitle, text.c_str());
            return E::kBroughtBack;
        }
        const double room = figures_.broughtBackRoom;
        // The period's own loss takes room before the loss brought back, but no more than there
        // is: a loss of 1500 against room of 1000 counts as 1000, which leaves nothing.
        const double own = figures_.lossOfPeriod < room ? figures_.lossOfPeriod : room;
        const double group = figures_.broughtBackGroupRelief > 0 ? figures_.broughtBackGroupRelief : 0.0;
        const double ringFence = figures_.broughtBackRingFence > 0 ? figures_.broughtBackRingFence : 0.0;
        // What is left after own loss, group relief and ring fence profits, never below zero. Room
        // 1000, own loss 300, group relief 200 and ring fence 100 leave 400, so 400.00 passes and
        // 400.01 is refused.
        const double most = room - own - group - ringFence > 0 ? room - own - group - ringFence : 0.0;
        if (Cents(back) <= Cents(most)) return LaterPeriodExit(back);
        const std::string text =
            "The loss brought back from a later period (" + Money(back) +
            ") is more than the profits of this period left to take it: at most " + Money(most) +
            " can be brought back. A loss brought back is set only against the period's total profits (" + Money(room) +
            ") after its own loss (" + Money(own) + ")" +
            (Cents(group) > 0 ? " and its group relief (" + Money(group) + ")" : std::string()) +
            (Cents(ringFence) > 0 ? ", and not against its ring fence profits (" + Money(ringFence) + ")"
                                  : std::string()) +
            ".";
        wp_messagebox(kTitle, text.c_str());
        return E::kBroughtBack;
    }
    // The loss brought back where the later period that carries it back is held beside this one: what that period
    // carries back, within what its loss can give and as it shares the loss out.
    long LaterPeriodExit(double back) {
        const LossesModuleFigures& f = figures_;
        // An empty broughtBackFrom or a negative broughtBackMost means there is no range to test.
        if (f.broughtBackFrom.empty() || f.broughtBackMost < 0) return 0;
        if (Cents(back) >= Cents(f.broughtBackLeast) && Cents(back) <= Cents(f.broughtBackMost)) return 0;
        // The first wording applies when the amount is over the most and the loss itself sets that
        // most. Too little, or too much for another reason, has to be put right in the later
        // period's own dialog, so the second wording sends the user there.
        const std::string text =
            Cents(back) > Cents(f.broughtBackMost) && f.broughtBackMostOfLoss
                ? "The loss brought back from a later period (" + Money(back) + ") is more than the loss of " +
                      f.broughtBackFrom + " can give this period: at most " + Money(f.broughtBackMost) +
                      " can be brought back."
                : "The loss brought back from a later period (" + Money(back) + ") is carried back by " +
                      f.broughtBackFrom + ": key it on Edit > Losses of " + f.broughtBackFrom +
                      ", where the loss is shared out over the CTAPs it reaches, the latest first.";
        wp_messagebox(kTitle, text.c_str());
        return E::kBroughtBack;
    }
    // The brought forward losses used are checked before the claim, because the most that can be
    // claimed may depend on them. Then come the loss brought back and the loss carried back; the
    // first refusal ends the checks.
    long form_exit() override {
        if (const long refused = UsedExit(); refused != 0) return refused;
        const double claimed = bfClaimed.get();
        // The most is worked from the losses brought forward the trade's profits take as keyed on this form.
        const double most = figures_.usedShown && figures_.broughtForwardClaimMostWith
                                ? figures_.broughtForwardClaimMostWith(usedEntered.get(), usedPre.get(), usedPost.get())
                                : figures_.broughtForwardClaimMost;
        if (Cents(claimed) > Cents(most)) {
            const std::string text = "The losses brought forward claimed against total profits (" + Money(claimed) +
                                     ") are more than the losses of periods from 1 April 2017 brought forward, the "
                                     "profits and the deductions allowance allow: at most " +
                                     Money(most) + " can be claimed.";
            wp_messagebox(kTitle, text.c_str());
            return E::kBroughtForwardClaimed;
        }
        if (const long refused = BroughtBackExit(); refused != 0) return refused;
        const double back = carriedBack.get();
        // Nothing carried back needs no claim and meets no limit, so the remaining checks are
        // passed over.
        if (Cents(back) == 0) return 0;
        if (!claim.get()) {
            wp_messagebox(kTitle,
                          "A loss can be carried back only when it is also claimed against the total profits of the "
                          "period.");
            return E::kCarriedBack;
        }
        const double surrendered = figures_.surrendered > 0 ? figures_.surrendered : 0.0;
        // The loss goes against the period's own profits and to group relief, and the rest can be
        // carried back: 1000 less 600 less 100 leaves 300. The claim tick is known to be on here,
        // so the stored setAgainstTotalProfits is the amount in force.
        const double left = figures_.lossOfPeriod - figures_.setAgainstTotalProfits - surrendered;
        if (Cents(back) > Cents(left)) {
            const std::string text = "The loss carried back (" + Money(back) +
                                     (Cents(surrendered) > 0
                                          ? ") is more than the loss the period's total profits and its surrender "
                                            "as group relief (" + Money(surrendered) + ") leave ("
                                          : ") is more than the loss the period's total profits leave (") +
                                     Money(left > 0 ? left : 0.0) + ").";
            wp_messagebox(kTitle, text.c_str());
            return E::kCarriedBack;
        }
        // A negative carryBackRoom means no limit from the earlier periods. Otherwise both limits
        // bind: with 300 left and room for 200, a figure of 250 passes the test above and is
        // refused here.
        if (figures_.carryBackRoom >= 0 && Cents(back) > Cents(figures_.carryBackRoom)) {
            const double most = figures_.carryBackRoom < left ? figures_.carryBackRoom : (left > 0 ? left : 0.0);
            const std::string text = "The loss carried back (" + Money(back) +
                                     ") is more than the profits of the earlier periods can take: at most " +
                                     Money(most) + " can be carried back." +
                                     (Cents(figures_.carryBackRingFence) > 0
                                          ? " Their ring fence profits (" + Money(figures_.carryBackRingFence) +
                                                ") take no loss of a trade outside the ring fence."
                                          : std::string());
            wp_messagebox(kTitle, text.c_str());
            return E::kCarriedBack;
        }
        return 0;
    }

    // A copy taken when the form is built; the form changes nothing in it, and Run collects the
    // results from the fields.
    LossesModuleFigures figures_;
    fp_MONEY_FIELD loss{E::kLossOfPeriod, 14, 2};
    fp_TICK_FIELD claim{E::kClaim};
    fp_MONEY_FIELD setAgainst{E::kSetAgainstTotalProfits, 14, 2};
    fp_MONEY_FIELD carriedBack{E::kCarriedBack, 14, 2};
    fp_MONEY_FIELD broughtBack{E::kBroughtBack, 14, 2};
    fp_MONEY_FIELD bfAvailable{E::kBroughtForwardAvailable, 14, 2};
    fp_MONEY_FIELD bfClaimed{E::kBroughtForwardClaimed, 14, 2};
    fp_TICK_FIELD usedEntered{E::kUsedEntered};
    fp_MONEY_FIELD usedPre{E::kUsedPre, 14, 2};
    fp_MONEY_FIELD usedPost{E::kUsedPost, 14, 2};
};

// ---- Loan relationship losses (mode 1) ----

using LR = LoanRelationshipLossesEntry;
constexpr const char* kLoanTitle = "Loan Relationship Losses";

const fp_DIALOG_REGISTRATION kLoanDialog{
    {LR::kDialogId,
     kLoanTitle,
     {{LR::kBroughtForward, "Deficits brought forward"},
      {LR::kUsedAgainstNonTrading, "Set against non-trading profits"},
      {LR::kAvailable, "Deficits brought forward from 1 April 2017 available"},
      {LR::kClaimed, "Deficits brought forward claimed against total profits"},
      {LR::kDeficitOfPeriod, "Non-trading deficit of the period"},
      {LR::kPreviousPeriod, "Previous accounting period", fp_CONTROL_KIND::Static},
      {LR::kCarriedBack, "Deficit carried back to the previous period"},
      {1, "OK"},
      {2, "Cancel"}}}};

// Follows the same plan as Form with fewer checks: no limit here depends on another keyed field,
// so both are taken ready worked from figures_.
class LoanForm : public fp_FORM {
public:
    explicit LoanForm(const LoanRelationshipLossesFigures& f) : fp_FORM(LR::kDialogId), figures_(f) {
        broughtForward.set(f.broughtForward);
        broughtForward.set_flag_display_only();
        usedAgainstNonTrading.set(f.usedAgainstNonTrading);
        usedAgainstNonTrading.set_flag_display_only();
        available.set(f.available);
        available.set_flag_display_only();
        claimed.set(f.claimed);
        claimed.set_flag_no_negatives();
        deficit.set(f.deficitOfPeriod);
        deficit.set_flag_display_only();
        set_control_text(LR::kPreviousPeriod, f.previousPeriod.empty() ? "none" : f.previousPeriod);
        carriedBack.set(f.carriedBack);
        carriedBack.set_flag_no_negatives();
        // Unlike the trading form, an amount already carried back stays open to keying with no
        // previous period, so it can be changed or cleared.
        if (f.previousPeriod.empty() && Cents(f.carriedBack) == 0) carriedBack.set_flag_display_only();
    }
    // The deficit carried back: within what the deficit leaves and what the earlier loan relationship profits take.
    long CarriedBackExit() {
        const double back = carriedBack.get();
        if (Cents(back) <= Cents(figures_.carryBackMost)) return 0;
        const double left = figures_.deficitLeft > 0 ? figures_.deficitLeft : 0.0;
        // With 800 of the deficit left and a most of 500, the earlier profits are the tighter
        // limit and are named; with 500 left and a most of 500, the deficit itself is.
        const std::string why = Cents(figures_.carryBackMost) < Cents(left)
                                    ? "the profits from loan relationships of the 12 months before the period leave"
                                    : "the deficit leaves once surrendered and set against the period's profits";
        const std::string text = "The deficit carried back (" + Money(back) + ") is more than " + why +
                                 ": at most " + Money(figures_.carryBackMost) + " can be carried back.";
        wp_messagebox(kLoanTitle, text.c_str());
        return LR::kCarriedBack;
    }
    long form_exit() override {
        if (const long refused = CarriedBackExit(); refused != 0) return refused;
        if (Cents(claimed.get()) <= Cents(figures_.claimMost)) return 0;
        const std::string text = "The deficits brought forward claimed against total profits (" + Money(claimed.get()) +
                                 ") are more than the deficits of periods from 1 April 2017 brought forward, the "
                                 "profits and the deductions allowance allow: at most " +
                                 Money(figures_.claimMost) + " can be claimed.";
        wp_messagebox(kLoanTitle, text.c_str());
        return LR::kClaimed;
    }

    LoanRelationshipLossesFigures figures_;
    fp_MONEY_FIELD broughtForward{LR::kBroughtForward, 14, 2};
    fp_MONEY_FIELD usedAgainstNonTrading{LR::kUsedAgainstNonTrading, 14, 2};
    fp_MONEY_FIELD available{LR::kAvailable, 14, 2};
    fp_MONEY_FIELD claimed{LR::kClaimed, 14, 2};
    fp_MONEY_FIELD deficit{LR::kDeficitOfPeriod, 14, 2};
    fp_MONEY_FIELD carriedBack{LR::kCarriedBack, 14, 2};
};

// ---- Property losses (modes 2 and 3) ----

using PL = PropertyLossesEntry;
constexpr const char* kPropertyTitle = "Property Losses";

const fp_DIALOG_REGISTRATION kPropertyDialog{
    {PL::kDialogId,
     kPropertyTitle,
     {{PL::kBroughtForward, "Property losses brought forward"},
      {PL::kBroughtForwardPost, "Of which arose from 1 April 2017"},
      {PL::kUtilisationKept, "Losses utilised as keyed on Deductions and Reliefs"},
      {PL::kUtilised, "Losses utilised"},
      {1, "OK"},
      {2, "Cancel"}}}};

// Keeps no copy of the figures, since its one check compares two fields with each other.
class PropertyForm : public fp_FORM {
public:
    explicit PropertyForm(const PropertyLossesFigures& f) : fp_FORM(PL::kDialogId) {
        broughtForward.set(f.broughtForward);
        broughtForward.set_flag_no_negatives();
        broughtForwardPost.set(f.broughtForwardPost);
        broughtForwardPost.set_flag_no_negatives();
        // Without broughtForwardKeyed the two amounts are locked; Run still copies them back from
        // the fields.
        if (!f.broughtForwardKeyed) {
            broughtForward.set_flag_display_only();
            broughtForwardPost.set_flag_display_only();
        }
        if (!f.splitShown) broughtForwardPost.show(false);
        kept.set(f.utilisationKept);
        utilised.set(f.utilised);
        utilised.set_flag_display_only();
    }
    // The later losses are a part of the whole, so they may equal it but not pass it: 1000 of 1000
    // is accepted, 1200 of 1000 refused.
    long form_exit() override {
        if (Cents(broughtForwardPost.get()) <= Cents(broughtForward.get())) return 0;
        const std::string text = "The losses that arose from 1 April 2017 (" + Money(broughtForwardPost.get()) +
                                 ") are more than the losses brought forward (" + Money(broughtForward.get()) + ").";
        wp_messagebox(kPropertyTitle, text.c_str());
        return PL::kBroughtForwardPost;
    }

    fp_MONEY_FIELD broughtForward{PL::kBroughtForward, 14, 2};
    fp_MONEY_FIELD broughtForwardPost{PL::kBroughtForwardPost, 14, 2};
    fp_TICK_FIELD kept{PL::kUtilisationKept};
    fp_MONEY_FIELD utilised{PL::kUtilised, 14, 2};
};

}  // namespace

LossesModuleEntry::LossesModuleEntry(LossesModuleFigures figures) : figures_(std::move(figures)) {}

// Leaves the result in figures_, where the limits and worked figures stay as given.
// setAgainstTotalProfits is not copied back: it keeps its amount even if the claim tick was taken
// off, so it has to be read together with claimAgainstTotalProfits.
bool LossesModuleEntry::Run() {
    Form form(figures_);
    if (!form.process()) return false;
    figures_.claimAgainstTotalProfits = form.claim.get();
    figures_.carriedBack = form.carriedBack.get();
    figures_.broughtBack = form.broughtBack.get();
    figures_.broughtForwardClaimed = form.bfClaimed.get();
    // Where the fields were hidden, the used figures stay as they came and are not replaced by the
    // calculated ones the form may have loaded.
    if (figures_.usedShown) {
        figures_.usedEntered = form.usedEntered.get();
        figures_.usedPre = form.usedPre.get();
        figures_.usedPost = form.usedPost.get();
    }
    return true;
}

LoanRelationshipLossesEntry::LoanRelationshipLossesEntry(LoanRelationshipLossesFigures figures)
    : figures_(std::move(figures)) {}

// Brings back the two amounts that are checked on the form; the others are display only and stay
// as given.
bool LoanRelationshipLossesEntry::Run() {
    LoanForm form(figures_);
    if (!form.process()) return false;
    figures_.claimed = form.claimed.get();
    figures_.carriedBack = form.carriedBack.get();
    return true;
}

PropertyLossesEntry::PropertyLossesEntry(PropertyLossesFigures figures) : figures_(std::move(figures)) {}

// Copies back the two brought forward amounts and the tick. utilised is display only and keeps its
// old value, even where the tick has changed.
bool PropertyLossesEntry::Run() {
    PropertyForm form(figures_);
    if (!form.process()) return false;
    figures_.broughtForward = form.broughtForward.get();
    figures_.broughtForwardPost = form.broughtForwardPost.get();
    figures_.utilisationKept = form.kept.get();
    return true;
}

}  // namespace Orba::Tax::Wrappers
