// The suite's research and development overview (a screen of the managed wrappers, Orba.Tax.Wrappers) for CTAPs
// starting on or after 1 April 2019, and the records that cross to it.
//
// The module hands the overview a 77-byte packed `RAndDWrapperParameters` and, when the person confirms it, takes
// back a 90-byte packed `RAndDValues`. Both are packed images (little-endian, no padding) written and read only
// through the serialisers below, whose offsets are checked at compile time.
//
// The stand-in overview is a form (dialog 39998, "Research and Development") of the figures that `RAndDValues`
// carries. It starts from the figures the business objects hold for the CTAP, so a confirmed overview that was
// not changed gives back what is stored; `OpenOverviewTab` answers true on OK and false on Cancel.
#pragma once

#include <optional>
#include <cstdint>
#include <functional>

#include "sharedtypes/sharedtypes.h"

namespace Orba::Tax::Wrappers {

// The CTAP's R&D figures from its return record (`FillRAndDStructWrapper`): five doubles, 40 bytes.
struct ResearchAndDevelopmentStructWrapper {
    double RAndDAndVaccTaxCredit = 0;          // 0
    double AboveTheLineTaxCredit = 0;          // 8
    double ResearchDevTaxCredit = 0;           // 16
    double RAndDEnhancedExpenditureCT600 = 0;  // 24
    double RAndDEnhancedExpenditureAdjDI = 0;  // 32
};
inline constexpr int kResearchAndDevelopmentStructWrapperSize = 40;

struct RAndDWrapperParameters {
    std::uint32_t ClientNumber = 0;
    std::int32_t PeriodId = 0;
    std::int32_t CTAPNumber = 0;
    std::uint8_t Version2Chart = 0;
    std::int32_t PeriodStart = 0;
    std::int32_t PeriodEnd = 0;
    ResearchAndDevelopmentStructWrapper ResearchAndDevelopmentStructData;
    double PrevExpenditureCreditCfwd = 0;
    double PrevNotionalTaxCfwd = 0;
};

// Offsets of the packed parameters.
namespace rdparams {
inline constexpr int kClientNumber = 0, kPeriodId = 4, kCTAPNumber = 8, kVersion2Chart = 12, kPeriodStart = 13,
                     kPeriodEnd = 17, kStructData = 21, kPrevExpenditureCreditCfwd = 61, kPrevNotionalTaxCfwd = 69,
                     kSize = 77;
static_assert(kPeriodStart == kVersion2Chart + 1 && kStructData == kPeriodEnd + 4);
static_assert(kPrevExpenditureCreditCfwd == kStructData + kResearchAndDevelopmentStructWrapperSize);
static_assert(kSize == kPrevNotionalTaxCfwd + 8);
}  // namespace rdparams

struct RAndDWrapperParametersRecord {
    unsigned char bytes[rdparams::kSize] = {};
};
static_assert(sizeof(RAndDWrapperParametersRecord) == 77);

RAndDWrapperParametersRecord PackRAndDWrapperParameters(const RAndDWrapperParameters& p);
RAndDWrapperParameters UnpackRAndDWrapperParameters(const RAndDWrapperParametersRecord& r);

struct RAndDValues {
    double TotalQualifyingExpenditure = 0;  // not used by the module
    double RAndDEnhancedExpenditureAdjDI = 0;
    double RAndDEnhancedExpenditureCT600 = 0;
    double PayableCredit = 0;  // not used by the module
    double RAndDAndVaccTaxCreditPostLegislation = 0;
    bool ATLTaxCreditOverrideFlag = false;
    double AboveTheLineTaxCredit = 0;
    std::uint8_t Reserved = 0;  // not used by the module
    double AdditionalAddBackToProfits = 0;
    double PreApril2020QualifyingExpenditure = 0;
    double SurrenderedByGroupMember = 0;
    double BfwdExpenditureCredit = 0;
    double NotionalTaxBfwd = 0;
};

// Offsets of the packed values.
namespace rdvalues {
inline constexpr int kTotalQualifyingExpenditure = 0, kRAndDEnhancedExpenditureAdjDI = 8,
                     kRAndDEnhancedExpenditureCT600 = 16, kPayableCredit = 24,
                     kRAndDAndVaccTaxCreditPostLegislation = 32, kATLTaxCreditOverrideFlag = 40,
                     kAboveTheLineTaxCredit = 41, kReserved = 49, kAdditionalAddBackToProfits = 50,
                     kPreApril2020QualifyingExpenditure = 58, kSurrenderedByGroupMember = 66,
                     kBfwdExpenditureCredit = 74, kNotionalTaxBfwd = 82, kSize = 90;
static_assert(kATLTaxCreditOverrideFlag == kRAndDAndVaccTaxCreditPostLegislation + 8);
static_assert(kAboveTheLineTaxCredit == kATLTaxCreditOverrideFlag + 1 && kReserved == kAboveTheLineTaxCredit + 8);
static_assert(kAdditionalAddBackToProfits == kReserved + 1);
static_assert(kSize == kNotionalTaxBfwd + 8);
}  // namespace rdvalues

struct RAndDValuesRecord {
    unsigned char bytes[rdvalues::kSize] = {};
};
static_assert(sizeof(RAndDValuesRecord) == 90);

RAndDValuesRecord PackRAndDValues(const RAndDValues& v);
RAndDValues UnpackRAndDValues(const RAndDValuesRecord& r);

class ResearchAndDevelopmentWrapper {
public:
    static constexpr int kDialogId = 39998;
    // Field ids of the overview form.
    static constexpr long kAdjustment = 39901, kEnhancedExpenditure = 39902, kRAndDAndVaccineCredit = 39903,
                          kOverride = 39904, kAboveTheLineCredit = 39905, kAddBack = 39906,
                          kQualifyingExpenditure = 39907, kSurrendered = 39908, kCreditBfwd = 39909,
                          kNotionalTaxBfwd = 39910, kPrevCreditCfwd = 39911, kPrevNotionalTaxCfwd = 39912,
                          kLossSurrendered = 39913;  // shown only: the loss given up for the R&D tax credit

    explicit ResearchAndDevelopmentWrapper(RAndDWrapperParametersRecord parameters);
    ~ResearchAndDevelopmentWrapper();
    ResearchAndDevelopmentWrapper(const ResearchAndDevelopmentWrapper&) = delete;
    ResearchAndDevelopmentWrapper& operator=(const ResearchAndDevelopmentWrapper&) = delete;

    // The most the SME payable credit may be: `percent` of the lower of the loss that may be surrendered for it and
    // the R&D enhanced expenditure the overview holds. Without it the credit is taken as keyed.
    struct PayableCreditLimit {
        double surrenderableLoss = 0;
        double percent = 0;
        // The loss that may be surrendered once the adjustment the overview holds is deducted in place of the one
        // the loss was worked with (given that adjustment); without it `surrenderableLoss` stands whatever is keyed.
        std::function<double(double adjustment)> surrenderableLossFor;
    };
    void LimitPayableCredit(const PayableCreditLimit& limit) { limit_ = limit; }
    // The R&D enhanced expenditure and its adjustment are shown, not keyed: a view that adds them up from elsewhere
    // (the business total of several trades) keeps neither. They are given back as shown.
    void ShowTradeFiguresOnly() { tradeFiguresShownOnly_ = true; }

    // Shows the overview; returns when it is closed: true when the person confirmed it. With a limit, OK with a
    // credit above it is refused with a box naming the most, and the overview stays open.
    bool OpenOverviewTab();
    // The figures of the confirmed overview (`kind` 0); zeros before a confirmed overview.
    RAndDValuesRecord GetValues(int kind) const;

    // How many overviews were opened in this process, and the parameters of the last (tests).
    static int OpenedCount();
    static const RAndDWrapperParameters& LastParameters();

private:
    RAndDWrapperParameters parameters_;
    RAndDValues values_;
    std::optional<PayableCreditLimit> limit_;
    bool tradeFiguresShownOnly_ = false;
    bool confirmed_ = false;
};

}  // namespace Orba::Tax::Wrappers

// The shared business-tax library's computation helper's filling of the overview's R&D figures from a CTAP's
// return record; zeros for a null record.
void FillRAndDStructWrapper(const CT600Struct* record, Orba::Tax::Wrappers::ResearchAndDevelopmentStructWrapper* out);
