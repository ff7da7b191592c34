#pragma once
// The arithmetic of the page of losses on non-trading intangible fixed assets.

#include <algorithm>

// Splits what is available between a first and a second part.
class LossFiguresHelper {
public:
    LossFiguresHelper(double first, double second, double available)
        : available_(available), first_(first), second_(second) {}
    double GetRemainingAfterFirst() const { return std::max(0.0, available_ - first_); }
    double GetFirstUsed() const { return std::min(available_, first_); }
    double GetRemainingAfterSecond() const { return std::max(0.0, available_ - second_); }
    double GetSecondUsed() const { return std::min(available_, second_); }

private:
    double available_;
    double first_;
    double second_;
};

// The loss brought forward used against the gains: none unless both are above 0; else the smaller, but not more
// than what the profits leave for it.
inline double UsedAgainstGains(double gains, double broughtForward, double availableAgainstGains) {
    if (!(gains > 0 && broughtForward > 0)) return 0.0;
    return std::min(std::min(gains, broughtForward), std::max(0.0, availableAgainstGains));
}

// The loss carried forward: what remains brought forward, plus what was incurred, less what was surrendered, used
// and surrendered of the loss brought forward; not below 0.
inline double NonTradingLossCarriedForward(double remaining, double incurred, double surrendered, double utilised,
                                           double broughtForwardSurrendered) {
    return std::max(0.0, remaining + incurred - surrendered - utilised - broughtForwardSurrendered);
}

// The most that may be utilised against other profits: what is left brought forward plus what was incurred, less
// what was surrendered; not below 0 and not more than the profit left for it.
inline double MaximumUtilisable(double remaining, double incurred, double surrendered, double profitLeft) {
    return std::min(std::max(0.0, remaining + incurred - surrendered), std::max(0.0, profitLeft));
}
