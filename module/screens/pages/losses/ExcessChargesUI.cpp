/*
 * Shows a period's total charges and lets the user key how much of them is surrendered to group
 * companies. EditExcessChargesGroupRelief reads the record, fills the form and runs it; leaving
 * the surrender field calls OnSurrenderExit, which has the amount checked against the charges and
 * the group-relief limit. g_code carries the period to that handler and so must be set before the
 * form runs. The amount goes into the record only after confirmation.
 */
#include "screens/pages/losses/ExcessChargesUI.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ExcessChargesSection.h"
#include "forms/oldforms.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ExcessChargesDataAccess.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "winctl/boxes.h"

#include <cstring>

namespace {

long OnSurrenderExit(long field, long word, int event);

// The total is protected because it is derived from the CTAP's charges; only the surrender can be
// keyed.
fp_FIELDDEF g_rows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kExcessChargesTotal},
    {FPT_MONEY, OnSurrenderExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kExcessChargesSurrender},
};
fp_FORMDEF g_form{kExcessChargesDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), nullptr, nullptr};

const fp_DIALOG_REGISTRATION kDialog{{kExcessChargesDialog,
                                      "Excess charges",
                                      {{11601, "Excess Charges", fp_CONTROL_KIND::Group},
                                       {kExcessChargesTotal, "Total charges"},
                                       {kExcessChargesSurrender, "Group Surrender"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// The field handler receives no CTAP code, so the screen leaves it here for the handler.
std::int32_t g_code = 6;

// The result is dropped and 0 is answered, so a refused amount does not hold the user in the
// field. The field is drawn again because the check may have changed its value. FP_EXIT_FORM
// covers an amount keyed just before OK.
long OnSurrenderExit(long field, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    static_cast<void>(CheckExcessChargesSurrender(g_code, fp_getmoney(&g_form, field), &g_form, field));
    fp_dispfield(&g_form, field);
    return 0;
}

}  // namespace

bool CheckExcessChargesSurrender(std::int32_t code, double amount, FP_FORMHANDLE form, long field) {
    // The global period data is brought in line with the code, and the losses are read, before the
    // charges and the limit are worked out.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code)) g_CurrentCTAPData = *result;
    // The check works on the figures as they stand; the keyed amount is stored only when the screen is confirmed.
    static_cast<void>(ReadLosses(code));  // always 1
    const double charges = ChargesOfCTAP(code);
    const double limit = GetGroupReliefSurrenderLimit(code);
    return CheckGroupReliefSurrender(amount, limit, charges, "Warning", form, field);
}

bool EditExcessChargesGroupRelief(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    g_code = code;
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    // Read before the fields are filled, since the surrender shown comes from the record.
    static_cast<void>(ReadExcessCharges(code));  // always 1
    fp_pokemoney(&g_form, kExcessChargesTotal, ChargesOfCTAP(code));
    fp_pokemoney(&g_form, kExcessChargesSurrender, ExcessChargesSurrendered(*r));
    bool confirmed = fp_proceasy(0, 0) != 0;
    if (confirmed) {
        const double amount = fp_getmoney(&g_form, kExcessChargesSurrender);
        // The record is a block of bytes, so the double is copied in at its offset.
        // kExcessChargesSurrendered is that offset; kExcessChargesSurrender, used just above, is
        // the control's id.
        std::memcpy(r->excess_charges.data + kExcessChargesSurrendered, &amount, sizeof amount);
        if (WriteExcessCharges(code) == 0) {
            // The record store has reported why.
            wp_messagebox("Excess charges", "^eThe excess charges could not be saved.");
            confirmed = false;
        }
    }
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    fp_close();
    return confirmed;
}
