#pragma once
// The "Losses, Deficits and Excess Amounts" screen (page 17): one CTAP's losses arising and the amounts available
// for surrender as group relief, worked out by the page's reader; the capital losses, the non-trading losses on
// intangible fixed assets, the interest distributions of the earlier edition and the three Northern Ireland
// group-relief amounts of the third edition are keyed here. The capital losses are only shown when the CTAP's gains are the capital-assets
// module's (it works them out).

#include <cstdint>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kLossesDialog = 11100;
inline constexpr long kLossesCTAPPicker = 11257;
// Amounts arising (display only).
inline constexpr long kLossesTradingArising = 11121;          // 780 / 122
inline constexpr long kLossesPropertyArising = 11118;         // 805 / 127
inline constexpr long kLossesOverseasTradingArising = 11167;  // 790 / 124
inline constexpr long kLossesNonTradeDeficitsArising = 11168; // 795 / 125
inline constexpr long kLossesOverseasPropertyArising = 11169; // 815 / 129
inline constexpr long kLossesOtherArising = 11170;            // 820 / 130
inline constexpr long kLossesManagementArising = 11175;       // 850 / 136
// Amounts available for surrender (display only).
inline constexpr long kLossesTradingAvailable = 11164;         // 785 / 123
inline constexpr long kLossesNonTradeDeficitsAvailable = 11212; // 800 / 126
inline constexpr long kLossesPropertyAvailable = 11177;        // 810 / 128
inline constexpr long kLossesIntangiblesAvailable = 11254;     // 835 / 133
inline constexpr long kLossesManagementAvailable = 11174;      // 855 / 137
inline constexpr long kLossesNonTradeCapitalAllowances = 11172; // 840 / 134
inline constexpr long kLossesQualifyingDonations = 11173;      // 845 / 135
// Keyed.
inline constexpr long kLossesCapital = 11115;                  // 825 / 131
inline constexpr long kLossesIntangiblesArising = 11250;       // 830 / 132
inline constexpr long kLossesInterestDistributions = 11176;    // 138
inline constexpr long kLossesNIAgainstRestOfUK = 1089;         // 856
inline constexpr long kLossesNIAgainstNI = 1091;               // 857
inline constexpr long kLossesRestOfUKAgainstNI = 1094;         // 858
// Buttons.
inline constexpr long kLossesEditTrading = 11213;
inline constexpr long kLossesOverseasTrading = 11217;
inline constexpr long kLossesEditDeficits = 11218;
inline constexpr long kLossesEditProperty = 11163;
inline constexpr long kLossesOverseasProperty = 11162;
inline constexpr long kLossesOtherLosses = 11215;
inline constexpr long kLossesIntangibleLosses = 11253;
inline constexpr long kLossesManagementExpenses = 11219;
inline constexpr long kLossesScheduleDIII = 11214;
inline constexpr long kLossesExcessCharges = 11216;

// The four option lists of the page.
enum class LossesOptionList { TradingLosses, LoanRelationships, PropertyExpenses, OtherLosses };

// What the screen opens that belongs to the module's shell: the option lists ("Edit Menu"), the Schedule DV page
// and the non-trading intangible fixed assets dialog (answering 1 when it saved). The shell registers them; an
// entry left empty says on the status line that the function is not available.
struct LossesScreenLinks {
    void (*option_list)(LossesOptionList list, bool refill) = nullptr;
    void (*schedule_dv)(std::int32_t code) = nullptr;
    int (*intangibles_dialog)(std::int32_t code) = nullptr;
};
void SetLossesScreenLinks(const LossesScreenLinks& links);

// Runs the screen for a CTAP from a start field (0: the first). On OK the page is saved (the CTAP is recomputed and
// record 71 stored) and true is answered; Cancel stores nothing. False too when the CTAP has no return record or
// the page could not be stored (said on the screen). g_LastPageCTAPCode is left at the CTAP shown.
bool EditLosses(CTAPNo ctap, long startField);

// Fills the open screen for a CTAP code: mode 0 on opening or changing CTAP (every field), 1 back from another
// screen (the keyed capital losses, interest distributions and intangible losses stay as keyed), 2 back from the
// intangible fixed assets dialog (only the intangible losses of the keyed figures). Nothing when it is not open.
void FillLossesPage(std::int32_t code, int mode);
// True while the screen is open.
bool LossesPageIsOpen();
