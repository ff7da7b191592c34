/*
 * Shows four warnings as small dialogs and lets the person stop them from coming back. Static
 * tables describe the controls, and each form finds its own by dialog id and binds its fields by
 * control id. Where the tick goes differs: the posting-date and fixed asset forms save it in the
 * computation options, the loss-restriction form saves it through its wrapper, and the
 * above-the-line form leaves it to the caller. The loss-restriction warning and
 * LossRestrictionApplies work from the same figures, gathered afresh from the CTAP's return record
 * and results on each call.
 */
#include "screens/navigation/WarningForms.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "busobjects/LossesDeductionAllowance.h"
#include "forms/format.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "winctl/boxes.h"

namespace {

// Controls with id -1 are fixed text that no field is bound to. The tick's id must stay the one
// its form passes to tick_, or the field would not find its control.
const fp_DIALOG_REGISTRATION kPostingDateWarningTable{
    {kPostingDateWarningDialog,
     "Posting Date Warning",
     {{-1,
       "The way in which postings are allocated to CTAPs has changed. As this computation contains Schedule A and / "
       "or Non-Trading Loan Relationships it may now be different to the computation as printed in previous "
       "versions of Vazivudi Rur. Click the help for more information.",
       fp_CONTROL_KIND::Static},
      {kPostingDateWarningTick, "Do not show this warning again for this client"},
      {1, "OK"}}}};

const fp_DIALOG_REGISTRATION kAboveTheLineUpgradeWarningTable{
    {kAboveTheLineUpgradeWarningDialog,
     "ORBA Vazivudi Rur",
     {{-1,
       "Changes have been made to the calculation of the Above the Line Tax Credit in this version of ORBA "
       "Vazivudi Rur. Please review the Above the Line data entry screen and the Enhanced Tax computation.",
       fp_CONTROL_KIND::Static},
      {kAboveTheLineUpgradeWarningTick, "Do not show this warning again for this CTAP"},
      {1, "OK"}}}};

// The CTAP and figures rows hold only placeholder labels; LossesDeductionAllowanceWarningUI writes
// the real text into them before the form is run.
const fp_DIALOG_REGISTRATION kLossRestrictionWarningTable{
    {kLossRestrictionWarningDialog,
     "Loss restriction",
     {{-1, "Brought forward losses utilised", fp_CONTROL_KIND::Static},
      {kLossRestrictionWarningCTAP, "CTAP"},
      {-1, "The company has total profits of more than the Deduction Allowance", fp_CONTROL_KIND::Static},
      {-1, "All brought forward losses can only be used against up to 50% \nof profits beyond the annual allowance.",
       fp_CONTROL_KIND::Static},
      {-1, "Please check the calculation in Edit | Losses and manually amend the losses if applicable",
       fp_CONTROL_KIND::Static},
      {kLossRestrictionWarningFigures, "Deduction Allowance"},
      {kLossRestrictionWarningTick, "Do not show this warning again for this CTAP"},
      {1, "OK"}}}};

// The first sentences are split across three rows, so a change of wording must be carried over the
// row ends. Button 1 is the Yes that RunCFARWarningUI reports as true.
const fp_DIALOG_REGISTRATION kCFARWarningTable{
    {kCFARWarningDialog,
     "Warning-Fixed Asset Register",
     {{-1, "Please note the ORBA Fixed Asset Register will allow the assets to be setup using", fp_CONTROL_KIND::Static},
      {-1, "the foreign currency spot rate for the purchase / (disposal) value. If the assets", fp_CONTROL_KIND::Static},
      {-1, "are setup in Vazivudi Rur, the purchase / (disposal) value must be entered in GBP.",
       fp_CONTROL_KIND::Static},
      {-1, "Do you wish to continue?", fp_CONTROL_KIND::Static},
      {kCFARWarningTick, "Do not show this warning again for this client"},
      {1, "Yes"},
      {2, "No"}}}};

// The CTAP of a code in the client's period; null when the period has none.
CCTAP* CTAPOfCode(const G_CURRENCY* client, std::int32_t ctapCode) {
    // The period and its collection may both be absent when nothing is loaded. A code that gives a
    // number below 1 also ends as null, so callers need only the one test.
    if (client == nullptr || client->account_period == nullptr) return nullptr;
    CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    const std::int32_t number = GetCTAPNumberOfCTAPCode(ctapCode);
    return ctaps != nullptr && number >= 1 ? ctaps->Get(static_cast<CTAPNo>(number)) : nullptr;
}

// The CTAP's losses figures for the deductions allowance: false when the CTAP, its return record or its results
// are missing.
bool LossesFigures(const G_CURRENCY* client, std::int32_t ctapCode, CCTAP** ctap,
                   Orba::Tax::Wrappers::LossesDeductionAllowanceData* data) {
    *ctap = CTAPOfCode(client, ctapCode);
    CT600Struct* record = GetCT600StructForCTAP(ctapCode);
    // On false the data is left untouched, but *ctap may already be set, because it is looked up
    // first. Callers must therefore go by the return value and not by the pointer.
    if (*ctap == nullptr || record == nullptr || (*ctap)->GetCTAXResult() == nullptr) return false;
    *data = {};
    LossesDeductionAllowanceHelper(record, (*ctap)->GetCTAXResult()).FillLossesDeductionAllowanceData(*data);
    return true;
}

}  // namespace

CPostingDateWarningUI::CPostingDateWarningUI(std::uint32_t clientNo, std::uint32_t periodId)
    : fp_FORM(kPostingDateWarningDialog), tick_(kPostingDateWarningTick), client_no_(clientNo), period_id_(periodId) {
    open(true);
}

CPostingDateWarningUI::~CPostingDateWarningUI() = default;

// Only a set tick is stored. Leaving the box empty writes nothing, so it does not withdraw an
// earlier dismissal. A failed save is reported, but the form still closes.
long CPostingDateWarningUI::form_exit() {
    if (tick_.get()) {
        CCorpTaxComputationOptionsModel options(client_no_, period_id_, 0);
        options.setSuppressPostingDateWarning(true, true);
        if (!options.Save()) wp_display("The warning could not be dismissed: its option was not stored.");
    }
    return 0;
}

void ShowPostingDateWarning(std::uint32_t clientNo, std::uint32_t periodId) {
    CPostingDateWarningUI form(clientNo, periodId);
    (void)form.process();  // OK or cancel both close it; the tick is stored on the way out
}

// The form is only put on screen here. Nothing in the class stores the tick, so the caller has to
// read it while the form object still exists.
AboveTheLineUpgradeWarningUI::AboveTheLineUpgradeWarningUI()
    : fp_FORM(kAboveTheLineUpgradeWarningDialog), tick_(kAboveTheLineUpgradeWarningTick) {
    open_invisible(true);
    show_form(1);
}

AboveTheLineUpgradeWarningUI::~AboveTheLineUpgradeWarningUI() = default;

LossesDeductionAllowanceWarningUI::LossesDeductionAllowanceWarningUI(G_CURRENCY* client, std::int32_t ctapCode)
    : fp_FORM(kLossRestrictionWarningDialog),
      tick_(kLossRestrictionWarningTick),
      ctap_text_(kLossRestrictionWarningCTAP, 150),
      figures_text_(kLossRestrictionWarningFigures, 150),
      client_(client),
      ctap_code_(ctapCode) {
    // Opened invisible because Run has yet to decide whether there is anything to warn of; in many
    // CTAPs the form is built and dropped unseen.
    open_invisible(true);
    std::string text = "CTAP: ";
    // When the code names no CTAP of the period, the text stays "CTAP: " without dates.
    if (const CCTAP* ctap = CTAPOfCode(client, ctapCode))
        text += fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(ctap->GetStartDate())).string_value() + " to " +
                fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(ctap->GetEndDate())).string_value();
    ctap_text_.set(text);
    // Both texts are for reading only, so they are disabled to keep the person from typing into
    // them.
    ctap_text_.enable(false);
    figures_text_.enable(false);
}

LossesDeductionAllowanceWarningUI::~LossesDeductionAllowanceWarningUI() = default;

// Gathers the figures, tests whether the restriction bites, and only then fills in the amounts and
// runs the form. Returning early leaves the form as invisible as it was opened.
void LossesDeductionAllowanceWarningUI::Run() {
    CCTAP* ctap = nullptr;
    Orba::Tax::Wrappers::LossesDeductionAllowanceData data;
    if (client_ == nullptr || !LossesFigures(client_, ctap_code_, &ctap, &data)) return;
    try {
        Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper wrapper(client_->client_no, client_->period_id,
                                                                         ctap->GetCTAPNo(), data);
        // All three must hold: there are losses brought forward, the CTAP qualifies for the
        // allocation, and the warning was not dismissed before. LossRestrictionApplies repeats the
        // first two, so a change to either belongs in both places.
        if (data.HasAnyBFwdPrePostLosses() && wrapper.GetQualifiesForReliefAllocation() &&
            !wrapper.GetSuppressReliefAllocationWarning()) {
            figures_text_.set(fp::FormatMoney(wrapper.GetCORPDeductionAllowance().values[3]) +
                              "; losses brought forward may take at most " +
                              fp::FormatMoney(wrapper.GetCORMRelevantMaximum().values[3]));
            // The tick counts only when the form is closed with OK. Ticking and then cancelling
            // stores nothing, unlike the posting-date form, which stores its tick either way.
            if (process() && tick_.get()) {
                wrapper.SetSuppressReliefAllocationWarning(true);
                if (!wrapper.Persist()) wp_display("The warning could not be dismissed: it will be shown again.");
            }
        }
    } catch (const std::exception&) {
        // The figures could not be worked out: nothing to warn of.
    }
    // Hides the form again, reached after a shown warning, an unmet condition and a caught
    // exception alike.
    show_form(0);
}

// Works on the loaded client, one CTAP after another. Each form lives for a single turn of the
// loop, so it is gone before the next CTAP's form is built.
void RunLossesDeductionAllowanceWarnings() {
    G_CURRENCY* client = &g_CTaxCurrency;
    if (client->account_period == nullptr || client->account_period->GetCTAPCollection() == nullptr) return;
    const CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    // At most four CTAPs are visited, matching the four codes the form accepts (6, 7, 13 and 14).
    const int count = std::min(ctaps->GetNumberOfCTAPs(), 4);
    for (int n = 1; n <= count; ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        // CTAPs that are not trading are passed over here and not in Run, so a direct call of Run
        // would not skip them.
        if (ctap == nullptr || !ctap->GetIsTrading()) continue;
        LossesDeductionAllowanceWarningUI form(
            client, static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n))));
        form.Run();
    }
}

// Answers without building a form. It looks neither at the dismissal nor at whether the CTAP is
// trading, so it can be true for a CTAP for which no warning appears.
bool LossRestrictionApplies(G_CURRENCY* client, std::int32_t ctapCode) {
    CCTAP* ctap = nullptr;
    Orba::Tax::Wrappers::LossesDeductionAllowanceData data;
    if (client == nullptr || !LossesFigures(client, ctapCode, &ctap, &data)) return false;
    try {
        Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper wrapper(client->client_no, client->period_id,
                                                                         ctap->GetCTAPNo(), data);
        return data.HasAnyBFwdPrePostLosses() && wrapper.GetQualifiesForReliefAllocation();
    } catch (const std::exception&) {
        // Figures that cannot be worked out count as no restriction, the same as a missing CTAP,
        // return record or result.
        return false;
    }
}

void ShowBasicComputationLossRestrictionMessage() {
    wp_messagebox("Basic Tax Computation",
                  "^aThe Basic Tax Computation is not compatible with the Losses Restriction feature.\nThe Enhanced "
                  "iXBRL Tax Computation must be used to view a report with the\ncalculation included");
}

CFARWarningUI::CFARWarningUI(std::uint32_t clientNo, std::uint32_t periodId)
    : fp_FORM(kCFARWarningDialog), tick_(kCFARWarningTick), client_no_(clientNo), period_id_(periodId) {
    open(true);
}

CFARWarningUI::~CFARWarningUI() = default;

// Writes the tick's present state, set or not, so clearing the box withdraws a dismissal stored
// earlier. Each call builds a new options model and saves it.
void CFARWarningUI::StoreTick() {
    CCorpTaxComputationOptionsModel options(client_no_, period_id_, 0);
    options.setSuppressFARWarning(tick_.get(), true);
    if (!options.Save()) wp_display("The warning's option could not be stored.");
}

// Saves as soon as the tick is pushed. Ticking, unticking and then answering stores true, then
// false, then false once more from form_exit.
long CFARWarningUI::field_exit(long field, unsigned long*, int exit_code, bool&) {
    if (field == kCFARWarningTick && exit_code == FP_EXIT_PUSHED) StoreTick();
    return 0;
}

// Runs whichever button closes the form, so a tick is kept even when the answer is No.
long CFARWarningUI::form_exit() {
    StoreTick();
    return 0;
}

bool RunCFARWarningUI(std::uint32_t clientNo, std::uint32_t periodId) {
    CFARWarningUI form(clientNo, periodId);
    return form.process();
}
