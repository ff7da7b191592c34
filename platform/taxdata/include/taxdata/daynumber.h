// Day numbers (days counted from 30 December 1899, day 0) and civil dates, for the tax data library and the
// practice-management stand-in.
#pragma once

#include <cstdint>

#include "sharedtypes/dates.h"

namespace taxdata {

// The civil-date conversion is the suite's one (sharedtypes/dates.h); these names keep the tax data library's
// callers as they were.
using civil::CivilDate;
using civil::DayNumber;
using civil::DaysInMonth;
using civil::IsLeapYear;
using civil::IsValidCivilDate;
using civil::ToCivil;

// The same date one year on; from 29 February, 1 March (the date a year on that 29 February stands for). The day
// before it ends a year that starts on the given day.
constexpr std::int32_t YearOn(std::int32_t day_number) {
    const CivilDate c = ToCivil(day_number);
    if (c.month == 2 && c.day == 29) return DayNumber(c.year + 1, 3, 1);
    return DayNumber(c.year + 1, c.month, c.day);
}

// 1 April on or before the date: the start of the financial year that holds it.
constexpr std::int32_t FinancialYearStart(std::int32_t day_number) {
    const CivilDate c = ToCivil(day_number);
    return DayNumber(c.month >= 4 ? c.year : c.year - 1, 4, 1);
}

// The financial year (named by the calendar year in which it starts) that holds the date.
constexpr int FinancialYearOf(std::int32_t day_number) { return ToCivil(FinancialYearStart(day_number)).year; }

}  // namespace taxdata
