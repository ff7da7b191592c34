// Step 15 of a CTAP's computation: the profits chargeable and the franked investment income divided between the
// CTAP's financial years, each year's apportioned limits and rates, the marginal relief and the number of
// associated companies that the limits of the next computation use.
#include "computation/FrankedInvestmentIncomeStep.h"

#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "busobjects/MarginalReliefComputation.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/FIIAdjustmentRecord.h"
#include "records/pages/return/TaxCalculation.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

constexpr const char* kSource = "FrankedInvestmentIncomeStep";
constexpr std::int32_t kFirstCTAPCode = 6;

int Cmp(double a, double b) { return kqdoubcmp(a, b); }

// A missing rate row counts as a row of zeros.
const TAX_RATES& RowOrZero(const TAX_RATES* row) {
    static const TAX_RATES zero{};
    return row != nullptr ? *row : zero;
}

// Each part of the relief (a financial year's, its main and ring fence shares) to the penny, as the computation
// prints it, so that the relief is the sum of the lines that show it.
double AddRelief(double profits, double fii, double upper, std::int32_t numerator, std::int32_t denominator) {
    return MarginalReliefToThePenny(profits, fii, upper, numerator, denominator);
}

// The four limits of a slice from its rate row, the number of companies sharing them and the slice's days.
void SetSliceLimits(FinancialYearSlice* s, const TAX_RATES& row, int divisor) {
    const double d = divisor > 0 ? static_cast<double>(divisor) : 1.0;
    const double share = s->limit_year_days != 0 ? static_cast<double>(s->days) / s->limit_year_days : 0.0;
    const double startingShare =
        s->starting_limit_year_days != 0 ? static_cast<double>(s->days) / s->starting_limit_year_days : 0.0;
    s->upper_limit = row.upper_limit / d * share;
    s->lower_limit = row.lower_limit / d * share;
    s->starting_upper_limit = row.starting_upper_limit / d * startingShare;
    s->starting_lower_limit = row.starting_lower_limit / d * startingShare;
}

// The ring-fence profits' own limits of a slice, divided and cut for the slice's days as the ordinary ones are
// (CTA 2010 s.279F-s.279G): over the slice's financial year's days where the two years' ring-fence limits differ,
// else over the days of the year the CTAP counts.
void SetSliceRingFenceLimits(FinancialYearSlice* s, const TAX_RATES& row, int divisor, std::uint32_t yearDays) {
    const double d = divisor > 0 ? static_cast<double>(divisor) : 1.0;
    const double share = yearDays != 0 ? static_cast<double>(s->days) / yearDays : 0.0;
    s->ring_fence_upper_limit = row.ring_fence_upper_limit / d * share;
    s->ring_fence_lower_limit = row.ring_fence_lower_limit / d * share;
}

}  // namespace

double SumFIIItems(G_CURRENCY* client, double factor) {
    CPostingMasterCTAX* master = client != nullptr ? client->posting_master : nullptr;
    if (master == nullptr) return 0.0;
    double sum = 0.0;
    for (const POSTING& item : master->GetAccountGroup304()) sum += item.amount * factor;
    return sum;
}

double GetFrankedInvestmentIncome(G_CURRENCY* client, ctap_datastruct* result) {
    CTaxLog log("GetFrankedInvestmentIncome");
    double entered = 0.0;
    // The record's CTAP; without a record, the CTAP the readers work on (a code of no CTAP finds no entry).
    const std::int32_t ctapCode = result != nullptr ? GetCTAPCodeOfCTAPData(result) : g_ComputeCTAPCode;
    const CTAPNo number = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(ctapCode);
    const std::int32_t code = number >= 1 && number <= 4 ? ctapCode : 0;
    // The franked investment income entered for the CTAP: its adjustment record.
    static_cast<void>(ReadFIIAdjustment(code, &entered, kSource, PageFileUse::ModuleFileOnly));  // 0 without one
    return entered + SumFIIItems(client, result != nullptr ? result->currency_factor : 0.0);
}

void ApportionProfitsToSlices(const ctap_datastruct* result, bool twoSlices, double fii, FinancialYearSlice* s1,
                              FinancialYearSlice* s2) {
    if (!twoSlices) {
        s1->profits = result->pcct;
        s1->fii = fii;
        return;
    }
    const double days = static_cast<double>(result->fy1_days) + static_cast<double>(result->fy2_days);
    const double w1 = days > 0 ? result->fy1_days / days : 1.0;
    const double w2 = days > 0 ? result->fy2_days / days : 0.0;
    s1->profits = result->pcct * w1;
    s1->fii = fii * w1;
    s2->profits = result->pcct * w2;
    s2->fii = fii * w2;
    const double whole = BTSHFunctions::round(result->pcct);
    if (Cmp(whole, BTSHFunctions::round(s1->profits) + BTSHFunctions::round(s2->profits)) != 0) {
        s2->profits -= 1.0;
        if (s2->profits < 0) s2->profits = 0.0;
    }
}

std::uint32_t GetDaysInYearForFY(std::int16_t year) {
    return CBusinessTaxLegislation::IsLeapYear(year) ? CDatesDEvu::NumberOfDaysInLeapYear
                                                     : CDatesDEvu::NumberOfDaysInYear;
}

void SetSliceDays(CCTAP* ctap, const TAX_RATES& f1, const TAX_RATES& f2, FinancialYearSlice* s1,
                  FinancialYearSlice* s2) {
    const ctap_datastruct* r = ctap->GetCTAXResult();
    const long start = ctap->GetStartDate();
    const long end = ctap->GetEndDate();
    const bool leap = end + 1 == year_more(start) && end + 1 - start == 366;
    const std::uint32_t y = leap ? CDatesDEvu::NumberOfDaysInLeapYear : CDatesDEvu::NumberOfDaysInYear;
    for (FinancialYearSlice* s : {s1, s2}) {
        s->days_in_year = y;
        s->limit_year_days = y;
        s->starting_limit_year_days = y;
    }
    const auto fy1 = static_cast<std::int16_t>(r->fy1_year + 1);
    const auto fy2 = static_cast<std::int16_t>(r->fy2_year + 1);
    if (Cmp(f1.upper_limit, f2.upper_limit) != 0) {
        s1->limit_year_days = GetDaysInYearForFY(fy1);
        s2->limit_year_days = GetDaysInYearForFY(fy2);
    }
    if (Cmp(f1.starting_upper_limit, f2.starting_upper_limit) != 0) {
        s1->starting_limit_year_days = GetDaysInYearForFY(fy1);
        s2->starting_limit_year_days = GetDaysInYearForFY(fy2);
    }
    s1->days = r->fy1_days;
    s2->days = r->fy2_days;
}

void ClampAssociatesUsed(ctap_datastruct* result) {
    if (result->associates_used_fy1 < 0) result->associates_used_fy1 = 0;
    if (result->associates_used_fy2 < 0) result->associates_used_fy2 = 0;
}

void CopySliceRates(FinancialYearSlice* s, const TAX_RATES& row) {
    s->rate_a = row.rate_a;
    s->rate = row.main_rate;
    s->small_profits_rate = row.small_profits_rate;
    s->fraction_numerator = row.fraction_numerator;
    s->fraction_denominator = row.fraction_denominator;
    s->starting_rate = row.starting_rate;
    s->starting_numerator = row.starting_numerator;
    s->starting_denominator = row.starting_denominator;
    s->rate_b = row.rate_b;
    s->ring_fence_numerator = row.ring_fence_numerator;
    s->ring_fence_denominator = row.ring_fence_denominator;
    s->rate_c = row.rate_c;
    s->rate_d = row.rate_d;
    s->rate_e = row.rate_e;
    s->rate_f = row.rate_f;
}

bool CalculateMarginalRelief(ctap_datastruct* result) {
    bool any = false;
    for (int k = 0; k < 2; ++k) {
        FinancialYearSlice* s = &result->fy_slices[k];
        if (Cmp(s->profits, 0.0) <= 0) {
            s->rate = s->small_profits_rate;
            continue;
        }
        any = true;
        const double p = s->profits + s->fii;
        const std::int32_t code = GetCTAPCodeOfCTAPData(result);
        const double r = TaxCalculation(&g_CTaxCurrency, code).GetAmount(1);
        const double t = GetCTAPProfitsFigure(code);
        if (Cmp(r, 0.0) > 0 && Cmp(t, 0.0) > 0) {
            // Ring-fence profits beside (or without) other profits: each part by its own limits and fraction,
            // both against the whole augmented profits.
            if (Cmp(p, s->upper_limit) < 0 && Cmp(p, s->lower_limit) <= 0) s->rate = s->small_profits_rate;
            const SliceMarginalReliefParts parts = WorkSliceMarginalRelief(*s, r, t);
            result->marginal_relief += parts.main_relief + parts.ring_fence_relief;
        } else if (Cmp(p, s->upper_limit) < 0) {
            if (Cmp(p, s->lower_limit) <= 0) {
                s->rate = s->small_profits_rate;
            } else {
                result->marginal_relief += AddRelief(s->profits, s->fii, s->upper_limit, s->fraction_numerator,
                                                     s->fraction_denominator);
            }
        }
        if (Cmp(p, s->starting_upper_limit) < 0) {
            if (Cmp(p, s->starting_lower_limit) <= 0) {
                s->rate = s->starting_rate;
            } else {
                result->marginal_relief += AddRelief(s->profits, s->fii, s->starting_upper_limit,
                                                     s->starting_numerator, s->starting_denominator);
                result->marginal_relief_starting = result->marginal_relief;
            }
        }
    }
    if (any) {
        result->fii_fy1 = result->fy_slices[0].fii;
        result->fii_fy2 = result->fy_slices[1].fii;
    }
    return true;
}

bool IsInMarginalBand(const FinancialYearSlice* s) {
    const double p = s->profits + s->fii;
    return Cmp(p, s->upper_limit) <= 0 && Cmp(p, s->lower_limit) >= 0;
}

bool IsInStartingBand(const FinancialYearSlice* s) {
    const double p = s->profits + s->fii;
    return Cmp(p, s->starting_upper_limit) <= 0 && Cmp(p, s->starting_lower_limit) >= 0;
}

bool LimitsAndFractionsAgree(const TAX_RATES& a, const TAX_RATES& b) {
    return Cmp(a.upper_limit, b.upper_limit) == 0 && Cmp(a.lower_limit, b.lower_limit) == 0 &&
           a.fraction_numerator == b.fraction_numerator && a.fraction_denominator == b.fraction_denominator &&
           Cmp(a.starting_upper_limit, b.starting_upper_limit) == 0 &&
           Cmp(a.starting_lower_limit, b.starting_lower_limit) == 0 &&
           a.starting_numerator == b.starting_numerator && a.starting_denominator == b.starting_denominator;
}

void SetAssociatesUsed(ctap_datastruct* result, const TAX_RATES& f1, const TAX_RATES& f2) {
    result->associates_used_fy1 = result->associates_fy1;
    result->associates_used_fy2 = result->associates_fy2;
    if (g_CTAPInOneFinancialYear != 0) {
        result->associates_used_fy2 = result->associates_fy1;
    } else if (LimitsAndFractionsAgree(f1, f2)) {
        // The companies associated with the company in the accounting period (CTA 2010 s.18E) share limits that are
        // the same in both years: a count keyed for either year is the period's.
        const std::int32_t most =
            result->associates_fy1 > result->associates_fy2 ? result->associates_fy1 : result->associates_fy2;
        result->associates_used_fy1 = most;
        result->associates_used_fy2 = most;
    }
    ClampAssociatesUsed(result);
}

void do_fii(G_CURRENCY* client, CCTAP* ctap) {
    CTaxLog log("do_fii");
    ctap_datastruct* r = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (r == nullptr || r->fy_slices == nullptr) return;

    const TAX_RATES& f1 = RowOrZero(ctap->GetTaxRatesFY1());
    const TAX_RATES& f2 = RowOrZero(ctap->GetTaxRatesFY2());
    // The associated companies that share each financial year's limits.
    SetAssociatesUsed(r, f1, f2);
    const CBusinessTaxLegislation legislation = CTaxBusinessObjectBroker::GetBusinessTaxLegislation();
    const std::int32_t start = static_cast<std::int32_t>(r->ctap_start.GetDay());
    const int d1 = legislation.GetNumberOfGroupCompanies(start, r->associates_used_fy1);
    const int d2 = legislation.GetNumberOfGroupCompanies(start, r->associates_used_fy2);

    const std::int32_t code = GetCTAPCodeOfCTAPData(r);
    g_IsFirstCTAP = code == kFirstCTAPCode ? 1 : 0;
    SplitPeriodAtFinancialYear(ctap->GetStartDate(), ctap->GetEndDate());

    bool twoSlices = r->fy2_year != 0;
    if (!twoSlices && g_CTAPInOneFinancialYear == 0 && r->associates_used_fy1 != r->associates_used_fy2)
        twoSlices = true;

    FinancialYearSlice* s1 = &r->fy_slices[0];
    FinancialYearSlice* s2 = &r->fy_slices[1];
    std::memset(s1, 0, sizeof *s1);
    std::memset(s2, 0, sizeof *s2);

    const double fii = GetFrankedInvestmentIncome(client, r);
    ApportionProfitsToSlices(r, twoSlices, fii, s1, s2);
    SetSliceDays(ctap, f1, f2, s1, s2);
    ClampAssociatesUsed(r);

    SetSliceLimits(s1, f1, d1);
    CopySliceRates(s1, f1);
    CopySliceRates(s2, f2);
    if (twoSlices) SetSliceLimits(s2, f2, d2);
    const bool ringFenceLimitsDiffer = Cmp(f1.ring_fence_upper_limit, f2.ring_fence_upper_limit) != 0 ||
                                       Cmp(f1.ring_fence_lower_limit, f2.ring_fence_lower_limit) != 0;
    const auto ringFenceYearDays = [&](const FinancialYearSlice* s, std::uint16_t fyYear) {
        return ringFenceLimitsDiffer ? GetDaysInYearForFY(static_cast<std::int16_t>(fyYear + 1)) : s->days_in_year;
    };
    SetSliceRingFenceLimits(s1, f1, d1, ringFenceYearDays(s1, r->fy1_year));
    if (twoSlices) SetSliceRingFenceLimits(s2, f2, d2, ringFenceYearDays(s2, r->fy2_year));

    // The starting-rate relief is worked out afresh: a figure left from an earlier computation must not reach the
    // ACT limit.
    r->marginal_relief_starting = 0;
    if (CompanyIsCloseInvestmentHolding(GetCTAPNumberOfCTAPCode(code)))
        r->marginal_relief = 0;
    else
        CalculateMarginalRelief(r);

    r->fy1_rate = GetSliceRateByCompanyType(s1, code);
    r->fy2_rate = GetSliceRateByCompanyType(s2, code);
}
