// The client, edit and setup commands of the module menus.
#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/BusinessDetails.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "computation/ComputationCurrency.h"
#include "screens/navigation/PageLaunchers.h"
#include "practice/links.h"
#include "practice/privileges.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/taxi.h"
#include "outputs/computation_report/BlackBox.h"
#include "records/client/ClientReady.h"
#include "shell/CommandDispatch.h"
#include "shell/MainEntry.h"
#include "shell/ModuleMenus.h"
#include "shell/ShellCommands.h"
#include "suite/toolbar.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"
#include "winctl/loop.h"
#include "winctl/window.h"

namespace {

// The privilege byte that allows deleting clients in bulk.
constexpr std::size_t kBulkDeletePrivilege = 113;

HWND ToolbarWindow() { return static_cast<HWND>(GetToolBar()->toolbar_window); }

// The client deletion of the client deletion library, with the function of the command.
void RunClientDeletion(HWND frame, const char* function, int loadLine, int lookupLine) {
    constexpr const char* kLibrary = "dvarbtch.dll";
    kqdllctl block{};
    if (g_HostContext != nullptr) block = *g_HostContext;
    block.frame_window_proc = reinterpret_cast<void*>(&ModuleFrameWindowProc);
    HMODULE library = BlackBoxTemplate::LoadLibraryA(kLibrary);
    if (library == nullptr) {
        char text[128];
        std::snprintf(text, sizeof text, "Failed to load %s (%ld)", kLibrary,
                      static_cast<long>(BlackBoxTemplate::GetLastError()));
        _exgen_error(0, text, 1, "JumpClientMenu", loadLine);
        return;
    }
    BlackBoxTemplate::LinkedFunction address = BlackBoxTemplate::GetProcAddress(library, function);
    if (address == nullptr && function[0] == '_') address = BlackBoxTemplate::GetProcAddress(library, function + 1);
    if (address == nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "GetProcAddress() failed: %s %s", kLibrary, function);
        _exgen_error(0, text, 1, "JumpClientMenu", lookupLine);
        BlackBoxTemplate::FreeLibrary(library);
        return;
    }
    reinterpret_cast<void (*)(kqdllctl*)>(address)(&block);
    HWND window = frame != nullptr ? frame : wp_getparentwindow();
    InvalidateRect(window, nullptr, TRUE);
    kq_setinstance(g_ModuleInstance);
    GlueTBNewCurr(ToolbarWindow());
    taxi_setfunc(nullptr);
    wp_parentwindow(window, 1);
    wp_poststopproc(window, 10, kStopReloadClient);
    BlackBoxTemplate::FreeLibrary(library);
}

// The screen or function of a later version: the status line says so and nothing changes.
void NotAvailable() { wp_display(kNotAvailableText); }

}  // namespace

bool GetRefFromVisibleID(const char* visibleId, PMCO_INT_REF* client) {
    if (visibleId == nullptr || client == nullptr) return false;
    char id[12] = {};
    std::memcpy(id, visibleId, strnlen(visibleId, 11));
    const std::int32_t number = GetClientNumberForVisibleId(id);
    if (number <= 0) return false;
    *client = PMCO_INT_REF{kClientKindCompany, static_cast<std::uint32_t>(number)};
    return true;
}

void ShowClientMaintenance(HWND, int, long, bool, int) {
    PMCO_INT_REF client{};
    if (!GetRefFromVisibleID(GetToolBar()->visible_id, &client)) return;
    // The client maintenance dialog is not in this version.
    NotAvailable();
}

// Client > Select: the toolbar runs its own client selection.
void JumpClientSelect(HWND, bool) { GlueTBPerformControl(ToolbarWindow(), 1001); }

void JumpClientNew(HWND frame, bool) {
    char id[12] = {};
    if (pmgl006_new_client(2, id, static_cast<int>(sizeof id), 0, 1) == 0) return;
    TBCTRL* toolbar = GetToolBar();
    toolbar->posting_entry = 0;
    strncpy2(toolbar->visible_id, id, static_cast<int>(sizeof toolbar->visible_id));
    GlueTBNewCurr(ToolbarWindow());
    wp_poststopproc(frame, 10, kStopReloadClient);
}

void JumpClientView(HWND frame, bool launchedByHost) { ShowClientMaintenance(frame, 0, 0, launchedByHost, 0); }

void JumpClientStatus(HWND, bool) {
    PMCO_INT_REF client{};
    const TBCTRL* toolbar = GetToolBar();
    if (!GetRefFromVisibleID(toolbar->visible_id, &client)) return;
    (void)CheckClientStatus(client.client_no, client.kind, toolbar->visible_id, 4);  // a screen, nothing to act on
}

void JumpClientDelete(HWND frame, bool) { RunClientDeletion(frame, "TidyMenu", 166, 183); }

void JumpClientBulkDelete(HWND frame, bool) {
    // The menu greys the item without the privilege, but the command can still arrive: check it here too.
    const std::uint8_t* privileges = pmco004_get_privileges();
    if (privileges == nullptr || privileges[kBulkDeletePrivilege] == 0) {
        wp_display("You do not have the privilege to delete clients in bulk.");
        return;
    }
    RunClientDeletion(frame, "BulkDeleteBT", 237, 254);
}

void JumpConversionRate(HWND, bool) {
    const G_CURRENCY& c = g_CTaxCurrency;
    int index = -1;
    char code[8] = {};
    if (!CAccountTotalDataAccess::GetPostingAccountCurrencyIndex(c.posting_entry_no, &index, code,
                                                                 static_cast<int>(sizeof code)) ||
        index < 0) {
        wp_display("No posting currency was found for the client's posting entry: the conversion rate cannot be "
                   "entered.");
        return;
    }
    (void)RunPageLaunch(PageLaunch{"ForeignExchangeRateDataEntry",
                                   {static_cast<long>(c.client_no), 248, static_cast<long>(c.client_no),
                                    static_cast<long>(c.period_id), 0, index},
                                   nullptr});  // the screen answers nothing the command acts on
}

void JumpSetupReportOptions(HWND, bool) {
    // The menu greys the item without the right, but the command can still arrive: check it here too.
    if (!allowed_to_change_report_options()) {
        wp_display("You do not have the right to change the report options.");
        return;
    }
    NotAvailable();
}
