#pragma once
// The operations of the franked-investment-income step (do_fii, CTAPComputation.h): the CTAP's profits chargeable
// and franked investment income divided between its one or two financial-year slices, each slice's days,
// apportioned limits and rates, the marginal relief and the associated companies used for the limits.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

// The franked investment income entered for the CTAP of the result record (of g_ComputeCTAPCode without one; 0
// without its page record) plus the items of account group 304 times the record's currency factor.
double GetFrankedInvestmentIncome(G_CURRENCY* client, ctap_datastruct* result);
// The items of account group 304 of the client's posting master times `factor`; 0 without a posting master.
double SumFIIItems(G_CURRENCY* client, double factor);
// Without two slices slice 1 takes all; with two, each slice its days' share of the profits and of `fii`. When
// the rounded shares do not add up to the rounded profits, slice 2 gives up a pound (not below 0).
void ApportionProfitsToSlices(const ctap_datastruct* result, bool twoSlices, double fii, FinancialYearSlice* s1,
                              FinancialYearSlice* s2);
// Days of the year (366 for a CTAP of exactly one leap year, else 365) used for each slice's limits, the
// limits' year where the two years' limits differ, and each slice's days.
void SetSliceDays(CCTAP* ctap, const TAX_RATES& f1, const TAX_RATES& f2, FinancialYearSlice* s1,
                  FinancialYearSlice* s2);
// 366 when the calendar year `year` is a leap year, else 365.
std::uint32_t GetDaysInYearForFY(std::int16_t year);
// Negative numbers of associated companies used count as none.
void ClampAssociatesUsed(ctap_datastruct* result);
// The rates and fractions of a rate row into a slice.
void CopySliceRates(FinancialYearSlice* s, const TAX_RATES& row);
// Adds each slice's marginal relief to `marginal_relief` and fixes the rate of a slice below a band's lower
// limit; the slices' franked investment income into the record when a slice has profits. Always true.
bool CalculateMarginalRelief(ctap_datastruct* result);
// Profits plus franked investment income within the small-profits (starting-rate) limits, both ends included.
bool IsInMarginalBand(const FinancialYearSlice* s);
bool IsInStartingBand(const FinancialYearSlice* s);
// True when the two rate rows have the same small-profits and starting-rate limits and fractions.
bool LimitsAndFractionsAgree(const TAX_RATES& a, const TAX_RATES& b);
// The associated companies each financial year's limits are shared by, never below none: the first year's number
// for a CTAP within one financial year; the larger of the two numbers for both years of a CTAP whose two years'
// limits and fractions (`f1`, `f2`) agree; otherwise each year's own number.
void SetAssociatesUsed(ctap_datastruct* result, const TAX_RATES& f1, const TAX_RATES& f2);
