#include "screens/credits/EnhancedExpenditureUI.h"

#include <array>
#include <cstdint>

#include "busobjects/CapitalAllowances.h"
#include "bustax/writeaccess.h"
#include "computation/credits/EnhancedExpenditure.h"
#include "forms/forms.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "screens/client/PageForms.h"
#include "screens/credits/CreativeEnhancedExpenditureUI.h"
#include "screens/credits/InputEnhancedExpenditureUI.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Enhanced Expenditure";
constexpr unsigned kF8 = 119;
// A CTAP starting after this day (31 March 2019) takes its R&D figures from the R&D overview.
constexpr std::int32_t kLastStartKeyingRAndD = 43555;
constexpr std::int32_t kPropertyCompany = 1;

const fp_DIALOG_REGISTRATION kDialog{{kEnhancedExpenditureDialog,
                                      kTitle,
                                      {{kEECTAPPicker, "&Corporation Tax Accounting Period"},
                                       {kEESmall, "&Small"},
                                       {kEEMedium, "&Medium"},
                                       {kEELarge, "&Large"},
                                       {kEERAndDAdjDI, "&R&&D enhanced expenditure"},
                                       {kEECreativeAdjDI, "Creative enhanced expenditure"},
                                       {kEETotalCT600, "R&D and creative enhanced expenditure"},
                                       {kEELandRemAdjDI, "L&and remediation enhanced expenditure"},
                                       {kEERAndDEditButton, "Edit"},
                                       {kEECreativeEditButton, "Edit"},
                                       {kEEInputButton, "Input Enhanced Expenditure"},
                                       {kEEApplyButton, "Apply"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

class CEnhancedExpenditureUI : public fp_FORM {
public:
    CEnhancedExpenditureUI(long period, long periodStart, PMCO_INT_REF client, long ctap)
        : fp_FORM(kEnhancedExpenditureDialog),
          picker_(kEECTAPPicker, period, periodStart, false),
          small_(kEESmall, kCompanySizeSmall, size_),
          medium_(kEEMedium, kCompanySizeMedium, size_),
          large_(kEELarge, kCompanySizeLarge, size_),
          rdCT600_(kEERAndDCT600, 14, 2),
          rdAdj_(kEERAndDAdjDI, 14, 2),
          total_(kEETotalCT600, 14, 2),
          subconCT600_(kEESubconCT600, 14, 2),
          subconAdj_(kEESubconAdjDI, 14, 2),
          vaccineCT600_(kEEVaccineCT600, 14, 2),
          vaccineAdj_(kEEVaccineAdjDI, 14, 2),
          landCT600_(kEELandRemCT600, 14, 2),
          landAdj_(kEELandRemAdjDI, 14, 2),
          landSchA_(kEELandRemAdjSchA, 14, 2),
          creativeCT600_(kEECreativeCT600, 14, 2),
          creativeAdj_(kEECreativeAdjDI, 14, 2),
          input_(kEEInputButton),
          apply_(kEEApplyButton),
          rdEdit_(kEERAndDEditButton),
          creativeEdit_(kEECreativeEditButton),
          client_(client),
          period_(static_cast<std::uint32_t>(period)) {
        const CTAPNo shown = CCTAPEnumerationSupport::NumericValueToCTAPEnum(ctap, false);
        inhibit_form_data_changed_for_field(kEECTAPPicker);
        open(true);
        takeover_key_in_form(kF8, "", 0, true);
        for (fp_MONEY_FIELD* f : Money()) {
            f->set_flag_show_currency(true);
            f->set_flag_no_negatives(true);
        }
        creativeCT600_.set_flag_display_only(true);
        creativeAdj_.set_flag_display_only(true);
        picker_.setCTAPs(CTAPPeriodLines());  // the loaded period's CTAPs, so that the one passed can be shown
        picker_.setSelectedCTAP(static_cast<int>(shown));
        Fetch();
        LoadCTAP();
    }

    std::int16_t CompanySize() const { return working_->GetCompanySize(); }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        RoundMoneyField(field);
        long answer = 0;
        if (field == kEECTAPPicker && exitCode == FP_EXIT_CHOICE &&
            static_cast<CTAPNo>(picker_.getSelectedCTAP()) != ctap_) {
            // The CTAP being left is saved first; a refused store keeps it shown.
            if (has_form_data_changed() && !Save()) {
                picker_.setSelectedCTAP(static_cast<int>(ctap_));
                answer = kEECTAPPicker;
            } else {
                set_form_data_changed(false);
                Fetch();
                LoadCTAP();
            }
        } else if (field == kEERAndDCT600) {
            RecalculateTotal();
        }
        return answer;
    }

    long field_pushed(long field, bool&) override {
        if (field == kEESmall || field == kEEMedium || field == kEELarge) {
            CollectFields();
            CompanySizeChanged();
            DisplayFigures();
        } else if (field == kEEApplyButton) {
            CollectFields();
            if (Save()) set_form_data_changed(false);
        } else if (field == kEECreativeEditButton) {
            OpenCreativeForm();
        } else if (field == kEEInputButton) {
            OpenInputForm();
        }
        return 0;
    }

    // Closing after a change saves the CTAP; a refused store is said and keeps the form open.
    long form_exit() override {
        if (!has_form_data_changed()) return 0;
        CollectFields();
        return Save() ? 0 : kEELandRemAdjDI;
    }

    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key != kF8) return 0;
        set_form_data_changed(true);
        ClearFigures();
        RecalculateTotal();
        return 0;
    }

private:
    std::array<fp_MONEY_FIELD*, 12> Money() {
        return {&rdCT600_,      &rdAdj_,     &total_,    &subconCT600_, &subconAdj_,     &vaccineCT600_,
                &vaccineAdj_,   &landCT600_, &landAdj_,  &landSchA_,    &creativeCT600_, &creativeAdj_};
    }

    // The broker's object of the CTAP the picker shows and its working copy.
    void Fetch() {
        ctap_ = static_cast<CTAPNo>(picker_.getSelectedCTAP());
        broker_ = busobjects::GetCapitalAllowances(client_, period_, static_cast<int>(ctap_), 0);
        static_cast<void>(broker_->EnsurePopulated(true));  // a CTAP without stored figures holds zeros
        working_ = broker_->Clone();
    }

    void LoadCTAP() {
        const std::int32_t code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
        start_ = static_cast<std::int32_t>(GetCTAPStartDate(code));
        end_ = static_cast<std::int32_t>(GetCTAPEndDate(code));
        size_.set(CompanySize() != 0 ? CompanySize() : kCompanySizeSmall);
        legislation_ = working_->GetLegislationDateAllYears(start_, end_);
        ShowRAndDInputMode();
        DisplayFigures();
        ShowCreativeRow();
        UpdateRAndDEditButton();
    }

    // The CTAP runs across the R&D legislation date (a large company: the date is that of the 2008 change).
    bool CTAPStraddlesLegislationDate() {
        legislation_ = working_->GetLegislationDateAllYears(start_, end_);
        if (size_.get() == kCompanySizeLarge) return legislation_ != 0 && legislation_ == working_->GetLegislationDate2008();
        return legislation_ != 0 && start_ < legislation_ && legislation_ <= end_;
    }

    void ShowRAndDInputMode() {
        const bool split = CTAPStraddlesLegislationDate();
        input_.show(split);
        rdCT600_.set_flag_display_only(split);
        subconCT600_.set_flag_display_only(split && legislation_ == working_->GetLegislationDate2008());
        vaccineCT600_.set_flag_display_only(split);
    }

    void DisplayFigures() {
        const CCapitalAllowances& a = *working_;
        double creativeCT600 = 0;
        double creativeAdj = 0;
        for (int s = 0; s < kEnhancedSectorCount; ++s) {
            creativeCT600 += a.GetEnhancedExpenditureCT600(EnhancedSector(s));
            creativeAdj += a.GetEnhancedExpenditureAdjDI(EnhancedSector(s));
        }
        rdAdj_.set(a.GetRAndDEnhancedExpenditureAdjDI());
        rdCT600_.set(a.GetRAndD(start_, end_));
        creativeCT600_.set(creativeCT600);
        creativeAdj_.set(creativeAdj);
        total_.set(creativeCT600 + a.GetRAndD(start_, end_));
        total_.set_flag_display_only(true);
        landCT600_.set(a.GetLandRemEnhancedExpenditureCT600());
        landAdj_.set(a.GetLandRemEnhancedExpenditureAdjDI());
        landSchA_.set(a.GetLandRemEnhancedExpenditureAdjSchA());
        // A row the CTAP's legislation does not have for the company's size is hidden and holds 0.
        const bool subcon = size_.get() != kCompanySizeLarge ||
                            CBusinessTaxLegislation::DoesSubContractedResearchApply(start_);
        const bool vaccine = CBusinessTaxLegislation::DoesVaccineResearchApply(start_, static_cast<int>(size_.get()));
        subconCT600_.set(subcon ? a.GetSubconResearchExpenditure(start_, end_) : 0.0);
        subconAdj_.set(subcon ? a.GetSubconResearchExpenditureAdjDI() : 0.0);
        vaccineAdj_.set(vaccine ? a.GetVaccineResearchDeductionAdjDI() : 0.0);
        vaccineCT600_.set(vaccine ? a.GetVaccineResearch(start_, end_) : 0.0);
        subconCT600_.show(subcon);
        vaccineCT600_.show(vaccine);
        // A property company has no trading profits to adjust.
        const bool property = g_CTaxCurrency.subtype == kPropertyCompany;
        for (fp_MONEY_FIELD* f : {&rdAdj_, &landAdj_, &creativeAdj_}) f->hide(property);
        subconAdj_.show(subcon && !property);
        vaccineAdj_.show(vaccine && !property);
    }

    void RecalculateTotal() { total_.set(rdCT600_.get() + creativeCT600_.get()); }

    void ShowCreativeRow() {
        const bool shown = CBusinessTaxLegislation::UseFilmEnhancedExpenditure(end_);
        for (fp_FIELD* f : std::array<fp_FIELD*, 3>{&creativeCT600_, &creativeAdj_, &creativeEdit_}) f->show(shown);
    }

    // Up to a start of 31 March 2019 the R&D figures are keyed here; later they come from the R&D overview.
    void UpdateRAndDEditButton() {
        const bool overview = start_ > kLastStartKeyingRAndD;
        rdEdit_.show(overview);
        rdAdj_.set_flag_display_only(overview);
        rdCT600_.set_flag_display_only(overview || CTAPStraddlesLegislationDate());
    }

    void CompanySizeChanged() {
        working_->SetCompanySize(static_cast<std::int16_t>(size_.get()));
        ShowRAndDInputMode();
        UpdateRAndDEditButton();
    }

    void ClearFigures() {
        for (fp_MONEY_FIELD* f : {&rdCT600_, &subconCT600_, &vaccineCT600_}) f->set(0.0);
        working_->SetRAndDPostLegislation(0);
        working_->SetSubConResExpPost2008Legislation(0);
        working_->SetVaccineResearchPostLegislation(0);
        for (fp_MONEY_FIELD* f : {&rdAdj_, &total_, &subconAdj_, &vaccineAdj_, &landCT600_, &landAdj_, &landSchA_})
            f->set(0.0);
    }

    void RoundMoneyField(long field) {
        if (field == kEERAndDCT600 || field == kEERAndDAdjDI || field == kEESubconCT600 ||
            (field >= kEECreativeCT600 && field <= kEELandRemAdjSchA)) {
            auto* f = static_cast<fp_MONEY_FIELD*>(find_field(field));
            if (f != nullptr) f->set(RoundEnhancedExpenditure(f->get()));
        }
    }

    // The keyed figures into the working copy, rounded as the record store keeps them.
    void CollectFields() {
        CCapitalAllowances& a = *working_;
        a.SetCompanySize(static_cast<std::int16_t>(size_.get()));
        a.SetRAndDEnhancedExpenditureCT600(RoundEnhancedExpenditure(rdCT600_.get()));
        a.SetRAndDEnhancedExpenditureAdjDI(RoundEnhancedExpenditure(rdAdj_.get()));
        a.SetRAndDAndFilmsTotal(RoundEnhancedExpenditure(total_.get()));
        a.SetSubconResearchExpenditureCT600(RoundEnhancedExpenditure(subconCT600_.get()));
        a.SetSubconResearchExpenditureAdjDI(RoundEnhancedExpenditure(subconAdj_.get()));
        a.SetVaccineResearchDeductionCT600(RoundEnhancedExpenditure(vaccineCT600_.get()));
        a.SetVaccineResearchDeductionAdjDI(RoundEnhancedExpenditure(vaccineAdj_.get()));
        a.SetLandRemEnhancedExpenditureCT600(RoundEnhancedExpenditure(landCT600_.get()));
        a.SetLandRemEnhancedExpenditureAdjDI(RoundEnhancedExpenditure(landAdj_.get()));
        a.SetLandRemEnhancedExpenditureAdjSchA(RoundEnhancedExpenditure(landSchA_.get()));
    }

    // The creative reliefs are keyed on their own form, which stores the object itself: the CTAP is saved before it
    // opens and again when it was confirmed.
    void OpenCreativeForm() {
        CollectFields();
        if (!Save()) return;
        set_form_data_changed(false);
        if (RunCreativeEnhancedExpenditureUI(static_cast<long>(period_), 0, client_, fpw_DATE_VALUE::FromDay(start_),
                                             fpw_DATE_VALUE::FromDay(end_), ctap_, working_,
                                             MultipleTradesHelper::DoesClientHaveMultipleTrades(client_))) {
            CollectFields();
            if (Save()) set_form_data_changed(false);
        }
        RecalculateTotal();
        DisplayFigures();
    }

    // The split of a CTAP across the legislation date goes straight into the working copy; what was keyed here is
    // taken into it first, as the figures are shown again from it afterwards.
    void OpenInputForm() {
        CollectFields();
        if (RunInputEnhancedExpenditureUI(static_cast<int>(size_.get()), working_, static_cast<long>(period_),
                                          static_cast<long>(ctap_), client_, start_, end_, legislation_))
            set_form_data_changed(true);
        RecalculateTotal();
        DisplayFigures();
    }

    bool Save() {
        if (SaveEnhancedExpenditure(ctap_, broker_, *working_)) return true;
        if (write_access()) wp_messagebox(kTitle, "^eThe enhanced expenditure could not be saved.");
        return false;
    }

    fp_CTAPPICKER_FIELD picker_;
    fp_RADIO_GROUP size_;
    fp_RADIO_FIELD small_, medium_, large_;
    fp_MONEY_FIELD rdCT600_, rdAdj_, total_, subconCT600_, subconAdj_, vaccineCT600_, vaccineAdj_, landCT600_,
        landAdj_, landSchA_, creativeCT600_, creativeAdj_;
    fp_BUTTON_FIELD input_, apply_, rdEdit_, creativeEdit_;
    PMCO_INT_REF client_;
    std::uint32_t period_;
    CTAPNo ctap_ = CTAPNo_1;
    counted_ptr<CCapitalAllowances> broker_;
    counted_ptr<CCapitalAllowances> working_;
    std::int32_t start_ = 0, end_ = 0, legislation_ = 0;
};

}  // namespace

bool RunEnhancedExpenditureUI(long period, long periodStart, long /*periodEnd*/, PMCO_INT_REF client, long ctap,
                              long startField) {
    static_cast<void>(EnsureClientRefreshed());  // its answer is not consulted
    CEnhancedExpenditureUI form(period, periodStart, client, ctap);
    if (startField != 0) {
        const std::int16_t size = form.CompanySize();
        if ((startField == kEESubconCT600 && size == kCompanySizeLarge) ||
            (startField == kEEVaccineCT600 && (size == kCompanySizeSmall || size == kCompanySizeMedium)))
            startField = 0;
        form.start_processing_at_field(startField);
    }
    return form.process();
}
