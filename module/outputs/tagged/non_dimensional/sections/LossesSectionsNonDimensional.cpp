// The losses notes of a CTAP of the non-dimensional tagged computation: how the deficits on non-trading loan
// relationships, the losses on intangible fixed assets, the management expenses, the property losses and the other
// losses of the CTAP arose, were used and are carried forward. The figures are the calculators' and, for three of
// them, the return record's; the notes choose the rows, columns, signs, layouts and tags.

#include <algorithm>
#include <cmath>

#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"

using namespace notesnd;

namespace {

// Builds five notes, each a table that leads from the amounts that arose or were brought forward
// to the amount carried forward. A BuildContent finds its calculator's results in the CTAP data
// and returns before any heading when they are absent, when there is nothing to show or, for three
// of the notes, when an option suppresses it. It then starts the note, adds the columns and
// creates the rows through NoteRows in reading order. Two notes hand their rows to local classes,
// because their subtotals depend on which amounts are present. Subtotals are read from the
// calculators, not added up here.
constexpr const char* kDeficitOfPeriod = "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradingDeficit";
constexpr const char* kDeficitGroupRelief =
    "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsSurrenderedAsGroupRelief";
constexpr const char* kDeficitCarriedBack = "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsCarriedBack";
constexpr const char* kDeficitBroughtBack = "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitBroughtBack";
constexpr const char* kDeficitBroughtForward = "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsBF";
constexpr const char* kDeficitBroughtForwardAndUsed =
    "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsDeficitBFAndUsed";
constexpr const char* kDeficitCarriedForward = "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsNonTradeDeficitsCF";
constexpr const char* kIntangiblesSurrendered =
    "OtherIncomeAndReliefsLossesAvailableForSurrenderNonTradingLossesOnIntangibleFixedAssetsSurrendered";
constexpr const char* kPropertyLossesArising = "IncomeFromUKLandBuildingsDeductionsLossesArising";
constexpr const char* kPropertyLossesSurrendered =
    "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessScheduleALossesSurrendered";
constexpr const char* kPropertyLossesUsed = "IncomeFromUKLandBuildingsDeductionsLossesUsedAgainstProfitsOfThePeriod";
constexpr const char* kPropertyLandRemediation = "CTLandRemediationTaxCreditLossTreatedAsSurrenderedScheduleA";

// The figures of the deficits note that the return and result records hold.
struct DeficitRecordFigures {
    // Each amount starts at zero, and PrintRows leaves out the row of a nil amount, so a figure
    // that could not be read does not appear in the note.
    double surrenderedAsGroupRelief = 0;
    double setAgainstProfits = 0;
    double carriedBack = 0;
    double broughtBack = 0;
    // Set when NetOfDeficitCarriedBack on the return is not zero. PrintRows needs this as well as
    // an amount before it shows the use of the deficit brought back.
    bool broughtBackClaim = false;
    double broughtBackUsed = 0;
    double broughtForward = 0;
    double broughtForwardUsed = 0;  // against non-trading and against trading income
};

// Both sources may be null. The calculator's current result gives one figure and is read first, so
// it is kept even when there is no return record and the other fields stay at their defaults.
DeficitRecordFigures ReadDeficitFigures(const CorpTaxCalcDeficitsNonTradeLoans& calc, const CT600Struct* record) {
    DeficitRecordFigures f;
    if (calc.current_result != nullptr) f.broughtBackUsed = calc.current_result->deficitBroughtBackUsed;
    if (record == nullptr) return f;
    const CT600ScheduleDIIIRecord& s = record->schedule_d_case_3.record;
    f.surrenderedAsGroupRelief = s.surrendered_group_relief;
    f.setAgainstProfits = record->deductions_and_reliefs.NonTradeDeficits.GetVal();
    f.carriedBack = s.carried_back;
    f.broughtBack = s.brought_back;
    f.broughtBackClaim = record->income.a.NetOfDeficitCarriedBack != 0;
    f.broughtForward = s.bf_total;
    // Two uses of the same deficit become one row: 300 in the income figure and 200 in the
    // deductions give 500, which PrintRows shows as -500.
    f.broughtForwardUsed =
        record->income.b.NonTradeDeficitsBroughtForward + record->deductions_and_reliefs.CarriedForwardNonTradeDeficits;
    return f;
}

// The rows of the deficits note: items in the inner column, each block's subtotal in the outer one.
class DeficitRows {
public:
    // Column 0 holds the labels. These numbers must match the order in which BuildContent adds the
    // columns.
    static constexpr int kInner = 1, kOuter = 2;
    // Keeps references to the report, the CTAP data and the calculator, so it must not outlive
    // them; BuildContent uses it as a temporary. The record figures are copied once here.
    DeficitRows(const CCorpTaxReportContextNonDimensional& report, const CTAPReportDataNonDimensional& data,
                const CorpTaxCalcDeficitsNonTradeLoans& calc, CXBRLTable* table)
        : report_(report), data_(data), calc_(calc), f_(ReadDeficitFigures(calc, data.returnRecord)), rows_(table) {}

    // Prints three blocks in turn: this period, brought back and brought forward. A block gets a
    // subtotal only if another block has lines too. The line counts are the calculator's and are
    // not taken from the rows printed here, so a change to the conditions for a row has to be
    // matched there.
    void PrintRows() const {
        const int thisPeriod = calc_.this_period_lines, broughtBack = calc_.brought_back_lines,
                  broughtForward = calc_.brought_forward_lines;
        // The calculator holds a deficit as a negative figure, and it is turned for printing:
        // -1,000 shows as 1,000. A nil or positive figure gives no row.
        if (IsBelow(calc_.deficits_for_period))
            Item("Deficits for this period", -calc_.deficits_for_period, kDeficitOfPeriod, data_.YearContext);
        // Taking the absolute value first makes this a reduction whichever sign the record holds:
        // 300 and -300 both print as -300. The utilised row below only reverses the sign it is
        // given.
        if (!IsNil(f_.surrenderedAsGroupRelief))
            Item("Group relief", -std::fabs(f_.surrenderedAsGroupRelief), kDeficitGroupRelief, data_.YearContext);
        if (!IsNil(f_.setAgainstProfits)) Item("Utilised", -f_.setAgainstProfits, nullptr, nullptr);
        if (!IsNil(f_.carriedBack)) Item("Carried Back", -std::fabs(f_.carriedBack), kDeficitCarriedBack, data_.YearContext);
        // With lines in this block and one line brought forward, the subtotal is printed. With
        // nothing in the other two blocks it is left out, as the closing figure then serves as the
        // block's total.
        if (thisPeriod != 0 && (broughtBack > 0 || broughtForward > 0)) Subtotal(calc_.this_period_subtotal, nullptr);

        // This amount is also the ceiling for the use shown beneath it: with 500 brought back and
        // 700 used, the smaller figure, 500, is printed.
        if (!IsNil(f_.broughtBack)) Item("Deficit brought back", f_.broughtBack, kDeficitBroughtBack, data_.YearContext);
        // The part of the deficit brought back that was used, as it stands (not turned).
        if (f_.broughtBackClaim && !IsNil(f_.broughtBackUsed))
            Item("Utilised", std::min(f_.broughtBackUsed, f_.broughtBack), nullptr, nullptr);
        if (broughtBack != 0 && (thisPeriod > 0 || broughtForward > 0)) Subtotal(calc_.brought_back_subtotal, nullptr);

        // The deficit brought forward stands in the closing context, beside the deficit carried forward.
        if (!IsNil(f_.broughtForward))
            Item("Deficit brought forward", f_.broughtForward, kDeficitBroughtForward, data_.CarriedForwardContext);
        if (!IsNil(f_.broughtForwardUsed)) Item("Utilised", -std::fabs(f_.broughtForwardUsed), nullptr, nullptr);
        // Of the three subtotals only this one is tagged. Subtotal places it in the year context,
        // while the deficit brought forward above stands in the closing one.
        if (broughtForward != 0 && (thisPeriod > 0 || broughtBack > 0))
            Subtotal(calc_.brought_forward_subtotal, kDeficitBroughtForwardAndUsed);

        // Stands outside the three blocks: it follows the last subtotal, carries no tag and plays
        // no part in choosing the column of the closing figure.
        if (IsAbove(calc_.unavailable_to_carry_forward))
            rows_.Item("Unavailable to carry forward", kInner, calc_.unavailable_to_carry_forward, Layout16D0NilUK);

        // One block: the carried-forward deficit stands with the items; several: with the subtotals.
        int column = 0;
        if (calc_.subtotal_count >= 1) column = kOuter;
        else if (thisPeriod != 0 || broughtBack != 0 || broughtForward != 0) column = kInner;
        // Since column 0 is the label column, 0 can stand for "no block at all". The note then
        // ends without a closing figure or rules.
        if (column == 0) return;
        rows_.Single(column);
        CXBRLDataValue* v = rows_.Item("Deficit carried forward", column, calc_.deficit_carried_forward, Layout16D0NilUK);
        // A nil figure is still printed, but it is not tagged.
        if (IsAbove(calc_.deficit_carried_forward))
            Tag(v, kDeficitCarriedForward, report_.PlusSignAttributes.get(), data_.CarriedForwardContext, false);
        rows_.Double(column);
    }

private:
    // A null element leaves the amount untagged and the context unread, which is why the utilised
    // rows pass nullptr for both.
    void Item(const char* label, double amount, const char* element, const CXBRLContext* context) const {
        CXBRLDataValue* v = rows_.Item(label, kInner, amount, Layout16D0Blank);
        if (element != nullptr) Tag(v, element, report_.PlusSignAttributes.get(), context, false);
    }
    // Draws the rule under the inner items, then puts the total one column further out on a new
    // row without a label.
    void Subtotal(double amount, const char* element) const {
        rows_.Single(kInner);
        CXBRLDataValue* v = NoteRows::Amount(rows_.Row(), kOuter, amount, Layout16D0NilUK);
        if (element != nullptr) Tag(v, element, report_.PlusSignAttributes.get(), data_.YearContext, false);
    }

    const CCorpTaxReportContextNonDimensional& report_;
    const CTAPReportDataNonDimensional& data_;
    const CorpTaxCalcDeficitsNonTradeLoans& calc_;
    DeficitRecordFigures f_;
    NoteRows rows_;
};

// The rows of the management expenses note (one money column, every amount in the zero layout, nothing tagged).
class ManagementExpensesRows {
public:
    // Copies only the utilised figure. The calculator and the record's management expenses are
    // held by reference, so both must outlive this object.
    ManagementExpensesRows(const CorpTaxCalcManagementExpenses& calc, const CT600Struct& record, CXBRLTable* table)
        : calc_(calc), m_(record.management_expenses), utilised_(record.deductions_and_reliefs.ManagementExpenses),
          rows_(table) {}

    // Every path ends in exactly one call of CarriedForward, either early, when a subtotal already
    // equals the carried-forward figure, or after the last row.
    void PrintRows() const {
        const double e = m_.incurred_total, g = m_.surrendered, b = m_.bf_total, u = utilised_;
        // The calculator's carried-forward figure, t, only decides where the note ends; the amount
        // printed at the end is the return record's cf_total.
        const double t = calc_.expenses_carried_forward, s1 = calc_.incurred_less_group_relief,
                     s2 = calc_.with_brought_forward;
        if (!IsNil(e)) rows_.Item("Expenses incurred", kA, e, Layout16D0Zero);
        if (!IsNil(g)) rows_.Item("Group relief", kA, -g, Layout16D0Zero);
        // Equal amounts are compared exactly: a subtotal that is the carried-forward figure ends the note.
        if (!IsNil(e) && !IsNil(g)) {
            // The rule comes before the comparison because both outcomes need it. With 1,000
            // incurred, 200 group relief and 800 carried forward, s1 equals t, so 800 is shown
            // once, as the carried-forward row, and not first as a subtotal.
            rows_.Single(kA);
            if (s1 == t) return CarriedForward();
            Subtotal(s1);
        }
        if (!IsNil(b)) rows_.Item("Expenses brought forward", kA, b, Layout16D0Zero);
        // Without an incurred or group relief row above it, the amount brought forward would only
        // be repeated by a subtotal, so none is drawn.
        if (!IsNil(b) && (!IsNil(e) || !IsNil(g))) {
            rows_.Single(kA);
            if (s2 == t) return CarriedForward();
            Subtotal(s2);
        }
        if (!IsNil(u)) {
            rows_.Item("Expenses utilised", kA, -u, Layout16D0Zero);
            if (s2 == t) return CarriedForward();
            rows_.Single(kA);
        }
        CarriedForward();
    }

private:
    static constexpr int kA = 1;
    // An amount above nil, else "-".
    static void AmountOrDash(CXBRLTableRow* row, double amount) {
        if (IsAbove(amount)) {
            NoteRows::Amount(row, kA, amount, Layout16D0Zero);
        } else {
            // Negative amounts come here as well as nil ones, so -50 shows as a dash and not as a
            // figure.
            row->AddValue(kA, "-")->SetUsingString(Layout16D0Zero);
        }
    }
    // Draws no rule of its own, unlike the one in DeficitRows, because PrintRows has drawn it
    // before comparing the amounts.
    void Subtotal(double amount) const { AmountOrDash(rows_.Row(), amount); }
    void CarriedForward() const {
        AmountOrDash(rows_.Row("Expenses carried forward"), m_.cf_total);
        rows_.Double(kA);
    }

    const CorpTaxCalcManagementExpenses& calc_;
    const CT600ManagementExpenses& m_;
    double utilised_;
    NoteRows rows_;
};

}  // namespace

// ---- Deficits on non-trading loan relationships -------------------------------------------------------------------

void CCorpTaxSectionDeficitsNonTradeLoansNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcDeficitsNonTradeLoans* calc = data.deficitsNonTradeLoans;
    // A missing return record does not stop this note, since ReadDeficitFigures accepts null. The
    // calculator has to be tested before HasDeficits is called on it.
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || !calc->HasDeficits()) return;
    StartNote(report, SectionKey::DeficitsNonTradeLoans, " SUMMARY OF DEFICITS ON NON-TRADING LOAN RELATIONSHIPS",
              " - Summary of deficits on non-trading loan relationships");
    CXBRLTable* table = CreateTable();
    // The order fixes the column numbers: labels in 0, then DeficitRows::kInner as 1 and kOuter as
    // 2.
    AddDescriptionColumn(table);
    AddInnerMoneyColumn(table);
    AddInnerMoneyColumn(table);
    DeficitRows(*report, data, *calc, table).PrintRows();
}

// ---- Losses on intangible fixed assets ------------------------------------------------------------------------------

void CCorpTaxSectionIntangibleFixedAssetsLossesNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcIntangibleFixedAssets* calc = data.intangibleFixedAssets;
    // No option switches this note off.
    if (calc == nullptr || data.returnRecord == nullptr || !calc->HasLosses()) return;
    StartNote(report, SectionKey::LossesOnIntangibleFixAssets, " SUMMARY OF LOSSES ON INTANGIBLE FIXED ASSETS",
              " - Summary Of Losses On Intangible Fixed Assets");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    constexpr int kA = 1;
    const NoteRows rows(table);
    const CT600Struct& r = *data.returnRecord;
    const double broughtForward = r.non_trading_intangible_fixed_assets.loss_bf;
    // The record gives the most that is available, which includes the losses brought forward, so
    // they are taken off: 900 available with 400 brought forward leaves 500 incurred.
    const double incurred = r.losses.NonTradingLossesOnIntangiableFixedAssetsMaxAvail - broughtForward;
    const double utilised = r.deductions_and_reliefs.NonTradingLosses;
    const double surrendered = r.group_relief_surrendered.non_trading_intangibles_losses;
    if (!IsNil(broughtForward)) rows.Item("Losses brought forward", kA, broughtForward, Layout16D0Blank);
    if (!IsNil(incurred)) rows.Item("Losses incurred", kA, incurred, Layout16D0Blank);
    if (!IsNil(utilised)) rows.Item("Losses utilised", kA, -utilised, Layout16D0Blank);
    // The only tagged row of this note. Like the utilised losses, it is printed as a reduction.
    if (!IsNil(surrendered))
        Tag(rows.Item("Losses surrendered", kA, -surrendered, Layout16D0Blank), kIntangiblesSurrendered,
            report->PlusSignAttributes.get(), data.YearContext, false);
    // The closing rows do not depend on the items above, so the carried-forward figure is printed
    // even when it is nil. It comes from the calculator, while the items come from the return
    // record.
    rows.Single(kA);
    rows.Item("Losses carried forward", kA, calc->losses_carried_forward, Layout16D0NilUK);
    rows.Double(kA);
}

// ---- Management expenses -------------------------------------------------------------------------------------------

void CCorpTaxSectionManagementExpensesNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcManagementExpenses* calc = data.managementExpenses;
    // Both pointers are tested before the rows object is built, because its constructor takes
    // references to what they point to.
    if (calc == nullptr || data.returnRecord == nullptr || !calc->HasManagementExpenses()) return;
    StartNote(report, SectionKey::ManagementExpenses, " SUMMARY OF MANAGEMENT EXPENSES",
              " - Summary Of Management Expenses");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    ManagementExpensesRows(*calc, *data.returnRecord, table).PrintRows();
}

// ---- Property losses -----------------------------------------------------------------------------------------------

void CCorpTaxSectionPropertyLossesNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcPropertyLosses* calc = data.propertyLosses;
    if (calc == nullptr || report->OptionsModel.getSuppressPropertyIncome()) return;
    if (IsNil(calc->losses_in_current_year) && IsNil(calc->losses_surrendered) && IsNil(calc->losses_brought_forward) &&
        IsNil(calc->losses_utilised) && IsNil(calc->land_remediation_adjustment) && IsNil(calc->losses_unavailable) &&
        IsNil(calc->losses_carried_forward))
        return;
    StartNote(report, SectionKey::MemoPropertyLosses, " PROPERTY LOSSES", " - Property losses");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddTotalMoneyColumn(table);
    constexpr int kA = 1;
    const NoteRows rows(table);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // Counts the rows that hold an amount. The "Less:" row is not counted, and neither is the
    // closing figure.
    int amounts = 0;
    // Prints the amount with the sign the calculator holds, so unlike the other notes nothing is
    // turned here. A nil amount adds no row and leaves the count alone.
    const auto item = [&](const char* label, double amount, const char* element) {
        if (IsNil(amount)) return;
        CXBRLDataValue* v = rows.Item(label, kA, amount, Layout16D0Blank);
        if (element != nullptr) Tag(v, element, money, data.YearContext, false);
        ++amounts;
    };
    item("Losses brought forward", calc->losses_brought_forward, nullptr);
    item("Losses in current year", calc->losses_in_current_year, kPropertyLossesArising);
    // The heading stands only when at least one of the three rows directly beneath it will be
    // printed.
    if (!IsNil(calc->losses_surrendered) || !IsNil(calc->losses_utilised) || !IsNil(calc->land_remediation_adjustment))
        rows.Row("Less:");
    item("Losses surrendered to group", calc->losses_surrendered, kPropertyLossesSurrendered);
    item("Losses utilised", calc->losses_utilised, kPropertyLossesUsed);
    item("Land remediation adjustment", calc->land_remediation_adjustment, kPropertyLandRemediation);
    item("Losses unavailable to carry forward", calc->losses_unavailable, nullptr);
    // A carried-forward figure alone leaves the table empty under the heading.
    if (amounts == 0) return;
    // Reached only after at least one amount has been printed, so the rule has a figure above it.
    rows.Single(kA);
    rows.Item("Losses carried forward", kA, calc->losses_carried_forward, Layout16D0NilUK);
    rows.Double(kA);
}

// ---- Other losses --------------------------------------------------------------------------------------------------

void CCorpTaxSectionOtherLossesNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcOtherIncome* calc = data.otherIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressOtherIncome() || !calc->HasOtherLosses()) return;
    StartNote(report, SectionKey::OtherLosses, " SUMMARY OF OTHER LOSSES", " - Summary of Other Losses");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    AddInnerMoneyColumn(table);
    constexpr int kA = 1;
    const NoteRows rows(table);
    // The losses brought forward are held turned; the others are shown as reductions.
    if (!IsNil(calc->losses_brought_forward))
        rows.Item("Losses brought forward", kA, -calc->losses_brought_forward, Layout16D0Blank);
    // A loss of the period is a negative net income: -250 prints as 250, and a nil or positive
    // income gives no row.
    if (IsBelow(calc->net_other_income)) rows.Item("Arising", kA, -calc->net_other_income, Layout16D0Blank);
    // This row and the next take only amounts above nil and print them as reductions: 400 held
    // shows as -400.
    if (IsAbove(calc->losses_utilised_against_other_profit))
        rows.Item("Losses utilised against other profit", kA, -calc->losses_utilised_against_other_profit,
                  Layout16D0Blank);
    if (IsAbove(calc->losses_unavailable_to_carry_forward))
        rows.Item("Losses unavailable to carry forward", kA, -calc->losses_unavailable_to_carry_forward,
                  Layout16D0Blank);
    // Without an amount above nil to carry forward, the table ends with its items and has neither
    // rules nor a closing row, unlike the intangibles note, which prints a nil figure.
    if (!IsAbove(calc->losses_carried_forward)) return;
    rows.Single(kA);
    rows.Item("Losses carried forward", kA, calc->losses_carried_forward, Layout16D0Blank);
    rows.Double(kA);
}
