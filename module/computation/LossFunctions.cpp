#include "computation/LossFunctions.h"

namespace {
constexpr long kCloseInvestmentHoldingCompany = 17;
}

double CalculateLossAvailable(double a, double b) { return a + b; }

double CalculateLossUsed(double available, double wanted) { return wanted > available ? available : wanted; }

double CalculateLossToCarryForwardFromLossesAvailableAndLossesUsed(double available, double used) {
    const double left = available - used;
    return left < 0 ? 0.0 : left;
}

double CalculateLossToCarryForward(double broughtForward, double arising, double profitAvailable) {
    const double available = CalculateLossAvailable(broughtForward, arising);
    return CalculateLossToCarryForwardFromLossesAvailableAndLossesUsed(available,
                                                                       CalculateLossUsed(available, profitAvailable));
}

bool GetReportMarginalRelief(double profit, double lower1, double upper1, double lower2, double upper2) {
    return (lower1 < profit && profit <= upper1) || (lower2 < profit && profit <= upper2);
}

bool DoesMarginalReliefApply(long companyType, bool ncd, double underlyingRate, double ncdRate, double profit,
                             double lower1, double upper1, double lower2, double upper2) {
    if (companyType == kCloseInvestmentHoldingCompany) return false;
    if (ncd && ncdRate >= underlyingRate) return false;
    return GetReportMarginalRelief(profit, lower1, upper1, lower2, upper2);
}
