/*
 * Keeps a table of control rectangles per form window and does layout arithmetic on it: moving,
 * growing, shrinking, and hiding fields. The rectangle calls change only this table, not the
 * windows. Control id 0 stands for the form itself, so form and control heights share one path.
 */
#include "forms/FormHelper.h"

#include "forms/forms.h"
#include "winctl/window.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::map<std::pair<HWND, long>, FormRect>& Rects() {
    static std::map<std::pair<HWND, long>, FormRect> rects;
    return rects;
}

void MoveBy(HWND form, const std::vector<long>& controls, int dy) {
    // Indexing creates a default rectangle for an unrecorded control; an id listed twice moves
    // twice.
    for (long id : controls) Rects()[{form, id}].y += dy;
}

}  // namespace

void FormHelper::SetControlRect(HWND form, long control, FormRect rect) { Rects()[{form, control}] = rect; }

FormRect FormHelper::ControlRect(HWND form, long control) {
    const auto it = Rects().find({form, control});
    return it == Rects().end() ? FormRect{} : it->second;
}

void FormHelper::MoveFieldsUp(HWND form, const std::vector<long>& controls, int amount) {
    MoveBy(form, controls, -amount);
}
void FormHelper::MoveFieldsDown(HWND form, const std::vector<long>& controls, int amount) {
    MoveBy(form, controls, amount);
}
void FormHelper::ShrinkForm(HWND form, int amount) { ShrinkControl(form, 0, amount); }
void FormHelper::ExpandForm(HWND form, int amount) { Rects()[{form, 0}].height += amount; }
void FormHelper::ShrinkControl(HWND form, long control, int amount) {
    FormRect& r = Rects()[{form, control}];
    // Height stops at 0: shrinking 20 by 30 leaves 0, not -10.
    r.height = std::max(0, r.height - amount);
}
void FormHelper::ExpandControl(HWND form, long control, int height) {
    Rects()[{form, control}].height += height;
}

void FormHelper::Forget(HWND form) {
    auto& rects = Rects();
    // Erasing invalidates the iterator, so the loop continues from the one erase returns.
    for (auto it = rects.begin(); it != rects.end();) it = it->first.first == form ? rects.erase(it) : std::next(it);
}

void FormHelper::ZapFields(HWND form, const std::vector<long>& controls, bool close_gap) {
    if (form == nullptr) return;
    fp_FORM* owner = fp_FORM::from_window(form);
    int gap = 0;
    for (long id : controls) {
        if (owner != nullptr) {
            owner->show_field(id, false);
            if (fp_FIELD* f = owner->find_field(id)) f->disable();
        } else {
            ShowWindow(GetDlgItem(form, static_cast<int>(id)), SW_HIDE);
        }
        const FormRect r = ControlRect(form, id);
        // The gap is the tallest rectangle, not the sum: heights 12, 20 and 14 shrink the form by
        // 20.
        if (r.height > gap) gap = r.height;
    }
    if (close_gap && gap > 0) ShrinkForm(form, gap);
}
