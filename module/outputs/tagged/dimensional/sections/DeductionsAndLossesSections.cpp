// Four short per-CTAP sections of the dimensional tagged computation: deductions specifically from trade profits,
// non-trading gains on intangible fixed assets, the summary of other losses, and annual profits and gains not
// falling under any other heading. Each prints one small table from its calculator and tags nothing.

#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "recordstore/kqhelpers.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

namespace {

// These three tests go by the sign kqdoubcmp gives for the value against zero. A row guarded by
// one of them is left out whole, label included, when its test fails.
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Positive(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool Negative(double v) { return kqdoubcmp(v, 0.0) < 0; }

// A number cell printed with a layout and tagged with nothing.
void AddAmount(CXBRLTableRow* row, int column, double amount, const CXBRLUsingString& layout) {
    // The cell is printed with the sign it is given, so a caller that wants a held figure turned
    // must negate it first.
    row->AddValue(column, amount)->SetUsingString(layout);
}

// The note number, the sub-heading and the title of a section.
void BeginNote(CCorpTaxSectionCTAP& section, CXBRLReportContext* context, const char* key, const char* heading,
               const char* title) {
    // The key is built from the CTAP number and the section's own key, and a CXBRLNoteRef must
    // build it the same way to reach this note. Heading and title begin with a space because they
    // are joined straight to the number: "5" and " SUMMARY OF OTHER LOSSES" give "5 SUMMARY OF
    // OTHER LOSSES".
    const std::string n = context->RegisterNote(MakeCTAPNoteKey(section.GetCTAPNo(), key));
    section.CreateSubHeading(n + heading);
    section.SetSectionTitle("Note " + n + title);
}

// Rows address columns by index, and the index follows from the order of creation, so the calls
// must be made from left to right.
CXBRLTableColumn* MoneyColumn(CXBRLTable* table, unsigned spacing) {
    CXBRLTableColumn* column = table->CreateColumn(10, spacing);
    column->AddToHeading(kPoundSign);
    return column;
}

}  // namespace

// Every early return comes before BeginNote, so a CTAP with nothing to show here registers no note
// number and gets no heading or table.
void CCorpTaxSectionDeductionsTradeProfits::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    // A CTAP without data and a CTAP without this calculator both end as a null calc, so one test
    // below covers them.
    const CorpTaxCalcDeductions* calc = data != nullptr ? data->deductions : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressDeductionsAndReliefs() ||
        calc->has_trade_profits_deductions == 0)
        return;
    BeginNote(*this, context, "DeductionsSpecificallyFromTradeProfits", " DEDUCTIONS SPECIFICALLY FROM TRADE PROFITS",
              " - Deductions Specifically From Trade Profits");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    table->CreateColumn(6, 10)->AddToHeading("Note");
    MoneyColumn(table, 6);
    MoneyColumn(table, 4);
    // The flag picks the layout. When set, the item stands in inner column 2 and a total follows
    // in outer column 3; when clear, the item itself stands in column 3 and no total is printed.
    const bool withNonTrade = calc->has_non_trade_profits_deductions != 0;
    if (NonZero(calc->non_trade_deficits_against_trading_income)) {
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, "Non-trade deficits b/fwd against trading income");
        row->AddValue(1, new CXBRLNoteRef(MakeCTAPNoteKey(GetCTAPNo(), "DeficitsNonTradeLoans")));
        // The sign is turned for printing: a held -800 is shown as 800.
        AddAmount(row, withNonTrade ? 2 : 3, -calc->non_trade_deficits_against_trading_income, WholeAmountZeroLayout);
    }
    if (withNonTrade) {
        table->CreateRow()->AddValue(2, new CXBRLSingleLine);
        // The total is the calculator's own figure, turned like the item above, and is not added
        // up from the printed rows.
        AddAmount(table->CreateRow(), 3, -calc->trade_profits_deductions, WholeAmountZeroLayout);
        table->CreateRow()->AddValue(3, new CXBRLDoubleLine);
    }
}

void CCorpTaxSectionIntangibleFixedAssetsNonTradingGains::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    const CorpTaxCalcIntangibleFixedAssets* calc = data != nullptr ? data->intangibleFixedAssets : nullptr;
    // The calculator alone decides whether there is a gain to show; no suppress option is
    // consulted for this section.
    if (calc == nullptr || !calc->HasNonTradingGain()) return;
    BeginNote(*this, context, "NonTradingGainsOnIntangibleFixedAssets", " NON-TRADING GAINS ON INTANGIBLE FIXED ASSETS",
              " - Non-Trading Gains On Intangible Fixed Assets");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    MoneyColumn(table, 4);
    CXBRLTableRow* row = table->CreateRow();
    row->AddValue(0, "Gains");
    // With no note column in this table, the money column has index 1. The gain is printed with
    // the sign it is held with.
    AddAmount(row, 1, calc->non_trading_gain, WholeCurrencyLayout);
}

void CCorpTaxSectionOtherLosses::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    const CorpTaxCalcOtherIncome* calc = data != nullptr ? data->otherIncome : nullptr;
    // The null test must stay first, as the last condition calls into calc.
    if (calc == nullptr || report->OptionsModel.getSuppressOtherIncome() || !calc->HasOtherLosses()) return;
    BeginNote(*this, context, "OtherLosses", " SUMMARY OF OTHER LOSSES", " - Summary of Other Losses");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    MoneyColumn(table, 6);
    // Labels go to column 0 and amounts to column 1. Any turning of signs is done by the callers
    // below.
    const auto line = [table](const char* text, double amount, const CXBRLUsingString& layout) {
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, text);
        AddAmount(row, 1, amount, layout);
    };
    if (NonZero(calc->losses_brought_forward))
        line("Losses brought forward", -calc->losses_brought_forward, WholeAmountLayout);
    // Net other income is a loss when below zero: -500 prints as "Arising" 500, while a profit or
    // zero gives no row.
    if (Negative(calc->net_other_income)) line("Arising", -calc->net_other_income, WholeAmountLayout);
    // Losses used up are held positive and turned so that they reduce the list: 500 arising with
    // 200 utilised prints 500, then -200.
    if (Positive(calc->losses_utilised_against_other_profit))
        line("Losses utilised against other profit", -calc->losses_utilised_against_other_profit, WholeAmountLayout);
    if (Positive(calc->losses_unavailable_to_carry_forward))
        line("Losses unavailable to carry forward", -calc->losses_unavailable_to_carry_forward, WholeAmountLayout);
    table->CreateRow()->AddValue(1, new CXBRLSingleLine);
    // The closing line has no condition, so it appears even when the balance is zero. It is the
    // calculator's figure, printed as held, not a sum of the rows above.
    line("Losses carried forward", calc->losses_carried_forward, WholeCurrencyLayout);
    table->CreateRow()->AddValue(1, new CXBRLDoubleLine);
}

void CCorpTaxSectionAnnualProfitsGains::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    const CTAPReportData* data = report->GetCTAPData(GetCTAPNo());
    const AnnualProfitsGainsData* record = data != nullptr ? data->annualProfitsGains : nullptr;
    // A record that counts no items is treated like a missing one, before a note number is taken.
    if (record == nullptr || record->count == 0) return;
    BeginNote(*this, context, "AnnualProfitsGains", " ANNUAL PROFITS AND GAINS NOT FALLING UNDER ANY OTHER HEADING",
              " - Annual profits and gains not falling under any other heading");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    table->CreateColumn(6, 10)->AddToHeading("Note");
    MoneyColumn(table, 6);
    MoneyColumn(table, 4);
    constexpr int kInner = 2, kOuter = 3;
    // One item goes straight to the outer column; with a count of 2 the items go to the inner
    // column and leave the outer one for the total. The choice rests on the record's count, not on
    // the rows printed, so the count has to agree with the positive figures below.
    const int column = record->count > 1 ? kInner : kOuter;
    const auto line = [&](const char* text, double amount) {
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, text);
        AddAmount(row, column, amount, WholeAmountLayout);
    };
    if (Positive(record->other_non_trading)) line("Non trade charges added to total profits", record->other_non_trading);
    if (Positive(record->management))
        line("Balancing charges for the purposes of the management of the business", record->management);
    // This test must match the one that chose the column, or the total would stand in the same
    // column as the items.
    if (record->count > 1) {
        table->CreateRow()->AddValue(kInner, new CXBRLSingleLine);
        AddAmount(table->CreateRow(), kOuter, record->total, WholeAmountZeroLayout);
        table->CreateRow()->AddValue(kOuter, new CXBRLDoubleLine);
    }
}
