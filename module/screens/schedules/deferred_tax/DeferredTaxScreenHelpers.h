#pragma once
// What the deferred tax screens share: their rate fields, the currency conversion note and the report of a refused
// store.

#include "forms/oldforms.h"

// The value of a rate (percentage) field of an open form; 0 when the form has no such field.
double DeferredTaxRateField(FP_FORMHANDLE form, long id);
void SetDeferredTaxRateField(FP_FORMHANDLE form, long id, double rate);
// Hides the note field; for a client posting in another currency than sterling shows it with the screen's
// currency conversion note.
void ShowCurrencyNote(FP_FORMHANDLE form, long id);
// Tells the person that the screen's figures could not be stored and that nothing keyed has been lost.
void ReportDeferredTaxStoreRefused(const char* title);
