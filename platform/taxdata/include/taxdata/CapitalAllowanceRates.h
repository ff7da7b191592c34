// Capital-allowance rates by date for companies (financial years start on 1 April): the first-year allowance
// rates by business size, the writing-down allowance rates of the main and special-rate pools, and the window of
// the enhanced (energy-saving and environmentally beneficial) allowances. docs/legislation-dates.md lists the
// fixed dates of capital allowances; the rows below are the rates in force from each date.
#pragma once

#include <cstdint>

#include "taxdata/daynumber.h"

namespace taxdata {

// Business size of a client at a date, for the first-year allowances of small and medium-sized enterprises.
enum BusinessSize : int { BusinessSizeNotGiven = 0, BusinessSizeSmall = 1, BusinessSizeMedium = 2,
                          BusinessSizeLarge = 3 };

// One row of the dated first-year allowance rates: from `from` to `to` inclusive, the percentage for a small
// enterprise, for any other enterprise that is not large, and for a large one.
struct FirstYearAllowanceRateRow {
    std::int32_t from;
    std::int32_t to;
    double small;
    double medium;
    double large;
};

inline constexpr FirstYearAllowanceRateRow kFirstYearAllowanceRates[] = {
    {DayNumber(1992, 11, 1), DayNumber(1993, 10, 31), 40, 40, 40},  // temporary allowance for all businesses
    {DayNumber(1997, 7, 2), DayNumber(1998, 7, 1), 50, 50, 0},      // small and medium-sized enterprises
    {DayNumber(1998, 7, 2), DayNumber(2004, 3, 31), 40, 40, 0},
    {DayNumber(2004, 4, 1), DayNumber(2005, 3, 31), 50, 40, 0},     // small enterprises at 50 for one year
    {DayNumber(2005, 4, 1), DayNumber(2006, 3, 31), 40, 40, 0},
    {DayNumber(2006, 4, 1), DayNumber(2008, 3, 31), 50, 40, 0},     // small enterprises at 50 again
    {DayNumber(2009, 4, 1), DayNumber(2010, 3, 31), 40, 40, 40},    // temporary allowance for all businesses
};

// The dated first-year allowance percentage for a business of `size` buying on `date`; 0 outside every row. A size
// not given counts as a medium-sized enterprise (the lower of the two rates of small and medium).
inline double getFYARateForDate(int size, std::int32_t date, std::int32_t /*businessType*/) {
    for (const FirstYearAllowanceRateRow& row : kFirstYearAllowanceRates) {
        if (date < row.from || date > row.to) continue;
        if (size == BusinessSizeSmall) return row.small;
        if (size == BusinessSizeLarge) return row.large;
        return row.medium;
    }
    return 0.0;
}

// Writing-down allowance rates (percent a year) from a date on.
struct WritingDownRateRow {
    std::int32_t from;
    double main_rate;
    double special_rate;
};

inline constexpr WritingDownRateRow kWritingDownRates[] = {
    {DayNumber(1900, 1, 1), 25, 0},
    {DayNumber(2008, 4, 1), 20, 10},
    {DayNumber(2012, 4, 1), 18, 8},
    {DayNumber(2019, 4, 1), 18, 6},
};

// The row in force on `date`.
inline const WritingDownRateRow& WritingDownRatesOn(std::int32_t date) {
    const WritingDownRateRow* found = &kWritingDownRates[0];
    for (const WritingDownRateRow& row : kWritingDownRates)
        if (date >= row.from) found = &row;
    return *found;
}

// Enhanced capital allowances on energy-saving and environmentally beneficial plant: expenditure from the first
// date to the last (companies) could take the 100% first-year allowance.
inline constexpr std::int32_t kEnvironAllowanceStartDate = DayNumber(2001, 4, 1);
inline constexpr std::int32_t kEnvironAllowanceEndDate = DayNumber(2020, 3, 31);

}  // namespace taxdata
