/*
 * Runs a form made of pages, of which at most one is current, chosen by an index into the page
 * list. Tab changes first ask the field being left, and confirming asks the pages in order, then
 * the container itself. A non-zero field id from these checks means that field keeps the focus.
 * With no current page, the container acts as an ordinary form.
 */
#include <algorithm>

#include "forms/forms.h"
#include "internal.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

fp_FORM_CONTAINER::fp_FORM_CONTAINER(int dialog_id, HINSTANCE instance) : fp_FORM(dialog_id, instance) {
    fp::detail::BuildingContainer() = this;
}

fp_FORM_CONTAINER::~fp_FORM_CONTAINER() {
    // Cleared only if it still names this container, since one constructed later may have taken
    // its place.
    if (fp::detail::BuildingContainer() == this) fp::detail::BuildingContainer() = nullptr;
}

void fp_FORM_CONTAINER::add_page(fp_FORM* page) {
    if (page == nullptr || page == this) return;
    // A page is listed once, so adding it again keeps its position and tab number.
    if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
}

fp_FORM* fp_FORM_CONTAINER::current_page() const {
    if (current_ < 0 || static_cast<size_t>(current_) >= pages_.size()) return nullptr;
    return pages_[static_cast<size_t>(current_)];
}

fp_FORM* fp_FORM_CONTAINER::active_page() {
    fp_FORM* p = current_page();
    return p != nullptr ? p : this;
}

void fp_FORM_CONTAINER::set_page(fp_FORM* page, long field, bool) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] == page) {
            fp_FORM* old = current_page();
            // The index changes before page_has_changed runs, so current_page() already gives the
            // new page there. Choosing the same page skips that call but still sets a requested
            // focus.
            current_ = static_cast<int>(i);
            if (old != page) page_has_changed(old, page);
            if (field != 0) page->set_focus(field);
            return;
        }
}

void fp_FORM_CONTAINER::set_page(int index) {
    if (index >= 0 && static_cast<size_t>(index) < pages_.size()) set_page(pages_[static_cast<size_t>(index)]);
}

fp_FORM* fp_FORM_CONTAINER::find_form(int dialog_id) const {
    for (auto* p : pages_)
        if (p->dialog_id() == dialog_id) return p;
    return nullptr;
}

bool fp_FORM_CONTAINER::confirm_cancel_all_pages() {
    bool changed = has_form_data_changed();
    for (auto* p : pages_) changed = changed || p->has_form_data_changed();
    // The question is asked only when the container or a page has changed data.
    return !changed || confirm_cancel();
}

bool fp_FORM_CONTAINER::process() {
    if (!is_open()) {
        open(true);
        // Set only when the form was opened here, not when the caller had opened it already.
        opened_by_process_ = true;
    }
    for (auto* p : pages_)
        if (!p->is_open()) p->open(true);
    return fp_FORM::process();
}

void fp_FORM_CONTAINER::page_has_changed(fp_FORM*, fp_FORM*) {}
bool fp_FORM_CONTAINER::message_hook(unsigned, unsigned long, long) { return false; }

bool fp_FORM_CONTAINER::choose_tab(const std::string& tab, std::string* error) {
    int index = -1;
    // "#2" picks the second tab, index 1; a lone "#" is matched as a title. A number out of range
    // leaves -1 and is reported as no such tab, so error must point to a string.
    if (tab.size() > 1 && tab[0] == '#') {
        long n = 0;
        std::string e;
        if (fp::ParseInteger(tab.substr(1), 9, &n, &e) && n >= 1 && n <= static_cast<long>(pages_.size()))
            index = static_cast<int>(n - 1);
    } else {
        for (size_t i = 0; i < pages_.size(); ++i)
            if (ua::TextMatches(pages_[i]->title(), tab)) index = static_cast<int>(i);
    }
    if (index < 0) {
        *error = "form \"" + title() + "\" has no tab \"" + tab + "\"";
        return false;
    }
    fp_FORM* page = current_page();
    if (index == current_) return true;
    if (page != nullptr) {
        // Read before leave_field so that the message names the field being left, wherever the
        // focus is afterwards.
        const long from = page->focus_field();
        const long held = page->leave_field(FP_EXIT_LEFT);
        if (held != 0) {
            *error = "field " + std::to_string(from) + " (" + ua::DisplayText(page->caption_of(from)) + ") kept the focus, so tab \"" +
                     tab + "\" cannot be shown";
            return false;
        }
    }
    set_page(index);
    fp_FORM* now = current_page();
    long first = now->focus_field();
    // Without a remembered focus, the first visible, enabled field in tab order that is not a
    // button is entered.
    if (first == 0)
        for (auto* f : now->tab_order())
            if (f->is_visible() && f->is_enabled() && f->type() != FP_TYPE_BUTTON) {
                first = f->id();
                break;
            }
    if (first != 0) now->enter_field(first);
    return true;
}

long fp_FORM_CONTAINER::ok_check() {
    fp_FORM* page = current_page();
    if (page == nullptr) return fp_FORM::ok_check();
    // The current field is checked first; if it holds, no form_exit runs.
    const long held = page->leave_field(FP_EXIT_FORM);
    if (held != 0) return held;
    // Every page may refuse; the first that does is shown.
    for (size_t i = 0; i < pages_.size(); ++i) {
        const long at = pages_[i]->form_exit();
        if (at != 0) {
            // The refusing page must be shown before its field gets the focus, as it may not be
            // the current one.
            set_page(static_cast<int>(i));
            pages_[i]->set_focus(at);
            return at;
        }
    }
    return form_exit();
}

bool fp_FORM_CONTAINER::cancel_allowed() { return confirm_cancel_all_pages(); }

void fp_FORM_CONTAINER::fill_view(ua::FormView& v) const {
    fp_FORM* page = current_page();
    if (page == nullptr) {
        fp_FORM::fill_view(v);
        return;
    }
    page->fill_view(v);
    // These follow the page's fill_view because they replace the id and title it wrote with the
    // container's own.
    v.dialog_id = dialog_id();
    v.title = title();
    for (auto* p : pages_) v.tabs.push_back(ua::DisplayText(p->title()));
    v.tab = current_;
}
