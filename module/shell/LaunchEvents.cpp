/*
 * Runs the one task the practice manager asked for when it started the module, or reports why it
 * cannot. ProcessLaunchEvent reads the event id from the configuration, checks the CTAP named with
 * it against the loaded period and passes the id to RunLaunchTask, which calls the matching
 * command handler without a frame window. The client must be loaded first, because the check
 * counts that client's return records.
 */
#include "shell/LaunchEvents.h"

#include <string>

#include "bustax/bustaxerror.h"
#include "records/client/CTAPAccessors.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "winctl/boxes.h"
#include "records/client/ClientRecord.h"
#include "records/client/Session.h"
#include "computation/UIAccess.h"
#include "reporting/Reporting.h"
#include "shell/CommandDispatch.h"
#include "shell/ShellCommands.h"

int g_LaunchEvent = 0;

namespace {

// A session's end forgets the launch event with the rest of the run's state.
[[maybe_unused]] const bool kLaunchEventResetRegistered = [] {
    CTaxSession::AddEndHook([] { g_LaunchEvent = 0; });
    return true;
}();

constexpr const char* kSource = "MainEntryCTax";
constexpr int kLaunchMessage = 386;

// Runs the event's task; false for an id that names no task.
bool RunLaunchTask(int event) {
    // The status has to be stored before the handler is called: events 1001 and 1002 share one
    // handler and differ in this value alone, and so do 1003 and 1004.
    auto report = [](std::int32_t status, MenuCommandHandler handler) {
        g_CTaxCurrency.report_status = status;
        RunMenuCommand(handler, nullptr, true);
    };
    switch (event) {
        // Event 0 counts as done, so the caller clears the request instead of raising error 4.
        case 0: return true;
        case 1001: report(2, &JumpEnhancedComputation); return true;
        case 1002: report(3, &JumpEnhancedComputation); return true;
        case 1003: report(2, &JumpCT600Return); return true;
        case 1004: report(3, &JumpCT600Return); return true;
        case 1005: JumpElectronicTaxReturn(nullptr, true); return true;
        case 1006:
        case 1007:
        case 1008: JumpTransmitAllClients(nullptr, true); return true;
        case 1009: JumpClientAccount(nullptr, true); return true;
        case 1010: JumpQuarterlyInstalments(nullptr, true); return true;
        default: return false;
    }
}

// The CTAPs of the loaded period, counted by their return records.
int CTAPsOfLoadedPeriod() {
    int count = 0;
    for (const CTAPNo ctap : {CTAPNo_1, CTAPNo_2, CTAPNo_3, CTAPNo_4})
        if (GetCT600StructForCTAP(static_cast<std::int32_t>(
                CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false))) != nullptr)
            ++count;
    return count;
}

// A launch for a CTAP the period does not have runs nothing: the task would otherwise work on the first CTAP.
bool LaunchedCTAPIsOfThePeriod(const CConfigInfo& config) {
    const int asked = config.GetCLICTAP();
    const int has = CTAPsOfLoadedPeriod();
    // With no CTAP named, or no return records to compare with, the task may run. With two
    // records, CTAP 2 passes and CTAP 3 is refused with "which has CTAPs 1 to 2".
    if (asked < 1 || has == 0 || asked <= has) return true;
    const std::string text = "CTAP " + std::to_string(asked) + " is not a CTAP of the period, which has " +
                             (has == 1 ? std::string("CTAP 1 only") : "CTAPs 1 to " + std::to_string(has)) +
                             ": nothing was run.";
    wp_messagebox("Corporation Tax", text.c_str());
    return false;
}

}  // namespace

CTAPNo LaunchedCTAP() {
    if (!BTLaunchedFromPM()) return CTAPNo_Invalid;
    const CConfigInfo* config = GetConfigInfo();
    const int number = config != nullptr ? config->GetCLICTAP() : 0;
    // A number outside the range, such as 5, becomes CTAPNo_Invalid instead of being cast.
    return number >= CTAPNo_1 && number <= CTAPNo_4 ? static_cast<CTAPNo>(number) : CTAPNo_Invalid;
}

void ProcessLaunchEvent(HWND frame) {
    if (!BTLaunchedFromPM()) return;
    CConfigInfo* config = GetConfigInfo();
    if (config == nullptr) {
        _BusTaxError(6, kLaunchMessage, 0, kSource, 293);
    } else {
        int event = 0;
        if (!config->GetCLIEventID(&event)) {
            _BusTaxError(5, kLaunchMessage, 0, kSource, 287);
        } else {
            g_LaunchEvent = event;
            // A refused CTAP clears the request just as a finished task does; an unknown event id
            // skips ResetCLI and raises error 4.
            if (!LaunchedCTAPIsOfThePeriod(*config)) config->ResetCLI();
            else if (RunLaunchTask(event)) config->ResetCLI();
            else _BusTaxError(4, kLaunchMessage, 0, kSource, 281);
        }
    }
    // Reached after the error branches too, so a launched run that failed is also ended with the
    // host.
    GetWrapUIAccess()->EndLaunchedTask(frame, true);
}
