/*
 * Lets the user key the loans a close company made to its participators in one CTAP, shows the tax
 * on them as they change, and stores them once the form is accepted. The entry function at the end
 * checks its arguments, loads the stored loans and runs the form. Show copies a loan from loans_
 * into the fields and Take copies the fields back at shown_, so Take must run before a Show that
 * would overwrite keyed values. A cleared loan keeps its place in loans_ meanwhile, but is left
 * out of the tax, the checks and the storing.
 */
#include "bustaxdialogs/CT600AParticipantLoans.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "sharedtypes/dates.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Loans to Participators by Close Companies (CT600A)";

const fp_DIALOG_REGISTRATION kLoansDialog{
    {CCT600AParticipantLoansForm::kDialogId,
     kTitle,
     {{CCT600AParticipantLoansForm::kLoan, "Loan"},
      {CCT600AParticipantLoansForm::kName, "Participator or associate"},
      {CCT600AParticipantLoansForm::kDirector, "Director"},
      {CCT600AParticipantLoansForm::kDateMade, "Date the loan was made"},
      {CCT600AParticipantLoansForm::kBroughtForward, "Brought forward"},
      {CCT600AParticipantLoansForm::kAdvanced, "Made in the period and outstanding at its end"},
      {CCT600AParticipantLoansForm::kReleasedInPeriod, "Made and repaid, released or written off in the period"},
      {CCT600AParticipantLoansForm::kRepaidWithin, "Repaid within nine months"},
      {CCT600AParticipantLoansForm::kReleasedWithin, "Released or written off within nine months"},
      {CCT600AParticipantLoansForm::kDateWithin, "Date of repayment within nine months"},
      {CCT600AParticipantLoansForm::kRepaidAfter, "Repaid after nine months"},
      {CCT600AParticipantLoansForm::kReleasedAfter, "Released or written off after nine months"},
      {CCT600AParticipantLoansForm::kDateAfter, "Date of repayment after nine months"},
      {CCT600AParticipantLoansForm::kDelete, "Delete loan"},
      {CCT600AParticipantLoansForm::kTax, "Tax chargeable on loans (A20)"}}}};

// Amounts are compared in whole pence because sums of doubles can differ in their last bits: 0.1 +
// 0.2 is not equal to 0.3, yet both give 30 here.
std::int64_t Cents(double v) { return std::llround(v * 100.0); }

std::string DateText(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, d.year);
    return text;
}

// The director field is left out of the test, so an entry where nothing else is keyed still counts
// as empty.
bool Empty(const CorpLoanEntry& e) {
    return e.name.empty() && e.date_made == 0 && e.brought_forward == 0 && e.advanced == 0 &&
           e.released_in_period == 0 && e.within_9_months.GetTotal() == 0 && e.after_9_months.GetTotal() == 0 &&
           e.within_9_months.GetDate() == 0 && e.after_9_months.GetDate() == 0;
}

}  // namespace

CCT600AParticipantLoansForm::CCT600AParticipantLoansForm(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                         int ctapNo, long ctapStart, long ctapEnd)
    : fp_FORM(kDialogId),
      client_(client),
      period_id_(periodId),
      ctap_no_(ctapNo),
      ctap_start_(ctapStart),
      ctap_end_(ctapEnd) {
    // Without negatives, one amount cannot offset another in the totals that Check compares.
    for (fp_MONEY_FIELD* f : {&brought_forward_, &advanced_, &released_in_period_, &repaid_within_, &released_within_,
                              &repaid_after_, &released_after_})
        f->set_flag_no_negatives();
    tax_.set_flag_display_only();
}

// Must succeed before Run, which shows and later stores whatever loans_ holds.
bool CCT600AParticipantLoansForm::Load() {
    return busobjects::ReadCorpLoans(client_, period_id_, ctap_no_, &loans_);
}

// The values count from 1, with the new loan one past the last: two loans give 1 and 2, and "New
// loan" is 3. The number in the text keeps loans to the same person apart.
void CCT600AParticipantLoansForm::FillChoices() {
    loan_.clear();
    for (std::size_t i = 0; i < loans_.size(); ++i)
        loan_.add_mapping(std::to_string(i + 1) + " " + loans_[i].name, static_cast<long>(i + 1));
    loan_.add_mapping("New loan", static_cast<long>(loans_.size() + 1));
    static_cast<void>(loan_.set(static_cast<long>(shown_ + 1)));
}

void CCT600AParticipantLoansForm::value_changed(fp_FIELD& field) {
    fp_FORM::value_changed(field);
    // While Show fills the fields they hold a mixture of two loans, which Take would write into
    // loans_. The tax and the loan choice are excluded because ShowTax and FillChoices set them
    // with showing_ already false; taking the tax as input would lead back into Take.
    if (!showing_ && field.id() != kTax && field.id() != kLoan && field.id() != kDelete) Take();
}

void CCT600AParticipantLoansForm::Show(std::size_t index) {
    showing_ = true;
    // An index past the end means the new loan, held as shown_ equal to loans_.size().
    shown_ = index < loans_.size() ? index : loans_.size();
    const CorpLoanEntry blank;
    const CorpLoanEntry& e = shown_ < loans_.size() ? loans_[shown_] : blank;
    name_.set(e.name);
    director_.set(e.director);
    date_made_.set(e.date_made);
    brought_forward_.set(e.brought_forward);
    advanced_.set(e.advanced);
    released_in_period_.set(e.released_in_period);
    repaid_within_.set(e.within_9_months.GetRepaid());
    released_within_.set(e.within_9_months.GetReleased());
    date_within_.set(e.within_9_months.GetDate());
    repaid_after_.set(e.after_9_months.GetRepaid());
    released_after_.set(e.after_9_months.GetReleased());
    date_after_.set(e.after_9_months.GetDate());
    showing_ = false;
    FillChoices();
    ShowTax();
}

// The fields into the loan shown; a new loan with nothing keyed is no loan.
void CCT600AParticipantLoansForm::Take() {
    CorpLoanEntry e;
    e.name = name_.get();
    e.director = director_.get();
    e.date_made = date_made_.get().day;
    e.brought_forward = brought_forward_.get();
    e.advanced = advanced_.get();
    e.released_in_period = released_in_period_.get();
    e.within_9_months = CCorpLoanRepayment(repaid_within_.get(), released_within_.get(), date_within_.get().day);
    e.after_9_months = CCorpLoanRepayment(repaid_after_.get(), released_after_.get(), date_after_.get().day);
    // A loan already in the list is overwritten even when cleared, so the loans after it keep
    // their numbers. A new one lands exactly at shown_, so the next Take updates it instead of
    // adding it twice: with two loans shown_ is 2, and the push makes index 2 valid.
    if (shown_ < loans_.size()) loans_[shown_] = e;
    else if (!Empty(e)) loans_.push_back(e);
    ShowTax();
}

// Works from the same selection of loans that Run stores, so the tax shown belongs to what will be
// kept.
void CCT600AParticipantLoansForm::ShowTax() {
    std::vector<CorpLoanEntry> kept;
    for (const CorpLoanEntry& e : loans_)
        if (!Empty(e)) kept.push_back(e);
    tax_.set(CCorpLoanTotals(kept, ctap_end_).GetTaxBeforeRelief(0));
}

long CCT600AParticipantLoansForm::field_exit(long field, unsigned long*, int, bool&) {
    if (field == kLoan) {
        // The choice is read and the fields are taken before Show replaces both. Choice values
        // count from 1, so 3 leads to index 2, and 0 or less leads to the new loan.
        const long chosen = loan_.get();
        Take();
        Show(chosen > 0 ? static_cast<std::size_t>(chosen - 1) : loans_.size());
        return 0;
    }
    if (field != kTax) Take();
    // The choices name the loans: a renamed loan is shown under its new name.
    if (field == kName) FillChoices();
    return 0;
}

long CCT600AParticipantLoansForm::field_pushed(long field, bool&) {
    if (field != kDelete) return 0;
    // The fields are not taken first, since they belong to the loan being removed. The next loan
    // moves into its index: deleting the second of three shows the former third, and deleting the
    // last shows the new loan.
    if (shown_ < loans_.size()) loans_.erase(loans_.begin() + static_cast<std::ptrdiff_t>(shown_));
    Show(shown_ < loans_.size() ? shown_ : loans_.size());
    set_form_data_changed(true);
    return kLoan;
}

// Returns 0 when every loan that is not empty passes, otherwise the id of the field to correct,
// with the reason in why. The first failure ends the search.
long CCT600AParticipantLoansForm::Check(std::string* why) const {
    const long limit = CorpLoanNineMonthsAfter(ctap_end_);
    for (std::size_t i = 0; i < loans_.size(); ++i) {
        const CorpLoanEntry& e = loans_[i];
        if (Empty(e)) continue;
        // Empty loans are skipped but still counted, so the number agrees with the one in the
        // choices.
        const std::string loan = "Loan " + std::to_string(i + 1);
        const bool madeInCTAP = e.date_made >= ctap_start_ && e.date_made <= ctap_end_;
        if (e.name.empty()) {
            *why = loan + ": name the participator or associate the loan was made to.";
            return kName;
        }
        if (e.date_made == 0) {
            *why = loan + ": key the date the loan was made.";
            return kDateMade;
        }
        // Once this has passed, a loan not made in the CTAP must have been made before it, which
        // the checks below rely on.
        if (e.date_made > ctap_end_) {
            *why = loan + ": the loan was made after the period's end (" + DateText(ctap_end_) + ").";
            return kDateMade;
        }
        if (!madeInCTAP && (e.advanced != 0 || e.released_in_period != 0)) {
            *why = loan + ": a loan made before the period is brought forward, not made in it; key what was repaid, "
                          "released or written off in the period as a repayment with its date.";
            return e.advanced != 0 ? kAdvanced : kReleasedInPeriod;
        }
        if (madeInCTAP && e.brought_forward != 0) {
            *why = loan + ": a loan made in the period is not brought forward into it.";
            return kBroughtForward;
        }
        // A loan brought forward may also be repaid within the period itself.
        const std::string inPeriod =
            madeInCTAP ? "" : " (or within the period, " + DateText(ctap_start_) + " to " + DateText(ctap_end_) + ")";
        if (!CorpLoanRepaymentDateFits(true, !madeInCTAP, ctap_start_, ctap_end_, e.within_9_months.GetDate())) {
            *why = loan + ": a repayment within nine months falls after " + DateText(ctap_end_) + " and by " +
                   DateText(limit) + inPeriod + ".";
            return kDateWithin;
        }
        if (!CorpLoanRepaymentDateFits(false, !madeInCTAP, ctap_start_, ctap_end_, e.after_9_months.GetDate())) {
            *why = loan + ": a repayment after nine months falls after " + DateText(limit) + inPeriod + ".";
            return kDateAfter;
        }
        // Both repayment columns count together against the loan, while released_in_period stays
        // out. With 1,000.00 brought forward, 600.00 and 400.00 pass, but 600.00 and 500.00 give
        // 110000 against 100000 pence and are refused.
        if (Cents(e.within_9_months.GetTotal()) + Cents(e.after_9_months.GetTotal()) >
            Cents(e.brought_forward) + Cents(e.advanced)) {
            *why = loan + ": more is repaid, released or written off than the loan brought forward and made.";
            return kRepaidWithin;
        }
    }
    return 0;
}

long CCT600AParticipantLoansForm::form_exit() {
    // Takes the fields once more so that Check sees what they hold now.
    Take();
    std::string why;
    const long field = Check(&why);
    if (field == 0) return 0;
    wp_messagebox(kTitle, why.c_str());
    return field;
}

bool CCT600AParticipantLoansForm::Run() {
    // Starts at the first loan, or at the new loan when there are none.
    Show(0);
    if (!process()) return false;
    // Cleared loans are dropped here at last. The list may end up empty and is still handed on to
    // be stored.
    std::vector<CorpLoanEntry> kept;
    for (const CorpLoanEntry& e : loans_)
        if (!Empty(e)) kept.push_back(e);
    if (CCorpLoan::StoreLoans(client_, period_id_, ctap_no_, ctap_end_, kept)) return true;
    wp_messagebox(kTitle, "^eThe loans to participators could not be kept; nothing was changed.");
    return false;
}

bool CT600Entry_CT600AParticipantLoans(HWND, const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                       long ctapStart, long ctapEnd) {
    if (client.client_no == 0 || ctapNo < 1 || ctapNo > 4 || ctapEnd == 0) {
        wp_display("Choose a client and a CTAP before entering its loans to participators.");
        return false;
    }
    CCT600AParticipantLoansForm form(client, periodId, ctapNo, ctapStart, ctapEnd);
    // A failed read has to stop here: Run would otherwise offer an incomplete list and store it in
    // place of the loans on file.
    if (!form.Load()) {
        // The read has said why (the file damaged, or the system's refusal to open or read it).
        wp_messagebox(kTitle, "^eThe loans to participators could not be read whole, so they are not shown. Nothing "
                              "was changed.");
        return false;
    }
    return form.Run();
}
