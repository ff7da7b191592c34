#pragma once
// The CTSA Autopilot: leads through the return's pages in a fixed order for the CTAP of the navigation panel's
// picker, then offers the supplementary pages on its continue screen.

#include <array>
#include <cstdint>
#include <vector>

#include "forms/forms.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "windows/windows.h"

inline constexpr int kContinueAutoPilotDialog = 31044;
inline constexpr long kAutopilotRadioClose = 1165;
inline constexpr long kAutopilotRadioAll = 1166;
inline constexpr long kAutopilotRadioSelected = 1167;
inline constexpr const char* kAutopilotQuitText = "Are you sure you want to quit the CTSA Autopilot";

// The page ids the Autopilot walks, in order (19 is the continue screen).
extern const std::vector<std::int32_t> g_AutopilotSections;

// The continue screen shown after the main return's pages. Its result: 0 cancelled, 1 go on through every
// supplementary page, 2 end the Autopilot (closed, or the selected pages have been shown).
class CContinueAutoPilotUI : public fp_FORM {
public:
    CContinueAutoPilotUI(HWND parent, CTAPNo ctap);
    // Runs the screen; answers the result.
    std::uint32_t Run();

    long field_pushed(long field, bool& flag) override;
    long form_exit() override;

    static constexpr std::array<long, 12> kTickIds{11211, 1122, 1123, 1125, 1126, 1127,
                                                   1128,  1129, 1130, 1131, 1132, 1133};

private:
    // Opens the ticked pages in tick order; false when the person chose to quit on the way.
    void RunSelectedPages();
    void EnableTicks(bool firstTen, bool lastTwo);

    fp_TICK_FIELD ticks_[12] = {fp_TICK_FIELD(kTickIds[0]),  fp_TICK_FIELD(kTickIds[1]),  fp_TICK_FIELD(kTickIds[2]),
                                fp_TICK_FIELD(kTickIds[3]),  fp_TICK_FIELD(kTickIds[4]),  fp_TICK_FIELD(kTickIds[5]),
                                fp_TICK_FIELD(kTickIds[6]),  fp_TICK_FIELD(kTickIds[7]),  fp_TICK_FIELD(kTickIds[8]),
                                fp_TICK_FIELD(kTickIds[9]),  fp_TICK_FIELD(kTickIds[10]), fp_TICK_FIELD(kTickIds[11])};
    fp_RADIO_GROUP choice_;
    fp_RADIO_FIELD close_{kAutopilotRadioClose, 1, choice_};
    fp_RADIO_FIELD all_{kAutopilotRadioAll, 2, choice_};
    fp_RADIO_FIELD selected_{kAutopilotRadioSelected, 3, choice_};
    fpw_DATE_VALUE ctap_start_{};
    CTAPNo ctap_;
    std::uint32_t result_ = 0;
    HWND parent_;
};

// Page 19 of the dispatcher: the continue screen's result (0, 1 or 2).
std::uint32_t RunContinueAutoPilotUI(HWND parent, CTAPNo ctap);

// True when the person answers Yes to the quit question.
bool ConfirmQuitAutopilot(HWND parent);
