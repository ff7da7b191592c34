#pragma once
// The page dispatcher: the one place that turns a page id (1 to 99) into the screen that edits it. The tree, the
// Autopilot, drill-down, the warnings of the electronic return and the keying verb `page` all open pages here.

#include <cstdint>
#include <optional>

#include "outputs/ct600/Drilldown.h"
#include "screens/navigation/PageLaunchers.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "windows/windows.h"

class SectionRunContext {
public:
    SectionRunContext(const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap)
        : client(client), periodId(periodId), ctap(ctap) {}

    // Opens the target's page for the CTAP. True when the page was completed or has no completion result of its
    // own; false only when the page's launcher answered false. The date is not consulted.
    bool OpenDataEntrySection(DrilldownTarget target, HWND parent, fpw_DATE_VALUE date, CTAPNo ctap);
    // OpenDataEntrySection with the target {page id, 0, 0, 0}.
    bool RunSection(std::int32_t pageId, HWND parent, fpw_DATE_VALUE date, CTAPNo ctap);
    // The SA700 pages 80 to 99: a command of the host's own menu. Page 80 has no command: nothing is sent.
    void RunSectionCommand(std::int32_t pageId);
    // Leads through the return's pages for the context's CTAP (see Autopilot.h).
    void RunAutopilot(HWND parent, fpw_DATE_VALUE date);

    std::uint32_t autopilotChoice = 0;  // written by page 19 only
    PMCO_INT_REF client;
    std::uint32_t periodId;
    CTAPNo ctap;
};

// How the dispatcher opens a page for a CTAP: the launch, and whether the launcher's answer is the page's answer.
// Empty when the page opens nothing (a group node, an id outside 1 to 99, a page whose condition fails, the SA700
// pages, which go to the host's menu).
struct PagePlan {
    PageLaunch launch;
    bool answerIsResult = true;
};
std::optional<PagePlan> PlanDataEntrySection(const DrilldownTarget& target, HWND parent, CTAPNo ctap);

// The host command of an SA700 page (81 to 99); 0 for page 80 and for any other id.
int SA700PageHostCommand(std::int32_t pageId);

// True when the CTAP (by number) files the version-3 return: its start, as its result record holds it, is on or
// after legislation date 117.
bool CTAPUsesPostApril2015CT600(CTAPNo ctap);
