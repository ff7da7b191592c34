/*
 * Runs the Schedule D case III form over one CTAP's record and keeps the deficit carried forward
 * in step with the keyed figures. EditScheduleDIII fills the form, and FieldCheck then passes each
 * field exit to Check, which may warn, reset a figure, hold the cursor or adjust the carried
 * forward amount. The adjustments are differences from g_entered, so that snapshot has to be
 * renewed after each accepted exit. Form, snapshot and CTAP code are file-level state, so one
 * screen can be in use at a time.
 */
#include "screens/pages/losses/ScheduleDIIIUI.h"

#include <cstdio>

#include "bustaxaccounts/PostingsHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "forms/oldforms.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kWarning = "Warning";

// Declared ahead of the table because the rows below store its address.
long FieldCheck(long field, long word, int event);

fp_FIELDDEF g_rows[] = {
    {FPT_MONEY, FieldCheck, nullptr, 14, 0, kSDIIIBroughtForward},  // FieldCheck says why a negative is refused
    {FPT_MONEY, FieldCheck, nullptr, 14, FP_FLAG_NO_NEGATIVES, kSDIIIBroughtBack},
    {FPT_MONEY, FieldCheck, nullptr, 14, FP_FLAG_PROTECT, kSDIIICarriedForward},
    {FPT_MONEY, FieldCheck, nullptr, 14, FP_FLAG_NO_NEGATIVES, kSDIIICarriedBack},
    {FPT_MONEY, FieldCheck, nullptr, 14, FP_FLAG_NO_NEGATIVES, kSDIIISetAgainstInterest},
    {FPT_MONEY, FieldCheck, nullptr, 14, FP_FLAG_NO_NEGATIVES, kSDIIIGroupRelief},
};
fp_FORMDEF g_form{kScheduleDIIIDialog, g_rows, static_cast<int>(sizeof g_rows / sizeof g_rows[0]), nullptr, nullptr};

const fp_DIALOG_REGISTRATION kDialog{{kScheduleDIIIDialog,
                                      "Schedule D case III",
                                      {{kSDIIIBroughtForward, "Brought Forward"},
                                       {kSDIIIBroughtBack, "Brought Back"},
                                       {kSDIIICarriedForward, "Carried Forward"},
                                       {kSDIIICarriedBack, "Carried Back"},
                                       {kSDIIISetAgainstInterest, "Sch DI loss set against interest"},
                                       {kSDIIIGroupRelief, "Group Relief"}}}};

// The CTAP on screen and the four keyed figures as they were when the person entered the field now being left.
std::int32_t g_code = 6;
// The baseline for the carried forward adjustments. If brought forward was 1,000 and is now 1,500,
// only the 500 is added; without the baseline the full 1,500 would be added again at each exit.
struct Entered {
    double brought_forward = 0, brought_back = 0, carried_back = 0, group_relief = 0;
} g_entered;

double Get(long id) { return fp_getmoney(&g_form, id); }
void Put(long id, double value) { fp_pokemoney(&g_form, id, value); }
double Floor(double v) { return v < 0 ? 0.0 : v; }
bool Negative(double v) { return kqdoubcmp(v, 0.0) < 0; }

void Warn(const char* text) { wp_messagebox(kWarning, (std::string("^w") + text).c_str()); }

void RememberEntered() {
    g_entered = {Get(kSDIIIBroughtForward), Get(kSDIIIBroughtBack), Get(kSDIIICarriedBack), Get(kSDIIIGroupRelief)};
}

// A negative figure is refused with its message and set to 0. True when it was refused.
bool RefuseNegative(long id, const char* message) {
    // The warning comes before the reset, so the person still sees the refused figure behind the
    // message.
    if (!Negative(Get(id))) return false;
    Warn(message);
    Put(id, 0.0);
    return true;
}

// The check run when a field is left (field 0: the check the fill runs). 0, or the field that keeps the cursor.
long Check(long field) {
    // The limits below come from the income and trading losses records, so both are read again at
    // each check.
    ReadIncome(g_code);
    ReadTradingLosses(g_code);
    const CT600Struct* r = GetCT600StructForCTAP(g_code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_code);
    if (r == nullptr || result == nullptr) return 0;
    const double periodResult = result->loan_relationships;
    // A negative loan relationships result is a deficit, which is why the limit on group relief is
    // the result with its sign turned.
    const bool deficit = Negative(periodResult);

    // 1. Group relief only against a deficit, and never beyond it.
    const double groupRelief = Get(kSDIIIGroupRelief);
    // With a result of -5,000, relief of 6,000 is refused and set to 0. Relief raised from 1,000
    // to 1,500 is accepted and lowers the carried forward amount by 500. The first two tests run
    // whichever field was left, the adjustment only on leaving group relief itself.
    if (!deficit && kqdoubcmp(groupRelief, 0.0) > 0) {
        Warn("You can not have group relief when there is no loss");
        Put(kSDIIIGroupRelief, 0.0);
    } else if (deficit && kqdoubcmp(groupRelief, -periodResult) > 0) {
        Warn("Group Relief can not exceed Schedule D case III losses");
        Put(kSDIIIGroupRelief, 0.0);
    } else if (field == kSDIIIGroupRelief) {
        Put(kSDIIICarriedForward, Get(kSDIIICarriedForward) - (groupRelief - g_entered.group_relief));
    }

    // 2. Negative surrenders and carry-backs.
    if (field == kSDIIIGroupRelief || field == kSDIIIBroughtForward || field == kSDIIISetAgainstInterest)
        RefuseNegative(kSDIIIGroupRelief, "You cannot enter a negative number for group relief");
    if (field == kSDIIISetAgainstInterest)
        RefuseNegative(kSDIIICarriedBack, "You cannot enter a negative number to carry back");

    // 3. The trading loss set against interest within the losses available and the interest profits.
    if (field == kSDIIISetAgainstInterest) {
        // Losses brought forward less those already used, never below zero: 10,000 brought
        // forward, 3,000 in the income section and 2,000 claimed leave 5,000. The keyed amount
        // must fit within this and within the interest profits, so the smaller of the two decides.
        const double losses =
            Floor(result->trading_losses_bf - r->income.a.TradingLossesBroughtForward - result->losses_claimed_b);
        const double interest = Floor(r->income.a.LoanRelationshipProfits);
        const double amount = Get(kSDIIISetAgainstInterest);
        if (kqdoubcmp(amount, losses) > 0 || kqdoubcmp(amount, interest) > 0) {
            char text[160];
            std::snprintf(text, sizeof text, "Amount cannot exceed \u00a3%.2f and \u00a3%.2f", losses, interest);
            Warn(text);
            // Returning the field keeps the cursor there and skips step 4. FieldCheck then leaves
            // the snapshot alone, so the next attempt is still measured from the last accepted
            // figures.
            return kSDIIISetAgainstInterest;
        }
    }

    // 4. With postings the deficit carried forward follows what is keyed.
    if (CPostingsHelper::FindPostings(&g_CTaxCurrency)) {
        // Deficits brought in raise the carried forward amount and a carry-back lowers it. The
        // refusal runs first so that the difference uses the corrected figure: -200 keyed over
        // 1,000 becomes 0, and carried forward falls by 1,000.
        if (field == kSDIIIBroughtForward) {
            RefuseNegative(field, "You cannot enter a negative number to bring forward");
            Put(kSDIIICarriedForward, Get(kSDIIICarriedForward) + (Get(field) - g_entered.brought_forward));
        } else if (field == kSDIIIBroughtBack) {
            RefuseNegative(field, "You cannot enter a negative number to bring back");
            Put(kSDIIICarriedForward, Get(kSDIIICarriedForward) + (Get(field) - g_entered.brought_back));
        } else if (field == kSDIIICarriedBack) {
            RefuseNegative(field, "You cannot enter a negative number to carry back");
            Put(kSDIIICarriedForward, Get(kSDIIICarriedForward) - (Get(field) - g_entered.carried_back));
        }
        // On filling, and after the amount set against interest is accepted, the carried forward
        // figure is calculated afresh and replaces what is shown, instead of being moved by a
        // difference. The period output is required by the call and not used here.
        if (field == kSDIIISetAgainstInterest || field == 0) {
            double period = 0.0;
            Put(kSDIIICarriedForward, CalculateNonTradeDeficitCarriedForward(g_code, &period));
        }
    }
    return 0;
}

long FieldCheck(long field, long, int event) {
    // Other field events pass straight through; the checks run when a field or the whole form is
    // being left.
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    const long stay = Check(field);
    if (stay == 0) RememberEntered();
    return stay;
}

}  // namespace

bool EditScheduleDIII(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    g_code = code;
    ReadIncome(code);
    ReadDeductionsAndReliefs(code);
    ReadScheduleDIII(code);
    // A reference into the live record, so the reads above must come first for the form to show
    // the stored figures.
    const CT600ScheduleDIIIRecord& d = r->schedule_d_case_3.record;

    if (fp_openVV(1, 0, &g_form) != 0) return false;
    Put(kSDIIIBroughtForward, d.bf_total);
    Put(kSDIIIBroughtBack, d.brought_back);
    Put(kSDIIICarriedForward, d.cf_total);
    Put(kSDIIICarriedBack, d.carried_back);
    Put(kSDIIISetAgainstInterest, d.set_against_interest);
    Put(kSDIIIGroupRelief, d.surrendered_group_relief);
    if (code != 6) fp_disablefield(&g_form, kSDIIIBroughtForward, 1, 0);  // only the first CTAP's is keyed
    RememberEntered();
    // The opening check may set group relief to 0, so the snapshot is taken again after it.
    // Otherwise the first change to group relief would be measured from a figure no longer on
    // screen.
    Check(0);
    RememberEntered();

    bool confirmed = fp_proceasy(0, 0) != 0;
    if (confirmed) {
        CT600ScheduleDIIIRecord& s = r->schedule_d_case_3.record;
        s.bf_total = Get(kSDIIIBroughtForward);
        s.brought_back = Get(kSDIIIBroughtBack);
        s.cf_total = Get(kSDIIICarriedForward);
        s.carried_back = Get(kSDIIICarriedBack);
        s.set_against_interest = Get(kSDIIISetAgainstInterest);
        s.surrendered_group_relief = Get(kSDIIIGroupRelief);
        // The same amount is held in the trading losses record and must match there, so both
        // records are written.
        r->trading_losses.record.set_against_interest = s.set_against_interest;
        const bool losses = WriteTradingLosses(code) != 0;
        // WriteScheduleDIII stands first in the condition so that it runs even when the trading
        // losses write failed. Either failure turns the answer to false, though the other record
        // may have been stored.
        if (WriteScheduleDIII(code) == 0 || !losses) {
            // The record store has reported why.
            wp_messagebox("Schedule D case III", "^eThe Schedule D case III page could not be saved.");
            confirmed = false;
        }
    }
    // The form is closed last because Get reads the keyed figures from it.
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    fp_close();
    return confirmed;
}
