/*
 * Runs the insurance page (CT600D) of a corporation tax return: a declaration tick for every
 * period, and boxes D1 to D16 for periods that start before the legislation date. Fill loads a
 * period into the fields, Shown gathers them again, WorkOut refreshes the derived boxes as the
 * user moves about, and Save writes the result. Choosing another period saves the one on screen
 * first and then fills the new one. code_ and g_CurrentCTAPCode move together in Fill, so the
 * current period is the one displayed.
 */
#include "screens/pages/losses/InsuranceUI.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/InsuranceDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "screens/client/PageForms.h"
#include "forms/forms.h"
#include "winctl/boxes.h"

namespace {

// Indexed by box number, so element 0 is only a filler and box D1 is element 1. The ids do not
// simply rise with the box: D2 is 10640, between 10608 and 10610.
constexpr long kBoxFields[17] = {0,     10608, 10640, 10610, 10612, 10614, 10616, 10618, 10620,
                                 10622, 10624, 10626, 10628, 10630, 10632, 10634, 10636};
// These boxes are computed and therefore protected from typing. WorkOut repeats the same list of
// numbers, so a change here has to be made there as well.
constexpr bool IsWorkedOut(int box) { return box == 3 || box == 6 || box == 9 || box == 13 || box == 15 || box == 16; }

const fp_DIALOG_REGISTRATION kDialog{{kInsuranceDialog,
                                      "Insurance (CT600D)",
                                      {{10600, "Period details", fp_CONTROL_KIND::Group},
                                       {kInsurancePicker, "&Corporation Tax Accounting Period"},
                                       {10601, "Overseas life assurance business", fp_CONTROL_KIND::Group},
                                       {kInsuranceDeclaration,
                                        "The company has obtained or completed all the certificates, documents, "
                                        "undertakings and declarations."},
                                       {10603, "Sch 19AB ICTA 1988 repayments", fp_CONTROL_KIND::Group},
                                       {10608, "Sch 19AB repayments made"},
                                       {10640, "Sch 19AB notional repayments"},
                                       {10610, "Total repayments under Sch 19AB"},
                                       {10612, "Pension business notionally repayable real gilts tax"},
                                       {10614, "Pension business notionally repayable manufactured gilts tax"},
                                       {10616, "Total notionally repayable gilts tax"},
                                       {10618, "Pension business share of income tax actually suffered (not "
                                               "including D4 and D5)"},
                                       {10620, "Individual savings account business and exempt business actually "
                                               "suffered"},
                                       {10622, "Total notionally repayable gilt interest"},
                                       {10624, "Total income tax suffered"},
                                       {10626, "Income tax deducted from relevant payments"},
                                       {10628, "Corporation tax before income tax set off"},
                                       {10630, "Appropriate amount plus relevant amount"},
                                       {10632, "Payable individual savings account business"},
                                       {10634, "Relevant final amount"},
                                       {10636, "Amount due to Inland Revenue"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// Every control of boxes D1 to D16 and their group: the fields, their captions and box labels.
std::vector<long> SectionControls() {
    // The ranges include both ends and skip 10641, 10642, 10665 and 10671, which makes 65
    // controls. The first range covers all the ids in kBoxFields.
    std::vector<long> ids;
    for (long id = 10608; id <= 10640; ++id) ids.push_back(id);
    for (long id = 10643; id <= 10664; ++id) ids.push_back(id);
    for (long id = 10666; id <= 10670; ++id) ids.push_back(id);
    for (long id = 10672; id <= 10676; ++id) ids.push_back(id);
    return ids;
}

// One section is built on first use and kept for later dialogs. Each dialog ties it to its own
// window after opening and releases it in the destructor.
HideableFormSection& BoxesSection() {
    static HideableFormSection section(SectionControls());
    return section;
}

std::int32_t CodeOfPick(int ctapNumber) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNumber), false));
}

// The dialog over one period at a time. beforeThirdEdition_ decides whether the sixteen boxes are
// shown, read and stored; when it is false, only the declaration counts.
class InsuranceDialog : public fp_FORM {
public:
    explicit InsuranceDialog(std::int32_t code)
        : fp_FORM(kInsuranceDialog), picker_(kInsurancePicker, 0, 0, false), declaration_(kInsuranceDeclaration) {
        // The fields are created before open. The section needs the window that open provides, and
        // Fill needs the section, so these steps cannot change places.
        for (int box = 1; box <= 16; ++box)
            boxes_[box] = std::make_unique<fp_MONEY_FIELD>(kBoxFields[box], 14, 2, IsWorkedOut(box) ? FP_FLAG_PROTECT : 0u);
        FillCTAPPeriodCombo(code, picker_);
        inhibit_form_data_changed_for_field(kInsurancePicker);
        open(true);
        BoxesSection().Initialise(window());
        Fill(code);
    }
    ~InsuranceDialog() override { BoxesSection().Uninitialise(); }

    // A choice in the picker switches the period; leaving any other field but the declaration
    // works the derived boxes out again.
    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field == kInsurancePicker) {
            if (exitCode != FP_EXIT_CHOICE) return 0;
            const std::int32_t chosen = CodeOfPick(picker_.getSelectedCTAP());
            if (chosen == code_) return 0;
            // Saving comes before Fill because the fields still hold the old period's figures. If
            // it fails, the picker is set back to code_ and its id is answered, so the page stays
            // where it was.
            if (!Save()) {
                picker_.setSelectedCTAP(static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code_)));
                return kInsurancePicker;
            }
            Fill(chosen);
            return 0;
        }
        if (field != kInsuranceDeclaration) WorkOut();
        return 0;
    }

    // A failed store answers the declaration's id instead of 0, which refuses the exit; the
    // declaration is present for every period, while the boxes may be hidden.
    long form_exit() override { return Save() ? 0 : kInsuranceDeclaration; }

private:
    void Fill(std::int32_t code) {
        code_ = code;
        g_CurrentCTAPCode = code;
        beforeThirdEdition_ = CTAPStartsBeforeLegislationDate(code);
        // The record must be read before InsuranceOf takes its figures; without a record the
        // fields show the defaults of InsuranceFigures.
        static_cast<void>(ReadInsurance(code, false));  // always 1
        InsuranceFigures f;
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) f = InsuranceOf(*r);
        BoxesSection().OnlyShowIf(beforeThirdEdition_);
        // Hidden boxes are set to 0 so that they keep nothing from the period shown before.
        for (int box = 1; box <= 16; ++box) boxes_[box]->set(beforeThirdEdition_ ? f.d[box] : 0.0);
        declaration_.set(f.declaration != 0);
        // Comes last, so that loading a period does not count as a change by the user.
        set_form_data_changed(false);
    }

    InsuranceFigures Shown() const {
        InsuranceFigures f;
        f.declaration = declaration_.get() ? 1 : 0;
        // For a later period the boxes are not read, and their figures stay at the defaults.
        if (beforeThirdEdition_)
            for (int box = 1; box <= 16; ++box) f.d[box] = boxes_[box]->get();
        return f;
    }

    // The worked-out boxes from the figures shown.
    void WorkOut() {
        // Only the derived boxes are written back; the keyed ones are left as the user entered
        // them.
        InsuranceFigures f = Shown();
        WorkOutInsuranceBoxes(f);
        for (int box : {3, 6, 9, 13, 15, 16}) boxes_[box]->set(f.d[box]);
    }

    // Stores the figures of the CTAP shown: for a CTAP of the third edition or later only the tick. False, said,
    // when the store failed.
    bool Save() {
        // A period without a return record has nothing to store, so it counts as saved and blocks
        // neither OK nor a change of period.
        if (GetCT600StructForCTAP(code_) == nullptr) return true;
        InsuranceFigures f = Shown();
        // Worked out again here, so the stored totals match the keyed boxes even if no field exit
        // has refreshed them.
        if (beforeThirdEdition_) WorkOutInsuranceBoxes(f);
        if (!WriteInsurance(code_, f)) {
            wp_messagebox("Insurance (CT600D)", "^eThe insurance page could not be saved.");
            return false;
        }
        static_cast<void>(ReadInsurance(code_, true));  // always 1
        return true;
    }

    std::int32_t code_ = 6;
    bool beforeThirdEdition_ = false;
    fp_CTAPPICKER_FIELD picker_;
    fp_TICK_FIELD declaration_;
    // Seventeen places so that the box number is the index; element 0 stays null, which is why the
    // loops start at 1.
    std::array<std::unique_ptr<fp_MONEY_FIELD>, 17> boxes_;
};

}  // namespace

// Box 1 gives 10608 and box 2 gives 10640; 0, 17 or any other number outside 1 to 16 gives 0.
long InsuranceBoxField(int box) { return box >= 1 && box <= 16 ? kBoxFields[box] : 0; }

// Without a return record for the period no dialog is opened and the answer is false.
bool EditInsurance(CTAPNo ctap) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    bool confirmed = false;
    {
        // The inner block destroys the dialog, and so releases the shared section, before the
        // function goes on. By then g_CurrentCTAPCode holds the period shown last, which may not
        // be the one passed in.
        InsuranceDialog dialog(code);
        confirmed = dialog.process();
    }
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    return confirmed;
}
