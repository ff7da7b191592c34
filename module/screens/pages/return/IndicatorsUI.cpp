/*
 * Shows and stores the return's indicators for one CTAP at a time, in a dialog whose layout
 * depends on when that CTAP starts. EditIndicators runs the form; Load recomputes the CTAP, reads
 * its records, picks the sections to show and fills the controls, and Save takes the controls back
 * to the record. Changing CTAP and pressing Edit both save first and load again afterwards, while
 * OK just saves. A changed number of group companies goes back into the tax computation, which can
 * in turn change the instalment size stored.
 */
#include "screens/pages/return/IndicatorsUI.h"

#include <cstdint>

#include "computation/CTAPComputation.h"
#include "computation/InstalmentFinding.h"
#include "forms/forms.h"
#include "helpers/kqhelpers.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/pages/framework/RelatedScreens.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientTransactions.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/InstalmentCompanySize.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "screens/client/PageForms.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

// From this date the return asks for the instalment size in place of the instalments tick.
constexpr int kInstalmentSizeDate = 126;

// These captions are the version-3 wording. Load swaps the text of the instalments and group
// payment ticks for a CTAP on the older return, and puts it back when the picker returns to a
// newer one.
const fp_DIALOG_REGISTRATION kDialog{
    {kIndicatorsForm,
     "Indicators",
     {{kIndicatorsPicker, "Corporation Tax Accounting Period"},
      {kIndicatorsFrankedInvestmentIncome, "Franked investment income and Exempt ABGH distributions"},
      {kIndicatorsFrankedInvestmentIncomeEdit, "Edit"},
      {kIndicatorsGroupCompanies, "Number of 51% group companies"},
      {kIndicatorsInstalments, "Company should have made (whether it has or not) instalment payments under the "
                               "Corporation Tax (Instalment Payments) Regulations 1998"},
      {kIndicatorsSizeNotApplicable, "Not Applicable"},
      {kIndicatorsSizeLarge, "Large company"},
      {kIndicatorsSizeVeryLarge, "Very large company"},
      {kIndicatorsGroupPayment, "Company is within a group payments arrangement for the period"},
      {kIndicatorsIntangibles, "Company has written down or sold intangible assets"},
      {kIndicatorsRoyaltiesYes, "Yes"},
      {kIndicatorsRoyaltiesNo, "No"},
      {kIndicatorsRoyaltiesUseComputed, "Use Computed"},
      {kIndicatorsEatOutToHelpOut, "Eat Out to Help Out Scheme: reimbursed discounts included as taxable income"},
      {1, "OK"},
      {2, "Cancel"}}}};

// The ids in a section are shown or hidden together, so a control added to one of these questions
// has to be listed with it or it stays visible when the rest goes. Here 1010 is the amount and
// 1013 its Edit button. A function static is built at the first call, so kSections can take its
// address during start-up.
HideableFormSection& FrankedInvestmentIncomeSection() {
    static HideableFormSection s({1009, 1014, 1010, 1012, 1011, 1013});
    return s;
}
HideableFormSection& GroupCompaniesSection() {
    static HideableFormSection s({1015, 1017, 1016, 1018, 1019});
    return s;
}
// The size buttons 8319 to 8321 take the place of the tick 8309 in InstalmentsTickSection; Load
// shows one of the two sections and hides the other.
HideableFormSection& InstalmentSizeSection() {
    static HideableFormSection s({105, 1021, 8319, 8320, 8321});
    return s;
}
HideableFormSection& InstalmentsTickSection() {
    static HideableFormSection s({8309, 1003, 1004});
    return s;
}
HideableFormSection& EatOutToHelpOutSection() {
    static HideableFormSection s({50263, 50260, 50264, 50262, 50261});
    return s;
}
HideableFormSection* const kSections[] = {&FrankedInvestmentIncomeSection(), &GroupCompaniesSection(),
                                          &InstalmentSizeSection(), &InstalmentsTickSection(),
                                          &EatOutToHelpOutSection()};

std::int32_t CodeOfPick(int ctapNumber) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNumber), false));
}

// The date itself counts: a CTAP starting on that day is asked for the size, an earlier one gets
// the tick.
bool AsksForInstalmentSize(std::int32_t code) {
    return GetCTAPStartDate(code) >= CBusinessTaxLegislationDates::GetDate(kInstalmentSizeDate);
}

// Besides the CTAP shown, code_, the form remembers how it was shown: version3_, sizeAsked_,
// fixed_ and intangiblesFromFigures_. Load sets these and Save relies on them, so Save has to run
// before code_ moves to another CTAP.
class IndicatorsForm : public fp_FORM {
public:
    explicit IndicatorsForm(std::int32_t code)
        : fp_FORM(kIndicatorsForm),
          picker_(kIndicatorsPicker, 0, 0, false),
          fii_(kIndicatorsFrankedInvestmentIncome, 15, 2, FP_FLAG_PROTECT),
          fiiEdit_(kIndicatorsFrankedInvestmentIncomeEdit),
          groupCompanies_(kIndicatorsGroupCompanies, 4, FP_FLAG_NO_NEGATIVES),
          instalments_(kIndicatorsInstalments),
          groupPayment_(kIndicatorsGroupPayment),
          intangibles_(kIndicatorsIntangibles),
          royaltiesYes_(kIndicatorsRoyaltiesYes, kCrossBorderRoyaltiesYes, royalties_),
          royaltiesNo_(kIndicatorsRoyaltiesNo, kCrossBorderRoyaltiesNo, royalties_),
          royaltiesComputed_(kIndicatorsRoyaltiesUseComputed, kCrossBorderRoyaltiesUseComputed, royalties_),
          sizeNotApplicable_(kIndicatorsSizeNotApplicable, CorpTaxInstalmentType_NotApplicable, size_),
          sizeLarge_(kIndicatorsSizeLarge, CorpTaxInstalmentType_Large, size_),
          sizeVeryLarge_(kIndicatorsSizeVeryLarge, CorpTaxInstalmentType_VeryLarge, size_),
          eatOut_(kIndicatorsEatOutToHelpOut, 15, 2) {
        FillCTAPPeriodCombo(code, picker_);
        inhibit_form_data_changed_for_field(kIndicatorsPicker);
        // The order matters: the sections are initialised on the window that open creates, and
        // Load shows and hides them, so it comes last.
        open(true);
        for (HideableFormSection* s : kSections) s->Initialise(window());
        set_title("Indicators");
        Load(code);
    }
    // The sections are function statics that outlive the form, so each Initialise on this window
    // is paired with an Uninitialise here.
    ~IndicatorsForm() override {
        for (HideableFormSection* s : kSections) s->Uninitialise();
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field != kIndicatorsPicker || exitCode != FP_EXIT_CHOICE) return 0;
        const std::int32_t chosen = CodeOfPick(picker_.getSelectedCTAP());
        if (chosen == code_) return 0;
        if (!Save()) {
            // The picker already shows the new choice when Save runs. After a refused save it is
            // set back to code_, so that it agrees with the figures still in the controls.
            picker_.setSelectedCTAP(static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code_)));
            return kIndicatorsPicker;
        }
        Load(chosen);
        return 0;
    }

    long field_pushed(long field, bool&) override {
        if (field != kIndicatorsFrankedInvestmentIncomeEdit) return 0;
        // Load refills the controls from the records after the other screen closes, so entries not
        // yet saved would be lost without this step.
        if (!Save()) return field;
        static_cast<void>(OpenRelatedScreen("ShowFrankedInvestmentIncomeOptions", {}));
        Load(code_);
        return 0;
    }

    long form_exit() override { return Save() ? 0 : kIndicatorsInstalments; }

private:
    void Load(std::int32_t code) {
        code_ = code;
        g_CurrentCTAPCode = code;
        g_ComputeCTAPCode = code;
        // The CTAP is worked out before the pages are read, so that the figures below reflect the
        // current computation. Without computation data this step is skipped and the page shows 0
        // group companies.
        if (ctap_datastruct* result = GetCTAPDataForCTAP(code))
            static_cast<void>(batch_corp_tax(&g_CTaxCurrency, result, false));
        // A page read again after the recomputation: the figures it shows are the CTAP's as they now stand.
        if (CT600Struct* r = GetCT600StructForCTAP(code)) r->indicators.loaded = 0;
        static_cast<void>(ReadIndicators(code));
        static_cast<void>(ReadNonTradingIntangibleFixedAssets(code));
        static_cast<void>(ReadLosses(code));
        static_cast<void>(ReadTaxCalculation(code));
        CT600Struct* r = GetCT600StructForCTAP(code);
        const CT600IndicatorFigures f = r != nullptr ? GetCT600Indicators(*r) : CT600IndicatorFigures{};

        version3_ = !CTAPStartsBeforeLegislationDate(code);
        // The size belongs to version 3, which leaves three layouts: the older return with the
        // tick and its older wording, version 3 with the tick, and version 3 with the size
        // buttons.
        sizeAsked_ = version3_ && AsksForInstalmentSize(code);
        FrankedInvestmentIncomeSection().OnlyShowIf(version3_);
        GroupCompaniesSection().OnlyShowIf(version3_);
        EatOutToHelpOutSection().OnlyShowIf(version3_);
        InstalmentSizeSection().OnlyShowIf(sizeAsked_);
        InstalmentsTickSection().OnlyShowIf(!sizeAsked_);
        if (!version3_) {
            set_control_text(kIndicatorsInstalments, "Company should have made quarterly instalment payments under "
                                                     "corporation tax (instalment payments) regulations 1998");
            set_control_text(kIndicatorsGroupPayment, "Company is within a group payment arrangement for this period");
        } else {
            set_control_text(kIndicatorsInstalments, "Company should have made (whether it has or not) instalment "
                                                     "payments under the Corporation Tax (Instalment Payments) "
                                                     "Regulations 1998");
            set_control_text(kIndicatorsGroupPayment, "Company is within a group payments arrangement for the period");
            fii_.set(r != nullptr ? r->tax_calculation.franked_investment_income : 0.0);
            const ctap_datastruct* result = GetCTAPDataForCTAP(code);
            groupCompanies_.set(result != nullptr ? static_cast<long>(GroupCompaniesOf(*result)) : 0);
        }
        // Read back from the control, not from the source, so that Save compares like with like;
        // loadedSize_ is taken the same way.
        loadedCompanies_ = groupCompanies_.get();

        // One stored field serves both layouts, holding a yes or no for the tick and a size for
        // the buttons. A value that is neither of the two sizes therefore selects Not Applicable.
        if (sizeAsked_) {
            size_.set(f.instalments == CorpTaxInstalmentType_Large || f.instalments == CorpTaxInstalmentType_VeryLarge
                          ? f.instalments
                          : CorpTaxInstalmentType_NotApplicable);
        } else {
            instalments_.set(f.instalments != 0);
        }
        groupPayment_.set(f.group_payment != 0);
        // Figures that show intangibles force the tick on and lock it. The reason is remembered
        // because Save must tell a forced tick from a chosen one.
        intangiblesFromFigures_ = IntangiblesShownByFigures(code);
        intangibles_.set(intangiblesFromFigures_ || f.intangibles != 0);
        intangibles_.enable(!intangiblesFromFigures_);
        royalties_.set(f.cross_border == kCrossBorderRoyaltiesYes || f.cross_border == kCrossBorderRoyaltiesNo
                           ? f.cross_border
                           : kCrossBorderRoyaltiesUseComputed);
        eatOut_.set(f.eat_out_discounts);

        // The client's instalment transactions fix the instalment answer.
        const bool fixed = ClientHasTransactionOfTypes16To20(g_CTaxCurrency.client_ref,
                                                             static_cast<std::uint32_t>(GetCTAPEndDate(code)));
        // For the tick, such transactions settle the answer as yes. For the size they lock the
        // buttons and leave the stored size selected.
        if (fixed && !sizeAsked_) instalments_.set(true);
        instalments_.enable(!fixed);
        size_.enable(!fixed);
        fixed_ = fixed;
        loadedSize_ = size_.get();
    }

    // Stores the indicators of the CTAP shown and, for the version-3 return, hands the number of 51% group
    // companies to the computation, kept apart from the associated companies (the tax calculation page keys
    // those). False, said, when the store failed.
    bool Save() {
        CT600Struct* r = GetCT600StructForCTAP(code_);
        // With no return record there is nothing to store. That counts as success, so the page can
        // still be left.
        if (r == nullptr) return true;
        CT600IndicatorFigures f = GetCT600Indicators(*r);
        if (sizeAsked_) {
            const long chosen = size_.get();
            f.instalments = chosen == CorpTaxInstalmentType_Large || chosen == CorpTaxInstalmentType_VeryLarge
                                ? static_cast<std::int32_t>(chosen)
                                : CorpTaxInstalmentType_NotApplicable;
        } else {
            f.instalments = instalments_.get() ? 1 : 0;
        }
        f.group_payment = groupPayment_.get() ? 1 : 0;
        // A tick the figures fix is theirs, not the person's: the answer kept stays as it was, so that the tick
        // goes when the figures no longer show it.
        if (!intangiblesFromFigures_) f.intangibles = intangibles_.get() ? 1 : 0;
        f.eat_out_discounts = kqround(eatOut_.get(), 0, 2);
        const long royalties = royalties_.get();
        // A negative reading is stored as Use Computed; cast directly, -1 would become 65535 in
        // the 16-bit field.
        f.cross_border = static_cast<std::uint16_t>(royalties < 0 ? kCrossBorderRoyaltiesUseComputed : royalties);
        // The block is updated before the write because WriteIndicators is passed the code alone,
        // not the figures in f.
        SetCT600Indicators(*r, f);
        if (WriteIndicators(code_) == 0) {
            wp_messagebox("Indicators", "^eThe indicators could not be saved.");
            return false;
        }
        if (!version3_) return true;
        const auto companies = static_cast<std::int32_t>(groupCompanies_.get() < 0 ? 0 : groupCompanies_.get());
        // The count has to be in the computation data before the recomputation below, and the
        // global copy is refreshed so that it does not keep the old count.
        if (ctap_datastruct* result = GetCTAPDataForCTAP(code_)) {
            result->group_companies = companies;
            result->group_companies_apart = 1;
            g_CurrentCTAPData = *result;
        }
        if (!RecomputeCTAPAfterPageSave(code_)) {
            wp_messagebox("Indicators", "^eThe corporation tax could not be worked out again.");
            return false;
        }
        // The 51% group companies share the instalment thresholds: a count changed with the size left as the page
        // showed it has the size follow the workings' finding on the new count, as boxes 630 and 631 state it.
        if (sizeAsked_ && !fixed_ && companies != loadedCompanies_ && size_.get() == loadedSize_) {
            const InstalmentFinding finding = FindInstalmentsOfCTAP(code_);
            if (CT600Struct* after = GetCT600StructForCTAP(code_); after != nullptr && finding.known) {
                CT600IndicatorFigures kept = GetCT600Indicators(*after);
                kept.instalments = InstalmentAnswerOfReturn(code_, finding);
                SetCT600Indicators(*after, kept);
                if (WriteIndicators(code_) == 0) {
                    wp_messagebox("Indicators", "^eThe indicators could not be saved.");
                    return false;
                }
            }
        }
        return true;
    }

    std::int32_t code_ = 6;
    long loadedCompanies_ = 0;  // the 51% group companies and the size as the page showed them
    long loadedSize_ = 0;
    bool fixed_ = false;  // the client's instalment transactions fix the size
    bool version3_ = false;
    bool sizeAsked_ = false;
    bool intangiblesFromFigures_ = false;
    // The two groups must stay declared above the radio fields: members are built in declaration
    // order, and the radio fields are handed their group in the constructor.
    fp_RADIO_GROUP royalties_;
    fp_RADIO_GROUP size_;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD fii_;
    fp_BUTTON_FIELD fiiEdit_;
    fp_INTEGER_FIELD groupCompanies_;
    fp_TICK_FIELD instalments_;
    fp_TICK_FIELD groupPayment_;
    fp_TICK_FIELD intangibles_;
    fp_RADIO_FIELD royaltiesYes_;
    fp_RADIO_FIELD royaltiesNo_;
    fp_RADIO_FIELD royaltiesComputed_;
    fp_RADIO_FIELD sizeNotApplicable_;
    fp_RADIO_FIELD sizeLarge_;
    fp_RADIO_FIELD sizeVeryLarge_;
    fp_MONEY_FIELD eatOut_;
};

}  // namespace

bool EditIndicators(CTAPNo ctap, long startField) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    bool confirmed = false;
    {
        IndicatorsForm form(code);
        form.start_processing_at_field(startField != 0 ? startField : kIndicatorsPicker);
        confirmed = form.process();
    }
    // Load moves g_CurrentCTAPCode along with the picker, so the CTAP remembered is the last one
    // shown, which may differ from the one passed in. This is done after Cancel too.
    g_LastPageCTAPCode = g_CurrentCTAPCode;
    return confirmed;
}
