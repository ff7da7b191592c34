// The corporation tax summary: its frame and the income block; the profit, tax, credit and due blocks follow in
// the files beside it.
#include <cstdint>

#include "bustaxperiod/AccountPeriod.h"
#include "sharedstrings/StringTableDEvu.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/dimensional/sections/SummaryFigures.h"

using namespace ctcomp;

namespace {

// The number of CTAPs the report holds records of.
int CollectedCTAPs(const CCorpTaxReportContext& report) {
    // An entry of the map can be there without a CTAP record, and such entries are not counted:
    // three entries, one of them without a record, give 2.
    int n = 0;
    for (const auto& [number, data] : report.CTAPDataMap)
        if (data.ctap != nullptr) ++n;
    return n;
}

}  // namespace

void CCorpTaxSectionSummary::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    CreateSubHeading("CORPORATION TAX SUMMARY");
    std::string title = "Corporation Tax Summary";
    // The dates are added only when there are several CTAPs to tell apart. The record is tested
    // before its dates are read, since this CTAP's own entry may lack one even when others have
    // theirs.
    if (CollectedCTAPs(*report) >= 2 && data->ctap != nullptr)
        title += " (for the period from " +
                 fpw_DATE_VALUE{static_cast<std::int32_t>(data->ctap->GetStartDate())}.string_value() + " to " +
                 fpw_DATE_VALUE{static_cast<std::int32_t>(data->ctap->GetEndDate())}.string_value() + ")";
    SetSectionTitle(title);

    // The row code names its cells by column index, so the order in which the columns are created
    // here decides where each figure lands.
    table_ = CreateTable();
    description_ = table_->CreateColumn(20, 17);
    note_ = table_->CreateColumn(6, 10);
    note_->AddToHeading("Note");
    // The loop runs over the addresses of the members, so each new column is stored in left_,
    // middle_ and right_ in turn, from left to right.
    for (CXBRLTableColumn** money : {&left_, &middle_, &right_}) {
        *money = table_->CreateColumn(10, 6);
        (*money)->AddToHeading(kPoundSign);
    }

    // Each of these calls appends its rows to the same table, so their order is the order of the
    // printed summary. The columns must exist before the first of them runs.
    AddIncomeRows(report);
    AddProfitRows(report);
    AddCorporationTaxRows(report);
    AddOtherTaxRows(report);
    AddIncomeTaxRows(report);
    AddTaxCreditRows(report);
    AddTaxDueRows(report);
}

CXBRLTableRow* CCorpTaxSectionSummary::AddRow(const std::string& label, bool bold) {
    CXBRLTableRow* row = table_->CreateRow();
    // An empty label gives a row without any value, which the blocks use as a blank line. Bold
    // acts on the label alone.
    if (!label.empty()) {
        CXBRLDataValue* text = row->AddValue(kDescription, label);
        if (bold) text->SetBold();
    }
    return row;
}

CXBRLDataValue* CCorpTaxSectionSummary::AddAmountRow(const std::string& label, int column, double amount,
                                                     const CXBRLUsingString& layout, bool bold) {
    // Returns the figure's value, not the row, so that a caller can tag it in the same statement.
    // The bold flag reaches only the label.
    return AddFigure(AddRow(label, bold), column, amount, layout);
}

void CCorpTaxSectionSummary::AddIncomeRows(CCorpTaxReportContext* report) {
    const CTAPReportData* data = CTAPDataOf(report);
    // The figures are read once into f; the conditions below decide which rows print and do not
    // change the amounts.
    const summary::IncomeFigures f = summary::ReadIncomeFigures(*data);
    // "Suppress Trade Computation" leaves out the trade's note, not its profit: the row stays (without its note's
    // reference), so that the income adds up to the profits chargeable.
    const bool tradeSuppressed = report->OptionsModel.getSuppressTradeComputation();

    // This is a test for one id and not a range: any other id, lower or higher, takes the newer
    // elements.
    const bool older = CCorpTaxReportContext::GetTaxonomyId() == 12;
    const CXBRLContext* period = CompanyPeriodContext(report);
    // A row of the block: label, note key (may be empty), figure in the middle column, element (may be empty).
    auto row = [&](const std::string& label, const char* noteKey, double amount, const CXBRLUsingString& layout,
                   const std::string& element, bool flag = true) {
        CXBRLTableRow* r = AddRow(label);
        // Only a null key leaves the note column empty.
        if (noteKey != nullptr) AddNoteRef(r, kNote, noteKey);
        CXBRLDataValue* v = AddFigure(r, kMiddle, amount, layout);
        // With an empty element the figure prints but carries no tag. This is how a row stays in
        // the summary when the chosen taxonomy has no element given for it here.
        if (!element.empty()) v->SetTag(element, report->MoneyAttributes.get(), period, nullptr, flag);
    };

    AddRow("INCOME", true);
    // For this subtype the trading profit itself is shown as land and buildings income, with the
    // property element in place of the trading one.
    const bool property = report->ClientRecordCopy.subtype == 1;
    // A null key keeps the row and its tag and drops only the reference to the suppressed note.
    const char* tradeNote = tradeSuppressed ? nullptr : "NetTradingProfit";
    if (property)
        row("UK Land and Buildings", tradeNote, f.netTradingProfit, WholeAmountZeroLayout,
            older ? kIncomeFromUKLandAndBuildings : kIncomeFromAPropertyBusiness);
    else
        row("Net Trading profit", tradeNote, f.netTradingProfit, WholeAmountZeroLayout,
            older ? kNetTradingAndProfessionalProfits : kNetTradingProfits);
    // A total of zero still prints as long as there are lines; only a negative total keeps the row
    // out.
    if (f.profitGainHasLines && !IsBelowZero(f.profitGainTotal))
        row("Non-trading loan relationships", "ProfitsAndGainsFromNonTradingLoanRelationships", f.profitGainTotal,
            WholeAmountZeroLayout, kProfitsAndGainsFromNon_tradingLoanRelationships);
    if (f.hasNonTradingGain)
        row("Non-trading gains on intangible fixed assets", "NonTradingGainsOnIntangibleFixedAssets", f.nonTradingGain,
            WholeAmountZeroLayout, kNon_tradingGainsOnIntangibleFixedAssets);
    // The count of items decides here and not the sign, so a negative total prints as well. The
    // row has no element.
    if (f.annualProfitsItems >= 1)
        row("Annual profits and gains not falling under any other heading", "AnnualProfitsGains",
            f.annualProfitsTotal, WholeAmountZeroLayout, "");
    if (f.investmentIncomeHasLines && !IsBelowZero(f.investmentIncomeTotal))
        row("Investment Income", "InvestmentIncome", f.investmentIncomeTotal, WholeAmountZeroLayout,
            older ? kAnnuitiesAnnualPaymentsAndDiscounts : kAnnualPayments);
    // The test is strict, so a zero total gives no row, unlike the investment income above. The
    // figure is tagged only under taxonomy 12.
    if (IsAboveZero(f.overseasIncomeTotal))
        row("Overseas Income", "OverseasIncome", f.overseasIncomeTotal, WholeAmountZeroLayout,
            older ? kOverseasIncomeGrossIncome : "");
    // The one row of the block without a note key, and the one that passes false as the last
    // argument of its tag.
    if (!IsNil(f.tonnageTaxProfits))
        row("Tonnage tax profits", nullptr, f.tonnageTaxProfits, WholeAmountLayout, kTonnageTaxProfits, false);
    // The losses are set off before the test: income of 500 with losses of 700 comes to -200 and
    // gives no row, while 700 with losses of 500 prints 200. Equal amounts print a zero.
    if (f.otherIncomeCount > 0 && !IsBelowZero(f.otherIncomeTotal - f.otherLosses))
        row("Other Income", "OtherIncome", f.otherIncomeTotal - f.otherLosses, WholeAmountZeroLayout,
            older ? kIncomeWithinScheduleDCaseVI : "");
    if (IsAboveZero(f.unfrankedIncomeTotal))
        row("Taxed Income", "UnfrankedIncome", f.unfrankedIncomeTotal, WholeAmountZeroLayout, kIncomeFromWhichITDeducted);
    if (IsAboveZero(f.intraGroupIncome))
        row("Intra-Group Income", "IntraGroupIncome", f.intraGroupIncome, WholeAmountLayout, "");
    // For a property client the first row of the block already has this label and element, so a
    // second row would tag the same element again in the same period context.
    if (!property && f.landBuildingsHasIncome)
        row("UK Land and Buildings", "LandBuildingsIncome", f.landBuildingsIncome, WholeAmountZeroLayout,
            older ? kIncomeFromUKLandAndBuildings : kIncomeFromAPropertyBusiness);
    // Neither a zero nor a loss gets a row, so the summary does not refer to the gains note in
    // those cases.
    if (IsAboveZero(f.netChargeableGains))
        row("Net Chargeable Gains", "ChargeableGains", f.netChargeableGains, WholeAmountZeroLayout, kNetChargeableGains);
}

void CCorpTaxSectionSummary::AddProfitRows(CCorpTaxReportContext* report) {
    const summary::ProfitFigures f = summary::ReadProfitFigures(*CTAPDataOf(report));
    const CXBRLContext* period = CompanyPeriodContext(report);
    // Either kind of deduction is enough to open the deductions part; each kind then has its own
    // row or none.
    const bool deductions = f.hasTradeDeductions || f.hasNonTradeDeductions;
    // The subtotal prints only if deductions follow it and the figure is there. Without deductions
    // it is left out even when it holds an amount.
    if (deductions && !IsNil(f.profitBeforeDeductions)) {
        AddSingleLineRow(table_, kMiddle);
        AddAmountRow("PROFIT BEFORE DEDUCTIONS", kMiddle, f.profitBeforeDeductions, WholeAmountZeroLayout);
    }
    if (deductions) {
        AddRow("");
        if (f.hasTradeDeductions) {
            CXBRLTableRow* r = AddRow("Deductions from trading profits");
            AddNoteRef(r, kNote, "DeductionsSpecificallyFromTradeProfits");
            AddFigure(r, kMiddle, f.tradeDeductionsTotal, WholeAmountZeroLayout);
        }
        if (f.hasNonTradeDeductions) {
            CXBRLTableRow* r = AddRow("Deductions from non-trade profits");
            AddNoteRef(r, kNote, "DeductionsSpecificallyFromNonTradeProfits");
            AddFigure(r, kMiddle, f.nonTradeDeductionsTotal, WholeAmountZeroLayout);
        }
        // Closes the deductions in the middle column, whichever of the two rows came before it.
        AddSingleLineRow(table_, kMiddle);
    }
    if (f.deductionsAndReliefsItems >= 1 && !IsNil(f.profitsBeforeOtherDeductionsAndReliefs)) {
        AddRow("");
        AddAmountRow("PROFIT BEFORE CHARGES AND GROUP RELIEF", kMiddle, f.profitsBeforeOtherDeductionsAndReliefs,
                     WholeAmountZeroLayout)
            ->SetTag(kProfitsBeforeOtherDeductionsAndReliefs, report->MoneyAttributes.get(), period, nullptr, true);
    }
    // The items are tested again without the nil test, so the deductions and reliefs still print
    // when the subtotal above them is missing.
    if (f.deductionsAndReliefsItems >= 1) {
        AddRow("");
        CXBRLTableRow* r = AddRow("Deductions and reliefs");
        AddNoteRef(r, kNote, "DeductionsAndReliefs");
        // The total changes its sign before printing, so 1200 goes to the cell as -1200. Its tag
        // takes the plus sign attributes instead of the usual money ones, and the two choices
        // belong together.
        AddFigure(r, kMiddle, f.deductionsAndReliefsTotal * -1, WholeAmountZeroLayout)
            ->SetTag(kTotalDeductionsAndReliefs, report->MoneyPlusSignAttributes.get(), period, nullptr, true);
        AddSingleLineRow(table_, kMiddle);
    }
    // Both loss rows share this choice, so they stay in one column.
    const int lossColumn = f.lossReliefInMiddleColumn ? kMiddle : kRight;
    if (!IsNil(f.currentYearTradingLosses))
        AddAmountRow("Current year trading losses", lossColumn, f.currentYearTradingLosses, WholeAmountZeroLayout);
    if (!IsNil(f.lossesCarriedBack))
        AddAmountRow("Losses carried back from later years", lossColumn, f.lossesCarriedBack, WholeAmountZeroLayout);
    if (!IsNil(f.chargesPaid) && !IsNil(f.profitsBeforeOtherDeductionsAndReliefs)) {
        AddRow("");
        AddAmountRow(CStringTableDEvu::GetString(569).c_str(), kMiddle, f.profitsBeforeChargesAndGroupRelief,
                     WholeAmountZeroLayout)
            ->SetTag(kProfitsBeforeChargesAndGroupRelief, report->MoneyAttributes.get(), period, nullptr, true);
    }
    // The charges have their own row whenever they are not nil, whether or not the subtotal above
    // was printed. The figure is not tagged.
    if (!IsNil(f.chargesPaid)) {
        AddRow("");
        CXBRLTableRow* r = AddRow("Charges Paid");
        AddNoteRef(r, kNote, "ChargesPaid");
        AddFigure(r, kMiddle, f.chargesPaid, WholeAmountZeroLayout);
    }
    if (!IsNil(f.groupReliefClaimed)) {
        AddRow("");
        CXBRLTableRow* r = AddRow("GROUP RELIEF");
        AddNoteRef(r, kNote, "GroupReliefClaim");
        // The attributes are picked from the amount itself, so the value passed here must be the
        // same one that is printed.
        AddFigure(r, kRight, f.groupReliefClaimed, WholeAmountZeroLayout)
            ->SetTag(kGroupReliefClaimed, report->GetSignedMoneyAttributes(f.groupReliefClaimed), period, nullptr, true);
    }
    if (!IsNil(f.groupReliefClaimedForCarriedForwardLosses)) {
        AddRow("");
        CXBRLTableRow* r = AddRow("B/FWD GROUP RELIEF");
        // The same note key as the group relief row above, so both rows refer to one note.
        AddNoteRef(r, kNote, "GroupReliefClaim");
        CXBRLDataValue* v = AddFigure(r, kRight, f.groupReliefClaimedForCarriedForwardLosses, WholeAmountZeroLayout);
        // Below id 25 the row still prints, only without a tag; that is why the value is kept in a
        // variable and not tagged in the same statement.
        if (CCorpTaxReportContext::GetTaxonomyId() >= 25)
            v->SetTag(kGroupReliefClaimedForCarriedForwardLosses,
                      report->GetSignedMoneyAttributes(f.groupReliefClaimedForCarriedForwardLosses), period, nullptr,
                      true);
    }
    // From here on nothing is conditional: the rule, the profits chargeable and the double line
    // end the block even when all the rows above were left out.
    AddSingleLineRow(table_, kRight);
    AddAmountRow("PROFITS CHARGEABLE TO CORPORATION TAX", kRight, f.profitsChargeable, WholeAmountZeroLayout)
        ->SetTag(kTotalProfitsChargeableToCorporationTax, report->MoneyAttributes.get(), period, nullptr, true);
    AddDoubleLineRow(table_, kRight);
}
