/*
 * Runs a three-page form for a CTAP's above the line tax credit, from qualifying expenditure
 * through the available credit and notional tax to the payable credit. The pages share one
 * CAboveTheLine object: StoreFields copies the keyed boxes into it and LoadFields shows what it
 * works out, so figures pass between pages through the object. The container sets the object's
 * dates and notional tax rate before the pages load, and remembers the opening figures to compare
 * at the save. OK stores the pages and the brought-forward figures in a journaled batch; leaving
 * without it reads the object again from the store.
 */
#include "screens/credits/AboveTheLineTaxCreditUI.h"

#include <cstdio>
#include <sstream>

#include "busobjects/CTRatesCalculation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/GroupReliefEntry.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "helpers/kqhelpers.h"
#include "recordstore/btrieve.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"
#include "windows/windows.h"

namespace {

constexpr unsigned kF1WithModifiers = 0x30000;
constexpr const char* kModuleTitle = "ORBA Vazivudi Rur";

// Page 1.
constexpr long kPreChange = 50212, kQualifying = 50210, kRingFence = 20063, kCreditPre = 50213, kCreditPost = 50214,
               kCalculated = 50211, kHeadingPre = 50171, kHeadingPost = 50172, kCreditCaption = 50174,
               kCalculatedCaption = 50191, kFootnote = 50192;
// Page 2.
constexpr long kB = 50211, kC = 50212, kBPlusC = 20071, kD = 50213, kE = 50214, kEditF = 50036, kF = 50215,
               kG = 50216, kNTBfwd = 20065, kCTDischarged = 20066, kSubtotal = 20067, kWithheld = 50226,
               kNTSurrendered = 50218, kNTCfwd = 20074, kCCaption = 50195;
// Page 3.
constexpr long kPG = 50216, kH = 50217, kI = 50218, kJ = 50219, kK = 50220, kL = 50221, kM = 50222, kN = 50223,
               kO = 50224, kP = 50225, kEditCredit = 20079, kCredit = 20080, kSubcontracted = 50228,
               kSubsidised = 50226, kSetOffNote = 20077;

// Control ids are distinct within a dialog but not across the pages: 50211 is the calculated
// credit on the first page and box B on the second. An id must therefore be used with the page it
// belongs to.
const fp_DIALOG_REGISTRATION kContainerDialog{{kAboveTheLineTaxCreditDialog,
                                               "Above the Line Tax Credit",
                                               {{50546, "Tabs", fp_CONTROL_KIND::Static}, {1, "OK"}, {2, "Cancel"}}}};

// The two heading texts are starting values: InitialiseForm sets them for the rate change inside
// the CTAP, or hides them when there is none. The footnote is empty here because its wording
// depends on the same dates.
const fp_DIALOG_REGISTRATION kCalculatedDialog{
    {kATLCalculatedTaxCreditDialog,
     "Calculated Tax Credit",
     {{20061, "Calculated Tax Credit", fp_CONTROL_KIND::Group},
      {50170, "Qualifying expenditure", fp_CONTROL_KIND::Static},
      {kHeadingPre, "Pre 1 April 2015", fp_CONTROL_KIND::Static},
      {kHeadingPost, "Post 1 April 2015", fp_CONTROL_KIND::Static},
      {kPreChange, "Qualifying expenditure before the change"},
      {50179, "A", fp_CONTROL_KIND::Static},
      {kQualifying, "Qualifying expenditure"},
      {kRingFence, "Ring fence trade"},
      {kCreditCaption, "Tax credit *", fp_CONTROL_KIND::Static},
      {kCreditPre, "Tax credit before the change"},
      {kCreditPost, "Tax credit"},
      {50180, "B", fp_CONTROL_KIND::Static},
      {kCalculatedCaption, "Calculated tax credit *", fp_CONTROL_KIND::Static},
      {kCalculated, "Calculated tax credit"},
      {kFootnote, "", fp_CONTROL_KIND::Static}}}};

// The captions of C and F may be replaced when the page opens, C for the return in use and F for
// the rate that applies, so a change of wording here needs the same change in InitialiseForm.
const fp_DIALOG_REGISTRATION kAvailableDialog{
    {kATLAvailableExpenditureCreditDialog,
     "Available Expenditure Credit / Notional Tax",
     {{20070, "Available Expenditure Credit", fp_CONTROL_KIND::Group},
      {50180, "B", fp_CONTROL_KIND::Static},
      {kB, "Calculated tax credit"},
      {50181, "C", fp_CONTROL_KIND::Static},
      {kCCaption, "Surrendered by group member", fp_CONTROL_KIND::Static},
      {kC, "Surrendered by group member"},
      {kBPlusC, "Available expenditure credit (B + C)"},
      {50182, "D", fp_CONTROL_KIND::Static},
      {kD, "Discharge against corporation tax liability for the period"},
      {50192, "E", fp_CONTROL_KIND::Static},
      {kE, "Amount remaining ((B + C) minus D)"},
      {50193, "F", fp_CONTROL_KIND::Static},
      {kEditF, "Edit"},
      {kF, "Net expenditure credit (B minus (B x Main Rate))"},
      {50194, "G", fp_CONTROL_KIND::Static},
      {kG, "Available expenditure credit (lower of E and F)"},
      {20063, "Notional Tax", fp_CONTROL_KIND::Group},
      {kNTBfwd, "Amount brought forward from previous period"},
      {kCTDischarged, "Corporation tax liability discharged for this period"},
      {kSubtotal, ""},
      {kWithheld, "Notional tax withheld (E minus G)"},
      {kNTSurrendered, "Amount surrendered to group"},
      {kNTCfwd, "Amount carried forward to next period"}}}};

// The single and double asterisks on P and on the credit refer to the note in kSetOffNote, which
// BuildSetOffNote writes when the page opens.
const fp_DIALOG_REGISTRATION kPayableDialog{
    {kATLPayableTaxCreditDialog,
     "Payable Tax Credit",
     {{20074, "Payable Tax Credit", fp_CONTROL_KIND::Group},
      {50194, "G", fp_CONTROL_KIND::Static},
      {kPG, "Available expenditure credit"},
      {50183, "H", fp_CONTROL_KIND::Static},
      {kH, "B/fwd expenditure credit (box K in previous period)"},
      {50184, "I", fp_CONTROL_KIND::Static},
      {kI, "Available expenditure credit (G + H)"},
      {50187, "J", fp_CONTROL_KIND::Static},
      {kJ, "PAYE and Class 1 NIC liabilities for the period"},
      {50185, "K", fp_CONTROL_KIND::Static},
      {kK, "Expenditure credit c/fwd to the next period (I minus J)"},
      {50186, "L", fp_CONTROL_KIND::Static},
      {kL, "Adjusted expenditure credit (I minus K)"},
      {50189, "M", fp_CONTROL_KIND::Static},
      {kM, "Corporation tax liability discharged for any other period"},
      {50190, "N", fp_CONTROL_KIND::Static},
      {kN, "Surrendered to group"},
      {50191, "O", fp_CONTROL_KIND::Static},
      {kO, "Used to settle any other company liability"},
      {50192, "P", fp_CONTROL_KIND::Static},
      {kP, "Conditional payable tax credit*"},
      {20078, "Above the Line tax credit", fp_CONTROL_KIND::Group},
      {kEditCredit, "Edit"},
      {kCredit, "Above the line tax credit**"},
      {20081, "SME RDEC Claims", fp_CONTROL_KIND::Group},
      {50229, "SME RDEC claim from work subcontracted by a large company", fp_CONTROL_KIND::Static},
      {kSubcontracted, "SME RDEC claim from work subcontracted by a large company"},
      {50207, "SME RDEC claim for subsidised and capped work", fp_CONTROL_KIND::Static},
      {kSubsidised, "SME RDEC claim for subsidised and capped work"},
      {kSetOffNote, "", fp_CONTROL_KIND::Static}}}};

// Money in fixed notation with two decimals and no thousands separator (1234.5 shows as 1234.50).
std::string FixedTwo(double v) {
    // A text of more than 63 characters is cut to fit, not written past the end, because snprintf
    // is given the size of the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Money in general notation, at most six significant digits (1234.5, 123457, 1.23457e+06).
std::string General(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Asks about a brought-forward figure that differs from the carried-forward one: 'Y', 'N' or 'C'.
int AskBroughtForward(const char* title, const std::string& text) {
    return wp_promptbox(title, text.c_str(), "&Yes|&No|&Cancel", 'C', 0);
}

}  // namespace

// ---- Shared page operations ----

ATLPage::ATLPage(int dialog, PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                 fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl)
    : fp_FORM(dialog), client_(client), period_(period), ctap_(ctap), start_(start), end_(end), atl_(std::move(atl)) {}

// Copies the fields first, so that what is stored is what the page shows even if the last box was
// left without a field_exit. The pages share the object, so each page's Save stores the object
// they all write to.
bool ATLPage::Save() {
    StoreFields();
    return atl_->EnsurePersisted();
}

bool ATLPage::IsFirstPeriodWithKnownStart() const {
    // The client record keeps the id of the accounting period before the loaded one, -1 when there is none.
    if (static_cast<std::int32_t>(g_CTaxCurrency.period_no) != -1 || client_ == nullptr) return false;
    // One known date is enough. The pages use the result to close their brought-forward boxes:
    // with no earlier period on record and a known start, there is no earlier figure to bring in.
    return CDatesDataAccess::GetDateTradeBegun(*client_) > 0 || CDatesDataAccess::GetDateOfIncorporation(*client_) > 0;
}

std::string ATLPage::CTAPText() const {
    return "CTAP - " + start_.string_value() + " to " + end_.string_value() + ".";
}

// ---- Calculated tax credit ----

ATLCalculatedTaxCreditUI::ATLCalculatedTaxCreditUI(PMCO_INT_REF* client, long period, CTAPNo ctap,
                                                   fpw_DATE_VALUE start, fpw_DATE_VALUE end,
                                                   counted_ptr<CAboveTheLine> atl)
    : ATLPage(kATLCalculatedTaxCreditDialog, client, period, ctap, start, end, std::move(atl)),
      preChange_(kPreChange, 14, 2),
      qualifying_(kQualifying, 14, 2),
      ringFence_(kRingFence),
      creditPre_(kCreditPre, 14, 2),
      creditPost_(kCreditPost, 14, 2),
      calculated_(kCalculated, 14, 2),
      columns_({kHeadingPre, kHeadingPost, kPreChange}, false, {}),
      credits_({kCreditCaption, kCreditPre, kCreditPost}, false, {}) {
    // These three credits are worked out by the object from the expenditure and the ring fence
    // tick, so StoreFields does not send them back.
    for (fp_MONEY_FIELD* f : {&creditPre_, &creditPost_, &calculated_}) f->set_flag_display_only();
}

// Gives the id of the rate change that falls inside the CTAP, or a negative number when there is
// none. InitialiseForm words id 127 as the change of 1 January 2018 and other ids as that of 1
// April 2015.
int ATLCalculatedTaxCreditUI::StraddleId() const {
    return CTaxBusinessObjectBroker::GetBusinessTaxLegislation().GetDateIdIfPeriodStraddlesATLLegislationChange(
        start_.GetDay(), end_.GetDay());
}

// Opens the page, attaches the column groups to it, fills the boxes and then words the headings
// and the footnote for the CTAP's dates. The open comes first because the groups are initialised
// with the id of the form just opened.
void ATLCalculatedTaxCreditUI::InitialiseForm() {
    open(true);
    takeover_key_in_form(VK_F8, "", 0, true);
    columns_.Initialise(fp_formwpid());
    credits_.Initialise(fp_formwpid());
    LoadFields();
    const int straddle = StraddleId();
    std::string note;
    // With one rate for the whole CTAP there is nothing to split: the earlier expenditure, both
    // headings and both part credits are hidden. The expenditure, the ring fence tick and the
    // calculated credit stay in view.
    if (straddle < 0) {
        columns_.Hide(0);
        credits_.Hide(0);
        // The start date alone decides the rate named in the note here: id 117 gives the 11% text,
        // id 127 the 12% text and anything else the 10% text.
        const int id = CBusinessTaxLegislation::GetATLLegislationChangeDateId(start_.GetDay());
        if (id == 117)
            note = "* 11% for expenditure incurred on or after 1 April 2015 and 49% for expenditure on or after 1 "
                   "April 2013 in the case of a company carrying on a ring fence trade.";
        else if (id == 127)
            note = "* 12% for expenditure incurred on or after 1 January 2018 and 49% for expenditure on or after 1 "
                   "April 2013 in the case of a company carrying on a ring fence trade.";
        else
            note = "* 10% for expenditure incurred on or after 1 April 2013 and 49% for expenditure on or after 1 "
                   "April 2013 in the case of a company carrying on a ring fence trade.";
    } else {
        // A CTAP from 1 July 2017 to 30 June 2018 contains 1 January 2018: its headings name that
        // date and its note gives both 11% and 12%.
        if (straddle == 127) {
            set_control_text(kHeadingPre, "Pre 1 January 2018");
            set_control_text(kHeadingPost, "Post 1 January 2018");
            note = "* 11% for expenditure incurred on or after 1 April 2015, 12% for expenditure incurred on or after 1 "
                   "January 2018 and 49% for expenditure on or after the 1 April 2013 in the case of a company "
                   "carrying on a ring fence trade.";
        } else {
            set_control_text(kHeadingPre, "Pre 1 April 2015");
            set_control_text(kHeadingPost, "Post 1 April 2015");
            note = "* 10% for expenditure incurred on or after 1 April 2013, 11% for expenditure incurred on or after 1 "
                   "April 2015 and 49% for expenditure on or after the 1 April 2013 in the case of a company carrying "
                   "on a ring fence trade.";
        }
        // With the columns in view, the "Tax credit *" caption carries the footnote's mark, so
        // this caption drops its asterisk.
        set_control_text(kCalculatedCaption, "Calculated tax credit");
    }
    set_control_text(kFootnote, note);
    for (fp_MONEY_FIELD* f : {&preChange_, &qualifying_, &creditPre_, &creditPost_, &calculated_})
        f->set_flag_show_currency();
    // Limits the two boxes that take keyed amounts; the credits beside them are display-only.
    preChange_.set_flag_no_negatives();
    qualifying_.set_flag_no_negatives();
}

// Converts older figures in the object where needed, then fills the boxes from it. The object must
// already hold what was keyed: calling this before StoreFields would replace new entries with the
// earlier figures.
void ATLCalculatedTaxCreditUI::LoadFields() {
    const int straddle = StraddleId();
    CAboveTheLine& atl = *atl_;
    if (straddle < 0 && atl.GetStoredTaxCreditPercentage() > 0) {
        // Older figures kept with their percentage: the amount moves to the column before the change.
        preChange_.set(atl.GetPreApril2020QualifyingExpenditure());
        // The amount has to be copied before the line that sets its old place to 0; in the other
        // order it would be lost.
        atl.SetPreApril2015QualifyingExpenditure(atl.GetPreApril2020QualifyingExpenditure());
        qualifying_.set(0);
        atl.SetPreApril2020QualifyingExpenditure(0);
    }
    // kqdoubcmp gives 0 for equal amounts. A stored percentage equal to percentage 17 is read as a
    // ring fence claim: it becomes the flag, and the percentage is cleared so that the flag
    // carries it from then on.
    if (kqdoubcmp(atl.GetStoredTaxCreditPercentage(), CBusinessTaxLegislationValues::GetPercentage(17)) == 0) {
        ringFence_.set(true);
        atl.SetRingFenceTradeFlag(true);
        atl.SetCalculatedTaxCreditPercentage(0);
    }
    // These reads replace whatever the two blocks above put in the boxes, so a change to the
    // conversion has to be made through the object's setters to have an effect.
    qualifying_.set(atl.GetPreApril2020QualifyingExpenditure());
    preChange_.set(atl.GetQualifyingExpenditurePreLegislationChangeDate(straddle));
    ringFence_.set(atl.GetRingFenceTradeFlag());
    creditPre_.set(atl.GetCalculatedTaxCreditPreLegislationChangeDate(straddle));
    creditPost_.set(atl.GetCalculatedTaxCreditPostLegislationChangeDate(straddle));
    calculated_.set(atl.GetCalculatedTaxCredit());
}

void ATLCalculatedTaxCreditUI::StoreFields() {
    CAboveTheLine& atl = *atl_;
    // LoadFields takes a stored percentage above 0 as the sign of older figures and moves the
    // amounts, so it is cleared before the amounts of this page go in.
    atl.SetCalculatedTaxCreditPercentage(0);
    atl.SetPreApril2020QualifyingExpenditure(qualifying_.get());
    atl.SetPreApril2015QualifyingExpenditure(preChange_.get());
    atl.SetRingFenceTradeFlag(ringFence_.get());
}

// Storing and loading on each exit refreshes the credits as soon as an input changes. The return
// of 0 holds nothing back, unlike the field id that the other pages return to keep the cursor in a
// box.
long ATLCalculatedTaxCreditUI::field_exit(long, unsigned long*, int, bool&) {
    StoreFields();
    LoadFields();
    return 0;
}

// F8 empties the page's inputs without asking, and the store and load that follow carry the zeros
// into the object and the credits. The data folder is not touched, so cancelling the form still
// brings the old figures back through the Reset in ProcessForm.
long ATLCalculatedTaxCreditUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != VK_F8) return 0;
    set_form_data_changed(true);
    preChange_.set(0);
    qualifying_.set(0);
    ringFence_.set(false);
    StoreFields();
    LoadFields();
    return 0;
}

// ---- Available expenditure credit and notional tax ----

ATLAvailableExpenditureCreditUI::ATLAvailableExpenditureCreditUI(PMCO_INT_REF* client, long period, CTAPNo ctap,
                                                                 fpw_DATE_VALUE start, fpw_DATE_VALUE end,
                                                                 counted_ptr<CAboveTheLine> atl)
    : ATLPage(kATLAvailableExpenditureCreditDialog, client, period, ctap, start, end, std::move(atl)),
      b_(kB, 14, 2),
      c_(kC, 14, 2),
      bPlusC_(kBPlusC, 14, 2),
      d_(kD, 14, 2),
      e_(kE, 14, 2),
      editF_(kEditF),
      f_(kF, 14, 2),
      g_(kG, 14, 2),
      ntBfwd_(kNTBfwd, 14, 2),
      ctDischarged_(kCTDischarged, 14, 2),
      subtotal_(kSubtotal, 14, 2),
      withheld_(kWithheld, 14, 2),
      ntSurrendered_(kNTSurrendered, 14, 2),
      ntCfwd_(kNTCfwd, 14, 2) {
    // F is display-only at first like the worked-out boxes, but it can be opened: InitialiseForm
    // and field_exit lift the lock when its Edit tick is set.
    for (fp_MONEY_FIELD* f : {&b_, &bPlusC_, &e_, &f_, &g_, &subtotal_, &withheld_, &ntCfwd_})
        f->set_flag_display_only();
}

void ATLAvailableExpenditureCreditUI::InitialiseForm() {
    open(true);
    // F is worked at the small profits rate where step 2 holds the notional tax back at it.
    const double rate = atl_->GetNotionalTaxRate();
    // The caption names the small profits rate when the object's rate equals it and differs from
    // the main rate. If the two rates are the same for the CTAP, or no rate above 0 is set, the
    // main rate caption stays. The container has to set the rate before this page is initialised.
    const CTRatesCalculation rates = busobjects::GetCTRateCalculation();
    if (rate > 0 && kqdoubcmp(rate, rates.CalculateSmallProfitsRateForPeriod(start_.GetDay(), end_.GetDay())) == 0 &&
        kqdoubcmp(rate, rates.CalculateCTRateForPeriod(start_.GetDay(), end_.GetDay())) != 0)
        set_control_text(kF, "Net expenditure credit (B minus (B x Small Profits Rate))");
    takeover_key_in_form(VK_F8, "", 0, true);
    for (fp_MONEY_FIELD* f : {&b_, &c_, &bPlusC_, &d_, &e_, &f_, &g_, &ntBfwd_, &ctDischarged_, &subtotal_, &withheld_,
                              &ntSurrendered_, &ntCfwd_})
        f->set_flag_show_currency();
    // F is in this list because it can be keyed once Edit is ticked.
    for (fp_MONEY_FIELD* f : {&c_, &d_, &f_, &ntBfwd_, &ctDischarged_, &ntSurrendered_}) f->set_flag_no_negatives();
    LoadFields();
    // This lock and the two after it come after LoadFields because the later ones test boxes that
    // it fills. Tested earlier, the Edit tick and the amount brought forward would not yet show
    // the stored figures.
    if (IsFirstPeriodWithKnownStart()) SetReadOnly(ntBfwd_, true);
    if (editF_.get()) SetReadOnly(f_, false);
    // Closed when the amount brought forward is zero, as there is then no earlier notional tax to
    // discharge.
    SetReadOnly(ctDischarged_, kqdoubcmp(ntBfwd_.get(), 0.0) == 0);
    if (CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start_.GetDay()))
        set_control_text(kCCaption, "Surrendered by group member (Box 615)");
}

// Shows both the keyed and the worked-out boxes from the object. By the captions, B = 1000, C = 0
// and D = 100 leave E = 900; at a rate of 19% F is 810, G is the lower, 810, and 90 is withheld.
// Keyed boxes are overwritten too, so StoreFields has to come first.
void ATLAvailableExpenditureCreditUI::LoadFields() {
    const CAboveTheLine& atl = *atl_;
    b_.set(atl.GetCalculatedTaxCredit());
    c_.set(atl.GetSurrenderedByGroupMember());
    bPlusC_.set(atl.GetAvailBAndCExpenditureCredit());
    d_.set(atl.GetDischargeAgainstCorporationTax());
    e_.set(atl.GetAmountRemaining());
    editF_.set(atl.GetNetExpenditureCreditOverrideFlag());
    f_.set(atl.GetNetExpenditureCredit());
    g_.set(atl.GetAvailableExpenditureCredit());
    ntBfwd_.set(atl.GetNotionalTaxBfwd());
    ctDischarged_.set(atl.GetCorpTaxDischarged());
    subtotal_.set(atl.GetNotionalTaxCfwdSubtotal());
    withheld_.set(atl.GetNotionalTaxExpenditureCredit());
    ntSurrendered_.set(atl.GetNTaxCfwdSurrenderedToGroup());
    ntCfwd_.set(atl.GetNotionalTaxCfwd());
    // With nothing withheld in the period there is no notional tax to surrender, so the box is
    // closed. This is judged at each load, since a change to D or F can move the withheld amount
    // to or from zero.
    SetReadOnly(ntSurrendered_, atl.GetNotionalTaxExpenditureCredit() == 0.0);
}

// Sends back the boxes that can be keyed. B, B + C, E, G, the subtotal, the tax withheld and the
// amount carried forward are left for the object to work out.
void ATLAvailableExpenditureCreditUI::StoreFields() {
    CAboveTheLine& atl = *atl_;
    atl.SetSurrenderedByGroupMember(c_.get());
    atl.SetDischargeAgainstCorporationTax(d_.get());
    atl.SetNetExpenditureCreditOverrideFlag(editF_.get());
    atl.SetNetExpenditureCredit(f_.get());
    atl.SetNotionalTaxBfwd(ntBfwd_.get());
    atl.SetCorpTaxDischarged(ctDischarged_.get());
    atl.SetNTaxCfwdSurrenderedToGroup(ntSurrendered_.get());
}

long ATLAvailableExpenditureCreditUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    // Stands before the exitCode test, so leaving the whole form from D is held back as well. With
    // B = 1000 and C = 200, a D of 1200 passes and a D of 1250 returns the cursor to D before
    // anything is stored.
    if (field == kD && kqdoubcmp(d_.get(), b_.get() + c_.get()) > 0) {
        // Step 1 sets no more against the tax than the credit available: E, the balance it leaves, is never below 0.
        const std::string text = "^eThe discharge against corporation tax (D, \u00A3" + FixedTwo(d_.get()) +
                                 ") cannot be more than the available expenditure credit (B + C, \u00A3" +
                                 FixedTwo(b_.get() + c_.get()) + "): step 1 leaves no balance below nothing.";
        wp_messagebox("Above the Line Tax Credit", text.c_str());
        return kD;
    }
    // Leaving the form as a whole skips the brought-forward question and the changes to locks, but
    // the boxes are still stored and loaded below.
    if (exitCode != FP_EXIT_FORM) {
        if (field == kEditF) SetReadOnly(f_, !editF_.get());
        if (field == kNTBfwd) {
            // A later CTAP follows another one of the same accounting period, so 0 is passed
            // instead of a period id. The first CTAP takes its figure from the accounting period
            // before, whose id is in period_no.
            const long previous = ctap_ > CTAPNo_1 ? 0 : static_cast<std::int32_t>(g_CTaxCurrency.period_no);
            const double carried = atl_->GetPrevNotionalTaxCfwd(previous);
            // With 500 keyed and 450 carried forward the question appears: Yes puts 450 in the
            // box, No keeps 500, and Cancel returns to the box. Equal amounts raise no question.
            if (kqdoubcmp(ntBfwd_.get(), carried) != 0) {
                const std::string text = CTAPText() + " Amount brought forward (\u00A3" + FixedTwo(ntBfwd_.get()) +
                                         ") does not match\ncarry forward figure (\u00A3" + FixedTwo(carried) +
                                         "). Bring forward amount from previous period?";
                const int answer = AskBroughtForward("Notional tax", text);
                if (answer == 'C') return kNTBfwd;  // the cursor stays, nothing is stored
                if (answer == 'Y') ntBfwd_.set(carried);
            }
            // Set after the answer, because Yes may have changed the amount brought forward to or
            // from zero.
            SetReadOnly(ctDischarged_, kqdoubcmp(ntBfwd_.get(), 0.0) == 0);
        }
    }
    StoreFields();
    LoadFields();
    return 0;
}

// Clears the page as F8 does on the first page. F is not zeroed with the others; its Edit tick is
// cleared instead. B comes from the first page and is not touched.
long ATLAvailableExpenditureCreditUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != VK_F8) return 0;
    set_form_data_changed(true);
    for (fp_MONEY_FIELD* f : {&ntBfwd_, &ctDischarged_, &c_, &bPlusC_, &d_, &ntSurrendered_}) f->set(0);
    editF_.set(false);
    StoreFields();
    LoadFields();
    return 0;
}

// ---- Payable tax credit ----

ATLPayableTaxCreditUI::ATLPayableTaxCreditUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                                             fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl)
    : ATLPage(kATLPayableTaxCreditDialog, client, period, ctap, start, end, std::move(atl)),
      g_(kPG, 14, 2),
      h_(kH, 14, 2),
      i_(kI, 14, 2),
      j_(kJ, 14, 2),
      k_(kK, 14, 2),
      l_(kL, 14, 2),
      m_(kM, 14, 2),
      n_(kN, 14, 2),
      o_(kO, 14, 2),
      p_(kP, 14, 2),
      editCredit_(kEditCredit),
      credit_(kCredit, 14, 2),
      subcontracted_(kSubcontracted, 14, 2),
      subsidised_(kSubsidised, 14, 2),
      sme_({20081, kSubcontracted, kSubsidised, 50229, 50207}, false, {}) {
    // The credit starts locked with the worked-out boxes and is opened by its Edit tick. P is
    // locked too, so a negative P can be put right only through the boxes it is worked out from.
    for (fp_MONEY_FIELD* f : {&g_, &i_, &k_, &l_, &p_, &credit_}) f->set_flag_display_only();
}

// Builds the indent and asterisks in front of a line of the note. For n = 1 it gives four spaces,
// one asterisk and a space; for n = 2 two spaces, two asterisks and a space; for n = 0 seven
// spaces. n must be 0 to 3: at 4 the count of spaces is -2, which turns into a huge size and makes
// std::string throw.
std::string ATLPayableTaxCreditUI::NoteMarker(int n) {
    return std::string(static_cast<std::size_t>(5 - (2 * n - 1)), ' ') + std::string(static_cast<std::size_t>(n), '*') +
           " ";
}

// Marker 1 explains the asterisk on P and marker 2 the pair on the credit, while marker 0 indents
// the line that continues the first note. The box numbers are passed in because they depend on the
// return in use.
std::string ATLPayableTaxCreditUI::BuildSetOffNote(const std::string& firstBox, const std::string& secondBox) {
    return NoteMarker(1) + "The remaining set-off amount available to be paid by an officer of HMRC subject to "
                           "restrictions.\n" +
           NoteMarker(0) + "This amount will be included in box " + firstBox + ".\n\n" + NoteMarker(2) +
           "The total of boxes B + C + H + Notional Tax brought forward will be shown in box " + secondBox + ".";
}

void ATLPayableTaxCreditUI::InitialiseForm() {
    open(true);
    takeover_key_in_form(VK_F8, "", 0, true);
    const bool post2015 = CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start_.GetDay());
    sme_.Initialise(fp_formwpid());
    // The two SME claims are hidden but not emptied, and StoreFields still sends back the amounts
    // that LoadFields put in them.
    if (!post2015) sme_.Hide(0);
    for (fp_MONEY_FIELD* f : {&g_, &h_, &i_, &j_, &k_, &l_, &m_, &n_, &o_, &p_, &credit_, &subcontracted_, &subsidised_})
        f->set_flag_show_currency();
    // Keeps the keyed boxes at zero or above. That does not keep P from going negative, which is
    // why form_exit tests it.
    for (fp_MONEY_FIELD* f : {&h_, &j_, &m_, &n_, &o_, &subcontracted_, &subsidised_}) f->set_flag_no_negatives();
    LoadFields();
    // Like the Edit test after it, this follows LoadFields; the tick has to show the stored
    // override before it can decide whether the credit is open.
    if (IsFirstPeriodWithKnownStart()) SetReadOnly(h_, true);
    if (editCredit_.get()) SetReadOnly(credit_, false);
    // Picks the box numbers by the start date of the CTAP: 880 and 530 when the post April 2015
    // return is in use, otherwise 143 and 87.
    set_control_text(kSetOffNote, post2015 ? BuildSetOffNote("880", "530") : BuildSetOffNote("143", "87"));
}

// G is the result of the second page, so that page must have been stored first. By the captions, G
// = 810 and H = 100 give I = 910; with J = 600, K carries 310 forward and L is 600.
void ATLPayableTaxCreditUI::LoadFields() {
    const CAboveTheLine& atl = *atl_;
    g_.set(atl.GetAvailableExpenditureCredit());
    h_.set(atl.GetBfwdExpenditureCredit());
    i_.set(atl.GetAvailableExpenditureCreditGPlusH());
    j_.set(atl.GetPAYEAndClass1Liabilities());
    k_.set(atl.GetExpenditureCreditCarriedForward());
    l_.set(atl.GetAdjustedExpenditureCredit());
    m_.set(atl.GetCorpTaxLiabilityDischargedAnyOtherPeriod());
    n_.set(atl.GetSurrenderedToGroup());
    o_.set(atl.GetUsedToSettleOtherCompanyLiability());
    p_.set(atl.GetConditionalPayableTaxCredit());
    editCredit_.set(atl.GetATLTaxCreditOverrideFlag());
    credit_.set(atl.GetAboveTheLineTaxCredit());
    subcontracted_.set(atl.GetWorkSubcontractedByLargeCompany());
    subsidised_.set(atl.GetSubsidisedAndCappedWork());
}

// Returns the keyed boxes and leaves G, I, K, L and P to the object.
void ATLPayableTaxCreditUI::StoreFields() {
    CAboveTheLine& atl = *atl_;
    atl.SetBfwdExpenditureCredit(h_.get());
    atl.SetPAYEAndClass1Liabilities(j_.get());
    atl.SetCorpTaxLiabilityDischargedAnyOtherPeriod(m_.get());
    atl.SetSurrenderedToGroup(n_.get());
    atl.SetUsedToSettleOtherCompanyLiability(o_.get());
    atl.SetATLTaxCreditOverrideFlag(editCredit_.get());
    // The credit keyed counts only while it is being edited; otherwise the object works it out.
    if (editCredit_.get()) atl.SetAboveTheLineTaxCredit(credit_.get());
    atl.SetWorkSubcontractedByLargeCompany(subcontracted_.get());
    atl.SetSubsidisedAndCappedWork(subsidised_.get());
}

// Follows the second page's pattern: open or close the box that Edit governs, ask about a
// brought-forward amount that does not match, then store and load. M, N and O are not checked
// here; what they do to P is tested when the form is left.
long ATLPayableTaxCreditUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (exitCode != FP_EXIT_FORM) {
        if (field == kEditCredit) SetReadOnly(credit_, !editCredit_.get());
        if (field == kH) {
            // As for the notional tax, 0 is passed for a CTAP after the first, and the id of the
            // accounting period before for the first.
            const long previous = ctap_ > CTAPNo_1 ? 0 : static_cast<std::int32_t>(g_CTaxCurrency.period_no);
            const double carried = atl_->GetPrevExpenditureCreditCfwd(previous);
            if (kqdoubcmp(h_.get(), carried) != 0) {
                const std::string text = CTAPText() + " Amount brought forward (\u00A3" + General(h_.get()) +
                                         ") does not match\ncarry forward figure (\u00A3" + General(carried) +
                                         "). Bring forward amount from previous period.";
                const int answer = AskBroughtForward("Expenditure credit", text);
                if (answer == 'C') return kH;  // the cursor stays, nothing is stored
                if (answer == 'Y') h_.set(carried);
            }
        }
    }
    StoreFields();
    LoadFields();
    return 0;
}

// Clears H, J, M, N, O and the Edit tick. G belongs to the second page and is not changed, and the
// two SME claims are not in the list and keep their amounts.
long ATLPayableTaxCreditUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != VK_F8) return 0;
    set_form_data_changed(true);
    for (fp_MONEY_FIELD* f : {&h_, &j_, &m_, &n_, &o_}) f->set(0);
    editCredit_.set(false);
    StoreFields();
    LoadFields();
    return 0;
}

long ATLPayableTaxCreditUI::form_exit() {
    // P is worked out, so this tests the figure from the last LoadFields. Zero is accepted.
    if (p_.get() >= 0) return 0;
    wp_messagebox(kModuleTitle,
                  "^eValues have been entered into boxes A to O that result in the calculated value at box P\nbeing "
                  "negative. Box P cannot be negative, please review the entries.");
    return kH;  // the container shows this page with the cursor in H
}

// ---- The container ----

AboveTheLineTaxCreditTabbedUI::AboveTheLineTaxCreditTabbedUI(PMCO_INT_REF* client, long period, CTAPNo ctap,
                                                             fpw_DATE_VALUE start, fpw_DATE_VALUE end,
                                                             counted_ptr<CAboveTheLine> atl, long targetPage,
                                                             long targetField)
    : fp_TABBED_FORM(kAboveTheLineTaxCreditDialog),
      calculated_(client, period, ctap, start, end, atl),
      available_(client, period, ctap, start, end, atl),
      payable_(client, period, ctap, start, end, atl),
      client_(client),
      period_(period),
      ctap_(ctap),
      start_(start),
      end_(end),
      atl_(std::move(atl)),
      targetPage_(targetPage),
      targetField_(targetField) {
    // The object works its boxes out for this CTAP's dates, and step 2's notional tax at the rate the computation
    // holds it back at from the CTAP's figures as last computed (under the merged scheme the small profits rate for
    // a company with no taxable total profits), so that F is the figure computed and filed.
    atl_->SetCTAPDates(start_.GetDay(), end_.GetDay());
    // The CT600 record looked up here belongs to the loaded period. For another period, or a CTAP
    // without a record, the object keeps the rate it already has.
    if (period_ == static_cast<long>(g_CTaxCurrency.period_id)) {
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
        if (const CT600Struct* record = GetCT600StructForCTAP(code))
            atl_->SetNotionalTaxRate(MergedSchemeNotionalTaxRate(*record, atl_->GetRingFenceTradeFlag()));
    }
    addBackFollowsCredit_ = atl_->GetCalculatedTaxCredit() != 0.0 &&
                            kqdoubcmp(atl_->GetAdditionalAddBackToProfits(), atl_->GetCalculatedTaxCredit()) == 0;
    // This and the other opening figures are taken before the pages are initialised, because the
    // pages write into the shared object and LoadFields on the first page can already move older
    // amounts. SaveAllPages compares against them to see what the person changed.
    addBackEmpty_ = atl_->GetAdditionalAddBackToProfits() == 0.0;
    openCreditCarried_ = atl_->GetExpenditureCreditCarriedForward();
    openNotionalCarried_ = atl_->GetNotionalTaxCfwd();
    openQualifying_ = GetAboveTheLineTotalQualifyingExpenditure(atl_);
    static_cast<void>(confirm_cancel_all_pages());
    open(true);
    // The first page is initialised before the others because its LoadFields may convert older
    // amounts, on which the figures of the later pages depend.
    calculated_.InitialiseForm();
    available_.InitialiseForm();
    payable_.InitialiseForm();
    MarkUpgradeWarningSeen();
    calculated_.start_processing_at_field(kPreChange);
    // Both forms of F1 are claimed on the container, so that its own key_pressed answers help for
    // the three pages.
    takeover_key(VK_F1, "", 0, true);
    takeover_key(VK_F1 | kF1WithModifiers, "", 0, true);
    show_container(1);
    // The value is only tested against 0: any other number opens the second page, with the cursor
    // in targetField_.
    if (targetPage_ != 0) set_page(&available_, targetField_, true);
}

// Records for this CTAP that the upgrade warning was seen, and writes nothing if that is already
// recorded. It runs while the form opens, before ProcessForm begins its batch, so cancelling the
// form does not undo it.
void AboveTheLineTaxCreditTabbedUI::MarkUpgradeWarningSeen() {
    if (client_ == nullptr) return;
    CDataFlags flags = CTaxBusinessObjectBroker::GetDataFlags(*client_, static_cast<std::uint32_t>(period_),
                                                              static_cast<std::uint32_t>(ctap_));
    if (flags.GetAboveTheLineTaxCreditVer3Upgrade()) return;
    flags.SetAboveTheLineTaxCreditVer3Upgrade(true);
    // A refused store has been reported; the warning then shows again the next time, which loses nothing.
    static_cast<void>(flags.EnsurePersisted());
}

long AboveTheLineTaxCreditTabbedUI::key_pressed(long, unsigned long& key, bool& handled, bool&, bool& passOn) {
    // Other keys leave handled and passOn as they came. Plain F1 passes 0 to wp_help and F1 with
    // the modifier bits passes 1.
    if (key != VK_F1 && key != (VK_F1 | kF1WithModifiers)) return 0;
    static_cast<void>(wp_help(window(), key == VK_F1 ? 0 : 1, "kelvctax", kATLHelpTopic));
    handled = true;
    passOn = false;
    return 0;
}

// Stores the two pages other than the new one before loading it, since its figures may depend on
// both: G on the third page follows from B on the first and D on the second. The new page is not
// stored first, as its boxes may show results from before those changes.
void AboveTheLineTaxCreditTabbedUI::page_has_changed(fp_FORM*, fp_FORM* newPage) {
    if (newPage == &calculated_) {
        available_.StoreFields();
        payable_.StoreFields();
        calculated_.LoadFields();
    } else if (newPage == &available_) {
        calculated_.StoreFields();
        payable_.StoreFields();
        available_.LoadFields();
    } else if (newPage == &payable_) {
        calculated_.StoreFields();
        available_.StoreFields();
        payable_.LoadFields();
    }
}

bool AboveTheLineTaxCreditTabbedUI::SaveAllPages() {
    // The expenditure credit is a receipt of the trade (CTA 2009 s.104S): the credit this page works out from the
    // qualifying expenditure is the add-back to profits, as the enhanced expenditure page makes it, so that the
    // computation's credit, its steps and the profits are the credit the page shows.
    calculated_.StoreFields();
    // The add-back follows the credit if it equalled a non-zero credit when the form opened, or if
    // it was empty and the qualifying expenditure has changed since. Opened with credit and
    // add-back both 1100, a new credit of 1200 makes the add-back 1200; an add-back of 900 beside
    // that 1100 is left alone.
    if (addBackFollowsCredit_ ||
        (addBackEmpty_ && kqdoubcmp(GetAboveTheLineTotalQualifyingExpenditure(atl_), openQualifying_) != 0))
        atl_->SetAdditionalAddBackToProfits(atl_->GetCalculatedTaxCredit());
    // Every page is stored even when an earlier one was refused, so that the store reports each failure once.
    bool stored = calculated_.Save();
    // The call stands to the left of && so that it runs even when stored is already false. Written
    // the other way round, one refusal would skip the stores that follow.
    stored = available_.Save() && stored;
    stored = payable_.Save() && stored;
    // Comes after the three pages, so that the next CTAPs receive figures worked out from all that
    // was keyed.
    stored = atl_->BringForwardToNextCTAPs() && stored;
    // The page stores the carried-forward figures as the credit gives them before step 1 sets it against the tax;
    // the computation stores them with the tax taken. Once they differ from those the form opened with, the period
    // must be computed again before a bring forward takes what it carries forward.
    if (kqdoubcmp(atl_->GetExpenditureCreditCarriedForward(), openCreditCarried_) != 0 ||
        kqdoubcmp(atl_->GetNotionalTaxCfwd(), openNotionalCarried_) != 0) {
        // With 310 carried forward at opening and 250 now, the mark is cleared; if both
        // carried-forward figures are unchanged it is left alone. A refusal here fails the whole
        // save.
        stored = bringforward::ClearPeriodComputedMark(static_cast<std::uint32_t>(period_)) && stored;
    }
    // What the computation worked out of this CTAP and the later ones (the credit's receipt in the profits, its steps,
    // what it carries to the next CTAP) no longer stands: they are computed again before their figures are next used,
    // and a page that computes only its own CTAP does not take them as computed.
    if (period_ == static_cast<long>(g_CTaxCurrency.period_id)) {
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
        // Starts at this CTAP and goes on to the end of the list, so earlier CTAPs keep their
        // computed figures. With no record for the code the loop does nothing. The marks are set
        // even if a store above was refused.
        for (ctap_datastruct* r = GetCTAPDataForCTAP(code); r != nullptr; r = r->next) r->computed = kCTAPNotComputed;
    }
    return stored;
}

// Runs the form and returns true only when OK led to a complete save. Otherwise the object is read
// again from the store, unless the save was kept aside or lies within a caller's batch.
bool AboveTheLineTaxCreditTabbedUI::ProcessForm() {
    if (process()) {
        // The credit's pages, what it brings forward into the later CTAPs and the period's computed mark go to several
        // record files: one journaled batch keeps them all, or none (within a caller's batch, the caller commits).
        const bool ownBatch = !recordstore::InWriteBatch();
        const std::uint32_t clientNo = client_ != nullptr ? client_->client_no : g_CTaxCurrency.client_no;
        const auto periodId = static_cast<std::uint32_t>(period_);
        bool stored = !ownBatch || recordstore::BeginJournaledWriteBatch() == kBsOk;
        // Tells a batch that was opened here from one whose begin was refused. After a refused
        // begin nothing is stored and no end is called.
        const bool begun = ownBatch && stored;
        stored = stored && SaveAllPages();
        // The batch is ended even when a store failed, with stored false so that its writes are
        // dropped. An end that fails turns a good save into a refused one.
        if (begun && recordstore::EndJournaledWriteBatch(stored, FormSaveJournalPath(clientNo, periodId)) != kBsOk)
            stored = false;
        if (stored) {
            if (ownBatch) NotePageStored();  // kept, whatever the computation after it meets
            return true;
        }
        // The outcome of a caller's batch is not known yet, so the object is not reset and no
        // refusal is noted here. False tells the caller that its batch should not be kept.
        if (!ownBatch) {
            wp_messagebox("Above the Line Tax Credit", "^eThe above the line tax credit could not be stored.");
            return false;
        }
        const bool aside = FormSaveLeftUnfinished(clientNo, periodId);
        const std::string said =
            aside ? "The above the line tax credit could not all be stored: the rest is kept aside in the data folder, "
                    "and the next command run on it stores the whole of what was keyed."
                  : "The above the line tax credit could not be stored: nothing of what was keyed is kept.";
        // When the rest is kept aside, the object keeps the keyed figures, because the next
        // command will store them. Reading the store now could show a half-written set.
        if (!aside) {
            // What is shown again is what the data folder holds.
            atl_->Reset();
            static_cast<void>(atl_->EnsurePopulated(false));
        }
        wp_messagebox("Above the Line Tax Credit", ("^e" + said).c_str());
        NoteSaveRefused(said);
        return false;
    }
    // Reached on cancel. Each field exit has already written the keyed boxes into the shared
    // object, so it must be reset and read again; otherwise the dropped entries would stay with
    // whoever else holds it.
    atl_->Reset();
    static_cast<void>(atl_->EnsurePopulated(false));  // a CTAP without stored figures holds zeros
    return false;
}

bool RunAboveTheLineTaxCreditTabbedUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                                      fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl, long targetPage,
                                      long targetField) {
    // Without an object there is nothing to edit, and the result is the same true as after the
    // form has run. The object is populated before the form is built because the constructor reads
    // its opening figures.
    if (atl == nullptr) return true;
    static_cast<void>(atl->EnsurePopulated(false));  // a CTAP without stored figures starts from zeros
    AboveTheLineTaxCreditTabbedUI form(client, period, ctap, start, end, std::move(atl), targetPage, targetField);
    static_cast<void>(form.ProcessForm());  // true whatever the person chose
    return true;
}
