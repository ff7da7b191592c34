// The forms library: a form is an object over a dialog id with its fields as members. `process` runs the form
// modally: the session's UserAgent supplies what the person does (key a value, tick, choose, push, OK, Cancel) and
// the form calls its virtual operations as the person works.
//
// Exit codes passed to field_exit, the same for every form:
//   0   a person left a keyed field
//   1   the form is being left (OK or Cancel)
//   2   a button was pushed or a tick or radio button changed
//   9   a new combo or list choice
//   100 the program set the value and asks for it to be accepted at once (accept_field)
// field_exit returns 0 to accept, or the id of the field that takes (holds) the focus. form_exit returns 0 to
// close, or the id of the field where the form stays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/format.h"
#include "sharedtypes/dates.h"
#include "useragent/useragent.h"
#include "windows/windows.h"

constexpr int FP_EXIT_LEFT = 0;
constexpr int FP_EXIT_FORM = 1;
constexpr int FP_EXIT_PUSHED = 2;
constexpr int FP_EXIT_CHOICE = 9;
constexpr int FP_EXIT_ACCEPT = 100;

// Field types as fp_FIELD::type answers them.
constexpr int FP_TYPE_BUTTON = 0;
constexpr int FP_TYPE_TEXT = 1;
constexpr int FP_TYPE_TICK = 2;
constexpr int FP_TYPE_MONEY = 3;
constexpr int FP_TYPE_DATE = 4;
constexpr int FP_TYPE_RATE = 5;
constexpr int FP_TYPE_LIST = 6;
constexpr int FP_TYPE_INTEGER = 7;
constexpr int FP_TYPE_RADIO = 8;
constexpr int FP_TYPE_LINK = 9;

// Field flag bits (constructor flags and the older forms' flag words).
constexpr unsigned FP_FLAG_PROTECT = 0x0001;   // display only
constexpr unsigned FP_FLAG_GREYED = 0x0200;    // 512
constexpr unsigned FP_FLAG_SKIP = 0x0800;      // 2048: the cursor passes over it
// An amount the box it fills can never hold below zero: a negative one keyed is refused with the field named.
constexpr unsigned FP_FLAG_NO_NEGATIVES = 0x00010000;

// The largest amount a money field takes without the out-of-range message.
constexpr double FP_MONEY_MAX = 2147483647.0;

// ---- Dates --------------------------------------------------------------------------------------------------------

// A date as a day number (0 = none): the shared record type fpw_DATE_VALUE of sharedtypes/dates.h.

// A day number split.
struct fpw_DATE {
    std::int32_t year = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
};

long fp_datetoint(int day, int month, int year);
long fp_builddate(int day, int month, int year);
void fp_inttodate(long day_number, fpw_DATE* out);

// ---- Dialog tables ---------------------------------------------------------------------------------------------------

// With no dialog resources, each form's title, captions and tab order come from a table per dialog id kept next to
// the form's code.
enum class fp_CONTROL_KIND { Field, Static, Group, ListView, TreeView };

struct fp_CONTROL {
    long id = 0;
    std::string caption;
    fp_CONTROL_KIND kind = fp_CONTROL_KIND::Field;
};

struct fp_DIALOG {
    int id = 0;
    std::string title;
    std::vector<fp_CONTROL> controls;  // fields in tab order, with statics, group boxes, list and tree views
};

// Registers a table; a form's source file holds one as a static object.
class fp_DIALOG_REGISTRATION {
public:
    explicit fp_DIALOG_REGISTRATION(fp_DIALOG dialog);
};
void fp_registerdialog(fp_DIALOG dialog);
const fp_DIALOG* fp_finddialog(int dialog_id);
// Every table registered, by dialog id.
std::vector<const fp_DIALOG*> fp_registereddialogs();

// ---- Fields ---------------------------------------------------------------------------------------------------------

class fp_FORM;

class fp_FIELD {
public:
    // A field joins the form being built (the form whose constructor ran last and that is not yet open).
    fp_FIELD(long id, int type, unsigned flags = 0);
    virtual ~fp_FIELD();
    fp_FIELD(const fp_FIELD&) = delete;
    fp_FIELD& operator=(const fp_FIELD&) = delete;

    long id() const { return id_; }
    int type() const { return type_; }
    fp_FORM* form() const { return form_; }
    HWND wpid() const;

    bool is_visible() const { return visible_; }
    bool is_enabled() const { return enabled_; }
    void show(bool show = true, int = 0, bool = false);
    void hide(bool hide = true, int = 0, bool = false);
    void enable(bool enable = true, int = 0, bool = false);
    void disable(bool disable = true, int = 0, bool = false);
    void set_focus();

    void set_flag_display_only(bool on = true);
    void set_flag_show_currency(bool on = true);
    void set_flag_no_negatives(bool on = true);
    bool is_display_only() const { return display_only_; }
    unsigned flags() const { return flags_; }
    void set_flags(unsigned flags);

    // What the field shows, and the kind shown to the person ("text", "money", ...).
    virtual std::string text() const = 0;
    virtual std::string kind() const = 0;
    // Takes what a person keyed; false with the reason when the text is not of the field's kind.
    virtual bool key(const std::string& keyed, std::string* error) = 0;
    // Combo entries, radio choices: shown to the person.
    virtual std::vector<std::string> choices() const { return {}; }

    // The caption shown for the field: the dialog table's, else its id.
    std::string caption() const;

protected:
    // Tells the form the value changed (redisplay, old-form storage).
    void changed();
    bool show_currency_ = false;
    bool no_negatives_ = false;

private:
    friend class fp_FORM;
    long id_;
    int type_;
    unsigned flags_;
    fp_FORM* form_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    bool display_only_ = false;
};

class fp_STRING_FIELD : public fp_FIELD {
public:
    fp_STRING_FIELD(long id, int width = 255, unsigned flags = 0);
    std::string get() const { return value_; }
    void set(const std::string& value);
    int width() const { return width_; }
    std::string text() const override { return value_; }
    std::string kind() const override { return "text"; }
    bool key(const std::string& keyed, std::string* error) override;

private:
    int width_;
    std::string value_;
};

class fp_FILENAME_FIELD : public fp_STRING_FIELD {
public:
    using fp_STRING_FIELD::fp_STRING_FIELD;
    std::string kind() const override { return "file"; }
};

class fp_MONEY_FIELD : public fp_FIELD {
public:
    fp_MONEY_FIELD(long id, int digits = 14, int decimals = 2, unsigned flags = 0, int reserved = 0);
    double get() const { return value_; }
    double get_double_value() const { return value_; }
    // The amount, 0 for an empty field (is_null tells them apart).
    double get_null_money_value() const { return value_; }
    bool is_null() const { return null_; }
    void set(double value);
    void set_null();
    int decimals() const { return decimals_; }
    std::string text() const override;
    std::string kind() const override { return "money"; }
    bool key(const std::string& keyed, std::string* error) override;

private:
    int digits_;
    int decimals_;
    double value_ = 0;
    bool null_ = false;
};

class fp_NUMBER_FIELD : public fp_FIELD {
public:
    fp_NUMBER_FIELD(long id, int digits = 10, int decimals = 2, unsigned flags = 0);
    double get() const { return value_; }
    void set(double value);
    std::string text() const override { return fp::FormatNumber(value_, decimals_); }
    std::string kind() const override { return "number"; }
    bool key(const std::string& keyed, std::string* error) override;

private:
    int digits_;
    int decimals_;
    double value_ = 0;
};

class fp_INTEGER_FIELD : public fp_FIELD {
public:
    fp_INTEGER_FIELD(long id, int digits = 9, unsigned flags = 0);
    long get() const { return value_; }
    void set(long value);
    std::string text() const override { return std::to_string(value_); }
    std::string kind() const override { return "integer"; }
    bool key(const std::string& keyed, std::string* error) override;

private:
    int digits_;
    long value_ = 0;
};

class fp_DATE_FIELD : public fp_FIELD {
public:
    explicit fp_DATE_FIELD(long id, unsigned flags = 0);
    fpw_DATE_VALUE get() const { return value_; }
    void set(fpw_DATE_VALUE value);
    void set(long day_number) { set(fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(day_number))); }
    std::string text() const override { return fp::FormatDate(value_.day); }
    std::string kind() const override { return "date"; }
    bool key(const std::string& keyed, std::string* error) override;

private:
    fpw_DATE_VALUE value_{};
};

class fp_TICK_FIELD : public fp_FIELD {
public:
    explicit fp_TICK_FIELD(long id, unsigned flags = 0);
    bool get() const { return value_; }
    void set(bool value);
    std::string text() const override { return value_ ? "ticked" : "not ticked"; }
    std::string kind() const override { return "tick"; }
    // "yes", "no", "1", "0", "ticked", "not ticked".
    bool key(const std::string& keyed, std::string* error) override;

private:
    bool value_ = false;
};

class fp_BUTTON_FIELD : public fp_FIELD {
public:
    explicit fp_BUTTON_FIELD(long id, unsigned flags = 0) : fp_FIELD(id, FP_TYPE_BUTTON, flags) {}
    std::string text() const override { return ""; }
    std::string kind() const override { return "button"; }
    bool key(const std::string&, std::string* error) override;
};

class fp_LINK_FIELD : public fp_FIELD {
public:
    explicit fp_LINK_FIELD(long id, const std::string& address = "", unsigned flags = 0);
    void set(const std::string& address) { address_ = address; }
    std::string get() const { return address_; }
    std::string text() const override { return address_; }
    std::string kind() const override { return "link"; }
    bool key(const std::string&, std::string* error) override;

private:
    std::string address_;
};

// A drop-down list. Entries carry a value (add_mapping); get and set work on values, the index calls on positions.
class fp_COMBO_FIELD : public fp_FIELD {
public:
    fp_COMBO_FIELD(long id, int width = 40, unsigned flags = 0);
    void add_mapping(const std::string& text, long value);
    void remove_mapping(long value);
    void clear();
    int add_string(const std::string& text);  // value = position
    // The value of the chosen entry; -1 when none is chosen.
    long get() const;
    // Chooses the entry with the value; false when there is none.
    bool set(long value);
    int get_index() const { return selected_; }
    bool set_index(int index);
    std::string get_text() const;
    int count() const { return static_cast<int>(entries_.size()); }
    std::string text() const override { return get_text(); }
    std::string kind() const override { return "combo"; }
    // An entry's text, or "#N" for the Nth.
    bool key(const std::string& keyed, std::string* error) override;
    std::vector<std::string> choices() const override;

private:
    struct Entry {
        std::string text;
        long value;
    };
    std::vector<Entry> entries_;
    int selected_ = -1;
};

class fp_RADIO_FIELD;

// The radio buttons of one group; get answers the value of the chosen one.
class fp_RADIO_GROUP {
public:
    fp_RADIO_GROUP() = default;
    fp_RADIO_GROUP(const fp_RADIO_GROUP&) = delete;
    fp_RADIO_GROUP& operator=(const fp_RADIO_GROUP&) = delete;
    long get() const;  // -1 when none is chosen
    bool set(long value);
    const std::vector<fp_RADIO_FIELD*>& buttons() const { return buttons_; }
    void enable(bool on = true);
    void disable(bool off = true) { enable(!off); }

private:
    friend class fp_RADIO_FIELD;
    std::vector<fp_RADIO_FIELD*> buttons_;
};

class fp_RADIO_FIELD : public fp_FIELD {
public:
    fp_RADIO_FIELD(long id, long value, fp_RADIO_GROUP& group, unsigned flags = 0);
    ~fp_RADIO_FIELD() override;
    bool get() const { return on_; }
    // Choosing one clears the others of the group.
    void set(bool on);
    long value() const { return value_; }
    fp_RADIO_GROUP& group() const { return group_; }
    std::string text() const override { return on_ ? "chosen" : "not chosen"; }
    std::string kind() const override { return "radio"; }
    bool key(const std::string& keyed, std::string* error) override;

private:
    long value_;
    fp_RADIO_GROUP& group_;
    bool on_ = false;
};

// The CTAP picker of the shared library: the CTAPs of a period as "1: dd/mm/yyyy - dd/mm/yyyy" entries.
class fp_CTAPPICKER_FIELD : public fp_COMBO_FIELD {
public:
    using Provider = std::function<std::vector<std::string>(long period_id, long period_start)>;
    // The shared library installs where the CTAP lines of a period come from.
    static void SetProvider(Provider provider);

    fp_CTAPPICKER_FIELD(long id, long period_id = 0, long period_start = 0, bool auto_disable = true);
    void setAutoDisable(bool on);
    // Fills the entries again from the provider (or from lines given) and selects the first CTAP.
    void fill();
    void setCTAPs(const std::vector<std::string>& lines);
    int getSelectedCTAP(bool = false) const { return get_index() + 1; }  // CTAP number from 1; 0 when none
    void setSelectedCTAP(int ctap_number, bool = false) { set_index(ctap_number - 1); }
    int getNoOfCTAPs(bool = false) const { return count(); }
    std::string kind() const override { return "ctap picker"; }

private:
    long period_id_;
    long period_start_;
    bool auto_disable_;
};

// The multiple-trade picker of the shared library: "Not selected" and the client's trades.
class fp_MULTIPLETRADEPICKER_FIELD : public fp_COMBO_FIELD {
public:
    struct Trade {
        long id;
        std::string name;
    };
    using Provider = std::function<std::vector<Trade>(const void* client_key)>;
    static void SetProvider(Provider provider);

    fp_MULTIPLETRADEPICKER_FIELD(const void* client_key, long id);
    void Populate();
    long GetSelectedTradeID() const;  // 0 for "Not selected"
    bool SetSelectedTradeID(long trade_id) { return set(trade_id); }
    std::string kind() const override { return "trade picker"; }

private:
    const void* client_key_;
};

// ---- Forms ----------------------------------------------------------------------------------------------------------

enum NOTIFY_CODE { FP_NOTIFY_NONE = 0 };

class fp_FORM_CONTAINER;

class fp_FORM {
public:
    explicit fp_FORM(int dialog_id, HINSTANCE instance = nullptr);
    virtual ~fp_FORM();
    fp_FORM(const fp_FORM&) = delete;
    fp_FORM& operator=(const fp_FORM&) = delete;

    // The virtual operations, in their slot order.
    virtual bool process();
    virtual void common_field_entered(long field, bool flag);
    virtual void common_field_exited(long field, bool flag);
    virtual long field_entry(long field, bool& flag);
    virtual long field_exit(long field, unsigned long* key, int exit_code, bool& flag);
    virtual long field_pushed(long field, bool& flag);
    virtual long field_browser(long field, bool& flag);
    virtual long field_validate(long field, bool leaving, bool& flag);
    virtual long form_exit();
    virtual long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c);
    virtual bool dialog_procedure(unsigned message, unsigned long wparam, long lparam);
    virtual std::string registry_key();
    virtual std::int64_t notify(NOTIFY_CODE code, unsigned long a, unsigned long b, std::int64_t c, std::int64_t d);

    // Creates the form's window and its controls. open_invisible keeps it hidden until show_form.
    bool open(bool modal = true);
    bool open_invisible(bool modal = true);
    void show_form(int show = 1);
    void close();
    bool is_open() const { return window_ != nullptr; }

    int dialog_id() const { return dialog_id_; }
    const std::string& title() const { return title_; }
    void set_title(const std::string& title);
    HWND fp_formwpid() const { return window_; }
    HWND window() const { return window_; }
    fp_FORM* form_ptr() { return this; }

    fp_FIELD* find_field(long id) const;
    const std::vector<fp_FIELD*>& fields() const { return fields_; }
    // Fields in tab order: the dialog table's order, then the others as built.
    std::vector<fp_FIELD*> tab_order() const;
    void show_field(long id, bool show);
    // Sets a control's text (captions, box numbers) and reads it back.
    void set_control_text(long id, const std::string& text);
    std::string control_text(long id) const;
    std::string caption_of(long id) const;

    void start_processing_at_field(long id) { start_field_ = id; }
    long focus_field() const { return focus_; }
    // Moves the focus (the field's exit does not run).
    void set_focus(long id);

    void set_form_data_changed(bool changed) { data_changed_ = changed; }
    bool has_form_data_changed() const { return data_changed_; }
    void inhibit_form_data_changed_for_field(long id, bool inhibit = true);

    // Asks whether to lose the changes: true when the form may be cancelled.
    bool confirm_cancel();

    // Routes a key to key_pressed while the form runs.
    void takeover_key_in_form(unsigned key, const char* label = "", int reserved = 0, bool on = true);
    bool key_taken_over(unsigned key) const;

    // The value set by the program is accepted at once: field_exit runs with exit code 100.
    long accept_field(long id);
    // The program presses the form's OK button: once the action being handled ends, the form is left as through OK.
    void press_ok() { ok_pressed_ = true; }

    // A money amount above 2147483647 is refused (the field keeps the focus) instead of kept.
    void set_refuse_money_out_of_range(bool on) { refuse_out_of_range_ = on; }

    // What the person sees.
    ua::FormView view() const;
    std::string describe() const;

    // The form that owns a window.
    static fp_FORM* from_window(HWND window);

    // Called by fields when their value changes (by the person or the program).
    virtual void value_changed(fp_FIELD& field);

protected:
    // The page the person works on (a container's current page).
    virtual fp_FORM* active_page() { return this; }
    virtual bool is_container() const { return false; }
    // A container: show the tab; answers false with the reason when there is none.
    virtual bool choose_tab(const std::string& tab, std::string* error);
    // OK: leaves the field and asks form_exit (of every page for a container); 0 closes.
    virtual long ok_check();
    virtual bool cancel_allowed();
    virtual void fill_view(ua::FormView& view) const;
    void enter_field(long id);
    // Leaves the focused field with the exit code: 0 when it was left, else the id that has the focus now.
    long leave_field(int exit_code);
    void open_children(HWND parent);
    bool opened_by_process_ = false;

private:
    friend class fp_FIELD;
    friend class fp_FORM_CONTAINER;
    void attach(fp_FIELD* field);
    void detach(fp_FIELD* field);
    bool run_action(const ua::Action& a, bool* done, bool* ok);
    fp_FIELD* resolve(const std::string& target, std::string* error) const;
    HWND resolve_control(const std::string& target) const;
    bool apply_to_field(const ua::Action& a, fp_FIELD* f);
    bool apply_to_control(const ua::Action& a, HWND control);
    void record_open();
    void finish(bool ok);

    int dialog_id_;
    std::string title_;
    std::vector<fp_FIELD*> fields_;
    HWND window_ = nullptr;
    bool visible_ = true;
    long start_field_ = 0;
    long focus_ = 0;
    bool data_changed_ = false;
    bool refuse_out_of_range_ = false;
    std::vector<long> inhibited_;
    std::map<unsigned, std::string> keys_;
    std::map<long, std::string> control_texts_;
    bool building_ = true;
    bool running_ = false;
    bool ok_pressed_ = false;
};

// A form of pages shown in tabs. Pages built after the container (as its members) join it in tab order.
class fp_FORM_CONTAINER : public fp_FORM {
public:
    explicit fp_FORM_CONTAINER(int dialog_id, HINSTANCE instance = nullptr);
    ~fp_FORM_CONTAINER() override;

    void add_page(fp_FORM* page);
    const std::vector<fp_FORM*>& pages() const { return pages_; }
    fp_FORM* current_page() const;
    int current_index() const { return current_; }
    // Shows a page; with a field id the focus goes there.
    void set_page(fp_FORM* page, long field = 0, bool = true);
    void set_page(int index);
    fp_FORM* find_form(int dialog_id) const;
    int tab_control() const { return current_; }
    void show_container(int show = 1) { show_form(show); }
    bool confirm_cancel_all_pages();
    void takeover_key(unsigned key, const char* label = "", int reserved = 0, bool on = true) {
        takeover_key_in_form(key, label, reserved, on);
    }
    bool process() override;
    // Where the person starts on the current page.
    void active_page_start(long field) {
        if (fp_FORM* p = current_page()) p->start_processing_at_field(field);
    }
    // Called when the person shows another page.
    virtual void page_has_changed(fp_FORM* old_page, fp_FORM* new_page);
    // Every message of the container's window passes here first; true when handled.
    virtual bool message_hook(unsigned message, unsigned long wparam, long lparam);

protected:
    fp_FORM* active_page() override;
    bool is_container() const override { return true; }
    bool choose_tab(const std::string& tab, std::string* error) override;
    long ok_check() override;
    bool cancel_allowed() override;
    void fill_view(ua::FormView& view) const override;

private:
    std::vector<fp_FORM*> pages_;
    int current_ = 0;
};

class fp_TABBED_FORM : public fp_FORM_CONTAINER {
public:
    using fp_FORM_CONTAINER::fp_FORM_CONTAINER;
};

// A group of controls of a form that are hidden or shown together.
class HideableFormSection {
public:
    HideableFormSection(std::vector<long> controls, bool hidden = false, std::vector<long> others = {});
    void Initialise(HWND form_window);
    void Uninitialise();
    void Show(int = 0);
    void Hide(int = 0);
    void OnlyShowIf(bool condition, int = 0) { condition ? Show() : Hide(); }
    bool IsHidden() const { return hidden_; }
    const std::vector<long>& Controls() const { return controls_; }

private:
    void Apply();
    std::vector<long> controls_;
    std::vector<long> others_;
    bool hidden_;
    HWND window_ = nullptr;
};

// ---- The status line --------------------------------------------------------------------------------------------------

void dsp(const char* text);
void clrdsp();
