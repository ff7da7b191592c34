// The shared library's form helper: moves, shrinks and expands a form's controls and the form itself. Headless, a
// form's control positions and sizes (dialog units) are kept here per form window, so what a layout did can be read
// back; a control or form never placed reads as all zeros.
#pragma once

#include <vector>

#include "windows/windows.h"

struct FormRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FormRect&) const = default;
};

class FormHelper {
public:
    // Places a control, or sets the form's own size (control id 0).
    static void SetControlRect(HWND form, long control, FormRect rect);
    static FormRect ControlRect(HWND form, long control);
    static FormRect FormSize(HWND form) { return ControlRect(form, 0); }

    static void MoveFieldsUp(HWND form, const std::vector<long>& controls, int amount);
    static void MoveFieldsDown(HWND form, const std::vector<long>& controls, int amount);
    // The form's height less or more the amount.
    static void ShrinkForm(HWND form, int amount);
    static void ExpandForm(HWND form, int amount);
    // A control's height less or more the amount.
    static void ShrinkControl(HWND form, long control, int amount);
    static void ExpandControl(HWND form, long control, int amount);

    // Forgets every position of a form window (when it closes).
    static void Forget(HWND form);

    // Takes controls out of a form: each is hidden and, when it is a field, disabled, so the person neither sees
    // nor reaches it and its value stays as it was. With close_gap the controls below move up into their space.
    static void ZapFields(HWND form, const std::vector<long>& controls, bool close_gap);
};
