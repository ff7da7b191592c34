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

const fp_DIALOG_REGISTRATION kDialog{{E::kDialogId,
                                      kTitle,
                                      {{E::kLossOfPeriod, "Trading loss of the period"},
                                       {E::kClaim, "Claim the loss against the total profits of the period"},
                                       {E::kSetAgainstTotalProfits, "Loss set against total profits"},
                                       {E::kPreviousPeriod, "Previous accounting period", fp_CONTROL_KIND::Static},
                                       {E::kCarriedBack, "Loss carried back to the previous period"},
                                       {E::kBroughtBack, "Loss brought back from a later period"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

long Cents(double v) { return std::lround(v * 100.0); }

std::string Money(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

class Form : public fp_FORM {
public:
    explicit Form(const LossesModuleFigures& f) : fp_FORM(E::kDialogId), figures_(f) {
        loss.set(f.lossOfPeriod);
        loss.set_flag_display_only();
        setAgainst.set(f.claimAgainstTotalProfits ? f.setAgainstTotalProfits : 0.0);
        setAgainst.set_flag_display_only();
        claim.set(f.claimAgainstTotalProfits);
        carriedBack.set(f.carriedBack);
        carriedBack.set_flag_no_negatives();
        broughtBack.set(f.broughtBack);
        broughtBack.set_flag_no_negatives();
        set_control_text(E::kPreviousPeriod, f.previousPeriod.empty() ? "none" : f.previousPeriod);
        if (f.previousPeriod.empty()) carriedBack.set_flag_display_only();
    }
    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field == E::kClaim) setAgainst.set(claim.get() ? figures_.setAgainstTotalProfits : 0.0);
        return 0;
    }
    long form_exit() override {
        const double back = carriedBack.get();
        if (Cents(back) == 0) return 0;
        if (!claim.get()) {
            wp_messagebox(kTitle,
                          "A loss can be carried back only when it is also claimed against the total profits of the "
                          "period.");
            return E::kCarriedBack;
        }
        const double left = figures_.lossOfPeriod - figures_.setAgainstTotalProfits;
        if (Cents(back) > Cents(left)) {
            const std::string text = "The loss carried back (" + Money(back) +
                                     ") is more than the loss the period's total profits leave (" +
                                     Money(left > 0 ? left : 0.0) + ").";
            wp_messagebox(kTitle, text.c_str());
            return E::kCarriedBack;
        }
        if (figures_.carryBackRoom >= 0 && Cents(back) > Cents(figures_.carryBackRoom)) {
            const double most = figures_.carryBackRoom < left ? figures_.carryBackRoom : (left > 0 ? left : 0.0);
            const std::string text = "The loss carried back (" + Money(back) +
                                     ") is more than the profits of the earlier periods can take: at most " +
                                     Money(most) + " can be carried back.";
            wp_messagebox(kTitle, text.c_str());
            return E::kCarriedBack;
        }
        return 0;
    }

    LossesModuleFigures figures_;
    fp_MONEY_FIELD loss{E::kLossOfPeriod, 14, 2};
    fp_TICK_FIELD claim{E::kClaim};
    fp_MONEY_FIELD setAgainst{E::kSetAgainstTotalProfits, 14, 2};
    fp_MONEY_FIELD carriedBack{E::kCarriedBack, 14, 2};
    fp_MONEY_FIELD broughtBack{E::kBroughtBack, 14, 2};
};

}  // namespace

LossesModuleEntry::LossesModuleEntry(LossesModuleFigures figures) : figures_(std::move(figures)) {}

bool LossesModuleEntry::Run() {
    Form form(figures_);
    if (!form.process()) return false;
    figures_.claimAgainstTotalProfits = form.claim.get();
    figures_.carriedBack = form.carriedBack.get();
    figures_.broughtBack = form.broughtBack.get();
    return true;
}

}  // namespace Orba::Tax::Wrappers
