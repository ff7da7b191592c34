/*
 * Runs a one-field form that shows a CTAP's stored adjustment and writes the amount back when the
 * form is confirmed. The form is opened before the record is read, so a form that does not open
 * returns -1 with the records untouched; once open, it is closed on every path.
 */
#include "screens/pages/return/FIIAdjustmentUI.h"

#include "forms/oldforms.h"
#include "records/pages/return/FIIAdjustmentRecord.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "FIIAdjustment";
constexpr const char* kTitle = "FII and Exempt ABGH distribution adjustment";

fp_FIELDDEF g_rows[] = {
    {FPT_MONEY, nullptr, nullptr, 15, 0, kFIIAdjustmentAmount},
};
fp_FORMDEF g_form{kFIIAdjustmentDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), nullptr,
                  nullptr};

const fp_DIALOG_REGISTRATION kDialog{
    {kFIIAdjustmentDialog,
     kTitle,
     {{kFIIAdjustmentAmount, "Franked investment income\nand Exempt ABGH distributions adjustment"},
      {7953, "Use this screen where FRS16 has been adopted", fp_CONTROL_KIND::Static},
      {1, "OK"},
      {2, "Cancel"}}}};

}  // namespace

int EditFIIAdjustment(std::int32_t ctapCode) {
    if (fp_openVV(1, 0, &g_form) != 0) return -1;
    double amount = 0.0;
    // Kept for the return after OK: the write below can create or delete the record, and the
    // caller is told how things stood before it.
    const int found = ReadFIIAdjustment(ctapCode, &amount, kSource);
    fp_pokemoney(&g_form, kFIIAdjustmentAmount, amount);
    int result = 0;
    if (fp_proceasy(0, 0) != 0) {
        result = found;
        if (WriteFIIAdjustment(ctapCode, fp_getmoney(&g_form, kFIIAdjustmentAmount), kSource) == PageStore::Failed) {
            // The record store has reported why.
            wp_messagebox(kTitle, "^eThe adjustment could not be saved.");
            result = -1;
        }
    }
    fp_close();
    return result;
}
