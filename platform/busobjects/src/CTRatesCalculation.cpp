#include "busobjects/CTRatesCalculation.h"

#include <algorithm>

#include "taxdata/TaxRateTable.h"

double CTRatesCalculation::CalculateCTRateForPeriod(long start, long end) const {
    if (start <= 0 || end < start) return 0.0;
    double weighted = 0.0;
    long day = start;
    while (day <= end) {
        const taxdata::TaxRateRow* row = taxdata::FindTaxRateRow(static_cast<std::int32_t>(day));
        if (row == nullptr) return 0.0;
        const long last = std::min<long>(end, row->last_day);
        weighted += row->main_rate * double(last - day + 1);
        day = last + 1;
    }
    return weighted / double(end - start + 1) / 100.0;
}
