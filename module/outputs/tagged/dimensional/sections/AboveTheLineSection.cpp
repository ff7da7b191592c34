// The note " RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT" of a CTAP: the qualifying expenditure, the credit worked
// out on it and each step by which it is used, down to the conditional payable credit, and the allocation of the
// notional tax withheld when the business object asks for it. Every figure is the CTAP's above-the-line business
// object's, and the total carried forward adds to its credit carried forward what step 2 holds back, as the return
// does; those the taxonomies name are tagged: the credit, the part set against the tax, the parts used,
// surrendered, paid and carried forward.

#include "busobjects/AboveTheLine.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "recordstore/kqhelpers.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/ContextSet.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {

using namespace ctcomp;

// The money columns' heading, a pound sign in UTF-8.
const std::string kPoundHeading(kPoundSign);

enum class RowContext { None, Period, CarriedForward };

struct CreditRow {
    const char* text;
    double (*figure)(const CAboveTheLine&, const counted_ptr<CAboveTheLine>&);
    const char* element;  // null: untagged
    RowContext context;
    bool blankBefore;
    bool blankAfter;
    bool bold;
};

#define CTAX_ATL_GETTER(Getter) [](const CAboveTheLine& a, const counted_ptr<CAboveTheLine>&) { return a.Getter(); }

const CreditRow kCreditRows[] = {
    // The taxonomies have no element for the expenditure on which the credit is claimed.
    {"Qualifying expenditure",
     [](const CAboveTheLine&, const counted_ptr<CAboveTheLine>& p) { return GetAboveTheLineTotalQualifyingExpenditure(p); },
     nullptr, RowContext::None, false, false, false},
    {"Calculated tax credit", CTAX_ATL_GETTER(GetCalculatedTaxCredit), nullptr, RowContext::None, false, true, false},
    {"Surrendered by group member", CTAX_ATL_GETTER(GetSurrenderedByGroupMember), nullptr, RowContext::None, false,
     false, false},
    {"Corporation tax liability discharged for this period", CTAX_ATL_GETTER(GetStep1Discharge),
     kPayableRDCreditCalculationAmountToBeAppliedInDischargingAnyCTLiabilityOfAP, RowContext::Period, false, false,
     false},
    {"Amount remaining", CTAX_ATL_GETTER(GetAmountRemaining), nullptr, RowContext::None, false, false, false},
    {"Net expenditure credit", CTAX_ATL_GETTER(GetNetExpenditureCredit), nullptr, RowContext::None, false, false,
     false},
    {"Available expenditure credit", CTAX_ATL_GETTER(GetAvailableExpenditureCredit), nullptr, RowContext::None, false,
     true, false},
    {"Expenditure credit b/fwd from previous period", CTAX_ATL_GETTER(GetBfwdExpenditureCredit), nullptr,
     RowContext::None, false, false, false},
    {"PAYE and Class 1 NIC liabilities for the period", CTAX_ATL_GETTER(GetPAYEAndClass1Liabilities),
     kPayableRDCreditCalculationTheRelevantProportionOfACompanysStaffingCostsForAnAP, RowContext::Period, false, false,
     false},
    {"Expenditure credit c/fwd to the next period", CTAX_ATL_GETTER(GetExpenditureCreditCarriedForward),
     kPayableRDCreditCalculationAmountCarriedForwardToNextAP, RowContext::CarriedForward, false, false, false},
    {"Adjusted expenditure credit", CTAX_ATL_GETTER(GetAdjustedExpenditureCredit),
     kPayableRDCreditCalculationAmountForThisAPAfterStaffingCostReduction, RowContext::Period, false, false, false},
    {"Research and Development expenditure credit", CTAX_ATL_GETTER(GetAboveTheLineTaxCredit),
     kAmountOfRDExpenditureCredit, RowContext::Period, true, true, true},
    {"Corporation tax liability discharged for any other period",
     CTAX_ATL_GETTER(GetCorpTaxLiabilityDischargedAnyOtherPeriod),
     kPayableRDCreditCalculationAmountUsedToDischargeCTLiabilityForAnyOtherAP, RowContext::Period, false, false, false},
    {"Surrendered to group", CTAX_ATL_GETTER(GetSurrenderedToGroup), kPayableRDCreditCalculationAmountSurrenderedToGroup,
     RowContext::Period, false, false, false},
    {"Used to settle any other company liability", CTAX_ATL_GETTER(GetUsedToSettleOtherCompanyLiability),
     kPayableRDCreditCalculationAmountUsedToDischargePaymentOfAnyOtherLiabilityToCommissioners, RowContext::Period,
     false, false, false},
    {"Conditional payable tax credit", CTAX_ATL_GETTER(GetConditionalPayableTaxCredit),
     kPayableRDCreditCalculationAmountPayableToTheCompany, RowContext::Period, true, true, true},
};

const CreditRow kNotionalTaxRows[] = {
    {"B/fwd from previous period", CTAX_ATL_GETTER(GetNotionalTaxBfwd), nullptr, RowContext::None, false, false, false},
    {"Notional tax withheld this period", CTAX_ATL_GETTER(GetNotionalTaxExpenditureCredit), nullptr, RowContext::None,
     false, false, false},
    {"Corporation tax discharged this period", CTAX_ATL_GETTER(GetNotionalTaxDischarged), nullptr, RowContext::None, false,
     false, false},
    {"Amount surrendered to group", CTAX_ATL_GETTER(GetNTaxCfwdSurrenderedToGroup), nullptr, RowContext::None, false,
     false, false},
    {"C/fwd to the next period", CTAX_ATL_GETTER(GetNotionalTaxCfwd), nullptr, RowContext::None, false, false, false},
};

#undef CTAX_ATL_GETTER

}  // namespace

void CCorpTaxSectionAboveTheLine::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPNo ctapNo = GetCTAPNo();
    // The company's contexts of the CTAP are asked for first, whether or not the note prints.
    ContextSet* contexts = report->GetCompanyContextSet(static_cast<std::int32_t>(ctapNo));
    const CTAPReportData* data = report->GetCTAPData(ctapNo);
    if (data == nullptr || data->aboveTheLine == nullptr || !*data->aboveTheLine) return;
    const counted_ptr<CAboveTheLine>& pointer = *data->aboveTheLine;
    CAboveTheLine& object = *pointer;
    // A CTAP without stored figures reads as zeros and does not ask for the note.
    object.EnsurePopulated(false);
    if (!object.GetShouldPrintReport()) return;
    // What the steps carry forward to the next period, added up as the return's supplementary page adds it: the
    // excess over the PAYE and NIC cap (the object's credit carried forward) and what step 2 holds back and keeps.
    const double carriedForward =
        object.GetExpenditureCreditCarriedForward() +
        (data->returnRecord != nullptr
             ? ResearchAndDevelopmentReportInfoOf(
                   static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo)),
                   data->returnRecord)
                   ->GetNotionalTaxRetained()
             : 0.0);

    const std::string note = report->RegisterNote(MakeCTAPNoteKey(ctapNo, "AboveTheLine"));
    CreateSubHeading(note + " RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT");
    SetSectionTitle("Note " + note + " - Research and Development expenditure credit");

    CXBRLTable* table = CreateTable();
    constexpr int kText = 0, kAmount = 1;
    table->CreateColumn(20, 17);
    table->CreateColumn(10, 4)->AddToHeading(kPoundHeading);

    const auto contextOf = [contexts](RowContext which) -> const CXBRLContext* {
        if (contexts == nullptr) return nullptr;
        switch (which) {
            case RowContext::Period: return contexts->GetPeriodContext(NoQualifiers);
            case RowContext::CarriedForward: return contexts->GetCarriedForwardContext(NoQualifiers);
            case RowContext::None: break;
        }
        return nullptr;
    };
    const auto addRow = [&](const CreditRow& r, double figure, const char* element) {
        if (r.blankBefore) table->CreateRow();
        CXBRLTableRow* row = table->CreateRow();
        CXBRLStringValue* text = row->AddValue(kText, r.text);
        CXBRLDoubleValue* amount = row->AddValue(kAmount, figure);
        amount->SetUsingString(PenceAmountLayout);
        if (element != nullptr)
            amount->SetTag(element, report->MoneyAttributes.get(), contextOf(r.context), nullptr, false);
        if (r.bold) {
            text->SetBold();
            amount->SetBold();
        }
        if (r.blankAfter) table->CreateRow();
    };
    const auto addRows = [&](const CreditRow* rows, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            const CreditRow& r = rows[k];
            const double figure = r.figure(object, pointer);
            if (r.context != RowContext::CarriedForward) {
                if (kqdoubcmp(figure, 0.0) > 0) addRow(r, figure, r.element);
                continue;
            }
            // The element carried forward means the whole that goes to the next period: it tags the credit carried
            // forward when that is all, else a total of its own after it.
            const bool whole = kqdoubcmp(figure, carriedForward) == 0;
            if (kqdoubcmp(figure, 0.0) > 0) addRow(r, figure, whole ? r.element : nullptr);
            if (!whole && kqdoubcmp(carriedForward, 0.0) > 0)
                addRow({"Total carried forward to the next period", nullptr, nullptr, RowContext::CarriedForward, false,
                        false, false},
                       carriedForward, r.element);
        }
    };
    addRows(kCreditRows, std::size(kCreditRows));
    if (object.GetShouldPrintNotionalTaxReportSection()) {
        table->CreateRow()->AddValue(kText, "Allocation of notional tax withheld")->SetBold();
        addRows(kNotionalTaxRows, std::size(kNotionalTaxRows));
    }
}
