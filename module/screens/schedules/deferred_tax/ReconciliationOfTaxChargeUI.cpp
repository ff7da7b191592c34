// The "Reconciliation of Tax Charge" screen: the profit on ordinary activities at the rate of corporation tax,
// reconciled through the reconciling items with the current tax charge, compared with the tax charge in the accounts.
#include <cstdio>
#include <string>

#include "bustaxaccounts/AccountTotals.h"
#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"
#include "forms/forms.h"
#include "forms/oldforms.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/FunctionalCurrency.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreenHelpers.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreens.h"
#include "winctl/boxes.h"

namespace {

// Ids of the dialog's controls. An amount and its effect on the tax charge go in pairs, such as
// kExpenses and kExpensesEffect; g_rows, kDialogTable and Recalculate must agree on them.
constexpr int kDialog = 30011;
constexpr long kProfit = 30014;
constexpr long kRate = 30035;
constexpr long kProfitAtRate = 30021;
constexpr long kComputed = 30046;
constexpr long kExpenses = 30020, kExpensesEffect = 30036;
constexpr long kAllowances = 30024, kAllowancesEffect = 30037;
constexpr long kLosses = 30019, kLossesEffect = 30038;
constexpr long kRollover = 30018, kRolloverEffect = 30039;
constexpr long kOverseas = 30017, kOverseasEffect = 30040;
constexpr long kPrevious = 30016, kPreviousEffect = 30041;
constexpr long kDescription1 = 30029, kValue1 = 30031, kValue1Effect = 30042;
constexpr long kDescription2 = 30030, kValue2 = 30032, kValue2Effect = 30043;
constexpr long kTotal = 30045;
constexpr long kCurrentCharge = 30015;
constexpr long kAccountsTotal = 30034;
constexpr long kNote = 30047;

// Declared ahead because g_rows and g_form hold the handlers' addresses, while the handlers
// themselves work on g_form.
long RecalculateReconciliationForm(long field, long word, int event);
long OnComputedRateReconciliation(long field, long word, int event);
long ValidateAndSaveReconciliationForm();

constexpr int kMoneyWidth = 15;
// The profit and the tax charge in the accounts, the losses utilised, each effect and the totals are worked out
// (from the accounts, the computation and the figures keyed here): they are shown, not keyed.
constexpr unsigned kWorkedOut = FP_FLAG_PROTECT;
// The fields with RecalculateReconciliationForm as their handler feed the sums, so a change to one
// renews the effects and totals. The two descriptions have no handler, since no figure depends on
// them.
fp_FIELDDEF g_rows[] = {
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kProfit},
    {FPT_RATE, RecalculateReconciliationForm, nullptr, 10, 0, kRate},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kProfitAtRate},
    {FPT_BUTTON, OnComputedRateReconciliation, nullptr, 0, 0, kComputed},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kExpenses},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kExpensesEffect},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kAllowances},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kAllowancesEffect},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kLosses},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kLossesEffect},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kRollover},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kRolloverEffect},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kOverseas},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kOverseasEffect},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kPrevious},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kPreviousEffect},
    {FPT_TEXT, nullptr, nullptr, 29, 0, kDescription1},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kValue1},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kValue1Effect},
    {FPT_TEXT, nullptr, nullptr, 29, 0, kDescription2},
    {FPT_MONEY, RecalculateReconciliationForm, nullptr, kMoneyWidth, 0, kValue2},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kValue2Effect},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kTotal},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kCurrentCharge},
    {FPT_MONEY, nullptr, nullptr, kMoneyWidth, kWorkedOut, kAccountsTotal},
    {FPT_TEXT, nullptr, nullptr, 200, FP_FLAG_PROTECT, kNote},
};
// The row count is taken from the array, so a row added to g_rows is counted without a change
// here.
fp_FORMDEF g_form{kDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]),
                  ValidateAndSaveReconciliationForm, nullptr};
// Entries with id -1 are captions and frames that no code addresses; the others carry the ids that
// g_rows uses, and an id changed in one table has to change in the other.
const fp_DIALOG_REGISTRATION kDialogTable{
    {kDialog,
     "Reconciliation of Tax Charge",
     {{-1, "Reconciliation of tax charge", fp_CONTROL_KIND::Group},
      {-1, "Current year", fp_CONTROL_KIND::Static},
      {kProfit, "Profit on ordinary activities"},
      {kRate, "&Profit on ordinary activities multiplied by the rate of corporation tax in the UK"},
      {kProfitAtRate, "Profit on ordinary activities multiplied by the rate (effect)"},
      {kComputed, "&Computed"},
      {-1, "Effects of:", fp_CONTROL_KIND::Static},
      {kExpenses, "&Expenses not deductible for tax purposes"},
      {kExpensesEffect, "Expenses not deductible for tax purposes (effect)"},
      {kAllowances, "&Capital allowances for period in excess of depreciation"},
      {kAllowancesEffect, "Capital allowances for period in excess of depreciation (effect)"},
      {kLosses, "&Utilisation of tax losses"},
      {kLossesEffect, "Utilisation of tax losses (effect)"},
      {kRollover, "&Rollover relief on profit on disposal of property"},
      {kRolloverEffect, "Rollover relief on profit on disposal of property (effect)"},
      {kOverseas, "&Higher tax rates on overseas earnings"},
      {kOverseasEffect, "Higher tax rates on overseas earnings (effect)"},
      {kPrevious, "&Adjustments to tax charge in respect of previous years"},
      {kPreviousEffect, "Adjustments to tax charge in respect of previous years (effect)"},
      {kDescription1, "&Freeform Values"},
      {kValue1, "Freeform value 1"},
      {kValue1Effect, "Freeform value 1 (effect)"},
      {kDescription2, "Freeform description 2"},
      {kValue2, "Freeform value 2"},
      {kValue2Effect, "Freeform value 2 (effect)"},
      {kTotal, "Total of adjustments"},
      {kCurrentCharge, "Current tax charge for period"},
      {kAccountsTotal, "Accounts total"},
      {kNote, "Note: "}}}};

double Money(long id) { return fp_getmoney(&g_form, id); }
void Poke(long id, double v) { fp_pokemoney(&g_form, id, v); }

// Opens the capital allowances amount to keying only when has_profits_record is set, and shuts it
// otherwise. The fill and Recalculate both call it, so the state is right from the first display
// and after each recalculation.
void EnableAllowancesByPosting() {
    if (g_CTaxCurrency.has_profits_record != 0)
        fp_enablefield(&g_form, kAllowances, 1);
    else
        fp_disablefield(&g_form, kAllowances, 1, 0);
}

void Recalculate() {
    EnableAllowancesByPosting();
    const double rate = DeferredTaxRateField(&g_form, kRate);
    const double r = rate / 100;
    Poke(kProfitAtRate, Money(kProfit) / 100 * rate);
    // The order is shared with the effects array in ValidateAndSaveReconciliationForm. Both arrays
    // go to CurrentTaxChargeOf without any ids, so an item added or moved here must be added or
    // moved there too.
    const long pairs[8][2] = {{kExpenses, kExpensesEffect}, {kAllowances, kAllowancesEffect},
                              {kLosses, kLossesEffect},     {kRollover, kRolloverEffect},
                              {kOverseas, kOverseasEffect}, {kPrevious, kPreviousEffect},
                              {kValue1, kValue1Effect},     {kValue2, kValue2Effect}};
    double total = 0;
    double effects[8];
    for (int i = 0; i < 8; ++i) {
        Poke(pairs[i][1], r * Money(pairs[i][0]));
        // Read back from the field, so that the charge is worked from the amount the field holds,
        // as it is when the screen is saved.
        effects[i] = Money(pairs[i][1]);
        total += Money(pairs[i][0]);
    }
    Poke(kTotal, total);
    Poke(kCurrentCharge, CurrentTaxChargeOf(Money(kProfitAtRate), effects));
}

long RecalculateReconciliationForm(long, long, int) {
    Recalculate();
    return 0;
}

// Overwrites a keyed rate with the calculated one. The effects are then renewed here, because they
// still rest on the earlier rate.
long OnComputedRateReconciliation(long, long, int) {
    SetDeferredTaxRateField(&g_form, kRate, CalculateEffectiveTaxRate());
    Recalculate();
    return 0;
}

// Fills the open form from the period's block after the calculation has run. The effects and
// totals are shown as the block holds them, without a call to Recalculate.
void FillReconciliationForm() {
    (void)CalculateReconciliationOfTaxCharge();  // without a first CTAP's record the form shows zeros
    // Works on a copy that starts zeroed, so a missing block leaves the amounts at 0 and the
    // descriptions empty and needs no separate branch.
    TaxChargeReconciliationBlock b{};
    if (const TaxChargeReconciliationBlock* block = TaxChargeReconciliationOfPeriod()) b = *block;
    EnableAllowancesByPosting();
    Poke(kProfit, b.profit);
    SetDeferredTaxRateField(&g_form, kRate, b.rate);
    Poke(kProfitAtRate, b.profit_at_rate);
    Poke(kExpenses, b.expenses_not_deductible);
    Poke(kExpensesEffect, b.effect_expenses_not_deductible);
    Poke(kAllowances, b.capital_allowances_excess);
    Poke(kAllowancesEffect, b.effect_capital_allowances_excess);
    Poke(kLosses, b.losses_utilised);
    Poke(kLossesEffect, b.effect_losses_utilised);
    Poke(kRollover, b.rollover_relief);
    Poke(kRolloverEffect, b.effect_rollover_relief);
    Poke(kOverseas, b.overseas_higher_rates);
    Poke(kOverseasEffect, b.effect_overseas_higher_rates);
    Poke(kPrevious, b.previous_years);
    Poke(kPreviousEffect, b.effect_previous_years);
    // The descriptions are the person's own text: given as they are, never as a format.
    fp_pokestring(&g_form, kDescription1, b.freeform_description_1);
    fp_pokestring(&g_form, kDescription2, b.freeform_description_2);
    Poke(kValue1, b.freeform_value_1);
    Poke(kValue1Effect, b.effect_freeform_value_1);
    Poke(kValue2, b.freeform_value_2);
    Poke(kValue2Effect, b.effect_freeform_value_2);
    Poke(kTotal, b.total_adjustments);
    Poke(kCurrentCharge, b.current_tax_charge);
    Poke(kAccountsTotal, b.accounts_tax_charge);
    ShowCurrencyNote(&g_form, kNote);
}

void Warn(const std::string& text) { wp_messagebox("Warning", text.c_str()); }

// Runs when the person confirms: gathers the form into a new block, warns about figures that look
// out of line, then stores. Returning 0 accepts the form; a field id keeps the screen open.
// Without a block there is nothing to store into and the form is accepted.
long ValidateAndSaveReconciliationForm() {
    TaxChargeReconciliationBlock* block = TaxChargeReconciliationOfPeriod();
    if (block == nullptr) return 0;
    // Gathered apart from the live block, which stays untouched until the fields have been read
    // and the warnings shown.
    TaxChargeReconciliationBlock b{};
    b.profit = Money(kProfit);
    b.rate = DeferredTaxRateField(&g_form, kRate);
    b.profit_at_rate = Money(kProfitAtRate);
    b.expenses_not_deductible = Money(kExpenses);
    b.effect_expenses_not_deductible = Money(kExpensesEffect);
    b.capital_allowances_excess = Money(kAllowances);
    b.effect_capital_allowances_excess = Money(kAllowancesEffect);
    b.losses_utilised = Money(kLosses);
    b.effect_losses_utilised = Money(kLossesEffect);
    b.rollover_relief = Money(kRollover);
    b.effect_rollover_relief = Money(kRolloverEffect);
    b.overseas_higher_rates = Money(kOverseas);
    b.effect_overseas_higher_rates = Money(kOverseasEffect);
    b.previous_years = Money(kPrevious);
    b.effect_previous_years = Money(kPreviousEffect);
    strncpy2(b.freeform_description_1, fp_getstring(&g_form, kDescription1).c_str(),
             static_cast<int>(sizeof b.freeform_description_1));
    strncpy2(b.freeform_description_2, fp_getstring(&g_form, kDescription2).c_str(),
             static_cast<int>(sizeof b.freeform_description_2));
    b.freeform_value_1 = Money(kValue1);
    b.effect_freeform_value_1 = Money(kValue1Effect);
    b.freeform_value_2 = Money(kValue2);
    b.effect_freeform_value_2 = Money(kValue2Effect);
    b.total_adjustments = Money(kTotal);
    b.accounts_tax_charge = Money(kAccountsTotal);

    const double a = RoundToPounds(b.accounts_tax_charge);
    const double effects[8] = {b.effect_expenses_not_deductible, b.effect_capital_allowances_excess,
                               b.effect_losses_utilised,         b.effect_rollover_relief,
                               b.effect_overseas_higher_rates,   b.effect_previous_years,
                               b.effect_freeform_value_1,        b.effect_freeform_value_2};
    // Worked out again from the gathered figures instead of read from kCurrentCharge, so that the
    // charge stored is the one compared below.
    const double c = CurrentTaxChargeOf(b.profit_at_rate, effects);
    b.current_tax_charge = c;
    b.zero_rate = kqdoubcmp(b.rate, 0.0) == 0 ? 1 : 0;

    const double full = GetFY1FullCorporationTaxRate();
    const double entered = b.rate;
    // A difference from the accounts counts only when has_profits_record is 0; otherwise the two
    // charges may differ and no warning is given.
    const bool differs = kqdoubcmp(c, a) != 0 && g_CTaxCurrency.has_profits_record == 0;
    const bool above = kqdoubcmp(entered, full) > 0;
    char text[512];
    // The warnings only inform, and the save goes on after them. With accounts of 1000, a screen
    // charge of 1200, a full rate of 25 and 30 entered, both tests hold and the second branch puts
    // both in a single box; with 25 entered, the first branch shows the charges alone.
    if (differs && !above) {
        std::snprintf(text, sizeof text,
                      "^aTax charge per Revuzari Vovevadiriv: \u00a3%0.0f\nTax charge per this screen: \u00a3%0.0f", a,
                      c);
        Warn(text);
    } else if (differs) {
        std::snprintf(text, sizeof text,
                      "^aTax charge per Revuzari Vovevadiriv: \u00a3%0.0f\nTax charge per this screen: \u00a3%0.0f\n\n"
                      "The current full corporation tax rate is: %.0f%%\nYou have entered: %.0f%%",
                      a, c, full, entered);
        Warn(text);
    } else if (above) {
        std::snprintf(text, sizeof text, "^aThe current full corporation tax rate is: %.0f%%\nYou have entered: %.0f%%",
                      full, entered);
        Warn(text);
    }

    // SaveReconciliationOfTaxCharge takes no arguments, so the new figures have to be in the
    // period's block before the call. The copy made here puts the block back if the store is
    // refused, so that a later Cancel does not leave unsaved figures in memory.
    const TaxChargeReconciliationBlock previous = *block;
    *block = b;
    if (SaveReconciliationOfTaxCharge()) return 0;
    *block = previous;
    ReportDeferredTaxStoreRefused("Reconciliation of Tax Charge");
    return kExpenses;
}

}  // namespace

// An open that fails returns before anything is filled, and there is no form to close. The form
// must be open while it is filled and run, and fp_close is reached whether the person confirms or
// cancels.
bool EditReconciliationOfTaxCharge() {
    if (fp_openVV(1, 0, &g_form) != 0) return false;
    FillReconciliationForm();
    const bool confirmed = fp_proceasy(0, 0) != 0;
    fp_close();
    return confirmed;
}
