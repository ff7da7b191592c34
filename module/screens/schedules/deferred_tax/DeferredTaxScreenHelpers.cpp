/*
 * Gives the deferred tax screens one way to read and set a rate field, show the currency note and
 * report a refused store. It keeps no state, so each call works on the form passed in.
 */
#include "screens/schedules/deferred_tax/DeferredTaxScreenHelpers.h"

#include "bustaxaccounts/AccountTotals.h"
#include "forms/forms.h"
#include "records/client/FunctionalCurrency.h"
#include "winctl/boxes.h"

namespace {

// The cast gives null when the control is of another kind, so one null check covers a missing
// form, field or type.
fp_NUMBER_FIELD* RateField(FP_FORMHANDLE form, long id) {
    fp_FORM* object = fp_formobject(form);
    return object != nullptr ? dynamic_cast<fp_NUMBER_FIELD*>(object->find_field(id)) : nullptr;
}

}  // namespace

double DeferredTaxRateField(FP_FORMHANDLE form, long id) {
    const fp_NUMBER_FIELD* field = RateField(form, id);
    return field != nullptr ? field->get() : 0.0;
}

void SetDeferredTaxRateField(FP_FORMHANDLE form, long id, double rate) { fp_pokemoney(form, id, rate); }

void ShowCurrencyNote(FP_FORMHANDLE form, long id) {
    fp_appearance(form, id, 2, 2);
    if (CAccountTotalHelper::GetPostingCurrency() == 0) return;
    fp_appearance(form, id, 1, 2);
    fp_pokestring(form, id, GetScreenCurrencyConversionNote().c_str());
}

void ReportDeferredTaxStoreRefused(const char* title) {
    wp_messagebox(title, "^eThe figures could not be saved. Nothing on the screen has been lost; try again or cancel.");
}
