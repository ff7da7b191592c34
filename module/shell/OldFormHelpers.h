#pragma once
// Helpers for the screens built on the oldest kind of form (proc_form): running a form until the person saves or
// agrees to lose the changes, and switching single fields on and off through their flags.

#include "forms/oldforms.h"

// Runs the form from the start mode until it is saved or left. 1 when the form is to be saved: the save key with
// a field changed, or the save key on an unchanged form when saveDefault is 1. Leaving a changed form asks
// "Information will NOT be saved. O.K.? "; No runs the form again. A start mode of -1 never asks.
int ProcessOldForm(fpg_FORM* form, int startMode, int saveDefault);

// Field numbers count from 1; a number outside the form's fields does nothing (the type answers 0).
void SetOldFormFieldFlagsAndRedraw(fpg_FORM* form, int field, unsigned bits);
void ClearOldFormFieldFlagsAndRedraw(fpg_FORM* form, int field, unsigned bits);
void SetOldFormFieldFlags(fpg_FORM* form, int field, unsigned bits);
void ClearOldFormFieldFlags(fpg_FORM* form, int field, unsigned bits);
int GetOldFormFieldType(const fpg_FORM* form, int field);

// On the current form: the field becomes enterable (flags protected, greyed and skipped cleared) or not.
void EnableCurrentFormField(long fieldId);
void DisableCurrentFormField(long fieldId);

// The common field-exit answer of the older forms: the field is accepted.
long OldFormFieldAccepted(int field, int flag);
