/*
 * Works out apportionment factors in two ways: by picking a ready-made share and converting it by
 * an exchange rate, or by dividing a period's days by those of a year.
 */
#include "taxdata/FactorCalculation.h"

#include <string>

#include "recordstore/kqerror.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

CFactorCalculation::CFactorCalculation(double periodShare, double tradingShare, double exchangeRate, int factorType)
    : period_share_(periodShare), trading_share_(tradingShare), exchange_rate_(exchangeRate),
      factor_type_(factorType) {}

double CFactorCalculation::CalculateFactor() const {
    double share = 0;
    switch (factor_type_) {
        // Type 0 is treated as the period share.
        case 0:
        case kPeriodShare:
            share = period_share_;
            break;
        case kTradingDaysShare:
            share = trading_share_;
            break;
        default: {
            kq::ErrorReport report;
            report.kind = kq::ErrorKind::BusinessTax;
            report.message = "Unknown apportionment factor type " + std::to_string(factor_type_);
            report.source_file = "FactorCalculation.cpp";
            report.line = __LINE__;
            kq::ReportError(report);
            return 0;
        }
    }
    // Rates 0 and 1 mean no conversion, which also avoids dividing by zero. A share of 0.5 at rate
    // 1.25 gives 0.4.
    if (exchange_rate_ != 0 && exchange_rate_ != 1) share /= exchange_rate_;
    return share;
}

double CPeriodFactorCalculation::CalculateFactorYear(int /*businessType*/, std::int32_t start, std::int32_t end) {
    if (end < start) return 0;
    const double days = static_cast<double>(end) - start + 1;
    // The leap-year divisor applies only to a full year containing 29 February, so calendar 2024
    // gives exactly 1. A shorter period within a leap year uses the ordinary divisor.
    const bool leap_year = end + 1 == taxdata::YearOn(start) && days == CDatesDEvu::NumberOfDaysInLeapYear;
    return days / (leap_year ? CDatesDEvu::NumberOfDaysInLeapYear : CDatesDEvu::NumberOfDaysInYear);
}
