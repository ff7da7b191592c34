#pragma once
// Form pieces that the data-entry pages share: the CTAP period list and the period-start dialog.

#include <cstdint>
#include <string>
#include <vector>

#include "bustaxdialogs/PeriodStartDateNotKnownDialog.h"
#include "forms/forms.h"
#include "forms/oldforms.h"

// Fills a drop-down list field of an old form with one line per CTAP of the loaded period ("1: dd/mm/yyyy -
// dd/mm/yyyy") and chooses the line of the CTAP code (6, 7, 13, 14; any other code the first line). A code whose
// CTAP the period does not have leaves the field without a choice. Nothing happens without a CTAP collection.
void FillCTAPPeriodCombo(std::int32_t code, FP_FORMHANDLE form, long field);
// The same for a drop-down list field of a form object.
void FillCTAPPeriodCombo(std::int32_t code, fp_COMBO_FIELD& list);
// The lines of the list, one per CTAP of the loaded period; none without a CTAP collection.
std::vector<std::string> CTAPPeriodLines();

// The period-start dialog with the module's title, message and buttons.
class CTaxPeriodStartDateNotKnownDialog : public CPeriodStartDateNotKnownDialogBase {
public:
    CTaxPeriodStartDateNotKnownDialog(const PMCO_INT_REF& client, long periodEnd);
    ~CTaxPeriodStartDateNotKnownDialog() override = default;
};
