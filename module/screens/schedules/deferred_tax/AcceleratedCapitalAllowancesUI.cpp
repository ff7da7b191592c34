// The "Accelerated Capital Allowances" screen: the net book value of the fixed assets in the accounts against their
// tax written-down value, for the current and the comparative year.
#include <cstddef>

#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"
#include "forms/forms.h"
#include "forms/oldforms.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreenHelpers.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreens.h"

namespace {

// Ties g_form to the kDialogTable entry that holds its captions; the two must carry the same
// number.
constexpr int kDialog = 27110;
// In these ids the suffix C is the current year, P the comparative year and M the movement between
// them. An id must agree in g_rows, in the dialog table and in every Money or Poke call. The
// numbers do not follow the order of the rows, so never derive one id from another.
constexpr long kNbvC = 27116, kNbvP = 27131;
constexpr long kNonQualifyingC = 27117, kNonQualifyingP = 27142;
constexpr long kBuildingsC = 27151, kBuildingsP = 27152;
constexpr long kRevaluationC = 27136, kRevaluationP = 27137;
constexpr long kOtherC = 27138, kOtherP = 27139;
constexpr long kQualifyingC = 27133, kQualifyingP = 27134, kQualifyingM = 27135;
constexpr long kWdvC = 27129, kWdvP = 27128;
constexpr long kAdjustmentsC = 27132, kAdjustmentsP = 27127;
constexpr long kAdjustedC = 27126, kAdjustedP = 27125, kAdjustedM = 27124;
constexpr long kExcessC = 27123, kExcessP = 27122, kExcessM = 27121;
constexpr long kDeferredTax = 27118;
constexpr long kNote = 27153;
constexpr int kWidth = 15;

// Declared ahead because g_rows and g_form take the addresses of these two functions before their
// bodies appear.
long RecalculateAcceleratedCapitalAllowancesForm(long field, long word, int event);
long ReadAcceleratedCapitalAllowancesForm();

#define ACA_MONEY(id) \
    { FPT_MONEY, RecalculateAcceleratedCapitalAllowancesForm, nullptr, kWidth, 0, id }
// A figure the form works out (from the others, or the written-down values from the pools) is shown, not keyed.
#define ACA_WORKED_OUT(id) \
    { FPT_MONEY, nullptr, nullptr, kWidth, FP_FLAG_PROTECT, id }
// Each keyed row carries the recalculation callback, while worked-out rows are protected and have
// none. The two industrial buildings rows are declared as keyed, but
// FillAcceleratedCapitalAllowancesForm disables them each time the screen is filled.
fp_FIELDDEF g_rows[] = {
    ACA_MONEY(kNbvC),
    ACA_MONEY(kNbvP),
    ACA_MONEY(kNonQualifyingC),
    ACA_MONEY(kNonQualifyingP),
    ACA_MONEY(kBuildingsC),
    ACA_MONEY(kBuildingsP),
    ACA_MONEY(kRevaluationC),
    ACA_MONEY(kRevaluationP),
    ACA_MONEY(kOtherC),
    ACA_MONEY(kOtherP),
    ACA_WORKED_OUT(kQualifyingC),
    ACA_WORKED_OUT(kQualifyingP),
    ACA_WORKED_OUT(kQualifyingM),
    ACA_WORKED_OUT(kWdvC),
    ACA_WORKED_OUT(kWdvP),
    ACA_MONEY(kAdjustmentsC),
    ACA_MONEY(kAdjustmentsP),
    ACA_WORKED_OUT(kAdjustedC),
    ACA_WORKED_OUT(kAdjustedP),
    ACA_WORKED_OUT(kAdjustedM),
    ACA_WORKED_OUT(kExcessC),
    ACA_WORKED_OUT(kExcessP),
    ACA_WORKED_OUT(kExcessM),
    ACA_WORKED_OUT(kDeferredTax),
    {FPT_TEXT, nullptr, nullptr, 200, FP_FLAG_PROTECT, kNote},
};
#undef ACA_MONEY
#undef ACA_WORKED_OUT
// The row count comes from the array, so a new row needs no change here. The read function is
// attached to the form, which is why nothing in this file calls it directly.
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]),
                  ReadAcceleratedCapitalAllowancesForm, nullptr};
// Entries with id -1 are captions and the group box, which no code here addresses. The others use
// the field ids above.
const fp_DIALOG_REGISTRATION kDialogTable{{kDialog,
                                           "Accelerated Capital Allowances",
                                           {{-1, "Accelerated capital allowances", fp_CONTROL_KIND::Group},
                                            {-1, "Current year", fp_CONTROL_KIND::Static},
                                            {-1, "Comparative year", fp_CONTROL_KIND::Static},
                                            {-1, "Movement", fp_CONTROL_KIND::Static},
                                            {kNbvC, "&NBV of assets per Accounts"},
                                            {kNbvP, "NBV of assets per Accounts (comparative)"},
                                            {kNonQualifyingC, "&Less NBV of non-qualifying assets"},
                                            {kNonQualifyingP, "Less NBV of non-qualifying assets (comparative)"},
                                            {kBuildingsC, "WDV of industrial buildings"},
                                            {kBuildingsP, "WDV of industrial buildings (comparative)"},
                                            {kRevaluationC, "Less &revaluation adjustments"},
                                            {kRevaluationP, "Less revaluation adjustments (comparative)"},
                                            {kOtherC, "&Other adjustments"},
                                            {kOtherP, "Other adjustments (comparative)"},
                                            {kQualifyingC, "NBV of qualifying assets"},
                                            {kQualifyingP, "NBV of qualifying assets (comparative)"},
                                            {kQualifyingM, "NBV of qualifying assets (movement)"},
                                            {kWdvC, "WDV of qualifying assets"},
                                            {kWdvP, "WDV of qualifying assets (comparative)"},
                                            {kAdjustmentsC, "&Adjustments"},
                                            {kAdjustmentsP, "Adjustments (comparative)"},
                                            {kAdjustedC, "Adjusted WDV"},
                                            {kAdjustedP, "Adjusted WDV (comparative)"},
                                            {kAdjustedM, "Adjusted WDV (movement)"},
                                            {kExcessC, "Excess of NBV over WDV"},
                                            {kExcessP, "Excess of NBV over WDV (comparative)"},
                                            {kExcessM, "Excess of NBV over WDV (movement)"},
                                            {kDeferredTax, "Deferred tax"},
                                            {kNote, "Note: "}}}};

double Money(long id) { return fp_getmoney(&g_form, id); }
void Poke(long id, double v) { fp_pokemoney(&g_form, id, v); }

// The rate of the first CTAP's first tax-calculation line, as the calculation uses it, so that the screen, the
// stored block and the report agree.
double DeferredTaxRate() {
    // The result is a percentage, which the caller divides by 100. With no record the rate is
    // zero, so the deferred tax shows as zero while the other figures are still worked out.
    const CT600Struct* record = GetCT600StructForCTAP(6);
    return record != nullptr ? record->tax_calculation.main_lines.fy1_rate : 0.0;
}

// Ignores its arguments and works every derived figure out again from the fields on the form, so
// it gives the same result whichever field changed. Nothing is stored here; the block is written
// only by ReadAcceleratedCapitalAllowancesForm.
long RecalculateAcceleratedCapitalAllowancesForm(long, long, int) {
    // All three adjustments are subtracted, so a positive entry lowers the qualifying value and a
    // negative one raises it. For example, 1000 less 100, 50 and 50 gives 800.
    const double qc = Money(kNbvC) - Money(kNonQualifyingC) - Money(kRevaluationC) - Money(kOtherC);
    const double qp = Money(kNbvP) - Money(kNonQualifyingP) - Money(kRevaluationP) - Money(kOtherP);
    Poke(kQualifyingC, qc);
    Poke(kQualifyingP, qp);
    Poke(kQualifyingM, qc - qp);
    // The industrial buildings figure is added to the written-down value here and does not enter
    // the net book value sum above. For example, 500 less adjustments of 20 plus buildings of 70
    // gives 550.
    const double ac = Money(kWdvC) - Money(kAdjustmentsC) + Money(kBuildingsC);
    const double ap = Money(kWdvP) - Money(kAdjustmentsP) + Money(kBuildingsP);
    Poke(kAdjustedC, ac);
    Poke(kAdjustedP, ap);
    Poke(kAdjustedM, ac - ap);
    Poke(kExcessC, qc - ac);
    Poke(kExcessP, qp - ap);
    // This equals the current excess less the comparative excess. With qualifying values of 800
    // and 600 and adjusted values of 550 and 450, it is 200 less 100, or 100, matching excesses of
    // 250 and 150.
    const double movement = (qc - qp) - (ac - ap);
    Poke(kExcessM, movement);
    // The tax is on the movement, not on the closing excess: a movement of 100 at a rate of 25
    // gives 25. A fall in the excess gives a negative figure.
    Poke(kDeferredTax, movement * DeferredTaxRate() / 100);
    return 0;
}

// Runs the calculation first so that the block fetched next holds its results, then copies the
// block to the form. The derived figures shown at opening therefore come from the block, not from
// the recalculation callback.
void FillAcceleratedCapitalAllowancesForm() {
    (void)CalculateAcceleratedCapitalAllowances();  // without a first CTAP's record the form shows zeros
    // Working on a zeroed copy means a missing block still fills every money field, with zeros.
    AcceleratedCapitalAllowancesBlock b{};
    if (const AcceleratedCapitalAllowancesBlock* block = AcceleratedCapitalAllowancesOfPeriod()) b = *block;
    // The accounts figures can be keyed only when has_profits_record is non-zero. Both branches
    // set the state outright, so it does not depend on how the fields were left before.
    if (g_CTaxCurrency.has_profits_record == 0) {
        fp_disablefield(&g_form, kNbvC, 1, 0);
        fp_disablefield(&g_form, kNbvP, 1, 0);
    } else {
        fp_enablefield(&g_form, kNbvC, 1);
        fp_enablefield(&g_form, kNbvP, 1);
    }
    // Disabled whatever the currency record says, yet their values still count in the
    // recalculation and are read back on saving.
    fp_disablefield(&g_form, kBuildingsC, 1, 0);
    fp_disablefield(&g_form, kBuildingsP, 1, 0);
    fp_appearance(&g_form, kDeferredTax, 2, 2);
    // Paired by position with ids below, so the two lists must keep the same order.
    const double values[] = {b.nbv_per_accounts_c,
                             b.nbv_per_accounts_p,
                             b.nbv_non_qualifying_c,
                             b.nbv_non_qualifying_p,
                             b.wdv_industrial_buildings_c,
                             b.wdv_industrial_buildings_p,
                             b.revaluation_c,
                             b.revaluation_p,
                             b.other_adjustments_c,
                             b.other_adjustments_p,
                             b.nbv_qualifying_c,
                             b.nbv_qualifying_p,
                             b.nbv_qualifying_m,
                             b.wdv_qualifying_c,
                             b.wdv_qualifying_p,
                             b.wdv_adjustments_c,
                             b.wdv_adjustments_p,
                             b.adjusted_wdv_c,
                             b.adjusted_wdv_p,
                             b.adjusted_wdv_m,
                             b.excess_c,
                             b.excess_p,
                             b.excess_m,
                             b.deferred_tax};
    const long ids[] = {kNbvC,         kNbvP,         kNonQualifyingC, kNonQualifyingP, kBuildingsC,   kBuildingsP,
                        kRevaluationC, kRevaluationP, kOtherC,         kOtherP,         kQualifyingC,  kQualifyingP,
                        kQualifyingM,  kWdvC,         kWdvP,           kAdjustmentsC,   kAdjustmentsP, kAdjustedC,
                        kAdjustedP,    kAdjustedM,    kExcessC,        kExcessP,        kExcessM,      kDeferredTax};
    // Catches a value or id missing from one list, but not two entries swapped, which would put
    // figures in the wrong fields.
    static_assert(sizeof values / sizeof values[0] == sizeof ids / sizeof ids[0]);
    for (std::size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) Poke(ids[i], values[i]);
    ShowCurrencyNote(&g_form, kNote);
}

// Copies the form into the period's block and saves it. Returns 0 when done, or a field id when
// the store refuses the save. With no block for the period it returns 0 without saving.
long ReadAcceleratedCapitalAllowancesForm() {
    AcceleratedCapitalAllowancesBlock* block = AcceleratedCapitalAllowancesOfPeriod();
    if (block == nullptr) return 0;
    // A full copy taken before anything is overwritten, so that a refused save can be undone.
    const AcceleratedCapitalAllowancesBlock previous = *block;
    AcceleratedCapitalAllowancesBlock& b = *block;
    // Clears the block first, so a member that is not assigned below ends up at its default
    // instead of keeping its old value.
    b = AcceleratedCapitalAllowancesBlock{};
    b.nbv_per_accounts_c = Money(kNbvC);
    b.nbv_per_accounts_p = Money(kNbvP);
    b.nbv_non_qualifying_c = Money(kNonQualifyingC);
    b.nbv_non_qualifying_p = Money(kNonQualifyingP);
    b.wdv_industrial_buildings_c = Money(kBuildingsC);
    b.wdv_industrial_buildings_p = Money(kBuildingsP);
    b.revaluation_c = Money(kRevaluationC);
    b.revaluation_p = Money(kRevaluationP);
    b.other_adjustments_c = Money(kOtherC);
    b.other_adjustments_p = Money(kOtherP);
    // The derived figures are taken from the form as shown, not worked out again, so they rely on
    // the recalculation having followed the last change to a keyed field.
    b.nbv_qualifying_c = Money(kQualifyingC);
    b.nbv_qualifying_p = Money(kQualifyingP);
    b.nbv_qualifying_m = Money(kQualifyingM);
    b.wdv_qualifying_c = Money(kWdvC);
    b.wdv_qualifying_p = Money(kWdvP);
    b.wdv_adjustments_c = Money(kAdjustmentsC);
    b.wdv_adjustments_p = Money(kAdjustmentsP);
    b.adjusted_wdv_c = Money(kAdjustedC);
    b.adjusted_wdv_p = Money(kAdjustedP);
    b.adjusted_wdv_m = Money(kAdjustedM);
    b.excess_c = Money(kExcessC);
    b.excess_p = Money(kExcessP);
    b.excess_m = Money(kExcessM);
    b.deferred_tax = Money(kDeferredTax);
    // The save takes no argument, so the new figures must already be in the block. If it fails,
    // the earlier figures are put back and the block does not keep values that were never stored.
    if (SaveAcceleratedCapitalAllowances()) return 0;
    *block = previous;
    ReportDeferredTaxStoreRefused("Accelerated Capital Allowances");
    // This field is left open to input by the fill step in either state of the accounts fields,
    // whereas kNbvC may be disabled.
    return kNonQualifyingC;
}

}  // namespace

// Opens the form, fills it, runs it and closes it. The fill comes after the open because it sets
// values and states on the form's fields. Returns false both when the form cannot be opened and
// when the user does not confirm; the form is closed either way once opened.
bool EditAcceleratedCapitalAllowances() {
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    FillAcceleratedCapitalAllowancesForm();
    const bool confirmed = fp_proceasy(0, 0) != 0;
    fp_close();
    return confirmed;
}
