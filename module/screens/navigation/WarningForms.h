#pragma once
// The small forms the client warnings screen shows for a warning: the posting-date warning, whose tick dismisses
// it for the client's period, and the above-the-line tax credit upgrade warning, whose tick marks the CTAPs seen.

#include <cstdint>

#include "forms/forms.h"

inline constexpr int kPostingDateWarningDialog = 31043;
inline constexpr long kPostingDateWarningTick = 1116;

class CPostingDateWarningUI : public fp_FORM {
public:
    // Builds and opens the form for the client number and period id.
    CPostingDateWarningUI(std::uint32_t clientNo, std::uint32_t periodId);
    ~CPostingDateWarningUI() override;
    // Ticked: the period's computation options suppress the warning from now on. Always 0: the form closes.
    long form_exit() override;
    fp_TICK_FIELD& tick() { return tick_; }

private:
    fp_TICK_FIELD tick_;
    std::uint32_t client_no_;
    std::uint32_t period_id_;
};

// Shows the posting-date warning for the client number and period id and runs it until it is closed.
void ShowPostingDateWarning(std::uint32_t clientNo, std::uint32_t periodId);

inline constexpr int kAboveTheLineUpgradeWarningDialog = 31095;
inline constexpr long kAboveTheLineUpgradeWarningTick = 20056;

class AboveTheLineUpgradeWarningUI : public fp_FORM {
public:
    // Builds the form opened invisible and shows it; the caller processes it and reads the tick.
    AboveTheLineUpgradeWarningUI();
    ~AboveTheLineUpgradeWarningUI() override;
    fp_TICK_FIELD& tick() { return tick_; }

private:
    fp_TICK_FIELD tick_;
};
