// The "Qualifying expenditure" page of the claims screen.
#include <algorithm>

#include "btba/btba010.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/claims/ClaimsPages.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/UpdateCT600Values.h"

using namespace claimsform;

namespace {

// The captions registered here are the new return's wording. LoadCTAP rewrites those listed in
// kLayoutTexts each time a CTAP is shown, so a control id in that table must also be registered
// here.
const fp_DIALOG_REGISTRATION kDialog{
    {kQualifyingExpenditureDialog,
     "Qualifying expenditure",
     {{kQEPicker, "&Corporation Tax Accounting Period"},
      {kQEFirstYear, "Machinery and plant on which first year allowance is claimed"},
      {kQEEnvironment, "Designated environmentally friendly machinery and plant"},
      {kQEEnergySaving, "Box 119 includes enhanced capital allowances for designated energy-saving investments"},
      {kQELongLife, "Machinery and plant on long-life assets and integral features"},
      {kQEStructures, "Structures and buildings"},
      {kQEOther, "Other machinery and plant"},
      {50235, "Qualifying expenditure", fp_CONTROL_KIND::Group},
      {50236, "First row caption", fp_CONTROL_KIND::Static},
      {50237, "Energy-saving caption", fp_CONTROL_KIND::Static},
      {50239, "Fifth row caption", fp_CONTROL_KIND::Static},
      {50240, "Structures and buildings caption", fp_CONTROL_KIND::Static},
      {19900, "First row box", fp_CONTROL_KIND::Static},
      {19901, "Second row box", fp_CONTROL_KIND::Static},
      {1209, "Third row box", fp_CONTROL_KIND::Static},
      {19905, "Structures and buildings box", fp_CONTROL_KIND::Static},
      {19904, "Structures and buildings frame", fp_CONTROL_KIND::Static},
      {19902, "Fifth row box", fp_CONTROL_KIND::Static}}}};

// One control with its text under each form of the return. Both wordings are kept so that moving
// between CTAPs on either side of the legislation date rewrites the text in both directions.
struct LayoutText {
    long control;
    const char* old_return;
    const char* new_return;
};
// The box number changes with the caption: control 19900 reads "118" for a CTAP on the old return
// and "760" on the new one.
constexpr LayoutText kLayoutTexts[] = {
    {50235, "Expenditure", "Qualifying expenditure"},
    {50236, "Expenditure on which FYA is claimed", "Machinery and plant on which first year allowance is claimed"},
    {19900, "118", "760"},
    {19901, "119", "765"},
    {1209, "120", "770"},
    {50239, "Qualifying expenditure on other assets", "Other machinery and plant"},
    {19902, "121", "775"},
};

}  // namespace

// The two sections group controls that are shown or hidden together: the energy-saving tick with
// its caption, and the structures and buildings amount with its caption, box and frame. LoadCTAP
// shows one and hides the other.
QualifyingExpenditureUI::QualifyingExpenditureUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap)
    : ClaimsPageBase(kQualifyingExpenditureDialog, kQEPicker, periodId, periodStart, ctap),
      firstYear_(kQEFirstYear, 14, 0, 0, 0),
      environment_(kQEEnvironment, 14, 0, 0, 0),
      longLife_(kQELongLife, 14, 0, 0, 0),
      structures_(kQEStructures, 14, 0, 0, 0),
      other_(kQEOther, 14, 0, 0, 0),
      energySaving_(kQEEnergySaving, 0),
      energy_section_(std::make_unique<HideableFormSection>(std::vector<long>{50237, kQEEnergySaving}, false)),
      structures_section_(
          std::make_unique<HideableFormSection>(std::vector<long>{50240, kQEStructures, 19905, 19904}, false)) {
    picker_.setAutoDisable(false);
    open(true);
    takeover_key_in_form(119, "", 0, true);
}

QualifyingExpenditureUI::~QualifyingExpenditureUI() = default;

// Shows the selected CTAP from scratch. It runs again after every field exit it does not skip, so
// it must give the same page when nothing has changed.
void QualifyingExpenditureUI::LoadCTAP() {
    // A picker with nothing selected may give a number below 1; the first CTAP is then used.
    ctap_ = static_cast<CTAPNo>(std::max(1, picker_.getSelectedCTAP(false)));
    energy_section_->Initialise(window());
    structures_section_->Initialise(window());
    // The five amounts are results worked out elsewhere and cannot be keyed. The energy-saving
    // tick is the one value SaveCTAP stores.
    for (fp_MONEY_FIELD* f : {&firstYear_, &environment_, &longLife_, &structures_, &other_}) {
        f->set_flag_show_currency(true);
        f->set_flag_display_only(true);
        f->set_flag_no_negatives(true);
    }
    const std::int32_t c = code();
    // The return's capital allowances figures are brought up to date before they are read below;
    // in the other order the page would show the figures of the previous update.
    UpdateCT600Values().UpdateCT600CapitalAllowances(c);
    const bool oldReturn = CTAPStartsBeforeLegislationDate(c);
    if (oldReturn) {
        energy_section_->Show();
        structures_section_->Hide();
    } else {
        energy_section_->Hide();
        structures_section_->Show();
    }
    for (const LayoutText& t : kLayoutTexts) set_control_text(t.control, oldReturn ? t.old_return : t.new_return);

    // Either record may be absent for a CTAP. The amounts taken from it then show as 0 rather than
    // keeping those of the CTAP shown before.
    const CT600Struct* r = GetCT600StructForCTAP(c);
    const ctap_datastruct* result = GetCTAPDataForCTAP(c);
    const G_CURRENCY& client = g_CTaxCurrency;
    firstYear_.set(r != nullptr ? static_cast<double>(r->charges_and_allowances.ExpenditureOnMachineryWhereFYAIsClaimed)
                                : 0.0);
    // Pooled additions at 100% plus the environmentally friendly assets held outside the pools,
    // within the CTAP's own dates: 5,000 pooled and 2,000 non-pooled show as 7,000.
    double environment = 0;
    if (result != nullptr)
        environment = result->pooled_additions_100 +
                      CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssets(
                          client.client_ref, client.chart_code, result->ctap_start.GetDay(), result->ctap_end.GetDay());
    environment_.set(environment);
    longLife_.set(r != nullptr ? r->charges_and_allowances.QualifyingExpenditureOnMachineryAndPlantOnLLAssets : 0.0);
    other_.set(r != nullptr ? r->charges_and_allowances.QualifyingExpenditureOnMachineryAndPlantOnOthAssets : 0.0);
    energySaving_.set(Claims().GetBox119IncludesEnhancedCapitalAllowances());
    // The wrapper is built for the whole period, so the CTAP number has to be set before Populate,
    // and the amount read only after it.
    StructuresAndBuildingsAllowanceWrapper sba(client.client_ref.client_no, client.period_id, client.version2 != 0,
                                               client.period_start.GetDay(), client.period_end.GetDay());
    sba.SetSelectedCtapNo(static_cast<int>(ctap_));
    sba.Populate();
    structures_.set(sba.GetQualifyingExpenditure());
}

void QualifyingExpenditureUI::SaveCTAP() {
    // Only the old return has the energy-saving tick.
    if (CTAPStartsBeforeLegislationDate(code())) Claims().SetBox119IncludesEnhancedCapitalAllowances(energySaving_.get());
}

long QualifyingExpenditureUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kQEPicker) {
        // Leaving the picker by closing the form, or with the same CTAP still selected, changes
        // nothing. Otherwise the save comes first, because LoadCTAP replaces ctap_ and the tick's
        // value.
        if (exitCode != FP_EXIT_FORM && picker_.getSelectedCTAP(false) != static_cast<int>(ctap_)) {
            SaveCTAP();  // still for the CTAP left
            LoadCTAP();
        }
        return 0;
    }
    // A value refused as out of range is not saved, but the page is loaded again either way, which
    // puts the stored value back on the screen.
    if (!RefusedOutOfRange(field)) SaveCTAP();
    LoadCTAP();
    return 0;
}
