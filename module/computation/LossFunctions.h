#pragma once
// Loss and marginal-relief arithmetic exported for the computation and for other modules of the suite. Plain
// functions of doubles without state; the comparisons have no tolerance.

// a + b.
double CalculateLossAvailable(double a, double b);
// The loss that can be used: `available` when `wanted` is above it, else `wanted`.
double CalculateLossUsed(double available, double wanted);
// available − used, or 0 when that is negative.
double CalculateLossToCarryForwardFromLossesAvailableAndLossesUsed(double available, double used);
// The loss left to carry forward after losses brought forward and the loss arising meet the profit available.
double CalculateLossToCarryForward(double broughtForward, double arising, double profitAvailable);
// True when lower1 < profit <= upper1 or lower2 < profit <= upper2.
bool GetReportMarginalRelief(double profit, double lower1, double upper1, double lower2, double upper2);
// Whether marginal relief applies: never for a close investment-holding company (type 17), nor when the
// non-corporate distribution rules apply (`ncd`) and the NCD rate is at or above the underlying rate; otherwise
// GetReportMarginalRelief.
bool DoesMarginalReliefApply(long companyType, bool ncd, double underlyingRate, double ncdRate, double profit,
                             double lower1, double upper1, double lower2, double upper2);
