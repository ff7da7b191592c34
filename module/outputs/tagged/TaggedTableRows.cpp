/*
 * Appends rows to a table the caller has already made, so the order of the calls is the order in
 * print. The two-year block works through two local helpers: one starts a row with its label in
 * column 0 and hands it on, the other puts a pair of amounts into that row under one layout.
 */
#include "outputs/tagged/TaggedTableRows.h"

#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "outputs/tagged/TaggedReportConstants.h"

namespace tagged {

void AddRuleRow(CXBRLTable* table, int first, int last, bool doubleLine) {
    CXBRLTableRow* row = table->CreateRow();
    // Both ends are included: 2 to 4 rules three columns. If `first` exceeds `last`, the row stays
    // in the table without rules.
    for (int c = first; c <= last; ++c) {
        if (doubleLine) row->AddValue(c, new CXBRLDoubleLine());
        else row->AddValue(c, new CXBRLSingleLine());
    }
}

void AddTwoYearFrankedInvestmentIncomeRows(CXBRLTable* table, const CorpTaxCalcFinancialYears& f,
                                           const std::string& incomeLabel, int first, int second) {
    const auto labelled = [table](const std::string& label) {
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, label);
        return row;
    };
    const auto amounts = [first, second](CXBRLTableRow* row, double one, double two, const CXBRLUsingString& layout) {
        row->AddValue(first, one)->SetUsingString(layout);
        row->AddValue(second, two)->SetUsingString(layout);
    };
    CXBRLTableRow* years = labelled("Financial year");
    years->AddValue(first, f.GetFinancialYear1Text());
    years->AddValue(second, f.GetFinancialYear2Text());
    CXBRLTableRow* days = labelled("Apportioned days");
    days->AddValue(first, f.GetApportionedDays1Text());
    days->AddValue(second, f.GetApportionedDays2Text());
    amounts(labelled("Profit (apportioned)"), f.profit1, f.profit2, WholeAmountZeroLayout);
    amounts(labelled(incomeLabel), f.franked_investment_income1, f.franked_investment_income2, WholeAmountZeroLayout);
    // The rules are set cell by cell because the two columns need not be adjacent: with 1 and 3,
    // AddRuleRow would also rule column 2.
    CXBRLTableRow* rules = table->CreateRow();
    rules->AddValue(first, new CXBRLSingleLine());
    rules->AddValue(second, new CXBRLSingleLine());
    amounts(table->CreateRow(), f.augmented_profits1, f.augmented_profits2, WholeCurrencyLayout);
    CXBRLTableRow* doubles = table->CreateRow();
    doubles->AddValue(first, new CXBRLDoubleLine());
    doubles->AddValue(second, new CXBRLDoubleLine());
}

}  // namespace tagged
