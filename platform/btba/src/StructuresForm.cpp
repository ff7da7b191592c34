// The structures and buildings allowance screen of a CTAP: its structures and buildings one at a time, as
// kelvbtsb.kql keeps them. The "Structure" list chooses the one shown ("New structure" starts one). OK keeps every
// structure of the CTAP and makes the CTAP's allowance (kelvbtba.kql) the structures' writing-down allowances and
// qualifying expenditure; Cancel keeps nothing.
#include "StructuresForm.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "forms/forms.h"
#include "btba/StructureRules.h"
#include "recordstore/btrieve.h"
#include "structures.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Structures and Buildings Allowance";
constexpr int kDialogId = 4500;
constexpr long kStructure = 4501, kDescription = 4502, kAcquired = 4503, kInUse = 4504, kExpenditure = 4505,
               kBroughtForward = 4506, kAllowance = 4507, kNotional = 4508, kCarriedForward = 4509, kDisposed = 4510,
               kProceeds = 4511, kDelete = 4512, kTotal = 4513;

const fp_DIALOG_REGISTRATION kDialog{{kDialogId,
                                      kTitle,
                                      {{kStructure, "Structure"},
                                       {kDescription, "Description"},
                                       {kAcquired, "Date of acquisition"},
                                       {kInUse, "Date brought into use"},
                                       {kExpenditure, "Qualifying expenditure"},
                                       {kBroughtForward, "Written-down value brought forward"},
                                       {kAllowance, "Writing-down allowance"},
                                       {kNotional, "Notional writing-down allowance"},
                                       {kCarriedForward, "Written-down value carried forward"},
                                       {kDisposed, "Date of disposal"},
                                       {kProceeds, "Disposal proceeds"},
                                       {kDelete, "Delete structure"},
                                       {kTotal, "Total writing-down allowance"}}}};

using Structure = StructuresAndBuildingsDetailsWrapper;

// A structure counts as empty when it has no description and its dates and figures are all 0. Kept
// drops such entries, form_exit does not check them and Take does not append them, so an entry
// cleared by hand goes the same way as one never begun.
bool Empty(const Structure& s) {
    return s.description.empty() && s.date_of_acquisition == 0 && s.date_brought_into_use == 0 &&
           s.qualifying_expenditure == 0 && s.wdv_brought_forward == 0 && s.writing_down_allowance == 0 &&
           s.notional_writing_down_allowance == 0 && s.wdv_carried_forward == 0 && s.date_of_disposal == 0 &&
           s.disposal_proceeds == 0;
}

// Rounds to two decimals, halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double Pence(double v) { return std::round(v * 100.0) / 100.0; }

std::string Amount(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", Pence(v));
    return text;
}

// Why a structure's writing-down allowance cannot stand: an allowance is a part of the qualifying expenditure (3% a
// year, 2% before April 2020), never more than it, and none without it. Empty when it can.
std::string AllowanceAboveExpenditure(const Structure& s) {
    // Written as "not above 0" so that a zero allowance, which needs no expenditure behind it,
    // ends the check here.
    if (!(s.writing_down_allowance > 0.0)) return {};
    const std::string named = s.description.empty() ? "its" : s.description + "'s";
    if (!(s.qualifying_expenditure > 0.0))
        return "the writing-down allowance of " + Amount(s.writing_down_allowance) + " needs " + named +
               " qualifying expenditure, which is not keyed.";
    // Both sides are rounded first, so a remainder below a penny is no excess: 400.004 against
    // 400.00 passes. An allowance of 500 on a structure described as "Barn" with 400 of
    // expenditure gives "the writing-down allowance of 500.00 is more than Barn's qualifying
    // expenditure of 400.00."
    if (Pence(s.writing_down_allowance) > Pence(s.qualifying_expenditure))
        return "the writing-down allowance of " + Amount(s.writing_down_allowance) + " is more than " + named +
               " qualifying expenditure of " + Amount(s.qualifying_expenditure) + ".";
    return {};
}

// Edits a private copy of the structures through one set of fields. Show loads the structure at
// shown_ into the fields and Take writes the fields back to it, so Take has to run before shown_
// moves or the last entries are lost. form_exit checks the whole list, and the caller collects the
// result with Kept once the form has ended. Nothing here writes to the record store.
class StructuresForm : public fp_FORM {
public:
    StructuresForm(std::vector<Structure> structures, long periodEnd)
        : fp_FORM(kDialogId), structures_(std::move(structures)), period_end_(periodEnd) {
        for (fp_MONEY_FIELD* f : {&expenditure_, &brought_forward_, &allowance_, &notional_, &carried_forward_,
                                  &proceeds_})
            f->set_flag_no_negatives();
        // The written-down value carried forward is worked out from the others when the structures are stored:
        // shown, never keyed.
        total_.set_flag_display_only();
        carried_forward_.set_flag_display_only();
    }

    // Leaves out the empty entries, so the structures after a gap move up: Barn, an empty one and
    // Shed come back as Barn and Shed. The reference is to a member that the next call refills.
    const std::vector<Structure>& Kept() {
        kept_.clear();
        for (const Structure& s : structures_)
            if (!Empty(s)) kept_.push_back(s);
        return kept_;
    }

    // A figure keyed is taken at once, so that the total shown follows it.
    void value_changed(fp_FIELD& field) override {
        fp_FORM::value_changed(field);
        // While Show is filling the fields they hold a mixture of two structures, and a Take then
        // would store that mixture. The total is left out because Take itself sets it, and the
        // list and the delete button because they hold no figure of the structure.
        if (!showing_ && field.id() != kTotal && field.id() != kStructure && field.id() != kDelete) Take();
    }

    // Loads a structure without storing what the fields held before. A caller that wants those
    // entries kept calls Take first, as field_exit does; field_pushed does not, since it has just
    // deleted that structure.
    void Show(std::size_t index) {
        showing_ = true;
        // Any index past the end becomes the size of the list, which stands for a new structure:
        // with three structures, index 7 gives 3 and blank fields.
        shown_ = index < structures_.size() ? index : structures_.size();
        // Declared ahead of the reference below, which may be bound to it until the fields are
        // filled.
        const Structure blank;
        const Structure& s = shown_ < structures_.size() ? structures_[shown_] : blank;
        description_.set(s.description);
        acquired_.set(static_cast<long>(s.date_of_acquisition));
        in_use_.set(static_cast<long>(s.date_brought_into_use));
        expenditure_.set(s.qualifying_expenditure);
        brought_forward_.set(s.wdv_brought_forward);
        allowance_.set(s.writing_down_allowance);
        notional_.set(s.notional_writing_down_allowance);
        carried_forward_.set(s.wdv_carried_forward);
        disposed_.set(static_cast<long>(s.date_of_disposal));
        proceeds_.set(s.disposal_proceeds);
        showing_ = false;
        // Runs after shown_ is settled, because the list selects the entry that shown_ names.
        FillChoices();
        ShowTotal();
    }

    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field == kStructure) {
            // The choice is read before Take stores the structure being left and Show moves to the
            // other. List values count from 1, so choosing 2 shows index 1; a value of 0 or less
            // shows a blank structure.
            const long chosen = structure_.get();
            Take();
            Show(chosen > 0 ? static_cast<std::size_t>(chosen - 1) : structures_.size());
            return 0;
        }
        if (field != kTotal) Take();
        // The list entries carry the descriptions, so they are built again after Take has stored
        // the new one.
        if (field == kDescription) FillChoices();
        return 0;
    }

    long field_pushed(long field, bool&) override {
        if (field != kDelete) return 0;
        // A structure not yet in the list has nothing to erase; showing the same index again just
        // blanks its fields.
        if (shown_ < structures_.size()) structures_.erase(structures_.begin() + static_cast<std::ptrdiff_t>(shown_));
        // shown_ stays as it was and now names the structure that followed. Deleting index 1 of
        // three shows the former third; deleting the last, index 2, leaves shown_ equal to the
        // size and so shows a blank one.
        Show(shown_);
        set_form_data_changed(true);
        return kStructure;
    }

    // Returns 0 when every structure that is not empty passes, otherwise the id of a field after a
    // message. The checks stop at the first refusal, so one message is shown at a time.
    long form_exit() override {
        // Brings the list level with the fields before it is checked.
        Take();
        for (std::size_t i = 0; i < structures_.size(); ++i) {
            const Structure& s = structures_[i];
            if (Empty(s)) continue;
            // Numbered as in the "Structure" list, counting the empty entries that Kept later
            // leaves out.
            const std::string which = "Structure " + std::to_string(i + 1) + ": ";
            std::string why;
            long field = 0;
            // The order of the checks decides which message a structure with several faults gets.
            // The plain checks on description, dates and proceeds come before the ones on the
            // allowance.
            if (s.description.empty()) {
                why = which + "describe the structure or building.";
                field = kDescription;
            } else if (period_end_ != 0 && (static_cast<long>(s.date_of_acquisition) > period_end_ ||
                                            static_cast<long>(s.date_brought_into_use) > period_end_ ||
                                            static_cast<long>(s.date_of_disposal) > period_end_)) {
                why = which + "a date falls after the period's end.";
                field = kAcquired;
            } else if (s.date_of_disposal != 0 && (s.date_of_disposal < s.date_of_acquisition ||
                                                   s.date_of_disposal < s.date_brought_into_use)) {
                why = which + "the disposal falls before the structure was acquired or brought into use.";
                field = kDisposed;
            } else if (s.date_of_disposal == 0 && s.disposal_proceeds != 0) {
                why = which + "disposal proceeds need the date of disposal.";
                field = kDisposed;
            } else if (const std::string over = AllowanceAboveExpenditure(s); !over.empty()) {
                // The text returned starts in lower case because it continues the "Structure 2: "
                // prefix.
                why = which + over;
                field = kAllowance;
            } else if (const StructureRefusal refused = RefusedStructureEntry(s); !refused.empty()) {
                // Reached only by a structure that has passed the checks above. The rule names the
                // entry it refuses, and the names are turned into field ids here; a name not
                // listed falls to the notional allowance, so a new entry name in the rules needs a
                // line of its own.
                why = which + refused.cause + ".";
                field = refused.entry == "acquired"              ? kAcquired
                        : refused.entry == "brought_into_use"    ? kInUse
                        : refused.entry == "wdv_brought_forward" ? kBroughtForward
                                                                 : kNotional;
            }
            if (field != 0) {
                wp_messagebox(kTitle, why.c_str());
                return field;
            }
        }
        return 0;
    }

private:
    // Rebuilds the list from nothing, with values counting from 1 and "New structure" one past the
    // last. With two structures the values are 1, 2 and 3, and a shown_ of 2 selects "New
    // structure".
    void FillChoices() {
        structure_.clear();
        for (std::size_t i = 0; i < structures_.size(); ++i)
            structure_.add_mapping(std::to_string(i + 1) + " " + structures_[i].description, static_cast<long>(i + 1));
        structure_.add_mapping("New structure", static_cast<long>(structures_.size() + 1));
        static_cast<void>(structure_.set(static_cast<long>(shown_ + 1)));
    }

    void Take() {
        // Starts from the stored structure rather than a blank one, so that any member without a
        // field on the screen keeps its value.
        Structure s = shown_ < structures_.size() ? structures_[shown_] : Structure{};
        s.description = description_.get();
        s.date_of_acquisition = static_cast<std::uint32_t>(acquired_.get().day);
        s.date_brought_into_use = static_cast<std::uint32_t>(in_use_.get().day);
        s.qualifying_expenditure = expenditure_.get();
        s.wdv_brought_forward = brought_forward_.get();
        s.writing_down_allowance = allowance_.get();
        s.notional_writing_down_allowance = notional_.get();
        s.wdv_carried_forward = carried_forward_.get();
        s.date_of_disposal = static_cast<std::uint32_t>(disposed_.get().day);
        s.disposal_proceeds = proceeds_.get();
        // A new structure is appended at the index shown_ already has. With two structures and
        // shown_ at 2, the first entry keyed makes the size 3, and the next Take updates index 2
        // instead of adding another. Blank fields append nothing.
        if (shown_ < structures_.size()) structures_[shown_] = s;
        else if (!Empty(s)) structures_.push_back(s);
        ShowTotal();
    }

    void ShowTotal() {
        double total = 0;
        // Adds up the stored structures, not the field on screen, which is why Take stores first
        // and then calls this. The sum is rounded once, at the end.
        for (const Structure& s : structures_) total += s.writing_down_allowance;
        total_.set(Pence(total));
    }

    // The working copy; it may hold empty entries until Kept filters them.
    std::vector<Structure> structures_;
    std::vector<Structure> kept_;
    long period_end_;
    // Index into structures_; equal to its size while a new structure is being keyed.
    std::size_t shown_ = 0;
    bool showing_ = false;

    fp_COMBO_FIELD structure_{kStructure, 60};
    fp_STRING_FIELD description_{kDescription, kStructuresAndBuildingsDescriptionBytes};
    fp_DATE_FIELD acquired_{kAcquired};
    fp_DATE_FIELD in_use_{kInUse};
    fp_MONEY_FIELD expenditure_{kExpenditure};
    fp_MONEY_FIELD brought_forward_{kBroughtForward};
    fp_MONEY_FIELD allowance_{kAllowance};
    fp_MONEY_FIELD notional_{kNotional};
    fp_MONEY_FIELD carried_forward_{kCarriedForward};
    fp_DATE_FIELD disposed_{kDisposed};
    fp_MONEY_FIELD proceeds_{kProceeds};
    fp_BUTTON_FIELD delete_{kDelete};
    fp_MONEY_FIELD total_{kTotal};
};

// The structures and the CTAP's allowance made of them, kept together.
bool Keep(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, const std::vector<Structure>& structures,
          bool figuresFollow) {
    // Joins a batch that is already open and leaves its ending to whoever began it; that caller
    // has to act on a false result. Otherwise both files are written in a batch begun and ended
    // here.
    const bool ownBatch = !recordstore::InWriteBatch();
    if (ownBatch && recordstore::BeginWriteBatch() != kBsOk) return false;
    bool kept = btba010_store_structures(clientNo, periodId, ctapNo, structures);
    if (kept && figuresFollow) {
        BuildingsAllowanceFigures figures;
        // The record is stored whole, so the present figures are read first and the two for
        // structures replaced; the industrial, agricultural and renovation ones would otherwise be
        // wiped.
        static_cast<void>(btba010_read_figures(clientNo, periodId, ctapNo, &figures));  // none kept: all 0
        double allowance = 0, expenditure = 0;
        for (const Structure& s : structures) {
            allowance += s.writing_down_allowance;
            expenditure += s.qualifying_expenditure;
        }
        figures.structures_allowance = Pence(allowance);
        figures.structures_qualifying_expenditure = Pence(expenditure);
        kept = btba010_store_figures(clientNo, periodId, ctapNo, figures);
    }
    if (ownBatch) {
        // Ends the batch as a success only if both stores succeeded. A failure to end it also
        // makes the result false.
        const int ended = recordstore::EndWriteBatch(kept);
        kept = kept && ended == kBsOk;
    }
    return kept;
}

}  // namespace

StructuresScreenResult btba010_run_structures_screen(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                                                     long periodStart, long periodEnd, long startField) {
    std::vector<Structure> structures;
    std::string failure;
    if (!btba010_read_structures(clientNo, periodId, ctapNo, &structures, &failure))
        return StructuresScreenResult{false, false, failure};
    // Taken before the move below empties the vector. It lets a CTAP whose last structure was
    // deleted have its allowance set to 0, while one that never had structures keeps the figure it
    // has.
    const bool hadStructures = !structures.empty();
    StructuresForm form(std::move(structures), periodEnd);
    // Fills the fields before the form runs; with no structures it opens on a blank one.
    form.Show(0);
    if (startField != 0) form.start_processing_at_field(startField);
    // Ended without confirmation: the edits lived in the form's copy, so there is nothing to undo.
    if (!form.process()) return StructuresScreenResult{true, false, {}};
    std::vector<Structure> kept = form.Kept();
    // A structure keyed without an allowance takes the one the law gives it for the CTAP.
    long ctapStart = 0, ctapEnd = 0;
    // When the dates cannot be worked out, the structures are kept with the allowances as keyed.
    if (StructuresCTAPDates(periodStart, periodEnd, ctapNo, &ctapStart, &ctapEnd))
        for (Structure& s : kept) static_cast<void>(WorkOutStructureAllowance(s, ctapStart, ctapEnd));
    // The CTAP's allowance follows its structures once it has any; an allowance kept as a figure alone stays.
    if (!Keep(clientNo, periodId, ctapNo, kept, hadStructures || !kept.empty())) {
        wp_messagebox(kTitle, "^eThe structures and buildings could not be kept; nothing was changed.");
        return StructuresScreenResult{true, false, {}};
    }
    return StructuresScreenResult{true, true, {}};
}
