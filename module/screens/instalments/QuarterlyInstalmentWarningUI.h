#pragma once
// The warning that a CTAP's profits reach the quarterly-instalment threshold while no instalment payments are
// recorded for it, and the test that decides whether it is due.

#include <cstdint>

#include "forms/forms.h"

inline constexpr int kQuarterlyInstalmentWarningDialog = 51510;
inline constexpr long kQuarterlyInstalmentWarningTick = 20104;

class CQuarterlyInstalmentWarningUI : public fp_FORM {
public:
    // Builds the form (opened invisible) for the client number, period id and CTAP code; it is not shown.
    CQuarterlyInstalmentWarningUI(std::int32_t clientNo, std::int32_t periodId, std::int32_t ctapCode);
    ~CQuarterlyInstalmentWarningUI() override;

    // Ticked: stores the dismissal for the CTAP. Always 0.
    long form_exit() override;

    // Not dismissed for the CTAP, and the instalments are missing.
    bool IsQuarterlyInstalmentWarningNeeded();
    bool IsQuarterlyInstalmentWarningDismissed();
    // Practice-wide suppression of payment due dates, else the CTAP's own option.
    static bool IsPaymentDueDateSuppressed(std::int32_t clientNo, std::int32_t periodId, std::int32_t ctapCode);
    // Profits chargeable above 0, due dates not suppressed, profits not below the threshold, and no instalment
    // payment recorded under the CTAP's end.
    bool QuarterlyInstalmentsMissing();

    fp_TICK_FIELD& tick() { return tick_; }

private:
    fp_TICK_FIELD tick_;
    std::int32_t client_no_;
    std::int32_t period_id_;
    std::int32_t ctap_code_;
};
