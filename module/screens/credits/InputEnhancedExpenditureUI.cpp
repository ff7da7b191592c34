/*
 * Edits a CTAP's research expenditure in two columns, before and after a change of the rules,
 * working directly on the capital allowances object it is handed. RunInputEnhancedExpenditureUI
 * turns away a null object, then builds and runs the form. The constructor opens the window,
 * places the controls and has LoadFigures fill the fields and take out the rows that the company
 * size and legislation year rule out. Leaving an amount rounds it on screen only; keyed amounts
 * reach the object when form_exit finds the form changed and calls SaveFigures.
 */
#include "screens/credits/InputEnhancedExpenditureUI.h"

#include <string>

#include "computation/credits/EnhancedExpenditure.h"
#include "forms/FormHelper.h"
#include "sharedstrings/StringTableDEvu.h"

namespace {

constexpr unsigned kF8 = 119;

const fp_DIALOG_REGISTRATION kDialog{{kInputEnhancedExpenditureDialog,
                                      "Enhanced Expenditure",
                                      {{kIEEGroupBox, "Input Enhanced Expenditure"},
                                       {kIEEHeadingBefore, "Prior to 1/8/2008"},
                                       {kIEEHeadingAfter, "On or after 1/8/2008"},
                                       {kIEERAndDBefore, "R&&D Enhanced Expenditure"},
                                       {kIEERAndDAfter, ""},
                                       {kIEESubconBefore, "Subcontracted Research Expenditure"},
                                       {kIEESubconAfter, ""},
                                       {kIEEVaccineLabel, "Vaccine Research"},
                                       {kIEEVaccineBefore, ""},
                                       {kIEEVaccineAfter, ""},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// The dialog's layout in window coordinates (pixels): three rows of two amounts in a group box, OK and Cancel below.
// The form's window is as high as the bottom of OK plus 50 (its caption and frame).
struct Placed {
    // Id 0 stands for the form's own window, here and in the SetControlRect call that shrinks it;
    // 1 and 2 are OK and Cancel.
    long id;
    FormRect rect;
};
// The amount rows are 26 pixels apart (42, 68, 94), the step CloseSubcontractedRowGap measures and
// takes out. The last entry follows the height rule above: OK ends at 142 + 24 = 166, and 50 more
// makes 216, so moving OK means changing that height too.
constexpr Placed kLayout[] = {
    {kIEEGroupBox, {10, 8, 468, 122}},      {kIEEHeadingBefore, {200, 22, 120, 14}},
    {kIEEHeadingAfter, {330, 22, 120, 14}}, {kIEERAndDBefore, {200, 42, 120, 20}},
    {kIEERAndDAfter, {330, 42, 120, 20}},   {kIEESubconBefore, {200, 68, 120, 20}},
    {kIEESubconAfter, {330, 68, 120, 20}},  {kIEEVaccineLabel, {20, 97, 170, 14}},
    {kIEEVaccineBefore, {200, 94, 120, 20}}, {kIEEVaccineAfter, {330, 94, 120, 20}},
    {1, {300, 142, 75, 24}},                {2, {385, 142, 75, 24}},
    {0, {0, 0, 488, 216}},
};

// Codes answered by GetLegislationYear, not calendar years, so they are only good for comparing
// with its result.
constexpr int kLegislationYear2008 = 30;
constexpr int kLegislationYear2011 = 32;
constexpr int kLegislationYear2012 = 33;
constexpr int kLegislationYear2023 = 38;

// Copies the text into a string of its own, so the heading does not depend on how long the string
// table's answer lives.
std::string Heading(std::uint32_t id) { return CStringTableDEvu::GetString(id).c_str(); }

}  // namespace

CInputEnhancedExpenditureUI::CInputEnhancedExpenditureUI(int companySize, counted_ptr<CCapitalAllowances> allowances,
                                                         long /*periodId*/, long /*ctap*/, PMCO_INT_REF /*client*/,
                                                         long ctapStart, long ctapEnd, long /*legislationDate*/)
    : fp_FORM(kInputEnhancedExpenditureDialog),
      rdBefore_(kIEERAndDBefore, 14, 2),
      subconBefore_(kIEESubconBefore, 14, 2),
      vaccineBefore_(kIEEVaccineBefore, 14, 2),
      rdAfter_(kIEERAndDAfter, 14, 2),
      subconAfter_(kIEESubconAfter, 14, 2),
      vaccineAfter_(kIEEVaccineAfter, 14, 2),
      headingBefore_(kIEEHeadingBefore, 128),
      headingAfter_(kIEEHeadingAfter, 128),
      vaccineLabel_(kIEEVaccineLabel, 100),
      groupBox_(kIEEGroupBox, 100),
      ok_(1),
      cancel_(2),
      companySize_(companySize),
      allowances_(std::move(allowances)),
      ctapStart_(static_cast<std::int32_t>(ctapStart)),
      ctapEnd_(static_cast<std::int32_t>(ctapEnd)) {
    // The window must be open before fp_formwpid can name it for the layout, and the layout must
    // stand before LoadFigures, which may measure and move the controls.
    open(true);
    for (const Placed& p : kLayout) FormHelper::SetControlRect(fp_formwpid(), p.id, p.rect);
    takeover_key_in_form(kF8, "", 0, true);
    for (fp_MONEY_FIELD* f : {&rdBefore_, &subconBefore_, &vaccineBefore_, &rdAfter_, &subconAfter_, &vaccineAfter_}) {
        f->set_flag_show_currency(true);
        // Negative amounts are barred at the field, which is why neither field_exit nor
        // SaveFigures looks at the sign.
        f->set_flag_no_negatives(true);
    }
    for (fp_STRING_FIELD* f : {&headingBefore_, &headingAfter_, &vaccineLabel_, &groupBox_})
        f->set_flag_display_only(true);
    LoadFigures();
}

// An id that is none of the listed ones falls through to the R&D amount before the change, so an
// unknown id gives a real field and no error. A new amount needs its own case here.
fp_MONEY_FIELD& CInputEnhancedExpenditureUI::Amount(long id) {
    switch (id) {
        case kIEERAndDAfter: return rdAfter_;
        case kIEESubconBefore: return subconBefore_;
        case kIEESubconAfter: return subconAfter_;
        case kIEEVaccineBefore: return vaccineBefore_;
        case kIEEVaccineAfter: return vaccineAfter_;
        default: return rdBefore_;
    }
}

fp_STRING_FIELD& CInputEnhancedExpenditureUI::Text(long id) {
    switch (id) {
        case kIEEHeadingAfter: return headingAfter_;
        case kIEEVaccineLabel: return vaccineLabel_;
        case kIEEGroupBox: return groupBox_;
        default: return headingBefore_;
    }
}

// Fills the R&D and vaccine amounts for any company, then lets size and legislation code decide
// the headings and the sub-contracted row. The hiding and moving assume controls still in their
// kLayout places, so this is meant to run once, from the constructor.
void CInputEnhancedExpenditureUI::LoadFigures() {
    CCapitalAllowances& a = *allowances_;
    rdBefore_.set(a.GetRAndDEnhancedExpenditureCT600());
    vaccineBefore_.set(a.GetVaccineResearchDeductionCT600());
    rdAfter_.set(a.GetRAndDPostLegislation());
    vaccineAfter_.set(a.GetVaccineResearchPostLegislation());
    if (companySize_ == kCompanySizeSmall || companySize_ == kCompanySizeMedium) {
        const int code = a.GetLegislationYear(ctapStart_, ctapEnd_);
        std::string before, after;
        // The one case in which a small or medium-sized company keeps all three rows with both
        // columns, so both sub-contracted amounts are loaded and subconShown_ stays true.
        if (code == kLegislationYear2008) {
            before = Heading(576);
            after = Heading(577);
            subconBefore_.set(a.GetSubconResearchExpenditureCT600());
            subconAfter_.set(a.GetSubConResExpPost2008Legislation());
        } else if (code == kLegislationYear2023) {
            before = Heading(623);
            after = Heading(624);
            // Only the R&D row is left: the vaccine and sub-contracted rows and the vaccine row's label go.
            FormHelper::ZapFields(fp_formwpid(),
                                  {kIEEVaccineBefore, kIEEVaccineAfter, kIEESubconBefore, kIEESubconAfter}, true);
            vaccineLabel_.hide(true, 0, false);
            subconShown_ = false;
        } else {
            if (code == kLegislationYear2011) {
                before = Heading(598);
                after = Heading(599);
            } else if (code == kLegislationYear2012) {
                before = Heading(600);
                after = Heading(601);
                // Vaccine research relief has ended for a small or medium-sized company: nothing after the date.
                vaccineAfter_.hide(true, 0, false);
                vaccineAfter_.set(0.0);
                a.SetVaccineResearchPostLegislation(0);
            }
            // Reached by a small or medium-sized company under any code but those of 2008 and
            // 2023. The emptied fields are for show: turning subconShown_ off keeps SaveFigures
            // from writing these zeros over the amounts in the object.
            subconAfter_.hide(true, 0, false);
            subconBefore_.hide(true, 0, true);
            subconAfter_.set(0.0);
            subconBefore_.set(0.0);
            subconShown_ = false;
            CloseSubcontractedRowGap();
        }
        headingBefore_.set(before);
        headingAfter_.set(after);
    } else {
        // A large company has sub-contracted research only before its 2008 change.
        headingBefore_.set(Heading(578));
        headingAfter_.set(Heading(579));
        subconBefore_.set(a.GetSubconResearchExpenditureCT600());
        subconAfter_.set(0.0);
        // The later amount is disabled, not hidden, and subconShown_ stays true, so a save writes
        // this 0 to the object as the sub-contracted amount after the change.
        subconAfter_.disable(true);
    }
    vaccineLabel_.set("Vaccine Research");
    groupBox_.set("Input Enhanced Expenditure");
}

// Pulls what lies below the sub-contracted row up by one row and shrinks the box and window to
// match. From kLayout the gap is 94 - 68 = 26: the vaccine amounts go from 94 to 68, OK from 142
// to 116 and the box from 122 high to 96.
void CInputEnhancedExpenditureUI::CloseSubcontractedRowGap() {
    HWND w = fp_formwpid();
    const int gap = FormHelper::ControlRect(w, kIEEVaccineBefore).y - FormHelper::ControlRect(w, kIEESubconBefore).y;
    FormHelper::MoveFieldsUp(w, {kIEEVaccineLabel, kIEEVaccineBefore, kIEEVaccineAfter, 1, 2}, gap);
    const FormRect box = FormHelper::ControlRect(w, kIEEGroupBox);
    FormHelper::SetControlRect(w, kIEEGroupBox, {box.x, box.y, box.width, box.height - gap});
    // OK is measured after its move, since the window's height hangs on its new place: 116 + 24 +
    // 50 = 190.
    const FormRect ok = FormHelper::ControlRect(w, 1);
    const FormRect form = FormHelper::FormSize(w);
    FormHelper::SetControlRect(w, 0, {form.x, form.y, form.width, ok.y + ok.height + 50});
}

// Each amount goes into the object rounded as the record store keeps it. The sub-contracted amounts of a row the
// CTAP's legislation takes out are left as the object holds them: the row shows 0 but nothing was keyed there.
void CInputEnhancedExpenditureUI::SaveFigures() {
    CCapitalAllowances& a = *allowances_;
    a.SetRAndDEnhancedExpenditureCT600(RoundEnhancedExpenditure(rdBefore_.get()));
    a.SetVaccineResearchDeductionCT600(RoundEnhancedExpenditure(vaccineBefore_.get()));
    if (SubcontractedRowShown()) {
        a.SetSubconResearchExpenditureCT600(RoundEnhancedExpenditure(subconBefore_.get()));
        a.SetSubConResExpPost2008Legislation(RoundEnhancedExpenditure(subconAfter_.get()));
    }
    a.SetVaccineResearchPostLegislation(RoundEnhancedExpenditure(vaccineAfter_.get()));
    a.SetRAndDPostLegislation(RoundEnhancedExpenditure(rdAfter_.get()));
}

long CInputEnhancedExpenditureUI::field_exit(long field, unsigned long*, int, bool&) {
    // The range test relies on the six amount ids being consecutive, 31056 to 31061. Rounding here
    // as SaveFigures does shows the person the figure that will be kept.
    if (field >= kIEERAndDBefore && field <= kIEEVaccineAfter) {
        fp_MONEY_FIELD& f = Amount(field);
        f.set(RoundEnhancedExpenditure(f.get()));
    }
    return 0;
}

long CInputEnhancedExpenditureUI::field_pushed(long, bool&) { return 0; }

long CInputEnhancedExpenditureUI::form_exit() {
    // An unchanged form leaves the object's amounts as they were, without even rounding them
    // again.
    if (has_form_data_changed()) SaveFigures();
    return 0;
}

long CInputEnhancedExpenditureUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key == kF8) {
        // Set by hand because form_exit saves only a form that counts as changed. The zeros reach
        // the object there and not at the key press.
        set_form_data_changed(true);
        for (fp_MONEY_FIELD* f : {&rdBefore_, &subconBefore_, &vaccineBefore_, &rdAfter_, &subconAfter_, &vaccineAfter_})
            f->set(0.0);
    }
    return 0;
}

bool RunInputEnhancedExpenditureUI(int companySize, counted_ptr<CCapitalAllowances> allowances, long periodId,
                                   long ctap, PMCO_INT_REF client, long ctapStart, long ctapEnd,
                                   long legislationDate) {
    // LoadFigures and SaveFigures use the object without testing it, so a null one has to stop
    // here, before the form is built.
    if (allowances == nullptr) return false;
    CInputEnhancedExpenditureUI form(companySize, std::move(allowances), periodId, ctap, client, ctapStart, ctapEnd,
                                     legislationDate);
    return form.process();
}
