/*
 * Gives form fields their values and their rules for keyed text. A field attaches itself to the
 * form last put on the Building() list and detaches when it is destroyed. Text from outside comes
 * in through key(), which parses and checks it first, then either calls the typed setter or fills
 * in the error and leaves the value alone. Setters end in changed(), through which the form copies
 * the field's text to its window. Combo boxes add a list with a selected index, radio buttons
 * share a group, and the two pickers fill their lists from a provider function shared by the whole
 * program.
 */
#include <algorithm>

#include "base/shown.h"
#include "forms/forms.h"
#include "internal.h"
#include "winctl/window.h"

namespace {

// The provider lives in a function-local static, so it exists from the first call on, even when
// that call comes from another file's static initialisation. All pickers of the type share it.
fp_CTAPPICKER_FIELD::Provider& CtapProvider() {
    static fp_CTAPPICKER_FIELD::Provider p;
    return p;
}

fp_MULTIPLETRADEPICKER_FIELD::Provider& TradeProvider() {
    static fp_MULTIPLETRADEPICKER_FIELD::Provider p;
    return p;
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, so each char goes through
    // unsigned char first; where char is signed, a byte such as 0xE9 would otherwise arrive as
    // -23.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---- fp_FIELD -----------------------------------------------------------------------------------------------------

fp_FIELD::fp_FIELD(long id, int type, unsigned flags) : id_(id), type_(type), flags_(flags) {
    display_only_ = (flags & FP_FLAG_PROTECT) != 0;
    no_negatives_ = (flags & FP_FLAG_NO_NEGATIVES) != 0;
    auto& building = fp::detail::Building();
    // The owner is the most recently constructed form still alive, not one passed in. Fields that
    // are members of a form class find their own form here because the fp_FORM base is constructed
    // before them; constructing another form in between would give the later fields to that one.
    if (!building.empty()) building.back()->attach(this);
}

fp_FIELD::~fp_FIELD() {
    // A form that is destroyed first sets form_ to null in its remaining fields, so this never
    // calls into a dead form.
    if (form_ != nullptr) form_->detach(this);
}

HWND fp_FIELD::wpid() const {
    if (form_ == nullptr || form_->window() == nullptr) return nullptr;
    // The window is looked up by id at each call instead of being stored, so nothing goes stale
    // when the form is closed and opened again.
    return GetDlgItem(form_->window(), static_cast<int>(id_));
}

void fp_FIELD::show(bool show, int, bool) {
    // The state is kept in the field as well as given to the window, because open_children reads
    // it when it creates the window later. enable() works the same way.
    visible_ = show;
    ShowWindow(wpid(), show ? SW_SHOW : SW_HIDE);
}
void fp_FIELD::hide(bool hide, int, bool) { show(!hide); }
void fp_FIELD::enable(bool enable, int, bool) {
    enabled_ = enable;
    EnableWindow(wpid(), enable ? TRUE : FALSE);
}
void fp_FIELD::disable(bool disable, int, bool) { enable(!disable); }
void fp_FIELD::set_focus() {
    if (form_ != nullptr) form_->set_focus(id_);
}

void fp_FIELD::set_flag_display_only(bool on) { display_only_ = on; }
void fp_FIELD::set_flag_show_currency(bool on) {
    show_currency_ = on;
    // The currency setting is part of how a money field's text is formatted, so the window text
    // has to be refreshed even though the value is the same.
    changed();
}
void fp_FIELD::set_flag_no_negatives(bool on) { no_negatives_ = on; }

void fp_FIELD::set_flags(unsigned flags) {
    flags_ = flags;
    display_only_ = (flags & FP_FLAG_PROTECT) != 0;
    // Unlike the display-only and enabled states, which follow the new flags both ways, this one
    // is only switched on here. Flags without FP_FLAG_NO_NEGATIVES leave an earlier refusal in
    // force; set_flag_no_negatives(false) lifts it.
    if ((flags & FP_FLAG_NO_NEGATIVES) != 0) no_negatives_ = true;
    enabled_ = (flags & FP_FLAG_GREYED) == 0;
    EnableWindow(wpid(), enabled_ ? TRUE : FALSE);
}

std::string fp_FIELD::caption() const {
    if (form_ != nullptr) return form_->caption_of(id_);
    return std::to_string(id_);
}

void fp_FIELD::changed() {
    if (form_ != nullptr) form_->value_changed(*this);
}

// ---- Value fields ---------------------------------------------------------------------------------------------------

fp_STRING_FIELD::fp_STRING_FIELD(long id, int width, unsigned flags)
    : fp_FIELD(id, FP_TYPE_TEXT, flags), width_(width) {}

void fp_STRING_FIELD::set(const std::string& value) {
    value_ = value;
    changed();
}

bool fp_STRING_FIELD::key(const std::string& keyed, std::string* error) {
    // A width of 0 or less means no limit. With width 3, "abc" is taken and "abcd" refused. The
    // limit applies to keyed text alone: set() stores a string of any length.
    if (width_ > 0 && fp::CharCount(keyed) > static_cast<size_t>(width_)) {
        *error = "\"" + kq::Quoted(keyed) + "\" is longer than the field's " + std::to_string(width_) +
                 " characters";
        return false;
    }
    set(keyed);
    return true;
}

fp_MONEY_FIELD::fp_MONEY_FIELD(long id, int digits, int decimals, unsigned flags, int)
    : fp_FIELD(id, FP_TYPE_MONEY, flags), digits_(digits), decimals_(decimals) {}

void fp_MONEY_FIELD::set(double value) {
    value_ = value;
    // A stored 0 is an amount and not the same as null, so every set() clears the null mark,
    // set(0) included.
    null_ = false;
    changed();
}

void fp_MONEY_FIELD::set_null() {
    // The value is zeroed along with the null mark, so get-style readers that ignore null_ do not
    // see the previous amount.
    value_ = 0;
    null_ = true;
    changed();
}

std::string fp_MONEY_FIELD::text() const {
    if (null_) return "";
    return fp::FormatMoney(value_, decimals_, show_currency_);
}

bool fp_MONEY_FIELD::key(const std::string& keyed, std::string* error) {
    double v = 0;
    bool empty = false;
    // The parser reports empty input apart from the amount, which lets a cleared field become null
    // instead of 0. All refusals come before either setter, so a refused entry leaves the old
    // amount standing.
    if (!fp::ParseMoney(keyed, decimals_, &v, &empty, error)) return false;
    if (no_negatives_ && v < 0) {
        *error = "the field takes no negative amounts";
        return false;
    }
    (void)digits_;
    if (empty) set_null();
    else set(v);
    return true;
}

fp_NUMBER_FIELD::fp_NUMBER_FIELD(long id, int digits, int decimals, unsigned flags)
    : fp_FIELD(id, FP_TYPE_RATE, flags), digits_(digits), decimals_(decimals) {}

void fp_NUMBER_FIELD::set(double value) {
    value_ = value;
    changed();
}

bool fp_NUMBER_FIELD::key(const std::string& keyed, std::string* error) {
    double v = 0;
    if (!fp::ParseNumber(keyed, digits_, decimals_, &v, error)) return false;
    if (no_negatives_ && v < 0) {
        *error = "the field takes no negative numbers";
        return false;
    }
    set(v);
    return true;
}

fp_INTEGER_FIELD::fp_INTEGER_FIELD(long id, int digits, unsigned flags)
    : fp_FIELD(id, FP_TYPE_INTEGER, flags), digits_(digits) {}

void fp_INTEGER_FIELD::set(long value) {
    value_ = value;
    changed();
}

bool fp_INTEGER_FIELD::key(const std::string& keyed, std::string* error) {
    long v = 0;
    if (!fp::ParseInteger(keyed, digits_, &v, error)) return false;
    if (no_negatives_ && v < 0) {
        *error = "the field takes no negative numbers";
        return false;
    }
    set(v);
    return true;
}

fp_DATE_FIELD::fp_DATE_FIELD(long id, unsigned flags) : fp_FIELD(id, FP_TYPE_DATE, flags) {}

void fp_DATE_FIELD::set(fpw_DATE_VALUE value) {
    value_ = value;
    changed();
}

bool fp_DATE_FIELD::key(const std::string& keyed, std::string* error) {
    long d = 0;
    if (!fp::ParseDate(keyed, &d, error)) return false;
    set(d);
    return true;
}

fp_TICK_FIELD::fp_TICK_FIELD(long id, unsigned flags) : fp_FIELD(id, FP_TYPE_TICK, flags) {}

void fp_TICK_FIELD::set(bool value) {
    value_ = value;
    changed();
}

bool fp_TICK_FIELD::key(const std::string& keyed, std::string* error) {
    const std::string k = Lower(keyed);
    // The words are compared whole after lowering, so "YES" and "Y" tick the box, while " yes"
    // with a space, or empty text, is refused and leaves the tick as it was.
    if (k == "yes" || k == "1" || k == "y" || k == "ticked" || k == "true") set(true);
    else if (k == "no" || k == "0" || k == "n" || k == "not ticked" || k == "false") set(false);
    else {
        *error = "a tick box takes yes or no, not \"" + kq::Quoted(keyed) + "\"";
        return false;
    }
    return true;
}

bool fp_BUTTON_FIELD::key(const std::string&, std::string* error) {
    *error = "a button takes no value: push it";
    return false;
}

fp_LINK_FIELD::fp_LINK_FIELD(long id, const std::string& address, unsigned flags)
    : fp_FIELD(id, FP_TYPE_LINK, flags), address_(address) {}

bool fp_LINK_FIELD::key(const std::string&, std::string* error) {
    *error = "a link takes no value: push it";
    return false;
}

// ---- Combo boxes -----------------------------------------------------------------------------------------------------

fp_COMBO_FIELD::fp_COMBO_FIELD(long id, int, unsigned flags) : fp_FIELD(id, FP_TYPE_LIST, flags) {}

void fp_COMBO_FIELD::add_mapping(const std::string& text, long value) {
    entries_.push_back({text, value});
    changed();
}

// Removes the first entry with this value and keeps the selection on the same entry. With entry 2
// selected, removing entry 0 makes the selected index 1; removing entry 2 itself leaves nothing
// selected.
void fp_COMBO_FIELD::remove_mapping(long value) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].value == value) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            if (selected_ == static_cast<int>(i)) selected_ = -1;
            else if (selected_ > static_cast<int>(i)) --selected_;
            break;
        }
    changed();
}

void fp_COMBO_FIELD::clear() {
    entries_.clear();
    selected_ = -1;
    changed();
}

int fp_COMBO_FIELD::add_string(const std::string& text) {
    // The size is read before the entry is added, so in a list built by add_string alone each
    // value equals its index: the third string gets value 2 and 2 is returned.
    entries_.push_back({text, static_cast<long>(entries_.size())});
    changed();
    return static_cast<int>(entries_.size()) - 1;
}

long fp_COMBO_FIELD::get() const {
    // -1 means nothing is selected, so an entry mapped to the value -1 could not be told apart
    // from no selection.
    if (selected_ < 0 || static_cast<size_t>(selected_) >= entries_.size()) return -1;
    return entries_[static_cast<size_t>(selected_)].value;
}

bool fp_COMBO_FIELD::set(long value) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].value == value) return set_index(static_cast<int>(i));
    return false;
}

bool fp_COMBO_FIELD::set_index(int index) {
    // -1 is accepted and clears the selection. The cast to int matters: compared with an unsigned
    // size, -1 would turn into a huge number and be refused.
    if (index < -1 || index >= static_cast<int>(entries_.size())) return false;
    selected_ = index;
    changed();
    return true;
}

std::string fp_COMBO_FIELD::get_text() const {
    if (selected_ < 0 || static_cast<size_t>(selected_) >= entries_.size()) return "";
    return entries_[static_cast<size_t>(selected_)].text;
}

bool fp_COMBO_FIELD::key(const std::string& keyed, std::string* error) {
    // "#3" picks the third entry, index 2. A bad number is an error and is not tried as text, so
    // an entry whose own text starts with # has to be chosen by its number; a lone "#" is still
    // matched as text.
    if (keyed.size() > 1 && keyed[0] == '#') {
        long n = 0;
        std::string e;
        if (fp::ParseInteger(keyed.substr(1), 9, &n, &e) && n >= 1 && n <= static_cast<long>(entries_.size()))
            return set_index(static_cast<int>(n - 1));
        *error = "the list has no entry " + kq::Quoted(keyed);
        return false;
    }
    // When several entries match the text, the first one wins; the "#n" form reaches the others.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (ua::TextMatches(entries_[i].text, keyed)) return set_index(static_cast<int>(i));
    *error = "the list has no entry \"" + kq::Quoted(keyed) + "\"";
    return false;
}

std::vector<std::string> fp_COMBO_FIELD::choices() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.text);
    return out;
}

// ---- Radio buttons -----------------------------------------------------------------------------------------------------

long fp_RADIO_GROUP::get() const {
    // Gives the value of the first button that is on, or -1 when none is.
    for (auto* b : buttons_)
        if (b->get()) return b->value();
    return -1;
}

bool fp_RADIO_GROUP::set(long value) {
    for (auto* b : buttons_)
        if (b->value() == value) {
            // Going through the button's own set() switches off the others of the group. An
            // unknown value changes nothing and returns false.
            b->set(true);
            return true;
        }
    return false;
}

void fp_RADIO_GROUP::enable(bool on) {
    for (auto* b : buttons_) b->enable(on);
}

fp_RADIO_FIELD::fp_RADIO_FIELD(long id, long value, fp_RADIO_GROUP& group, unsigned flags)
    : fp_FIELD(id, FP_TYPE_RADIO, flags), value_(value), group_(group) {
    // The button puts itself into the group and its destructor takes it out again through group_,
    // so the group must outlive its buttons.
    group_.buttons_.push_back(this);
}

fp_RADIO_FIELD::~fp_RADIO_FIELD() {
    auto& b = group_.buttons_;
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
}

void fp_RADIO_FIELD::set(bool on) {
    if (on)
        for (auto* b : group_.buttons_)
            if (b != this && b->on_) {
                // The other button is switched off directly, with its own changed() so that its
                // window follows. Calling set(false) on this button skips the loop and can leave
                // the group with none chosen.
                b->on_ = false;
                b->changed();
            }
    on_ = on;
    changed();
}

bool fp_RADIO_FIELD::key(const std::string& keyed, std::string* error) {
    const std::string k = Lower(keyed);
    if (k == "yes" || k == "1" || k == "chosen" || k == "true") set(true);
    else {
        *error = "a radio button is chosen with tick, not set to \"" + kq::Quoted(keyed) + "\"";
        return false;
    }
    return true;
}

// ---- Pickers of the shared library -------------------------------------------------------------------------------------

void fp_CTAPPICKER_FIELD::SetProvider(Provider provider) { CtapProvider() = std::move(provider); }

fp_CTAPPICKER_FIELD::fp_CTAPPICKER_FIELD(long id, long period_id, long period_start, bool auto_disable)
    : fp_COMBO_FIELD(id, 60, 0), period_id_(period_id), period_start_(period_start), auto_disable_(auto_disable) {
    // The list is filled during construction, so the provider has to be set before the picker is
    // created; otherwise the list stays empty until it is filled again.
    fill();
}

void fp_CTAPPICKER_FIELD::setAutoDisable(bool on) {
    auto_disable_ = on;
    // Switching the automatic mode off enables the picker whatever the list holds. Switching it on
    // disables it when there is at most one line to choose from, and otherwise leaves the state
    // alone.
    if (!on) enable(true);
    else if (count() <= 1) disable(true);
}

void fp_CTAPPICKER_FIELD::fill() {
    if (CtapProvider()) setCTAPs(CtapProvider()(period_id_, period_start_));
}

void fp_CTAPPICKER_FIELD::setCTAPs(const std::vector<std::string>& lines) {
    clear();
    // Values count from 1 in the order of the lines: the first line is 1, the second 2. The first
    // line is then preselected, and the enabling comes last because it depends on the new count.
    for (size_t i = 0; i < lines.size(); ++i) add_mapping(lines[i], static_cast<long>(i + 1));
    set_index(lines.empty() ? -1 : 0);
    if (auto_disable_) enable(count() > 1);
}

void fp_MULTIPLETRADEPICKER_FIELD::SetProvider(Provider provider) { TradeProvider() = std::move(provider); }

fp_MULTIPLETRADEPICKER_FIELD::fp_MULTIPLETRADEPICKER_FIELD(const void* client_key, long id)
    : fp_COMBO_FIELD(id, 60, 0), client_key_(client_key) {}

void fp_MULTIPLETRADEPICKER_FIELD::Populate() {
    // The constructor leaves the list empty, so Populate() has to run before there is anything to
    // choose. Clearing first lets it be called again without doubling entries, though the choice
    // goes back to "Not selected".
    clear();
    add_mapping("Not selected", 0);
    if (TradeProvider())
        for (const auto& t : TradeProvider()(client_key_)) add_mapping(t.name, t.id);
    set_index(0);
}

long fp_MULTIPLETRADEPICKER_FIELD::GetSelectedTradeID() const {
    const long v = get();
    // Before Populate() get() gives -1, which is turned into 0, the value of "Not selected", so
    // callers have a single value for no trade.
    return v < 0 ? 0 : v;
}
