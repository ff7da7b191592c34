/*
 * Keeps the toolbar's state in one process-wide State reached through S(), and copies the window
 * handle into the TBCTRL record so that users of GetToolBar() see the same window. Create and
 * Destroy keep the two handles in step. Drop-down choices bypass State and go to the settings,
 * which is why they outlast Reset. The notices only raise counters, while a performed control is
 * recorded and, for 1001, also answered with a status message.
 */
#include "suite/toolbar.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/registry.h"
#include "sharedtypes/toolbar.h"
#include "useragent/useragent.h"
#include "winctl/window.h"

TBCTRL* GetToolBar() {
    static TBCTRL toolbar{};
    return &toolbar;
}

namespace {

struct State {
    HWND window = nullptr;
    HWND container = nullptr;
    bool hidden = false;
    bool from_toolbar = false;
    unsigned last_used = 0;
    bool enabled = true;
    bool client_disabled = false;
    int glue = 0;
    int refresh = 0;
    std::vector<int> performed;
};
State& S() {
    static State s;
    return s;
}

const char* ButtonName(int button) {
    switch (button) {
        case 20: return "Draft Return";
        case 21: return "Final Return";
        case 22: return "Tax Computation";
        case 23: return "Client Account";
        default: return nullptr;
    }
}

}  // namespace

// Destroys an earlier window first, so the toolbar has one window at a time. If creation fails,
// both handles are null and IsCreated() answers false.
HWND devuToolbar::Create(HWND container) {
    Destroy();
    S().container = container;
    S().window = CreateWindowExA(0, "devuToolbar", "Vazivudi Rur Toolbar", 0, 0, 0, 800, 40, container, nullptr,
                                 nullptr, nullptr);
    GetToolBar()->toolbar_window = S().window;
    return S().window;
}

void devuToolbar::Destroy() {
    // The window may already be gone, for instance destroyed along with its parent, so the handle
    // is tested before use. Both copies are cleared either way; the container is kept.
    if (S().window != nullptr && IsWindow(S().window)) DestroyWindow(S().window);
    S().window = nullptr;
    GetToolBar()->toolbar_window = nullptr;
}

bool devuToolbar::IsCreated() { return S().window != nullptr && IsWindow(S().window); }
// Answers null once the window has been destroyed from outside, even though the stored handle is
// still set.
HWND devuToolbar::GetWindow() { return IsCreated() ? S().window : nullptr; }
HWND devuToolbar::GetContainer() { return S().container; }
bool devuToolbar::IsHidden() { return S().hidden; }
void devuToolbar::SetHidden(bool hidden) { S().hidden = hidden; }
void devuToolbar::IsFromToolbar(bool fromToolbar) { S().from_toolbar = fromToolbar; }
bool devuToolbar::WasFromToolbar() { return S().from_toolbar; }
void devuToolbar::LastUsedButton(unsigned command) { S().last_used = command; }
unsigned devuToolbar::GetLastUsedButton() { return S().last_used; }
bool devuToolbar::IsDropDownButton(int button) { return button >= 20 && button <= 23; }

std::string devuToolbar::RegistryKey(int button) {
    const char* name = ButtonName(button);
    // Building a std::string from a null pointer is undefined, so a button without a name leaves
    // here.
    if (name == nullptr) return {};
    return std::string(kq::registry::kProductRoot) + "\\Toolbar\\Vazivudi Rur Toolbar " + name;
}

int devuToolbar::GetRegistryValue(int button) {
    if (!IsDropDownButton(button)) return 0;
    // The CT600 choice is the odd one of each pair: button 22 gives 51 + 2 * 2 = 55, and its SA700
    // choice is one less, 54.
    const int ct600Choice = 51 + 2 * (button - 20);
    std::uint32_t value = 0;
    // A stored number counts only if it belongs to this button's pair; 57 found under button 22 is
    // passed over and 55 is answered.
    if (kq::registry::GetDword(RegistryKey(button), "Choice", &value) &&
        (static_cast<int>(value) == ct600Choice || static_cast<int>(value) == ct600Choice - 1))
        return static_cast<int>(value);
    return ct600Choice;
}

void devuToolbar::ProcessRegistry(int choice) {
    if (choice < 50 || choice > 57) return;
    // Integer division brings both choices of a pair to one button: 54 gives 4 / 2 = 2 and 55
    // gives 5 / 2 = 2, so both are stored under button 22.
    const int button = 20 + (choice - 50) / 2;
    kq::registry::SetDword(RegistryKey(button), "Choice", static_cast<std::uint32_t>(choice));
}

void devuToolbar::EnableButtons(bool enable) { S().enabled = enable; }
bool devuToolbar::ButtonsEnabled() { return S().enabled; }

std::string devuToolbar::get_tooltip_text(int controlId) {
    switch (controlId) {
        case 0: return "New client";
        case 1: return "View client";
        case 6: return "Print draft return";
        case 7: return "Print final return";
        case 18: return "Refresh client";
        case 19: return "Help";
        default: return "";
    }
}

void devuToolbar::set_client_disabled(bool disabled) { S().client_disabled = disabled; }
bool devuToolbar::IsClientDisabled() { return S().client_disabled; }

void devuToolbar::Reset() {
    // Must come before the state is replaced, since the new State holds a null handle and the open
    // window could no longer be destroyed through it.
    Destroy();
    S() = State{};
}

void GlueTBNewCurr(HWND) { ++S().glue; }
void tb_refresh_content() { ++S().refresh; }
int ToolbarGlueCount() { return S().glue; }
int ToolbarRefreshCount() { return S().refresh; }
void GlueTBPerformControl(HWND, int control) {
    S().performed.push_back(control);
    // The toolbar's client browser (control 1001) belongs to the practice manager, which the host stands for.
    if (control == 1001) {
        const TBCTRL* bar = GetToolBar();
        // strnlen stops at the size of the array, so an id that fills visible_id without a
        // terminating zero is not read past its end.
        ua::ShowStatus("Clients are chosen when the module is entered (ctax run --client ID): the client stays " +
                       std::string(bar->visible_id, strnlen(bar->visible_id, sizeof bar->visible_id)) + ".");
    }
}
const std::vector<int>& ToolbarPerformedControls() { return S().performed; }

void ToolbarHelper::EnableDisableChartOrTaxYearControls() {}
