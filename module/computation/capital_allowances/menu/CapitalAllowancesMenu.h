#pragma once
// The capital allowances menu of the loaded period: the shared library's menu of options A to F, each running
// option 0 to 5 of RunCapitalAllowancesMenuOption; option C's caption is the module's, and option F is disabled for
// a period ending before the 2008 allowance changes.

#include "bustaxdialogs/MainCapitalAllowancesUI.h"

class CCapitalAllowancesMenuCTAX : public CMainCapitalAllowancesUI {
public:
    // Builds the menu for the loaded period and clears the new marks the fixed asset register left on its assets.
    CCapitalAllowancesMenuCTAX();
    ~CCapitalAllowancesMenuCTAX() override = default;

    void OptionA() override;
    void OptionB() override;
    void OptionC() override;
    void OptionD() override;
    void OptionE() override;
    void OptionF() override;
};

// Runs the menu until the person leaves it.
void RunCapitalAllowancesMenu();
