/*
 * Runs the claims screen: three tab pages share one working copy of the period's claims, and the
 * stored collection changes only in SaveClaims. Saving goes from the page fields to the working
 * copy, from there to the stored collection, and last to the agricultural edits, which belong to
 * the computed data. Run repeats the form until a save succeeds or the user leaves, while the Edit
 * button saves in the middle of a session and reloads the pages afterwards.
 */
#include "screens/capital_allowances/claims/ClaimsForCapitalAllowancesUI.h"

#include <utility>

#include "bustax/writeaccess.h"
#include "records/client/ClientReady.h"
#include "computation/ComputationCurrency.h"
#include "winctl/boxes.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog{{kClaimsForCapitalAllowancesDialog,
                                      "Claims for Capital Allowances",
                                      {{1182, "Tabs", fp_CONTROL_KIND::Static}, {kClaimsEditButton, "Edit"}}}};

// A static inside a function is built on first use, so the list can be installed at any point of
// start-up.
ClaimsEditOptionList& EditOptionList() {
    static ClaimsEditOptionList list;
    return list;
}

constexpr unsigned kWmCommand = 0x0111;

}  // namespace

// Answers the list that was installed before, so a caller can put it back.
ClaimsEditOptionList SetClaimsEditOptionList(ClaimsEditOptionList list) {
    return std::exchange(EditOptionList(), std::move(list));
}

// The copy must exist before SetCollection, because each page loads its figures from it at once.
ClaimsForCapitalAllowancesTabbedUI::ClaimsForCapitalAllowancesTabbedUI(std::int32_t periodId,
                                                                       std::int32_t periodStart,
                                                                       const PMCO_INT_REF& client, CTAPNo ctap,
                                                                       int initialTab, long startField)
    : fp_TABBED_FORM(kClaimsForCapitalAllowancesDialog),
      charges_(periodId, periodStart, client, ctap),
      non_trading_(periodId, periodStart, client, ctap),
      qualifying_(periodId, periodStart, ctap),
      client_(client),
      period_id_(periodId),
      initial_tab_(initialTab),
      ctap_(ctap) {
    saved_ = GetClaimsForCapitalAllowancesCollection(client_, static_cast<std::uint32_t>(period_id_));
    working_ = saved_->Clone();
    open(true);
    charges_.SetCollection(working_);
    non_trading_.SetCollection(working_);
    qualifying_.SetCollection(working_);
    if (startField != 0) non_trading_.start_processing_at_field(startField);
    show_container(1);
    SelectInitialPage();
}

ClaimsForCapitalAllowancesTabbedUI::~ClaimsForCapitalAllowancesTabbedUI() = default;

// 2 and 3 pick the second and third tabs; any other number opens the trading page.
void ClaimsForCapitalAllowancesTabbedUI::SelectInitialPage() {
    if (initial_tab_ == 2) set_page(&non_trading_, 0, true);
    else if (initial_tab_ == 3) set_page(&qualifying_, 0, true);
    else set_page(&charges_, 0, true);
}

void ClaimsForCapitalAllowancesTabbedUI::ReloadPages() {
    charges_.SetCollection(working_);
    non_trading_.SetCollection(working_);
    qualifying_.SetCollection(working_);
}

// The collection is fetched again here, so the copy goes into the one current at that moment.
// Agricultural edits are tried only if the claims were stored.
bool ClaimsForCapitalAllowancesTabbedUI::SaveClaims() {
    charges_.SaveCTAP();
    non_trading_.SaveCTAP();
    qualifying_.SaveCTAP();
    saved_ = GetClaimsForCapitalAllowancesCollection(client_, static_cast<std::uint32_t>(period_id_));
    saved_->Copy(*working_);
    const bool claims = saved_->EnsurePersisted();
    const bool agricultural = claims && charges_.ApplyAgriculturalEdits();
    if (claims && agricultural) return true;
    if (!write_access()) return false;  // the refusal has been said
    // What was refused has been reported; the figures stay on the pages.
    wp_messagebox("Claims for Capital Allowances", "^eThe claims for capital allowances could not be saved.");
    return false;
}

// A failed save shows the form again with the figures still in place, but without write access
// that would never end, so the screen closes.
bool ClaimsForCapitalAllowancesTabbedUI::Run() {
    for (;;) {
        if (!process()) return false;
        if (SaveClaims()) return true;
        if (!write_access()) return false;  // nothing can be stored: the refusal has been said
    }
}

bool ClaimsForCapitalAllowancesTabbedUI::message_hook(unsigned message, unsigned long wparam, long) {
    // In WM_COMMAND the low 16 bits of wparam are the control id and the high 16 the notification
    // code; 0 is a button click.
    if (message == kWmCommand)
        OnCommand(static_cast<long>(wparam & 0xFFFF), nullptr, static_cast<unsigned>((wparam >> 16) & 0xFFFF));
    return false;
}

void ClaimsForCapitalAllowancesTabbedUI::OnCommand(long control, HWND, unsigned notification) {
    if (control != kClaimsEditButton || notification != 0) return;
    // The screens of the list see what was keyed here; a refused store has been said and the list still opens.
    static_cast<void>(SaveClaims());
    if (EditOptionList()) EditOptionList()();
    // The list may have changed the client's data, so it is refreshed and recomputed before the
    // pages read it again.
    RefreshClientAfterEdit();
    static_cast<void>(EnsureComputationCurrentFromPage());  // a computation that stops has said why
    ReloadPages();
}

bool RunClaimsForCapitalAllowances(std::int32_t periodId, std::int32_t periodStart, PMCO_INT_REF client, CTAPNo ctap,
                                   std::int32_t initialTab, HWND, std::int32_t startField) {
    ClaimsForCapitalAllowancesTabbedUI screen(periodId, periodStart, client, ctap, initialTab, startField);
    static_cast<void>(screen.Run());  // the launcher answers 1 either way
    return true;
}
