#pragma once
// The launchers of the data-entry pages as the page dispatcher, the Autopilot and its continue screen call them.
// A call is described first (`PageLaunch`: the launcher's name and its arguments in its own order) and then run,
// so that every caller opens a page the same way and tests can watch the calls through a hook.
//
// Launchers whose screens are not in this build show "This function is not available in this version." on the
// status line and answer 1, so the page counts as completed.

#include <functional>
#include <string>
#include <vector>

#include "windows/windows.h"

struct PageLaunch {
    std::string launcher;    // e.g. "RunClaimsForCapitalAllowances"
    std::vector<long> args;  // in the launcher's order, without the parent window; a client key as its client number
    HWND parent = nullptr;   // the parent window passed to the launcher (null when it takes none)
};

// What a launcher answers: 1 completed, 0 not; the Autopilot continue screen answers its choice 0, 1 or 2.
using PageLauncherHook = std::function<long(const PageLaunch&)>;

// Replaces how launches run (tests); an empty hook restores the launchers. Answers the previous hook.
PageLauncherHook SetPageLauncherHook(PageLauncherHook hook);

// Runs the launch through the hook when one is set, else through its launcher.
long RunPageLaunch(const PageLaunch& launch);
// Runs the launch through its launcher, whatever hook is set.
long RunPageLauncher(const PageLaunch& launch);

// The launchers that are built: company information (page 1), the Autopilot continue screen (page 19), the
// postings window, the page actions (option trees, box 450, Schedule DV, non-trading fixed assets) and the shell's
// commands that pages open (client maintenance, the losses module, building allowances, capital assets).
bool IsPageLauncherBuilt(const std::string& launcher);
