// The shared business-tax toolbar (`devuToolbar`) as the module uses it: the toolbar record (`TBCTRL`, the client,
// chart, posting entry and tax year shown, reached through GetToolBar()), the toolbar's window and behaviour: its
// buttons, the drop-down buttons with their remembered choice, enabling, and the notices the module sends it when
// the client changes.
//
// Buttons 20 to 23 are drop-down buttons with two choices each (CT600 or SA700): 20 Draft Return (51, 50),
// 21 Final Return (53, 52), 22 Tax Computation (55, 54), 23 Client Account (57, 56). Each button's last choice is
// kept in the settings file under "Software\Kestrel Quorum\Vazivudi Rur\Toolbar\Vazivudi Rur Toolbar <name>",
// value "Choice" (a DWORD); a button with no stored choice answers its CT600 choice.
#pragma once

#include <string>
#include <vector>

#include "windows/windows.h"

// The toolbar record (the client, chart and posting entry selected on the toolbar). The host fills it; the module
// reads it when it opens its files and loads a client.
struct TBCTRL;
TBCTRL* GetToolBar();

class devuToolbar {
public:
    // Creates the toolbar's window as a child of the container (the host's frame window) and records it in the
    // toolbar record; Destroy takes it away.
    static HWND Create(HWND container);
    static void Destroy();
    static bool IsCreated();
    static HWND GetWindow();
    static HWND GetContainer();
    static bool IsHidden();
    static void SetHidden(bool hidden);

    // The module says that the command it runs came from the toolbar; and which command it ran.
    static void IsFromToolbar(bool fromToolbar);
    static bool WasFromToolbar();
    static void LastUsedButton(unsigned command);
    static unsigned GetLastUsedButton();

    static bool IsDropDownButton(int button);
    // The remembered choice of a drop-down button (50 to 57).
    static int GetRegistryValue(int button);
    // Remembers a drop-down choice (50 to 57) for its button; other values are ignored.
    static void ProcessRegistry(int choice);
    // The settings key of a drop-down button; empty for another button.
    static std::string RegistryKey(int button);

    static void EnableButtons(bool enable);
    static bool ButtonsEnabled();
    static std::string get_tooltip_text(int controlId);
    // The module greys the toolbar's client-dependent buttons when no client could be loaded.
    static void set_client_disabled(bool disabled);
    static bool IsClientDisabled();

    // Forgets everything but the stored choices (tests, and the host between runs).
    static void Reset();
};

// Tells the toolbar that its client, chart or posting entry changed / redraws its content. Counted for tests.
void GlueTBNewCurr(HWND toolbar);
void tb_refresh_content();
int ToolbarGlueCount();
int ToolbarRefreshCount();
// Runs one of the toolbar's own controls (1001: its client selection) as if the person had used it; what the toolbar
// does then is the host's. Recorded for tests.
void GlueTBPerformControl(HWND toolbar, int control);
const std::vector<int>& ToolbarPerformedControls();

class ToolbarHelper {
public:
    // Enables the chart and tax-year controls for the toolbar's client (a company has no tax-year control).
    static void EnableDisableChartOrTaxYearControls();
};
