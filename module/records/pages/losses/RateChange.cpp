#include "records/pages/losses/RateChange.h"

#include <cstdint>

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "forms/forms.h"
#include "taxdata/LegislationDates.h"

namespace {

// Does the run of days from `first` to `last` hold a 29 February?
bool HoldsLeapDay(long first, long last) {
    fpw_DATE d{};
    fp_inttodate(first, &d);
    for (std::int32_t year = d.year;; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (leap) {
            const long leapDay = fp_datetoint(29, 2, year);
            if (leapDay > last) return false;
            if (leapDay >= first) return true;
        } else if (fp_datetoint(1, 1, year) > last) {
            return false;
        }
    }
}

double YearLength(long first, long last) {
    return HoldsLeapDay(first, last) ? static_cast<double>(CDatesDEvu::NumberOfDaysInLeapYear)
                                     : static_cast<double>(CDatesDEvu::NumberOfDaysInYear);
}

}  // namespace

bool TaxRatesDiffer(const TAX_RATES* a, const TAX_RATES* b) {
    if (a == nullptr || b == nullptr) return false;
    // The first, second and eighth amounts of the rates record.
    return a->upper_limit != b->upper_limit || a->lower_limit != b->lower_limit ||
           a->starting_rate != b->starting_rate;
}

// For each financial year i of the CTAP the profits chargeable P are scaled to a whole year's profits of that
// year's share: T(i) = (length of year i / D) x P x (d(i) / D), D being the CTAP's days (end - start) and d(i) the
// days of the CTAP in year i (first year: from the start to the last day of the first financial year; second year:
// from the first day of the second financial year to the end). Year i's length is 366 when its part of the CTAP
// holds a 29 February, else 365. Everything is worked in doubles. Year i's upper limit divided by its associated
// companies plus one must be at least T(i) in both years.
bool ProfitsWithinLimitsInBothYears(const TAX_RATES* a, const TAX_RATES* b) {
    if (a == nullptr || b == nullptr) return false;
    const std::int32_t code = g_ComputeCTAPCode;
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (result == nullptr || r == nullptr) return false;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    if (!FinancialYearHelper().StraddlesFinancialYear(start, end)) return false;
    const long firstYearLast = g_FY2Start - 1;
    const long secondYearFirst = g_FY2Start;
    const double days = static_cast<double>(end - start);
    if (days <= 0.0) return false;
    const double profits = r->deductions_and_reliefs.profits;

    struct Year {
        const TAX_RATES* rates;
        std::int32_t associates;
        long first, last;
    };
    const Year years[2] = {{a, result->associates_fy1, start, firstYearLast},
                           {b, result->associates_fy2, secondYearFirst, end}};
    for (const Year& y : years) {
        const double inYear = static_cast<double>(y.last - y.first);
        const double threshold = (YearLength(y.first, y.last) / days) * profits * (inYear / days);
        const double share = y.rates->upper_limit / (static_cast<double>(y.associates) + 1.0);
        if (share < threshold) return false;
    }
    return true;
}

bool CTAPSpansRateChange() {
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_ComputeCTAPCode);
    if (result == nullptr) return false;
    if (!FinancialYearHelper().StraddlesFinancialYear(result->ctap_start.GetDay(), result->ctap_end.GetDay()))
        return false;
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    const TAX_RATES* first = period != nullptr ? period->GetTaxRatesFY1() : nullptr;
    const TAX_RATES* second = period != nullptr ? period->GetTaxRatesFY2() : nullptr;
    if (result->associates_fy1 == result->associates_fy2) return false;
    if (!TaxRatesDiffer(first, second)) return false;
    return ProfitsWithinLimitsInBothYears(first, second);
}
