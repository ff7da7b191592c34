/*
 * Runs the oldest kind of form to a save-or-leave decision and changes the flags of single fields.
 * The functions that take a form and a field number find the field through FieldAt, which screens
 * out bad numbers. The two current-form functions work by field id and pass a null form instead.
 */
#include "shell/OldFormHelpers.h"

#include "records/client/ClientAddressTables.h"
#include "winctl/boxes.h"

namespace {

constexpr unsigned kEnterableBits = FP_FLAG_PROTECT | FP_FLAG_SKIP | FP_FLAG_GREYED;

fpg_FIELD* FieldAt(const fpg_FORM* form, int field) {
    if (form == nullptr || form->fields == nullptr || field < 1 || field > form->count) return nullptr;
    // Field 1 is fields[0]. On a form with 5 fields, 0 and 6 both answer null.
    return &form->fields[field - 1];
}

// ORs each field's changed state into *state, stopping at the first change. True when a change was seen.
bool AnyFieldChanged(fpg_FORM* form, int* state) {
    // The state belongs to ProcessOldForm and outlives one run, so a change seen before the person
    // answered No still counts next time.
    for (int field = 1; field <= form->count && *state == 0; ++field) *state |= field_changed(form, field);
    return *state != 0;
}

}  // namespace

int ProcessOldForm(fpg_FORM* form, int startMode, int saveDefault) {
    if (form == nullptr) return 0;
    int state = 0;
    for (;;) {
        const int answer = proc_form(form, startMode);
        if (answer == FPG_SAVE) return AnyFieldChanged(form, &state) ? 1 : saveDefault;
        // A state of -1 makes the next test return 0, so a change is dropped without the question.
        if (startMode == -1) state = -1;
        if (state == -1 || !AnyFieldChanged(form, &state)) return 0;
        if (wp_promptbox("No Save", "Information will NOT be saved. O.K.? ", WP_YESNO, WP_YESKEY, 0) == WP_YESKEY)
            return 0;
    }
}

void SetOldFormFieldFlags(fpg_FORM* form, int field, unsigned bits) {
    if (fpg_FIELD* f = FieldAt(form, field)) f->flags |= bits;
}

void ClearOldFormFieldFlags(fpg_FORM* form, int field, unsigned bits) {
    if (fpg_FIELD* f = FieldAt(form, field)) f->flags &= ~bits;
}

void SetOldFormFieldFlagsAndRedraw(fpg_FORM* form, int field, unsigned bits) {
    if (FieldAt(form, field) == nullptr) return;
    SetOldFormFieldFlags(form, field, bits);
    disp_overlap(form, field);
}

void ClearOldFormFieldFlagsAndRedraw(fpg_FORM* form, int field, unsigned bits) {
    if (FieldAt(form, field) == nullptr) return;
    ClearOldFormFieldFlags(form, field, bits);
    disp_overlap(form, field);
}

int GetOldFormFieldType(const fpg_FORM* form, int field) {
    const fpg_FIELD* f = FieldAt(form, field);
    // Going through unsigned char keeps the answer within 0 to 255, never negative.
    return f != nullptr ? static_cast<int>(static_cast<unsigned char>(f->kind)) : 0;
}

void EnableCurrentFormField(long fieldId) {
    // The flags change before fp_dispfield so that the redrawn field shows its new state.
    fp_fifclear(nullptr, fieldId, kEnterableBits);
    EnableFormField(nullptr, fieldId);
    fp_dispfield(nullptr, fieldId);
}

void DisableCurrentFormField(long fieldId) {
    fp_fifset(nullptr, fieldId, kEnterableBits);
    DisableFormField(nullptr, fieldId);
    fp_dispfield(nullptr, fieldId);
}

long OldFormFieldAccepted(int, int) { return 0; }
