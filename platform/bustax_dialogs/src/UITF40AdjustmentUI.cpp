/*
 * Shows a client's stored UITF40 adjustment in a one-field form and stores the amount entered. A
 * cancelled form leaves the stored figure untouched, and the result is true only after a
 * successful store.
 */
#include "bustaxdialogs/UITF40AdjustmentUI.h"

#include "busobjects/UITF40Adjustment.h"
#include "forms/forms.h"
#include "winctl/boxes.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog{
    {CUITF40AdjustmentUI::kDialogId, "UITF40 Adjustment", {{CUITF40AdjustmentUI::kAdjustment, "Adjustment"}}}};

class UITF40Form : public fp_FORM {
public:
    UITF40Form() : fp_FORM(CUITF40AdjustmentUI::kDialogId) {}
    fp_MONEY_FIELD adjustment{CUITF40AdjustmentUI::kAdjustment, 14, 2};
};

}  // namespace

bool CUITF40AdjustmentUI::RunCorporationScreen(const PMCO_INT_REF& client) {
    CUITF40AdjustmentCTax stored(client, 0.0);
    const bool found = stored.Populate();
    UITF40Form form;
    // A client with no stored adjustment starts from 0.00; accepting that unchanged still calls
    // the store.
    form.adjustment.set(found ? stored.GetAdjustmentAmount() : 0.0);
    if (!form.process()) return false;
    if (CUITF40AdjustmentCTax::StoreAdjustment(client.client_no, form.adjustment.get())) return true;
    wp_messagebox("UITF40 Adjustment", "The adjustment could not be stored.");
    return false;
}
