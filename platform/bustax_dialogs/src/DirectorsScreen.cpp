/*
 * Edits the directors of one client as a fixed table of slots and hands the whole table back to
 * the ledger. RunDirectorsScreen reads the table, lets the form work on its own copy, and replaces
 * the stored directors inside a write batch if the form is accepted. Within the form, Show copies
 * a slot into the fields and Take copies them back into the slot named by shown_, or into a free
 * slot for a new director. A slot is free when Empty says so, which is why deleting clears a
 * record and never moves the others.
 */
#include "bustaxdialogs/DirectorsScreen.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/shown.h"
#include "bustax/validation.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "forms/forms.h"
#include "recordstore/btrieve.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Directors";
constexpr int kDialogId = 4520;
constexpr long kDirector = 4521, kName = 4522, kNINumber = 4523, kAppointed = 4524, kResigned = 4525,
               kOrder = 4526, kDelete = 4527;
constexpr std::size_t kMaxDirectors = kMaxDirectorSlots;

const fp_DIALOG_REGISTRATION kDialog{{kDialogId,
                                      kTitle,
                                      {{kDirector, "Director"},
                                       {kName, "Name"},
                                       {kNINumber, "National Insurance number"},
                                       {kAppointed, "Appointed"},
                                       {kResigned, "Resigned"},
                                       {kOrder, "Order"},
                                       {kDelete, "Delete director"}}}};

template <std::size_t N>
void CopyText(char (&out)[N], const std::string& text) {
    // Cuts the text to N - 1 bytes without splitting a UTF-8 character: while the first byte left
    // out is a continuation byte, the cut moves back. "abcdé" is six bytes; with N = 6 the cut at
    // 5 would halve the é, so it moves to 4 and "abcd" is kept.
    std::size_t n = std::min(text.size(), N - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    // Clears the whole array, so the text is terminated and nothing of a longer former value
    // remains behind it.
    std::memset(out, 0, N);
    std::memcpy(out, text.data(), n);
}
template <std::size_t N>
std::string Text(const char (&in)[N]) {
    // The length is bounded by N, so an array filled to its last byte without a terminator is not
    // read past its end.
    return std::string(in, strnlen(in, N));
}

// analysis_id is not looked at: a record with nothing but that number still counts as a free slot.
bool Empty(const DIR_REC& d) {
    return d.name[0] == '\0' && d.ni_number[0] == '\0' && d.commenced == 0 && d.ceased == 0 && d.order_key == 0;
}

// The ledger's list by slot: a director keeps the slot (on a chart that is not version 2 the slot names the
// director's postings), a deleted one leaves the slot empty and a new one takes the first empty slot.
class DirectorsForm : public fp_FORM {
public:
    explicit DirectorsForm(std::vector<DIR_REC> slots) : fp_FORM(kDialogId), slots_(std::move(slots)) {
        // Fixes the number of slots whatever was passed in, filling up with blank records, so
        // Slots always returns the full table.
        slots_.resize(kMaxDirectors);
    }

    const std::vector<DIR_REC>& Slots() const { return slots_; }

    // Shows the director of the slot; kNew shows an empty director.
    void value_changed(fp_FIELD& field) override {
        fp_FORM::value_changed(field);
        // During Show the fields are a mixture of two directors and must not be taken. The
        // director choice is excluded as well, because FillChoices sets it after showing_ has been
        // cleared.
        if (!showing_ && field.id() != kDirector && field.id() != kDelete) static_cast<void>(Take());  // full: told at OK
    }

    void Show(std::size_t slot) {
        showing_ = true;
        // kNew fails the range test, so it needs no case of its own; a slot that is empty is also
        // shown as a new director.
        shown_ = slot < slots_.size() && !Empty(slots_[slot]) ? slot : kNew;
        const DIR_REC blank{};
        const DIR_REC& d = shown_ != kNew ? slots_[shown_] : blank;
        name_.set(Text(d.name));
        ni_.set(Text(d.ni_number));
        appointed_.set(static_cast<long>(d.commenced));
        resigned_.set(static_cast<long>(d.ceased));
        order_.set(d.order_key);
        showing_ = false;
        FillChoices();
    }
    void ShowFirst() {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (!Empty(slots_[i])) return Show(i);
        Show(kNew);
    }

    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field == kDirector) {
            // The choice is read before Show refills the list, and the fields are taken before
            // Show overwrites them. Values are the slot plus one, so 5 leads to slot 4 and 0 to a
            // new director.
            const long chosen = director_.get();
            Take();
            Show(chosen > 0 ? static_cast<std::size_t>(chosen - 1) : kNew);
            return 0;
        }
        Take();
        if (field == kName) FillChoices();
        // Returning the field's id, not 0, reports the number as refused; form_exit repeats the
        // test for all directors, including those never visited.
        if (field == kNINumber && !CValidation::ValidateNINumber(ni_.get())) {
            wp_messagebox(kTitle, NINumberRefused(name_.get(), ni_.get()).c_str());
            return kNINumber;
        }
        return 0;
    }

    long field_pushed(long field, bool&) override {
        if (field != kDelete) return 0;
        // The record is blanked in place so that the other directors keep their slots. Take is not
        // called first, as it would only save the fields of the director being deleted.
        if (shown_ != kNew) slots_[shown_] = DIR_REC{};
        ShowFirst();
        set_form_data_changed(true);
        return kDirector;
    }

    long form_exit() override {
        // Take fails in one case: a new director has been keyed and no slot is free.
        if (!Take()) {
            wp_messagebox(kTitle, "The ledger keeps at most 30 directors.");
            return kName;
        }
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const DIR_REC& d = slots_[i];
            if (Empty(d)) continue;
            // The tests run in a fixed order and the first that fails gives both the message and
            // the field. A ceased date of 0 means no resignation, and resigning on the day of
            // appointment is accepted.
            std::string why;
            long field = 0;
            if (d.name[0] == '\0') {
                why = "A director without a name: key the director's name.";
                field = kName;
            } else if (d.ceased != 0 && d.ceased < d.commenced) {
                why = Text(d.name) + " resigned before being appointed.";
                field = kResigned;
            } else if (!CValidation::ValidateNINumber(Text(d.ni_number))) {
                why = NINumberRefused(Text(d.name), Text(d.ni_number));
                field = kNINumber;
            } else if (d.order_key < 0) {
                why = Text(d.name) + ": the order is 0 or more.";
                field = kOrder;
            }
            if (field != 0) {
                // The director at fault may not be the one on display, so it is shown before the
                // field to correct is returned.
                Show(i);
                wp_messagebox(kTitle, why.c_str());
                return field;
            }
        }
        return 0;
    }

private:
    // The largest size_t, which cannot be the index of a slot.
    static constexpr std::size_t kNew = static_cast<std::size_t>(-1);

    static std::string NINumberRefused(const std::string& name, const std::string& number) {
        return (name.empty() ? std::string("The director") : name) + ": \"" + kq::Quoted(number) +
               "\" is not a National Insurance number (two letters, six digits and a letter A to D, as QQ123456C).";
    }

    void FillChoices() {
        director_.clear();
        // Empty slots are skipped but not renumbered: directors in slots 0 and 2 get the values 1
        // and 3.
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (!Empty(slots_[i])) director_.add_mapping(Text(slots_[i].name), static_cast<long>(i + 1));
        director_.add_mapping("New director", 0);
        static_cast<void>(director_.set(shown_ != kNew ? static_cast<long>(shown_ + 1) : 0));
    }

    // The fields into the director shown; false when a new director finds no empty slot.
    bool Take() {
        // Starts from the stored record so that members without a field here, such as analysis_id,
        // survive the edit.
        DIR_REC d = shown_ != kNew ? slots_[shown_] : DIR_REC{};
        CopyText(d.name, name_.get());
        CopyText(d.ni_number, ni_.get());
        d.commenced = appointed_.get().day;
        d.ceased = resigned_.get().day;
        d.order_key = static_cast<std::int32_t>(order_.get());
        if (shown_ != kNew) {
            slots_[shown_] = d;
            return true;
        }
        // Nothing keyed for a new director is no failure and uses up no slot.
        if (Empty(d)) return true;
        const auto free = std::find_if(slots_.begin(), slots_.end(), [](const DIR_REC& o) { return Empty(o); });
        if (free == slots_.end()) return false;
        // A new director takes the next key of the analysis of the remuneration accounts.
        std::uint32_t next = 0;
        // One above the highest number in the table, leaving gaps unfilled: 1, 2 and 5 give 6.
        for (const DIR_REC& o : slots_) {
            const std::uint32_t id = o.analysis_id;  // a packed member, copied before it is compared
            next = std::max(next, id);
        }
        d.analysis_id = next + 1;
        *free = d;
        // From now on the director counts as stored, so the next Take updates this slot instead of
        // filling another.
        shown_ = static_cast<std::size_t>(free - slots_.begin());
        return true;
    }

    std::vector<DIR_REC> slots_;
    std::size_t shown_ = kNew;
    bool showing_ = false;
    fp_COMBO_FIELD director_{kDirector, 40};
    fp_STRING_FIELD name_{kName, 32};
    fp_STRING_FIELD ni_{kNINumber, 13};
    fp_DATE_FIELD appointed_{kAppointed};
    fp_DATE_FIELD resigned_{kResigned};
    fp_INTEGER_FIELD order_{kOrder, 6};
    fp_BUTTON_FIELD delete_{kDelete};
};

}  // namespace

bool RunDirectorsScreen(const PMCO_INT_REF& client) {
    if (client.client_no == 0) {
        wp_display("Choose a client before keeping its directors.");
        return false;
    }
    // Every slot of the ledger's list, whatever the dates of the directorships.
    DIR_REC table[kMaxDirectorSlots] = {};
    (void)CBT2021DataAccess::read_directors(table, client, std::numeric_limits<long>::min(),
                                            std::numeric_limits<long>::max(), kMaxDirectorSlots);  // empty slots stay
    DirectorsForm form(std::vector<DIR_REC>(std::begin(table), std::end(table)));
    form.ShowFirst();
    if (!form.process()) return false;
    // A batch already under way belongs to the caller, who will end it; one is begun and ended
    // here only when there is none.
    const bool ownBatch = !recordstore::InWriteBatch();
    bool kept = !ownBatch || recordstore::BeginWriteBatch() == kBsOk;
    kept = kept && CBT2021DataAccess::ReplaceDirectors(client.client_no, form.Slots());
    // EndWriteBatch stands before kept in the condition so that it is called after a failure too.
    // The other way round, the short circuit would skip it and leave the batch open.
    if (ownBatch) kept = recordstore::EndWriteBatch(kept) == kBsOk && kept;
    if (kept) return true;
    wp_messagebox(kTitle, "^eThe directors could not be kept; nothing was changed.");
    return false;
}
