#include "bustaxdialogs/BusinessSizeScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "busobjects/CapitalAllowancesCalculation.h"
#include "forms/format.h"
#include "forms/forms.h"
#include "recordstore/btrieve.h"
#include "winctl/boxes.h"

namespace {

using BS = CBusinessSizeScreen;

const fp_DIALOG_REGISTRATION kDialog{
    {BS::kDialogId, "Business Size", {{BS::kKept, "Sizes"}, {BS::kFrom, "From"}, {BS::kSize, "Size"}}}};

constexpr const char* kSizeNames[] = {"", "Small", "Medium", "Large"};
constexpr long kNewSize = 0;  // the "New size" entry of the list

// Every size the client holds from a date, one shown at a time: "Sizes" chooses the one shown (or "New size"),
// "From" and "Size" change it. The form works on its own copy: choosing another size keeps the change to the one
// shown, OK writes every change (a size moved to another date leaves its old date), Cancel writes nothing.
class BusinessSizeForm : public fp_FORM {
public:
    struct Entry {
        long from = 0;      // as shown and changed
        int size = 0;
        long kept_from = 0;  // the date the file holds it under; 0 for a size new on the form
        int kept_size = 0;
    };

    BusinessSizeForm() : fp_FORM(BS::kDialogId) {
        size.add_mapping("Small", 1);
        size.add_mapping("Medium", 2);
        size.add_mapping("Large", 3);
        // Choosing a size only shows it: nothing is changed until a figure is keyed.
        inhibit_form_data_changed_for_field(BS::kKept);
    }

    // Shows the size in force at the period's start (the first later one when none is), else a new size from it.
    void Load(std::uint32_t clientNo, long periodStart) {
        for (const BusinessSizeFrom& s : readBusinessSizesForClient(clientNo))
            entries_.push_back({s.from, s.size, s.from, s.size});
        long shown = entries_.empty() ? kNewSize : 1;  // the dates are in order
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].from <= periodStart) shown = static_cast<long>(i) + 1;
        period_start_ = periodStart;
        FillList(shown);
        Show(shown);
    }

    // Choosing another size keeps the change to the one shown; "New size" chosen again while a new size is keyed
    // keeps that one and shows another new size.
    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field == BS::kKept && (kept.get() != shown_ || (shown_ == kNewSize && ShownChanged()))) {
            const long chosen = kept.get();
            if (ShownChanged() && !KeepShown()) {
                (void)kept.set(shown_);
                return BS::kFrom;
            }
            FillList(chosen);
            Show(chosen);
        }
        return 0;
    }

    long form_exit() override {
        if (ShownChanged() && !KeepShown()) return size.get() < 1 ? BS::kSize : BS::kFrom;
        return 0;
    }

    // Writes what changed, all of it or nothing (one write batch): a size moved to another date first leaves its
    // old one. False (said) when refused.
    bool Write(std::uint32_t clientNo) {
        const bool ownBatch = !recordstore::InWriteBatch();
        if (ownBatch && recordstore::BeginWriteBatch() != kBsOk) {
            wp_messagebox(title().c_str(), "The size could not be stored.");
            return false;
        }
        const bool written = WriteEntries(clientNo);
        if (!ownBatch) return written;
        if (recordstore::EndWriteBatch(written) != kBsOk && written) {
            wp_messagebox(title().c_str(), "The size could not be stored.");
            return false;
        }
        return written;
    }

    fp_COMBO_FIELD kept{BS::kKept, 30};
    fp_DATE_FIELD from{BS::kFrom};
    fp_COMBO_FIELD size{BS::kSize, 10};

private:
    bool WriteEntries(std::uint32_t clientNo) {
        for (const Entry& e : entries_)
            if (e.kept_from != 0 && e.kept_from != e.from &&
                std::none_of(entries_.begin(), entries_.end(), [&](const Entry& o) { return o.from == e.kept_from; }) &&
                !removeBusinessSizeForClientFromDate(clientNo, e.kept_from)) {
                wp_messagebox(title().c_str(), "The size could not be moved from its old date.");
                return false;
            }
        for (const Entry& e : entries_)
            if ((e.from != e.kept_from || e.size != e.kept_size) &&
                !writeBusinessSizeForClientFromDate(clientNo, e.from, e.size)) {
                wp_messagebox(title().c_str(), "The size could not be stored.");
                return false;
            }
        return true;
    }

    static std::string Line(const Entry& e) {
        return fp::FormatDate(e.from) + " " + kSizeNames[e.size >= 1 && e.size <= 3 ? e.size : 0];
    }
    void FillList(long chosen) {
        kept.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) kept.add_mapping(Line(entries_[i]), static_cast<long>(i) + 1);
        kept.add_mapping("New size", kNewSize);
        (void)kept.set(chosen);
    }
    void Show(long chosen) {
        shown_ = chosen;
        if (chosen == kNewSize) {
            from.set(period_start_);
            (void)size.set_index(-1);  // no size chosen yet
            return;
        }
        const Entry& e = entries_[static_cast<std::size_t>(chosen) - 1];
        from.set(e.from);
        (void)size.set(e.size);
    }
    bool ShownChanged() const {
        if (shown_ == kNewSize) return size.get() >= 1 || from.get().GetDay() != period_start_;
        const Entry& e = entries_[static_cast<std::size_t>(shown_) - 1];
        return from.get().GetDay() != e.from || size.get() != e.size;
    }
    // Keeps the size shown in the form's copy; false (said) when its date or size is missing, or another size holds
    // from the same date.
    bool KeepShown() {
        const long day = from.get().GetDay();
        if (day == 0) {
            wp_messagebox(title().c_str(), "Key the date from which the size holds.");
            return false;
        }
        if (size.get() < 1) {
            wp_messagebox(title().c_str(), "Choose the company's size.");
            return false;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (static_cast<long>(i) + 1 != shown_ && entries_[i].from == day) {
                wp_messagebox(title().c_str(), ("A size is already kept from " + fp::FormatDate(day) +
                                                ": choose it in \"Sizes\" to change it.")
                                                   .c_str());
                return false;
            }
        if (shown_ == kNewSize) {
            entries_.push_back({day, static_cast<int>(size.get()), 0, 0});
            shown_ = static_cast<long>(entries_.size());
        } else {
            Entry& e = entries_[static_cast<std::size_t>(shown_) - 1];
            e.from = day;
            e.size = static_cast<int>(size.get());
        }
        set_form_data_changed(true);
        FillList(shown_);
        return true;
    }

    std::vector<Entry> entries_;
    long shown_ = kNewSize;
    long period_start_ = 0;
};

}  // namespace

bool CBusinessSizeScreen::doBusinessSizeScreen(std::uint32_t clientNo, std::uint32_t, long periodStart) {
    BusinessSizeForm form;
    form.Load(clientNo, periodStart);
    if (!form.process()) return false;
    return form.Write(clientNo);
}
