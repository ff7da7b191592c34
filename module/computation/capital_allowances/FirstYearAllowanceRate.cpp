/*
 * Works out a first-year allowance percentage through a chain of early exits, in which the first
 * test that matches decides the result. The client route finds the business size and passes it to
 * the size route, which holds the tests; the asset route either joins that chain or takes a hybrid
 * rate instead. Client number, accounting period, business type and version come from the shared
 * `g_CTaxCurrency`, so that record must be loaded for the right client and period before a call.
 */
#include "computation/capital_allowances/FirstYearAllowanceRate.h"

#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/HybridRateCalculation.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "records/client/ClientRecord.h"
#include "taxdata/CapitalAllowanceRates.h"
#include "taxdata/LegislationDates.h"

bool FirstYearAllowanceRate::IsFYA100Asset(char fya100Flag, std::uint32_t additionalFlags) {
    return fya100Flag == 'Y' || CCapitalAllowancesShared::IsAssetOfFYA100Type(additionalFlags);
}

// The size is read as at the purchase date, so two assets bought in one period can be rated under
// different sizes.
double FirstYearAllowanceRate::GetRateForClientAndDate(long purchaseDate, char poolType, std::uint32_t group,
                                                       char noFYAFlag, char fya100Flag,
                                                       std::uint32_t additionalFlags) const {
    const int size = readBusinessSizeForClientAndDate(g_CTaxCurrency.client_no, purchaseDate);
    return GetRateForSizeAndDate(size, purchaseDate, poolType, group, noFYAFlag, fya100Flag, additionalFlags);
}

double FirstYearAllowanceRate::GetRateForSizeAndDate(int businessSize, long purchaseDate, char poolType,
                                                     std::uint32_t group, char noFYAFlag, char fya100Flag,
                                                     std::uint32_t additionalFlags) const {
    // Must stay first: a 100% asset keeps its 100 even when a later test, such as the period,
    // no-FYA or car test, would give 0.
    if (IsFYA100Asset(fya100Flag, additionalFlags)) return 100.0;
    if (purchaseDate >= CDatesDEvu::CA2008LTDStartDate &&
        !(purchaseDate >= CDatesDEvu::CA2009LTDStartDate && purchaseDate <= CDatesDEvu::CA2009LTDEndDate))
        return 0.0;
    // Both ends count as inside: a purchase on the first or last day of the period goes on to the
    // later tests.
    if (purchaseDate < g_CTaxCurrency.period_start.GetDay() || purchaseDate > g_CTaxCurrency.period_end.GetDay())
        return 0.0;
    if (noFYAFlag == 'Y') return 0.0;
    // The temporary 40% allowance of 1 April 2009 to 31 March 2010 was given to businesses of every size.
    const bool temporaryAllowance =
        purchaseDate >= CDatesDEvu::CA2009LTDStartDate && purchaseDate <= CDatesDEvu::CA2009LTDEndDate;
    if (businessSize == taxdata::BusinessSizeLarge && !temporaryAllowance) return 0.0;
    if (CCapitalAllowancesShared::IsCar(g_CTaxCurrency.business_type, purchaseDate, poolType, group,
                                        additionalFlags))
        return 0.0;
    if (group == 148) return 0.0;
    if (g_CTaxCurrency.version2 != 0 && g_CTaxCurrency.version2 != 1) return 0.0;
    return taxdata::getFYARateForDate(businessSize, static_cast<std::int32_t>(purchaseDate),
                                      g_CTaxCurrency.business_type);
}

double FirstYearAllowanceRate::GetRateForAsset(long purchaseDate, char poolType, std::uint32_t group, char noFYAFlag,
                                               char fya100Flag, std::uint32_t additionalFlags, long firstDate,
                                               long secondDate, std::int32_t /*unused1*/, std::int32_t /*unused2*/,
                                               bool hybrid) const {
    // A hybrid request skips the whole chain, so purchase date, group and flags have no effect on
    // it.
    if (!hybrid)
        return GetRateForClientAndDate(purchaseDate, poolType, group, noFYAFlag, fya100Flag, additionalFlags);
    const auto rate = busobjects::GetHybridRateCalculation();
    rate->Initialise(firstDate, secondDate, CHybridRateCalculation::kMainRate, g_CTaxCurrency.business_type);
    // Scales the fraction to the percentage the other route returns: 0.2 becomes 20.
    return rate->CalculateHybridRate() * 100.0;
}
