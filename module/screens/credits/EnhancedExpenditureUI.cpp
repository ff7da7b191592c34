#include "screens/credits/EnhancedExpenditureUI.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "busobjects/CapitalAllowances.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "bustax/writeaccess.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/credits/EnhancedExpenditure.h"
#include "computation/credits/EnhancedExpenditureTrades.h"
#include "forms/forms.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "screens/credits/CreativeEnhancedExpenditureUI.h"
#include "screens/credits/EnhancedExpenditureBoxRows.h"
#include "screens/credits/EnhancedExpenditureTradeView.h"
#include "screens/credits/InputEnhancedExpenditureUI.h"
#include "taxdata/CT600BoxNumbers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Enhanced Expenditure";
constexpr unsigned kF8 = 119;
// A CTAP starting after this day (31 March 2019) takes its R&D figures from the R&D overview.
constexpr std::int32_t kLastStartKeyingRAndD = 43555;
constexpr std::int32_t kPropertyCompany = 1;
constexpr long kTradeViewSpecific = kEnhancedExpenditureTradeView;
constexpr long kTradeViewTotal = kEnhancedExpenditureBusinessTotalView;

// The rows' captions that follow the edition of the CT600, the R&D group box and the land remediation column.
constexpr long kRAndDGroupBox = 50140;
constexpr long kTotalCaption = 50135;
constexpr long kSubconCaption = 50137;
constexpr long kVaccineCaption = 50138;
constexpr long kLandRemColumnCaption = 4197;
constexpr long kTradeProfitsColumnCaption = 4196;

// The box-number label of each row and its frame, with the CT600 box type of the row.
struct BoxLabel {
    long label;
    long frame;
    int type;
};
constexpr BoxLabel kBox660{50096, 50097, kBoxResearchEnhancedExpenditure};
constexpr BoxLabel kBox665{50094, 50095, kBoxCreativeEnhancedExpenditure};
constexpr BoxLabel kBox670{50084, 50088, kBoxResearchAndCreativeExpenditure};
constexpr BoxLabel kBox675{50085, 50089, kBoxSubcontractedExpenditure};
constexpr BoxLabel kBox680{50086, 50090, kBoxVaccineResearchExpenditure};
constexpr BoxLabel kBox685{50087, 50091, kBoxLandRemediationExpenditure};
constexpr BoxLabel kBoxLabels[] = {kBox660, kBox665, kBox670, kBox675, kBox680, kBox685};

// The box-number sections in the order `UpdateBoxNumberRows` sets them, each with the kind it asks about.
struct BoxSection {
    int kind;
    BoxLabel box;
};
constexpr BoxSection kBoxSections[] = {{kBoxRow675, kBox675}, {kBoxRow680, kBox680}, {kBoxRow665, kBox665},
                                       {kBoxRow685, kBox685}, {kBoxRow660, kBox660}, {kBoxRow670, kBox670}};

const fp_DIALOG_REGISTRATION kDialog{{kEnhancedExpenditureDialog,
                                      kTitle,
                                      {{kEECTAPPicker, "&Corporation Tax Accounting Period"},
                                       {kEESmall, "&Small"},
                                       {kEEMedium, "&Medium"},
                                       {kEELarge, "&Large"},
                                       {kEERAndDAdjDI, "&R&&D enhanced expenditure"},
                                       {kEERAndDCT600, "R&&D enhanced expenditure on the CT600"},
                                       {kEECreativeAdjDI, "Creative enhanced expenditure"},
                                       {kEECreativeCT600, "Creative enhanced expenditure on the CT600"},
                                       {kEETotalCT600, "R&&D and creative enhanced expenditure"},
                                       {kEESubconAdjDI, "R&&D of a SME subcontracted by a large company"},
                                       {kEESubconCT600, "R&&D of a SME subcontracted by a large company on the CT600"},
                                       {kEEVaccineAdjDI, "Vaccine research expenditure"},
                                       {kEEVaccineCT600, "Vaccine research expenditure on the CT600"},
                                       {kEELandRemAdjDI, "L&and remediation enhanced expenditure"},
                                       {kEELandRemAdjSchA, "Land remediation enhanced expenditure, property income"},
                                       {kEELandRemCT600, "Land remediation enhanced expenditure on the CT600"},
                                       {kEERAndDEditButton, "Edit"},
                                       {kEECreativeEditButton, "Edit"},
                                       {kEEInputButton, "Input Enhanced Expenditure"},
                                       {kEEApplyButton, "Apply"},
                                       {kEETradePicker, "Trade Name"},
                                       {kEETradeSpecific, "Show trade specific values"},
                                       {kEEBusinessTotal, "Show business total"},
                                       {kRAndDGroupBox, "Enhanced Expenditure", fp_CONTROL_KIND::Group},
                                       {kTradeProfitsColumnCaption, "Adj Trade Profits by", fp_CONTROL_KIND::Static},
                                       // The captions and box numbers that follow the edition of the CT600.
                                       {kTotalCaption, "Total row caption"},
                                       {kSubconCaption, "Subcontracted row caption"},
                                       {kVaccineCaption, "Vaccine row caption"},
                                       {kLandRemColumnCaption, "Land remediation column caption"},
                                       {kBox660.label, "R&&D enhanced expenditure box"},
                                       {kBox665.label, "Creative enhanced expenditure box"},
                                       {kBox670.label, "Total box"},
                                       {kBox675.label, "Subcontracted box"},
                                       {kBox680.label, "Vaccine research box"},
                                       {kBox685.label, "Land remediation box"},
                                       {kBox660.frame, "", fp_CONTROL_KIND::Static},
                                       {kBox665.frame, "", fp_CONTROL_KIND::Static},
                                       {kBox670.frame, "", fp_CONTROL_KIND::Static},
                                       {kBox675.frame, "", fp_CONTROL_KIND::Static},
                                       {kBox680.frame, "", fp_CONTROL_KIND::Static},
                                       {kBox685.frame, "", fp_CONTROL_KIND::Static},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

class CEnhancedExpenditureUI : public fp_FORM {
public:
    CEnhancedExpenditureUI(long period, long periodStart, PMCO_INT_REF client, long ctap)
        : fp_FORM(kEnhancedExpenditureDialog),
          picker_(kEECTAPPicker, period, periodStart, false),
          tradePicker_(&client_, kEETradePicker),
          tradeSpecific_(kEETradeSpecific, kTradeViewSpecific, view_),
          businessTotal_(kEEBusinessTotal, kTradeViewTotal, view_),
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
          boxLabels_{{{kBox660.label, 280},
                      {kBox665.label, 280},
                      {kBox670.label, 280},
                      {kBox675.label, 280},
                      {kBox680.label, 280},
                      {kBox685.label, 280}}},
          totalCaption_(kTotalCaption, 280),
          subconCaption_(kSubconCaption, 280),
          vaccineCaption_(kVaccineCaption, 280),
          landRemColumnCaption_(kLandRemColumnCaption, 280),
          client_(client),
          period_(static_cast<std::uint32_t>(period)),
          boxSections_{{{{kBox675.label, kBox675.frame}},
                        {{kBox680.label, kBox680.frame}},
                        {{kBox665.label, kBox665.frame}},
                        {{kBox685.label, kBox685.frame}},
                        {{kBox660.label, kBox660.frame}},
                        {{kBox670.label, kBox670.frame}}}} {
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
        for (fp_STRING_FIELD* f : Texts()) f->set_flag_display_only(true);
        FillCTAPPicker(picker_, shown);
        Fetch();
        LoadCTAP();
    }

    ~CEnhancedExpenditureUI() override {
        for (HideableFormSection& section : boxSections_) section.Uninitialise();
    }

    std::int16_t CompanySize() const { return working_->GetCompanySize(); }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        RoundMoneyField(field);
        long answer = 0;
        if (field == kEECTAPPicker && exitCode == FP_EXIT_CHOICE &&
            static_cast<CTAPNo>(picker_.getSelectedCTAP()) != ctap_) {
            // The CTAP being left is kept first, as OK keeps it (the trade shown's figures with the rest, after the
            // same check); a refusal keeps it shown.
            if (has_form_data_changed() && !KeepShownCTAP()) {
                picker_.setSelectedCTAP(static_cast<int>(ctap_));
                answer = kEECTAPPicker;
            } else {
                set_form_data_changed(false);
                Fetch();
                LoadCTAP();
            }
        } else if (field == kEERAndDCT600) {
            RecalculateTotal();
        } else if (field == kEETradePicker && exitCode == FP_EXIT_CHOICE) {
            CollectTradeFields();
            TradeSelected(tradePicker_.GetSelectedTradeID());
            ShowRAndDInputMode();
            UpdateBoxNumberRows();
            lastTrade_ = trades_.CurrentTrade();
        }
        if (has_form_data_changed()) SetFieldAppearance(apply_, kFieldAvailable);
        return answer;
    }

    long field_pushed(long field, bool&) override {
        if (field == kEESmall || field == kEEMedium || field == kEELarge) {
            CollectFields();
            CompanySizeChanged();
            DisplayFigures();
            UpdateBoxNumberRows();
        } else if (field == kEEApplyButton) {
            CollectTradeFields();
            if (Save()) {
                set_form_data_changed(false);
                SetFieldAppearance(apply_, kFieldUnavailable);
            }
        } else if (field == kEECreativeEditButton) {
            OpenCreativeForm();
        } else if (field == kEEInputButton) {
            OpenInputForm();
        } else {
            TradeViewPushed(field);
        }
        return 0;
    }

    // Closing after a change saves the CTAP; a refused store is said and keeps the form open.
    long form_exit() override {
        if (!has_form_data_changed()) return 0;
        if (!LandRemediationClaimed()) return kEELandRemCT600;
        CollectTradeFields();
        return Save() ? 0 : kEELandRemAdjDI;
    }

    bool KeepShownCTAP() {
        if (!LandRemediationClaimed()) return false;
        CollectTradeFields();
        return Save();
    }

    // The relief taken off the profits is claimed on the return by its enhanced expenditure (box 685, the amount
    // equal to 150% of the actual expenditure), which the adjustment does not give: the return cannot state the one
    // without the other. False, said, when the figures shown take the relief without box 685.
    bool LandRemediationClaimed() {
        const double landTaken = landAdj_.get() + landSchA_.get();
        if (!(landTaken > 0.0) || landCT600_.get() > 0.0) return true;
        char amount[64];
        std::snprintf(amount, sizeof amount, "%.2f", landTaken);
        const std::string text = std::string("^eLand remediation enhanced expenditure taken off the profits (\u00A3") +
                                 amount +
                                 ") is claimed on the return in box 685: enter the amount equal to 150% of the "
                                 "actual expenditure in box 685, which the return cannot be made without.";
        wp_messagebox("Enhanced Expenditure", text.c_str());
        return false;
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
    std::array<fp_STRING_FIELD*, 10> Texts() {
        return {&boxLabels_[0], &boxLabels_[1], &boxLabels_[2],  &boxLabels_[3],   &boxLabels_[4],
                &boxLabels_[5], &totalCaption_, &subconCaption_, &vaccineCaption_, &landRemColumnCaption_};
    }

    // The broker's object of the CTAP the picker shows and its working copy.
    void Fetch() {
        ctap_ = static_cast<CTAPNo>(picker_.getSelectedCTAP());
        broker_ = busobjects::GetCapitalAllowances(client_, period_, static_cast<int>(ctap_), 0);
        static_cast<void>(broker_->EnsurePopulated(true));  // a CTAP without stored figures holds zeros
        working_ = broker_->Clone();
        trades_.SetCurrentTrade(0);
    }

    void LoadCTAP() {
        const std::int32_t code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
        start_ = static_cast<std::int32_t>(GetCTAPStartDate(code));
        end_ = static_cast<std::int32_t>(GetCTAPEndDate(code));
        // A CTAP whose page has not stored a size takes the company's business size (Edit > Business Size, or the
        // practice file's) on the CTAP's first day; small when none is given.
        const std::int16_t size = RAndDCompanySize(CompanySize(), start_);
        size_.set(size != 0 ? size : kCompanySizeSmall);
        legislation_ = working_->GetLegislationDateAllYears(start_, end_);
        for (HideableFormSection& section : boxSections_) section.Initialise(fp_formwpid());
        SetUpTrades();
        ShowRAndDInputMode();
        DisplayFigures();
        ShowCreativeRow();
        SetCaptionsForReturnVersion();
        UpdateBoxNumberRows();
    }

    // The captions and box numbers of the CT600 the CTAP files.
    void SetCaptionsForReturnVersion() {
        const bool post2015 = CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start_);
        set_control_text(kRAndDGroupBox, post2015 ? "Research and Development (R&&D) or creative enhanced expenditure"
                                                  : "Enhanced Expenditure");
        totalCaption_.set(post2015 ? "R&D and creative enhanced expenditure" : "R&D or films enhanced expenditure");
        subconCaption_.set(post2015
                               ? "R&D enhanced expenditure of an SME on work sub contracted to it by a large company"
                               : "Subcontracted research expenditure");
        vaccineCaption_.set(post2015 ? "Vaccine research expenditure" : "Vaccine research deduction");
        const CCT600BoxNumbers boxes = CTaxBusinessObjectBroker::GetCT600BoxNumbers();
        for (std::size_t i = 0; i < std::size(kBoxLabels); ++i)
            boxLabels_[i].set(boxes.GetBoxNumber(kBoxLabels[i].type, start_));
        landRemColumnCaption_.set("Adj Trade Profits by");
    }

    // The box numbers shown for the CT600 in force, the size and the trade view; then the R&D row's keying.
    void UpdateBoxNumberRows() {
        const bool post2015 = CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start_);
        for (std::size_t i = 0; i < std::size(kBoxSections); ++i)
            boxSections_[i].OnlyShowIf(IsBoxNumberRowVisible(kBoxSections[i].kind, post2015, trades_.HasTrades(),
                                                             view_.get(), size_.get(), start_));
        UpdateRAndDEditButton();
    }

    // The CTAP runs across the R&D legislation date (a large company: the date is that of the 2008 change).
    bool CTAPStraddlesLegislationDate() {
        legislation_ = working_->GetLegislationDateAllYears(start_, end_);
        if (size_.get() == kCompanySizeLarge) return legislation_ != 0 && legislation_ == working_->GetLegislationDate2008();
        return legislation_ != 0 && start_ < legislation_ && legislation_ <= end_;
    }
    // The CTAP runs across the 2008 change: the sub-contracted amount shows its two parts added up, keyed on the
    // input form.
    bool SubcontractedSplitAt2008() {
        return CTAPStraddlesLegislationDate() && legislation_ == working_->GetLegislationDate2008();
    }

    void ShowRAndDInputMode() {
        const bool split = CTAPStraddlesLegislationDate();
        input_.show(split);
        rdCT600_.set_flag_display_only(split);
        subconCT600_.set_flag_display_only(split && legislation_ == working_->GetLegislationDate2008());
        vaccineCT600_.set_flag_display_only(split);
        if (trades_.HasTrades() && trades_.CurrentTrade() == 0) {
            input_.show(false);
            for (fp_MONEY_FIELD* f : {&rdCT600_, &subconCT600_, &subconAdj_, &vaccineCT600_})
                f->set_flag_display_only(true);
        }
    }

    void DisplayFigures() {
        const counted_ptr<CCapitalAllowances> inView = InView();
        const CCapitalAllowances& a = inView != nullptr ? *inView : NoFigures();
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
        subconCaption_.show(subcon);
        vaccineCaption_.show(vaccine);
        // A hidden row takes its box number with it.
        if (!subcon) boxSections_[0].Hide();
        if (!vaccine) boxSections_[1].Hide();
        // A property company has no trading profits to adjust.
        const bool property = g_CTaxCurrency.subtype == kPropertyCompany;
        for (fp_MONEY_FIELD* f : {&rdAdj_, &landAdj_, &creativeAdj_}) f->hide(property);
        show_field(kTradeProfitsColumnCaption, !property);
        landRemColumnCaption_.show(!property);
        subconAdj_.show(subcon && !property);
        vaccineAdj_.show(vaccine && !property);
    }

    void RecalculateTotal() { total_.set(rdCT600_.get() + creativeCT600_.get()); }

    void ShowCreativeRow() {
        const bool shown = CBusinessTaxLegislation::UseFilmEnhancedExpenditure(end_);
        for (fp_FIELD* f : std::array<fp_FIELD*, 2>{&creativeCT600_, &creativeEdit_}) f->show(shown);
        // A property company's trading-profits column stays hidden.
        creativeAdj_.show(shown && g_CTaxCurrency.subtype != kPropertyCompany);
    }

    // Up to a start of 31 March 2019 the R&D figures are keyed here; later they come from the R&D overview.
    void UpdateRAndDEditButton() {
        const bool overview = start_ > kLastStartKeyingRAndD;
        rdEdit_.show(overview);
        // The business total of several trades is keyed through its trades.
        const bool total =
            trades_.HasTrades() && (!tradeView_ || trades_.CurrentTrade() == 0 || InView() == nullptr);
        rdAdj_.set_flag_display_only(overview || total);
        rdCT600_.set_flag_display_only(overview || total || CTAPStraddlesLegislationDate());
    }

    void CompanySizeChanged() {
        working_->SetCompanySize(static_cast<std::int16_t>(size_.get()));
        // A large company has no sub-contracted research once its 2008 change applies: no trade keeps any.
        if (trades_.HasTrades() && !CBusinessTaxLegislation::DoesSubContractedResearchApply(start_) &&
            size_.get() == kCompanySizeLarge)
            for (const auto& [id, trade] : trades_.Trades()) {
                if (trade == nullptr) continue;
                trade->SetSubconResearchExpenditureAdjDI(0);
                trade->SetSubconResearchExpenditureCT600(0);
                trade->SetSubConResExpPost2008Legislation(0);
            }
        ShowRAndDInputMode();
        UpdateRAndDEditButton();
    }

    void ClearFigures() {
        for (fp_MONEY_FIELD* f : {&rdCT600_, &subconCT600_, &vaccineCT600_}) f->set(0.0);
        if (!trades_.HasTrades()) {
            working_->SetRAndDPostLegislation(0);
            working_->SetSubConResExpPost2008Legislation(0);
            working_->SetVaccineResearchPostLegislation(0);
            // The parts before the date of a split CTAP are not taken from the page: cleared here, or they would
            // come back as the page's figures.
            if (CTAPStraddlesLegislationDate()) {
                working_->SetRAndDEnhancedExpenditureCT600(0);
                working_->SetVaccineResearchDeductionCT600(0);
                if (SubcontractedSplitAt2008()) working_->SetSubconResearchExpenditureCT600(0);
            }
        }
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
        const counted_ptr<CCapitalAllowances> inView = InView();
        if (inView == nullptr) return;  // a trade without figures to keep
        CCapitalAllowances& a = *inView;
        // A split CTAP shows the two parts of its R&D and vaccine amounts added up; they are keyed on the input form.
        if (!CTAPStraddlesLegislationDate()) {
            a.SetRAndDEnhancedExpenditureCT600(RoundEnhancedExpenditure(rdCT600_.get()));
            a.SetVaccineResearchDeductionCT600(RoundEnhancedExpenditure(vaccineCT600_.get()));
            a.SetRAndDPostLegislation(0);
            a.SetVaccineResearchPostLegislation(0);
        }
        const double subcon = RoundEnhancedExpenditure(subconCT600_.get());
        const bool subconSplit = SubcontractedSplitAt2008();
        if (!subconSplit) {
            if (start_ >= working_->GetLegislationDate2008())
                a.SetSubConResExpPost2008Legislation(subcon);
            else
                a.SetSubconResearchExpenditureCT600(subcon);
        }
        a.SetCompanySize(static_cast<std::int16_t>(size_.get()));
        a.SetLandRemEnhancedExpenditureAdjDI(RoundEnhancedExpenditure(landAdj_.get()));
        a.SetLandRemEnhancedExpenditureAdjSchA(RoundEnhancedExpenditure(landSchA_.get()));
        a.SetLandRemEnhancedExpenditureCT600(RoundEnhancedExpenditure(landCT600_.get()));
        a.SetRAndDAndFilmsTotal(RoundEnhancedExpenditure(total_.get()));
        a.SetRAndDEnhancedExpenditureAdjDI(RoundEnhancedExpenditure(rdAdj_.get()));
        // Across the 2008 change the amount shown holds both parts: the part before it stays as the input form keyed
        // it.
        if (!subconSplit) a.SetSubconResearchExpenditureCT600(subcon);
        a.SetSubconResearchExpenditureAdjDI(RoundEnhancedExpenditure(subconAdj_.get()));
        a.SetVaccineResearchDeductionAdjDI(RoundEnhancedExpenditure(vaccineAdj_.get()));
    }

    // The creative reliefs are keyed on their own form, which stores the object itself: the CTAP is saved before it
    // opens and again when it was confirmed.
    void OpenCreativeForm() {
        CollectTradeFields();
        if (!Save()) return;
        set_form_data_changed(false);
        const counted_ptr<CCapitalAllowances> inView = InView();
        if (inView == nullptr) return;  // a trade without figures to key
        if (RunCreativeEnhancedExpenditureUI(static_cast<long>(period_), 0, client_, fpw_DATE_VALUE::FromDay(start_),
                                             fpw_DATE_VALUE::FromDay(end_), ctap_, inView,
                                             MultipleTradesHelper::DoesClientHaveMultipleTrades(client_))) {
            CollectTradeFields();
            if (Save()) set_form_data_changed(false);
        }
        RecalculateTotal();
        DisplayFigures();
        UpdateBoxNumberRows();
    }

    // The split of a CTAP across the legislation date goes straight into the working copy; what was keyed here is
    // taken into it first, as the figures are shown again from it afterwards.
    void OpenInputForm() {
        if (!trades_.HasTrades() || trades_.CurrentTrade() > 0) CollectFields();
        const counted_ptr<CCapitalAllowances> inView = InView();
        if (inView == nullptr) return;  // a trade without figures to key
        if (RunInputEnhancedExpenditureUI(static_cast<int>(size_.get()), inView, static_cast<long>(period_),
                                          static_cast<long>(ctap_), client_, start_, end_, legislation_))
            set_form_data_changed(true);
        RecalculateTotal();
        DisplayFigures();
        UpdateBoxNumberRows();
    }

    bool Save() {
        if (!trades_.HasTrades()) CollectFields();
        const bool saved = SaveEnhancedExpenditureCTAP(ctap_, broker_, *working_, trades_);
        if (trades_.CurrentTrade() == 0) DisplayFigures();  // the business total just added up
        if (saved) return true;
        if (write_access()) wp_messagebox(kTitle, "^eThe enhanced expenditure could not be saved.");
        return false;
    }

    fp_CTAPPICKER_FIELD picker_;
    fp_MULTIPLETRADEPICKER_FIELD tradePicker_;
    fp_RADIO_GROUP view_;
    fp_RADIO_FIELD tradeSpecific_, businessTotal_;
    fp_RADIO_GROUP size_;
    fp_RADIO_FIELD small_, medium_, large_;
    fp_MONEY_FIELD rdCT600_, rdAdj_, total_, subconCT600_, subconAdj_, vaccineCT600_, vaccineAdj_, landCT600_,
        landAdj_, landSchA_, creativeCT600_, creativeAdj_;
    fp_BUTTON_FIELD input_, apply_, rdEdit_, creativeEdit_;
    std::array<fp_STRING_FIELD, 6> boxLabels_;  // in the order of kBoxLabels
    fp_STRING_FIELD totalCaption_, subconCaption_, vaccineCaption_, landRemColumnCaption_;
    PMCO_INT_REF client_;
    std::uint32_t period_;
    CTAPNo ctap_ = CTAPNo_1;
    counted_ptr<CCapitalAllowances> broker_;
    counted_ptr<CCapitalAllowances> working_;
    std::int32_t start_ = 0, end_ = 0, legislation_ = 0;
    EnhancedExpenditureTrades trades_;
    long lastTrade_ = 0;
    bool tradeView_ = false;
    std::array<HideableFormSection, 6> boxSections_;  // in the order of kBoxSections

    // ---- Several trades ----
    // The object in view: the shown trade's, else the working copy; null for a trade without an object.
    counted_ptr<CCapitalAllowances> InView() const { return trades_.InView(working_); }
    static const CCapitalAllowances& NoFigures() {
        static const CCapitalAllowances none(PMCO_INT_REF{}, 0, 0);
        return none;
    }
    void CollectTradeFields() {
        if (trades_.CurrentTrade() > 0) CollectFields();
    }

    void SetUpTrades() {
        const bool several = trades_.SetUp(client_, period_, ctap_, g_CTaxCurrency.period_start.GetDay(),
                                           g_CTaxCurrency.period_end.GetDay());
        if (!several) {
            for (fp_FIELD* f : std::array<fp_FIELD*, 3>{&tradePicker_, &tradeSpecific_, &businessTotal_}) {
                f->show(false);
                f->disable();
            }
            show_field(kEETradeGroupBox, false);
            apply_.show(false);
            return;
        }
        FillTradePicker(tradePicker_, client_, trades_, start_, end_);
        lastTrade_ = tradePicker_.GetSelectedTradeID();
        view_.set(kTradeViewTotal);
        tradeView_ = false;
        SetTradeView(false);
        for (long id : {kEETradePicker, kEETradeSpecific, kEEBusinessTotal}) inhibit_form_data_changed_for_field(id);
        SetFieldAppearance(apply_, kFieldUnavailable);
        SetFieldAppearance(tradePicker_, kFieldUnavailable);
    }

    // The trade view: the picker and the figures of one trade, or the business total with the company size.
    void SetTradeView(bool on) {
        if (on) static_cast<void>(tradePicker_.SetSelectedTradeID(lastTrade_));
        tradePicker_.enable(on);
        size_.enable(!on);
        SetTradeFieldFlags(on);
    }

    void SetTradeFieldFlags(bool on) {
        creativeAdj_.set_flag_display_only(true);
        creativeCT600_.set_flag_display_only(true);
        const bool rAndDKeyed = on && start_ <= kLastStartKeyingRAndD;
        rdAdj_.set_flag_display_only(!rAndDKeyed);
        rdCT600_.set_flag_display_only(!rAndDKeyed);
        for (fp_MONEY_FIELD* f : {&total_, &subconAdj_, &subconCT600_, &vaccineAdj_, &vaccineCT600_, &landAdj_,
                                  &landSchA_, &landCT600_})
            f->set_flag_display_only(!on);
    }

    void TradeSelected(long tradeId) {
        trades_.SetCurrentTrade(tradeId);
        DisplayFigures();
        ShowCreativeRow();
        // "Not selected", or a trade without an object, shows figures that take nothing keyed.
        if (tradeView_) SetTradeFieldFlags(tradeId != 0 && InView() != nullptr);
    }

    void TradeViewPushed(long field) {
        if (field == kEERAndDEditButton) {
            OpenRAndDOverview();
            return;
        }
        if (!trades_.HasTrades()) return;
        if (field == kEETradeSpecific) {
            tradeView_ = true;
            SetTradeView(true);
            CollectTradeFields();
            TradeSelected(tradePicker_.GetSelectedTradeID());
            ShowRAndDInputMode();
            UpdateBoxNumberRows();
        } else if (field == kEEBusinessTotal) {
            // The business total is the working copy, whatever trade the picker still names.
            tradeView_ = false;
            CollectTradeFields();
            trades_.SumTradesIntoTotal(*working_, static_cast<std::int16_t>(size_.get()));
            TradeSelected(0);
            ShowRAndDInputMode();
            SetTradeView(false);
            UpdateBoxNumberRows();
        }
    }

    // The R&D overview's figures go to the object in view and the CTAP is saved at once.
    void OpenRAndDOverview() {
        double ct600 = 0, adjustment = 0;
        // The business total of several trades adds up its trades' figures: they are keyed with a trade chosen.
        const bool keptInView = !trades_.HasTrades() || (trades_.CurrentTrade() > 0 && InView() != nullptr);
        if (!OpenEnhancedExpenditureRAndDOverview(ctap_, trades_.CurrentTrade(), InView().get(),
                                                  static_cast<std::int16_t>(size_.get()), keptInView, &ct600,
                                                  &adjustment))
            return;
        rdCT600_.set(ct600);
        rdAdj_.set(adjustment);
        RecalculateTotal();
        CollectTradeFields();
        if (Save()) {
            set_form_data_changed(false);
            SetFieldAppearance(apply_, kFieldUnavailable);
        }
    }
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
