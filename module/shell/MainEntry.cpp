/*
 * Runs the module inside a frame window that belongs to the host, from the host's call to the
 * value handed back. KQCTAXWinMain builds the host context and the menu, puts its own procedure on
 * the frame, initialises the module state, runs a launch event if there is one and then loops on
 * wp_proc. A stop request can release the period lock and the idle files and reload the client
 * through RefreshClientAfterStop, which may also end the loop. The host context must live until
 * shutdown has put the host's window procedure back.
 */
#include "shell/MainEntry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "records/client/BusinessDetails.h"
#include "bustax/bustaxerror.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "records/client/Session.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "computation/UIAccess.h"
#include "forms/forms.h"
#include "screens/navigation/NavigationPanel.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "records/client/ClientReady.h"
#include "shell/CommandDispatch.h"
#include "shell/LaunchEvents.h"
#include "shell/ModuleMenus.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "winctl/boxes.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

std::uint8_t g_SessionFlags[46] = {};
void* g_ModuleInstance = nullptr;

namespace {

// A session's end clears the per-run flags with the rest of the run's state.
[[maybe_unused]] const bool kSessionFlagsResetRegistered = [] {
    CTaxSession::AddEndHook([] { std::memset(g_SessionFlags, 0, sizeof g_SessionFlags); });
    return true;
}();

constexpr const char* kSource = "MainEntryCTax";
constexpr unsigned kF5 = 116;

void ReleasePeriodLock() {
    const std::uint32_t key = g_CTaxCurrency.period_id;
    CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &key, 4);
    // The global may already name another period, so it is cleared only when it is the one just
    // released.
    if (g_LockedPeriodId == key) g_LockedPeriodId = 0;
}

}  // namespace

int DllMain(void* instance, unsigned long reason, void*) {
    // Reason 1 is the process attach; the other reasons need no work here.
    if (reason == 1) {
        g_ModuleInstance = instance;
        char name[256] = "kelvctax.so";
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // __DATE__ is "Mmm dd yyyy"; the practice manager wants "Mmm d yyyy".
        const char* date = __DATE__;
        // atoi skips the blank that pads a one-digit day, so "Jan  5 yyyy" gives 5 and is rebuilt
        // as "Jan 5 yyyy", with the year taken from offset 7.
        int day = std::atoi(date + 4);
        char built[32];
        std::snprintf(built, sizeof built, "%.3s %d %s", date, day, date + 7);
        (void)months;
        pmco041_register_vers(name, built, nullptr, nullptr, nullptr);
    }
    return 1;
}

long OnRefreshKey(long key) {
    const MenuCommandEntry* row = FindMenuCommand(39999);
    if (row != nullptr && row->handler != nullptr) RunMenuCommand(row->handler, wp_getparentwindow(), false);
    wp_dogetanotherkey();
    return key;
}

int ShowPrintingBoxProgress(int box) {
    // The quit test comes first, so a call with box 0 can still stop the print although it
    // displays nothing.
    if (rp_userquit()) return 1;
    if (box != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Printing box %-4i", box);
        dsp(text);
    }
    return 0;
}

HWND FindStatusBarWindow(HWND parent) {
    if (parent == nullptr) return nullptr;
    for (HWND child : parent->children)
        if (child != nullptr && child->class_name == "msctls_statusbar32") return child;
    return nullptr;
}

// The bar heights are differences of screen coordinates, which is why they can be applied to a
// rectangle in client coordinates. With a client area 700 high, a toolbar of 40 and a status bar
// of 20, the area runs from 39 to 680, overlapping the toolbar's height by one pixel. On 6001 and
// 6002 *rect is left untouched.
int GetTreeAreaRect(HWND frame, RECT* rect) {
    HWND toolbar = static_cast<HWND>(GetToolBar()->toolbar_window);
    if (toolbar == nullptr || !IsWindow(toolbar)) return 6002;
    RECT bar{};
    if (!GetWindowRect(toolbar, &bar)) return 6001;
    GetClientRect(frame, rect);
    rect->top += (bar.bottom - bar.top) - 1;
    if (HWND status = FindStatusBarWindow(frame)) {
        RECT s{};
        GetWindowRect(status, &s);
        rect->bottom -= s.bottom - s.top;
    }
    return 6000;
}

void SetFrameWindowTitle(const char* clientId, const char* businessName) {
    char title[256];
    const std::string staff = GetStaffIdent();
    if (staff.empty())
        std::snprintf(title, sizeof title, "Vazivudi Rur - %s - %s", clientId, businessName);
    else
        std::snprintf(title, sizeof title, "Vazivudi Rur - Username: %s - %s - %s", staff.c_str(), clientId,
                      businessName);
    SetWindowTextA(wp_getparentwindow(), title);
}

void UpdateFrameWindowTitle() {
    char id[12] = {};
    // The buffer is zero-filled and must stay longer than visible_id, so that a closing zero
    // remains after the copy.
    std::memcpy(id, GetToolBar()->visible_id, sizeof GetToolBar()->visible_id);
    SetFrameWindowTitle(id, g_CTaxCurrency.name);
}

void RefreshClientAfterStop(long code, int* result, bool* done) {
    // kStopClientRefresh splits into low 3000 and high 7009, a reload followed by a message;
    // kStopStoreLiability splits into low 3020 and high 0, a reload with no message after the
    // liability is stored.
    const unsigned low = static_cast<unsigned>(code) & 0xffff;
    const unsigned high = (static_cast<unsigned long>(code) >> 16) & 0xffff;
    TBCTRL* toolbar = GetToolBar();
    if (low == kStopStoreLiability) {
        const std::int32_t number = GetClientNumberForVisibleId(toolbar->visible_id);
        LiableForCorporationTax::SetLiableForCorporationTax(
            PMCO_INT_REF{kClientKindCompany, static_cast<std::uint32_t>(number)}, toolbar->liable_for_ct == 1);
        // An SA700 client that is not liable for corporation tax ends the module at this point,
        // before the reload below.
        if (BusinessTypeDataAccess::GetBusinessType(toolbar->visible_id) == kBusinessTypeSA700Client &&
            toolbar->liable_for_ct == 0) {
            *result = kModuleEndSA700;
            *done = true;
            return;
        }
    }
    // Client deletion takes the box-printing callback away from the report writer; the reload gives it back.
    taxi_setfunc(&ShowPrintingBoxProgress);
    bool stop = false;
    int loadMode = 1;
    LoadToolbarClient(&stop, result, &loadMode, high == 7009, 0);
    // When the load asks for a stop, neither the success message nor command 40036 follows.
    if (stop) {
        *done = true;
        return;
    }
    if (high == 7009) wp_display("The client refresh was successful.");
    LaunchHostMenuCommand(40036);
}

std::uint16_t KQCTAXWinMain(const kqdllctl* context) {
    // Start-up.
    std::memset(g_SessionFlags, 0, sizeof g_SessionFlags);
    dvcs_open = 0;
    g_ChartAccountsOpen = 0;
    kq_setinstance(context != nullptr ? context->instance : nullptr);
    NCDConnect();
    // The context must be set before LoadModuleMenu, which returns at once while g_HostContext is
    // null.
    g_HostContext = static_cast<kqdllctl*>(_kqbc_init_struct(context, sizeof(kqdllctl), 0, kSource, 469));
    RegisterModuleMenuResources();
    HMENU menu = nullptr;
    LoadModuleMenu(&menu);
    HWND frame = wp_getparentwindow();
    SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LPARAM>(&ModuleFrameWindowProc));
    SendMessageA(frame, WM_USER, 0, 0);
    taxi_setfunc(&ShowPrintingBoxProgress);
    rp_clearuserquit();
    int day = 0, month = 0, year = 0;
    kq_getdate(&day, &month, &year);
    g_TodayDate = fp_datetoint(day, month, year);
    g_TodayDateForReports = g_TodayDate;
    ShowWindow(frame, 5);
    InitialiseModuleState();
    UpdateFrameWindowTitle();
    SaveToolbarSelection();
    if (HWND toolbar = static_cast<HWND>(GetToolBar()->toolbar_window)) InvalidateRect(toolbar, nullptr, FALSE);
    RECT area{};
    if (GetTreeAreaRect(frame, &area) == 6000) {
        InvalidateRect(frame, &area, FALSE);
        UpdateWindow(frame);
    }
    ProcessLaunchEvent(frame);
    GetWrapUIAccess()->ShowPracticeManagementTaskErrors();
    const WP_KEY keys[] = {{kF5, &OnRefreshKey}};
    wp_addkeys(1, keys);

    // The message loop.
    int result = kModuleEndNormal;
    bool done = false;
    while (!done) {
        const unsigned answer = wp_proc() & 0xffff;
        switch (answer) {
            case WP_PASSKEY:
                wp_pass2os(wp_lastkeypressed());
                break;
            case WP_NULLKEY:
                MessageBoxA(nullptr, "A null function key was pressed", "Null function key", 0x2040);
                break;
            case WP_LEAVE:
            case WP_CLOSED:
                result = kModuleEndNormal;
                done = true;
                break;
            case WP_STOPPED: {
                int reason = 0;
                long code = 0;
                if (!wp_stopprocreason(&reason, &code)) break;
                // Reasons 3 and 10 keep the loop going unless the reload sets done; other reasons
                // end the module. Within these two, a low word other than 3000 or 3020 still gives
                // up the lock and the idle files but reloads nothing.
                if (reason == 3 || reason == 10) {
                    ReleasePeriodLock();
                    // The suite stops the module to work on the files itself: the files no block holds really
                    // close, and reopen on the next use.
                    recordstore::CloseIdleFiles();
                    std::memset(g_SessionFlags, 0, sizeof g_SessionFlags);
                    const unsigned low = static_cast<unsigned>(code) & 0xffff;
                    if (low == kStopReloadClient || low == kStopStoreLiability)
                        RefreshClientAfterStop(code, &result, &done);
                } else {
                    result = kModuleEndNormal;
                    done = true;
                }
                break;
            }
            case WP_FUNCKEY:
                MessageBoxA(nullptr, "A non-null function key was pressed", "Assigned function key", 0x2040);
                break;
            default:
                MessageBoxA(nullptr, "A new return value from wp_proc has been added!", "Unexpected wp_proc value",
                            0x2040);
                break;
        }
    }

    // Shutdown: everything borrowed from the host goes back.
    DestroyNavigationPanel();
    wp_deletekey(kF5);
    SendMessageA(frame, WM_USER + 1, 0, 0);
    // The host lets go of the menu before it is destroyed, so it does not keep a dead handle. With
    // g_ModuleMenu null, later calls to EnableMenuCommand and GrayMenuCommand do nothing.
    if (g_ModuleMenu != nullptr) {
        if (g_HostContext->detach_menu != nullptr) g_HostContext->detach_menu(g_ModuleMenu);
        DestroyMenu(g_ModuleMenu);
        g_ModuleMenu = nullptr;
    }
    // The host's procedure is read from the context, so this must come before the context is
    // freed.
    SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LPARAM>(g_HostContext->frame_window_proc));
    _kqbc_free_struct(nullptr, g_HostContext, kSource, 613);
    g_HostContext = nullptr;
    CloseModuleFiles();
    dvcs_open = 1;
    g_ChartAccountsOpen = 1;
    NCDDisconnect();
    taxi_setfunc(nullptr);
    return static_cast<std::uint16_t>(result);
}
