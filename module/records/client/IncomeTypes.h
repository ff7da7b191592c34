#pragma once
// The income types a posting of income can carry (its type word, shown in the postings window's type list), in list
// order, each with the income category that names its adjustment in the tagged trade computation. The postings
// window lists these rows; the tagged computation reads the category of a posting's code from the same rows.
//
// Income categories: 1 franked investment income, 2 income from which tax was deducted, 3 other income (Case VI),
// 4 income not taxable, 5 overseas income (Case V), 6 property income, 7 loan relationships, 8 turnover not taxable,
// 9 the patent box adjustment, 10 overseas property income.

#include <cstdint>
#include <vector>

struct IncomeTypeRow {
    const char* text;
    std::int32_t tag;       // the code a posting stores; equal to the row's position from 1
    std::int32_t category;  // 1 to 10, above
};

// The real rows, in list order (tags 1 to 9; 9 the patent box adjustment).
const std::vector<IncomeTypeRow>& IncomeTypeRows();

// The income category of a posting's income type code: that of row (code - 1); 0 for a code outside 1 to the
// number of rows.
std::int32_t IncomeCategoryOfCode(std::int32_t code);
