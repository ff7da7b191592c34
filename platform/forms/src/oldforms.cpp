/*
 * Runs forms that programs describe as tables on top of the fp_FORM and fp_FIELD classes. Opening
 * a table turns its entries into OldRows, and an OldForm makes a field object for each row,
 * copying values from storage to field with load and back with store whenever a change is
 * reported. Forms and property sheets opened through the fp_ calls sit on a stack whose top is the
 * current form; the fpg_FORM kind is kept apart in a map keyed by table. A form has to be opened
 * before it is processed, and closing it destroys its fields.
 */
#include "forms/oldforms.h"

#include <cstring>
#include <map>
#include <memory>

#include "internal.h"
#include "winctl/window.h"

namespace {

// One row of an open old form: where its value lives and how its handlers are called.
struct OldRow {
    // Decides both the field class made for the row and the type that data points to: double for
    // money and rate, long for date and integer, int for list, char buffer for text. The casts in
    // load and store rely on the two agreeing.
    int kind = FPT_TEXT;
    long id = 0;
    // Zero or less means no width was given; text rows then use 255, and some numeric kinds take a
    // default of their own.
    int width = 0;
    int decimals = 2;
    unsigned* flags = nullptr;   // the table's own flag word
    void* data = nullptr;        // the value the program reads and writes
    bool tick_as_text = false;   // oldest forms keep ticks as "Y"
    // Also gets event 4 when the field is browsed and the row has no browse handler.
    std::function<long(int event)> exit;
    std::function<long()> entry;
    std::function<long()> browse;
    // Not owned here; OldForm's owned_ holds the object.
    fp_FIELD* field = nullptr;
    // Set for changes that arrive while process() is running, so filling the form beforehand does
    // not count as an edit.
    bool changed = false;
};

// Values that fp_openVV gives the rows.
struct Storage {
    double money = 0;
    long number = 0;
    int small = 0;
    std::vector<char> text;
};

// A form built from rows. It owns the field objects, while the values and flag words stay in
// memory that the rows point to, which must outlive the form.
class OldForm : public fp_FORM {
public:
    OldForm(int dialog_id, std::vector<OldRow> rows, std::function<long()> exit, fp_DLGPROC proc)
        : fp_FORM(dialog_id), rows_(std::move(rows)), exit_(std::move(exit)), proc_(proc) {
        // Fields are made in row order and filled at once. ready_ is still false here, so a change
        // reported while a field is being filled is not stored back.
        for (auto& r : rows_) {
            switch (r.kind) {
                case FPT_BUTTON: owned_.push_back(std::make_unique<fp_BUTTON_FIELD>(r.id)); break;
                case FPT_TICK: owned_.push_back(std::make_unique<fp_TICK_FIELD>(r.id)); break;
                case FPT_MONEY:
                    owned_.push_back(std::make_unique<fp_MONEY_FIELD>(r.id, r.width > 0 ? r.width : 14, r.decimals));
                    break;
                case FPT_DATE: owned_.push_back(std::make_unique<fp_DATE_FIELD>(r.id)); break;
                case FPT_RATE:
                    owned_.push_back(std::make_unique<fp_NUMBER_FIELD>(r.id, r.width > 0 ? r.width : 10, r.decimals));
                    break;
                case FPT_LIST: owned_.push_back(std::make_unique<fp_COMBO_FIELD>(r.id, r.width)); break;
                case FPT_INTEGER: owned_.push_back(std::make_unique<fp_INTEGER_FIELD>(r.id, r.width > 0 ? r.width : 9)); break;
                default: owned_.push_back(std::make_unique<fp_STRING_FIELD>(r.id, r.width)); break;
            }
            r.field = owned_.back().get();
            load(r);
            apply_flags(r);
        }
        ready_ = true;
    }
    // ready_ is dropped first so that a change reported during teardown no longer reaches store.
    // The fields are then destroyed while rows_ and the base form still exist.
    ~OldForm() override {
        ready_ = false;
        owned_.clear();
    }

    OldRow* row(long id) {
        for (auto& r : rows_)
            if (r.id == id) return &r;
        return nullptr;
    }
    // Takes an index from 0. Callers holding a field number from 1 pass number - 1, so number 0
    // becomes -1 and gives null, as does a number past the end.
    OldRow* row_at(int index) {
        return index >= 0 && static_cast<size_t>(index) < rows_.size() ? &rows_[static_cast<size_t>(index)] : nullptr;
    }
    std::vector<OldRow>& rows() { return rows_; }

    // Storage -> field.
    void load(OldRow& r) {
        // Buttons of the fp_ tables have no data, and a program may leave a value unbound; such
        // rows are passed over.
        if (r.data == nullptr || r.field == nullptr) return;
        // While this is set, value_changed does not write the field back over the storage it is
        // being read from, nor mark the row as changed.
        loading_ = true;
        switch (r.kind) {
            case FPT_TICK:
                // In text form just the first character matters: 'Y' is on, and another character
                // or an empty string is off.
                if (r.tick_as_text) static_cast<fp_TICK_FIELD*>(r.field)->set(static_cast<char*>(r.data)[0] == 'Y');
                else static_cast<fp_TICK_FIELD*>(r.field)->set(*static_cast<int*>(r.data) != 0);
                break;
            case FPT_MONEY: static_cast<fp_MONEY_FIELD*>(r.field)->set(*static_cast<double*>(r.data)); break;
            case FPT_RATE: static_cast<fp_NUMBER_FIELD*>(r.field)->set(*static_cast<double*>(r.data)); break;
            case FPT_DATE: static_cast<fp_DATE_FIELD*>(r.field)->set(*static_cast<long*>(r.data)); break;
            case FPT_INTEGER: static_cast<fp_INTEGER_FIELD*>(r.field)->set(*static_cast<long*>(r.data)); break;
            case FPT_LIST: static_cast<fp_COMBO_FIELD*>(r.field)->set_index(*static_cast<int*>(r.data)); break;
            case FPT_BUTTON: break;
            default: {
                const char* t = static_cast<const char*>(r.data);
                const size_t cap = static_cast<size_t>(r.width > 0 ? r.width : 255);
                // strnlen stops at the width, so a buffer filled to its width without a terminator
                // is not read beyond it.
                static_cast<fp_STRING_FIELD*>(r.field)->set(std::string(t, strnlen(t, cap)));
                break;
            }
        }
        loading_ = false;
    }

    // Field -> storage.
    void store(OldRow& r) {
        if (r.data == nullptr || r.field == nullptr) return;
        switch (r.kind) {
            case FPT_TICK: {
                const bool on = static_cast<fp_TICK_FIELD*>(r.field)->get();
                if (r.tick_as_text) {
                    // Writes two characters, so the program's tick buffer needs room for the
                    // letter and the terminator.
                    static_cast<char*>(r.data)[0] = on ? 'Y' : 'N';
                    static_cast<char*>(r.data)[1] = '\0';
                } else {
                    *static_cast<int*>(r.data) = on ? 1 : 0;
                }
                break;
            }
            case FPT_MONEY: *static_cast<double*>(r.data) = static_cast<fp_MONEY_FIELD*>(r.field)->get(); break;
            case FPT_RATE: *static_cast<double*>(r.data) = static_cast<fp_NUMBER_FIELD*>(r.field)->get(); break;
            case FPT_DATE: *static_cast<long*>(r.data) = static_cast<fp_DATE_FIELD*>(r.field)->get().day; break;
            case FPT_INTEGER: *static_cast<long*>(r.data) = static_cast<fp_INTEGER_FIELD*>(r.field)->get(); break;
            case FPT_LIST: *static_cast<int*>(r.data) = static_cast<fp_COMBO_FIELD*>(r.field)->get_index(); break;
            case FPT_BUTTON: break;
            default: {
                const std::string v = static_cast<fp_STRING_FIELD*>(r.field)->get();
                const size_t cap = static_cast<size_t>(r.width > 0 ? r.width : 255);
                char* out = static_cast<char*>(r.data);
                // Clears width + 1 bytes and then copies at most width, so the text stays
                // terminated and nothing of a longer earlier value remains. The buffer must be
                // that big: a row of width 10 needs 11 bytes.
                std::memset(out, 0, cap + 1);
                std::memcpy(out, v.data(), std::min(cap, v.size()));
                break;
            }
        }
    }

    // Carries the table's flag word over to the field. The word is shared with the program, so
    // this has to run again after it changes for the field to follow.
    void apply_flags(OldRow& r) {
        if (r.field == nullptr || r.flags == nullptr) return;
        r.field->set_flag_display_only((*r.flags & FP_FLAG_PROTECT) != 0);
        r.field->enable((*r.flags & FP_FLAG_GREYED) == 0);
        if ((*r.flags & FP_FLAG_NO_NEGATIVES) != 0) r.field->set_flag_no_negatives(true);
    }

    // Keeps storage in step with the field: the base class handles the change first, then the
    // value is written to the row's data. Handlers that run later can therefore read the program's
    // variable directly.
    void value_changed(fp_FIELD& field) override {
        fp_FORM::value_changed(field);
        if (!ready_ || loading_) return;
        if (OldRow* r = row(field.id())) {
            store(*r);
            if (processing_) r->changed = true;
        }
    }

    // Brackets the base class's run so that value_changed can tell edits made during it from
    // values set before or after.
    bool process() override {
        processing_ = true;
        const bool ok = fp_FORM::process();
        processing_ = false;
        return ok;
    }

    long field_entry(long field, bool&) override {
        OldRow* r = row(field);
        return r && r->entry ? r->entry() : 0;
    }
    long field_exit(long field, unsigned long*, int exit_code, bool&) override {
        OldRow* r = row(field);
        return r && r->exit ? r->exit(exit_code) : 0;
    }
    long field_browser(long field, bool&) override {
        OldRow* r = row(field);
        if (r && r->browse) return r->browse();
        // Without a browse handler the exit handler is called with 4, the same event number that
        // open_form passes to a lookup.
        return r && r->exit ? r->exit(4) : 0;
    }
    long form_exit() override { return exit_ ? exit_() : 0; }
    // A null proc leaves the message unhandled; otherwise a non-zero result from the table's
    // procedure counts as handled.
    bool dialog_procedure(unsigned message, unsigned long wparam, long lparam) override {
        return proc_ != nullptr && proc_(window(), message, wparam, lparam) != 0;
    }

private:
    std::vector<OldRow> rows_;
    std::vector<std::unique_ptr<fp_FIELD>> owned_;
    std::function<long()> exit_;
    fp_DLGPROC proc_;
    bool ready_ = false;
    bool loading_ = false;
    bool processing_ = false;
};

// One entry of the stack: either a plain form, with def set and one page, or a property sheet,
// with sheet and container set and a page for each of its tables. storage holds the memory that
// the pages' rows point into.
struct OpenForm {
    fp_FORMDEF* def = nullptr;            // null for a property sheet
    fp_PROPSHEET* sheet = nullptr;
    std::unique_ptr<fp_FORM_CONTAINER> container;
    std::vector<std::unique_ptr<OldForm>> pages;  // one for a plain form
    std::vector<std::unique_ptr<Storage>> storage;
    OldForm* form() { return pages.empty() ? nullptr : pages.front().get(); }
};

// The last element is the current form. Elements are held by pointer, so a reference to an
// OpenForm stays good when a handler opens another form and the vector grows.
std::vector<std::unique_ptr<OpenForm>>& Stack() {
    static std::vector<std::unique_ptr<OpenForm>> stack;
    return stack;
}

// Keyed by page table and not tied to an open sheet. Closing a sheet leaves the entries, so one
// registration serves later openings.
std::map<const fp_FORMDEF*, std::function<long(long)>>& EntryFns() {
    static std::map<const fp_FORMDEF*, std::function<long(long)>> fns;
    return fns;
}

// Forms opened with open_form. They are not on the stack, so Find and the fp_ calls do not see
// them.
std::map<const fpg_FORM*, std::unique_ptr<OldForm>>& Oldest() {
    static std::map<const fpg_FORM*, std::unique_ptr<OldForm>> forms;
    return forms;
}

// The open form of a table (null names the current form), with its page.
OldForm* Find(FP_FORMHANDLE def) {
    auto& stack = Stack();
    // Searches from the newest form down, so a table that is open twice gives its latest form.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        OpenForm& o = **it;
        if (o.sheet != nullptr) {
            for (size_t i = 0; i < o.pages.size(); ++i)
                if (def == nullptr ? o.container->current_page() == o.pages[i].get() : o.sheet->pages[i] == def)
                    return o.pages[i].get();
            // A null handle stops at the top entry: if the sheet there has no current page, the
            // forms beneath are not tried.
            if (def == nullptr) return nullptr;
        } else if (def == nullptr || o.def == def) {
            return o.form();
        }
    }
    return nullptr;
}

// Makes one row and one Storage for each table entry, in table order, so a row's index is also its
// index in def->fields. The caller must keep storage alive for as long as the form.
std::unique_ptr<OldForm> Build(fp_FORMDEF* def, std::vector<std::unique_ptr<Storage>>& storage) {
    std::vector<OldRow> rows;
    for (int i = 0; def->fields != nullptr && i < def->count; ++i) {
        fp_FIELDDEF& f = def->fields[i];
        // Allocated singly, so the address put in r.data stays valid while the storage vector
        // grows.
        auto s = std::make_unique<Storage>();
        OldRow r;
        r.kind = f.type;
        r.id = f.id;
        r.width = f.width;
        r.decimals = f.decimals;
        // Points into the table itself, so flags changed by the program or by fp_fifset are the
        // same word. The table must stay in place while the form is open.
        r.flags = &f.flags;
        switch (f.type) {
            case FPT_MONEY:
            case FPT_RATE: r.data = &s->money; break;
            case FPT_DATE:
            case FPT_INTEGER: r.data = &s->number; break;
            case FPT_TICK: r.data = &s->small; break;
            case FPT_LIST:
                // -1 means nothing is selected; 0 would be the first item of the list.
                s->small = -1;
                r.data = &s->small;
                break;
            case FPT_BUTTON: break;
            default:
                // One byte more than the width, for the terminator that store leaves.
                s->text.assign(static_cast<size_t>(f.width > 0 ? f.width : 255) + 1, '\0');
                r.data = s->text.data();
                break;
        }
        // Publishes the value's address in the table, which is how the program reads and writes
        // it. fp_close takes it back.
        f.value = r.data;
        // The handler and id are copied into the function, which passes the row's id, 0 and the
        // event.
        if (fp_FIELDHANDLER h = f.handler) r.exit = [h, id = f.id](int event) { return h(id, 0, event); };
        rows.push_back(std::move(r));
        storage.push_back(std::move(s));
    }
    std::function<long()> exit;
    if (def->form_exit) exit = def->form_exit;
    return std::make_unique<OldForm>(def->dialog_id, std::move(rows), std::move(exit), def->dialog_proc);
}

// Drops the addresses that Build put in the table, since the storage behind them goes away with
// the form.
void ClearValues(fp_FORMDEF* def) {
    for (int i = 0; def != nullptr && def->fields != nullptr && i < def->count; ++i) def->fields[i].value = nullptr;
}

}  // namespace

// ---- Form tables ------------------------------------------------------------------------------------------------------

int fp_openVV(int, int, fp_FORMDEF* form) {
    if (form == nullptr) return -1;
    auto o = std::make_unique<OpenForm>();
    o->def = form;
    o->pages.push_back(Build(form, o->storage));
    // The form is current before its window opens, so that its initialisation can reach its fields.
    OldForm* opened = o->form();
    Stack().push_back(std::move(o));
    opened->open(true);
    return 0;
}

int fp_openusinginstanceVV(int modal, HINSTANCE, fp_FORMDEF* form) { return fp_openVV(modal, 0, form); }

// Runs the newest open form or sheet and returns 1 if it was accepted, 0 if not or if nothing is
// open. A start_field of 0 leaves the starting point to the form.
int fp_proceasy(int, long start_field) {
    if (Stack().empty()) return 0;
    OpenForm& o = *Stack().back();
    if (o.container) {
        // In a sheet the start field is handed to the container, which applies it to the active
        // page.
        if (start_field != 0) o.container->active_page_start(start_field);
        return o.container->process() ? 1 : 0;
    }
    OldForm* f = o.form();
    if (start_field != 0) f->start_processing_at_field(start_field);
    return f->process() ? 1 : 0;
}

int fp_proc(int reserved, long start_field) { return fp_proceasy(reserved, start_field); }

void fp_close() {
    auto& stack = Stack();
    if (stack.empty()) return;
    // Taken off the stack before teardown, so lookups made while it is being destroyed no longer
    // find this form.
    std::unique_ptr<OpenForm> o = std::move(stack.back());
    stack.pop_back();
    if (o->def) ClearValues(o->def);
    if (o->sheet)
        for (auto* p : o->sheet->pages) ClearValues(p);
    // The pages go first because their rows point into storage, which is still alive here. Left to
    // the destructor, storage would be freed before them, as members are destroyed in reverse
    // order.
    o->pages.clear();
    o->container.reset();
}

// Gives the table, not the form object. For a sheet, the current page's position in pages picks
// the table at the same position in the sheet.
FP_FORMHANDLE fp_currentform() {
    auto& stack = Stack();
    if (stack.empty()) return nullptr;
    OpenForm& o = *stack.back();
    if (o.sheet) {
        for (size_t i = 0; i < o.pages.size(); ++i)
            if (o.container->current_page() == o.pages[i].get()) return o.sheet->pages[i];
        return nullptr;
    }
    return o.def;
}

FP_FORMHANDLE fp_findform(int dialog_id) {
    auto& stack = Stack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        OpenForm& o = **it;
        if (o.sheet != nullptr) {
            for (fp_FORMDEF* page : o.sheet->pages)
                if (page != nullptr && page->dialog_id == dialog_id) return page;
        } else if (o.def != nullptr && o.def->dialog_id == dialog_id) {
            return o.def;
        }
    }
    return nullptr;
}

// Null is ruled out first because Find takes it to mean the current form, which would make a null
// handle look open.
int fp_isformopen(FP_FORMHANDLE form) { return form != nullptr && Find(form) != nullptr ? 1 : 0; }
fp_FORM* fp_formobject(FP_FORMHANDLE form) { return Find(form); }

HWND fp_formwpid(FP_FORMHANDLE form) {
    OldForm* f = Find(form);
    return f ? f->window() : nullptr;
}

HWND fp_fieldwpid(FP_FORMHANDLE form, long id) {
    OldForm* f = Find(form);
    if (f == nullptr) return nullptr;
    fp_FIELD* field = f->find_field(id);
    return field ? field->wpid() : nullptr;
}

// The result can be used as an index into the table's fields, as Build keeps their order. -1 means
// that the form is not open or has no such id.
int fp_fieldid2arrayelement(FP_FORMHANDLE form, long id) {
    OldForm* f = Find(form);
    if (f == nullptr) return -1;
    for (size_t i = 0; i < f->rows().size(); ++i)
        if (f->rows()[i].id == id) return static_cast<int>(i);
    return -1;
}

namespace {
template <typename Field, typename Fn>
void WithField(FP_FORMHANDLE form, long id, Fn fn) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    OldRow* r = f->row(id);
    if (r == nullptr) return;
    if (auto* field = dynamic_cast<Field*>(r->field)) fn(*field, *r);
}
}  // namespace

void fp_pokemoney(FP_FORMHANDLE form, long id, double value) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    if (OldRow* r = f->row(id)) {
        // Money and rate rows both hold doubles but use different field classes, so both are
        // tried.
        if (auto* m = dynamic_cast<fp_MONEY_FIELD*>(r->field)) m->set(value);
        else if (auto* n = dynamic_cast<fp_NUMBER_FIELD*>(r->field)) n->set(value);
    }
}

// The value is read according to the field: on or off for a tick, a day number for a date, an
// index for a list. In a text field 42 becomes "42".
void fp_pokeinteger(FP_FORMHANDLE form, long id, long value) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    OldRow* r = f->row(id);
    if (r == nullptr) return;
    if (auto* i = dynamic_cast<fp_INTEGER_FIELD*>(r->field)) i->set(value);
    else if (auto* t = dynamic_cast<fp_TICK_FIELD*>(r->field)) t->set(value != 0);
    else if (auto* d = dynamic_cast<fp_DATE_FIELD*>(r->field)) d->set(value);
    else if (auto* c = dynamic_cast<fp_COMBO_FIELD*>(r->field)) c->set_index(static_cast<int>(value));
    else if (auto* m = dynamic_cast<fp_MONEY_FIELD*>(r->field)) m->set(static_cast<double>(value));
    else if (auto* s = dynamic_cast<fp_STRING_FIELD*>(r->field)) s->set(std::to_string(value));
}

void fp_pokestring(FP_FORMHANDLE form, long id, const char* text) {
    WithField<fp_STRING_FIELD>(form, id, [&](fp_STRING_FIELD& s, OldRow& r) {
        std::string t = text ? text : "";
        const size_t cap = static_cast<size_t>(r.width > 0 ? r.width : 255);
        // Cut to the limit that store uses, so the field does not show text that its storage would
        // lose.
        if (t.size() > cap) t.resize(cap);
        s.set(t);
    });
}

void fp_pushstring(FP_FORMHANDLE form, long id, const char* text) {
    WithField<fp_COMBO_FIELD>(form, id, [&](fp_COMBO_FIELD& c, OldRow&) { c.add_string(text ? text : ""); });
}

void fp_pokeliststring(FP_FORMHANDLE form, long id, const char* text) {
    WithField<fp_COMBO_FIELD>(form, id, [&](fp_COMBO_FIELD& c, OldRow&) {
        std::string e;
        // When the list does not take the text, the selection is cleared so that the earlier
        // choice does not stand. The message in e is dropped.
        if (!c.key(text ? text : "", &e)) c.set_index(-1);
    });
}

double fp_getmoney(FP_FORMHANDLE form, long id) {
    double v = 0;
    WithField<fp_MONEY_FIELD>(form, id, [&](fp_MONEY_FIELD& m, OldRow&) { v = m.get(); });
    return v;
}

// Gives a date as its day number and a list as its selected index. 0 is also the answer when the
// form or row is not found.
long fp_getinteger(FP_FORMHANDLE form, long id) {
    OldForm* f = Find(form);
    if (f == nullptr) return 0;
    OldRow* r = f->row(id);
    if (r == nullptr) return 0;
    if (auto* i = dynamic_cast<fp_INTEGER_FIELD*>(r->field)) return i->get();
    if (auto* d = dynamic_cast<fp_DATE_FIELD*>(r->field)) return d->get().day;
    if (auto* c = dynamic_cast<fp_COMBO_FIELD*>(r->field)) return c->get_index();
    return 0;
}

std::string fp_getstring(FP_FORMHANDLE form, long id) {
    OldForm* f = Find(form);
    if (f == nullptr) return {};
    fp_FIELD* field = f->find_field(id);
    return field ? field->text() : std::string();
}

int fp_getcheckbox(FP_FORMHANDLE form, long id) {
    int v = 0;
    WithField<fp_TICK_FIELD>(form, id, [&](fp_TICK_FIELD& t, OldRow&) { v = t.get() ? 1 : 0; });
    return v;
}

void fp_setcheckbox(FP_FORMHANDLE form, long id, int on) {
    WithField<fp_TICK_FIELD>(form, id, [&](fp_TICK_FIELD& t, OldRow&) { t.set(on != 0); });
}

void fp_enablefield(FP_FORMHANDLE form, long id, int) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    if (OldRow* r = f->row(id)) {
        // The bits are cleared in the table too; otherwise the next apply_flags would grey or
        // protect the field again.
        if (r->flags) *r->flags &= ~(FP_FLAG_PROTECT | FP_FLAG_GREYED | FP_FLAG_SKIP);
        r->field->set_flag_display_only(false);
        r->field->enable(true);
    }
}

void fp_disablefield(FP_FORMHANDLE form, long id, int, int) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    if (OldRow* r = f->row(id)) {
        // Recorded in the flag word so that a later apply_flags keeps the field disabled.
        if (r->flags) *r->flags |= FP_FLAG_GREYED;
        r->field->enable(false);
    }
}

namespace {
// A positive how sets the bits, a negative one clears them and 0 flips them. The field is then
// brought into line with the new word.
void ChangeFlags(FP_FORMHANDLE form, long id, unsigned bits, int how) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    OldRow* r = f->row(id);
    if (r == nullptr || r->flags == nullptr) return;
    if (how > 0) *r->flags |= bits;
    else if (how < 0) *r->flags &= ~bits;
    else *r->flags ^= bits;
    f->apply_flags(*r);
}
}  // namespace

void fp_fifset(FP_FORMHANDLE form, long id, unsigned bits) { ChangeFlags(form, id, bits, 1); }
void fp_fifclear(FP_FORMHANDLE form, long id, unsigned bits) { ChangeFlags(form, id, bits, -1); }
void fp_fiftoggle(FP_FORMHANDLE form, long id, unsigned bits) { ChangeFlags(form, id, bits, 0); }

void fp_appearance(FP_FORMHANDLE form, long id, int appearance, int) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    // appearance is a set of bits: 2 hides and wins over 1, which shows, and 4 disables as well.
    // So 3 hides, and 5 shows the field but disables it.
    if (appearance & 2) f->show_field(id, false);
    else if (appearance & 1) f->show_field(id, true);
    if (appearance & 4)
        if (fp_FIELD* field = f->find_field(id)) field->enable(false);
}

// Needed after the program writes to a value through the table, as the field does not see such a
// write by itself.
void fp_dispfield(FP_FORMHANDLE form, long id) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    if (OldRow* r = f->row(id)) f->load(*r);
}

void fp_clearform(FP_FORMHANDLE form, long from_id, int count) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    auto& rows = f->rows();
    // Starts past the end, so an unknown from_id clears nothing.
    size_t start = rows.size();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == from_id) start = i;
    // A count of 0 or less runs to the last row. With five rows, from_id at index 1 and count 2,
    // rows 1 and 2 are cleared.
    for (size_t i = start; i < rows.size() && (count <= 0 || i < start + static_cast<size_t>(count)); ++i) {
        OldRow& r = rows[i];
        if (r.field == nullptr) continue;
        // Sets the field objects rather than the storage. Buttons match none of the types and are
        // left as they are.
        if (auto* m = dynamic_cast<fp_MONEY_FIELD*>(r.field)) m->set(0);
        else if (auto* n = dynamic_cast<fp_NUMBER_FIELD*>(r.field)) n->set(0);
        else if (auto* in = dynamic_cast<fp_INTEGER_FIELD*>(r.field)) in->set(0);
        else if (auto* d = dynamic_cast<fp_DATE_FIELD*>(r.field)) d->set(0L);
        else if (auto* t = dynamic_cast<fp_TICK_FIELD*>(r.field)) t->set(false);
        else if (auto* c = dynamic_cast<fp_COMBO_FIELD*>(r.field)) c->set_index(-1);
        else if (auto* s = dynamic_cast<fp_STRING_FIELD*>(r.field)) s->set("");
    }
}

void fp_setfocus(FP_FORMHANDLE form, long id) {
    if (OldForm* f = Find(form)) f->set_focus(id);
}

// Acts out a press from code: field_pushed comes first, then field_exit, which gives the row's
// handler the event FP_EXIT_PUSHED.
void fp_buttonclick(FP_FORMHANDLE form, long id, int) {
    OldForm* f = Find(form);
    if (f == nullptr) return;
    bool flag = false;
    unsigned long key = 0;
    f->field_pushed(id, flag);
    f->field_exit(id, &key, FP_EXIT_PUSHED, flag);
}

void* fp_getppffhandle() { return Find(nullptr); }

int fp_load_position(FP_FORMHANDLE, const char*, const char*) { return 1; }
int fp_save_position(FP_FORMHANDLE, const char*, const char*) { return 1; }
int fp_resizable(FP_FORMHANDLE, int) { return 1; }
int fp_resizable_stretch(FP_FORMHANDLE, long, int) { return 1; }
int fp_resizable_ralign(FP_FORMHANDLE, long, int) { return 1; }
void fp_ES_READONLY_can_take_focus(bool, bool) {}
void fp_prsv_key_help(int) {}

// ---- Property sheets -------------------------------------------------------------------------------------------------------

namespace {
// Tabbed container for a property sheet that calls a page's registered entry function when that
// page becomes current.
class SheetContainer : public fp_TABBED_FORM {
public:
    SheetContainer(int dialog_id, fp_PROPSHEET* sheet) : fp_TABBED_FORM(dialog_id), sheet_(sheet) {}
    void page_has_changed(fp_FORM*, fp_FORM* now) override { run_entry(now); }
    void run_entry(fp_FORM* page) {
        for (size_t i = 0; i < pages().size(); ++i)
            if (pages()[i] == page) {
                // Pages and tables are matched by position, so the pages must have been built in
                // the order of sheet_->pages. The entry function gets the page's dialog id.
                auto it = EntryFns().find(sheet_->pages[i]);
                if (it != EntryFns().end() && it->second) it->second(page->dialog_id());
            }
    }

private:
    fp_PROPSHEET* sheet_;
};
}  // namespace

// Registering the same page again replaces its earlier function.
void fp_formentryfn_persist(fp_FORMDEF* page, std::function<long(long)> entry) { EntryFns()[page] = std::move(entry); }

int fp_openpsVV(int, fp_PROPSHEET* sheet) {
    if (sheet == nullptr || sheet->pages.empty()) return -1;
    auto o = std::make_unique<OpenForm>();
    o->sheet = sheet;
    // Has to exist before the pages are built, because forms built while a container is being
    // built become its pages.
    auto container = std::make_unique<SheetContainer>(sheet->dialog_id, sheet);
    for (auto* def : sheet->pages) o->pages.push_back(Build(def, o->storage));
    container->open(true);
    for (auto& p : o->pages) p->open(true);
    // The sheet is open before its first page's entry runs: what the entry pokes into its page is found there.
    SheetContainer* opened = container.get();
    fp_FORM* first = o->pages.front().get();
    o->container = std::move(container);
    Stack().push_back(std::move(o));
    // A start_page of 0 or one out of range makes no page change, so the first page's entry
    // function is run directly. With three pages, start_page 3 is treated like 0.
    if (sheet->start_page > 0 && static_cast<size_t>(sheet->start_page) < sheet->pages.size())
        opened->set_page(sheet->start_page);
    else
        opened->run_entry(first);
    return 0;
}

void fp_closeps() { fp_close(); }

// ---- The oldest forms --------------------------------------------------------------------------------------------------------

int open_form(fpg_FORM* form) {
    if (form == nullptr) return -1;
    std::vector<OldRow> rows;
    for (int i = 0; form->fields != nullptr && i < form->count; ++i) {
        fpg_FIELD& f = form->fields[i];
        OldRow r;
        r.kind = f.kind;
        r.id = f.id;
        r.width = f.width;
        r.flags = &f.flags;
        r.data = f.data;
        r.tick_as_text = true;
        // Handlers of these forms know a field by its position counted from 1, not by its id: the
        // third row passes 3.
        const int number = i + 1;
        if (f.on_exit) r.exit = [fn = f.on_exit, number](int event) { return fn(number, event); };
        // The second argument tells the handlers why they were called: 0 on entry, 4 for a lookup
        // and the exit event otherwise.
        if (f.on_entry) r.entry = [fn = f.on_entry, number]() { return fn(number, 0); };
        if (f.lookup) r.browse = [fn = f.lookup, number]() { return fn(number, 4); };
        rows.push_back(std::move(r));
    }
    std::function<long()> validate;
    if (form->validate) validate = form->validate;
    auto built = std::make_unique<OldForm>(form->dialog_id, std::move(rows), std::move(validate), nullptr);
    built->open(true);
    // If the same table was already open, its earlier form is destroyed here, once the new one has
    // been opened.
    Oldest()[form] = std::move(built);
    return 0;
}

int proc_form(fpg_FORM* form, int start_mode) {
    auto it = Oldest().find(form);
    if (it == Oldest().end()) return FPG_ESCAPE;
    OldForm& f = *it->second;
    // A positive start_mode is the number of the field to start at, counted from 1. One past the
    // last row is ignored, and the form starts as usual.
    if (start_mode > 0)
        if (OldRow* r = f.row_at(start_mode - 1)) f.start_processing_at_field(r->id);
    return f.process() ? FPG_SAVE : FPG_ESCAPE;
}

// Destroys the form and its fields; the program's values stay as they were last stored. A form
// that is not open is ignored.
void close_form(fpg_FORM* form) { Oldest().erase(form); }

// Brings both value and flags up to date after the program has changed them in its own memory.
void disp_field(fpg_FORM* form, int field_number) {
    auto it = Oldest().find(form);
    if (it == Oldest().end()) return;
    if (OldRow* r = it->second->row_at(field_number - 1)) {
        it->second->load(*r);
        it->second->apply_flags(*r);
    }
}

void disp_overlap(fpg_FORM* form, int field_number) { disp_field(form, field_number); }

// Works the other way round from fp_clearform: the program's values are reset first and then
// loaded into the fields. As load holds back value_changed, the rows are not marked as changed.
void clear_form(fpg_FORM* form) {
    auto it = Oldest().find(form);
    if (it == Oldest().end()) return;
    for (auto& r : it->second->rows()) {
        if (r.data == nullptr) continue;
        switch (r.kind) {
            case FPT_MONEY:
            case FPT_RATE: *static_cast<double*>(r.data) = 0; break;
            case FPT_DATE:
            case FPT_INTEGER: *static_cast<long*>(r.data) = 0; break;
            case FPT_LIST: *static_cast<int*>(r.data) = -1; break;
            case FPT_BUTTON: break;
            // Ticks are text in these forms, and an empty string loads as off.
            case FPT_TICK: static_cast<char*>(r.data)[0] = '\0'; break;
            default: std::memset(r.data, 0, static_cast<size_t>(r.width > 0 ? r.width : 255) + 1); break;
        }
        it->second->load(r);
    }
}

fp_FORM* fpg_formobject(fpg_FORM* form) {
    auto it = Oldest().find(form);
    return it == Oldest().end() ? nullptr : it->second.get();
}

// Returns 1 if the field, numbered from 1, was changed while proc_form was running. Values shown
// through disp_field do not count, even when a handler calls it during that run.
int field_changed(fpg_FORM* form, int field_number) {
    auto it = Oldest().find(form);
    if (it == Oldest().end()) return 0;
    OldRow* r = it->second->row_at(field_number - 1);
    return r != nullptr && r->changed ? 1 : 0;
}
