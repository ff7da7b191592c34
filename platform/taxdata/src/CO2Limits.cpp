#include "taxdata/CO2Limits.h"

#include "taxdata/daynumber.h"

namespace {

struct CO2Row {
    int year;
    double upper_limit;
};

// From 1 April (companies) or 6 April (income tax) of the year.
constexpr CO2Row kRows[] = {{2009, 160.0}, {2013, 130.0}, {2018, 110.0}, {2021, 50.0}};

// The 100% FYA on low-emission cars, from 1 April (6 April) of the year.
constexpr CO2Row kFirstYearRows[] = {{2008, 110.0}, {2013, 95.0}, {2015, 75.0}, {2018, 50.0}, {2021, 0.0}};
constexpr int kZeroEmissionYear = 2021;

}  // namespace

CCO2Limits CCO2Limits::ForDate(std::int32_t taxType, std::int32_t date) {
    const int day = taxType == taxdata::kTaxTypeIncomeTax ? 6 : 1;
    double limit = kRows[0].upper_limit;
    for (const CO2Row& row : kRows)
        if (date >= taxdata::DayNumber(row.year, 4, day)) limit = row.upper_limit;
    double firstYear = -1;
    for (const CO2Row& row : kFirstYearRows)
        if (date >= taxdata::DayNumber(row.year, 4, day)) firstYear = row.upper_limit;
    return CCO2Limits(limit, firstYear, date >= taxdata::DayNumber(kZeroEmissionYear, 4, day));
}

int CCO2Limits::GetAssetTypeFlag(int co2) const {
    if (co2 < 0) return 0;
    if (first_year_limit_ >= 0 && co2 <= first_year_limit_) return kCO2FirstYear;
    return co2 <= upper_limit_ ? kCO2MainPool : kCO2SpecialRate;
}

bool ZeroEmissionsCarsApplies(std::int32_t purchaseDate) {
    return purchaseDate >= taxdata::DayNumber(kZeroEmissionYear, 4, 1);
}
