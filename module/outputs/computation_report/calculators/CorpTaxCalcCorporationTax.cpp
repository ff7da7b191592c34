/*
 * Turns a CTAP's result and return records into the figures and captions of its corporation tax
 * lines. Calculate passes the financial year slices through the rate lines and the marginal
 * relief, lets the non-corporate distribution charge replace their sum where those rules give
 * more, and hands the outcome to CalculateNetLiability, which takes it down to the amount payable.
 * Results stay in the object's public fields, the yearly ones held in pairs under index 0 or 1. A
 * missing result record stops the charge with error 373. The payment class is worked out last,
 * from the result and client records.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/TaxChargeableCalculation.h"
#include "ncd/NCDFinancialYearData.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxCalculation.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"

namespace {

constexpr const char* kSource = "CorpTaxCalcCorporationTax";
// The quarterly-instalments threshold of a large company among the legislation values.
constexpr int kInstalmentThresholdValue = 13;
// CTAPs starting on or after this day show the job-retention scheme overpayments now due.
constexpr std::int32_t kJobRetentionOverpaymentStart = taxdata::DayNumber(2015, 4, 1);

// A negative figure answers false here just as 0 does, while NonZero lets it through. The choice
// between the two decides whether a negative amount in the records reaches a line.
bool Above(double v) { return kqdoubcmp(v, 0.0) > 0; }
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
// The figure negated when it is above 0, else 0: deductions, reliefs and credits are held negated.
double Negated(double v) { return Above(v) ? -v : 0.0; }

// The credits set against the tax that have a line of their own, in the lines' order, then the corporation tax
// already paid.
std::array<double, 19> CreditLineFigures(const CT600Reconciliation& c, const ctap_datastruct& result) {
    // The position of each figure matters: CalculateNetLiability pairs this array with its array
    // of line fields by index. A credit added here needs its field at the same place there; the
    // size check in that method catches a missing entry but not two swapped ones.
    return {c.ResearchDevTaxCredit,
            c.VaccineTaxCredit,
            c.Film.TaxCredit,
            c.Drama.TaxCredit,
            c.Documentary.TaxCredit,
            c.Animation.TaxCredit,
            c.ChildrensProgramming.TaxCredit,
            c.VideoGames.TaxCredit,
            c.TheatreTouring.TaxCredit,
            c.TheatreMainRate.TaxCredit,
            c.Orchestra.TaxCredit,
            c.TouringMuseum.TaxCredit,
            c.PermanentMuseum.TaxCredit,
            c.AboveTheLineTaxCredit,
            c.TotalSchedules,
            c.LifeAssuranceCompanyTaxCredit,
            c.CapitalAllowancesTaxCredit,
            c.CISDeductions,
            result.reconciliation_figure};
}

std::string Pick(const std::string (&texts)[2], int index) {
    // The index is tested before the array is read, so a caller may ask for a year that does not
    // exist and gets an empty text.
    return index == 0 || index == 1 ? texts[index] : std::string();
}

std::string Money(double amount) { return left_align(convert_pounds_pence(amount, 15)); }

std::string FractionText(long numerator, long denominator) {
    // Gives the tail of a relief caption, for example " x 3/200" for 3 and 200. The leading blank
    // lets it follow the money figures directly.
    char text[48];
    std::snprintf(text, sizeof text, " x %ld/%ld", numerator, denominator);
    return text;
}

// The restitution tax now payable the return's restitution page holds (its total less the tax already withheld),
// which the self-assessment of tax payable (box 528) adds.
double RestitutionTaxOf(const CT600Struct& r) { return RestitutionTaxBlockOf(r).k35; }

// The larger of the keyed bank levy and the CFC page's bank levy (a plain comparison).
double BankLevyOf(const CT600Struct& r) {
    const double cfc = r.controlled_foreign_companies.bank_levy;
    // The two are alternatives, not added: 100 keyed and 80 on the CFC page give 100. On equal
    // figures the keyed one is answered, which is the same amount.
    return cfc > r.deductions.BankLevyPayable ? cfc : r.deductions.BankLevyPayable;
}

// Null data counts as 0 periods, so the tests for more than one period need no null check of their
// own.
int PeriodCount(const CNCDCTAPData* data) { return data != nullptr ? static_cast<int>(data->GetPeriodsData().Size()) : 0; }

}  // namespace

CorpTaxCalcCorporationTax::CorpTaxCalcCorporationTax(G_CURRENCY* client, CCTAP* ctapObject, CT600Struct* returnRecord)
    : return_record(returnRecord), ctap(ctapObject), client_record(client) {}

std::string CorpTaxCalcCorporationTax::GetFinancialYearText(int index) const { return Pick(financial_year_text, index); }
std::string CorpTaxCalcCorporationTax::GetApportionedDaysText(int index) const {
    return Pick(apportioned_days_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText1(int index) const { return Pick(marginal_relief_caption, index); }
std::string CorpTaxCalcCorporationTax::GetRateLineText2(int index) const {
    return Pick(marginal_relief_limit_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText3(int index) const {
    return Pick(marginal_relief_fraction_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText4(int index) const { return Pick(non_ring_fence_caption, index); }
std::string CorpTaxCalcCorporationTax::GetRateLineText5(int index) const {
    return Pick(non_ring_fence_limit_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText6(int index) const {
    return Pick(non_ring_fence_fraction_text, index);
}

const ctap_datastruct* CorpTaxCalcCorporationTax::Result() const {
    // A non-null answer also proves that ctap is set. Methods that have checked the result
    // therefore call ctap directly.
    return ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
}

std::int32_t CorpTaxCalcCorporationTax::CTAPCode() const {
    // The records and page readers are addressed by this code, not by the CTAP number that the NCD
    // data and the relief totals take. The two must not be exchanged in calls.
    return ctap != nullptr ? static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()))
                           : 0;
}

void CorpTaxCalcCorporationTax::Calculate() {
    // Meant for one run per object: financial_year_taxes is appended to and other_tax_total is
    // added to without being reset, so a second run would count them twice.
    CalculateTaxChargeable();
    CalculateInstalmentPayments();
}

// ---- The charge by financial year ----

void CorpTaxCalcCorporationTax::CalculateTaxChargeable() {
    const ctap_datastruct* result = Result();
    if (result == nullptr || result->fy_slices == nullptr || return_record == nullptr) {
        // Nothing to recombine: no line of the CTAP is set.
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return;
    }
    // The return's tax-calculation lines are worked out from the result record afresh: they are not stored, and the
    // report may run without the tax page having been opened.
    (void)::CalculateTaxChargeable(CTAPCode());  // answers 1 whatever it finds
    // The slices are read as a pair: entry 0 is the financial year fy1_year and entry 1 the year
    // after it.
    const FinancialYearSlice* slices = result->fy_slices;
    // This flag must be set before any year is calculated. It decides here whether the two slices
    // are merged, and later whether year captions are written and which source the rate lines
    // take.
    second_year_reported = IsFinancialYearSliceReported(result, &slices[1], return_record) != 0 ? 1 : 0;

    // A missing account period does not stop the run here. The NCD comparison then answers false,
    // and CalculateFinancialYearTax reports the error and gives 0 for the year, so the lines after
    // the charge are still worked out.
    CNCDAccountPeriod* ncdPeriod = CNCDBroker::Instance().GetAccountPeriod(client_record);
    const CNCDCTAPData* ncdData =
        ncdPeriod != nullptr ? ncdPeriod->GetCTAPData(static_cast<int>(ctap->GetCTAPNo())) : nullptr;
    double s13ab = 0.0, s13aa = 0.0;
    ncd_override = CompareNCDCharges(ncdData, s13ab, s13aa) ? 1 : 0;

    // Stays 0 for a CTAP without profits. The net liability is still calculated from it, because
    // credits, income tax or other tax can exist without any profits.
    double charge = 0.0;
    if (Above(result->pcct)) {
        has_profits = 1;
        // Works on a copy so that merging the years leaves the result record as it was. Fields not
        // summed below, such as the relief fraction, keep the first year's value.
        FinancialYearSlice copy = slices[0];
        if (second_year_reported == 0) {
            // The whole CTAP is taken as one financial year.
            copy.profits += slices[1].profits;
            copy.second_profits += slices[1].second_profits;
            copy.fii += slices[1].fii;
            // The limits are summed along with the profits so that they stay in proportion.
            // Profits of 60 and 40 with upper limits of 900 and 600 become 100 against 1500; 100
            // against 900 would misjudge the band.
            copy.upper_limit += slices[1].upper_limit;
            copy.lower_limit += slices[1].lower_limit;
            copy.ring_fence_upper_limit += slices[1].ring_fence_upper_limit;
            copy.ring_fence_lower_limit += slices[1].ring_fence_lower_limit;
        }
        // The last two arguments name the same year in two ways: a one-based index for the pairs
        // of fields and a zero-based one for the return's tax calculation lines.
        charge = CalculateFinancialYearTax(ncdPeriod, &copy, result->fy1_year, 1, 0);
        const bool ncdFlag = return_record->non_corporate_distributions.ncd_applies == 1;
        const int periods = PeriodCount(ncdData);
        // Without the NCD flag, second_year_reported alone decides whether the second slice is
        // calculated. With the flag set, the NCD data must hold at least two periods, whatever
        // second_year_reported says.
        if (second_year_reported != 0 || (periods > 1 && ncdFlag)) {
            if (!(ncdFlag && periods < 2))
                charge += CalculateFinancialYearTax(ncdPeriod, &slices[1], result->fy1_year + 1u, 2, 1);
        }
        // Stored before the NCD override, so this field keeps the financial years' tax even when
        // the higher charge replaces it below. ChargedTax picks between the two.
        corporation_tax_chargeable = charge;
    }
    if (ncd_override != 0) {
        SetNCDCharge(ncdData, s13ab, s13aa);
        // Only the charge handed on to the net liability is replaced; the yearly lines already set
        // stay in place.
        charge = s13aa;
    }
    (void)CalculateNetLiability(charge);  // kept in net_liability; the answer is for callers that chain it
}

// Works out one year's tax in a fixed order: captions, tax at the main computation, rate lines,
// the further components, then marginal relief. Index is 1 or 2 and is turned into the array
// position i. Any input it cannot use makes the year count as 0 in the caller's sum.
double CorpTaxCalcCorporationTax::CalculateFinancialYearTax(const CNCDAccountPeriod* ncdPeriod,
                                                            const FinancialYearSlice* slice, std::uint32_t year,
                                                            int index, int yearIndex) {
    const int i = index - 1;
    if (slice == nullptr || ncdPeriod == nullptr) _BusTaxError(0, 373, 0, kSource, __LINE__);
    // The entry is added before the checks, so each call leaves exactly one, even a call that
    // fails. It stays 0 unless the end of the method fills it.
    financial_year_taxes.push_back(0.0);
    // The bounds on i protect the two-element arrays written below.
    if (slice == nullptr || ncdPeriod == nullptr || i < 0 || i > 1) return 0.0;
    const int ctapNo = static_cast<int>(ctap->GetCTAPNo());
    const CNCDCTAPData* ncdData = ncdPeriod->GetCTAPData(ctapNo);
    if (ncdData == nullptr) {
        // Without the CTAP's NCD data the year is left out, as for a missing NCD period.
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0.0;
    }
    const bool ncdFlag = return_record->non_corporate_distributions.ncd_applies == 1;
    const int periods = PeriodCount(ncdData);
    const bool ncdMultiPeriod = ncdFlag && periods > 1;
    const ctap_datastruct* result = Result();

    // The year and its share of days are captioned only when the charge is split: by more than one
    // NCD period, or by a second reported year when the NCD flag is off. Otherwise the texts stay
    // empty.
    if (ncdMultiPeriod || (!ncdFlag && second_year_reported != 0)) {
        financial_year[i] = year;
        char text[64];
        std::snprintf(text, sizeof text, "FY%u", static_cast<unsigned>(year));
        financial_year_text[i] = text;
        // Both the first and the last day count, hence the 1 added: a CTAP from 1 January to 31
        // December 2015 has 365 days.
        const long length = static_cast<long>(result->ctap_end.GetDay()) - result->ctap_start.GetDay() + 1;
        // The day count is padded to five places so that the captions of two years line up: 90 of
        // 365 days reads "   90/365".
        std::snprintf(text, sizeof text, "%5.1d/%ld", static_cast<int>(slice->days), length);
        apportioned_days_text[i] = text;
    }
    marginal_relief_applies = DoesCTAPMarginalReliefApply(ctapNo, slice, ncdData) ? 1 : 0;

    double tax = 0.0;
    if (!ncdFlag) {
        const std::int32_t code = CTAPCode();
        // SetRateLines must be given the tax at this point. The amounts at the profit limit rate
        // and on the second component are added afterwards and so do not enter the main line's
        // tax.
        tax = CalculateCorporationTax(slice, code);
        (void)SetRateLines(slice, tax, ncdData, i, yearIndex);  // its answer only says whether a line was set
        tax += CalculateCorporationTaxAtProfitLimitRate(slice, code) + CalculateCorporationTaxOnSecondComponent(slice, code);
    }
    // Under the NCD rules the year's tax before marginal relief is the NCD module's, shown by its own lines.
    if (marginal_relief_applies != 0) tax -= CalculateMarginalRelief(slice, slice->profits + slice->fii, tax, i);
    // Keeps a subtotal for a year of a split CTAP that had no marginal relief. Where relief
    // applies, the entry stays 0 and tax_after_marginal_relief is the field set aside for that
    // year's figure.
    if (second_year_reported != 0 && marginal_relief_applies == 0 && !(ncdFlag && periods == 1)) {
        financial_year_taxes[financial_year_taxes.size() - 1] = tax;
        has_financial_year_taxes = 1;
    }
    return tax;
}

// Fills the main, ring fence and Northern Ireland lines of year i, first by apportioning the
// slice's profits and then from the return's calculation lines where these hold figures. False
// means that the input was missing or that the slice had no profits, and no line was set.
bool CorpTaxCalcCorporationTax::SetRateLines(const FinancialYearSlice* slice, double sliceTax,
                                             const CNCDCTAPData* ncdData, int i, int yearIndex) {
    if (slice == nullptr || ncdData == nullptr || i < 0 || i > 1) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return false;
    }
    const std::int32_t code = CTAPCode();
    const TaxCalculation amounts(&g_CTaxCurrency, code);
    const double ringFence = amounts.GetAmount(1);
    const double northernIreland = amounts.GetAmount(2);
    const double profitsFigure = GetCTAPProfitsFigure(code);

    double ringFenceShare = 0.0;
    const double rate = RingFenceRateOfSlice(slice, ringFence, code);
    // The ring fence amount belongs to the whole CTAP, so each slice takes its proportion. With 30
    // of 100 the share is 0.3, and a slice of 50 gets 15 as ring fence and 35 as other profits.
    // Testing the profits figure first also avoids a division by zero.
    if (Above(profitsFigure) && Above(rate)) ringFenceShare = ringFence / profitsFigure;
    if (!NonZero(slice->profits)) return false;
    ring_fence_profit[i] = slice->profits * ringFenceShare;
    main_rate_profit[i] = BTSHFunctions::round(slice->profits) - ring_fence_profit[i];

    const bool ncdFlag = return_record->non_corporate_distributions.ncd_applies == 1;
    if (ncdFlag && kqdoubcmp(ncdData->GetNCDRate(), ncdData->GetUnderlyingRate()) <= 0) {
        ncd_rate_line[i] = 1;
        main_rate[i] = GetSliceRateByCompanyType(slice, code);
        main_rate_tax[i] = sliceTax;
        has_main_line[i] = 1;
        return true;
    }

    TaxCalculationLines lines;
    BuildTaxCalculationLines(yearIndex, return_record, &lines);
    // Stands in for a line that is not found, so the code below can read profit, rate and tax
    // without null checks and finds 0 in each.
    const TaxCalculationLine kNone{0.0, 0.0, 0.0};
    const TaxCalculationLine* found0 = FindTaxCalculationLine(0, &lines);
    const TaxCalculationLine* found1 = FindTaxCalculationLine(1, &lines);
    const TaxCalculationLine* found2 = FindTaxCalculationLine(2, &lines);
    const TaxCalculationLine& line0 = found0 != nullptr ? *found0 : kNone;
    const TaxCalculationLine& line1 = found1 != nullptr ? *found1 : kNone;
    const TaxCalculationLine& line2 = found2 != nullptr ? *found2 : kNone;
    const bool sliceProfits = Above(slice->profits);

    // With two reported years, each year's rate and tax come from the return's own line for that
    // year, since each year can have its own rate. A single year takes the main line's rate by
    // company type and its tax from the slice calculation.
    if (second_year_reported != 0) {
        if (!ncdFlag && Above(line0.profit)) {
            line_taken_from_return[i] = 1;
            main_rate_profit[i] = line0.profit;
            main_rate[i] = line0.rate;
            main_rate_tax[i] = line0.tax;
            has_main_line[i] = 1;
        }
        // The line's rate is tested as well as the CTAP's ring fence amount, because that amount
        // covers both years and does not show that this year has a line.
        if (sliceProfits && Above(ringFence) && Above(line1.rate)) {
            ring_fence_profit[i] = line1.profit;
            ring_fence_rate[i] = line1.rate;
            ring_fence_tax[i] = line1.tax;
            has_ring_fence_line[i] = 1;
        }
        if (sliceProfits && Above(northernIreland) && Above(line2.rate)) {
            northern_ireland_profit[i] = line2.profit;
            northern_ireland_rate[i] = line2.rate;
            northern_ireland_tax[i] = line2.tax;
            has_northern_ireland_line[i] = 1;
        }
        return true;
    }
    if (Above(line0.profit)) {
        main_rate_profit[i] = line0.profit;
        // Only the main line's profit is taken from the return here. Its tax is the figure the
        // caller computed, which covers the merged slices.
        main_rate[i] = GetSliceRateByCompanyType(slice, code);
        main_rate_tax[i] = sliceTax;
        has_main_line[i] = 1;
    }
    if (sliceProfits && Above(ringFence)) {
        ring_fence_profit[i] = line1.profit;
        ring_fence_rate[i] = line1.rate;
        ring_fence_tax[i] = line1.tax;
        has_ring_fence_line[i] = 1;
    }
    if (sliceProfits && Above(northernIreland)) {
        northern_ireland_profit[i] = line2.profit;
        northern_ireland_rate[i] = line2.rate;
        northern_ireland_tax[i] = line2.tax;
        has_northern_ireland_line[i] = 1;
    }
    return true;
}

// Answers the relief as a positive amount and fills the year's captions on the way. With ring
// fence profits it first tries separate bands for the two parts; if neither applies, or there are
// no such profits, it finds one band for the whole and splits it by proportion. Outside both bands
// it answers 0 and sets no text.
double CorpTaxCalcCorporationTax::CalculateMarginalRelief(const FinancialYearSlice* slice, double augmentedProfits,
                                                          double tax, int i) {
    if (slice == nullptr || i < 0 || i > 1) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0.0;
    }
    const double a = augmentedProfits;
    const std::int32_t code = CTAPCode();
    const double ringFence = TaxCalculation(client_record, code).GetAmount(1);
    const double profitsFigure = GetCTAPProfitsFigure(code);
    const auto limitText = [](double u, double augmented) {
        return " (" + Money(u) + " - " + Money(augmented) + ")";
    };
    const auto fractionText = [](double profits, double augmented, long num, long den) {
        return "  x " + Money(profits) + "/" + Money(augmented) + FractionText(num, den);
    };
    if (Above(ringFence) && Above(profitsFigure)) {
        // Each part of the profits by its own limits and fraction, against the whole augmented profits.
        const SliceMarginalReliefParts parts = WorkSliceMarginalRelief(*slice, ringFence, profitsFigure);
        if (parts.main.applies || parts.ring_fence.applies) {
            const SliceMarginalReliefBand& m = parts.main;
            const SliceMarginalReliefBand& r = parts.ring_fence;
            if (m.applies && !r.applies) {
                // The other profits' relief alone: the year's relief line, the tax after it beneath.
                marginal_relief_limit_text[i] = limitText(m.upper, m.augmented);
                marginal_relief_fraction_text[i] = fractionText(m.profits, m.augmented, m.numerator, m.denominator);
                marginal_relief_caption[i] = "Less: Marginal relief on non-ring fence profits";
                marginal_relief[i] = m.relief;
            } else if (m.applies) {
                non_ring_fence_limit_text[i] = limitText(m.upper, m.augmented);
                non_ring_fence_fraction_text[i] = fractionText(m.profits, m.augmented, m.numerator, m.denominator);
                non_ring_fence_caption[i] = "Less: Marginal relief on non-ring fence profits";
                non_ring_fence_marginal_relief[i] = m.relief;
            }
            // When both parts have relief, the ring fence part takes the year's main relief fields
            // and the other profits go to the non_ring_fence ones. When only one part has relief,
            // it uses the main fields, whichever part it is.
            if (r.applies) {
                marginal_relief_limit_text[i] = limitText(r.upper, r.augmented);
                marginal_relief_fraction_text[i] =
                    fractionText(r.profits, r.augmented, r.numerator, r.denominator);
                marginal_relief_caption[i] = "Marginal relief on ring fence profits";
                marginal_relief[i] = r.relief;
                marginal_relief_on_ring_fence[i] = 1;
            }
            const double total = m.relief + r.relief;
            // For display only: the caller subtracts the returned total from the tax itself, so
            // the tax must not be reduced here as well.
            tax_after_marginal_relief[i] = tax - total;
            return total;
        }
    }
    double upper = 0.0;
    long n = 0, d = 0;
    // The lower limit is outside the band and the upper one inside. With limits of 300 and 1500,
    // augmented profits of 300 fall through to the starting band's test, while 301 and 1500 both
    // take this band.
    if (a > slice->lower_limit && a <= slice->upper_limit) {
        upper = slice->upper_limit;
        n = slice->fraction_numerator;
        d = slice->fraction_denominator;
    } else if (a > slice->starting_lower_limit && a <= slice->starting_upper_limit) {
        upper = slice->starting_upper_limit;
        n = slice->starting_numerator;
        d = slice->starting_denominator;
    } else {
        return 0.0;
    }
    if (n == 0 && d == 0) return 0.0;  // a band without a fraction gives no relief
    const long rn = slice->ring_fence_numerator;
    const long rd = slice->ring_fence_denominator;

    // The shares s for ring fence and t for other profits add up to 1 when there is a profits
    // figure. Without one, s stays 1 and the whole slice is treated as ring fence; t is then not
    // used, as the comparison below fails.
    double s = 1.0, t = 1.0;
    if (Above(profitsFigure)) {
        s = ringFence / profitsFigure;
        t = (profitsFigure - ringFence) / profitsFigure;
    }
    const double p = slice->profits;
    const double f = slice->fii;

    // Without ring fence profits the whole slice forms one relief with the band's own fraction,
    // and the method ends here.
    if (!Above(ringFence)) {
        marginal_relief_limit_text[i] = limitText(upper, p + f);
        marginal_relief_fraction_text[i] = fractionText(p, p + f, n, d);
        const double relief = MarginalReliefToThePenny(p, f, upper, n, d);
        marginal_relief_caption[i] = "Less: Marginal relief";
        marginal_relief[i] = relief;
        tax_after_marginal_relief[i] = tax - relief;
        return relief;
    }
    double relief1 = 0.0;
    // Skipped when the ring fence takes up the whole profits figure: t would be 0, and the caption
    // would show a division of 0 by 0.
    if (kqdoubcmp(ringFence, profitsFigure) < 0) {
        non_ring_fence_limit_text[i] = limitText(upper * t, (p + f) * t);
        non_ring_fence_fraction_text[i] = fractionText(p * t, (p + f) * t, n, d);
        relief1 = MarginalReliefToThePenny(p * t, f * t, upper * t, n, d);
        non_ring_fence_caption[i] = "Less: Marginal relief on non-ring fence profits";
        non_ring_fence_marginal_relief[i] = relief1;
    }
    // Limit, profits and augmented profits are scaled by the same share. With an upper limit of
    // 1500, profits of 800, distributions of 200 and a ring fence of 300 in 1000, this part shows
    // 450 less 300, times 240/300; the other part shows 1050 less 700, times 560/700. The fraction
    // here is the ring fence one.
    marginal_relief_limit_text[i] = limitText(upper * s, (p + f) * s);
    marginal_relief_fraction_text[i] = fractionText(p * s, (p + f) * s, rn, rd);
    const double relief2 = MarginalReliefToThePenny(p * s, f * s, upper * s, rn, rd);
    marginal_relief_caption[i] = "Marginal relief on ring fence profits";
    marginal_relief[i] = relief2;
    marginal_relief_on_ring_fence[i] = 1;
    const double total = relief1 + relief2;
    tax_after_marginal_relief[i] = tax - total;
    return total;
}

bool CorpTaxCalcCorporationTax::CompareNCDCharges(const CNCDCTAPData* ncdData, double& s13abCharge,
                                                  double& s13aaCharge) const {
    // Cleared first, so every early return leaves both charges at 0.
    s13abCharge = 0.0;
    s13aaCharge = 0.0;
    const ctap_datastruct* result = Result();
    if (return_record == nullptr || result == nullptr || ncdData == nullptr) return false;
    if (return_record->non_corporate_distributions.ncd_applies != 1) return false;
    // The rules can raise the tax only if the underlying rate is below the NCD rate. Equal rates
    // answer false.
    if (!Above(ncdData->profits) || kqdoubcmp(ncdData->GetUnderlyingRate(), ncdData->GetNCDRate()) >= 0) return false;
    const long start = ctap->GetStartDate();
    const long end = ctap->GetEndDate();
    const long ncdStart = CDatesDEvu::NCDLegislationStartDate;
    const long ncdEnd = CDatesDEvu::NCDLegislationEndDate;
    // The rules charge the financial years 2004 and 2005 (ICTA 1988 s.13AB): a CTAP with a day in them, its last
    // day 31 March 2006 among them.
    if (end < ncdStart || start > ncdEnd) return false;
    // The two charges as the NCD module works them out year by year: the tax without the rules and the tax under
    // them (the distributed part at the NCD rate, the rest at the underlying rate).
    double ordinary = 0.0, underRules = 0.0;
    // The module writes to local variables, so the caller's charges are set only once the
    // comparison has come out in favour of the rules.
    if (!IsNCDTaxHigher(ncdData, &ordinary, &underRules)) return false;
    s13abCharge = ordinary;
    s13aaCharge = underRules;
    return true;
}

void CorpTaxCalcCorporationTax::SetNCDCharge(const CNCDCTAPData* ncdData, double s13abCharge, double s13aaCharge) {
    s13ab_amount = s13abCharge;
    s13aa_amount = s13aaCharge;
    // Filled only when more lines follow the charge; otherwise it stays 0 and s13aa_amount alone
    // carries the figure.
    if (HasLinesAfterCharge()) use_higher_amount = s13aaCharge;
    ncd_lines.clear();
    if (ncdData == nullptr) return;
    const CNCDFinancialYearDataCollection& years = ncdData->GetPeriodsData();
    for (std::size_t i = 0; i < years.Size(); ++i) {
        const CNCDFinancialYearData* y = years.Item(i);
        char text[96];
        // A period with nothing charged at the NCD rate gets no distributed line, but its line for
        // other profits is added in any case.
        if (Above(y->GetCharged())) {
            std::snprintf(text, sizeof text, "Distributed profits @ %.6g%%", y->GetNCDRate());
            ncd_lines.push_back({text, y->GetCharged(), y->GetTaxAtNCDRate()});
        }
        std::snprintf(text, sizeof text, "Other profits @ %.6g%%", y->GetUnderlyingRate());
        // Profits of 100 with 30 charged leave 70 here. Should the charged part exceed the
        // profits, the line shows 0 and not a negative amount.
        ncd_lines.push_back({text, std::max(0.0, y->GetProfits() - y->GetCharged()), y->GetTaxAtUnderlyingRate()});
    }
}

// ---- Down to the net liability ----

bool CorpTaxCalcCorporationTax::HasReliefsInTermsOfTax() const {
    const ctap_datastruct* result = Result();
    if (return_record == nullptr || result == nullptr) return false;
    const CT600Struct& r = *return_record;
    // One figure above 0 is enough. The test reads the same record fields that
    // CalculateNetLiability later negates into lines.
    return Above(r.investment_relief.total) || Above(r.tonnage_tax.training_allowance) ||
           Above(r.deductions.DTRExcludingTrainingAllowance) || Above(r.deductions.DTRBroughtBack) ||
           Above(r.schedule_c_part_3.EUFTClaimed) || Above(result->act_set_off);
}

bool CorpTaxCalcCorporationTax::HasOtherTaxPayable() const {
    if (return_record == nullptr) return false;
    const CT600Struct& r = *return_record;
    return Above(r.deductions.TaxPayableOnLoansToParticipators) || Above(r.deductions.CFCTaxPayable) ||
           Above(r.ring_fence_trades.TaxAt10Percent) || Above(BankLevyOf(r));
}

bool CorpTaxCalcCorporationTax::HasIncomeTaxLines() const {
    const ctap_datastruct* result = Result();
    if (return_record == nullptr || result == nullptr) return false;
    return Above(IncomeTaxDeductedOf(*result)) || Above(return_record->deductions.LegacyDeduction);
}

bool CorpTaxCalcCorporationTax::HasTaxCreditLines() const {
    const ctap_datastruct* result = Result();
    if (return_record == nullptr || result == nullptr) return false;
    const CT600Reconciliation& c = return_record->reconciliation;
    // The television credit has no line of its own, yet it is a credit set against the tax.
    if (Above(c.Television.TaxCredit)) return true;
    // Uses the same array as the printed credit lines, so this test and those lines cannot
    // disagree about which credits count.
    const std::array<double, 19> figures = CreditLineFigures(c, *result);
    for (double figure : figures)
        if (Above(figure)) return true;
    return false;
}

bool CorpTaxCalcCorporationTax::HasLinesAfterCharge() const {
    // These tests read the records and not the line fields. SetNCDCharge relies on that, as it
    // asks before CalculateNetLiability has filled any line.
    return HasReliefsInTermsOfTax() || HasOtherTaxPayable() || HasIncomeTaxLines() || HasTaxCreditLines();
}

// Takes the charge down step by step: reliefs and ACT off, other tax on, income tax set off,
// credits off. The amounts are worked out first and the line fields filled afterwards. A charge of
// 1000 with reliefs of 100, ACT of 50 and other tax of 200 gives 850 net and 1050 payable before
// income tax and credits.
double CorpTaxCalcCorporationTax::CalculateNetLiability(double charge) {
    const ctap_datastruct* result = Result();
    if (return_record == nullptr || result == nullptr) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0.0;
    }
    const std::int32_t code = CTAPCode();
    const int ctapNo = static_cast<int>(ctap->GetCTAPNo());
    // A page that cannot be read keeps the figures the return record holds; the lines show those.
    (void)ReadInvestmentRelief(code, false);
    (void)ReadTonnageTaxInfo(code, false);
    // A reference to the record itself, taken after the two page reads so that the figures below
    // are those the reads leave behind.
    const CT600Struct& r = *return_record;

    const double act = result->act_set_off;
    const double reliefs = GetTaxReliefsTotal(ctapNo);
    const double net1 = charge - reliefs - act;
    const double other = GetOtherTaxPayableTotal(ctapNo);
    const double payable = net1 + other;
    const double itd = IncomeTaxDeductedOf(*result);
    const double deduction = r.deductions.LegacyDeduction;
    // The amount set off is worked out once and feeds the repayable figure, the balance after
    // income tax and the printed line, which keeps the three consistent.
    const double setOff = LesserOfAmounts(payable, itd);
    const double repayable = DifferenceOfAmounts(itd, setOff);
    const double afterIncomeTax = NetOfOptionalDeduction(payable, setOff, deduction);

    // The credit lines, in their order; each one set against the tax is shown, so the lines add up.
    const CT600Reconciliation& c = r.reconciliation;
    // The order must match CreditLineFigures entry by entry, since each field receives the figure
    // at its own index.
    double* const lines[] = {&rd_tax_credit_line,
                             &vaccine_tax_credit_line,
                             &film_tax_credit_line,
                             &drama_tax_credit_line,
                             &documentary_tax_credit_line,
                             &animation_tax_credit_line,
                             &childrens_programming_tax_credit_line,
                             &video_games_tax_credit_line,
                             &theatre_touring_tax_credit_line,
                             &theatre_main_rate_tax_credit_line,
                             &orchestra_tax_credit_line,
                             &museums_touring_tax_credit_line,
                             &museums_main_rate_tax_credit_line,
                             &rd_expenditure_credit_line,
                             &land_remediation_tax_credit_line,
                             &life_assurance_tax_credit_line,
                             &capital_allowances_tax_credit_line,
                             &further_credit_line,
                             &tax_already_paid_line};
    const std::array<double, 19> figures = CreditLineFigures(c, *result);
    static_assert(std::size(lines) == std::size(figures));
    // The television credit has no line of its own; it is set against the tax all the same.
    double credits = Above(c.Television.TaxCredit) ? c.Television.TaxCredit : 0.0;
    // Skips figures that are not above 0, as Negated does for the printed lines, so a negative
    // figure in the records neither shows nor raises the tax.
    for (double figure : figures)
        if (Above(figure)) credits += figure;
    // Not held at 0: credits above the tax make this negative, which marks an amount repayable.
    const double net = afterIncomeTax - credits;
    const double restitution = RestitutionTaxOf(r);
    const double jobRetention = ctap->GetStartDate() >= kJobRetentionOverpaymentStart
                                    ? r.deductions.CoronavirusOverpaymentsDue
                                    : 0.0;

    // Reliefs in terms of tax.
    cvs_investment_relief_line = Negated(r.investment_relief.total);
    training_allowance_relief_line = Negated(r.tonnage_tax.training_allowance);
    relief3_line = Negated(r.deductions.DTRExcludingTrainingAllowance);
    act_line = Negated(act);
    foreign_tax_claims_line = Negated(r.schedule_c_part_3.EUFTClaimed);
    relief4_line = Negated(r.deductions.DTRBroughtBack);
    // ACT is kept apart from the relief total in the sum but belongs to the printed one: reliefs
    // of 100 and ACT of 50 are held as -150.
    reliefs_total = -reliefs - act;
    net_corporation_tax_liability = net1;

    // Other tax payable.
    const bool flagPayable = NonZero(setOff) || NonZero(credits) || NonZero(other);
    bool anyOther = false;
    const auto otherLine = [&](double& line, double amount) {
        // An amount of 0 leaves the line untouched, while a negative one is kept and lowers the
        // total, unlike in the relief and credit lines.
        if (!NonZero(amount)) return;
        line = amount;
        other_tax_total += amount;
        anyOther = true;
    };
    otherLine(supplementary_charge_line, r.ring_fence_trades.TaxAt10Percent);
    otherLine(cfc_tax_line, r.deductions.CFCTaxPayable);
    otherLine(loans_to_participators_tax_line, r.deductions.TaxPayableOnLoansToParticipators);
    otherLine(bank_levy_line, BankLevyOf(r));
    otherLine(bank_surcharge_line, r.deductions.BankSurchargePayable);
    // The payable subtotal appears only if some other tax was added and a set-off, a credit or
    // other tax makes it differ from the figures around it.
    if (anyOther && flagPayable) {
        tax_payable = payable;
        has_tax_payable_line = 1;
    }

    // Income tax deducted from income.
    if (Above(itd)) {
        // Nothing in this block is filled without income tax deducted, even if the return holds
        // the optional deduction.
        income_tax_deducted = itd;
        if (Above(setOff)) income_tax_set_off = setOff;
        if (NonZero(deduction)) income_tax_deduction = -deduction;
        if (itd > setOff) income_tax_repayable = repayable;
        // This balance is a step between the set-off and the credits, so it is filled only when
        // both exist.
        if (Above(setOff) && NonZero(credits)) {
            payable_after_income_tax = afterIncomeTax;
            has_payable_after_income_tax_line = 1;
        }
    }

    // Tax credits and tax already paid.
    for (std::size_t k = 0; k < std::size(lines); ++k) *lines[k] = Negated(figures[k]);

    net_liability = net;
    // The adjustment is for a net amount that is truly repayable: restitution tax or job retention
    // overpayments due rule it out. The helper is given the repayable amount as a positive number,
    // so a net of -400 is passed as 400.
    if (kqdoubcmp(net, 0.0) < 0 && !Above(restitution) && !Above(jobRetention) && Above(c.AboveTheLineTaxCredit))
        rd_repayable_adjustment = RAndDRepayableAdjustment(code, -net);
    restitution_tax = restitution;
    job_retention_overpayment = jobRetention;
    total_payable = net + restitution + jobRetention;
    // Answers the net liability without the restitution tax and the job retention overpayments,
    // which are part of total_payable only.
    return net;
}

void CorpTaxCalcCorporationTax::CalculateInstalmentPayments() {
    // Both outputs are reset before the checks, so an early return means no payments and class 0.
    payments.clear();
    payment_class = 0;
    const ctap_datastruct* result = Result();
    if (result == nullptr || client_record == nullptr) return;
    // A negative chargeable profit ends the work here; a profit of 0 goes on to be classed.
    if (kqdoubcmp(result->pcct, 0.0) < 0) return;
    const double threshold = CBusinessTaxLegislationValues::GetValue(kInstalmentThresholdValue);
    // Profits exactly at the threshold count as class 3, the instalment class; class 2 needs
    // profits below it.
    const int typeClass = kqdoubcmp(result->pcct, threshold) < 0 ? 2 : 3;
    CollectClientTransactions(client_record->client_ref, static_cast<std::uint32_t>(result->ctap_end.GetDay()),
                              payments, typeClass);
    // The class describes payments actually found. It falls back to 0 when none were collected,
    // although the profits alone would have given 2 or 3.
    payment_class = payments.empty() ? 0 : typeClass;
}
