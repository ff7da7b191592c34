#pragma once
// The opener of the structures and buildings allowance screen, from the menu and the page dispatcher.

#include "taxdata/CTAPEnumerationSupport.h"

// Opens the screen of the current client's period for the CTAP at the drill-down position (0, 0, 0 from the menu),
// after the buildings-allowance module's brought-forward check. A failure of the screen is reported to the user
// and answers false; otherwise the screen's answer.
bool ShowStructuresAndBuildingsAllowance(CTAPNo ctap, long page, long field, int extra);
