/*
 * Works out where one CTAP's loan relationship deficits go: to group relief, against total
 * profits, back to earlier periods, and what is left to carry forward along with the unused
 * amounts brought forward and brought back. The constructor finds the CTAP's record and result,
 * and Recalculate fills the model from them. Setters then change single figures, and
 * RecalculateAll brings the figures that rest on them into line. Save puts the model into the
 * schedule D case III and deductions records and writes both, but only once something has marked
 * the model changed.
 */
#include "computation/LoanRelationshipDeficitsModel.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"

namespace {

bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }

}  // namespace

// Without a record for the CTAP nothing is worked out and Save writes nothing. A missing result
// only makes the loan relationship profit count as nil.
CLoanRelationshipDeficitsModel::CLoanRelationshipDeficitsModel(std::int32_t code) : code_(NormaliseCTAPCode(code)) {
    record_ = GetCT600StructForCTAP(code_);
    result_ = GetCTAPDataForCTAP(code_);
    if (record_ != nullptr) static_cast<void>(Recalculate());  // always true
}

// Like the other plain setters, this stores one figure and leaves those that rest on it as they
// were until they are worked out again.
void CLoanRelationshipDeficitsModel::SetTotalDeficits(double value, bool mark) {
    total_deficits_ = value;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetAmountSetAgainstTotalProfits(double value, bool mark) {
    set_against_total_profits_ = value;
    Mark(mark);
}
// While this is on, the amount held stands. Once it is off, the next read works the default out
// again and replaces it.
void CLoanRelationshipDeficitsModel::SetSetAgainstTotalProfitsOverridden(bool on, bool mark) {
    set_against_total_overridden_ = on ? 1 : 0;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetCarriedBack(double value, bool mark) {
    carried_back_ = value;
    Mark(mark);
}
// A figure given here lasts until RecalculateAll, which works it out anew.
void CLoanRelationshipDeficitsModel::SetRemaining(double value, bool mark) {
    remaining_ = value;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetBroughtForward(double value, bool mark) {
    brought_forward_ = value;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetBroughtForwardUsed(double value, bool mark) {
    brought_forward_used_ = value;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetBroughtForwardUsedOverridden(bool on, bool mark) {
    brought_forward_used_overridden_ = on ? 1 : 0;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetBroughtForwardRemaining(double value, bool mark) {
    brought_forward_remaining_ = value;
    Mark(mark);
}
bool CLoanRelationshipDeficitsModel::SetBroughtBack(double value, bool mark) {
    brought_back_ = value;
    Mark(mark);
    return true;
}
void CLoanRelationshipDeficitsModel::SetBroughtBackUsed(double value, bool mark) {
    brought_back_used_ = value;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetBroughtBackRemaining(double value, bool mark) {
    brought_back_remaining_ = value;
    Mark(mark);
}
void CLoanRelationshipDeficitsModel::SetCarriedForward(double value, bool mark) {
    carried_forward_ = value;
    Mark(mark);
}

// Takes the surrender only if it fits in the total with the amount set against total profits and
// the carry-back; otherwise the old surrender and its default come back and the answer is false.
// The default gives way first: of 10000 with 3000 carried back and 4000 claimed, a surrender of
// 5000 cuts the claim to 2000 and is accepted, while 8000 leaves less than nothing and is refused.
bool CLoanRelationshipDeficitsModel::SetGroupRelief(double value, bool mark) {
    const double old = group_relief_;
    group_relief_ = value;
    CalcDefaultSetAgainstTotalProfits();
    bool accepted = true;
    if (kqdoubcmp(group_relief_ + AmountSetAgainstTotalProfits() + carried_back_, total_deficits_) > 0) {
        group_relief_ = old;
        CalcDefaultSetAgainstTotalProfits();
        accepted = false;
    }
    Mark(mark);
    return accepted;
}

// A reader of the worked-out amount through the public getter takes it as the model's: the model is changed.
double CLoanRelationshipDeficitsModel::GetAmountSetAgainstTotalProfits() {
    if (set_against_total_overridden_ == 0) changed_ = 1;
    return AmountSetAgainstTotalProfits();
}
// Works the default out at each read, so the answer follows the present surrender and carry-back.
// Unlike the public getter it does not mark the model changed, so the model's own workings use
// this one.
double CLoanRelationshipDeficitsModel::AmountSetAgainstTotalProfits() {
    CalcDefaultSetAgainstTotalProfits();
    return set_against_total_profits_;
}

// Marks the model changed only when the figure is worked out; reading an overridden one leaves the
// mark alone.
double CLoanRelationshipDeficitsModel::GetBroughtForwardUsed() {
    if (brought_forward_used_overridden_ == 0) changed_ = 1;
    return BroughtForwardUsed();
}
double CLoanRelationshipDeficitsModel::BroughtForwardUsed() {
    CalcDefaultBroughtForwardUsed();
    return brought_forward_used_;
}

// The period's result from the CTAP's loan relationship postings, as the Schedule D case III page works it out.
void CLoanRelationshipDeficitsModel::CalcTotalDeficits() {
    double period = 0.0;
    static_cast<void>(CalculateNonTradeDeficitCarriedForward(code_, &period));
    // A result below nil is a deficit and is held as a positive figure: -5000 gives deficits of
    // 5000.
    if (kqdoubcmp(period, 0.0) < 0) total_deficits_ = -period;
}

// The deductions page's original figure, held to what the surrender and the carry-back leave. Of
// 10000 with 2000 surrendered and 3000 carried back, 5000 is left: an original of 7000 gives 5000,
// one of 4000 stays 4000.
void CLoanRelationshipDeficitsModel::CalcDefaultSetAgainstTotalProfits() {
    if (set_against_total_overridden_ != 0 || record_ == nullptr) return;
    const double left = total_deficits_ - (group_relief_ + carried_back_);
    const double original = record_->deductions_and_reliefs.NonTradeDeficits.GetOriginal();
    set_against_total_profits_ = kqdoubcmp(left, 0.0) >= 0 && kqdoubcmp(original, left) > 0 ? left : original;
}

void CLoanRelationshipDeficitsModel::CalcRemaining() {
    remaining_ = total_deficits_ - group_relief_ - AmountSetAgainstTotalProfits() - carried_back_;
}

// The lesser of the amount brought forward and the profits: 6000 brought forward against profits
// of 2500 uses 2500.
void CLoanRelationshipDeficitsModel::CalcDefaultBroughtForwardUsed() {
    if (brought_forward_used_overridden_ != 0 || record_ == nullptr) return;
    const double profits = GetProfitsBeforeOtherDeductions(record_, code_);
    brought_forward_used_ = kqdoubcmp(brought_forward_, profits) < 0 ? brought_forward_ : profits;
}

void CLoanRelationshipDeficitsModel::CalcBroughtForwardRemaining() {
    if (Positive(brought_forward_)) brought_forward_remaining_ = brought_forward_ - BroughtForwardUsed();
}

// Only a loan relationship profit can take what is brought back, so a loss or a missing result
// uses none of it.
void CLoanRelationshipDeficitsModel::CalcBroughtBackUsed() {
    if (!Positive(brought_back_)) return;
    const double profit = result_ != nullptr && Positive(result_->loan_relationships) ? result_->loan_relationships : 0.0;
    if (kqdoubcmp(profit, brought_back_) > 0) {
        brought_back_used_ = brought_back_;
    } else {
        brought_back_used_ = profit;
        // Marked here so that Save writes the record even when no setter has marked a change.
        changed_ = 1;
    }
}

void CLoanRelationshipDeficitsModel::CalcBroughtBackRemaining() { brought_back_remaining_ = brought_back_ - brought_back_used_; }

void CLoanRelationshipDeficitsModel::CalcCarriedForward() {
    carried_forward_ = remaining_ + brought_forward_remaining_ + brought_back_remaining_;
}

// The carried forward figure comes last because it adds up the three remainders worked out before
// it. The total deficits and the used part of what was brought back are taken as they stand, so a
// figure given through SetBroughtBackUsed is kept.
void CLoanRelationshipDeficitsModel::RecalculateAll() {
    CalcDefaultSetAgainstTotalProfits();
    CalcRemaining();
    CalcDefaultBroughtForwardUsed();
    CalcBroughtForwardRemaining();
    CalcBroughtBackRemaining();
    CalcCarriedForward();
}

bool CLoanRelationshipDeficitsModel::Recalculate() {
    if (record_ == nullptr) return true;
    // The pages read on the way set the CTAP codes to the CTAP they read: the caller's are put back.
    struct KeptCodes {
        std::int32_t current = g_CurrentCTAPCode, compute = g_ComputeCTAPCode;
        ~KeptCodes() {
            g_CurrentCTAPCode = current;
            g_ComputeCTAPCode = compute;
        }
    } kept;
    const CT600ScheduleDIIIRecord& s = record_->schedule_d_case_3.record;
    const ORValue& againstTotal = record_->deductions_and_reliefs.NonTradeDeficits;
    // The total has to come first: SetGroupRelief tests the stored surrender against it.
    CalcTotalDeficits();
    static_cast<void>(SetGroupRelief(s.surrendered_group_relief, false));
    SetCarriedBack(s.carried_back, false);
    set_against_total_overridden_ = againstTotal.GetOverridden() ? 1 : 0;
    // This follows SetCarriedBack because the default depends on the carry-back; the one
    // SetGroupRelief worked out came before that figure was loaded.
    if (set_against_total_overridden_ != 0) SetAmountSetAgainstTotalProfits(againstTotal.GetVal(), true);
    else CalcDefaultSetAgainstTotalProfits();
    CalcRemaining();
    SetBroughtForward(s.bf_total, false);
    brought_forward_used_overridden_ = s.bf_utilised_overridden != 0 ? 1 : 0;
    if (brought_forward_used_overridden_ != 0) SetBroughtForwardUsed(s.bf_utilised, false);
    else CalcDefaultBroughtForwardUsed();
    CalcBroughtForwardRemaining();
    static_cast<void>(SetBroughtBack(s.brought_back, false));
    if (Positive(brought_back_)) CalcBroughtBackUsed();
    CalcBroughtBackRemaining();
    CalcCarriedForward();
    return true;
}

// Answers 1 only when both records were written. A 0 can also mean that there was nothing to save,
// so by itself it does not tell a caller that a write failed.
int CLoanRelationshipDeficitsModel::Save() {
    if (changed_ == 0 || record_ == nullptr) return 0;
    CT600ScheduleDIIIRecord& s = record_->schedule_d_case_3.record;
    ORValue& againstTotal = record_->deductions_and_reliefs.NonTradeDeficits;
    s.surrendered_group_relief = group_relief_;
    // Only an overridden amount is put on the deductions page; for a worked-out one the flag alone
    // is cleared.
    if (set_against_total_overridden_ != 0) againstTotal.SetOverride(AmountSetAgainstTotalProfits());
    else againstTotal.overridden = 0;
    s.carried_back = carried_back_;
    s.bf_total = brought_forward_;
    s.bf_utilised_overridden = brought_forward_used_overridden_;
    // Stored whether overridden or not, but Recalculate reads it back only when the flag is set
    // and otherwise works it out from the profits.
    s.bf_utilised = BroughtForwardUsed();
    s.brought_back = brought_back_;
    s.cf_total = GetCarriedForward();
    const bool deficits = WriteScheduleDIII(code_) != 0;
    // Tried even when the first write failed, so one record may be written without the other.
    const int deductions = WriteDeductionsAndReliefs(code_) ? 1 : 0;
    return deficits ? deductions : 0;
}
