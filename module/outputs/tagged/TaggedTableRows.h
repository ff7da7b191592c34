#pragma once
// Rows both tagged families add alike to their notes' tables.

#include <string>

#include "xbrl/XBRL.h"

class CorpTaxCalcFinancialYears;

namespace tagged {

// A row of single (or double) rules under columns `first` to `last`.
void AddRuleRow(CXBRLTable* table, int first, int last, bool doubleLine);

// The franked investment income of a CTAP over two financial years, the first year in column `first` and the second
// in column `second`: the years, the apportioned days, the profits, the income (labelled `incomeLabel`), a rule,
// the augmented profits and a double rule.
void AddTwoYearFrankedInvestmentIncomeRows(CXBRLTable* table, const CorpTaxCalcFinancialYears& years,
                                           const std::string& incomeLabel, int first, int second);

}  // namespace tagged
