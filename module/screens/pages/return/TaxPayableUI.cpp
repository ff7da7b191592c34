/*
 * Runs two modal pages on the tax figures of a CTAP: the reliefs set against its tax, and the
 * steps from its net liability to the tax payable. In both, a fill recomputes the CTAP, reads its
 * sections and puts them on the form; a change in the CTAP list or an amount exit that stores goes
 * through the page's save and then fills again, and OK saves through the form's exit.
 * g_CurrentCTAPCode names the CTAP on the form and is shared by all these steps. On Cancel the
 * reliefs page restores the CTAPs it noted, the other page a single snapshot.
 */
#include "screens/pages/return/TaxPayableUI.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "computation/CTAPComputation.h"
#include "computation/ComputationCurrency.h"
#include "outputs/ct600/pages/framework/RelatedScreens.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "forms/format.h"
#include "recordstore/kqhelpers.h"
#include "screens/client/PageForms.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace {

// Marks the figures the fills put on the form and the operator cannot key.
constexpr unsigned kShown = FP_FLAG_PROTECT;
constexpr unsigned kWarningStyle = 0x30;  // an OK button with the exclamation mark

// CodeOf and CTAPOfCode undo each other as long as both pass the same second argument, so change
// the two together.
std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}
CTAPNo CTAPOfCode(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false); }
// Turns a negative amount into zero: -20 gives 0, 35 stays 35.
double Floor(double v) { return kqdoubcmp(v, 0.0) < 0 ? 0.0 : v; }

// The CTAP code of a line of a page's CTAP list; 0 for no line.
std::int32_t CodeOfLine(long line) {
    // The list has four lines, 0 to 3. The pickers take the 0 returned for anything else as no
    // choice and leave the page as it is.
    if (line < 0 || line > 3) return 0;
    return CodeOf(CCTAPEnumerationSupport::ComboIndexToCTAPNo(line));
}

void Put(FP_FORMHANDLE form, long id, double v) {
    fp_pokemoney(form, id, v);
    fp_dispfield(form, id);
}
// Labels are changed on the window itself because the two editions share one dialog. Each branch
// of a fill sets its whole wording again, since the CTAP shown before may have been of the other
// edition.
void SetTexts(FP_FORMHANDLE form, std::initializer_list<std::pair<long, const char*>> texts) {
    HWND window = fp_formwpid(form);
    for (const auto& [id, text] : texts) wp_settext(window, static_cast<int>(id), text);
}

// ---- Reliefs and deductions in terms of tax ----

long ReliefsPicker(long field, long, int event);
long ReliefsButton(long field, long, int event);
long ReliefsDoubleTaxationReliefExit(long field, long, int event);
long ReliefsCommunityInvestmentReliefExit(long field, long, int event);
long ReliefsFormExit();

// The ticks have no exit, so a changed tick reaches the record at the next ReliefsSave. The
// investment relief is protected but is read back by that save as well, so the fill must have put
// it on the form first.
fp_FIELDDEF g_reliefRows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kRTCorporationTax},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kRTInvestmentRelief},
    {FPT_MONEY, ReliefsCommunityInvestmentReliefExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kRTCommunityInvestmentRelief},
    {FPT_MONEY, ReliefsDoubleTaxationReliefExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kRTDoubleTaxationRelief},
    {FPT_TICK, nullptr, nullptr, 1, 0, kRTUnderlyingRateTick},
    {FPT_TICK, nullptr, nullptr, 1, 0, kRTBroughtBackTick},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kRTAdvanceCorporationTax},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kRTTotalReliefs},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kRTNetLiability},
    {FPT_BUTTON, ReliefsButton, nullptr, 0, 0, kRTEditACT},
    {FPT_BUTTON, ReliefsButton, nullptr, 0, 0, kRTEditDTR},
    {FPT_LIST, ReliefsPicker, nullptr, 40, 0, kRTPicker},
};
// The row count is taken from the table, so a row can be added without changing a number here.
fp_FORMDEF g_reliefs{kReliefsInTermsOfTaxDialog, g_reliefRows,
                     static_cast<int>(sizeof g_reliefRows / sizeof g_reliefRows[0]), ReliefsFormExit, nullptr};

// The captions start with the wording of the later edition, apart from box 71 on the investment
// relief row, which that edition hides. ReliefsFill sets the numbers again for the CTAP shown.
const fp_DIALOG_REGISTRATION kReliefsDialog{
    {kReliefsInTermsOfTaxDialog,
     "Reliefs and Deductions in Terms of Tax",
     {{kRTPicker, "Corporation Tax Accounting Period"},
      {21406, "Corporation tax chargeable", fp_CONTROL_KIND::Static},
      {21408, "440", fp_CONTROL_KIND::Static},
      {kRTCorporationTax, "Corporation tax chargeable"},
      {21473, "Corporate venturing scheme relief investment relief", fp_CONTROL_KIND::Static},
      {21476, "71", fp_CONTROL_KIND::Static},
      {21475, "", fp_CONTROL_KIND::Static},
      {kRTInvestmentRelief, "Corporate venturing scheme relief investment relief"},
      {101, "Community investment relief", fp_CONTROL_KIND::Static},
      {103, "445", fp_CONTROL_KIND::Static},
      {kRTCommunityInvestmentRelief, "Community investment relief"},
      {21444, "Double taxation relief", fp_CONTROL_KIND::Static},
      {21463, "450", fp_CONTROL_KIND::Static},
      {kRTDoubleTaxationRelief, "Double taxation relief"},
      {21449, "Tick the box 455 if box 450 includes an underlying Rate relief claim", fp_CONTROL_KIND::Static},
      {21483, "455", fp_CONTROL_KIND::Static},
      {kRTUnderlyingRateTick, "Underlying rate relief claim"},
      {21479, "Tick the box 460 if box 450 includes any amount carried back from a later period",
       fp_CONTROL_KIND::Static},
      {21485, "460", fp_CONTROL_KIND::Static},
      {kRTBroughtBackTick, "Amount carried back from a later period"},
      {21419, "Advanced Corporation Tax", fp_CONTROL_KIND::Static},
      {21433, "465", fp_CONTROL_KIND::Static},
      {kRTAdvanceCorporationTax, "Advance corporation tax"},
      {21469, "470", fp_CONTROL_KIND::Static},
      {kRTTotalReliefs, "Total reliefs and deductions in terms of tax"},
      {21470, "475", fp_CONTROL_KIND::Static},
      {kRTNetLiability, "Net corporation tax liability"},
      {kRTEditACT, "Edit ACT"},
      {kRTEditDTR, "Edit DTR"},
      {1, "OK"},
      {2, "Cancel"}}}};

// The investment relief row is a row of the earlier edition only.
HideableFormSection g_investmentReliefRow({21473, kRTInvestmentRelief, 21475, 21476});

// What the page keys, as each CTAP held it when the page (or a screen it opened) last left it: Cancel puts it back,
// also where a field's exit or a change of CTAP stored the keyed figures on the way.
struct ReliefsKeyed {
    std::int32_t code = 0;
    double community_investment_relief = 0, investment_relief = 0, double_taxation_relief = 0;
    // Kept beside the total because ReliefsSave changes both; putting back the total alone would
    // be undone by the next read, which works it out from its parts.
    double dtr_excluding_training_allowance = 0;
    // The two ticks take their types from the record, so noting and putting back a value converts
    // nothing.
    decltype(CT600Deductions::UnderlyingRateRelief) underlying_rate_relief = 0;
    decltype(CT600Deductions::DTRIncludesCarriedBack) includes_carried_back = 0;
};
// Holds one entry for each CTAP shown since the page opened. It is emptied on opening and again on
// closing, so figures of one run cannot be put back in another.
std::vector<ReliefsKeyed> g_reliefsFound;
bool g_reliefsStored = false;  // a field's exit or a change of CTAP stored figures of the page

// The values are matched to the members of ReliefsKeyed by position. Several neighbours are
// doubles, so a changed order would still compile and Cancel would put figures into the wrong
// fields.
ReliefsKeyed KeyedOf(std::int32_t code, const CT600Deductions& b) {
    return {code, b.CommunityInvestmentRelief, b.CVSInvestmentRelief, b.DoubleTaxationRelief,
            b.DTRExcludingTrainingAllowance, b.UnderlyingRateRelief, b.DTRIncludesCarriedBack};
}

// Notes what the CTAP holds now as what Cancel puts back; `replace` after a screen the page opened was confirmed.
void NoteReliefsFound(std::int32_t code, bool replace) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    for (ReliefsKeyed& k : g_reliefsFound)
        if (k.code == code) {
            // Without `replace` the first note stands. The fill runs again after each save, and
            // noting then would make the keyed figures the ones Cancel puts back.
            if (replace) k = KeyedOf(code, r->deductions);
            return;
        }
    // A CTAP not met before is added whatever `replace` says.
    g_reliefsFound.push_back(KeyedOf(code, r->deductions));
}

// Recomputes and reads before it shows anything, so the form carries the figures after the last
// save. With `refreshTicks` false the underlying rate tick stays as it stands on the form: the
// buttons open other screens without saving first, and a tick just set would otherwise be lost.
void ReliefsFill(std::int32_t code, bool refreshTicks) {
    CalculateTaxChargeable(code);
    static_cast<void>(ReadDeductions(code));                     // always 1
    static_cast<void>(ReadControlledForeignCompanies(code, false));  // always 1
    FillCTAPPeriodCombo(code, &g_reliefs, kRTPicker);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    // Noted before the carried back tick is forced on below, so that Cancel puts back the tick as
    // the record held it.
    NoteReliefsFound(code, false);
    CT600Deductions& b = r->deductions;
    Put(&g_reliefs, kRTCorporationTax, r->tax_calculation.corporation_tax);
    Put(&g_reliefs, kRTInvestmentRelief, b.CVSInvestmentRelief);
    Put(&g_reliefs, kRTCommunityInvestmentRelief, b.CommunityInvestmentRelief);
    Put(&g_reliefs, kRTDoubleTaxationRelief, b.DoubleTaxationRelief);
    Put(&g_reliefs, kRTAdvanceCorporationTax, b.AdvanceCorporationTax);
    Put(&g_reliefs, kRTTotalReliefs, b.TotalReliefsInTermsOfTax);
    Put(&g_reliefs, kRTNetLiability, b.NetCorporationTaxLiability);
    if (refreshTicks) fp_setcheckbox(&g_reliefs, kRTUnderlyingRateTick, b.UnderlyingRateRelief == 1 ? 1 : 0);
    // Relief brought back from a later period ticks its box.
    if (kqdoubcmp(b.DTRBroughtBack, 0.0) > 0) b.DTRIncludesCarriedBack = 1;
    fp_setcheckbox(&g_reliefs, kRTBroughtBackTick, b.DTRIncludesCarriedBack != 0 ? 1 : 0);
    // Chooses the edition by the start of the CTAP: one starting before the legislation date shows
    // boxes 70 to 78 with the investment relief row, others show boxes 440 to 475 without it.
    if (!CTAPStartsBeforeLegislationDate(code)) {
        g_investmentReliefRow.Hide();
        SetTexts(&g_reliefs, {{21408, "440"}, {103, "445"}, {21463, "450"}, {21444, "Double taxation relief"},
                              {21483, "455"},
                              {21449, "Tick the box 455 if box 450 includes an underlying Rate relief claim"},
                              {21485, "460"},
                              {21479, "Tick the box 460 if box 450 includes any amount carried back from a later period"},
                              {21433, "465"}, {21419, "Advanced Corporation Tax"}, {21469, "470"}, {21470, "475"}});
    } else {
        g_investmentReliefRow.Show();
        SetTexts(&g_reliefs, {{21408, "70"}, {21476, "71"}, {103, "72"}, {21463, "73"},
                              {21444, "Double taxation relief (incl training allowance)"}, {21483, "74"},
                              {21449, "Box 73 includes an Underlying Rate relief"}, {21485, "75"},
                              {21479, "Box 73 includes DTR brought back"}, {21433, "76"},
                              {21419, "Advance corporation tax"}, {21469, "77"}, {21470, "78"}});
    }
}

// Stores what the page keys and recomputes the CTAP. False, said in a box, when the section was not stored.
bool ReliefsSave(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    // A CTAP without a return section has nothing to store. That counts as success, so the picker
    // and the form's exit are not held up.
    if (r == nullptr) return true;
    // The picker itself moves only g_CurrentCTAPCode, so the shared copy of the CTAP's data is
    // brought into line here before the recomputation and the write.
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code)) g_CurrentCTAPData = *result;
    CT600Deductions& b = r->deductions;
    b.CommunityInvestmentRelief = fp_getmoney(&g_reliefs, kRTCommunityInvestmentRelief);
    b.CVSInvestmentRelief = fp_getmoney(&g_reliefs, kRTInvestmentRelief);
    // The total is worked out again from its parts on every read: a total keyed here changes the relief
    // excluding the training allowance by the difference, so that it outlives the next read.
    const double keyed = fp_getmoney(&g_reliefs, kRTDoubleTaxationRelief);
    // With a total of 100, of which 80 excludes the training allowance, keying 150 makes that part
    // 80 + 150 - 100 = 130, and the allowance of 20 brings the next read back to 150. Keying 10
    // would give -10, which is held at 0. The old total is needed here, so it is overwritten only
    // afterwards.
    if (kqdoubcmp(keyed, b.DoubleTaxationRelief) != 0)
        b.DTRExcludingTrainingAllowance = Floor(b.DTRExcludingTrainingAllowance + keyed - b.DoubleTaxationRelief);
    b.DoubleTaxationRelief = keyed;
    b.UnderlyingRateRelief = fp_getcheckbox(&g_reliefs, kRTUnderlyingRateTick) != 0 ? 1 : 0;
    // Provisional figures until the next read works them out again.
    b.TotalReliefsInTermsOfTax = b.MarginalReliefRingFence + b.AdvanceCorporationTax;
    // With tax of 1,000, marginal relief of 50 and advance corporation tax of 30, the provisional
    // total is 80 and the tax chargeable 920.
    b.TaxChargeable = r->tax_calculation.corporation_tax - b.TotalReliefsInTermsOfTax;
    // A true result from the refresh leaves the legacy deduction out of the tax payable;
    // OutstandingSave uses the same rule.
    r->reconciliation.TaxPayable = b.TaxChargeable - b.IncomeTaxDeducted -
                                   (RefreshCT600AfterPageSave(code) ? 0.0 : b.LegacyDeduction);
    b.DTRIncludesCarriedBack = static_cast<std::uint16_t>(fp_getcheckbox(&g_reliefs, kRTBroughtBackTick) != 0);
    // Set before the write because the record in memory has already changed. Even when the write
    // fails, Cancel then has figures to put back.
    g_reliefsStored = true;
    if (WriteDeductions(code, true) == 1) return true;
    wp_messagebox("Reliefs and Deductions in Terms of Tax",
                  "^eThe reliefs in terms of tax could not be stored. The figures keyed are kept on the page.");
    return false;
}

// Stores the CTAP being left before it shows the chosen one. Picking the CTAP already shown does
// nothing, so unsaved figures stay on the form.
long ReliefsPicker(long field, long, int event) {
    if (event != FP_EXIT_CHOICE) return 0;
    const std::int32_t chosen = CodeOfLine(fp_getinteger(&g_reliefs, field));
    if (chosen == 0 || chosen == g_CurrentCTAPCode) return 0;
    if (!ReliefsSave(g_CurrentCTAPCode)) {
        // The list already shows the new choice although the page stays where it was, so its line
        // is set back to the CTAP whose figures are on the form.
        FillCTAPPeriodCombo(g_CurrentCTAPCode, &g_reliefs, kRTPicker);
        return 0;
    }
    g_CurrentCTAPCode = chosen;
    ReliefsFill(chosen, true);
    return 0;
}

// Opens the screen behind a relief for the CTAP shown. The code is kept in a local and set back
// afterwards, since another screen may leave g_CurrentCTAPCode on a different CTAP and the next
// save would then go there.
long ReliefsButton(long field, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const std::int32_t code = g_CurrentCTAPCode;
    const long ctap = static_cast<long>(CTAPOfCode(code));
    if (field == kRTEditACT) {
        OpenRelatedScreen("ShowACTOptions", {ctap});
        g_CurrentCTAPCode = code;
        ReliefsFill(code, false);
    } else if (field == kRTEditDTR) {
        // A zero result means the form was not confirmed, so the page is not filled again and what
        // is keyed on it stays.
        if (OpenRelatedScreen("ShowBox450Form", {ctap, 0}) != 0) {
            g_CurrentCTAPCode = code;
            // The relief confirmed on its own form stands: Cancel here puts back no more than what follows.
            NoteReliefsFound(code, true);
            ReliefsFill(code, false);
        }
        g_CurrentCTAPCode = code;
    }
    return 0;
}

// Checks the keyed relief against the corporation tax. A figure within it is stored, the client
// recomputed and the page filled again, so that the totals follow at once. A larger one is
// refused: with tax of 1,000.00, keying 1,200.00 names 1,000.00 as the most and sets the field to
// zero. Both ways return 0, so the focus may move on.
long ReliefsDoubleTaxationReliefExit(long, long, int) {
    const std::int32_t code = g_CurrentCTAPCode;
    const double shown = fp_getmoney(&g_reliefs, kRTCorporationTax);
    if (ReliefsPageDoubleTaxationReliefWithinLimit(code, fp_getmoney(&g_reliefs, kRTDoubleTaxationRelief))) {
        // ReliefsSave has already shown its box. Filling the page now would replace the keyed
        // figures that the box says are kept.
        if (!ReliefsSave(code)) return 0;
        RefreshClientAfterEdit();
        static_cast<void>(EnsureComputationCurrentFromPage());  // a CTAP not computed keeps its flag and says so
        // Set again before the fill, in case the refresh or the computation has moved the current
        // CTAP.
        g_CurrentCTAPCode = code;
        ReliefsFill(code, true);
        return 0;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Amount cannot exceed \xC2\xA3%.2f", shown);
    static_cast<void>(MessageBoxA(GetActiveWindow(), text, "Warning", kWarningStyle));  // OK is its only answer
    Put(&g_reliefs, kRTDoubleTaxationRelief, 0.0);
    return 0;
}

// Community investment relief relieves no more than the tax the investment relief leaves (box 440 less the CVS
// relief): a figure keyed above it is refused, naming the most, and the field goes back to what the CTAP keeps and
// keeps the focus. A figure kept from before is left to the computation, which limits it as the tax changes.
long ReliefsCommunityInvestmentReliefExit(long, long, int) {
    const std::int32_t code = g_CurrentCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0;
    const double keyed = fp_getmoney(&g_reliefs, kRTCommunityInvestmentRelief);
    const double kept = r->deductions.CommunityInvestmentRelief;
    // An unchanged figure passes without a check, so a relief kept from before does not trap the
    // operator in the field after the tax has fallen.
    if (kqdoubcmp(keyed, kept) == 0) return 0;
    // With tax of 1,000 and investment relief of 300 the most is 700: keying 700 passes, 800 is
    // refused. If the investment relief exceeds the tax, the limit is 0 rather than negative.
    double most = r->tax_calculation.corporation_tax_chargeable - r->deductions.CVSInvestmentRelief;
    if (kqdoubcmp(most, 0.0) < 0) most = 0.0;
    // An accepted figure is not stored here. It stays on the form until the next ReliefsSave, from
    // OK, the CTAP list or the double taxation relief field.
    if (kqdoubcmp(keyed, most) <= 0) return 0;
    const std::string text = "^eCommunity investment relief of " + fp::FormatMoney(keyed, 2, true) +
                             " is more than the tax of " + fp::FormatMoney(most, 2, true) +
                             " it may relieve: the most it may take is " + fp::FormatMoney(most, 2, true) +
                             " (box 445).";
    wp_messagebox("Reliefs and Deductions in Terms of Tax", text.c_str());
    Put(&g_reliefs, kRTCommunityInvestmentRelief, kept);
    return kRTCommunityInvestmentRelief;
}

// Runs on OK. Returning a field instead of 0 keeps the form open on that field after a failed
// store.
long ReliefsFormExit() { return ReliefsSave(g_CurrentCTAPCode) ? 0 : kRTCommunityInvestmentRelief; }

// Cancel: each CTAP the page stored figures of gets back what it held, and is computed again. False, said in a box,
// when a CTAP's section could not be stored.
bool ReliefsPutBack() {
    // Without a save there is nothing keyed in the records, so Cancel then writes and recomputes
    // nothing.
    if (!g_reliefsStored) return true;
    bool stored = true;
    // Goes through all noted CTAPs even after a failed write, so one failure does not keep the
    // others from getting their figures back. A CTAP whose section has gone is passed over.
    for (const ReliefsKeyed& k : g_reliefsFound) {
        CT600Struct* r = GetCT600StructForCTAP(k.code);
        if (r == nullptr) continue;
        CT600Deductions& b = r->deductions;
        b.CommunityInvestmentRelief = k.community_investment_relief;
        b.CVSInvestmentRelief = k.investment_relief;
        b.DoubleTaxationRelief = k.double_taxation_relief;
        b.DTRExcludingTrainingAllowance = k.dtr_excluding_training_allowance;
        b.UnderlyingRateRelief = k.underlying_rate_relief;
        b.DTRIncludesCarriedBack = k.includes_carried_back;
        if (WriteDeductions(k.code, true) != 1) stored = false;
    }
    // Once after the loop, when every noted CTAP has its old figures, rather than between them on
    // a mixture of old and keyed ones.
    RefreshClientAfterEdit();
    static_cast<void>(EnsureComputationCurrentFromPage());  // a CTAP not computed keeps its flag and says so
    if (!stored)
        wp_messagebox("Reliefs and Deductions in Terms of Tax",
                      "^eThe reliefs in terms of tax could not be put back as they were; check the page.");
    return stored;
}

// ---- Calculation of tax outstanding or overpaid ----

long OutstandingPicker(long field, long, int event);
long OutstandingAmountExit(long field, long, int event);
long OutstandingButton(long field, long, int event);
long OutstandingFormExit();

// The three amounts that can be keyed share one exit, which stores the whole page; the others are
// results or come from the screens behind the two buttons.
fp_FIELDDEF g_outstandingRows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTONetLiability},
    {FPT_TICK, nullptr, nullptr, 1, kShown, kTOCT600ATick},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOLoansToParticipators},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOCFCTax},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOSupplementaryCharge},
    {FPT_MONEY, OutstandingAmountExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kTOBankLevy},
    {FPT_MONEY, OutstandingAmountExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kTOBankSurcharge},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOBox500},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOTaxChargeable},
    {FPT_MONEY, OutstandingAmountExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kTOIncomeTaxDeducted},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOIncomeTaxRepayable},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOTaxPayable},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTORestitutionTax},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOCoronavirusOverpayments},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, kTOSelfAssessment},
    {FPT_BUTTON, OutstandingButton, nullptr, 0, 0, kTOEditCT600A},
    {FPT_BUTTON, OutstandingButton, nullptr, 0, 0, kTOEditCT600B},
    {FPT_LIST, OutstandingPicker, nullptr, 40, 0, kTOPicker},
};
fp_FORMDEF g_outstanding{kTaxOutstandingDialog, g_outstandingRows,
                         static_cast<int>(sizeof g_outstandingRows / sizeof g_outstandingRows[0]), OutstandingFormExit,
                         nullptr};

// The captions start with the wording and box numbers of the later edition; OutstandingFill
// replaces them for an earlier CTAP.
const fp_DIALOG_REGISTRATION kOutstandingDialog{
    {kTaxOutstandingDialog,
     "Calculation of Tax Outstanding or Overpaid",
     {{kTOPicker, "Corporation Tax Accounting Period"},
      {21545, "475", fp_CONTROL_KIND::Static},
      {kTONetLiability, "Net corporation tax liability"},
      {21554, "Tax payable on loans and arrangements to participators", fp_CONTROL_KIND::Static},
      {23202, "480", fp_CONTROL_KIND::Static},
      {kTOLoansToParticipators, "Tax payable on loans and arrangements to participators"},
      {21570, "Tick the box 485 if you completed box A70 in the supplementary pages CT600A", fp_CONTROL_KIND::Static},
      {21568, "485", fp_CONTROL_KIND::Static},
      {kTOCT600ATick, "CT600A box completed"},
      {21556, "CFC tax payable", fp_CONTROL_KIND::Static},
      {21547, "490", fp_CONTROL_KIND::Static},
      {kTOCFCTax, "CFC tax payable"},
      {21557, "Bank levy payable", fp_CONTROL_KIND::Static},
      {21562, "495", fp_CONTROL_KIND::Static},
      {kTOBankLevy, "Bank levy payable"},
      {21546, "", fp_CONTROL_KIND::Static},
      {21572, "Bank surcharge payable", fp_CONTROL_KIND::Static},
      {21574, "496", fp_CONTROL_KIND::Static},
      {kTOBankSurcharge, "Bank surcharge payable"},
      {21549, "", fp_CONTROL_KIND::Static},
      {21563, "Total of CFC tax, bank levy and bank surcharge payable", fp_CONTROL_KIND::Static},
      {21571, "500", fp_CONTROL_KIND::Static},
      {21548, "", fp_CONTROL_KIND::Static},
      {kTOBox500, "CFC tax, bank levy and bank surcharge payable"},
      {101, "Supplementary charge (ring fence trades) payable", fp_CONTROL_KIND::Static},
      {103, "505", fp_CONTROL_KIND::Static},
      {kTOSupplementaryCharge, "Supplementary charge (ring fence trades) payable"},
      {21535, "510", fp_CONTROL_KIND::Static},
      {kTOTaxChargeable, "Tax chargeable"},
      {21522, "Income Tax deducted from gross income included in profits", fp_CONTROL_KIND::Static},
      {21536, "515", fp_CONTROL_KIND::Static},
      {kTOIncomeTaxDeducted, "Income Tax deducted from gross income included in profits"},
      {21523, "Income Tax repayable to the company", fp_CONTROL_KIND::Static},
      {21537, "520", fp_CONTROL_KIND::Static},
      {kTOIncomeTaxRepayable, "Income Tax repayable to the company"},
      {21524, "Self-assessment of tax payable before restitution tax and coronavirus support scheme overpayments",
       fp_CONTROL_KIND::Static},
      {21538, "525", fp_CONTROL_KIND::Static},
      {kTOTaxPayable, "Tax payable"},
      {21575, "Restitution tax", fp_CONTROL_KIND::Static},
      {21577, "527", fp_CONTROL_KIND::Static},
      {kTORestitutionTax, "Restitution tax"},
      {21578, "Coronavirus support schemes overpayments now due", fp_CONTROL_KIND::Static},
      {21580, "526", fp_CONTROL_KIND::Static},
      {kTOCoronavirusOverpayments, "Coronavirus support schemes overpayments now due"},
      {21582, "Self-assessment of tax payable", fp_CONTROL_KIND::Static},
      {21583, "528", fp_CONTROL_KIND::Static},
      {kTOSelfAssessment, "Self-assessment of tax payable"},
      {kTOEditCT600A, "Edit CT600A"},
      {kTOEditCT600B, "Edit CT600B"},
      {1, "OK"},
      {2, "Cancel"}}}};

// Both groups belong to the later edition and are shown or hidden together by OutstandingFill.
// They are tied to the window after the form opens, so a fill must not come before that.
HideableFormSection g_bankRows({21557, 21558, 21562, 21546, 21572, 21573, 21574, 21549, 21563, 21564, 21571, 21548});
HideableFormSection g_selfAssessmentRows({21575, 21576, 21577, 21578, 21580, 21581, 21582, 21583});

// What the page found when it opened on its CTAP: Cancel puts it back.
struct OutstandingSnapshot {
    // Kept apart from the block because this figure lives in the CTAP's own data, not in the
    // deductions of its return.
    double income_tax_deducted = 0;
    // A full copy, so Cancel restores the totals that OutstandingSave works out as well as the
    // keyed amounts.
    CT600Deductions block{};
};
OutstandingSnapshot g_snapshot;

// Recomputes and reads the sections, then shows them. `takeSnapshot` is true when the page comes
// to a CTAP, and false after a store or another screen, so that Cancel goes back past those to
// what was found on arrival.
void OutstandingFill(std::int32_t code, bool takeSnapshot) {
    CalculateTaxChargeable(code);
    static_cast<void>(ReadControlledForeignCompanies(code, false));  // always 1
    static_cast<void>(ReadDeductions(code));                         // always 1
    static_cast<void>(ReadRestitutionTax(code, false));              // always 1
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr) return;
    const CT600Deductions& b = r->deductions;
    if (takeSnapshot) {
        // The CTAP's data is needed only for the snapshot; the page still fills without it and the
        // figure is noted as zero.
        g_snapshot.income_tax_deducted = result != nullptr ? result->tax_calculation_figure : 0.0;
        g_snapshot.block = b;
    }
    FillCTAPPeriodCombo(code, &g_outstanding, kTOPicker);
    const double taxPayable = r->reconciliation.TaxPayable;
    Put(&g_outstanding, kTOTaxChargeable, b.TaxChargeable);
    Put(&g_outstanding, kTOIncomeTaxDeducted, b.IncomeTaxDeducted);
    Put(&g_outstanding, kTOIncomeTaxRepayable, b.IncomeTaxRepayable);
    Put(&g_outstanding, kTOTaxPayable, taxPayable);
    Put(&g_outstanding, kTONetLiability, b.NetCorporationTaxLiability);
    fp_setcheckbox(&g_outstanding, kTOCT600ATick, b.CT600ABoxCompleted == 1 ? 1 : 0);
    // A negative amount is shown as zero.
    Put(&g_outstanding, kTOLoansToParticipators, Floor(b.TaxPayableOnLoansToParticipators));
    Put(&g_outstanding, kTOCFCTax, b.CFCTaxPayable);
    Put(&g_outstanding, kTOSupplementaryCharge, RingFenceSupplementaryCharge(*r));
    if (!CTAPStartsBeforeLegislationDate(code)) {
        // Restitution tax is worked back from the total that includes it. With a total of 1,150,
        // tax payable of 1,000 and overpayments of 50, the remainder of 100 is shown, so the three
        // lines add up to the self-assessment.
        const double restitution = r->reconciliation.TaxPayableIncludingRestitutionTax - taxPayable -
                                   b.CoronavirusOverpaymentsDue;
        Put(&g_outstanding, kTOBankLevy, b.BankLevyPayable);
        Put(&g_outstanding, kTOBankSurcharge, b.BankSurchargePayable);
        Put(&g_outstanding, kTOBox500, b.CFCBankLevyAndSurchargePayable);
        Put(&g_outstanding, kTORestitutionTax, restitution);
        Put(&g_outstanding, kTOSelfAssessment, r->reconciliation.TaxPayableIncludingRestitutionTax);
        Put(&g_outstanding, kTOCoronavirusOverpayments, b.CoronavirusOverpaymentsDue);
        g_bankRows.Show();
        g_selfAssessmentRows.Show();
        SetTexts(&g_outstanding,
                 {{21545, "475"}, {21554, "Tax payable on loans and arrangements to participators"}, {23202, "480"},
                  {kTOEditCT600A, "Edit CT600A"},
                  {21570, "Tick the box 485 if you completed box A70 in the supplementary pages CT600A"},
                  {21568, "485"}, {21556, "CFC tax payable"}, {21547, "490"}, {kTOEditCT600B, "Edit CT600B"},
                  {101, "Supplementary charge (ring fence trades) payable"}, {103, "505"}, {21535, "510"},
                  {21522, "Income Tax deducted from gross income included in profits"}, {21536, "515"},
                  {21523, "Income Tax repayable to the company"}, {21537, "520"},
                  {21524, "Self-assessment of tax payable before restitution tax and coronavirus support scheme "
                          "overpayments"},
                  {21538, "525"}});
    } else {
        g_bankRows.Hide();
        g_selfAssessmentRows.Hide();
        // The earlier edition uses boxes 78 to 86 and names the charges by their sections of ICTA
        // 1988, also on the two buttons.
        SetTexts(&g_outstanding,
                 {{21545, "78"}, {21554, "Tax payable under S419 ICTA 1988"}, {23202, "79"},
                  {kTOEditCT600A, "Edit S419 ICTA"}, {21570, "Please tick if you have completed box A70 on CT600A"},
                  {21568, "80"}, {21556, "Tax payable under S747 ICTA 1988"}, {21547, "81"},
                  {kTOEditCT600B, "Edit S747 ICTA"}, {101, "Tax payable under S501 ICTA 1988"}, {103, "82"},
                  {21535, "83"}, {21522, "Income tax deducted from gross income"}, {21536, "84"},
                  {21523, "Income tax repayable to the company"}, {21537, "85"}, {21524, "Tax payable"},
                  {21538, "86"}});
    }
}

// Stores the section of the CTAP with a recomputation: what the page shows, or on Cancel what it found when it
// opened. False, said in a box, when the section was not stored.
bool OutstandingSave(std::int32_t code, bool cancelled) {
    // Both the return section and the CTAP's data are needed, because the keyed income tax goes to
    // one and the totals to the other. If either is absent nothing is stored and the caller goes
    // on.
    CT600Struct* r = GetCT600StructForCTAP(code);
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return true;
    // Called for a cancelled save too, before the block is replaced, so what it does to the
    // section cannot overwrite the snapshot.
    const bool nothingDeducted = RefreshCT600AfterPageSave(code);
    g_CurrentCTAPData = *result;
    CT600Deductions& b = r->deductions;
    if (cancelled) {
        // Takes nothing from the form: the block and the income tax go back exactly as the
        // snapshot holds them, then follow the same write as a normal save.
        b = g_snapshot.block;
        result->tax_calculation_figure = g_snapshot.income_tax_deducted;
    } else {
        // The bank rows are hidden for the earlier edition, so their fields are not read and the
        // stored amounts and tax chargeable stay as they are.
        if (!CTAPStartsBeforeLegislationDate(code)) {
            b.BankLevyPayable = fp_getmoney(&g_outstanding, kTOBankLevy);
            b.BankSurchargePayable = fp_getmoney(&g_outstanding, kTOBankSurcharge);
            // The totals build on each other, so the order matters. CFC tax of 100, levy of 200
            // and surcharge of 50 give 350; with a net liability of 1,000, loans tax of 40 and a
            // supplementary charge of 10, the tax chargeable is 1,400. The tax payable below
            // starts from that.
            b.CFCBankLevyAndSurchargePayable = b.CFCTaxPayable + b.BankLevyPayable + b.BankSurchargePayable;
            b.TaxChargeable = b.NetCorporationTaxLiability + b.TaxPayableOnLoansToParticipators +
                              b.CFCBankLevyAndSurchargePayable + RingFenceTaxAtSupplementaryChargeRate(*r);
        }
        // The page shows the whole income tax deducted; what was deducted at source from the loan relationships
        // taxed at source comes from their postings, so only the rest is kept as keyed.
        const double keyed = fp_getmoney(&g_outstanding, kTOIncomeTaxDeducted) - IncomeTaxDeductedAtSource(*result);
        // If 500 is shown and 120 was deducted at source, 380 is kept. Keying 100 would leave -20,
        // which is kept as 0. Storing the whole 500 would count the 120 twice.
        result->tax_calculation_figure = keyed > 0.0 ? keyed : 0.0;
        // Worked out from the CTAP's data rather than copied from the field, so it has to follow
        // the line that stores the keyed part.
        b.IncomeTaxDeducted = IncomeTaxDeductedOf(*result);
        // Tax payable stops at zero here when the deductions exceed the tax chargeable.
        r->reconciliation.TaxPayable =
            Floor(b.TaxChargeable - b.IncomeTaxDeducted - (nothingDeducted ? 0.0 : b.LegacyDeduction));
    }
    // The shared copy taken above is out of date by now, as the income tax figure has changed
    // since, so it is taken again before the write.
    g_CurrentCTAPData = *result;
    if (WriteDeductions(code, true) == 1) return true;
    wp_messagebox("Calculation of Tax Outstanding or Overpaid",
                  "^eThe tax outstanding could not be stored. The figures keyed are kept on the page.");
    return false;
}

// As on the reliefs page, the CTAP being left is stored first, and after a failure the list goes
// back to it.
long OutstandingPicker(long field, long, int event) {
    if (event != FP_EXIT_CHOICE) return 0;
    const std::int32_t chosen = CodeOfLine(fp_getinteger(&g_outstanding, field));
    if (chosen == 0 || chosen == g_CurrentCTAPCode) return 0;
    if (!OutstandingSave(g_CurrentCTAPCode, false)) {
        FillCTAPPeriodCombo(g_CurrentCTAPCode, &g_outstanding, kTOPicker);
        return 0;
    }
    g_CurrentCTAPCode = chosen;
    // Takes a new snapshot, because there is just one: with the old one kept, Cancel would write
    // the previous CTAP's figures over the chosen one.
    OutstandingFill(chosen, true);
    return 0;
}

// Stores on leaving a keyed amount so that the totals below it follow at once. After a failed
// store it returns the same field, which keeps the focus there with the keyed figures still on the
// form.
long OutstandingAmountExit(long field, long, int) {
    const std::int32_t code = g_CurrentCTAPCode;
    if (!OutstandingSave(code, false)) return field;
    OutstandingFill(code, false);
    return 0;
}

// Opens the screen behind the loans tax or the CFC tax. Its result is not looked at: the client is
// recomputed and the page filled whether or not it was confirmed.
long OutstandingButton(long field, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const std::int32_t code = g_CurrentCTAPCode;
    const long ctap = static_cast<long>(CTAPOfCode(code));
    if (field == kTOEditCT600A)
        OpenRelatedScreen("CT600Entry_CT600AParticipantLoans", {ctap});
    else if (field == kTOEditCT600B)
        OpenRelatedScreen("ShowControlledForeignCompaniesPage", {ctap, 0, 0});
    else
        return 0;
    RefreshClientAfterEdit();
    static_cast<void>(EnsureComputationCurrentFromPage());  // a CTAP not computed keeps its flag and says so
    // Set back before the reads and the fill, which must work on the CTAP this page shows and not
    // on one the other screen left current.
    g_CurrentCTAPCode = code;
    if (field == kTOEditCT600A)
        CalculateTaxChargeable(code);
    else
        static_cast<void>(ReadControlledForeignCompanies(code, false));  // always 1
    OutstandingFill(code, false);
    return 0;
}

// A failed store on OK returns the income tax field, which keeps the form open with the figures on
// it.
long OutstandingFormExit() { return OutstandingSave(g_CurrentCTAPCode, false) ? 0 : kTOIncomeTaxDeducted; }

}  // namespace

// The limit is inclusive: relief of 1,000 against tax of 1,000 passes. Without a return section
// there is no limit to test and any amount passes.
bool ReliefsPageDoubleTaxationReliefWithinLimit(std::int32_t code, double amount) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    return kqdoubcmp(amount, r->tax_calculation.corporation_tax) <= 0;
}

// Returns 1 after OK. It returns 0 after Cancel, and also when the CTAP has no return section or
// the form does not open.
int EditReliefsAndDeductionsInTermsOfTax(CTAPNo ctap) {
    const std::int32_t code = CodeOf(ctap);
    if (GetCT600StructForCTAP(code) == nullptr) return 0;
    g_CurrentCTAPCode = code;
    if (fp_openVV(1, 0, &g_reliefs) != 0) return 0;
    // The row needs the window of the open form, and ReliefsFill shows or hides it, so this stands
    // between the two.
    g_investmentReliefRow.Initialise(fp_formwpid(&g_reliefs));
    g_reliefsFound.clear();
    g_reliefsStored = false;
    ReliefsFill(code, true);
    const bool confirmed = fp_proceasy(0, 1) != 0;  // OK has stored the section through the form's exit
    // Must come before the notes are emptied, since they are what is put back.
    if (!confirmed) static_cast<void>(ReliefsPutBack());  // a failure was said in a box
    g_reliefsFound.clear();
    g_reliefsStored = false;
    fp_close();
    g_investmentReliefRow.Uninitialise();
    return confirmed ? 1 : 0;
}

// Returns 1 after OK, and 0 after Cancel or when the page could not be opened. A `startField` of 1
// or less is passed on as 0, which names no particular field to start in.
int EditTaxOutstandingOrOverpaid(CTAPNo ctap, long startField) {
    const std::int32_t code = CodeOf(ctap);
    if (GetCT600StructForCTAP(code) == nullptr) return 0;
    g_CurrentCTAPCode = code;
    if (fp_openVV(1, 0, &g_outstanding) != 0) return 0;
    g_bankRows.Initialise(fp_formwpid(&g_outstanding));
    g_selfAssessmentRows.Initialise(fp_formwpid(&g_outstanding));
    OutstandingFill(code, true);
    // OK has stored the section through the form's exit; Cancel stores what the page found.
    const bool confirmed = fp_proceasy(0, startField > 1 ? startField : 0) != 0;
    // Uses the current code and not the one passed in: the list may have moved the page to another
    // CTAP, and the snapshot belongs to the one shown last.
    if (!confirmed) static_cast<void>(OutstandingSave(g_CurrentCTAPCode, true));  // a refusal was said in a box
    fp_close();
    g_bankRows.Uninitialise();
    g_selfAssessmentRows.Uninitialise();
    return confirmed ? 1 : 0;
}
