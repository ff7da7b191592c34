/*
 * Runs the Summary page of the return, where a person states repayments, attached accounts and
 * computations, and which supplementary pages to include. EditSummary creates a SummaryForm, fills
 * it from the CTAP's summary block and repeats processing and saving until the page is stored or
 * cancelled. While it is open, field_exit routes ticks and list choices to handlers that keep the
 * attachments and their reasons consistent, and form_exit holds the page while a required answer
 * is missing. Choosing another CTAP saves the one shown before filling from the new one. The
 * selection lists are interpreted by whether their placeholder line is present.
 */
#include "screens/pages/losses/SummaryUI.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bustax/xsdsearch.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "computation/UIAccess.h"
#include "forms/forms.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/SummaryDataAccess.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "practice/addressbook.h"
#include "recordstore/kqhelpers.h"
#include "winctl/boxes.h"

namespace {

// The placeholder is recognised by comparing its text, so the line added to a list and the line
// tested for must both come from this constant.
constexpr const char* kPleaseSelect = "Please select a reason...";
constexpr int kFreeTextReason = 5;  // the sixth value of either list needs the free text
constexpr int kPdfReason = 6;       // the seventh accounts value: accounts attached in PDF format
constexpr std::size_t kReasonTextLength = 256;

const char* const kPdfWarning =
    "Please note HMRC only allow PDF accounts instead of iXBRL under the following circumstances;\n\n"
    "1) Returns filed before 01/04/2011.\n"
    "2) Returns for corporation tax accounting periods ending before 01/04/2010.\n"
    "3) Returns for corporation tax accounting periods ending on or after 01/04/2010, which are also filed before "
    "01/04/2011.\n"
    "4) Companies that are exempt from iXBRL.";

// One supplementary page's group: its offset in the block's page list, its three buttons and their values (yes,
// no, as computed).
struct PageGroup {
    const char* caption;
    std::array<long, 3> ids;
    // These are the numbers kept in the record as well as the radio values, so changing one alters
    // the meaning of stored returns.
    std::array<std::int16_t, 3> values;
};
// The row's position is the index into supplementary_page_included, so rows must not be reordered.
// Code below also relies on index 6 being CT600G and indexes 10 and 11 being CT600K and CT600L.
// Values cannot be worked out from the position: the ring fence row runs 31, 37, 33.
const PageGroup kPageGroups[12] = {
    {"Loans to participators by close companies (CT600&A)", {4828, 4839, 4830}, {1, 2, 3}},
    {"Controlled foreign companies (CT600&B)", {4831, 4832, 4833}, {4, 5, 6}},
    {"&Group and consortium (CT600C)", {4834, 4835, 4836}, {7, 8, 9}},
    {"In&surance (CT600D)", {4837, 4838, 4849}, {10, 11, 12}},
    {"Chari&ties and CASCs (CT600E)", {4840, 4841, 4842}, {13, 14, 15}},
    {"Tonnage ta&x (CT600F)", {4856, 4857, 4858}, {16, 17, 18}},
    {"Northern Ireland (CT600G)", {4859, 4860, 4861}, {19, 20, 21}},
    {"Cross border royalties (CT600&H)", {4862, 4863, 4864}, {28, 29, 30}},
    {"Ring fence trades (CT600&I)", {4865, 4866, 4867}, {31, 37, 33}},
    {"Disclosure of tax avoidance schemes (CT600&J)", {4870, 4872, 4873}, {34, 35, 36}},
    {"Restitution Tax (CT600&K)", {4880, 4881, 4882}, {38, 39, 40}},
    {"Research And Development (CT600&L)", {4883, 4884, 4885}, {41, 42, 43}},
};

// The CT600G row's caption: the page is Northern Ireland's from the third edition of the return, the corporate
// venturing scheme's before it.
const char* PageGCaption(bool version3) {
    return version3 ? "Northern Ireland (CT600G)" : "Corporate venturing scheme (CT600G)";
}

// The column headings of the supplementary pages' grid; a button's caption is its row's and its column's.
constexpr const char* kPageColumns[3] = {"Yes", "No", "Use Computed"};

// Field 4809 keeps its word of the record but has no control of its own on the dialog: it is not listed here and
// never shown.
std::vector<fp_CONTROL> DialogControls() {
    std::vector<fp_CONTROL> c = {
        {kSummaryCTAPPicker, "&Corporation Tax Accounting Period"},
        {kSummaryRepaymentYes, "&For this period Yes"},
        {kSummaryRepaymentNo, "&For this period No"},
        {kSummaryRepaymentComputed, "&For this period Use computed"},
        {kSummaryEarlierPeriod, "F&or earlier period"},
        {kSummaryMoreThanOneReturn, "&More than one return (i.e. long period)"},
        {kSummaryEstimatedFigures, "Does this return contain &estimated figures?"},
        {kSummaryGroupNotSmall, "Part of a group that is not small"},
        {kSummaryCompensatingAdjustment, "Com&pensating adjustment claimed"},
        {kSummarySmeExemption, "Company qua&lifies for SME exemption"},
        {kSummaryAccountsReturnPeriod, "For ret&urn period"},
        {kSummaryAccountsDifferentPeriod, "For diffe&rent period"},
        {4823, "No iXBRL accounts reason", fp_CONTROL_KIND::Static},
        {kSummaryAccountsReason, "No iXBRL accounts reason list"},
        {kSummaryAccountsReasonText, "No iXBRL accounts reason text"},
        {kSummaryAccountsPdf, "Accounts attached in PDF format"},
        {kSummaryComputationReturnPeriod, "For ret&urn period"},
        {kSummaryComputationDifferentPeriod, "For diffe&rent period"},
        {4824, "No iXBRL computation reason", fp_CONTROL_KIND::Static},
        {kSummaryComputationReason, "No iXBRL computation reason list"},
        {kSummaryComputationReasonText, "No iXBRL computation reason text"},
    };
    // Adds 36 radio buttons, each named by its row and column, for example "Tonnage ta&x (CT600F)
    // No".
    for (const PageGroup& g : kPageGroups)
        for (int i = 0; i < 3; ++i) c.push_back({g.ids[i], std::string(g.caption) + " " + kPageColumns[i]});
    c.push_back({kSummaryAvoidanceSchemes, "&Disclosable avoidance schemes"});
    return c;
}

const fp_DIALOG_REGISTRATION kDialog{{kSummaryDialog, "Summary", DialogControls()}};

// The reasons are read from the CT600 schema under the configured folder, so their order there
// fixes the positions stored in the record. The folder name is measured with a bound because it
// may fill its array without a terminator. With no configuration the search starts from an empty
// folder name.
std::vector<std::string> ReasonList(const char* type) {
    const TKCONF* conf = GetTkConf();
    const std::string folder = conf != nullptr ? std::string(conf->head, strnlen(conf->head, sizeof conf->head)) : "";
    return XSDSearch(folder, kCT600SchemaRelativePath).GetXSDEnumerationItemList(type, true);
}

bool Set(std::uint16_t word) { return word != 0; }

// The form keeps no copy of the record: Fill moves the block into the controls and Save moves it
// back, both for the CTAP in code_. Between the two, changes live in the controls alone, so
// anything that switches CTAP has to save first.
class SummaryForm : public fp_FORM {
public:
    // Members are initialised in the order they are declared, not the order listed here. The
    // repayment group must therefore stay declared before the three radio fields built on it. The
    // text fields accept 255 characters, leaving one of the 256 bytes for the terminator.
    SummaryForm()
        : fp_FORM(kSummaryDialog),
          picker_(kSummaryCTAPPicker),
          repayYes_(kSummaryRepaymentYes, 22, repayment_),
          repayNo_(kSummaryRepaymentNo, 23, repayment_),
          repayComputed_(kSummaryRepaymentComputed, 24, repayment_),
          earlier_(kSummaryEarlierPeriod),
          moreThanOne_(kSummaryMoreThanOneReturn),
          field303_(kSummaryField303),
          estimated_(kSummaryEstimatedFigures),
          groupNotSmall_(kSummaryGroupNotSmall),
          compensating_(kSummaryCompensatingAdjustment),
          sme_(kSummarySmeExemption),
          accountsThis_(kSummaryAccountsReturnPeriod),
          accountsOther_(kSummaryAccountsDifferentPeriod),
          accountsReason_(kSummaryAccountsReason, 80),
          accountsText_(kSummaryAccountsReasonText, static_cast<int>(kReasonTextLength - 1)),
          pdf_(kSummaryAccountsPdf),
          computationThis_(kSummaryComputationReturnPeriod),
          computationOther_(kSummaryComputationDifferentPeriod),
          computationReason_(kSummaryComputationReason, 80),
          computationText_(kSummaryComputationReasonText, static_cast<int>(kReasonTextLength - 1)) {
        // Each button joins the group of its own page, so choosing one clears only the other two
        // of that row.
        for (int p = 0; p < 12; ++p)
            for (int i = 0; i < 3; ++i)
                pageButtons_[p][i] = std::make_unique<fp_RADIO_FIELD>(kPageGroups[p].ids[i], kPageGroups[p].values[i],
                                                                      pages_[p]);
        avoidance_ = std::make_unique<fp_TICK_FIELD>(kSummaryAvoidanceSchemes);
        field303_.show(false);  // no control of its own: the word is kept, never shown
    }

    std::int32_t Code() const { return code_; }

    void Fill(std::int32_t code) {
        // Set before anything can fail, because Save, form_exit and the picker all work on this
        // code.
        code_ = code;
        static_cast<void>(ReadSummary(code));  // always true
        const CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) return;
        const CT600Summary& s = r->summary;
        FillCTAPPeriodCombo(code, picker_);
        // A word of 0 means nothing was ever chosen, and is shown as 24, the "Use computed"
        // button.
        repayment_.set(s.repayment_claimed == 0 ? 24 : s.repayment_claimed);
        earlier_.set(Set(s.repayment_earlier_period));
        accountsThis_.set(Set(s.accounts_for_return_period));
        accountsOther_.set(Set(s.accounts_for_different_period));
        pdf_.set(Set(s.accounts_in_pdf));
        moreThanOne_.set(Set(s.more_than_one_return));
        field303_.set(Set(s.field_303));
        estimated_.set(Set(s.estimated_figures));
        groupNotSmall_.set(Set(s.group_not_small));
        // The stored text may fill all 256 bytes, so its length is measured with a bound instead
        // of relying on a terminator.
        accountsText_.set(std::string(s.no_accounts_reason_text, strnlen(s.no_accounts_reason_text, kReasonTextLength)));
        // A CTAP starting on or after the legislation date uses the third edition of the return.
        // That decides the caption of CT600G and whether the last two pages can be chosen.
        const bool version3 = !CTAPStartsBeforeLegislationDate(code);
        for (int i = 0; i < 3; ++i)
            set_control_text(kPageGroups[6].ids[i], std::string(PageGCaption(version3)) + " " + kPageColumns[i]);
        for (int p = 0; p < 12; ++p) {
            const bool lateOnly = p >= 10;  // CT600K and CT600L exist only on the third edition
            for (auto& b : pageButtons_[p]) b->enable(!lateOnly || version3);
            const std::int16_t stored = s.supplementary_page_included[p] != 0 ? static_cast<std::int16_t>(s.supplementary_page_included[p]) : 0;
            // On an earlier edition CT600K and CT600L are disabled and set to No, whatever was
            // stored, and the next save records that No. For the other pages a stored 0 shows as
            // "Use Computed", so CT600A with nothing stored selects value 3.
            if (lateOnly && !version3) pages_[p].set(kPageGroups[p].values[1]);
            else pages_[p].set(stored != 0 ? stored : kPageGroups[p].values[2]);
        }
        // The reasons: the stored position, or the free-text reason when only a text was kept.
        const std::string accountsFree(s.no_accounts_reason_text, strnlen(s.no_accounts_reason_text, kReasonTextLength));
        const std::string computationFree(s.no_computation_reason_text,
                                          strnlen(s.no_computation_reason_text, kReasonTextLength));
        FillReason(accountsReason_, ReasonList("NoAccountsReason"), s.no_accounts_reason, accountsFree.empty());
        computationThis_.set(Set(s.computation_for_return_period));
        computationOther_.set(Set(s.computation_for_different_period));
        computationText_.set(computationFree);
        FillReason(computationReason_, ReasonList("NoComputationsReason"), s.no_computation_reason,
                   computationFree.empty());
        // Enabling depends on the ticks and on the selected reason, so it has to follow the
        // filling of both lists.
        EnableAccounts();
        EnableComputation();
        avoidance_->set(Set(s.disclosable_avoidance_schemes));
        compensating_.set(Set(s.compensating_adjustment));
        sme_.set(Set(s.sme_exemption));
    }

    // The screen's check before it is confirmed: 0, or the field where the screen stays.
    long form_exit() override {
        const int n = accountsReason_.count();
        // Accounts need attention when no period is ticked, or when both are ticked for PDF
        // accounts. Both ticked without PDF passes here and is refused by Save.
        if ((!accountsThis_.get() && !accountsOther_.get()) || (accountsThis_.get() && accountsOther_.get() && pdf_.get())) {
            if (pdf_.get()) {
                wp_messagebox("Warning",
                              "The period to which the attached PDF accounts relate must be selected.\nPlease select "
                              "either 'For return period' or 'For different period' before continuing.");
                return kSummaryAccountsReturnPeriod;
            }
            // The accounts list has seven reasons, so more than seven lines means the placeholder
            // is still there and nothing has been chosen.
            if (n > 7) {
                wp_messagebox("Warning",
                              "The reason that no accounts are being included with\nthe return must be selected from "
                              "the drop down list above.\nPlease select a reason before continuing.");
                return kSummaryAccountsReturnPeriod;
            }
        }
        // The same test for computations, which have six reasons: a seventh line is the
        // placeholder.
        if (!computationThis_.get() && !computationOther_.get() && computationReason_.count() > 6) {
            wp_messagebox("Warning",
                          "The reason that no computation is being included with\nthe return must be selected from the "
                          "drop down list above.\nPlease select a reason before continuing.");
            return kSummaryComputationReturnPeriod;
        }
        // Asked only when CT600G is set to Yes on the third edition, where it is the Northern
        // Ireland page. A true answer keeps the person on that button.
        if (!CTAPStartsBeforeLegislationDate(code_) && pages_[6].get() == kPageGroups[6].values[0] &&
            CTaxWarningMessages().ConfirmNIDataCannotBeFiled(true))
            return kSummaryPageGYes;
        return 0;
    }

    // Reads the screen into the CTAP's block and stores it; false (told to the person) when both period ticks of
    // the accounts or of the computations are set, or the page could not be stored.
    bool Save() {
        // Both conflicts are tested before the block is touched, so a refusal here leaves the
        // record in memory unchanged.
        if (accountsThis_.get() && accountsOther_.get()) {
            wp_messagebox("Information",
                          "Accounts must be attached for the return period or a different period, it cannot be for "
                          "both.\nPlease untick either 'For return period' or 'For different period' to continue.");
            return false;
        }
        if (computationThis_.get() && computationOther_.get()) {
            wp_messagebox("Information",
                          "Computations must be attached for the return period or a different period, it cannot be "
                          "for both.\nPlease untick either 'For return period' or 'For different period' to continue.");
            return false;
        }
        CT600Struct* r = GetCT600StructForCTAP(code_);
        if (r == nullptr) return false;
        CT600Summary& s = r->summary;
        s.repayment_earlier_period = earlier_.get() ? 1 : 0;
        const long repayment = repayment_.get();
        // With no button selected the group gives a value outside 22 to 24, and the stored word is
        // then kept.
        if (repayment >= 22 && repayment <= 24) s.repayment_claimed = static_cast<std::uint16_t>(repayment);
        s.accounts_for_return_period = accountsThis_.get() ? 1 : 0;
        s.accounts_for_different_period = accountsOther_.get() ? 1 : 0;
        s.accounts_in_pdf = pdf_.get() ? 1 : 0;
        strncpy2(s.no_accounts_reason_text, accountsText_.get().c_str(), static_cast<int>(kReasonTextLength));
        // Positions are stored from 1 so that 0 can mean none: the third reason has index 2 and is
        // stored as 3. With the placeholder listed there are eight lines and the index would be
        // one too high, so the word is left as it is.
        if (accountsReason_.count() < 8 && accountsReason_.get_index() >= 0)
            s.no_accounts_reason = static_cast<std::uint16_t>(accountsReason_.get_index() + 1);
        s.computation_for_return_period = computationThis_.get() ? 1 : 0;
        s.computation_for_different_period = computationOther_.get() ? 1 : 0;
        strncpy2(s.no_computation_reason_text, computationText_.get().c_str(), static_cast<int>(kReasonTextLength));
        // The same rule with six reasons, where seven lines mean that the placeholder is present.
        if (computationReason_.count() < 7 && computationReason_.get_index() >= 0)
            s.no_computation_reason = static_cast<std::uint16_t>(computationReason_.get_index() + 1);
        s.field_303 = field303_.get() ? 1 : 0;
        s.more_than_one_return = moreThanOne_.get() ? 1 : 0;
        s.estimated_figures = estimated_.get() ? 1 : 0;
        s.group_not_small = groupNotSmall_.get() ? 1 : 0;
        for (int p = 0; p < 12; ++p) {
            const long v = pages_[p].get();
            // Only a value belonging to this page's own row is stored. Any other leaves the
            // earlier choice in place.
            for (std::int16_t own : kPageGroups[p].values)
                if (v == own) s.supplementary_page_included[p] = static_cast<std::uint16_t>(v);
        }
        s.disclosable_avoidance_schemes = avoidance_->get() ? 1 : 0;
        s.compensating_adjustment = compensating_.get() ? 1 : 0;
        s.sme_exemption = sme_.get() ? 1 : 0;
        // The block in memory already holds the new answers at this point. A failed write
        // therefore leaves them there and on screen, and the person can try again.
        if (!WriteSummary(code_)) {
            wp_messagebox("Summary", "^eThe Summary page could not be saved.");
            return false;
        }
        // The page is stored by now, so this only informs and the answer stays true. Both group
        // relief blocks are read first because the test looks at them in the record, and they may
        // not have been loaded for this CTAP.
        if (s.supplementary_page_included[kPageC] == SupplementaryPageNeverCode(kPageC)) {
            static_cast<void>(ReadScheduleC1(code_, false));      // the readers' answers say nothing of the blocks
            static_cast<void>(ReadSurrenderedGroupRelief(code_));
            if (CT600CHoldsGroupRelief(*r))
                wp_messagebox("Summary",
                              "The return includes the Group and consortium page (CT600C) whatever the choice of "
                              "No: this period claims or surrenders group or consortium relief, which is claimed, or "
                              "consented to, only on that page (box 105, CT600C enclosed, is stated).");
        }
        return true;
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        // Ticks arrive as pushed events and list choices as choice events, so each handler is
        // reached from one branch. The answer is 0 in every case: nothing here holds the cursor.
        if (exitCode == FP_EXIT_PUSHED) {
            if (field == kSummaryAccountsReturnPeriod || field == kSummaryAccountsDifferentPeriod ||
                field == kSummaryAccountsPdf)
                AccountsAttachmentTicked(field);
            else if (field == kSummaryComputationReturnPeriod || field == kSummaryComputationDifferentPeriod)
                ComputationAttachmentTicked(field);
        } else if (exitCode == FP_EXIT_CHOICE) {
            if (field == kSummaryAccountsReason || field == kSummaryComputationReason) ReasonComboChanged(field);
            else if (field == kSummaryCTAPPicker) PeriodPickerChanged();
        }
        return 0;
    }

    long field_entry(long field, bool&) override {
        // Entering a reason list drops its "Please select a reason..." line.
        if (field == kSummaryAccountsReason && accountsReason_.count() > 7) DropPlaceholder(accountsReason_);
        if (field == kSummaryComputationReason && computationReason_.count() > 6) DropPlaceholder(computationReason_);
        return 0;
    }

private:
    static bool HasPlaceholder(const fp_COMBO_FIELD& combo) {
        // The count is tested first because front() on an empty list is undefined.
        return combo.count() > 0 && combo.choices().front() == kPleaseSelect;
    }
    // Fills a reason list: "Please select a reason..." first while none is chosen (and no free text kept).
    static void FillReason(fp_COMBO_FIELD& combo, const std::vector<std::string>& list, std::uint16_t stored,
                           bool noText) {
        // A stored 3 selects index 2. A stored 0 with no text puts the placeholder first and
        // selects it. A stored 0 with text kept is taken as the free-text reason: it becomes 6 and
        // selects index 5. If the schema gave no values, the first line is selected when there is
        // one.
        combo.clear();
        int r = stored;
        if (r == 0 && noText) combo.add_string(kPleaseSelect);
        for (const std::string& v : list) combo.add_string(v);
        if (r == 0 && !noText) r = kFreeTextReason + 1;
        if (r != 0 && !list.empty()) static_cast<void>(combo.set_index(r - 1));
        else if (combo.count() > 0) static_cast<void>(combo.set_index(0));
    }
    static void Relist(fp_COMBO_FIELD& combo, bool withPlaceholder, int select) {
        // The lines are copied before the list is cleared, and an existing placeholder is removed
        // so that it can never appear twice. The selection counts lines of the rebuilt list,
        // placeholder included. An index below 0 or past the end selects nothing.
        std::vector<std::string> lines = combo.choices();
        if (HasPlaceholder(combo)) lines.erase(lines.begin());
        combo.clear();
        if (withPlaceholder) combo.add_string(kPleaseSelect);
        for (const std::string& l : lines) combo.add_string(l);
        if (select >= 0 && select < combo.count()) static_cast<void>(combo.set_index(select));
    }
    // Selects the first real reason, so entering the list and leaving it again already counts as
    // choosing that reason.
    static void DropPlaceholder(fp_COMBO_FIELD& combo) { Relist(combo, false, 0); }

    // The reason's position among the schema's values (the placeholder not counted); -1 for none.
    static int ReasonIndex(const fp_COMBO_FIELD& combo) {
        const int i = combo.get_index();
        return HasPlaceholder(combo) ? i - 1 : i;
    }

    void EnableAccounts() {
        const bool none = !accountsThis_.get() && !accountsOther_.get();
        // With no period ticked a reason is needed, and its text only for the free-text reason.
        // With a period ticked and no PDF neither applies, so both close. PDF accounts need both,
        // since they must say why iXBRL was not used.
        if (none) {
            accountsReason_.enable(true);
            accountsText_.enable(ReasonIndex(accountsReason_) == kFreeTextReason);
        } else if (!pdf_.get()) {
            accountsReason_.enable(false);
            accountsText_.enable(false);
        } else {
            accountsReason_.enable(true);
            accountsText_.enable(true);
        }
    }
    void EnableComputation() {
        const bool none = !computationThis_.get() && !computationOther_.get();
        // Computations have no PDF case, so a ticked period simply closes both the reason and its
        // text.
        computationReason_.enable(none);
        computationText_.enable(none && ReasonIndex(computationReason_) == kFreeTextReason);
    }

    void AccountsAttachmentTicked(long field) {
        // The tick just set wins and clears the other. Clearing a tick changes nothing else here,
        // so both may be off.
        if (field == kSummaryAccountsReturnPeriod && accountsThis_.get()) accountsOther_.set(false);
        if (field == kSummaryAccountsDifferentPeriod && accountsOther_.get()) accountsThis_.set(false);
        const bool either = accountsThis_.get() || accountsOther_.get();
        // These two lines settle the case without PDF; the PDF branch below reopens both controls
        // and so must come after them.
        accountsReason_.enable(!either);
        accountsText_.enable(!either && ReasonIndex(accountsReason_) == kFreeTextReason);
        if (pdf_.get()) {
            accountsReason_.enable(true);
            accountsText_.enable(true);
            // Ticking PDF selects the seventh reason by itself. The long warning is shown only
            // when the PDF tick was the one pushed, not each time a period is changed while it is
            // set.
            Relist(accountsReason_, false, kPdfReason);
            if (field == kSummaryAccountsPdf) wp_messagebox("Warning", kPdfWarning);
        } else if (!either && ReasonIndex(accountsReason_) == kPdfReason) {
            Relist(accountsReason_, true, 0);
        }
    }

    void ComputationAttachmentTicked(long field) {
        if (field == kSummaryComputationReturnPeriod && computationThis_.get()) computationOther_.set(false);
        if (field == kSummaryComputationDifferentPeriod && computationOther_.get()) computationThis_.set(false);
        // Runs after the ticks are settled, because it reads both of them.
        EnableComputation();
    }

    void ReasonComboChanged(long field) {
        if (field == kSummaryComputationReason) {
            if (HasPlaceholder(computationReason_)) Relist(computationReason_, false, computationReason_.get_index() - 1);
            computationText_.enable(ReasonIndex(computationReason_) == kFreeTextReason);
            return;
        }
        if (HasPlaceholder(accountsReason_)) Relist(accountsReason_, false, accountsReason_.get_index() - 1);
        const int s = ReasonIndex(accountsReason_);
        // The PDF reason means accounts are attached, so the PDF tick is set and the period ticks
        // are kept. Any other reason says that no accounts are attached, so all three ticks are
        // cleared. This mirrors AccountsAttachmentTicked, which sets the reason from the tick.
        if (s == kPdfReason) {
            accountsText_.enable(true);
            pdf_.set(true);
            wp_messagebox("Warning", kPdfWarning);
        } else {
            accountsText_.enable(s == kFreeTextReason);
            pdf_.set(false);
            accountsThis_.set(false);
            accountsOther_.set(false);
        }
    }

    void PeriodPickerChanged() {
        const CTAPNo chosen = CCTAPEnumerationSupport::ComboIndexToCTAPNo(picker_.get_index());
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(chosen, false));
        // Choosing the CTAP already shown does nothing, which avoids a needless save and keeps the
        // unsaved answers on screen.
        if (code == code_) return;
        // What was keyed for the CTAP shown must not be lost: when its answers are refused (the refusal has been
        // told), the page stays on that CTAP and the picker goes back to it.
        if (!Save()) {
            static_cast<void>(picker_.set_index(static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToComboIndex(
                CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code_, false), false))));
            return;
        }
        // Fill moves the form to the new CTAP, and the global code follows so that the rest of the
        // program agrees with what is shown. Neither changes if the save was refused.
        Fill(code);
        g_CurrentCTAPCode = code;
    }

    std::int32_t code_ = 6;
    fp_COMBO_FIELD picker_;
    fp_RADIO_GROUP repayment_;
    fp_RADIO_FIELD repayYes_, repayNo_, repayComputed_;
    fp_TICK_FIELD earlier_, moreThanOne_, field303_, estimated_, groupNotSmall_, compensating_, sme_;
    fp_TICK_FIELD accountsThis_, accountsOther_;
    fp_COMBO_FIELD accountsReason_;
    fp_STRING_FIELD accountsText_;
    fp_TICK_FIELD pdf_;
    fp_TICK_FIELD computationThis_, computationOther_;
    fp_COMBO_FIELD computationReason_;
    fp_STRING_FIELD computationText_;
    // The groups are declared before the buttons attached to them, so they are created first and
    // destroyed last.
    std::array<fp_RADIO_GROUP, 12> pages_;
    std::array<std::array<std::unique_ptr<fp_RADIO_FIELD>, 3>, 12> pageButtons_;
    std::unique_ptr<fp_TICK_FIELD> avoidance_;
};

}  // namespace

// Answers true once the page has been stored, and false on cancel or when the CTAP has no return
// record. Cancelling drops only the answers of the CTAP then shown: those saved when the picker
// moved away from another CTAP stay stored. The global code likewise stays at the last CTAP shown.
bool EditSummary(CTAPNo ctap) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    SummaryForm form;
    g_CurrentCTAPCode = code;
    form.Fill(code);
    // A refused or failed save brings the same form back with its answers intact, because it is
    // not filled again.
    for (;;) {
        if (!form.process()) return false;
        if (form.Save()) return true;
    }
}
