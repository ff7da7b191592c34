// Tax rates for the module: rate rows (`TAX_RATES`) by date, the non-corporate distribution rate and the rate of
// income tax deducted at source. Dates are day numbers.
#pragma once

#include <cstdint>

#include "sharedtypes/taxrates.h"
#include "taxdata/TaxRateTable.h"

class CTaxRatesDataAccess {
public:
    // The row in force on the date. False (and the row cleared) when there is none: no rows exist before
    // 1 April 1992. A null row gives false.
    static bool GetTaxRates(long date, TAX_RATES* rates);

    // Both financial years' rows: fy1 for fy1Start; fy2 for fy2Start, or a copy of fy1 when fy2Start is 0 (the
    // period lies in one financial year). True when every row asked for was found. Null outputs are skipped.
    static bool getTaxRates(TAX_RATES* fy1, TAX_RATES* fy2, long fy1Start, long fy2Start);

    // Rate (percent) of income tax deducted at source on `date`; when `date` is 0, on `fallbackDate` (the
    // period end). 0 when no rate is known for the day (before 6 April 1988).
    static double get_tax_rate(long date, long fallbackDate);

    // Non-corporate distribution rate (percent) of a financial year, or on a date; 0 where it did not apply.
    static double GetNCDRateByYear(int financialYear);
    static double GetNCDRateFromFile(long date);

    // The first day that has rates (1 April 1992).
    static long GetDateOfFirstTaxRate();

    // The row's figures in the record's positions.
    static void FillTaxRates(const taxdata::TaxRateRow& row, TAX_RATES& rates);
};
