/*
 * Works out the corporation tax of a CTAP from the financial-year slices of its result record and
 * the figures of its return record. A slice's profits are split into a main, a ring fence and a
 * Northern Ireland part, each taxed at its own rate; SliceTaxes adds them up per year, or takes
 * the non-corporate distribution figures instead, and the two chargeable functions build on it.
 * They take off the marginal relief already stored in the result record, so that must be set
 * before they are called. The band functions decide separately whether relief is due and how much
 * each part gets. The rest are totals over postings and return figures. Many functions reach the
 * records through g_CTaxCurrency and the global CTAP codes, so the client's period must be loaded
 * and those codes set.
 */
#include "computation/CorporationTaxComputation.h"

#include <cstring>

#include "records/client/PostingMasterCTAX.h"
#include "busobjects/MarginalReliefComputation.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustax/bustaxerror.h"
#include "bustax/ctaxlog.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/LossFunctions.h"
#include "computation/TaxChargeableCalculation.h"
#include "records/pages/return/TaxCalculation.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/daynumber.h"
#include "records/pages/schedules/ScheduleDV.h"

namespace {

constexpr const char* kSource = "CorporationTaxComputation";

bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

std::int32_t CodeOf(int ctapNo) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
}

// The result record of CTAP number `ctapNo` along the client's chain; null when there is none.
ctap_datastruct* ResultOf(const G_CURRENCY* client, int ctapNo) {
    // The number is a position in the chain, so the chain must be in CTAP order: number 3 follows
    // `next` twice from the head. A number below 1 or beyond the end gives null.
    if (client == nullptr || ctapNo < 1) return nullptr;
    ctap_datastruct* r = client->ctap_data;
    for (int i = 1; r != nullptr && i < ctapNo; ++i) r = r->next;
    return r;
}

// True means the slice is missing and has been reported, so the caller must return at once. `line`
// is the caller's own line, which makes the report point at the function that was given the null.
bool ReportNullSlice(const FinancialYearSlice* slice, int line) {
    if (slice != nullptr) return false;
    _BusTaxError(0, 373, 0, kSource, line);
    return true;
}

}  // namespace

bool CompanyIsCloseInvestmentHolding(int ctapNo) {
    const CT600Struct* r = GetCT600StructForCTAP(CodeOf(ctapNo));
    return r != nullptr && r->company_information.company_type == kCompanyTypeCloseInvestmentHolding;
}

// Without a return record the total is 0. The callers that split a slice then treat the whole
// slice as the main part, since neither of the other parts can be given a share of 0.
double GetCTAPProfitsFigure(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr ? r->deductions_and_reliefs.profits : 0.0;
}

double GetSliceRateByCompanyType(const FinancialYearSlice* slice, std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || slice == nullptr) return 0.0;
    return r->company_information.company_kind == 1 ? slice->rate_a : slice->rate;
}

// The main part is what is left of the slice once its share of the separately taxed profits is
// taken off. With total profits of 100,000, of which 25,000 are separate, `f` is 0.75; a slice of
// 60,000 gives 60,000 - 0.25 x 60,000 = 45,000, and at a rate of 25 the tax is 11,250. Without
// separate profits, or without a total, `f` is 1 and the slice is taxed whole.
SliceComponentTax MainSliceComponent(const FinancialYearSlice* slice, std::int32_t code) {
    if (ReportNullSlice(slice, __LINE__)) return {};
    const double separate = TaxCalculation(&g_CTaxCurrency, code).GetAmount(3);
    const double total = GetCTAPProfitsFigure(code);
    const double f = Above0(total) && Above0(separate) ? (total - separate) / total : 1.0;
    SliceComponentTax part;
    part.profits = BTSHFunctions::round(BTSHFunctions::round(slice->profits) - (1.0 - f) * slice->profits);
    part.rate = GetSliceRateByCompanyType(slice, code);
    part.tax = BTSHFunctions::round2(part.rate * part.profits / 100.0);
    return part;
}

double RingFenceRateOfSlice(const FinancialYearSlice* slice, double ringFence, std::int32_t code) {
    // The rate is selected by the slice's profits with its franked investment income, but
    // `ringFence` is the figure of the whole CTAP, not the slice's share. A null slice gives 0
    // without a report, unlike in the component functions.
    if (slice == nullptr) return 0.0;
    return ProfitLimitRateSelector().SelectRate(slice->profits + slice->fii, slice->ring_fence_lower_limit, ringFence,
                                                slice->rate_b, slice->rate_d, code);
}

SliceComponentTax RingFenceSliceComponent(const FinancialYearSlice* slice, std::int32_t code) {
    if (ReportNullSlice(slice, __LINE__)) return {};
    const double ringFence = TaxCalculation(&g_CTaxCurrency, code).GetAmount(1);
    const double rate = RingFenceRateOfSlice(slice, ringFence, code);
    return ShareComponent(slice, ringFence, GetCTAPProfitsFigure(code), rate);
}

// Takes its share in the same way as the ring fence part but always at `rate_f`. A slice whose
// `rate_f` is 0 has no such part, as ShareComponent returns nothing for a rate that is not above
// 0.
SliceComponentTax NorthernIrelandSliceComponent(const FinancialYearSlice* slice, std::int32_t code) {
    if (ReportNullSlice(slice, __LINE__)) return {};
    const double ni = TaxCalculation(&g_CTaxCurrency, code).GetAmount(2);
    return ShareComponent(slice, ni, GetCTAPProfitsFigure(code), slice->rate_f);
}

double CalculateCorporationTax(const FinancialYearSlice* slice, std::int32_t code) {
    CTaxLog log("CalculateCorporationTax");
    return MainSliceComponent(slice, code).tax;
}

double CalculateCorporationTaxAtProfitLimitRate(const FinancialYearSlice* slice, std::int32_t code) {
    return RingFenceSliceComponent(slice, code).tax;
}

double CalculateCorporationTaxOnSecondComponent(const FinancialYearSlice* slice, std::int32_t code) {
    return NorthernIrelandSliceComponent(slice, code).tax;
}

// The three parts are worked out independently and added. With total profits of 100,000, a ring
// fence of 20,000 and Northern Ireland profits of 5,000, a slice of 60,000 is taxed as 12,000,
// 3,000 and, where the separate figure is 25,000, a main part of 45,000. A null slice is reported
// by each of the three calls.
double GetSliceTax(const FinancialYearSlice* slice, std::int32_t code) {
    return CalculateCorporationTax(slice, code) + CalculateCorporationTaxAtProfitLimitRate(slice, code) +
           CalculateCorporationTaxOnSecondComponent(slice, code);
}

// `component` and `total` are figures of the whole CTAP; the slice takes the component in
// proportion to its own profits. A component of 20,000 in a total of 100,000 gives a slice of
// 60,000 a part of 12,000. The test of `total` also guards the division.
SliceComponentTax ShareComponent(const FinancialYearSlice* slice, double component, double total, double rate) {
    if (slice == nullptr || !Above0(component) || !Above0(slice->profits) || !Above0(rate) || !Above0(total))
        return {};
    SliceComponentTax part;
    part.profits = BTSHFunctions::round(slice->profits * (component / total));
    part.rate = rate;
    part.tax = CalculateTaxAtRate(part.profits, rate);
    return part;
}

double TaxOnComponent(const FinancialYearSlice* slice, double component, double total, double rate) {
    return ShareComponent(slice, component, total, rate).tax;
}

// Makes none of the checks of ShareComponent: the caller must pass a `total` other than 0.
double TaxOnShareOfProfits(double component, double total, double profit, double rate) {
    return CalculateTaxAtRate(BTSHFunctions::round(profit * (component / total)), rate);
}

namespace {

// The tax of each financial-year slice of the CTAP as the chargeable figure takes it, and whether the tax under the
// non-corporate distribution rules is higher (with that tax). False when the CTAP has no result record or slices.
bool SliceTaxes(G_CURRENCY* client, int ctapNo, double yearTax[2], bool* ncdHigher, double* ncdTax) {
    // The outputs are set before any early return, so a caller that gets false still reads zeros.
    yearTax[0] = yearTax[1] = 0.0;
    *ncdHigher = false;
    *ncdTax = 0.0;
    const ctap_datastruct* result = ResultOf(client, ctapNo);
    if (result == nullptr || result->fy_slices == nullptr) return false;
    const std::int32_t code = CodeOf(ctapNo);
    const CT600Struct* returnRecord = GetCT600StructForCTAP(code);
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(client);
    const CNCDCTAPData* ncdData = period != nullptr ? period->GetCTAPData(ctapNo) : nullptr;
    const bool ncd = returnRecord != nullptr && returnRecord->non_corporate_distributions.ncd_applies == 1;

    for (int k = 0; k < 2; ++k) {
        const FinancialYearSlice* slice = &result->fy_slices[k];
        // The slices are filled from the front: one without days ends the loop, and a CTAP within
        // a single financial year keeps 0 as its second year's tax.
        if (slice->days == 0) break;
        const CNCDFinancialYearData* year =
            ncdData != nullptr ? ncdData->GetPeriodsData().Item(static_cast<std::size_t>(k)) : nullptr;
        // Decided year by year: where the rules apply but there is no data for this year, its
        // slice is taxed in the ordinary way.
        if (ncd && year != nullptr) {
            // The distributed part at the NCD rate; the rest at the underlying rate while the rules applied (to
            // financial year 2005), the year's own tax after. Each part to the penny, as the return's rows state
            // it, so that the years' tax adds up to the charge the return prints beneath them.
            yearTax[k] = kqround(year->GetTaxAtNCDRate(), 2, 2) +
                         kqround(year->GetFinancialYear() <= 2005 ? year->GetTaxAtUnderlyingRate() : year->GetTax(),
                                 2, 2);
        } else {
            yearTax[k] = GetSliceTax(slice, code);
        }
    }
    double tax = 0.0;
    *ncdHigher = IsNCDTaxHigher(ncdData, &tax, ncdTax);
    // The figure IsNCDTaxHigher gave is replaced by the sum of the years' tax, each part already
    // rounded above, so the charge agrees with the rows it is made of.
    if (*ncdHigher) *ncdTax = yearTax[0] + yearTax[1];
    return true;
}

}  // namespace

double GetCorporationTaxChargeable(G_CURRENCY* client, int ctapNo) {
    CTaxLog log("GetCorporationTaxChargeable");
    double yearTax[2];
    bool ncdHigher = false;
    double ncdTax = 0.0;
    if (!SliceTaxes(client, ctapNo, yearTax, &ncdHigher, &ncdTax)) return 0.0;
    // Tax under the distribution rules is charged without marginal relief. Otherwise the relief
    // comes off the two years together, not year by year; the result record is known to exist here
    // because SliceTaxes returned true. The figure is not rounded, unlike `chargeable` in
    // GetCorporationTaxChargeableLines.
    if (ncdHigher) return ncdTax;
    return yearTax[0] + yearTax[1] - ResultOf(client, ctapNo)->marginal_relief;
}

CorporationTaxChargeableLines GetCorporationTaxChargeableLines(G_CURRENCY* client, int ctapNo) {
    CorporationTaxChargeableLines lines;
    double yearTax[2];
    double ncdTax = 0.0;
    if (!SliceTaxes(client, ctapNo, yearTax, &lines.ncd_tax_higher, &ncdTax)) return lines;
    lines.year_tax[0] = BTSHFunctions::round2(yearTax[0]);
    lines.year_tax[1] = BTSHFunctions::round2(yearTax[1]);
    lines.corporation_tax = BTSHFunctions::round2(lines.year_tax[0] + lines.year_tax[1]);
    // Filled in even when the distribution tax is higher, although `chargeable` then leaves it
    // out. A caller must not expect `corporation_tax` less this line to equal the charge in that
    // case.
    lines.marginal_relief = BTSHFunctions::round2(ResultOf(client, ctapNo)->marginal_relief);
    // The relief is taken off as the return states it, to the penny: rounding the difference instead would lose or
    // gain a penny whenever the relief ends in a half penny.
    lines.chargeable = lines.ncd_tax_higher ? BTSHFunctions::round2(ncdTax)
                                            : BTSHFunctions::round2(lines.corporation_tax - lines.marginal_relief);
    return lines;
}

double MarginalReliefToThePenny(double profits, double fii, double upperLimit, long numerator, long denominator) {
    return BTSHFunctions::round2(CMarginalReliefComputation(profits, fii, upperLimit, numerator, denominator).Calculate());
}

SliceMarginalReliefParts WorkSliceMarginalRelief(const FinancialYearSlice& slice, double ringFence, double total) {
    SliceMarginalReliefParts parts;
    if (!Above0(slice.profits) || !Above0(total)) return parts;
    // Capped at the total, so that the ring fence part never exceeds the slice: a ring fence of
    // 120,000 against a total of 100,000 makes the whole slice ring fence profits and leaves the
    // other profits at 0.
    const double rf = Above0(ringFence) ? (ringFence < total ? ringFence : total) : 0.0;
    const double p = slice.profits + slice.fii;
    // Each part's own augmented profits: the ring fence profits (AR, franked investment income being no ring fence
    // profits) and the other profits with the franked investment income (AZ); each part's upper limit is the limit's
    // share by its augmented profits (UR = U x AR / A, UZ = U x AZ / A, CTA 2010 s.279D, s.279DA). The relief of each,
    // (U x part / A - part) x N / part, is the part's share of (U - A) x N / A alike.
    const double ringFenceProfits = slice.profits * rf / total;
    const double otherProfits = slice.profits - ringFenceProfits;
    const auto band = [&](double profits, double fii, double lower, double upper, long numerator, long denominator) {
        SliceMarginalReliefBand b;
        // The band is tested on the augmented profits of the whole slice against the undivided
        // limits; only the relief uses the part's share. The lower limit itself is outside the
        // band and the upper limit inside it. A part without profits gets an empty band.
        b.applies = Above0(profits) && kqdoubcmp(p, lower) > 0 && kqdoubcmp(p, upper) <= 0;
        if (!b.applies) return b;
        b.profits = profits;
        b.fii = fii;
        b.augmented = profits + fii;
        b.upper = upper * b.augmented / p;
        b.numerator = numerator;
        b.denominator = denominator;
        b.relief = MarginalReliefToThePenny(b.profits, b.fii, b.upper, numerator, denominator);
        return b;
    };
    parts.main = band(otherProfits, slice.fii, slice.lower_limit, slice.upper_limit, slice.fraction_numerator,
                      slice.fraction_denominator);
    // Where the other profits have limits apart from the ring fence profits' (from financial year 2023), augmented
    // profits above the ring fence lower limit and within its upper limit give the other profits marginal relief at
    // their own fraction on the remaining amount by the ring fence upper limit (CTA 2010 s.279C(2)(b), s.279DA):
    // (UZ - AZ) x NZ / AZ with UZ the ring fence upper limit's share.
    const bool ownLimits = kqdoubcmp(slice.upper_limit, slice.ring_fence_upper_limit) != 0 ||
                           kqdoubcmp(slice.lower_limit, slice.ring_fence_lower_limit) != 0;
    // Tried only after the ordinary band failed, so that relief is not given twice. With ordinary
    // limits of 50,000 and 250,000, ring fence limits of 300,000 and 1,500,000 and `p` at 400,000,
    // the first band fails and this one applies; other profits of 300,000 without franked
    // investment income then have an upper limit of 1,500,000 x 300,000 / 400,000 = 1,125,000.
    if (!parts.main.applies && ownLimits && Above0(rf) && slice.fraction_numerator > 0) {
        parts.main = band(otherProfits, slice.fii, slice.ring_fence_lower_limit, slice.ring_fence_upper_limit,
                          slice.fraction_numerator, slice.fraction_denominator);
        parts.main.by_ring_fence_limits = parts.main.applies;
    }
    parts.ring_fence = band(ringFenceProfits, 0.0, slice.ring_fence_lower_limit, slice.ring_fence_upper_limit,
                            slice.ring_fence_numerator, slice.ring_fence_denominator);
    parts.main_relief = parts.main.relief;
    parts.ring_fence_relief = parts.ring_fence.relief;
    return parts;
}

int GetNumberOfPeriods(const CNCDAccountPeriod* period) {
    CTaxLog log("GetNumberOfPeriods");
    // The CTAP is taken from the global g_CurrentCTAPCode, not from the argument, so the code must
    // be set to the wanted CTAP first. No data and an empty list are both reported and counted as
    // 0.
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_CurrentCTAPCode));
    const CNCDCTAPData* data = period != nullptr ? period->GetCTAPData(ctapNo) : nullptr;
    if (data == nullptr || data->GetPeriodsData().Size() == 0) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0;
    }
    return static_cast<int>(data->GetPeriodsData().Size());
}

// Missing records do not stop the test: without a return record the company type is 0 and the
// distribution rules are off, and without `ncdData` both rates are 0. The ring fence route is
// taken only when there are both ring fence profits and a total to divide them by.
bool DoesCTAPMarginalReliefApply(int ctapNo, const FinancialYearSlice* slice, const CNCDCTAPData* ncdData) {
    if (ReportNullSlice(slice, __LINE__)) return false;
    const CT600Struct* returnRecord = GetCT600StructForCTAP(CodeOf(ctapNo));
    const long companyType = returnRecord != nullptr ? returnRecord->company_information.company_type : 0;
    const bool ncd = returnRecord != nullptr && returnRecord->non_corporate_distributions.ncd_applies == 1;
    const double underlying = ncdData != nullptr ? ncdData->GetUnderlyingRate() : 0.0;
    const double ncdRate = ncdData != nullptr ? ncdData->GetNCDRate() : 0.0;
    const double p = slice->profits + slice->fii;
    const std::int32_t code = CodeOf(ctapNo);
    const double ringFence = TaxCalculation(&g_CTaxCurrency, code).GetAmount(1);
    const double total = GetCTAPProfitsFigure(code);
    if (Above0(ringFence) && Above0(total)) {
        // Each part of the profits by its own limits; the starting rate's band as for any company.
        if (DoesMarginalReliefApply(companyType, ncd, underlying, ncdRate, p, 0.0, 0.0, slice->starting_lower_limit,
                                    slice->starting_upper_limit))
            return true;
        const SliceMarginalReliefParts parts = WorkSliceMarginalRelief(*slice, ringFence, total);
        // In a band: the company type and the NCD rules alone decide (the band 0 to p always holds p).
        return (parts.main.applies || parts.ring_fence.applies) &&
               DoesMarginalReliefApply(companyType, ncd, underlying, ncdRate, p, 0.0, p, 0.0, 0.0);
    }
    return DoesMarginalReliefApply(companyType, ncd, underlying, ncdRate, p, slice->lower_limit, slice->upper_limit,
                                   slice->starting_lower_limit, slice->starting_upper_limit);
}

// Uses `rate_a` whatever the kind of company, unlike GetSliceRateByCompanyType. A net amount of 80
// at a rate of 20 gives 80 x 100 / 80 = 100. The index must be 0 or 1, as a result record has two
// slices.
double GrossUpAtSliceRate(const ctap_datastruct* result, int sliceIndex, double net) {
    if (result == nullptr || result->fy_slices == nullptr || sliceIndex < 0 || sliceIndex > 1) return 0.0;
    const double rate = result->fy_slices[sliceIndex].rate_a;
    // A rate of 100 or more leaves nothing to gross up from.
    if (kqdoubcmp(rate, 100.0) >= 0) return 0.0;
    return BTSHFunctions::round(net * 100.0 / (100.0 - rate));
}

// Tests the three figures one by one rather than their sum, so amounts of opposite sign do not
// cancel out and a negative one counts.
int HasFrankedPaymentFigures(const ctap_datastruct* result) {
    if (result == nullptr) return 0;
    const bool none = kqdoubcmp(result->act_bf, 0.0) == 0 && kqdoubcmp(result->act_brought_back, 0.0) == 0 &&
                      kqdoubcmp(result->act_paid, 0.0) == 0;
    return none ? 0 : 1;
}

int IsFinancialYearSliceReported(const ctap_datastruct* result, const FinancialYearSlice* slice,
                                 const CT600Struct* returnRecord) {
    if (slice == nullptr || returnRecord == nullptr || result == nullptr) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0;
    }
    const bool ncd = returnRecord->non_corporate_distributions.ncd_applies == 1;
    // A slice without profits is still reported under the distribution rules as long as it has
    // days, since tax can arise there on what was distributed.
    if (!Above0(slice->profits) && (!ncd || slice->days == 0)) return 0;
    // In a CTAP within one financial year the slice is reported only when there is marginal relief
    // to show; where the CTAP spans two years, each slice that passed the test above is reported.
    if (result->fy2_days == 0) return Above0(result->marginal_relief) ? 1 : 0;
    return 1;
}

int CheckSchDVHeadingPrint() {
    // The global code is normalised in place, so later readers of g_ComputeCTAPCode see the
    // normalised value too.
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    return CheckSchDVHeadingPrint(g_ComputeCTAPCode);
}

int CheckSchDVHeadingPrint(std::int32_t ctapCode) {
    CTaxLog log("CheckSchDVHeadingPrint");
    const std::int32_t code = NormaliseCTAPCode(ctapCode);
    // The four lists are read for this CTAP before the record is fetched and its rows are looked
    // at; walking them first could miss rows not read yet.
    ReadScheduleDVTrade(code, 0);
    ReadScheduleDVDividend(code);
    ReadScheduleDVInterestAndPatents(code);
    ReadScheduleDVOverseasProperty(code, 0);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0;
    // Rows alone are not enough for a heading: one must hold an amount other than 0. A loss
    // brought forward with no profit or loss beside it is sufficient, and losses count like
    // profits.
    const auto nonZero = [](double v) { return kqdoubcmp(v, 0.0) != 0; };
    const CT600ScheduleDV& lists = r->schedule_d_case_5;
    for (const ScheduleDVTradeRow* row = lists.trade; row != nullptr; row = row->next)
        if (nonZero(row->profit_or_loss) || nonZero(row->loss_brought_forward)) return 1;
    for (const ScheduleDVDividendRow* row = lists.dividends; row != nullptr; row = row->next)
        if (nonZero(row->net_dividend) || nonZero(row->withholding_tax) || nonZero(row->underlying_tax) ||
            nonZero(row->net_dividend + row->withholding_tax + row->underlying_tax))
            return 1;
    for (const ScheduleDVInterestRow* row = lists.interest_and_patents; row != nullptr; row = row->next)
        if (nonZero(row->amount_received)) return 1;
    for (const ScheduleDVTradeRow* row = lists.overseas_property; row != nullptr; row = row->next)
        if (nonZero(row->profit_or_loss) || nonZero(row->loss_brought_forward)) return 1;
    return 0;
}

double GetTotalLossesAndDeductions(const CT600Struct* returnRecord, const ctap_datastruct* result) {
    if (returnRecord == nullptr || result == nullptr) return 0.0;
    const CT600DeductionsAndReliefs& d = returnRecord->deductions_and_reliefs;
    double total = d.UnquotedSharesLosses + returnRecord->relief_for_losses_on_shares.amount + d.ManagementExpenses +
                   d.InterestDistributions + d.ScheduleALosses + d.CapitalAllowances + d.NonTradeDeficits.GetVal() +
                   d.NonTradingLosses + d.NonTradeCapitalAllowances;
    // `TradingLosses` includes the losses claimed, which are taken out here and put back below.
    // Trading losses of 10,000 with 4,000 claimed give 6,000 + 4,000 = 10,000; with no trading
    // losses the 4,000 claimed still count.
    if (Above0(d.TradingLosses)) total += d.TradingLosses - result->losses_claimed_a;
    if (Above0(result->losses_claimed_a)) total += result->losses_claimed_a;
    return total;
}

double GetNetProfit() { return g_net_profit; }

double GetTaxDividend() {
    CTaxLog log("GetTaxDividend");
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (master == nullptr) return 0.0;
    double sum = 0.0;
    for (const POSTING& p : master->GetAccountGroup300()) sum += p.amount;
    return sum;
}

double GetLossOnDisposals(double factor) {
    CTaxLog log("GetLossOnDisposals");
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (master == nullptr) return 0.0;
    double sum = 0.0;
    for (const POSTING& p : master->GetAccountGroup301())
        if (p.amount < 0) sum += -p.amount * factor;
    return sum;
}

double GetProfitOnDisposals(double factor) {
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (master == nullptr) return 0.0;
    double sum = 0.0;
    for (const POSTING& p : master->GetAccountGroup301())
        if (p.amount > 0) sum += p.amount * factor;
    return sum;
}

double LesserOfAmounts(double a, double b) { return a < b ? a : b; }

// The two deductions are treated differently: `b` counts only when above 0, while `c` counts with
// either sign. For 100, -20 and -5 the result is 105: the -20 is ignored and the -5 is added back.
double NetOfOptionalDeduction(double a, double b, double c) {
    double v = Above0(b) ? a - b : a;
    if (kqdoubcmp(c, 0.0) != 0) v -= c;
    return v;
}

double DifferenceOfAmounts(double a, double b) { return a - b; }

double GetPostingType11FirstTotal(const G_CURRENCY* client, double factor) {
    if (client == nullptr || client->posting_master == nullptr) return 0.0;
    double sum = 0.0;
    // Each director's amount is rounded before it is added, so the total is the sum of the rounded
    // amounts and can differ from the rounded sum. The second total works alike on another entry
    // of `directors`.
    for (const POSTING& director : client->posting_master->GetPostingsForType(11))
        sum += BTSHFunctions::round(director.directors[4] * factor);
    return sum;
}

double GetPostingType11SecondTotal(const G_CURRENCY* client, double factor) {
    if (client == nullptr || client->posting_master == nullptr) return 0.0;
    double sum = 0.0;
    for (const POSTING& director : client->posting_master->GetPostingsForType(11))
        sum += BTSHFunctions::round(director.directors[1] * factor);
    return sum;
}

double GetTaxCreditsAndDeductionsTotal() {
    // The CTAP is the one in g_ComputeCTAPCode, which must be set before the call.
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return 0.0;
    const CT600Reconciliation& c = r->reconciliation;
    double total = c.CISDeductions + c.ResearchDevTaxCredit + c.TotalSchedules;
    // The return of periods from 1 April 2015 sets the life-assurance company's credit against the tax as well.
    if (r->company_information.ctap_start.GetDay() >= taxdata::DayNumber(2015, 4, 1))
        total += c.LifeAssuranceCompanyTaxCredit;
    return total + c.CapitalAllowancesTaxCredit;
}

namespace {

// The bank levy of the CFC page's figures.
double CFCBankLevy(const CT600Struct& r) { return r.controlled_foreign_companies.bank_levy; }

bool Is0(double v) { return kqdoubcmp(v, 0.0) == 0; }

}  // namespace

// The figures are tested one by one, so 100 and -100 do not cancel out. A missing record also
// answers 0, the same as when there are figures, so 1 is returned only when both records were
// there and every figure was 0.
int HasNoTaxCalculationFigures(const ctap_datastruct* result, const CT600Struct* returnRecord) {
    if (returnRecord == nullptr || result == nullptr) return 0;
    const CT600Reconciliation& c = returnRecord->reconciliation;
    const CT600Deductions& d = returnRecord->deductions;
    const double figures[] = {IncomeTaxDeductedOf(*result),
                              result->reconciliation_figure,
                              c.CISDeductions,
                              c.ResearchDevTaxCredit,
                              c.TotalSchedules,
                              returnRecord->investment_relief.total,
                              returnRecord->tonnage_tax.training_allowance,
                              d.DTRBroughtBack,
                              returnRecord->schedule_c_part_3.EUFTClaimed,
                              d.TaxPayableOnLoansToParticipators,
                              d.CFCTaxPayable,
                              d.LegacyDeduction,
                              returnRecord->ring_fence_trades.TaxAt10Percent};
    for (double v : figures)
        if (!Is0(v)) return 0;
    return 1;
}

// Takes the investment relief as the record holds it, without reading that page first as
// GetOtherTaxPayableTotal does.
double GetTaxReliefsTotal(int ctapNo) {
    const CT600Struct* r = GetCT600StructForCTAP(CodeOf(ctapNo));
    if (r == nullptr) return 0.0;
    return r->investment_relief.total + r->tonnage_tax.training_allowance + r->deductions.DTRExcludingTrainingAllowance +
           r->deductions.DTRBroughtBack + r->schedule_c_part_3.EUFTClaimed;
}

double GetOtherTaxPayableTotal(int ctapNo) {
    const std::int32_t code = CodeOf(ctapNo);
    ReadInvestmentRelief(code, false);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0.0;
    const CT600Deductions& d = r->deductions;
    const double cfcLevy = CFCBankLevy(*r);
    // The bank levy is held in two places and counted once, at the larger figure: 500 on one and
    // 300 on the other add 500 to the total, not 800.
    const double levy = cfcLevy > d.BankLevyPayable ? cfcLevy : d.BankLevyPayable;
    return levy + d.TaxPayableOnLoansToParticipators + d.CFCTaxPayable + r->ring_fence_trades.TaxAt10Percent +
           d.BankSurchargePayable;
}
