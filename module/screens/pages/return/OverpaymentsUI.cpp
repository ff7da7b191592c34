/*
 * Shows and stores the repayments, repayment claims and payee details of a period's CTAPs on three
 * tabbed pages. Each page keeps its own selected CTAP and a map of entries by CTAP. Load fills the
 * fields from that map, or from the CT600 record the first time, and Collect copies the fields
 * back into it. On OK the container calls Save on each page, which rereads the block of each CTAP
 * held, puts in the page's values and writes it. The first and third pages share the repayments
 * block, so each must change only its own members.
 */
#include "screens/pages/return/OverpaymentsUI.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bustax/validation.h"
#include "menus/listmenu.h"
#include "practice/bankdetails.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/ct600/ReturnAddress.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "screens/client/PageForms.h"
#include "sharedstrings/StringTableDEvu.h"
#include "windows/windows.h"
#include "winctl/boxes.h"

namespace {

// Used for figures and texts that are shown but not keyed, such as the repayments worked out
// elsewhere and the bank details.
constexpr unsigned kShown = FP_FLAG_PROTECT;
// Combined with VK_F1 for the second help key, which key_pressed tells from the plain one.
constexpr unsigned kF1WithModifiers = 0x30000;

// The record functions here take this code, while the pages and their entry maps go by CTAPNo.
std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

// An amount above what a money field takes is said; the field keeps it.
void SayIfOutOfRange(const fp_FORM& form, long field) {
    const fp_FIELD* f = form.find_field(field);
    // The type is tested before the cast, so a caller may pass a field of another kind, as the
    // claims page does with its tick boxes.
    if (f == nullptr || f->type() != FP_TYPE_MONEY) return;
    // An amount equal to FP_MONEY_MAX is still accepted.
    if (static_cast<const fp_MONEY_FIELD*>(f)->get_null_money_value() <= FP_MONEY_MAX) return;
    wp_messagebox("Error", "^eMoney value entered out of range");
}

void SetTexts(fp_FORM& form, std::initializer_list<std::pair<long, const char*>> texts) {
    for (const auto& [id, text] : texts) form.set_control_text(id, text);
}

const fp_DIALOG_REGISTRATION kContainerDialog{{kOverpaymentsDialog,
                                               "Overpayments and Repayment Claims",
                                               {{1020, "Tabs", fp_CONTROL_KIND::Static}, {1, "OK"}, {2, "Cancel"}}}};

// The captions are those of the current edition; RepaymentUI::Load rewrites the ones that differ
// between editions, so a changed caption must be changed there too. The pound sign's literal is
// split before "20" because the hex escape would otherwise take in the digits after it.
const fp_DIALOG_REGISTRATION kRepaymentDialogControls{
    {kRepaymentDialog,
     "Repayment",
     {{kRPPicker, "Corporation Tax Accounting Period"},
      {21251, "Repayments for the period covered by this return", fp_CONTROL_KIND::Static},
      {kRPSmallRepaymentsTick, "Do not repay \xC2\xA3" "20 or less"},
      {kRPDoNotRepayCaption, "Do not repay sums of", fp_CONTROL_KIND::Static},
      {1021, "860", fp_CONTROL_KIND::Static},
      {kRPDoNotRepaySumsOf, "Do not repay sums of"},
      {21254, "Repayment of Corporation Tax", fp_CONTROL_KIND::Static},
      {1023, "865", fp_CONTROL_KIND::Static},
      {kRPCorporationTax, "Repayment of Corporation Tax"},
      {21255, "Repayment of income tax", fp_CONTROL_KIND::Static},
      {1025, "870", fp_CONTROL_KIND::Static},
      {kRPIncomeTax, "Repayment of income tax"},
      {21258, "Payable Research and Development tax credit", fp_CONTROL_KIND::Static},
      {1027, "875", fp_CONTROL_KIND::Static},
      {kRPRDCredit, "Payable Research and Development tax credit"},
      {21260, "Payable Research and Development expenditure credit", fp_CONTROL_KIND::Static},
      {1037, "880", fp_CONTROL_KIND::Static},
      {1038, "", fp_CONTROL_KIND::Static},
      {kRPRDExpenditureCredit, "Payable Research and Development expenditure credit"},
      {21275, "Payable creative tax credit", fp_CONTROL_KIND::Static},
      {1029, "885", fp_CONTROL_KIND::Static},
      {1030, "", fp_CONTROL_KIND::Static},
      {kRPCreativeCredit, "Payable creative tax credit"},
      {21270, "Payable land remediation of life assurance company tax credit", fp_CONTROL_KIND::Static},
      {1031, "890", fp_CONTROL_KIND::Static},
      {kRPLandOrLifeCredit, "Payable land remediation or life assurance company tax credit"},
      {1033, "895", fp_CONTROL_KIND::Static},
      {kRPFirstYearCredit, "Payable capital allowances first-year tax credit "}}}};

// RepaymentClaimsUI::Load sets captions and box numbers again for the edition of the CTAP shown,
// so a wording changed here alone does not last.
const fp_DIALOG_REGISTRATION kRepaymentClaimsDialogControls{
    {kRepaymentClaimsDialog,
     "Repayment Claims",
     {{kRCPicker, "Corporation Tax Accounting Period"},
      {23204, "Surrender of tax refund within group", fp_CONTROL_KIND::Static},
      {1026, "900", fp_CONTROL_KIND::Static},
      {kRCSurrendered, "Surrender of tax refund within group"},
      {kRCNoticeAttached, "Select box 905 if the joint Notice is attached"},
      {1033, "905", fp_CONTROL_KIND::Static},
      {kRCNoticeWillFollow, "Select box 910 if the joint Notice will follow"},
      {1035, "910", fp_CONTROL_KIND::Static},
      {1028, "Please stop repayment of the following amount until we send you the Notice", fp_CONTROL_KIND::Static},
      {1029, "915", fp_CONTROL_KIND::Static},
      {kRCStopped, "Please stop repayment of the following amount until we send you the Notice"}}}};

// The box numbers here are overwritten by PaymentToPersonUI::Load from its tables; the wording of
// the captions stays the same for both editions.
const fp_DIALOG_REGISTRATION kPaymentToPersonDialogControls{
    {kPaymentToPersonDialog,
     "Bank Details and Payment to Person",
     {{kPPPicker, "Corporation Tax Accounting Period"},
      {23200, "Bank details (for person to whom a repayment is to be made)", fp_CONTROL_KIND::Group},
      {kPPBankDetails, "&Bank Details"},
      {kPPClearBank, "C&lear Bank"},
      {23211, "920", fp_CONTROL_KIND::Static},
      {kPPBankName, "Name of bank or building society"},
      {23219, "925", fp_CONTROL_KIND::Static},
      {kPPSortCode, "Branch sort code"},
      {23223, "930", fp_CONTROL_KIND::Static},
      {kPPAccountNumber, "Account number"},
      {23227, "935", fp_CONTROL_KIND::Static},
      {kPPAccountName, "Name of account"},
      {23231, "940", fp_CONTROL_KIND::Static},
      {kPPSocietyReference, "Building society reference"},
      {23232, "Payments to a person other than the company", fp_CONTROL_KIND::Group},
      {23216, "945", fp_CONTROL_KIND::Static},
      {kPPStatus, "Status"},
      {23234, "950", fp_CONTROL_KIND::Static},
      {kPPCompanyName, "Company name"},
      {23237, "955", fp_CONTROL_KIND::Static},
      {kPPAuthorise, "Authorise"},
      {23240, "960", fp_CONTROL_KIND::Static},
      {kPPAddress1, "Address"},
      {kPPAddress2, "Address line 2"},
      {kPPAddress3, "Address line 3"},
      {kPPAddress4, "Address line 4"},
      {kPPAddress5, "Address line 5"},
      {kPPPostcode, "Postcode"},
      {23243, "965", fp_CONTROL_KIND::Static},
      {kPPNomineeReference, "Nominee reference"},
      {23246, "970", fp_CONTROL_KIND::Static},
      {kPPName, "Name"}}}};

// The repayment page's rows of boxes 880 and 885 (current edition) and its small-repayments tick (earlier).
const std::vector<long> kSmallRepaymentsTickRow = {kRPSmallRepaymentsTick};
// Each credit's caption, box number and amount are listed with it, so that the whole row is shown
// or hidden together.
const std::vector<long> kLaterCreditRows = {21260, kRPRDExpenditureCredit, 1038, 1037, 21275, kRPCreativeCredit, 1030, 1029};

// Every page: the period's CTAPs in its picker, which neither greys itself nor marks the page changed, and F8 kept
// by the page.
void PreparePage(fp_FORM& form, fp_CTAPPICKER_FIELD& picker) {
    picker.setCTAPs(CTAPPeriodLines());
    picker.setAutoDisable(false);
    // Choosing a CTAP only changes what is shown, so it must not count as an edit.
    form.inhibit_form_data_changed_for_field(picker.id());
    form.takeover_key_in_form(VK_F8, "", 0, true);
}

// The CTAP chosen in a page's picker when it is another than the one shown.
bool OtherCTAPChosen(const fp_CTAPPICKER_FIELD& picker, CTAPNo shown, CTAPNo* chosen) {
    *chosen = static_cast<CTAPNo>(picker.getSelectedCTAP());
    // A value below 1 is no CTAP. *chosen is written in either case, so it means something only
    // when the answer is true.
    return *chosen != shown && static_cast<int>(*chosen) >= 1;
}

void ShowRows(fp_FORM& form, const std::vector<long>& ids, bool show) {
    for (long id : ids) form.show_field(id, show);
}

}  // namespace

// ---- Repayment page ----

RepaymentUI::RepaymentUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap)
    : fp_FORM(kRepaymentDialog),
      picker_(kRPPicker, periodId, periodStart, false),
      tick_(kRPSmallRepaymentsTick),
      small_(kRPDoNotRepaySumsOf, 15, 2, FP_FLAG_NO_NEGATIVES),
      corporation_tax_(kRPCorporationTax, 15, 2, kShown),
      income_tax_(kRPIncomeTax, 15, 2, kShown),
      rd_credit_(kRPRDCredit, 15, 2, kShown),
      rd_expenditure_credit_(kRPRDExpenditureCredit, 15, 2, kShown),
      creative_credit_(kRPCreativeCredit, 15, 2, kShown),
      land_or_life_credit_(kRPLandOrLifeCredit, 15, 2, kShown),
      first_year_credit_(kRPFirstYearCredit, 15, 2, kShown),
      ctap_(ctap) {
    PreparePage(*this, picker_);
}

std::int32_t RepaymentUI::Code() const { return CodeOf(ctap_); }

// The picker is set first, so that it names the same CTAP as the figures Load shows.
void RepaymentUI::Open() {
    picker_.setSelectedCTAP(static_cast<int>(ctap_));
    Load();
}

// Sets the captions and rows for the CTAP's edition, then the figures, and last which fields can
// be keyed, since that depends on the figures just set.
void RepaymentUI::Load() {
    const std::int32_t code = Code();
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    if (earlier)
        SetTexts(*this, {{1021, "140"}, {21251, "Repayment"}, {21254, "Repayment of corporation tax"}, {1023, "141"},
                         {21255, "Repayment of income tax"}, {1025, "142"},
                         {21258, "Payable research and development tax credit"}, {1027, "143"},
                         {21270, "Payable land remediation tax credit"}, {1031, "144"}, {1033, "175"}});
    else
        SetTexts(*this, {{1021, "860"}, {21251, "Repayments for the period covered by this return"},
                         {21254, "Repayment of Corporation Tax"}, {1023, "865"}, {21255, "Repayment of income tax"},
                         {1025, "870"}, {21258, "Payable Research and Development tax credit"}, {1027, "875"},
                         {21270, "Payable land remediation of life assurance company tax credit"}, {1031, "890"},
                         {1033, "895"}});
    // The two sets of rows are exact opposites: an earlier CTAP has the tick and no boxes 880 and
    // 885, a later one the reverse.
    ShowRows(*this, kSmallRepaymentsTickRow, earlier);
    ShowRows(*this, kLaterCreditRows, !earlier);

    // The order of this array is the order of Entry::amounts. Collect has the same list and values
    // below follows it too, so all three must change together.
    fp_MONEY_FIELD* amounts[7] = {&corporation_tax_,       &income_tax_,      &rd_credit_,
                                  &rd_expenditure_credit_, &creative_credit_, &land_or_life_credit_,
                                  &first_year_credit_};
    // Figures already held win over the record, because they may contain something keyed and not
    // yet stored.
    const auto held = entries_.find(ctap_);
    if (held != entries_.end()) {
        tick_.set(held->second.tick);
        small_.set(held->second.small);
        for (int i = 0; i < 7; ++i) amounts[i]->set(held->second.amounts[i]);
    } else if (CT600Struct* r = GetCT600StructForCTAP(code)) {
        static_cast<void>(ReadRepayments(code));  // a block that cannot be read shows as empty
        const CT600RepaymentFigures f = GetCT600Repayments(*r);
        // Only the value 1 ticks the box. Save writes back 1 or 0.
        tick_.set(f.do_not_repay_20_pounds == 1);
        small_.set(f.do_not_repay_sums_of);
        // The start day of the CTAP goes into the repayment calculation; without a result record
        // day 0 is passed instead.
        const ctap_datastruct* result = GetCTAPDataForCTAP(code);
        const double values[7] = {f.repayment_of_corporation_tax,
                                  f.repayment_of_income_tax,
                                  f.payable_rd_credit,
                                  f.payable_rd_expenditure_credit,
                                  r->reconciliation.PayableFilmTaxCredit,
                                  f.payable_land_or_life_credit,
                                  CalculateRepaymentDue(*r, result != nullptr ? result->ctap_start.GetDay() : 0)};
        // Index 4, the creative credit, comes straight from the reconciliation, and index 6 from
        // CalculateRepaymentDue; the other five come from the repayments block.
        for (int i = 0; i < 7; ++i) amounts[i]->set(values[i]);
        // This puts the CTAP into entries_, so it is shown from there next time and is stored on
        // OK even if nothing was changed.
        Collect();
    }
    if (earlier) {
        // In the earlier edition the tick and the sum exclude each other. With a sum of 50.00 and
        // no tick, the sum can be keyed and the tick is greyed; with the tick set and a sum of 0,
        // it is the other way round.
        small_.enable(!tick_.get());
        tick_.enable(kqdoubcmp(small_.get(), 0.0) <= 0);
    } else {
        // The tick is hidden in this edition, so nothing restricts the sum. Both are enabled again
        // because an earlier CTAP shown before may have greyed one.
        small_.enable(true);
        tick_.enable(true);
    }
}

// Files the fields under ctap_, adding the entry if there is none. It must therefore run while
// ctap_ still names the CTAP on the screen.
void RepaymentUI::Collect() {
    Entry& e = entries_[ctap_];
    e.tick = tick_.get();
    e.small = small_.get();
    const fp_MONEY_FIELD* amounts[7] = {&corporation_tax_,       &income_tax_,      &rd_credit_,
                                        &rd_expenditure_credit_, &creative_credit_, &land_or_life_credit_,
                                        &first_year_credit_};
    for (int i = 0; i < 7; ++i) e.amounts[i] = amounts[i]->get();
}

long RepaymentUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kRPPicker) {
        CTAPNo chosen{};
        if (exitCode != FP_EXIT_CHOICE || !OtherCTAPChosen(picker_, ctap_, &chosen)) return 0;
        // The order matters: Collect files the old figures under the old CTAP, and only then does
        // ctap_ change and Load fill the fields. Changing ctap_ first would file them under the
        // new CTAP.
        Collect();
        ctap_ = chosen;
        Load();
        return 0;
    }
    if (field == kRPSmallRepaymentsTick && exitCode == FP_EXIT_PUSHED) {
        // Ticking sets the sum to 0 before greying it, so no amount is left behind in a field that
        // cannot be keyed.
        if (tick_.get()) small_.set(0);
        small_.enable(!tick_.get());
        return 0;
    }
    if (field == kRPDoNotRepaySumsOf) {
        SayIfOutOfRange(*this, field);
        // Rounding comes before the comparison, so the tick follows the value that the field ends
        // up with.
        small_.set(kqround(small_.get(), 0, 2));
        if (CTAPStartsBeforeLegislationDate(Code())) tick_.enable(kqdoubcmp(small_.get(), 0.0) <= 0);
    }
    return 0;
}

// Collects the page on show first, as its latest keying is not in the map yet. A failed write
// makes the answer false but does not stop the remaining CTAPs.
bool RepaymentUI::Save() {
    Collect();
    bool stored = true;
    for (const auto& [ctap, e] : entries_) {
        const std::int32_t code = CodeOf(ctap);
        CT600Struct* r = GetCT600StructForCTAP(code);
        // A CTAP without a CT600 record has nowhere to keep its figures; it is passed over and
        // does not count as a failure.
        if (r == nullptr) continue;
        static_cast<void>(ReadRepayments(code));  // the stored account is kept as it was read
        CT600RepaymentFigures f = GetCT600Repayments(*r);
        // Only the tick and the sum are taken from the page. The seven amounts are for display and
        // are not written back, and the bank account belongs to PaymentToPersonUI.
        f.do_not_repay_20_pounds = e.tick ? 1 : 0;
        f.do_not_repay_sums_of = e.small;
        SetCT600Repayments(*r, f);
        if (!WriteRepayments(code)) stored = false;
    }
    return stored;
}

// ---- Repayment claims page ----

RepaymentClaimsUI::RepaymentClaimsUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap)
    : fp_FORM(kRepaymentClaimsDialog),
      picker_(kRCPicker, periodId, periodStart, false),
      attached_(kRCNoticeAttached),
      will_follow_(kRCNoticeWillFollow),
      surrendered_(kRCSurrendered, 15, 2, FP_FLAG_NO_NEGATIVES),
      stopped_(kRCStopped, 15, 2, FP_FLAG_NO_NEGATIVES),
      ctap_(ctap) {
    PreparePage(*this, picker_);
}

void RepaymentClaimsUI::Open() {
    picker_.setSelectedCTAP(static_cast<int>(ctap_));
    Load();
}

// Works like RepaymentUI::Load: captions for the edition, then the entry held for the CTAP or,
// failing that, the record. No field's enabling depends on the figures here, so a held entry can
// return early.
void RepaymentClaimsUI::Load() {
    const std::int32_t code = CodeOf(ctap_);
    if (CTAPStartsBeforeLegislationDate(code))
        SetTexts(*this, {{23204, "Amount Surrendered"}, {1026, "145"}, {1031, "Joint notice is attached"},
                         {1033, "146"}, {1032, "Joint notice will follow"}, {1035, "147"}, {1028, "Stop repayment of"},
                         {1029, "148"}});
    else
        SetTexts(*this, {{23204, "Surrender of tax refund within group"}, {1026, "900"},
                         {1031, "Select box 905 if the joint Notice is attached"}, {1033, "905"},
                         {1032, "Select box 910 if the joint Notice will follow"}, {1035, "910"},
                         {1028, "Please stop repayment of the following amount until we send you the Notice"},
                         {1029, "915"}});
    const auto held = entries_.find(ctap_);
    if (held != entries_.end()) {
        surrendered_.set(held->second.surrendered);
        attached_.set(held->second.attached);
        will_follow_.set(held->second.will_follow);
        stopped_.set(held->second.stopped);
        return;
    }
    if (CT600Struct* r = GetCT600StructForCTAP(code)) {
        static_cast<void>(ReadRepaymentClaims(code));  // a block that cannot be read shows as empty
        const CT600RepaymentClaimFigures c = GetCT600RepaymentClaims(*r);
        surrendered_.set(c.surrendered);
        // joint_notice is one number behind two boxes: 1 ticks attached, 2 ticks will follow, and
        // any other value ticks neither.
        attached_.set(c.joint_notice == 1);
        will_follow_.set(c.joint_notice == 2);
        stopped_.set(c.stopped);
        // From now on the entry stands for the CTAP, and form_exit checks it even if the person
        // changes nothing.
        Collect();
    }
}

void RepaymentClaimsUI::Collect() {
    Entry& e = entries_[ctap_];
    e.surrendered = surrendered_.get();
    e.attached = attached_.get();
    e.will_follow = will_follow_.get();
    e.stopped = stopped_.get();
}

long RepaymentClaimsUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kRCPicker) {
        CTAPNo chosen{};
        if (exitCode != FP_EXIT_CHOICE || !OtherCTAPChosen(picker_, ctap_, &chosen)) return 0;
        Collect();
        ctap_ = chosen;
        Load();
        return 0;
    }
    // At most one of the two joint-notice boxes is ticked.
    if (field == kRCNoticeAttached && attached_.get() && will_follow_.get()) will_follow_.set(false);
    // The box being left keeps its tick and the other loses it: with box 905 ticked, ticking box
    // 910 clears 905.
    if (field == kRCNoticeWillFollow && will_follow_.get() && attached_.get()) attached_.set(false);
    SayIfOutOfRange(*this, field);
    return 0;
}

// A surrender of a refund goes to the return with its amount and whether the joint notice is attached or will
// follow; a repayment stopped until the notice comes is part of such a surrender. A CTAP whose figures the return
// could not state is named and shown.
long RepaymentClaimsUI::form_exit() {
    // Without this the checks would run on the entry as it was last collected, not on what is now
    // in the fields.
    Collect();
    for (const auto& [ctap, e] : entries_) {
        const std::int32_t code = CodeOf(ctap);
        const bool surrendered = e.surrendered > 0.0;
        std::string why;
        // The amount surrendered is where most of the messages lead; the missing notice below
        // names its own field.
        long field = kRCSurrendered;
        // Only a refund the company is due can be surrendered (CTA 2010 s.963): the CTAP's repayment as its
        // figures stand.
        if (CT600Struct* r = GetCT600StructForCTAP(code); r != nullptr && surrendered) {
            // The repayments block is read first because the refund due is worked out from the
            // record in memory.
            static_cast<void>(ReadRepayments(code));  // a CTAP without a stored record works its figures out
            why = SurrenderAboveRefundDue(e.surrendered, TaxRefundDue(*r));
        }
        // The joint Notice goes with a surrender, from the return of April 2015 on.
        if (why.empty() && !CTAPStartsBeforeLegislationDate(code)) {
            // The three cases for a later CTAP: 0 surrendered with 100.00 stopped asks for the
            // amount; 500.00 surrendered with neither box ticked asks for the notice; 0
            // surrendered with a box ticked asks for the amount or a cleared box. With 500.00
            // surrendered and one box ticked, all three are passed.
            if (!surrendered && e.stopped > 0.0) {
                why = "A repayment stopped until the Notice (box 915) is part of a surrender of a tax refund within "
                      "the group: enter the amount surrendered (box 900), or clear box 915.";
            } else if (surrendered && !e.attached && !e.will_follow) {
                why = "A surrender of a tax refund within the group (box 900) is filed with the joint Notice: select "
                      "box 905 if it is attached or box 910 if it will follow.";
                field = kRCNoticeAttached;
            } else if (!surrendered && (e.attached || e.will_follow)) {
                why = "The joint Notice (box 905 or 910) goes with a surrender of a tax refund within the group: "
                      "enter the amount surrendered (box 900), or clear the box.";
            }
        }
        if (why.empty()) continue;
        // The message names no CTAP, so the page moves to the one at fault. Its fields were
        // collected at the top, so switching loses nothing, and Load fills them from the entry
        // held.
        if (ctap != ctap_) {
            ctap_ = ctap;
            picker_.setSelectedCTAP(static_cast<int>(ctap_));
            Load();
        }
        wp_messagebox("Overpayments and Repayment Claims", why.c_str());
        return field;
    }
    return 0;
}

// Follows the same path as RepaymentUI::Save, on the claims block: collect, then read, change and
// write for each CTAP held.
bool RepaymentClaimsUI::Save() {
    Collect();
    bool stored = true;
    for (const auto& [ctap, e] : entries_) {
        const std::int32_t code = CodeOf(ctap);
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) continue;
        static_cast<void>(ReadRepaymentClaims(code));  // the 2002 claim is kept as it was read
        CT600RepaymentClaimFigures c = GetCT600RepaymentClaims(*r);
        c.surrendered = e.surrendered;
        // Turns the two boxes back into the one number Load reads: 1 for attached, 2 for will
        // follow, 0 for neither. Were both ticked, attached would win.
        c.joint_notice = e.attached ? 1 : (e.will_follow ? 2 : 0);
        c.stopped = e.stopped;
        SetCT600RepaymentClaims(*r, c);
        if (!WriteRepaymentClaims(code)) stored = false;
    }
    return stored;
}

// ---- Bank details and payment to a person page ----

PaymentToPersonUI::PaymentToPersonUI(const PMCO_INT_REF& client, std::int32_t periodId, std::int32_t periodStart,
                                     CTAPNo ctap)
    : fp_FORM(kPaymentToPersonDialog),
      client_(client),
      picker_(kPPPicker, periodId, periodStart, false),
      bank_details_(kPPBankDetails),
      clear_bank_(kPPClearBank),
      bank_name_(kPPBankName, 55, kShown),
      sort_code_(kPPSortCode, 8, kShown),
      account_number_(kPPAccountNumber, 40, kShown),
      account_name_(kPPAccountName, 40, kShown),
      society_reference_(kPPSocietyReference, 40, kShown),
      status_(kPPStatus, 127),
      company_name_(kPPCompanyName, 120, kShown),
      authorise_(kPPAuthorise, 127),
      address1_(kPPAddress1, 28),
      address2_(kPPAddress2, 28),
      address3_(kPPAddress3, 28),
      address4_(kPPAddress4, 18),
      address5_(kPPAddress5, 20),
      postcode_(kPPPostcode, 8),
      nominee_reference_(kPPNomineeReference, 127),
      name_(kPPName, 127),
      ctap_(ctap) {
    PreparePage(*this, picker_);
}

// Gives the texts a fixed numbering that Entry::texts shares: 0 to 4 the bank details, 5 status, 6
// company name, 7 authorise, 8 to 12 the address, 13 the postcode, 14 the nominee reference, 15
// the name. Other methods use these numbers directly, so a new field in the middle shifts them
// all. The index is not checked and must be below kTexts.
fp_STRING_FIELD* PaymentToPersonUI::Text(int i) {
    fp_STRING_FIELD* fields[kTexts] = {&bank_name_, &sort_code_,        &account_number_, &account_name_,
                                       &society_reference_, &status_,   &company_name_,   &authorise_,
                                       &address1_,  &address2_,         &address3_,       &address4_,
                                       &address5_,  &postcode_,         &nominee_reference_, &name_};
    return fields[i];
}

void PaymentToPersonUI::Open() {
    picker_.setSelectedCTAP(static_cast<int>(ctap_));
    Load();
}

// Empties texts 0 to 4 only. The account and bank ids are left to the caller.
void PaymentToPersonUI::ClearBankTexts() {
    for (int i = 0; i < 5; ++i) Text(i)->set("");
}

// Fills the five bank texts and bank_id_ from account_id_. With no account it answers false and
// touches nothing, so the caller has to clear the old texts.
bool PaymentToPersonUI::RetrieveBankDetails() {
    if (account_id_ == 0) return false;
    // The buffer starts as zeros, so a retrieval that writes nothing into it gives a bank id of 0.
    unsigned char account[kBankAccountRecordLength] = {};
    // An account the store does not know leaves its texts empty.
    static_cast<void>(BDRetrieveAccount(account, static_cast<std::int32_t>(account_id_), GetTkConf()));
    std::int32_t bankId = 0;
    // The bank id is the four bytes at offset 4 of the account record. They are copied out because
    // a byte buffer need not be aligned for an integer.
    std::memcpy(&bankId, account + 4, sizeof bankId);
    bank_id_ = static_cast<std::uint32_t>(bankId);
    const BankAccountTexts t = ReadBankAccountTexts(static_cast<std::int32_t>(account_id_), GetTkConf());
    bank_name_.set(t.bank_name);
    sort_code_.set(t.sort_code);
    account_number_.set(t.account_number);
    account_name_.set(t.account_name);
    society_reference_.set(t.building_society_reference);
    return true;
}

void PaymentToPersonUI::Load() {
    const std::int32_t code = CodeOf(ctap_);
    // The three tables run in parallel: label 23211 shows "920" or, for an earlier CTAP, "149".
    // The earlier numbers are not a plain run, as the last one goes from "158" to "160", so they
    // are listed and not computed.
    static constexpr long kLabels[] = {23211, 23219, 23223, 23227, 23231, 23216, 23234, 23237, 23240, 23243, 23246};
    static constexpr const char* kCurrent[] = {"920", "925", "930", "935", "940", "945",
                                               "950", "955", "960", "965", "970"};
    static constexpr const char* kEarlier[] = {"149", "150", "151", "152", "153", "154",
                                               "155", "156", "157", "158", "160"};
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    for (std::size_t i = 0; i < std::size(kLabels); ++i)
        set_control_text(kLabels[i], earlier ? kEarlier[i] : kCurrent[i]);

    const auto held = entries_.find(ctap_);
    if (held != entries_.end()) {
        // The ids are restored with the texts. Otherwise Save would store the texts of this CTAP
        // with the account of the one shown before.
        account_id_ = held->second.account_id;
        bank_id_ = held->second.bank_id;
        for (int i = 0; i < kTexts; ++i) Text(i)->set(held->second.texts[i]);
        return;
    }
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    // Two blocks feed this page: the repayments block holds the bank account's id, the other one
    // the payee's texts.
    static_cast<void>(ReadRepayments(code));      // a block that cannot be read shows as empty
    static_cast<void>(ReadPaymentToPerson(code));
    account_id_ = GetCT600Repayments(*r).bank_account_id;
    // With no account chosen, the bank id and texts of the CTAP shown before have to be cleared
    // here.
    if (!RetrieveBankDetails()) {
        bank_id_ = 0;
        ClearBankTexts();
    }
    const CT600PaymentToPersonTexts p = GetCT600PaymentToPerson(*r);
    // These eleven texts go to fields 5 to 15, so their order must match Text: the first, status,
    // goes to 5 and the last, signing, to 15.
    const std::string* texts[11] = {&p.status,     &p.company_name, &p.authorised, &p.address[0],
                                    &p.address[1], &p.address[2],   &p.address[3], &p.address[4],
                                    &p.postcode,   &p.nominee_reference, &p.signing};
    for (int i = 0; i < 11; ++i) Text(5 + i)->set(*texts[i]);
    Collect();
}

void PaymentToPersonUI::Collect() {
    Entry& e = entries_[ctap_];
    e.account_id = account_id_;
    e.bank_id = bank_id_;
    for (int i = 0; i < kTexts; ++i) e.texts[i] = Text(i)->get();
}

// Opens the bank account list at the present account and takes over the one chosen.
void PaymentToPersonUI::BrowseBankAccounts() {
    BDBROWSE request;
    request.client = client_;
    request.conf = GetTkConf();
    request.mode = 1;
    request.account_id = static_cast<std::int32_t>(account_id_);
    // An answer of 0 keeps the account the page had. Its details are read again below in either
    // case.
    if (BDBrowseAccounts(&request) != 0) account_id_ = static_cast<std::uint32_t>(request.account_id);
    if (!RetrieveBankDetails()) ClearBankTexts();
    Collect();
}

long PaymentToPersonUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kPPBankDetails && exitCode == FP_EXIT_PUSHED) {
        BrowseBankAccounts();
    } else if (field == kPPClearBank && exitCode == FP_EXIT_PUSHED) {
        // The ids are cleared along with the texts, because Save stores the ids: emptying the
        // texts alone would leave the account on the return.
        account_id_ = 0;
        bank_id_ = 0;
        ClearBankTexts();
        Collect();
    } else if (CTAPNo chosen{}; field == kPPPicker && exitCode == FP_EXIT_CHOICE &&
                                OtherCTAPChosen(picker_, ctap_, &chosen)) {
        // As on the other pages, the old CTAP is collected before ctap_ changes.
        Collect();
        ctap_ = chosen;
        Load();
    } else if (field == kPPPostcode) {
        // The postcode is put into capitals on leaving the field. The lambda takes an unsigned
        // char because toupper is undefined for negative values other than EOF, which a plain char
        // can hold.
        std::string text = postcode_.get();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        postcode_.set(text);
    }
    return 0;
}

// Checks the payee of each CTAP held, in three steps: the filing rules for the texts, the fields
// that must come together, and the address as the return takes it. Any answer but 0 keeps the form
// open.
long PaymentToPersonUI::form_exit() {
    Collect();
    for (const auto& [ctap, e] : entries_) {
        std::string address;
        // Joins the five address lines and the postcode with nothing between them. That is enough
        // for checking characters and for seeing whether any part was given.
        for (int i = 8; i <= 13; ++i) address += e.texts[i];
        if (!ValidatePaymentToPerson(e.texts[7], e.texts[14], address)) return 1;
        // A payee goes to the return as the person authorised to receive the repayment, an address and the nominee
        // reference, each of which the return needs once any is given.
        const bool payee = !e.texts[7].empty() || !address.empty() || !e.texts[14].empty();
        // Each row pairs a text's number with its field and caption. Authorise comes first, so it
        // is the one asked for when both are missing.
        for (const auto& [index, field, caption] : {std::tuple{7, kPPAuthorise, "Authorise"},
                                                    std::tuple{14, kPPNomineeReference, "Nominee reference"}}) {
            if (!payee || !e.texts[index].empty()) continue;
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(),
                          (std::string("The payee of the repayment needs \"") + caption +
                           "\" as well: the return names the person authorised to receive it and the nominee "
                           "reference with the address. Key it, or clear the payee's other fields.")
                              .c_str());
            return field;  // the form stays at the field wanted
        }
        // A person named to receive the repayment goes to the return with an address it can hold.
        if (!e.texts[7].empty()) {
            // Here the lines are passed separately from the postcode, unlike the joined text
            // above, so that each can be judged as the return holds it.
            const std::string fault =
                AddressForReturn({e.texts[8], e.texts[9], e.texts[10], e.texts[11], e.texts[12]}, e.texts[13],
                                 "the payee's address")
                    .fault;
            if (!fault.empty()) {
                wp_messagebox(CStringTableDEvu::GetString(143).c_str(),
                              ("The address of " + e.texts[7] + " cannot be filed: " + fault + ".").c_str());
                return 1;
            }
        }
    }
    return 0;
}

// Writes two blocks for each CTAP, the bank account to the repayments block and the texts to the
// payee's. A failure of the first does not keep the second from being written.
bool PaymentToPersonUI::Save() {
    Collect();
    bool stored = true;
    for (const auto& [ctap, e] : entries_) {
        const std::int32_t code = CodeOf(ctap);
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) continue;
        static_cast<void>(ReadRepayments(code));
        // The figures are read afresh and only the two bank ids replaced, so the tick and sum that
        // RepaymentUI::Save has just stored are kept.
        CT600RepaymentFigures f = GetCT600Repayments(*r);
        f.bank_account_id = e.account_id;
        f.bank_id = e.bank_id;
        SetCT600Repayments(*r, f);
        if (!WriteRepayments(code)) stored = false;
        // The block's setter cuts each text to its field at a whole character.
        CT600PaymentToPersonTexts p;
        // The numbers are those of Text. Texts 0 to 4 are not stored here: they are looked up
        // again from the account id when the page loads.
        p.status = e.texts[5];
        p.company_name = e.texts[6];
        p.authorised = e.texts[7];
        for (int i = 0; i < 5; ++i) p.address[i] = e.texts[8 + i];
        p.postcode = e.texts[13];
        p.nominee_reference = e.texts[14];
        p.signing = e.texts[15];
        SetCT600PaymentToPerson(*r, p);
        if (!WritePaymentToPerson(code)) stored = false;
    }
    return stored;
}

// Runs all five checks before saying anything, so one message lists each rule broken. It answers
// true, without a message, when none is.
bool ValidatePaymentToPerson(const std::string& recipient, const std::string& nomineeReference,
                             const std::string& address) {
    // A text not given is no breach of the filing rules: only what is given is checked.
    const bool checks[5] = {CValidation::ValidateRepaymentToPersonRecipientLength(recipient),
                            recipient.empty() || CValidation::ValidateForEfiling(recipient, false),
                            CValidation::ValidateRepaymentToPersonNomineeRefLength(nomineeReference),
                            nomineeReference.empty() || CValidation::ValidateForEfiling(nomineeReference, false),
                            CValidation::ValidateAddressChars(address)};
    if (std::all_of(std::begin(checks), std::end(checks), [](bool b) { return b; })) return true;
    // Each failed check adds the string numbered 605 plus its position: a nominee reference that
    // is too long is check 2 and adds string 607. The order of the checks must therefore match the
    // string table.
    std::string text = CStringTableDEvu::GetString(451).c_str();
    for (int i = 0; i < 5; ++i)
        if (!checks[i]) text += std::string("\n") + CStringTableDEvu::GetString(605 + static_cast<std::uint32_t>(i)).c_str();
    const std::string title = CStringTableDEvu::GetString(143).c_str();
    wp_messagebox(title.c_str(), text.c_str());
    return false;
}

// ---- The container ----

OverpaymentsTabbedUI::OverpaymentsTabbedUI(std::int32_t periodId, std::int32_t periodStart,
                                           const PMCO_INT_REF& client, CTAPNo ctap, int startPage, long startField)
    : fp_TABBED_FORM(kOverpaymentsDialog),
      repayment_(periodId, periodStart, ctap),
      claims_(periodId, periodStart, ctap),
      person_(client, periodId, periodStart, ctap) {
    static_cast<void>(confirm_cancel_all_pages());
    // The container is opened before the pages load their CTAP, and the start page and field are
    // settled after that.
    open(true);
    repayment_.Open();
    claims_.Open();
    person_.Open();
    // 2 means the claims page and 3 the payee page; any other number starts on the repayment page.
    // The casts give the branches one common pointer type.
    fp_FORM* start = startPage == 2 ? static_cast<fp_FORM*>(&claims_)
                                    : (startPage == 3 ? static_cast<fp_FORM*>(&person_) : &repayment_);
    // 0 means that no particular field was asked for.
    if (startField != 0) start->start_processing_at_field(startField);
    takeover_key(VK_F1, "", 0, true);
    takeover_key(VK_F1 | kF1WithModifiers, "", 0, true);
    show_container(1);
    if (startPage == 2)
        set_page(&claims_, claims_.picker_id(), true);
    else if (startPage == 3)
        set_page(&person_, person_.picker_id(), true);
    else
        set_page(&repayment_, kRPPicker, true);
}

// Answers only the two F1 keys the constructor took over, and leaves others untouched with an
// answer of 0.
long OverpaymentsTabbedUI::key_pressed(long, unsigned long& key, bool& handled, bool& passOn, bool&) {
    if (key != VK_F1 && key != (VK_F1 | kF1WithModifiers)) return 0;
    const fp_FORM* page = current_page();
    // The help is opened for the dialog of the page on show, or for 0 if there is none. Plain F1
    // passes 0 and F1 with modifiers passes 1.
    static_cast<void>(wp_help(window(), key == VK_F1 ? 0 : 1, "kelvctax", page != nullptr ? page->dialog_id() : 0));
    handled = true;
    passOn = false;
    return 0;
}

// Repeats the form until it is cancelled, which stores nothing and answers false, or until all
// three pages are stored.
bool OverpaymentsTabbedUI::Run() {
    for (;;) {
        if (!process()) return false;
        // A store that fails has been said by the record store; the container stays with what was typed.
        const bool repayments = repayment_.Save();
        const bool claims = claims_.Save();
        const bool person = person_.Save();
        if (repayments && claims && person) return true;
        wp_messagebox("Overpayments and Repayment Claims",
                      "^eThe overpayments could not all be stored. The figures keyed are still on the pages.");
    }
}

// The unnamed parameter is accepted and ignored. The pages belong to the container, so entries not
// stored are gone when this returns.
int RunOverpaymentsTabbedUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                            int startPage, long, long startField) {
    OverpaymentsTabbedUI container(periodId, periodStart, client, ctap, startPage, startField);
    static_cast<void>(container.Run());  // 1 whatever the person did
    return 1;
}
