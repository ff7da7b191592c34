/*
 * Opens a dialog form, drives it with actions from the user agent and closes it with OK or Cancel.
 * Forms join the Building() list on construction and fields attach to the last one there. open()
 * makes windows from the registered dialog table and the attached fields; process() then takes
 * actions one at a time, and run_action carries them out on the active page. Focus moves through
 * leave_field and enter_field, which call the virtual hooks of derived forms; exit hooks answer 0
 * to accept or the id of a field to stay at. Windows point back to forms and fields through their
 * user data.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "forms/forms.h"
#include "forms/format.h"
#include "internal.h"
#include "helpers/kqhelpers.h"
#include "useragent/agents.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace fp::detail {

// Holds every live form in order of construction, not just those still being set up: a form leaves
// the list in its destructor. The last entry receives new fields, and open() searches the list for
// the container that owns a page.
std::vector<fp_FORM*>& Building() {
    static std::vector<fp_FORM*> forms;
    return forms;
}

fp_FORM_CONTAINER*& BuildingContainer() {
    // While this is set, each newly constructed form other than the container becomes one of its
    // pages. It is returned by reference so that callers can set it, and open() clears it when the
    // container itself opens.
    static fp_FORM_CONTAINER* container = nullptr;
    return container;
}

}  // namespace fp::detail

namespace {

std::map<int, fp_DIALOG>& Dialogs() {
    // A std::map keeps its elements in place when others are added, so pointers from fp_finddialog
    // stay valid as more dialogs register. Being a function-local static, it also exists for
    // registrations made during static initialisation.
    static std::map<int, fp_DIALOG> d;
    return d;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// How often a field's exit check has kept the focus when the form was being closed.
std::size_t g_closingFieldsHeld = 0;

// The first box since entry `from` of the transcript that a script had no answer for and that took its default
// button ("" when every box was answered or none came).
std::string BoxTakenByDefault(const ua::Transcript& transcript, std::size_t from) {
    const std::vector<ua::TranscriptEntry>& entries = transcript.Entries();
    bool unanswered = false;
    for (std::size_t i = from; i < entries.size(); ++i) {
        const ua::TranscriptEntry& e = entries[i];
        // The rfind with position 0 tests for a prefix only. The note about the unanswered box
        // comes before the box entry itself, so the next Box entry after it is the one that took
        // its default.
        if (e.kind == ua::EntryKind::Note && e.text.rfind("script has nothing for box ", 0) == 0) unanswered = true;
        else if (unanswered && e.kind == ua::EntryKind::Box) return e.text;
    }
    return "";
}

LRESULT FormWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    fp_FORM* form = fp_FORM::from_window(window);
    // The form's own procedure sees the message first. Returning true ends the handling; false
    // passes it on to the default procedure.
    if (form != nullptr && form->dialog_procedure(message, static_cast<unsigned long>(wparam), static_cast<long>(lparam)))
        return TRUE;
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT FieldWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // open_children stores the field here, and detach() and close() set it back to 0, so null
    // means the window no longer has a field and takes the default handling.
    auto* field = reinterpret_cast<fp_FIELD*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (field != nullptr) {
        switch (message) {
            // The flag is updated and the message still goes on to the default procedure, unlike
            // the check messages, which are answered here.
            case EM_SETREADONLY: field->set_flag_display_only(wparam != 0); break;
            case BM_SETCHECK:
                // Only tick fields keep a check state through these messages; on any other field
                // setting it has no effect and reading it gives 0.
                if (auto* tick = dynamic_cast<fp_TICK_FIELD*>(field)) tick->set(wparam == BST_CHECKED);
                return 0;
            case BM_GETCHECK:
                if (auto* tick = dynamic_cast<fp_TICK_FIELD*>(field)) return tick->get() ? BST_CHECKED : BST_UNCHECKED;
                return 0;
            default: break;
        }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

const char* ClassFor(const fp_FIELD& f) {
    switch (f.type()) {
        case FP_TYPE_BUTTON:
        case FP_TYPE_TICK:
        case FP_TYPE_RADIO:
        case FP_TYPE_LINK: return "Button";
        case FP_TYPE_LIST: return "ComboBox";
        default: return "Edit";
    }
}

const char* ClassFor(fp_CONTROL_KIND kind) {
    switch (kind) {
        case fp_CONTROL_KIND::ListView: return "SysListView32";
        case fp_CONTROL_KIND::TreeView: return "SysTreeView32";
        case fp_CONTROL_KIND::Group: return "Button";
        default: return "Static";
    }
}

}  // namespace

// ---- Dates ----------------------------------------------------------------------------------------------------------

long fp_datetoint(int day, int month, int year) { return date_to_int(day, month, year); }
long fp_builddate(int day, int month, int year) { return date_to_int(day, month, year); }
void fp_inttodate(long day_number, fpw_DATE* out) {
    if (out == nullptr) return;
    int d = 0, m = 0, y = 0;
    int_to_date(day_number, &d, &m, &y);
    out->day = static_cast<std::uint8_t>(d);
    out->month = static_cast<std::uint8_t>(m);
    out->year = y;
}

// ---- Dialog tables -----------------------------------------------------------------------------------------------------

void fp_registerdialog(fp_DIALOG dialog) { Dialogs()[dialog.id] = std::move(dialog); }
// Constructing an object of this type registers its table, so a namespace-scope object does so
// during static initialisation. A second table with the same id replaces the first.
fp_DIALOG_REGISTRATION::fp_DIALOG_REGISTRATION(fp_DIALOG dialog) { fp_registerdialog(std::move(dialog)); }
const fp_DIALOG* fp_finddialog(int dialog_id) {
    // The lookup uses find() because operator[] would add an empty dialog for an unknown id.
    // Callers have to expect null.
    auto it = Dialogs().find(dialog_id);
    return it == Dialogs().end() ? nullptr : &it->second;
}
std::vector<const fp_DIALOG*> fp_registereddialogs() {
    std::vector<const fp_DIALOG*> out;
    // The map is sorted, so the dialogs come out in ascending order of id, not of registration.
    for (const auto& [id, dialog] : Dialogs()) out.push_back(&dialog);
    return out;
}

// ---- The status line ---------------------------------------------------------------------------------------------------

void dsp(const char* text) { ua::ShowStatus(text ? text : ""); }
void clrdsp() { ua::ShowStatus(""); }

// ---- fp_FORM ---------------------------------------------------------------------------------------------------------------

fp_FORM::fp_FORM(int dialog_id, HINSTANCE) : dialog_id_(dialog_id) {
    // Every form refuses an amount the records cannot hold, unless told to keep it after saying so.
    refuse_out_of_range_ = true;
    const fp_DIALOG* d = fp_finddialog(dialog_id);
    // A form without a table, or with an untitled one, still gets a usable name: id 120 becomes
    // "Form 120".
    title_ = d != nullptr && !d->title.empty() ? d->title : "Form " + std::to_string(dialog_id);
    // This has to happen in the base constructor, so that fields constructed afterwards as members
    // of the derived form find this form at the end of the list.
    fp::detail::Building().push_back(this);
    fp_FORM_CONTAINER* container = fp::detail::BuildingContainer();
    // The container's own base constructor may run this too; the address comparison keeps it from
    // becoming a page of itself.
    if (container != nullptr && container != static_cast<void*>(this)) container->add_page(this);
}

fp_FORM::~fp_FORM() {
    // Closing comes first because it finds the field windows through the form. The fields'
    // pointers are cleared afterwards, so that a field outliving the form does not call detach()
    // on it.
    close();
    for (auto* f : fields_) f->form_ = nullptr;
    auto& b = fp::detail::Building();
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
}

void fp_FORM::attach(fp_FIELD* field) {
    field->form_ = this;
    fields_.push_back(field);
}

void fp_FORM::detach(fp_FIELD* field) {
    // The window's pointer must be cleared while form_ is still set, since wpid() finds the window
    // through the form. Otherwise a later message would reach a field that is gone.
    if (HWND w = field->wpid()) SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
    field->form_ = nullptr;
    // A focus of 0 stands for no focused field, which leave_field treats as free to go.
    if (focus_ == field->id()) focus_ = 0;
}

// Runs the form until it is done and returns true for OK, false for Cancel or a stop. A form that
// was already open stays open afterwards; one opened here is closed again by finish().
bool fp_FORM::process() {
    if (!is_open()) {
        open(true);
        opened_by_process_ = true;
    }
    if (!visible_) show_form(1);
    running_ = true;
    ua::UserAgent& agent = ua::Agent();
    fp_FORM* page = active_page();
    // The starting field is the page's own start field, then, for a page of a container, the field
    // it last had in focus, then the start field of this form.
    long first = page->start_field_ != 0 ? page->start_field_ : (page != this ? page->focus_ : 0);
    if (first == 0) first = start_field_;
    if (first == 0 || page->find_field(first) == nullptr) {
        first = 0;
        // Without a usable start field the first visible, enabled field in tab order that is not a
        // button gets the focus. If there is none, the form runs with no field entered.
        for (auto* f : page->tab_order())
            if (f->is_visible() && f->is_enabled() && f->type() != FP_TYPE_BUTTON) {
                first = f->id();
                break;
            }
    }
    if (first != 0) page->enter_field(first);
    // The form is recorded after the first field is entered, so that whatever field_entry changes
    // already shows in the transcript.
    record_open();
    bool ok = false;
    ok_pressed_ = false;
    for (;;) {
        // The stop request is checked before asking for another action, so a stop raised inside a
        // nested form also ends this one.
        if (agent.Stopping()) {
            ok = false;
            break;
        }
        const ua::Action a = agent.NextFormAction(view());
        bool done = false;
        run_action(a, &done, &ok);
        // An action can leave ok_pressed_ set to ask for OK. It is carried out after the action as
        // a copy with the verb changed, so messages still point at the original action. The flag
        // is dropped every time round, so one request presses OK once.
        if (!done && ok_pressed_) {
            ua::Action press = a;
            press.verb = ua::Verb::Ok;
            run_action(press, &done, &ok);
        }
        ok_pressed_ = false;
        if (done) break;
    }
    finish(ok);
    return ok;
}

void fp_FORM::record_open() {
    ua::Agent().transcript().Add(ua::EntryKind::FormOpened, describe());
}

void fp_FORM::finish(bool ok) {
    running_ = false;
    ua::Agent().transcript().Add(ua::EntryKind::FormClosed,
                                 "form " + Quoted(title_) + " closed: " + (ok ? "OK" : "Cancel"));
    // Only a window that process() opened is closed here; a caller that opened the form itself
    // also closes it.
    if (opened_by_process_) {
        close();
        opened_by_process_ = false;
    }
}

std::string fp_FORM::describe() const {
    const ua::FormView v = view();
    std::string out = "form " + Quoted(v.title) + " (" + std::to_string(v.dialog_id) + ") opened";
    // A negative tab index, meaning none chosen, is shown as the first tab so that it does not
    // index outside the list.
    if (!v.tabs.empty()) out += " on tab " + Quoted(v.tabs[static_cast<size_t>(std::max(0, v.tab))]);
    for (const auto& f : v.fields) {
        if (!f.visible) continue;
        out += "\n  " + std::to_string(f.id) + " " + f.caption + " [" + f.kind + "]";
        // Buttons hold no value, so they are listed without one. Hidden fields have already been
        // skipped, so the text shows what a person would see.
        if (f.kind != "button") out += " = " + f.value;
        if (!f.enabled) out += " (disabled)";
        // A list view shows its rows: they are what the person reads on it.
        if (f.kind == "list view")
            for (size_t i = 0; i < f.choices.size(); ++i)
                out += "\n    row " + std::to_string(i + 1) + ": " + f.choices[i];
    }
    return out;
}

// Carries out one action. The return value says whether it worked, while *done alone decides
// whether the loop in process() ends and *ok what it then returns. An action that fails therefore
// leaves the form open unless *done is set too.
bool fp_FORM::run_action(const ua::Action& a, bool* done, bool* ok) {
    ua::UserAgent& agent = ua::Agent();
    fp_FORM* page = active_page();
    switch (a.verb) {
        case ua::Verb::Ok: {
            // Both marks are taken before ok_check so that afterwards only boxes and refusals
            // raised by this press are looked at, not ones from earlier actions.
            const std::size_t seen = agent.transcript().Entries().size();
            const std::size_t held = g_closingFieldsHeld;
            const long at = ok_check();
            if (at != 0) {
                const std::string stays = "form " + Quoted(title_) + " stays at field " + std::to_string(at) + " (" +
                                          ua::DisplayText(active_page()->caption_of(at)) + ")";
                agent.transcript().Add(ua::EntryKind::Note, stays);
                // When the agent itself presses OK, a refusal still ends the form, as a cancel. A
                // scripted OK leaves the form open, so the script can correct the field and try
                // again.
                if (a.by_agent) {
                    *done = true;
                    *ok = false;
                } else if (g_closingFieldsHeld != held) {
                    // A field's exit check kept the focus, as when moving to another field: when the script let
                    // its box take the default it went on as if OK had closed the form, so the run stops here.
                    if (const std::string box = BoxTakenByDefault(agent.transcript(), seen); !box.empty())
                        agent.Fail(a, stays + ": " + box);
                }
                return false;
            }
            *done = true;
            *ok = true;
            return true;
        }
        case ua::Verb::Cancel:
            if (!cancel_allowed()) {
                // The agent's own cancel closes the form even when the question about lost changes
                // is not answered with yes. *ok is not touched, and it is still false because
                // process() starts it so.
                if (a.by_agent) {
                    agent.transcript().Add(ua::EntryKind::Note, "form " + Quoted(title_) + " closed without saving at the end of the run");
                    *done = true;
                }
                return false;
            }
            // What the form holds is being discarded: the field in hand is not checked nor its exit run, so no
            // refusal of a figure that is thrown away shows and nothing of it is stored.
            *done = true;
            *ok = false;
            return true;
        case ua::Verb::Stop:
            // The stop is asked of the agent, not just of this form, so that forms further out end
            // as well when their loops look at Stopping().
            agent.RequestStop("stop at " + a.Where());
            *done = true;
            *ok = false;
            return true;
        case ua::Verb::Press: {
            const unsigned key = static_cast<unsigned>(a.number);
            // Taken-over keys come before the built-in ones, so a form can give Enter, Escape, F1
            // or F4 its own meaning. When both the page and the outer form have taken the key, the
            // page gets it.
            if (key_taken_over(key) || page->key_taken_over(key)) {
                unsigned long k = key;
                bool x = false, y = false, z = false;
                fp_FORM* target = page->key_taken_over(key) ? page : this;
                target->key_pressed(page->focus_field(), k, x, y, z);
                return true;
            }
            // Enter and Escape are turned into the OK and Cancel actions, so they go through the
            // same checks and questions. The copy keeps the rest of the action, including whether
            // the agent made it.
            if (key == VK_RETURN) return run_action([&] { ua::Action o = a; o.verb = ua::Verb::Ok; return o; }(), done, ok);
            if (key == VK_ESCAPE) return run_action([&] { ua::Action c = a; c.verb = ua::Verb::Cancel; return c; }(), done, ok);
            if (key == VK_F1) {
                wp_help(window_, 0, registry_key().c_str(), dialog_id_);
                return true;
            }
            if (key == VK_F4 && page->focus_field() != 0) {
                bool flag = false;
                // The browser hook returns the id of a field to focus next, or 0 to leave the
                // focus where it is.
                const long r = page->field_browser(page->focus_field(), flag);
                if (r != 0) page->set_focus(r);
                return true;
            }
            agent.transcript().Add(ua::EntryKind::Note, "key " + ua::KeyName(key) + " does nothing in form " + Quoted(title_));
            return true;
        }
        case ua::Verb::Tab: {
            std::string error;
            if (!choose_tab(a.target, &error)) {
                agent.Fail(a, error);
                return false;
            }
            return true;
        }
        case ua::Verb::ExpectField: {
            std::string error;
            fp_FIELD* f = page->resolve(a.target, &error);
            if (f == nullptr) {
                agent.Fail(a, error);
                return false;
            }
            std::string shown = f->text();
            // The shown text is compared first. For money the amounts are compared as well, so
            // that 12.5 agrees with a shown 12.50. The two empty marks must agree too, so that an
            // empty field does not pass for 0.
            bool same = ua::TextMatches(shown, a.value);
            if (!same && f->type() == FP_TYPE_MONEY) {
                double want = 0, have = 0;
                bool e1 = false, e2 = false;
                std::string err;
                same = fp::ParseMoney(a.value, 6, &want, &e1, &err) && fp::ParseMoney(shown, 6, &have, &e2, &err) &&
                       e1 == e2 && want == have;
            }
            if (!same) {
                agent.Fail(a, "field " + ua::DisplayText(f->caption()) + " shows " + Quoted(shown) + ", not " + Quoted(a.value));
                return false;
            }
            return true;
        }
        case ua::Verb::Set:
        case ua::Verb::Tick:
        case ua::Verb::Untick:
        case ua::Verb::Choose:
        case ua::Verb::Push:
        case ua::Verb::Select:
        case ua::Verb::DoubleClick: {
            if (a.verb == ua::Verb::Push) {
                // "1" and "OK" press OK, "2" and "Cancel" press Cancel, but only when the page has
                // no field with that id. If it has one, the push goes on to that field and its
                // hooks decide.
                if (a.target == "1" || ua::TextMatches(a.target, "OK"))
                    if (page->find_field(1) == nullptr)
                        return run_action([&] { ua::Action o = a; o.verb = ua::Verb::Ok; return o; }(), done, ok);
                if (a.target == "2" || ua::TextMatches(a.target, "Cancel"))
                    if (page->find_field(2) == nullptr)
                        return run_action([&] { ua::Action c = a; c.verb = ua::Verb::Cancel; return c; }(), done, ok);
            }
            std::string error;
            fp_FIELD* f = page->resolve(a.target, &error);
            if (f == nullptr) {
                // Fields are tried first. List views and trees are plain controls, not fields, so
                // they are looked for only with verbs that pick a row; Choose is let through so
                // that apply_to_control can say which verb to use.
                if (a.verb == ua::Verb::Select || a.verb == ua::Verb::DoubleClick || a.verb == ua::Verb::Choose) {
                    if (HWND control = page->resolve_control(a.target)) return page->apply_to_control(a, control);
                }
                agent.Fail(a, error);
                return false;
            }
            // The call goes to the page because focus, hooks and the changed mark belong to the
            // form that holds the field.
            return page->apply_to_field(a, f);
        }
        case ua::Verb::Answer:
            agent.Fail(a, "no box is open: form " + Quoted(title_) + " is waiting");
            return false;
        default:
            agent.Fail(a, std::string(Quoted(ua::VerbName(a.verb))) + " cannot be done while form " + Quoted(title_) +
                              " is waiting");
            return false;
    }
}

// Finds a field by id when the target is a number, otherwise by caption. Two fields with a
// matching caption are an error and not a first-wins choice, and hidden fields count too, so the
// id is needed then.
fp_FIELD* fp_FORM::resolve(const std::string& target, std::string* error) const {
    long id = 0;
    if (ua::TargetIsId(target, &id)) {
        if (fp_FIELD* f = find_field(id)) return f;
        *error = "form " + Quoted(title_) + " has no field " + target;
        return nullptr;
    }
    fp_FIELD* found = nullptr;
    for (auto* f : tab_order())
        if (ua::TextMatches(f->caption(), target)) {
            if (found != nullptr) {
                *error = "form " + Quoted(title_) + " has more than one field captioned " + Quoted(target) + ": use its id";
                return nullptr;
            }
            found = f;
        }
    if (found == nullptr) *error = "form " + Quoted(title_) + " has no field " + Quoted(target);
    return found;
}

HWND fp_FORM::resolve_control(const std::string& target) const {
    if (window_ == nullptr) return nullptr;
    long id = 0;
    if (ua::TargetIsId(target, &id)) {
        HWND c = GetDlgItem(window_, static_cast<int>(id));
        // Only list views and trees qualify here; a label or group box with the same id gives
        // null.
        return c != nullptr && (c->list || c->tree) ? c : nullptr;
    }
    // Unlike resolve(), this takes the first control with a matching caption and does not report a
    // second one.
    for (HWND c : window_->children)
        if ((c->list || c->tree) && ua::TextMatches(caption_of(c->id), target)) return c;
    return nullptr;
}

// Works in three stages: refuse what the field cannot take, move the focus, then change the value
// and call the hooks. A refusal in the first stage has run no hook and changed nothing.
bool fp_FORM::apply_to_field(const ua::Action& a, fp_FIELD* f) {
    ua::UserAgent& agent = ua::Agent();
    const std::string name = "field " + std::to_string(f->id()) + " (" + ua::DisplayText(f->caption()) + ")";
    if (!f->is_visible()) {
        agent.Fail(a, name + " is not shown");
        return false;
    }
    if (!f->is_enabled()) {
        agent.Fail(a, name + " is disabled");
        return false;
    }
    // Pushing stores nothing in the field, so a display-only button or link can still be pushed.
    const bool changes_value = a.verb != ua::Verb::Push;
    if (changes_value && f->is_display_only()) {
        agent.Fail(a, name + " is display only");
        return false;
    }
    // Check the kind before anything runs, so that a wrong line changes nothing.
    auto* tick = dynamic_cast<fp_TICK_FIELD*>(f);
    auto* radio = dynamic_cast<fp_RADIO_FIELD*>(f);
    auto* combo = dynamic_cast<fp_COMBO_FIELD*>(f);
    switch (a.verb) {
        case ua::Verb::Tick:
        case ua::Verb::Untick:
            if (tick == nullptr && radio == nullptr) {
                agent.Fail(a, name + " is a " + f->kind() + ", not a tick box");
                return false;
            }
            // Switching a radio button off by itself would leave its group with nothing chosen, so
            // the script has to choose another button.
            if (radio != nullptr && a.verb == ua::Verb::Untick) {
                agent.Fail(a, name + " is a radio button: choose another one of its group instead");
                return false;
            }
            break;
        case ua::Verb::Choose:
            if (combo == nullptr) {
                agent.Fail(a, name + " is a " + f->kind() + ", not a list");
                return false;
            }
            break;
        case ua::Verb::Push:
            if (f->type() != FP_TYPE_BUTTON && f->type() != FP_TYPE_LINK) {
                agent.Fail(a, name + " is a " + f->kind() + ", not a button");
                return false;
            }
            break;
        case ua::Verb::Set:
            if (f->type() == FP_TYPE_BUTTON || f->type() == FP_TYPE_LINK) {
                agent.Fail(a, name + " is a button: push it");
                return false;
            }
            break;
        default:
            // What gets here is a select or double-click aimed at a field, which works only on
            // rows of a control.
            agent.Fail(a, name + " is a " + f->kind() + ": " + ua::VerbName(a.verb) + " needs a list view or tree");
            return false;
    }
    // Moving to another field leaves the focused one first.
    if (f->id() != focus_) {
        // The id is remembered because leave_field may move focus_ to another field when it
        // refuses, and the message names both when they differ: field 10 can keep the focus "at
        // field 12".
        const long from = focus_;
        const long held = leave_field(FP_EXIT_LEFT);
        if (held != 0) {
            agent.Fail(a, "field " + std::to_string(from) + " (" + ua::DisplayText(caption_of(from)) + ") kept the focus" +
                              (held != from ? " (at field " + std::to_string(held) + ")" : "") + ", so " + name +
                              " cannot be reached");
            return false;
        }
        enter_field(f->id());
    }
    // Looked up after the focus has moved, so exit and entry hooks that change the inhibited list
    // count for this action already.
    const bool inhibited = std::find(inhibited_.begin(), inhibited_.end(), f->id()) != inhibited_.end();
    auto mark_changed = [&] {
        // Changes to an inhibited field do not mark the form as changed.
        if (!inhibited) data_changed_ = true;
    };
    bool flag = false;
    unsigned long key = 0;
    switch (a.verb) {
        case ua::Verb::Set: {
            // The text before and after keying is compared, so keying the value already there
            // marks nothing and runs no exit hook.
            const std::string before = f->text();
            std::string error;
            if (combo != nullptr) {
                if (!f->key(a.value, &error)) {
                    agent.Fail(a, name + ": " + error);
                    return false;
                }
                if (f->text() != before) {
                    mark_changed();
                    // A list reports a new choice at once through field_exit, without waiting for
                    // the focus to leave. A non-zero answer is where the focus goes next.
                    const long r = field_exit(f->id(), &key, FP_EXIT_CHOICE, flag);
                    if (r != 0) set_focus(r);
                }
                return true;
            }
            if (!f->key(a.value, &error)) {
                agent.Fail(a, name + ": " + error);
                return false;
            }
            // For text, numbers and dates this is all that happens now; their validation and exit
            // run when the focus leaves. Tick boxes and radio buttons go on to report a push.
            if (f->text() != before) mark_changed();
            if ((tick != nullptr || radio != nullptr) && f->text() != before) {
                field_pushed(f->id(), flag);
                const long r = field_exit(f->id(), &key, FP_EXIT_PUSHED, flag);
                if (r != 0) set_focus(r);
            }
            return true;
        }
        case ua::Verb::Tick:
        case ua::Verb::Untick: {
            const bool want = a.verb == ua::Verb::Tick;
            const bool now = tick != nullptr ? tick->get() : radio->get();
            // Already in the wanted state, so no hooks for a push run, though the focus has moved
            // to the field.
            if (now == want) return true;
            if (tick != nullptr) tick->set(want);
            else radio->set(true);
            mark_changed();
            field_pushed(f->id(), flag);
            const long r = field_exit(f->id(), &key, FP_EXIT_PUSHED, flag);
            if (r != 0) set_focus(r);
            return true;
        }
        case ua::Verb::Choose: {
            const int before = combo->get_index();
            std::string error;
            if (!combo->key(a.value, &error)) {
                agent.Fail(a, name + ": " + error);
                return false;
            }
            // The index is compared, not the text, so moving between two entries that read the
            // same still counts as a change.
            if (combo->get_index() != before) {
                mark_changed();
                const long r = field_exit(f->id(), &key, FP_EXIT_CHOICE, flag);
                if (r != 0) set_focus(r);
            }
            return true;
        }
        case ua::Verb::Push: {
            if (auto* link = dynamic_cast<fp_LINK_FIELD*>(f))
                agent.transcript().Add(ua::EntryKind::Note, "link opened: " + link->get());
            const long p = field_pushed(f->id(), flag);
            // A non-zero answer from field_pushed settles the push: the focus goes there and
            // field_exit is skipped. For tick boxes, above, that answer is ignored and field_exit
            // always follows.
            if (p != 0) {
                set_focus(p);
                return true;
            }
            const long r = field_exit(f->id(), &key, FP_EXIT_PUSHED, flag);
            if (r != 0) set_focus(r);
            return true;
        }
        default: return false;
    }
}

// Selects or double-clicks a row or node by sending the form window the notifications Windows
// sends for it: the selection change first, then the click, then the double-click. Handlers
// written for WM_NOTIFY therefore work unchanged.
bool fp_FORM::apply_to_control(const ua::Action& a, HWND control) {
    ua::UserAgent& agent = ua::Agent();
    const std::string name = "control " + std::to_string(control->id) + " (" + ua::DisplayText(caption_of(control->id)) + ")";
    if (!control->visible || !control->enabled) {
        agent.Fail(a, name + " is not shown or is disabled");
        return false;
    }
    if (a.verb == ua::Verb::Choose) {
        agent.Fail(a, name + " is a list view or tree: select or dblclick a row");
        return false;
    }
    NMHDR hdr;
    hdr.hwndFrom = control;
    hdr.idFrom = static_cast<UINT_PTR>(control->id);
    if (control->list) {
        auto& l = *control->list;
        int row = -1;
        // "#2" means the second row, index 1. A number out of range leaves row at -1 and ends in
        // the error below, without being tried as cell text.
        if (a.value.size() > 1 && a.value[0] == '#') {
            long n = 0;
            std::string e;
            if (fp::ParseInteger(a.value.substr(1), 9, &n, &e) && n >= 1 && n <= static_cast<long>(l.rows.size()))
                row = static_cast<int>(n - 1);
        } else {
            // The break leaves only the inner loop; the row < 0 condition stops the outer one, so
            // the first row with a matching cell wins.
            for (size_t i = 0; i < l.rows.size() && row < 0; ++i)
                for (const auto& cell : l.rows[i])
                    if (ua::TextMatches(cell, a.value)) {
                        row = static_cast<int>(i);
                        break;
                    }
        }
        if (row < 0) {
            agent.Fail(a, name + " has no row " + Quoted(a.value));
            return false;
        }
        // A row that is already selected sends no change notifications, but the click still
        // follows.
        if (l.selected != row) {
            NMLISTVIEW nm;
            nm.hdr = hdr;
            nm.hdr.code = LVN_ITEMCHANGING;
            nm.iItem = row;
            nm.uChanged = LVIF_STATE;
            nm.uNewState = LVIS_SELECTED;
            // A non-zero reply to LVN_ITEMCHANGING refuses the selection. That is an answer of the
            // form and not a mistake in the script, so it is noted and counts as done, and no
            // click is sent.
            if (SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0) {
                agent.transcript().Add(ua::EntryKind::Note, name + ": row " + std::to_string(row + 1) + " refused");
                return true;
            }
            // The selection is updated between the two notifications: a handler of
            // LVN_ITEMCHANGING still sees the old row, one of LVN_ITEMCHANGED the new one.
            l.selected = row;
            l.also_selected.clear();
            nm.hdr.code = LVN_ITEMCHANGED;
            SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
        }
        NMLISTVIEW click;
        click.hdr = hdr;
        click.iItem = row;
        click.hdr.code = NM_CLICK;
        SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&click));
        if (a.verb == ua::Verb::DoubleClick) {
            click.hdr.code = NM_DBLCLK;
            SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&click));
        }
        return true;
    }
    auto& t = *control->tree;
    wp::TreeNode* node = nullptr;
    if (a.value.size() > 1 && a.value[0] == '#') {
        long n = 0;
        std::string e;
        // Nodes are numbered in the order Flatten() gives, the same order fill_view lists them in,
        // so "#3" is the third node shown.
        auto all = t.Flatten();
        if (fp::ParseInteger(a.value.substr(1), 9, &n, &e) && n >= 1 && n <= static_cast<long>(all.size()))
            node = all[static_cast<size_t>(n - 1)];
    } else {
        node = t.Find(a.value);
    }
    if (node == nullptr) {
        agent.Fail(a, name + " has no node " + Quoted(a.value));
        return false;
    }
    if (t.selected != node) {
        // The node is set before the notification so that its handler reads the new selection.
        // Trees have no refusing step here, unlike lists.
        t.selected = node;
        hdr.code = TVN_SELCHANGED;
        SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }
    hdr.code = NM_CLICK;
    SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    if (a.verb == ua::Verb::DoubleClick) {
        hdr.code = NM_DBLCLK;
        SendMessageA(window_, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }
    return true;
}

void fp_FORM::enter_field(long id) {
    // The focus is set before the hooks run, so they see this field as the focused one.
    focus_ = id;
    bool flag = false;
    field_entry(id, flag);
    common_field_entered(id, true);
}

// Tries to leave the focused field and returns 0 when that works, or the id to stay at. The amount
// limit comes first, then field_validate, then field_exit, each only when the one before accepted;
// common_field_exited runs last and only on success.
long fp_FORM::leave_field(int exit_code) {
    fp_FIELD* f = find_field(focus_);
    // With no focused field there is nothing to check, so leaving succeeds.
    if (f == nullptr) return 0;
    const long id = f->id();
    // An amount the records cannot hold is said once, naming the field, and refused: the field keeps the focus, so
    // the form cannot be left through OK with it.
    if (auto* money = dynamic_cast<fp_MONEY_FIELD*>(f); money != nullptr && std::fabs(money->get()) > FP_MONEY_MAX) {
        const std::string caption = ua::DisplayText(caption_of(id));
        const std::string named = caption.empty() ? "field " + std::to_string(id) : caption;
        wp_messagebox("Error", ("Money value entered out of range: " + named + " takes amounts from -" +
                                fp::FormatMoney(FP_MONEY_MAX) + " to " + fp::FormatMoney(FP_MONEY_MAX) + ", not " +
                                fp::FormatMoney(money->get()) + ".")
                                   .c_str());
        // With the refusal switched off the box is still shown, but the amount is kept and the
        // normal checks go on.
        if (refuse_out_of_range_) return id;
    }
    bool flag = false;
    long r = field_validate(id, true, flag);
    if (r == 0) {
        unsigned long key = 0;
        r = field_exit(id, &key, exit_code, flag);
    }
    // Counts refusals by field_validate or field_exit on the way to closing the form. run_action
    // compares the count before and after to tell them from a refusal by form_exit or by the
    // amount limit, which returned earlier.
    if (r != 0 && exit_code == FP_EXIT_FORM) ++g_closingFieldsHeld;
    if (r != 0) {
        // An answer that is not a field of this form still blocks leaving; only the focus stays as
        // it was.
        if (find_field(r) != nullptr) focus_ = r;
        return r;
    }
    common_field_exited(id, true);
    return 0;
}

long fp_FORM::accept_field(long id) {
    if (find_field(id) == nullptr) return 0;
    bool flag = false;
    unsigned long key = 0;
    // Runs field_exit alone, for any field, focused or not: no amount limit, no validation and no
    // common_field_exited. Callers that need those have to go through leave_field.
    const long r = field_exit(id, &key, FP_EXIT_ACCEPT, flag);
    if (r != 0 && find_field(r) != nullptr) focus_ = r;
    return r;
}

long fp_FORM::ok_check() {
    fp_FORM* page = active_page();
    const long held = page->leave_field(FP_EXIT_FORM);
    // The form's own check runs only after the focused field has let go, so form_exit can count on
    // that field having passed its checks.
    if (held != 0) return held;
    const long at = page->form_exit();
    // A non-zero answer keeps the form open even when it names no field, such as -1; the focus
    // moves only when the field exists.
    if (at != 0 && page->find_field(at) != nullptr) page->set_focus(at);
    return at;
}

// The question is asked only when something has changed; an untouched form cancels without a box.
bool fp_FORM::cancel_allowed() { return !has_form_data_changed() || confirm_cancel(); }

bool fp_FORM::choose_tab(const std::string&, std::string* error) {
    *error = "form " + Quoted(title_) + " has no tabs";
    return false;
}

bool fp_FORM::confirm_cancel() {
    // Yes means the changes may be lost. Any other answer keeps the form open.
    const int answer = wp_promptbox(title_.c_str(), "Changes have been made. Do you want to lose them?", WP_YESNO,
                                    WP_NOKEY, 0);
    return answer == WP_YESKEY;
}

void fp_FORM::set_focus(long id) {
    // Moves the focus mark without running exit or entry hooks, so hooks can redirect the focus
    // without setting each other off. An id that is not a field is ignored.
    if (find_field(id) != nullptr) focus_ = id;
}

void fp_FORM::inhibit_form_data_changed_for_field(long id, bool inhibit) {
    auto it = std::find(inhibited_.begin(), inhibited_.end(), id);
    // The id is added only when it is not there yet, so one later call with false is enough to
    // lift the inhibition.
    if (inhibit && it == inhibited_.end()) inhibited_.push_back(id);
    if (!inhibit && it != inhibited_.end()) inhibited_.erase(it);
}

void fp_FORM::takeover_key_in_form(unsigned key, const char* label, int, bool on) {
    // A null label is stored as empty text. The key is still taken over, because key_taken_over
    // looks for the entry and not its label.
    if (on) keys_[key] = label ? label : "";
    else keys_.erase(key);
}

bool fp_FORM::key_taken_over(unsigned key) const { return keys_.count(key) != 0; }

fp_FIELD* fp_FORM::find_field(long id) const {
    for (auto* f : fields_)
        if (f->id() == id) return f;
    return nullptr;
}

// Lists fields in the order of the dialog table, then those the table does not name in the order
// they were attached. With 10 and 20 in the table and 20, 30, 10 attached, the result is 10, 20,
// 30. The searches in the result keep each field to one place.
std::vector<fp_FIELD*> fp_FORM::tab_order() const {
    std::vector<fp_FIELD*> out;
    if (const fp_DIALOG* d = fp_finddialog(dialog_id_))
        for (const auto& c : d->controls)
            if (fp_FIELD* f = find_field(c.id); f != nullptr && std::find(out.begin(), out.end(), f) == out.end())
                out.push_back(f);
    for (auto* f : fields_)
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    return out;
}

std::string fp_FORM::caption_of(long id) const {
    auto it = control_texts_.find(id);
    // A text set at run time wins over the table's caption, and the bare id is the last resort.
    // Empty texts are passed over, so a caption is never empty.
    if (it != control_texts_.end() && !it->second.empty()) return it->second;
    if (const fp_DIALOG* d = fp_finddialog(dialog_id_))
        for (const auto& c : d->controls)
            if (c.id == id && !c.caption.empty()) return c.caption;
    return std::to_string(id);
}

void fp_FORM::set_control_text(long id, const std::string& text) {
    // The text is kept even without a window, and open_children uses it when the control is
    // created.
    control_texts_[id] = text;
    if (window_ != nullptr) SetDlgItemTextA(window_, static_cast<int>(id), text.c_str());
}

std::string fp_FORM::control_text(long id) const {
    auto it = control_texts_.find(id);
    // Here an empty text that was set on purpose is returned as empty, whereas caption_of would go
    // on to the table's caption or the id.
    if (it != control_texts_.end()) return it->second;
    return caption_of(id);
}

void fp_FORM::show_field(long id, bool show) {
    // A field remembers its state for a window made later. For other controls only the window is
    // changed, so the call has no effect before the form is open.
    if (fp_FIELD* f = find_field(id)) f->show(show);
    else if (window_ != nullptr) ShowWindow(GetDlgItem(window_, static_cast<int>(id)), show ? SW_SHOW : SW_HIDE);
}

void fp_FORM::set_title(const std::string& title) {
    title_ = title;
    if (window_ != nullptr) SetWindowTextA(window_, title.c_str());
}

void fp_FORM::value_changed(fp_FIELD& field) {
    // Nothing is lost without a window: open_children takes the current text when it creates one.
    // This also lets fields be set while the form is still being constructed.
    if (window_ == nullptr) return;
    if (HWND w = field.wpid()) w->text = field.text();
}

// Creates the window and its children once; on an open form it returns true and does nothing.
// Closing and opening again rebuilds the windows from the fields, which keep their values.
bool fp_FORM::open(bool) {
    if (window_ != nullptr) return true;
    HWND parent = nullptr;
    // A page's window becomes a child of its container's window. A container that is not open yet
    // has no window, and the page then opens without a parent.
    for (auto* form : fp::detail::Building())
        if (auto* c = dynamic_cast<fp_FORM_CONTAINER*>(form);
            c != nullptr && c != this && std::find(c->pages().begin(), c->pages().end(), this) != c->pages().end())
            parent = c->window();
    window_ = CreateWindowExA(0, "#32770", title_.c_str(), 0, 0, 0, 400, 300, parent, nullptr, nullptr, nullptr);
    window_->id = dialog_id_;
    // The form pointer and window procedure are in place before WM_INITDIALOG is sent, or the form
    // would not receive it.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LPARAM>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LPARAM>(&FormWndProc));
    open_children(window_);
    // Opening the container ends its building phase; forms constructed after this are no longer
    // added as its pages.
    if (fp::detail::BuildingContainer() == static_cast<void*>(this)) fp::detail::BuildingContainer() = nullptr;
    // Sent last, once all children exist, so a handler can look up and change any control.
    SendMessageA(window_, WM_INITDIALOG, 0, 0);
    return true;
}

// Creates windows for the table's plain controls first and then for the fields. A table entry
// whose id belongs to a field is left to the second loop, and an id that already has a window is
// not created twice.
void fp_FORM::open_children(HWND parent) {
    if (const fp_DIALOG* d = fp_finddialog(dialog_id_))
        for (const auto& c : d->controls)
            if (find_field(c.id) == nullptr && GetDlgItem(parent, static_cast<int>(c.id)) == nullptr) {
                auto it = control_texts_.find(c.id);
                wp_createchild(parent, ClassFor(c.kind), static_cast<int>(c.id),
                               it != control_texts_.end() ? it->second.c_str() : c.caption.c_str());
            }
    for (auto* f : fields_) {
        HWND w = wp_createchild(parent, ClassFor(*f), static_cast<int>(f->id()), f->text().c_str());
        // States set before opening live only in the field until now, so they are carried over to
        // the new window.
        w->visible = f->is_visible();
        w->enabled = f->is_enabled();
        SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LPARAM>(f));
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LPARAM>(&FieldWndProc));
    }
}

bool fp_FORM::open_invisible(bool modal) {
    // process() looks at this mark and shows the form when it starts running, so a form can be
    // prepared out of sight first.
    visible_ = false;
    const bool r = open(modal);
    ShowWindow(window_, SW_HIDE);
    return r;
}

void fp_FORM::show_form(int show) {
    visible_ = show != 0;
    ShowWindow(window_, show ? SW_SHOW : SW_HIDE);
}

void fp_FORM::close() {
    if (window_ == nullptr) return;
    // The field windows are found through window_, so their pointers are cleared before it is set
    // to null.
    for (auto* f : fields_)
        if (HWND w = f->wpid()) SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    HWND w = window_;
    // window_ is emptied and the form pointer removed before the window is destroyed. Messages
    // sent during destruction then no longer reach the form, and a second close() returns at once.
    window_ = nullptr;
    SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    DestroyWindow(w);
}

fp_FORM* fp_FORM::from_window(HWND window) {
    // The class is checked before the user data is read as a form, because other windows use it
    // differently: a field's window holds a pointer to the field there.
    if (!IsWindow(window) || window->class_name != "#32770") return nullptr;
    return reinterpret_cast<fp_FORM*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

ua::FormView fp_FORM::view() const {
    ua::FormView v;
    fill_view(v);
    return v;
}

void fp_FORM::fill_view(ua::FormView& v) const {
    v.dialog_id = dialog_id_;
    v.title = title_;
    v.focus = focus_;
    for (auto* f : tab_order()) {
        ua::FieldView fv;
        fv.id = f->id();
        fv.caption = ua::DisplayText(f->caption());
        fv.kind = f->kind();
        fv.value = f->text();
        // Display-only fields are reported as not enabled, so describe() marks them "(disabled)"
        // as well, although the field itself keeps the two states apart.
        fv.enabled = f->is_enabled() && !f->is_display_only();
        fv.visible = f->is_visible();
        fv.choices = f->choices();
        v.fields.push_back(fv);
    }
    if (window_ != nullptr)
        for (HWND c : window_->children) {
            // Lists and trees are not in tab_order(), so they are added after the fields; other
            // child windows are left out.
            if (!c->list && !c->tree) continue;
            ua::FieldView fv;
            fv.id = c->id;
            fv.caption = ua::DisplayText(caption_of(c->id));
            fv.kind = c->list ? "list view" : "tree";
            fv.enabled = c->enabled;
            fv.visible = c->visible;
            if (c->list) {
                for (size_t i = 0; i < c->list->rows.size(); ++i) fv.choices.push_back(c->list->RowText(i));
                // The row is counted from 1, matching the "#n" that scripts use: selected index 0
                // reads "row 1". With nothing selected the value stays empty.
                if (c->list->selected >= 0) fv.value = "row " + std::to_string(c->list->selected + 1);
            } else {
                for (auto* n : c->tree->Flatten()) fv.choices.push_back(n->text);
                if (c->tree->selected) fv.value = c->tree->selected->text;
            }
            v.fields.push_back(fv);
        }
}

// Default virtual operations: nothing to do, accept.
void fp_FORM::common_field_entered(long, bool) {}
void fp_FORM::common_field_exited(long, bool) {}
long fp_FORM::field_entry(long, bool&) { return 0; }
// An override returns 0 to let the focus go, or the id of the field to stay at or move to. The
// exit code tells it why it was called: left, closing, accepted, chosen or pushed.
long fp_FORM::field_exit(long, unsigned long*, int, bool&) { return 0; }
long fp_FORM::field_pushed(long, bool&) { return 0; }
long fp_FORM::field_browser(long, bool&) { return 0; }
long fp_FORM::field_validate(long, bool, bool&) { return 0; }
long fp_FORM::form_exit() { return 0; }
long fp_FORM::key_pressed(long, unsigned long&, bool&, bool&, bool&) { return 0; }
// False means not handled, so FormWndProc goes on to the default procedure.
bool fp_FORM::dialog_procedure(unsigned, unsigned long, long) { return false; }
std::string fp_FORM::registry_key() { return std::to_string(dialog_id_); }
std::int64_t fp_FORM::notify(NOTIFY_CODE, unsigned long, unsigned long, std::int64_t, std::int64_t) { return 0; }

// ---- HideableFormSection ------------------------------------------------------------------------------------------------

HideableFormSection::HideableFormSection(std::vector<long> controls, bool hidden, std::vector<long> others)
    : controls_(std::move(controls)), others_(std::move(others)), hidden_(hidden) {}

void HideableFormSection::Initialise(HWND form_window) {
    window_ = form_window;
    // A section that starts out shown is left as the controls are. The window has to be open by
    // now for the hiding to reach controls that are not fields.
    if (hidden_) Apply();
}

// After this Show and Hide only record the state and touch no window.
void HideableFormSection::Uninitialise() { window_ = nullptr; }

void HideableFormSection::Show(int) {
    // The state is stored before Apply(), which does nothing without a window; a later
    // Initialise() then picks up a hidden section.
    hidden_ = false;
    Apply();
}

void HideableFormSection::Hide(int) {
    hidden_ = true;
    Apply();
}

void HideableFormSection::Apply() {
    if (window_ == nullptr) return;
    // Going through the form keeps each field's own visible state in step with its window, which
    // the script's view relies on. A window without a form falls back to changing the control
    // directly.
    fp_FORM* form = fp_FORM::from_window(window_);
    for (long id : controls_) {
        if (form != nullptr) form->show_field(id, !hidden_);
        else ShowWindow(GetDlgItem(window_, static_cast<int>(id)), hidden_ ? SW_HIDE : SW_SHOW);
    }
}
