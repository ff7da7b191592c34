#pragma once
// The small forms the client warnings screen shows for a warning: the posting-date warning, whose tick dismisses
// it for the client's period, the above-the-line tax credit upgrade warning, whose tick marks the CTAPs seen, the
// loss-restriction warning of a CTAP and the fixed asset register's foreign-currency warning.

#include <cstdint>

#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"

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

inline constexpr int kLossRestrictionWarningDialog = 50559;
inline constexpr long kLossRestrictionWarningTick = 50561;
inline constexpr long kLossRestrictionWarningCTAP = 50560;
// The CTAP's deductions allowance and the most its losses brought forward may take (the relevant maximum).
inline constexpr long kLossRestrictionWarningFigures = 50562;

// "Loss restriction": the company's profits are above the deductions allowance, so losses brought forward are
// restricted in the CTAP. Ticked and closed with OK, the warning is not shown again for the CTAP.
class LossesDeductionAllowanceWarningUI : public fp_FORM {
public:
    // Builds the form, opened invisible, naming the CTAP of `ctapCode` (6, 7, 13 or 14).
    LossesDeductionAllowanceWarningUI(G_CURRENCY* client, std::int32_t ctapCode);
    ~LossesDeductionAllowanceWarningUI() override;
    // Shows the form when the CTAP has losses brought forward, qualifies for the allocation of the relief and the
    // warning is not suppressed; ends quietly when the figures cannot be worked out.
    void Run();
    fp_TICK_FIELD& tick() { return tick_; }

private:
    fp_TICK_FIELD tick_;
    fp_STRING_FIELD ctap_text_;
    fp_STRING_FIELD figures_text_;
    G_CURRENCY* client_;
    std::int32_t ctap_code_;
};

// The loss-restriction warning for each trading CTAP of the client's period, in CTAP order.
void RunLossesDeductionAllowanceWarnings();
// Whether CTAP `ctapCode` of the loaded period has losses brought forward and qualifies for the allocation of the
// relief, suppressed or not. False when the figures cannot be worked out.
bool LossRestrictionApplies(G_CURRENCY* client, std::int32_t ctapCode);
// The basic computation cannot show the restriction: a message says so, and the report goes on.
void ShowBasicComputationLossRestrictionMessage();

inline constexpr int kCFARWarningDialog = 31069;
inline constexpr long kCFARWarningTick = 50042;

// "Warning-Fixed Asset Register": the register's values of a client posting in a foreign currency are sterling.
// The tick is stored in the computation options of the client's period as soon as it is left, and again as the
// form is left.
class CFARWarningUI : public fp_FORM {
public:
    CFARWarningUI(std::uint32_t clientNo, std::uint32_t periodId);
    ~CFARWarningUI() override;
    long field_exit(long field, unsigned long* key, int exit_code, bool& flag) override;
    long form_exit() override;
    fp_TICK_FIELD& tick() { return tick_; }

private:
    void StoreTick();
    fp_TICK_FIELD tick_;
    std::uint32_t client_no_;
    std::uint32_t period_id_;
};

// Shows the foreign-currency warning of the fixed asset register: true when the person answers Yes.
bool RunCFARWarningUI(std::uint32_t clientNo, std::uint32_t periodId);
