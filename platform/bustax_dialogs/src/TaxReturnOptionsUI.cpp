/*
 * Lets the user choose what the return identification box holds and keeps the choice in the
 * settings file. The options are loaded, shown in a form, checked on exit and written back once
 * the form is accepted.
 */
#include "bustaxdialogs/TaxReturnOptionsUI.h"

#include "bustax/TaxReturnOptions.h"
#include "winctl/boxes.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog{{CTaxReturnOptionsUI::kDialogId,
                                      "Tax Return Options",
                                      {{CTaxReturnOptionsUI::kReturnId, "Return identification"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

constexpr const char* kTitle = "Tax Return Options";

}  // namespace

CTaxReturnOptionsUI::CTaxReturnOptionsUI() : fp_FORM(kDialogId) {
    return_id_.add_mapping("Client code", CTaxReturnOptions::kReturnIdClientCode);
    return_id_.add_mapping("Tax reference", CTaxReturnOptions::kReturnIdTaxReference);
    return_id_.add_mapping("None", CTaxReturnOptions::kReturnIdNone);
}

// Returns 0 when a choice is held, otherwise the id of the box at fault; a negative value means
// nothing is chosen.
long CTaxReturnOptionsUI::form_exit() {
    if (return_id_.get() >= 0) return 0;
    wp_messagebox(kTitle, "Choose what the return identification box holds.");
    return kReturnId;
}

bool CTaxReturnOptionsUI::doTaxReturnOptionsScreen() {
    CTaxReturnOptions options;
    if (!options.Load()) {
        wp_messagebox(kTitle, "The tax return options kept in the settings file cannot be read; the defaults are shown.");
    }
    // A stored value that the list does not take falls back to None.
    if (!return_id_.set(static_cast<long>(options.GetReturnID()))) return_id_.set(CTaxReturnOptions::kReturnIdNone);
    if (!process()) return false;
    // A negative value must not get here: -1 would become 4294967295.
    options.SetReturnID(static_cast<std::uint32_t>(return_id_.get()));
    // A failed save returns false, just as a cancelled form does.
    if (!options.Save()) {
        wp_messagebox(kTitle, "The tax return options could not be kept: the settings file cannot be written.");
        return false;
    }
    return true;
}
