// The research and development expenditure credit of a CTAP in the non-dimensional tagged computation: every figure
// is the CTAP's above-the-line business object's, each row printed only when its figure is above nil; seven of them
// are tagged in the CTAP's year.

#include <iterator>

#include "busobjects/AboveTheLine.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"

using namespace notesnd;

namespace {

// One printed line as data: figure is a plain function pointer, so it can hold only a function or
// a lambda that captures nothing; the credit is therefore passed in on every call.
struct CreditRow {
    const char* label;
    double (*figure)(const counted_ptr<CAboveTheLine>&);
    const char* element;  // null: untagged
    bool blankBefore;
    bool blankAfter;
    bool bold;
};

// Turns a getter's name into a captureless lambda, which converts to the figure pointer. It fits
// members called without arguments; a free function, as in the first row below, needs its lambda
// written out. The macro is undefined after the tables so that it does not reach the rest of the
// source.
#define CTAX_ATL_FIGURE(Getter) [](const counted_ptr<CAboveTheLine>& a) { return a->Getter(); }

// The order here is the print order. The flags after the element are blankBefore, blankAfter and
// bold, and being plain positional bools they are easily swapped. The two bold rows are also the
// two with a blank row on both sides, which sets each off as the result of the rows above it.
const CreditRow kCreditRows[] = {
    {"Qualifying expenditure",
     [](const counted_ptr<CAboveTheLine>& a) { return GetAboveTheLineTotalQualifyingExpenditure(a); },
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep1CTLiabilityOfAP", false, false, false},
    {"Calculated tax credit", CTAX_ATL_FIGURE(GetCalculatedTaxCredit), nullptr, false, true, false},
    {"Surrendered by group member", CTAX_ATL_FIGURE(GetSurrenderedByGroupMember), nullptr, false, false, false},
    {"Corporation tax liability discharged for this period", CTAX_ATL_FIGURE(GetStep1Discharge),
     nullptr, false, false, false},
    {"Amount remaining", CTAX_ATL_FIGURE(GetAmountRemaining), nullptr, false, false, false},
    {"Net expenditure credit", CTAX_ATL_FIGURE(GetNetExpenditureCredit), nullptr, false, false, false},
    {"Available expenditure credit", CTAX_ATL_FIGURE(GetAvailableExpenditureCredit), nullptr, false, true, false},
    {"Expenditure credit b/fwd from previous period", CTAX_ATL_FIGURE(GetBfwdExpenditureCredit), nullptr, false, false,
     false},
    {"PAYE and Class 1 NIC liabilities for the period", CTAX_ATL_FIGURE(GetPAYEAndClass1Liabilities),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep3StaffingCostsProportion", false, false, false},
    {"Expenditure credit c/fwd to the next period", CTAX_ATL_FIGURE(GetExpenditureCreditCarriedForward),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep3CarriedForward", false, false, false},
    {"Adjusted expenditure credit", CTAX_ATL_FIGURE(GetAdjustedExpenditureCredit), nullptr, false, false, false},
    {"Research and Development expenditure credit", CTAX_ATL_FIGURE(GetAboveTheLineTaxCredit),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep2NetValueofSetOffAmount", true, true, true},
    {"Corporation tax liability discharged for any other period",
     CTAX_ATL_FIGURE(GetCorpTaxLiabilityDischargedAnyOtherPeriod),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep4CTLiabilityDischargedForAnyOtherAP", false, false,
     false},
    {"Surrendered to group", CTAX_ATL_FIGURE(GetSurrenderedToGroup),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep5SurrenderedToGroup", false, false, false},
    {"Used to settle any other company liability", CTAX_ATL_FIGURE(GetUsedToSettleOtherCompanyLiability),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep6OtherLiability", false, false, false},
    {"Conditional payable tax credit", CTAX_ATL_FIGURE(GetConditionalPayableTaxCredit),
     "TradingProfitsIndividualTradeATLRDTaxCreditAllPayableStep7AmountPayable", true, true, true},
};

// These rows carry no element, blank or bold, so they print as plain untagged lines under the
// heading that BuildContent adds.
const CreditRow kNotionalTaxRows[] = {
    {"B/fwd from previous period", CTAX_ATL_FIGURE(GetNotionalTaxBfwd), nullptr, false, false, false},
    {"Notional tax withheld this period", CTAX_ATL_FIGURE(GetNotionalTaxExpenditureCredit), nullptr, false, false,
     false},
    {"Corporation tax discharged this period", CTAX_ATL_FIGURE(GetNotionalTaxDischarged), nullptr, false, false, false},
    {"Amount surrendered to group", CTAX_ATL_FIGURE(GetNTaxCfwdSurrenderedToGroup), nullptr, false, false, false},
    {"C/fwd to the next period", CTAX_ATL_FIGURE(GetNotionalTaxCfwd), nullptr, false, false, false},
};

#undef CTAX_ATL_FIGURE

}  // namespace

// Walks the two tables above with one lambda. Everything that can leave the note out is tested
// before StartNote, because StartNote registers the note and adds its heading at once.
void CCorpTaxSectionAboveTheLineNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    // Two levels can be missing: the pointer in the CTAP's record and the counted_ptr it points
    // to. Both are tested before the reference below is bound.
    if (data.aboveTheLine == nullptr || !*data.aboveTheLine) return;
    const counted_ptr<CAboveTheLine>& credit = *data.aboveTheLine;
    // A CTAP without stored figures reads as nil and does not ask for the note.
    static_cast<void>(credit->EnsurePopulated(false));
    // Asked only after EnsurePopulated, so that the answer rests on the stored figures.
    if (!credit->GetShouldPrintReport()) return;
    StartNote(report, SectionKey::AboveTheLine, " RESEARCH AND DEVELOPMENT EXPENDITURE CREDIT",
              " - Research and Development expenditure credit");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    // Column 0 is the description, so the one money column is 1.
    constexpr int kA = 1;
    const NoteRows rows(table);

    // Prints the rows from first up to but not including last. It captures the table, credit and
    // report by reference, so both tables of rows fill the same printed table.
    const auto add = [&](const CreditRow* first, const CreditRow* last) {
        for (const CreditRow* r = first; r != last; ++r) {
            const double figure = r->figure(credit);
            // Skipping here, before blankBefore is looked at, keeps gaps from piling up. With a
            // nil "Calculated tax credit", for example, neither that row nor the blank after it
            // appears, and the next printed row follows "Qualifying expenditure" directly.
            if (!IsAbove(figure)) continue;  // with its blank rows
            if (r->blankBefore) rows.Blank();
            CXBRLTableRow* row = rows.Row(r->label, r->bold);
            CXBRLDataValue* amount = NoteRows::Amount(row, kA, figure, Layout16D2Blank);
            // A null element must not reach Tag. The tagged figures share the report's money
            // attributes and the context of the CTAP's year.
            if (r->element != nullptr) Tag(amount, r->element, report->MoneyAttributes.get(), data.YearContext, false);
            // The bold flag given to Row came before this cell existed, so the amount is made bold
            // separately.
            if (r->bold) amount->SetBold();
            if (r->blankAfter) rows.Blank();
        }
    };
    add(std::begin(kCreditRows), std::end(kCreditRows));
    // The credit's own test decides on the heading, not the rows: if all the notional tax figures
    // are nil, the heading still prints alone.
    if (credit->GetShouldPrintNotionalTaxReportSection()) {
        rows.Row("Allocation of notional tax withheld", true);
        add(std::begin(kNotionalTaxRows), std::end(kNotionalTaxRows));
    }
}
