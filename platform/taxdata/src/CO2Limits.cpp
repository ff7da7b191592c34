#include "taxdata/CO2Limits.h"

#include "taxdata/daynumber.h"

namespace {

struct CO2Row {
    int year;
    double upper_limit;
};

// From 1 April (companies) or 6 April (income tax) of the year.
constexpr CO2Row kRows[] = {{2009, 160.0}, {2013, 130.0}, {2018, 110.0}, {2021, 50.0}};

}  // namespace

CCO2Limits CCO2Limits::ForDate(std::int32_t taxType, std::int32_t date) {
    const int day = taxType == taxdata::kTaxTypeIncomeTax ? 6 : 1;
    double limit = kRows[0].upper_limit;
    for (const CO2Row& row : kRows)
        if (date >= taxdata::DayNumber(row.year, 4, day)) limit = row.upper_limit;
    return CCO2Limits(limit);
}
