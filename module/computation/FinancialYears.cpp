/*
 * Divides a CTAP's days between the financial years it touches and works out the rates, the
 * account-based property income and the currency factor that go into its result record.
 * SetUpCTAPFinancialYears drives the split: it clears the earlier figures, refuses dates without
 * rates, then fills in years, rates and days from the boundaries left in g_FY1Start and
 * g_FY2Start. ApplyExchangeRateToNetProfit supplies the currency factor that the property income
 * is multiplied by, so that factor has to be in the record first. Later steps such as do_fii read
 * the years, the days and g_CTAPInOneFinancialYear from here.
 */
#include "computation/FinancialYears.h"

#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxRateTable.h"
#include "taxdata/daynumber.h"

// Shared between steps and overwritten for each CTAP that is set up: SetAssociatesUsed and do_fii
// read it, so it must still belong to the CTAP they work on.
std::int32_t g_CTAPInOneFinancialYear = 0;

namespace {

constexpr std::int32_t kFirstCTAPCode = 6;

// Compares bit for bit, without the tolerance of a numeric comparison: 0.0 and -0.0 count as
// different.
template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// True when the two rows agree in every position that decides the rates of the two years: doubles 0 to 4, the
// marginal-relief fraction, doubles 6 to 8 and the starting-rate fraction, compared as stored.
bool RateRowsAgree(const TAX_RATES& a, const TAX_RATES& b) {
    return SameBytes(a.upper_limit, b.upper_limit) && SameBytes(a.lower_limit, b.lower_limit) &&
           SameBytes(a.rate_a, b.rate_a) && SameBytes(a.main_rate, b.main_rate) &&
           SameBytes(a.small_profits_rate, b.small_profits_rate) &&
           SameBytes(a.fraction_numerator, b.fraction_numerator) &&
           SameBytes(a.fraction_denominator, b.fraction_denominator) &&
           SameBytes(a.starting_upper_limit, b.starting_upper_limit) &&
           SameBytes(a.starting_lower_limit, b.starting_lower_limit) && SameBytes(a.starting_rate, b.starting_rate) &&
           SameBytes(a.starting_numerator, b.starting_numerator) &&
           SameBytes(a.starting_denominator, b.starting_denominator);
}

int YearOf(long day) {
    int year = 0;
    int_to_date(day, nullptr, nullptr, &year);
    return year;
}

std::string DayText(long day) {
    char text[16] = {};
    int_to_date(day, text, sizeof text);
    return text;
}

}  // namespace

// An empty string is the go-ahead, so callers test for emptiness and not for a particular text.
std::string MissingTaxRatesReason(long start, long end) {
    if (taxdata::TaxRatesCoverDays(static_cast<std::int32_t>(start), static_cast<std::int32_t>(end))) return {};
    const int first = taxdata::FirstFinancialYearWithRates();
    std::string reason = "The CTAP " + DayText(start) + " to " + DayText(end);
    // Dates in reverse order get their own wording, as no financial year explains that refusal.
    if (end < start) return reason + " has no days and cannot be taxed.";
    const int reached = taxdata::FinancialYearOf(static_cast<std::int32_t>(start));
    return reason + " reaches financial year " + std::to_string(reached) +
           ", for which there are no tax rates: the earliest financial year supported is " + std::to_string(first) +
           " (from 1 April " + std::to_string(first) + "). Nothing has been computed for it.";
}

double GetRateByCompanyKind(const TAX_RATES* rates, std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || rates == nullptr) return 0.0;
    return r->company_information.company_kind == 1 ? rates->rate_a : rates->main_rate;
}

// The factor is read from the record as it stands; a record whose factor is still 0 gives an
// income of 0.
double GetPropertyIncomeFromAccounts(const ctap_datastruct* result) {
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (result == nullptr || master == nullptr) return 0.0;
    double sum = 0.0;
    for (const POSTING& account : master->GetAccountGroup306())
        sum += BTSHFunctions::round(BTSHFunctions::round(account.amount) * result->currency_factor);
    return BTSHFunctions::round(sum);
}

bool SetUpCTAPFinancialYears(CCTAP* ctap) {
    ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (result == nullptr) return true;
    // The CTAP is identified by the record itself, not by g_ComputeCTAPCode, which may point at
    // another one.
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    g_IsFirstCTAP = code == kFirstCTAPCode ? 1 : 0;

    // Cleared before the rates are checked, so a refused CTAP shows zeros and not the years and
    // days of an earlier computation.
    result->fy1_year = 0;
    result->fy2_year = 0;
    result->fy1_rate = 0;
    result->fy2_rate = 0;
    result->fy1_days = 0;
    result->fy2_days = 0;
    result->property_income_accounts = 0;
    // CalculateMarginalRelief adds to this total, so a figure left here would be counted twice.
    result->marginal_relief = 0;
    result->fii_fy1 = 0;
    result->fii_fy2 = 0;

    result->property_income_accounts = GetPropertyIncomeFromAccounts(result);

    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    // A year without a rate row would be taxed at 0% with limits of 0: the CTAP is refused instead.
    if (const std::string reason = MissingTaxRatesReason(start, end); !reason.empty()) {
        _BusTaxError(0, reason.c_str(), 0, "FinancialYears", __LINE__);
        return false;
    }
    SplitPeriodAtFinancialYear(start, end);
    const long nextBoundary = year_more(g_FY1Start);
    g_CTAPInOneFinancialYear = g_FY2Start == 0 ? 1 : 0;

    const TAX_RATES* fy1 = ctap->GetTaxRatesFY1();
    const TAX_RATES* fy2 = ctap->GetTaxRatesFY2();
    result->fy1_rate = GetRateByCompanyKind(fy1, code);
    result->fy2_rate = GetRateByCompanyKind(fy2, code);
    // When the years do not differ in rates, the second takes the first's rate, so a missing
    // second row cannot leave it at 0.
    if (g_CTAPInOneFinancialYear == 1 || (fy1 != nullptr && fy2 != nullptr && RateRowsAgree(*fy1, *fy2)))
        result->fy2_rate = GetRateByCompanyKind(fy1, code);

    result->fy1_year = static_cast<std::uint16_t>(YearOf(g_FY1Start));
    // The end day is inclusive, hence end + 1. For 1 January to 31 December 2023 with the boundary
    // at 1 April 2023, the first year gets 90 days and the second 275, together 365.
    const long fy1End = end + 1 < nextBoundary ? end + 1 : nextBoundary;
    result->fy1_days = fy1End > start ? static_cast<std::uint32_t>(fy1End - start) : 0;
    // In one financial year fy2_days and fy2_year keep the 0 set above; do_fii takes a fy2_year
    // other than 0 as the sign of two slices.
    if (g_CTAPInOneFinancialYear == 1) {
        result->associates_used_fy2 = result->associates_used_fy1;
    } else {
        result->fy2_days = end + 1 > nextBoundary ? static_cast<std::uint32_t>(end + 1 - nextBoundary) : 0;
        result->fy2_year = static_cast<std::uint16_t>(result->fy1_year + 1);
    }
    // A CTAP of the current edition of the return in one financial year has no second year's associated companies
    // where they share its limits (what its Tax Calculation page holds), so whether or not the page was opened. A
    // count kept before the 51% group companies were kept apart stands for them too: it is left where clearing it
    // would change theirs.
    if (start >= CBusinessTaxLegislationDates::GetDate(117) && g_CTAPInOneFinancialYear == 1 &&
        AssociatedCompaniesShareLimits(end) &&
        (result->group_companies_apart != 0 || result->associates_fy2 <= result->associates_fy1))
        result->associates_fy2 = 0;
    return true;
}

// Changes g_ComputeCTAPCode only when the posting currency is not 0; otherwise the global stays
// untouched.
double GetCTAPExchangeRate() {
    if (CAccountTotalHelper::GetPostingCurrency() != 0) g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    return GetCTAPExchangeRate(g_ComputeCTAPCode);
}

double GetCTAPExchangeRate(std::int32_t code) {
    double rate = 1.0;
    if (CAccountTotalHelper::GetPostingCurrency() != 0) {
        const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(NormaliseCTAPCode(code));
        const double stored = CTaxBusinessObjectBroker::GetExchangeRate(g_CTaxCurrency.client_ref,
                                                                        g_CTaxCurrency.period_id,
                                                                        static_cast<std::uint32_t>(ctapNo))
                                  .GetExchangeRate();
        // A stored rate of 0 or below is ignored and 1.0 stands, so amounts are neither divided by
        // zero nor turned negative.
        if (kqdoubcmp(stored, 0.0) == 1) rate = stored;
    }
    return rate;
}

void ApplyExchangeRateToNetProfit(ctap_datastruct* result) {
    if (result == nullptr) return;
    result->exchange_rate = GetCTAPExchangeRate(GetCTAPCodeOfCTAPData(result));
    // The share alone is the fallback. With a period share of 0.5 and a rate of 1.25 the factor
    // becomes 0.4; with a rate of 1.0 it stays 0.5.
    result->currency_factor = result->period_share;
    if (kqdoubcmp(result->exchange_rate, 0.0) == 1) result->currency_factor = result->period_share / result->exchange_rate;
}
