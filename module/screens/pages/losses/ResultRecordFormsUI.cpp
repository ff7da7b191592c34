#include "screens/pages/losses/ResultRecordFormsUI.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "bustax/btshfunctions.h"
#include "computation/ComputationSteps.h"
#include "computation/pages/losses/ResultRecordForms.h"
#include "forms/format.h"
#include "forms/oldforms.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

// ---- Chargeable gains totals -----------------------------------------------------------------------------------

long OnGainsTotalsOnly(long field, long word, int event);
long OnGainsBroughtForward(long field, long word, int event);
long OnGainsBeforeStated(long field, long word, int event);
long GainsFormExit();

fp_FIELDDEF g_gainsRows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_NO_NEGATIVES, kGainsForPeriod},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_NO_NEGATIVES, kGainsLossForPeriod},
    {FPT_MONEY, OnGainsBroughtForward, nullptr, 14, FP_FLAG_NO_NEGATIVES, kGainsBroughtForward},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kGainsCarriedForward},
    {FPT_TICK, OnGainsTotalsOnly, nullptr, 1, 0, kGainsTotalsOnly},
    {FPT_TICK, OnGainsBeforeStated, nullptr, 1, 0, kGainsBeforeStated},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_NO_NEGATIVES, kGainsBeforeFirstApril2020},
};
fp_FORMDEF g_gainsForm{kGainsTotalsDialog, g_gainsRows, static_cast<int>(sizeof g_gainsRows / sizeof g_gainsRows[0]),
                       GainsFormExit, nullptr};
const fp_DIALOG_REGISTRATION kGainsDialog{
    {kGainsTotalsDialog,
     "Chargeable Gains Totals",
     {{1062, "Chargeable gains totals", fp_CONTROL_KIND::Group},
      {kGainsTotalsOnly, "Record totals only"},
      {kGainsForPeriod, "Gain for period"},
      {kGainsLossForPeriod, "Loss for Period"},
      {kGainsBroughtForward, "Brought forward"},
      {kGainsCarriedForward, "Carried forward"},
      {kGainsBeforeStated, "Period across 1 April 2020: gains before that date stated"},
      {kGainsBeforeFirstApril2020, "Gains accruing before 1 April 2020 less losses accruing then"},
      {1, "OK"},
      {2, "Cancel"}}}};

constexpr long kGainsAmounts[] = {kGainsForPeriod, kGainsLossForPeriod, kGainsBroughtForward, kGainsCarriedForward};

// The figures the CTAP takes without recorded totals (the capital-assets module's), shown while the tick is clear.
CapitalGainsFigures g_gainsWithoutTotals;

// Ticked: the amounts open but the worked-out carried forward; cleared: the amounts show what the computation takes
// without totals (the capital-assets module's figures, or none), closed.
void ShowGainsTotalsOnly(bool ticked) {
    const CapitalGainsFigures& g = g_gainsWithoutTotals;
    const double shown[] = {g.gain, g.loss, g.broughtForward, g.carriedForward};
    for (std::size_t i = 0; i < std::size(kGainsAmounts); ++i) {
        const long id = kGainsAmounts[i];
        if (!ticked) {
            fp_pokemoney(&g_gainsForm, id, shown[i]);
            fp_disablefield(&g_gainsForm, id, 1, 0);
        } else if (id == kGainsCarriedForward) {
            fp_disablefield(&g_gainsForm, id, 1, 0);
        } else {
            fp_enablefield(&g_gainsForm, id, 1);
        }
    }
}

long OnGainsTotalsOnly(long field, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    ShowGainsTotalsOnly(fp_getcheckbox(&g_gainsForm, field) != 0);
    return 0;
}

long OnGainsBroughtForward(long, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    fp_pokemoney(&g_gainsForm, kGainsCarriedForward,
                 GainsTotalsCarriedForward(fp_getmoney(&g_gainsForm, kGainsForPeriod),
                                           fp_getmoney(&g_gainsForm, kGainsLossForPeriod),
                                           fp_getmoney(&g_gainsForm, kGainsBroughtForward)));
    return 0;
}

// Whether the CTAP the form is open for runs across 1 April 2020: only then are its earlier gains stated.
bool g_gainsAcross = false;

// The gains before 1 April 2020 open while stated, of a CTAP across that date only.
void ShowGainsBeforeStated() {
    if (!g_gainsAcross) {
        fp_disablefield(&g_gainsForm, kGainsBeforeStated, 1, 0);
        fp_disablefield(&g_gainsForm, kGainsBeforeFirstApril2020, 1, 0);
    } else if (fp_getcheckbox(&g_gainsForm, kGainsBeforeStated) != 0) {
        fp_enablefield(&g_gainsForm, kGainsBeforeStated, 1);
        fp_enablefield(&g_gainsForm, kGainsBeforeFirstApril2020, 1);
    } else {
        fp_enablefield(&g_gainsForm, kGainsBeforeStated, 1);
        fp_disablefield(&g_gainsForm, kGainsBeforeFirstApril2020, 1, 0);
    }
}

long OnGainsBeforeStated(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    ShowGainsBeforeStated();
    return 0;
}

// The gains before 1 April 2020 are a part of the CTAP's gains less its losses of the period: more is refused,
// naming the most.
long GainsFormExit() {
    if (!g_gainsAcross || fp_getcheckbox(&g_gainsForm, kGainsBeforeStated) == 0) return 0;
    const bool totals = fp_getcheckbox(&g_gainsForm, kGainsTotalsOnly) != 0;
    const double gains = totals ? fp_getmoney(&g_gainsForm, kGainsForPeriod) - fp_getmoney(&g_gainsForm, kGainsLossForPeriod)
                                : g_gainsWithoutTotals.gain - g_gainsWithoutTotals.loss;
    const double most = kqdoubcmp(gains, 0.0) > 0 ? gains : 0.0;
    if (kqdoubcmp(fp_getmoney(&g_gainsForm, kGainsBeforeFirstApril2020), most) <= 0) return 0;
    char text[256];
    std::snprintf(text, sizeof text,
                  "^eThe gains accruing before 1 April 2020 are a part of the period's gains less its losses: at most "
                  "\u00a3%.2lf.",
                  most);
    wp_messagebox("Chargeable Gains Totals", text);
    return kGainsBeforeFirstApril2020;
}

// ---- Advance corporation tax -----------------------------------------------------------------------------------

long OnACTCarriedBack(long field, long word, int event);
long OnACTPaidForYear(long field, long word, int event);
long OnACTWrittenOff(long field, long word, int event);
long ACTFormExit();

fp_FIELDDEF g_actRows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_NO_NEGATIVES, kACTBroughtForward},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_NO_NEGATIVES, kACTBroughtBack},
    {FPT_MONEY, OnACTPaidForYear, nullptr, 14, FP_FLAG_NO_NEGATIVES, kACTPaidForYear},
    {FPT_MONEY, OnACTCarriedBack, nullptr, 14, FP_FLAG_NO_NEGATIVES, kACTCarriedBack},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kACTCarriedForward},  // worked out, as the computation does
    {FPT_MONEY, OnACTWrittenOff, nullptr, 14, FP_FLAG_NO_NEGATIVES, kACTWrittenOff},
};
fp_FORMDEF g_actForm{kACTDialog, g_actRows, static_cast<int>(sizeof g_actRows / sizeof g_actRows[0]), ACTFormExit,
                     nullptr};
const fp_DIALOG_REGISTRATION kACTDialogTable{{kACTDialog,
                                              "Advance Corporation Tax",
                                              {{kACTBroughtForward, "Brought Forward"},
                                               {kACTBroughtBack, "Brought Back"},
                                               {kACTPaidForYear, "Paid for year"},
                                               {kACTCarriedBack, "Carried Back"},
                                               {kACTCarriedForward, "Carried Forward"},
                                               {kACTWrittenOff, "Written off"},
                                               {1, "OK"},
                                               {2, "Cancel"}}}};

struct ACTFormState {
    std::int32_t code = 6;
    double total_surplus = 0.0;  // carried back + carried forward
} g_act;

void ACTWarning(const char* format, double amount) {
    char text[128];
    std::snprintf(text, sizeof text, format, amount);
    wp_messagebox("Warning", text);
}

long OnACTCarriedBack(long field, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    const double back = fp_getmoney(&g_actForm, field);
    if (kqdoubcmp(back, g_act.total_surplus) > 0) {
        ACTWarning("Carry back cannot exceed total surplus ACT of \u00a3%.2lf", g_act.total_surplus);
        return field;
    }
    fp_pokemoney(&g_actForm, kACTCarriedForward, g_act.total_surplus - back);
    return 0;
}

long OnACTPaidForYear(long, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    ctap_datastruct* result = GetCTAPDataForCTAP(g_act.code);
    if (result == nullptr) return 0;
    const double back = fp_getmoney(&g_actForm, kACTCarriedBack);
    const double forward =
        WorkOutACTCarriedForward(result, fp_getmoney(&g_actForm, kACTBroughtForward),
                                 fp_getmoney(&g_actForm, kACTBroughtBack), fp_getmoney(&g_actForm, kACTPaidForYear), back);
    if (kqdoubcmp(forward, 0.0) < 0) {
        ACTWarning("ACT carry back cannot exceed \u00a3%.2lf", back + forward);
        fp_pokemoney(&g_actForm, kACTCarriedForward, 0.0);
        g_act.total_surplus = back;
        return kACTCarriedBack;
    }
    fp_pokemoney(&g_actForm, kACTCarriedForward, forward);
    g_act.total_surplus = back + forward;
    return 0;
}

// Only ACT the company has can be written off: what is brought forward, brought back and paid for the year. A
// write-off above it is refused, naming the ACT available, and the field keeps the focus.
long OnACTWrittenOff(long, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    const double writtenOff = fp_getmoney(&g_actForm, kACTWrittenOff);
    const double available = fp_getmoney(&g_actForm, kACTBroughtForward) + fp_getmoney(&g_actForm, kACTBroughtBack) +
                             fp_getmoney(&g_actForm, kACTPaidForYear);
    if (kqdoubcmp(writtenOff, available) <= 0) return 0;
    const std::string text = "ACT written off of " + fp::FormatMoney(writtenOff, 2, true) +
                             " is more than the ACT of " + fp::FormatMoney(available, 2, true) +
                             " available (brought forward, brought back and paid for the year): the most that may "
                             "be written off is " +
                             fp::FormatMoney(available, 2, true) + ".";
    wp_messagebox("Advance Corporation Tax", text.c_str());
    return kACTWrittenOff;
}

long ACTFormExit() { return OnACTWrittenOff(kACTWrittenOff, 0, FP_EXIT_FORM); }

// ---- Shadow ACT ------------------------------------------------------------------------------------------------

long OnShadowAmount(long field, long word, int event);

// The carried forward is worked out (what is available, less the set-off and the carried back), never keyed.
fp_FIELDDEF g_shadowRows[] = {
    {FPT_MONEY, OnShadowAmount, nullptr, 14, FP_FLAG_NO_NEGATIVES, kShadowACTBroughtForward},
    {FPT_MONEY, OnShadowAmount, nullptr, 14, FP_FLAG_NO_NEGATIVES, kShadowACTBroughtBack},
    {FPT_MONEY, OnShadowAmount, nullptr, 14, FP_FLAG_NO_NEGATIVES, kShadowACTPaidForYear},
    {FPT_MONEY, OnShadowAmount, nullptr, 14, FP_FLAG_NO_NEGATIVES, kShadowACTCarriedBack},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kShadowACTCarriedForward},
};
fp_FORMDEF g_shadowForm{kShadowACTDialog, g_shadowRows,
                        static_cast<int>(sizeof g_shadowRows / sizeof g_shadowRows[0]), nullptr, nullptr};
const fp_DIALOG_REGISTRATION kShadowDialog{{kShadowACTDialog,
                                            "Shadow ACT",
                                            {{kShadowACTBroughtForward, "Brought Forward"},
                                             {kShadowACTBroughtBack, "Brought Back"},
                                             {kShadowACTPaidForYear, "Treated as paid for year"},
                                             {kShadowACTCarriedBack, "Carried Back"},
                                             {kShadowACTCarriedForward, "Carried Forward"},
                                             {1, "OK"},
                                             {2, "Cancel"}}}};

struct ShadowFormState {
    std::int32_t code = 6;
} g_shadow;

// What the keyed shadow ACT leaves to carry back and forward: what is available less what the CTAP sets off.
double ShadowSurplus() {
    return ShadowACTSurplus(GetCTAPDataForCTAP(g_shadow.code), fp_getmoney(&g_shadowForm, kShadowACTBroughtForward),
                            fp_getmoney(&g_shadowForm, kShadowACTBroughtBack),
                            fp_getmoney(&g_shadowForm, kShadowACTPaidForYear));
}

// The carried forward shows what is left; a carried back above the surplus is refused, naming the field, when it
// is left and with OK.
long OnShadowAmount(long field, long, int event) {
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    const double surplus = ShadowSurplus();
    const double back = fp_getmoney(&g_shadowForm, kShadowACTCarriedBack);
    const bool checked = field == kShadowACTCarriedBack || event == FP_EXIT_FORM;
    if (checked && kqdoubcmp(back, surplus) > 0) {
        ACTWarning("Carried Back: shadow ACT carried back cannot exceed the surplus shadow ACT of \u00a3%.2lf",
                   surplus);
        return field == kShadowACTCarriedBack ? field : kShadowACTCarriedBack;
    }
    fp_pokemoney(&g_shadowForm, kShadowACTCarriedForward,
                 kqdoubcmp(back, surplus) > 0 ? 0.0 : BTSHFunctions::round2(surplus - back));
    fp_dispfield(&g_shadowForm, kShadowACTCarriedForward);
    return 0;
}

// Runs the open form; on OK stores through `apply`, saying so when the store failed; on Cancel (or a failed store)
// puts the result record back as it was when the form opened. Closes the form. True when confirmed and stored.
template <typename Apply>
bool RunAndStore(std::int32_t code, const ctap_datastruct& opened, const char* title, Apply apply) {
    bool confirmed = fp_proceasy(0, 0) != 0;
    if (confirmed && !StoreResultRecordFigures(code, apply)) {
        wp_messagebox(title, "^eThe figures could not be saved.");
        confirmed = false;
    }
    if (!confirmed)
        if (ctap_datastruct* result = GetCTAPDataForCTAP(code)) *result = opened;
    fp_close();
    return confirmed;
}

}  // namespace

bool ShadowACTCarriedBackDisabled(long ctapStart, long ctapEnd) {
    const long s = CDatesDEvu::ShadowACTStartDate;
    return ctapStart == s || (ctapStart < s && ctapEnd >= s);
}

bool ACTPaidForYearDisabled(long ctapStart) { return CDatesDEvu::ACTCutOffDate < ctapStart; }

bool EditChargeableGainsTotals(std::int32_t code) {
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return false;
    const ctap_datastruct opened = *result;
    if (fp_openVV(1, 0, &g_gainsForm) != 0) return false;
    g_gainsWithoutTotals = CapitalGainsWithoutTotals(*result);
    fp_pokemoney(&g_gainsForm, kGainsForPeriod, result->gains_for_period);
    fp_pokemoney(&g_gainsForm, kGainsLossForPeriod, result->capital_loss_for_period);
    fp_pokemoney(&g_gainsForm, kGainsBroughtForward, result->capital_losses_bf);
    fp_pokemoney(&g_gainsForm, kGainsCarriedForward, result->capital_losses_cf);
    // The tick as it was kept. Figures the computation took from the capital-assets module are no recorded totals;
    // a CTAP kept before the tick was, with figures of its own above 0, shows it ticked.
    bool ticked = result->gains_totals_only != 0;
    if (result->capital_gains_collected == 0)
        for (double v : {result->gains_for_period, result->capital_loss_for_period, result->capital_losses_bf,
                         result->capital_losses_cf})
            if (kqdoubcmp(v, 0.0) > 0) ticked = true;
    fp_setcheckbox(&g_gainsForm, kGainsTotalsOnly, ticked ? 1 : 0);
    ShowGainsTotalsOnly(ticked);
    g_gainsAcross = CapitalLossRestrictionReachOf(*result) == CapitalLossRestrictionReach::FromFirstApril2020;
    fp_setcheckbox(&g_gainsForm, kGainsBeforeStated, g_gainsAcross && result->gains_before_april_2020_stated != 0);
    fp_pokemoney(&g_gainsForm, kGainsBeforeFirstApril2020, g_gainsAcross ? result->gains_before_april_2020 : 0.0);
    ShowGainsBeforeStated();
    return RunAndStore(code, opened, "Chargeable Gains Totals", [](ctap_datastruct& r) {
        // Stated, of a CTAP across 1 April 2020, whichever gains it takes; nothing for any other CTAP.
        const bool stated = g_gainsAcross && fp_getcheckbox(&g_gainsForm, kGainsBeforeStated) != 0;
        r.gains_before_april_2020_stated = stated ? 1 : 0;
        r.gains_before_april_2020 = stated ? fp_getmoney(&g_gainsForm, kGainsBeforeFirstApril2020) : 0.0;
        if (fp_getcheckbox(&g_gainsForm, kGainsTotalsOnly) == 0) {
            // No totals recorded: the computation takes the capital-assets module's figures afresh, with the
            // losses brought forward the CTAP carries in.
            r.capital_losses_bf = CapitalLossesCarriedIn(r);
            r.gains_for_period = 0;
            r.capital_loss_for_period = 0;
            r.capital_losses_cf = 0;
            r.gains_totals_only = 0;
            r.capital_gains_collected = 0;
            return;
        }
        r.gains_for_period = fp_getmoney(&g_gainsForm, kGainsForPeriod);
        r.capital_loss_for_period = fp_getmoney(&g_gainsForm, kGainsLossForPeriod);
        r.capital_losses_bf = fp_getmoney(&g_gainsForm, kGainsBroughtForward);
        r.capital_losses_cf = fp_getmoney(&g_gainsForm, kGainsCarriedForward);
        r.gains_totals_only = 1;
        // Keyed totals stand in the computation in place of the figures the capital assets give.
        r.capital_gains_collected = 0;
    });
}

bool EditAdvanceCorporationTax(std::int32_t code) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return false;
    const ctap_datastruct opened = *result;
    g_act.code = code;
    if (fp_openVV(1, 0, &g_actForm) != 0) return false;
    // A later CTAP of the period takes what the one before carried forward: its brought forward is shown, not keyed.
    if (result->previous != nullptr)
        fp_disablefield(&g_actForm, kACTBroughtForward, 1, 0);
    else
        fp_enablefield(&g_actForm, kACTBroughtForward, 1);
    fp_pokemoney(&g_actForm, kACTBroughtForward,
                 result->previous != nullptr ? result->previous->act_cf : result->act_bf);
    fp_pokemoney(&g_actForm, kACTBroughtBack, result->act_brought_back);
    fp_pokemoney(&g_actForm, kACTCarriedForward, result->act_cf);
    fp_pokemoney(&g_actForm, kACTCarriedBack, result->act_carried_back);
    fp_pokemoney(&g_actForm, kACTPaidForYear, result->act_paid);
    fp_pokemoney(&g_actForm, kACTWrittenOff, result->act_written_off);
    g_act.total_surplus = result->act_carried_back + result->act_cf;
    if (ACTPaidForYearDisabled(GetCTAPStartDate(code)))
        fp_disablefield(&g_actForm, kACTPaidForYear, 1, 0);
    else
        fp_enablefield(&g_actForm, kACTPaidForYear, 1);
    // The worked-out carried forward that "Paid for year" leaves in the result record is undone with a Cancel.
    return RunAndStore(code, opened, "Advance Corporation Tax", [](ctap_datastruct& r) {
        if (r.previous == nullptr) r.act_bf = fp_getmoney(&g_actForm, kACTBroughtForward);
        r.act_brought_back = fp_getmoney(&g_actForm, kACTBroughtBack);
        r.act_cf = fp_getmoney(&g_actForm, kACTCarriedForward);
        r.act_carried_back = fp_getmoney(&g_actForm, kACTCarriedBack);
        r.act_paid = fp_getmoney(&g_actForm, kACTPaidForYear);
        r.act_written_off = fp_getmoney(&g_actForm, kACTWrittenOff);
    });
}

bool EditShadowACT(std::int32_t code) {
    g_CurrentCTAPCode = code;
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return false;
    const ctap_datastruct opened = *result;
    if (fp_openVV(1, 0, &g_shadowForm) != 0) return false;
    g_shadow.code = code;
    // A later CTAP of the period takes what the one before carried forward: its brought forward is shown, not keyed.
    if (result->previous != nullptr) fp_disablefield(&g_shadowForm, kShadowACTBroughtForward, 1, 0);
    fp_pokemoney(&g_shadowForm, kShadowACTBroughtForward,
                 result->previous != nullptr ? result->previous->shadow_act_cf : result->shadow_act_bf);
    fp_pokemoney(&g_shadowForm, kShadowACTBroughtBack, result->shadow_act_brought_back);
    fp_pokemoney(&g_shadowForm, kShadowACTCarriedForward, result->shadow_act_cf);
    fp_pokemoney(&g_shadowForm, kShadowACTPaidForYear, result->shadow_act_paid);
    const bool closed = ShadowACTCarriedBackDisabled(GetCTAPStartDate(code), GetCTAPEndDate(code));
    if (closed)
        fp_disablefield(&g_shadowForm, kShadowACTCarriedBack, 1, 0);
    else
        fp_pokemoney(&g_shadowForm, kShadowACTCarriedBack, result->shadow_act_carried_back);
    return RunAndStore(code, opened, "Shadow ACT", [closed](ctap_datastruct& r) {
        if (r.previous == nullptr) r.shadow_act_bf = fp_getmoney(&g_shadowForm, kShadowACTBroughtForward);
        r.shadow_act_brought_back = fp_getmoney(&g_shadowForm, kShadowACTBroughtBack);
        r.shadow_act_cf = fp_getmoney(&g_shadowForm, kShadowACTCarriedForward);
        if (!closed) r.shadow_act_carried_back = fp_getmoney(&g_shadowForm, kShadowACTCarriedBack);
        r.shadow_act_paid = fp_getmoney(&g_shadowForm, kShadowACTPaidForYear);
    });
}
