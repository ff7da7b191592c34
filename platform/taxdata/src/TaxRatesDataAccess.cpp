#include "taxdata/TaxRatesDataAccess.h"

#include <cstring>
#include <limits>

#include "taxdata/daynumber.h"

namespace {

bool InDayRange(long date) {
    return date >= std::numeric_limits<std::int32_t>::min() && date <= std::numeric_limits<std::int32_t>::max();
}

const taxdata::TaxRateRow* RowFor(long date) {
    return InDayRange(date) ? taxdata::FindTaxRateRow(static_cast<std::int32_t>(date)) : nullptr;
}

}  // namespace

void CTaxRatesDataAccess::FillTaxRates(const taxdata::TaxRateRow& row, TAX_RATES& rates) {
    std::memset(&rates, 0, sizeof rates);
    rates.upper_limit = row.upper_limit;
    rates.lower_limit = row.lower_limit;
    rates.rate_a = row.rate_kind1;
    rates.main_rate = row.main_rate;
    rates.small_profits_rate = row.small_profits_rate;
    rates.fraction_numerator = row.marginal_fraction.numerator;
    rates.fraction_denominator = row.marginal_fraction.denominator;
    rates.starting_upper_limit = row.starting_upper_limit;
    rates.starting_lower_limit = row.starting_lower_limit;
    rates.starting_rate = row.starting_rate;
    rates.starting_numerator = row.starting_fraction.numerator;
    rates.starting_denominator = row.starting_fraction.denominator;
    rates.rate_10 = row.unused_10;
    rates.rate_b = row.ring_fence_small_profits_rate;
    rates.ring_fence_numerator = row.ring_fence_fraction.numerator;
    rates.ring_fence_denominator = row.ring_fence_fraction.denominator;
    rates.rate_c = 0;  // no rate of this position is in force in any year the table covers
    rates.aia_cap = row.aia_cap;
    rates.rate_d = row.ring_fence_main_rate;
    rates.rate_e = row.unused_15;
    rates.rate_f = row.northern_ireland_rate;
    rates.ring_fence_upper_limit = row.ring_fence_upper_limit;
    rates.ring_fence_lower_limit = row.ring_fence_lower_limit;
}

bool CTaxRatesDataAccess::GetTaxRates(long date, TAX_RATES* rates) {
    if (rates == nullptr) return false;
    const taxdata::TaxRateRow* row = RowFor(date);
    if (row == nullptr) {
        std::memset(rates, 0, sizeof *rates);
        return false;
    }
    FillTaxRates(*row, *rates);
    return true;
}

bool CTaxRatesDataAccess::getTaxRates(TAX_RATES* fy1, TAX_RATES* fy2, long fy1Start, long fy2Start) {
    TAX_RATES first{};
    const bool found1 = GetTaxRates(fy1Start, &first);
    bool found2 = found1;
    TAX_RATES second = first;
    if (fy2Start != 0) found2 = GetTaxRates(fy2Start, &second);
    if (fy1 != nullptr) *fy1 = first;
    if (fy2 != nullptr) *fy2 = second;
    return found1 && found2;
}

double CTaxRatesDataAccess::get_tax_rate(long date, long fallbackDate) {
    const long day = date != 0 ? date : fallbackDate;
    double rate = 0;
    if (!InDayRange(day)) return 0;
    taxdata::IncomeTaxDeductedAtSourceRate(static_cast<std::int32_t>(day), rate);
    return rate;
}

double CTaxRatesDataAccess::GetNCDRateByYear(int financialYear) {
    return taxdata::NonCorporateDistributionRateForYear(financialYear);
}

double CTaxRatesDataAccess::GetNCDRateFromFile(long date) {
    if (!InDayRange(date)) return 0;
    return taxdata::NonCorporateDistributionRateForYear(taxdata::FinancialYearOf(static_cast<std::int32_t>(date)));
}

long CTaxRatesDataAccess::GetDateOfFirstTaxRate() { return taxdata::TaxRateRows().front().first_day; }
