// The corporation tax chargeable section of the printed basic computation: the tax of each financial year with its
// rate lines and marginal relief, the lines of the non-corporate distribution rules, and the tax calculation down
// to the tax payable or repayable.

#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "bustax/bustaxerror.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "ncd/NCDMemos.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxCalculation.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"

using namespace basic;

namespace {

constexpr const char* kSource = "BasicCorporationTaxReport";

// The text comes back as a temporary string, so a c_str() taken from it lasts only to the end of
// the calling statement. The print calls here use it within that statement.
std::string Caption(std::uint32_t id) { return CStringTableDEvu::GetString(id).str(); }

// Turns the stored CTAP code into the plain number that the NCD data, relief totals and marginal
// relief test expect. The record lookups and page readers take the code itself, so the two must
// not be swapped.
int CTAPNumber(std::int32_t code) {
    return static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false));
}

// Makes every tab set the section selects. The functions that call this do so before their first
// rp_selectset.
void MakeFourSets() {
    MakeMainSet();
    MakeHeadingSet();
    MakeWrappedSet();
    MakeSecondMainSet();
}

// A single or double rule under the column drawn in the second main set, the line ended, the wrapped set selected.
void RuleInSecondSet(int column, int style = 1) {
    rp_selectset(g_SecondMainSet);
    rp_gotocolumn(column);
    rp_printIBM(style, -1, 1);
    NewLine();
    rp_selectset(g_WrappedSet);
}

// The format takes its arguments in order: a column for each "@", the attribute for "%a", the text
// for "%s", then an amount and its number spec for "%ulf". The arguments are variadic, so a
// missing or wrongly typed one is not caught as a parameter mismatch.
void PrintHeadingAmountPence(const char* label, double amount) {
    rp_print("@%a%s@%ulf\n", 1000, kHeadingAttribute, label, 1003, amount, kPenceSpec);
}
// Same layout as the pence version but with the nil spec, used for the final payable and repayable
// totals, which can be zero.
void PrintHeadingAmountNil(const char* label, double amount) {
    rp_print("@%a%s@%ulf\n", 1000, kHeadingAttribute, label, 1003, amount, kPenceNilSpec);
}
void PrintLabelledAmount(const char* label, double amount) {
    rp_selectset(g_WrappedSet);
    rp_print("@%s@%ulf\n", 1000, label, 1003, amount, kPenceSpec);
}
void PrintLabelledAmountAfterBlankLine(const char* label, double amount) {
    rp_selectset(g_WrappedSet);
    rp_print("\n@%s@%ulf\n", 1000, label, 1003, amount, kPenceSpec);
}
void PrintCorporationTaxLine(double amount) { PrintHeadingAmountPence(Caption(253).c_str(), amount); }
void PrintTaxPayableTotal(double amount) { PrintHeadingAmountNil(Caption(254).c_str(), amount); }
void PrintTaxRepayableTotal(double amount) { PrintHeadingAmountNil(Caption(255).c_str(), amount); }
// The repayable total less the part of it the return does not repay as corporation tax: the return's repayment.
void PrintRAndDAdjustmentAndRepayable(double repayable, double adjustment) {
    // A zero adjustment is passed as plain 0.0, because negating it would give a negative zero.
    // With 500 repayable and an adjustment of 120, the lines show -120 and then 380.
    PrintLabelledAmountAfterBlankLine("Research and Development adjustment", adjustment == 0.0 ? 0.0 : -adjustment);
    CReportingHelper::RuleOffColumn(1003);
    PrintHeadingAmountNil("CORPORATION TAX REPAYABLE", repayable - adjustment);
}

std::string Pounds(double amount) { return left_align(format_pounds(convert_pounds(amount))); }
std::string PoundsPence(double amount) { return left_align(convert_pounds_pence(amount, 15)); }

// "%.6g" keeps up to six significant digits and drops trailing zeros, so 19.0 prints as "19" and
// 26.5 as "26.5".
std::string RateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", rate);
    return text;
}

void PrintFinancialYearLine(int year, int column) {
    char text[32];
    std::snprintf(text, sizeof text, "         FY%d", year);
    rp_print("@Financial year@%s\n", 1000, column, text);
}

// Both ends of the period count, hence the 1 added to the difference. Day numbers 100 to 464 give
// 365, so a slice of 90 days prints as 90/365.
void PrintApportionedDaysLine(long start, long end, long sliceDays, int column) {
    char text[48];
    std::snprintf(text, sizeof text, "    %5ld/%ld", sliceDays, end + 1 - start);
    rp_print("@Apportioned days@%s\n", 1000, column, text);
}

// Gives null when the client has no NCD account period. Code here that reads through the pointer
// tests it first.
const CNCDCTAPData* NCDDataOfCTAP() {
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    return period != nullptr ? period->GetCTAPData(CTAPNumber(g_ComputeCTAPCode)) : nullptr;
}

// A null line prints as zero profit at 0% with zero tax. The single-year branch of
// PrintFinancialYearRateLines relies on this, as it passes the ring fence and Northern Ireland
// lines without testing them.
void PrintTaxLine(const TaxCalculationLine* line, int column) {
    const double profit = line != nullptr ? line->profit : 0.0;
    const double rate = line != nullptr ? line->rate : 0.0;
    const double tax = line != nullptr ? line->tax : 0.0;
    const std::string text = Pounds(profit) + " @ " + RateText(rate) + "%";
    rp_print("@%s@%ulf\n", 1000, text.c_str(), column, tax, kPenceSpec);
}

// Prints the rate lines built from the return for one financial year, where index 0 is the first
// year and 1 the second. It prints only; the tax carried forward is worked out by
// PrintFinancialYearRates.
void PrintFinancialYearRateLines(const FinancialYearSlice& slice, bool twoYears, int column, bool marginalRelief,
                                 const CT600Struct* r, int index) {
    if (!NonZero(slice.profits)) return;
    const TaxCalculation amounts(&g_CTaxCurrency, g_ComputeCTAPCode);
    // The component numbers agree with those given to FindTaxCalculationLine below: 1 for ring
    // fence profits, 2 for Northern Ireland profits, with 0 as the main line.
    const double ringFence = amounts.GetAmount(1);
    const double northernIreland = amounts.GetAmount(2);
    TaxCalculationLines lines;
    BuildTaxCalculationLines(index, r, &lines);
    const TaxCalculationLine* main = FindTaxCalculationLine(0, &lines);
    const TaxCalculationLine* rf = FindTaxCalculationLine(1, &lines);
    const TaxCalculationLine* ni = FindTaxCalculationLine(2, &lines);
    // With two years the lines stay in the caller's inner column, leaving 1003 for the year's
    // total. Ring fence and Northern Ireland lines also need a rate above zero here.
    if (twoYears) {
        if (main != nullptr && Above(main->profit)) PrintTaxLine(main, column);
        if (Above(ringFence) && rf != nullptr && Above(rf->rate)) PrintTaxLine(rf, column);
        if (Above(northernIreland) && ni != nullptr && Above(ni->rate)) PrintTaxLine(ni, column);
        NewLine();
        if (marginalRelief) NewLine();
        return;
    }
    // With one year there is no separate year total, so the tax moves out one column. The caller
    // passes 1002, which puts the main line in 1003 with the other two.
    const int next = column + 1;
    if (main != nullptr && Above(main->profit)) PrintTaxLine(main, next);
    if (Above(ringFence)) PrintTaxLine(rf, 1003);
    if (Above(northernIreland)) PrintTaxLine(ni, 1003);
}

// Prints the relief and its working, and returns the relief as a positive amount for the caller to
// subtract. Here p is the profits plus the franked income of the slice, and tax is the figure
// before relief. A local copy of tax is reduced for printing, so the caller's figure is unchanged.
// Returns 0 with nothing printed when no band or fraction fits.
double PrintMarginalRelief(const FinancialYearSlice& slice, double p, double tax, int column) {
    // Writes the working as two lines: (upper - augmented), then x profits/augmented x fraction.
    // With an upper limit of 250,000, augmented profits of 100,000, profits of 80,000 and 3/200,
    // the lines read as 150,000 x 0.8 x 0.015, which is 1,800.
    const auto formula = [](double u, double pp, double profits, long num, long den, std::string* line1,
                            std::string* line2) {
        *line1 = " (" + PoundsPence(u) + " - " + PoundsPence(pp) + ")";
        char fraction[48];
        std::snprintf(fraction, sizeof fraction, " x %ld/%ld", num, den);
        *line2 = "  x " + PoundsPence(profits) + "/" + PoundsPence(pp) + fraction;
    };
    {
        const double ringFence = TaxCalculation(&g_CTaxCurrency, g_ComputeCTAPCode).GetAmount(1);
        const double total = GetCTAPProfitsFigure(g_ComputeCTAPCode);
        // The split by parts is tried only when both the ring fence profits and the total are
        // above zero. Otherwise value-initialised parts stand in for the test below.
        const SliceMarginalReliefParts parts =
            Above(ringFence) && Above(total) ? WorkSliceMarginalRelief(slice, ringFence, total)
                                             : SliceMarginalReliefParts{};
        if (parts.main.applies || parts.ring_fence.applies) {
            // Each part of the profits by its own limits and fraction, against the whole augmented profits; the
            // last part's line carries the tax after the relief.
            std::string line1, line2;
            const SliceMarginalReliefBand& m = parts.main;
            const SliceMarginalReliefBand& r = parts.ring_fence;
            const double relief = m.relief + r.relief;
            // Both reliefs come off before anything is printed, because the printing lambda
            // captures tax by reference and must show the figure after the two of them.
            tax -= relief;
            // Only the last part gets the rule and the tax in 1003. When both parts apply, the
            // ring fence part is last; when just one does, that one is.
            const auto print = [&](const SliceMarginalReliefBand& b, bool ringFencePart, bool last) {
                if (ringFencePart)
                    rp_print("@\nMarginal relief on ring fence profits@%ulf\n", 1000, column, b.relief, kPenceSpec);
                else
                    rp_print("@Less: Marginal relief on non-ring fence profits@%ulf\n", 1000, column, b.relief,
                             kPenceSpec);
                formula(b.upper, b.augmented, b.profits, b.numerator, b.denominator, &line1, &line2);
                if (last) {
                    rp_gotocolumn(column);
                    rp_printIBM(1, 12, 1);
                    NewLine();
                    rp_print("@%s@%ulf\n", 1000, line1.c_str(), 1003, tax, kPenceSpec);
                } else {
                    rp_print("@%s\n", 1000, line1.c_str());
                }
                rp_print("@%s\n", 1000, line2.c_str());
            };
            if (m.applies) print(m, false, !r.applies);
            if (r.applies) print(r, true, true);
            return relief;
        }
    }
    double upper = 0;
    long n = 0, d = 0;
    // The lower limit is excluded and the upper included. With limits of 50,000 and 250,000, p of
    // 50,000 misses this band and 250,000 falls in it, where the working gives nil. A p outside it
    // is tried against the starting band next.
    if (kqdoubcmp(p, slice.lower_limit) > 0 && kqdoubcmp(p, slice.upper_limit) <= 0) {
        upper = slice.upper_limit;
        n = slice.fraction_numerator;
        d = slice.fraction_denominator;
    } else if (kqdoubcmp(p, slice.starting_lower_limit) > 0 && kqdoubcmp(p, slice.starting_upper_limit) <= 0) {
        upper = slice.starting_upper_limit;
        n = slice.starting_numerator;
        d = slice.starting_denominator;
    } else {
        return 0.0;
    }
    // A fraction of 0/0 marks a band that carries no relief, so nothing is printed for it.
    if (n == 0 && d == 0) return 0.0;
    const TaxCalculation amounts(&g_CTaxCurrency, g_ComputeCTAPCode);
    const double ringFence = amounts.GetAmount(1);
    const double total = GetCTAPProfitsFigure(g_ComputeCTAPCode);
    // The ring fence and remaining shares of the profits, used to scale the profits, franked
    // income and limit alike. With a total of 200,000 and ring fence profits of 50,000, r is 0.25
    // and m is 0.75, so a limit of 300,000 splits into 75,000 and 225,000. The test on total
    // avoids dividing by zero.
    const double r = Above(total) ? ringFence / total : 1.0;
    const double m = Above(total) ? (total - ringFence) / total : 1.0;
    std::string line1, line2;
    // Without ring fence profits one relief covers the whole slice, and the tax after it stands
    // beside the first line of the working.
    if (!Above(ringFence)) {
        const double relief = MarginalReliefToThePenny(slice.profits, slice.fii, upper, n, d);
        tax -= relief;
        rp_print("@Less: Marginal relief@%ulf\n", 1000, column, relief, kPenceSpec);
        rp_gotocolumn(column);
        rp_printIBM(1, 12, 1);
        NewLine();
        formula(upper, p, slice.profits, n, d, &line1, &line2);
        rp_print("@%s@%ulf\n", 1000, line1.c_str(), 1003, tax, kPenceSpec);
        rp_print("@%s\n", 1000, line2.c_str());
        return relief;
    }
    double relief = 0.0;
    // When the ring fence profits make up the whole total there is no other part to relieve, so
    // the non-ring fence lines are left out.
    if (kqdoubcmp(ringFence, total) < 0) {
        relief = MarginalReliefToThePenny(slice.profits * m, slice.fii * m, upper * m, n, d);
        rp_print("@Less: Marginal relief on non-ring fence profits@%ulf\n", 1000, column, relief, kPenceSpec);
        formula(upper * m, p * m, slice.profits * m, n, d, &line1, &line2);
        rp_print("@%s\n", 1000, line1.c_str());
        rp_print("@%s\n", 1000, line2.c_str());
    }
    // The ring fence part shares the scaled limit of the band chosen above but has a fraction of
    // its own.
    const long rn = slice.ring_fence_numerator;
    const long rd = slice.ring_fence_denominator;
    const double ringRelief = MarginalReliefToThePenny(slice.profits * r, slice.fii * r, upper * r, rn, rd);
    relief += ringRelief;
    // By now relief holds both parts, so the tax printed below is the slice's tax after the two
    // reliefs.
    tax -= relief;
    rp_print("@\nMarginal relief on ring fence profits@%ulf\n", 1000, column, ringRelief, kPenceSpec);
    rp_gotocolumn(column);
    rp_printIBM(1, 12, 1);
    NewLine();
    formula(upper * r, p * r, slice.profits * r, rn, rd, &line1, &line2);
    rp_print("@%s@%ulf\n", 1000, line1.c_str(), 1003, tax, kPenceSpec);
    rp_print("@%s\n", 1000, line2.c_str());
    return relief;
}

// Counts the NCD periods of the current CTAP, with 0 standing for no data. The callers use the
// count to bound the period index and to decide whether a second year is printed.
int NumberOfNCDYears() {
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    const CNCDCTAPData* data = period != nullptr ? period->GetCTAPData(CTAPNumber(g_ComputeCTAPCode)) : nullptr;
    return data != nullptr ? static_cast<int>(data->GetPeriodsData().Size()) : 0;
}

// Prints one financial year and returns its tax after marginal relief. The tax comes from the NCD
// memo when the return says the distribution rules apply, and otherwise from the three calculation
// functions. The parameter sliceNumber counts from 1 and picks the NCD period; second picks the
// return's rate lines.
double PrintFinancialYearRates(RP_INIT_t* block, const FinancialYearSlice& slice, int column, int year, bool twoYears,
                               int sliceNumber, bool second) {
    MakeFourSets();
    rp_selectset(g_WrappedSet);
    const int n = NumberOfNCDYears();
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    const bool ncdApplies = r != nullptr && r->non_corporate_distributions.ncd_applies == 1;
    // Under the distribution rules the year heading depends on there being several NCD periods.
    // Without them it depends on two financial years being reported.
    const bool split = ncdApplies && n > 1;
    const CNCDCTAPData* ncd = NCDDataOfCTAP();
    const ctap_datastruct& d = g_CurrentCTAPData;
    if (split || (!ncdApplies && twoYears)) {
        PrintFinancialYearLine(year, column);
        PrintApportionedDaysLine(d.ctap_start.GetDay(), d.ctap_end.GetDay(), static_cast<long>(slice.days), column);
    }
    const bool marginalRelief = DoesCTAPMarginalReliefApply(CTAPNumber(g_ComputeCTAPCode), &slice, ncd);
    double result = 0.0;
    if (ncdApplies) {
        double a = 0.0, b = 0.0;
        // The item index starts at 0 while sliceNumber starts at 1. If the slice has no NCD period
        // the memo is not run, and a and b leave the result at zero.
        if (sliceNumber <= n && ncd != nullptr)
            RunCorporationTaxMemo(ncd->GetPeriodsData().Item(static_cast<std::size_t>(sliceNumber - 1)), block, ncd,
                                  &slice, twoYears, sliceNumber, &a, &b);
        result = a + b;
    } else {
        // The slice's tax is the sum of three calculations: this one, the profit limit rate and
        // the second component. The rate lines printed between them come from the return and do
        // not feed the sum.
        result = CalculateCorporationTax(&slice, g_ComputeCTAPCode);
        PrintFinancialYearRateLines(slice, twoYears, column, marginalRelief, r, second ? 1 : 0);
        result += CalculateCorporationTaxAtProfitLimitRate(&slice, g_ComputeCTAPCode) +
                  CalculateCorporationTaxOnSecondComponent(&slice, g_ComputeCTAPCode);
    }
    // The call receives the tax before relief and returns the relief, which is taken off here.
    // Profits of 80,000 with franked income of 20,000 give p as 100,000.
    if (marginalRelief) result -= PrintMarginalRelief(slice, slice.profits + slice.fii, result, column);
    // The year's tax goes in 1003 here when no marginal relief applies, as the relief lines carry
    // their own tax after relief. With a single year the rate lines already stand in that column.
    if (twoYears && !marginalRelief && !(ncdApplies && n == 1)) {
        rp_print("@%ulf", 1003, result, kPenceSpec);
        NewLine();
    }
    return result;
}

void PrintTaxReliefs(const CT600Struct& r, double actSetOff) {
    (void)ReadInvestmentRelief(g_ComputeCTAPCode, false);  // a page not read keeps its figures as they stand
    (void)ReadTonnageTaxInfo(g_ComputeCTAPCode, false);
    const double training = r.tonnage_tax.training_allowance;
    const double relief1 = r.deductions.DTRExcludingTrainingAllowance;
    const double relief2 = r.deductions.DTRBroughtBack;
    const double euft = r.schedule_c_part_3.EUFTClaimed;
    if (Above(r.investment_relief.total)) {
        PrintLabelledAmountAfterBlankLine(Caption(492).c_str(), -r.investment_relief.total);
        // Investment relief closes with its own rule only if the four amounts tested are all zero.
        // Any of them above zero is printed below and brings the rule at the end.
        if (!NonZero(training) && !NonZero(relief1) && !NonZero(relief2) && !NonZero(euft)) RuleInSecondSet(1003);
    }
    bool printed = false;
    // Prints a relief as a negative amount and notes that something was printed. Amounts of zero
    // or less leave no line.
    const auto line = [&printed](std::uint32_t caption, double amount) {
        if (!Above(amount)) return;
        PrintLabelledAmount(Caption(caption).c_str(), -amount);
        printed = true;
    };
    line(477, training);
    line(478, relief1);
    line(479, relief2);
    line(480, euft);
    line(481, actSetOff);
    if (printed) RuleInSecondSet(1003);
}

// Adds the other taxes due beneath the corporation tax. The subtotal is the corporation tax after
// reliefs plus these taxes; the caller asks for it when income tax or credits follow to be set
// against it.
void PrintOtherTaxPayable(double s419, double s747, double s501A, double levy, double surcharge,
                          double subtotal, bool printSubtotal) {
    rp_selectset(g_WrappedSet);
    bool printed = false;
    const auto line = [&printed](const std::string& label, double amount) {
        // Tests for nonzero, not above zero, so a negative amount is shown too.
        if (!NonZero(amount)) return;
        rp_print("@%s@%ulf\n", 1000, label.c_str(), 1003, amount, kPenceSpec);
        printed = true;
    };
    // The comparison is strict: a period starting on the date itself takes caption 614, and one
    // starting the day before takes 256.
    const bool beforeS455 = g_CurrentCTAPData.ctap_start.GetDay() < CBusinessTaxLegislationDates::GetDate(95);
    line(Caption(beforeS455 ? 256 : 614), s419);
    // A controlled foreign company's charge: under TIOPA 2010 Part 9A for a period beginning from 1 January 2013.
    const bool underTIOPA = CBusinessTaxLegislation::IsCFCChargeUnderTIOPA(g_CurrentCTAPData.ctap_start.GetDay());
    line(Caption(underTIOPA ? 639 : 257), s747);
    line(Caption(626), levy);
    line(Caption(629), surcharge);
    line(Caption(258), s501A);
    // With no other tax due there is nothing to add up, so the rule and the subtotal are both left
    // out.
    if (!printed) return;
    CReportingHelper::RuleOffColumn(1003);
    if (printSubtotal) rp_print("@%ulf\n", 1003, subtotal, kPenceSpec);
}

// Shows income tax deducted in the inner column 1002 and what is set off in 1003. With 1,000
// deducted and 600 used, 1002 shows 1,000, then 600, then 400 not utilised, while 1003 shows -600.
void PrintIncomeTaxDeductedLines(double itd, double used, double further, double notUsed, double net, bool printNet) {
    MakeFourSets();
    // Writes the normalised code back to the global, so code that runs later sees it in that form.
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    rp_selectset(g_WrappedSet);
    if (!Above(itd)) return;
    NewLine();
    rp_print("@%s@%ulf\n", 1000, Caption(489).c_str(), 1002, itd, kPenceSpec);
    if (Above(used)) rp_print("@Amount utilised@%ulf@%ulf\n", 1000, 1002, used, kPenceSpec, 1003, -used, kPenceSpec);
    if (NonZero(further)) rp_print("\n@%s@%ulf\n", 1000, Caption(490).c_str(), 1003, -further, kPenceSpec);
    if (kqdoubcmp(used, itd) < 0) {
        RuleInSecondSet(1002);
        rp_print("@%s@%ulf\n", 1000, Caption(491).c_str(), 1002, notUsed, kPenceSpec);
    }
    // The net figure is printed only when credits follow, since otherwise the total below states
    // it.
    if (Above(used)) {
        rp_selectset(g_SecondMainSet);
        CReportingHelper::RuleOffColumn(1003);
        rp_selectset(g_WrappedSet);
        if (printNet) rp_print("@%ulf\n", 1003, net, kPenceSpec);
    }
}

// The label is a bare pointer that is not owned. The entries made here point at string literals,
// which outlast any copy of the struct.
struct TaxCredit {
    const char* label;
    double amount;
};

// The credits set against the tax, in their printed order; the last is the tax already paid.
std::vector<TaxCredit> TaxCredits(const CT600Struct& r, const ctap_datastruct& d) {
    // Zero amounts stay in the list, so each credit keeps its position. Printing skips them, while
    // TaxCalculationCredits passes them on. Changing the order alters both the printout and the
    // positions its callers see.
    const CT600Reconciliation& c = r.reconciliation;
    return {
        {"Research & Development tax credit", c.ResearchDevTaxCredit},
        {"Vaccine tax credit", c.VaccineTaxCredit},
        {"Film tax credit", c.Film.TaxCredit},
        {"Drama tax credit", c.Drama.TaxCredit},
        {"Documentary tax credit", c.Documentary.TaxCredit},
        {"Animation tax credit", c.Animation.TaxCredit},
        {"Television tax credit", c.Television.TaxCredit},
        {"Children's Programming tax credit", c.ChildrensProgramming.TaxCredit},
        {"Video Games tax credit", c.VideoGames.TaxCredit},
        {"Theatre (touring production) tax credit", c.TheatreTouring.TaxCredit},
        {"Theatre (main rate) tax credit", c.TheatreMainRate.TaxCredit},
        {"Orchestra tax credit", c.Orchestra.TaxCredit},
        {"Museums (touring) tax credit", c.TouringMuseum.TaxCredit},
        {"Museums (main rate) tax credit", c.PermanentMuseum.TaxCredit},
        {"Research and Development expenditure credit", c.AboveTheLineTaxCredit},
        {"Land remediation tax credit", c.TotalSchedules},
        {"Life assurance company tax credit", c.LifeAssuranceCompanyTaxCredit},
        {"Enhanced Capital Allowances Tax Credit", c.CapitalAllowancesTaxCredit},
        {"Deductions under the construction industry scheme", c.CISDeductions},
        {"Corporation tax already paid", d.reconciliation_figure},
    };
}

// Works from the tax charged to the amount due. Reliefs and ACT give a, other taxes give b, income
// tax and the further deduction give e, and credits give g. Restitution tax and overpayments then
// give k. With e of 17,700 and credits of 20,000, g is -2,300, a repayment; restitution tax of 300
// makes k -2,000. All figures are worked out before the first line is printed.
double PrintTaxCalculation(double ct) {
    (void)ReadInvestmentRelief(g_ComputeCTAPCode, false);  // a page not read keeps its figures as they stand
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0.0;
    }
    // A CTAP whose expenditure credit is set against its tax shows the credit, the tax after it and what is paid out
    // as the return states them: its tax reconciliation is brought up to date first, as the return's pages do.
    CreditsAgainstTax paidOut;
    const counted_ptr<CAboveTheLine> claimed = busobjects::GetAboveTheLine(
        g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, CTAPNumber(g_ComputeCTAPCode), 0);
    // This has to come before the credits are collected below, because it brings the record's
    // reconciliation up to date and they are read from that record.
    if (ClaimsExpenditureCredit(*claimed)) static_cast<void>(ReadCreditsAgainstTax(g_ComputeCTAPCode, &paidOut));
    const ctap_datastruct& d = g_CurrentCTAPData;
    const int ctapNo = CTAPNumber(g_ComputeCTAPCode);
    const double act = d.act_set_off;
    const double a = ct - GetTaxReliefsTotal(ctapNo) - act;
    const double other = GetOtherTaxPayableTotal(ctapNo);
    const double b = a + other;
    const double itd = IncomeTaxDeductedOf(d);
    const double c = LesserOfAmounts(b, itd);
    const double notUsed = DifferenceOfAmounts(itd, c);
    const double further = r->deductions.LegacyDeduction;
    const double e = NetOfOptionalDeduction(b, c, further);
    const std::vector<TaxCredit> credits = TaxCredits(*r, d);
    // Adds the credits by the same above-zero test as the print loop, so the printed lines add up
    // to f.
    double f = 0.0;
    for (const TaxCredit& credit : credits)
        if (Above(credit.amount)) f += credit.amount;
    const double g = e - f;
    (void)ReadRestitutionTax(g_ComputeCTAPCode, false);  // a page not read keeps its figures as they stand
    // The restitution tax now payable, as the self-assessment of tax payable (box 528) adds it.
    const double restitution = RestitutionTaxBlockOf(*r).k35;
    const double overpayments = r->deductions.CoronavirusOverpaymentsDue;
    const double k = g + restitution + overpayments;

    rp_selectset(g_WrappedSet);
    PrintTaxReliefs(*r, act);
    // Shows the tax after ACT as a line of its own, when something further is to be added to it or
    // taken from it.
    if (Above(act) && (NonZero(other) || Above(itd) || NonZero(f))) PrintCorporationTaxLine(a);
    const double cfcLevy = r->controlled_foreign_companies.bank_levy;
    // The record holds the bank levy in two places and the larger is used, not their sum: 300 and
    // 500 give 500.
    const double levy = cfcLevy > r->deductions.BankLevyPayable ? cfcLevy : r->deductions.BankLevyPayable;
    PrintOtherTaxPayable(r->deductions.TaxPayableOnLoansToParticipators, r->deductions.CFCTaxPayable,
                         r->ring_fence_trades.TaxAt10Percent, levy, r->deductions.BankSurchargePayable, b,
                         NonZero(c) || NonZero(f));
    PrintIncomeTaxDeductedLines(itd, c, further, notUsed, e, NonZero(f));
    rp_selectset(g_WrappedSet);
    bool creditPrinted = false;
    for (const TaxCredit& credit : credits) {
        if (!Above(credit.amount)) continue;
        rp_print("@%s@%ulf\n", 1000, WrapToColumn(credit.label, kLabelWidth).c_str(), 1003, -credit.amount, kPenceSpec);
        creditPrinted = true;
    }
    if (creditPrinted) CReportingHelper::RuleOffColumn(1003);

    rp_selectset(g_WrappedSet);
    // A negative g is a repayment and is printed with its sign turned. Zero goes to the payable
    // side, where the nil spec applies.
    if (Below(g)) {
        // When restitution tax or overpayments are due they reduce the repayment: a g of -2,300
        // with restitution tax of 300 prints 2,300, -300 and then 2,000, which is -k.
        const double repayable = -g;
        if (!Above(restitution) && !Above(overpayments)) {
            PrintTaxRepayableTotal(repayable);
            if (Above(r->reconciliation.AboveTheLineTaxCredit))
                PrintRAndDAdjustmentAndRepayable(repayable, RAndDRepayableAdjustment(g_ComputeCTAPCode, repayable));
        } else {
            rp_print("@%a%s@%ulf\n", 1000, kHeadingAttribute, Caption(632).c_str(), 1003, repayable, kPenceSpec);
            NewLine();
            rp_print("@%s@%ulf\n", 1000, Caption(636).c_str(), 1003, -overpayments, kPenceSpec);
            rp_print("@%s@%ulf\n", 1000, Caption(630).c_str(), 1003, -restitution, kPenceSpec);
            CReportingHelper::RuleOffColumn(1003);
            PrintHeadingAmountNil(Caption(255).c_str(), -k);
        }
    } else if (!Above(restitution) && !Above(overpayments)) {
        PrintTaxPayableTotal(g);
    } else {
        rp_print("@%a%s@%ulf\n", 1000, kHeadingAttribute, Caption(631).c_str(), 1003, g, kPenceSpec);
        NewLine();
        rp_print("@%s@%ulf\n", 1000, Caption(636).c_str(), 1003, overpayments, kPenceSpec);
        rp_print("@%s@%ulf\n", 1000, Caption(630).c_str(), 1003, restitution, kPenceSpec);
        CReportingHelper::RuleOffColumn(1003);
        PrintHeadingAmountNil(Caption(254).c_str(), k);
    }
    rp_selectset(g_SecondMainSet);
    DoubleRule(1003);
    NewLine();
    // The expenditure credit left after the steps is paid to the company (box 880), apart from the tax.
    if (Above(paidOut.payable_rd_expenditure_credit))
        PrintLabelledAmountAfterBlankLine("Payable Research and Development expenditure credit",
                                          paidOut.payable_rd_expenditure_credit);
    // What the steps carry forward of it to the next period (box L150).
    if (ClaimsExpenditureCredit(*claimed)) {
        // Fetched again through a pointer that is not const, unlike r above. Without a record the
        // amount is taken as zero and no line is printed.
        CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
        const double carried =
            record != nullptr ? ResearchAndDevelopmentReportInfoOf(g_ComputeCTAPCode, record)->GetTotalCarriedForward()
                              : 0.0;
        if (Above(carried))
            PrintLabelledAmountAfterBlankLine("Research and Development expenditure credit carried forward", carried);
    }
    // Leaves the wrapped set selected, whichever of the optional lines above were printed.
    rp_selectset(g_WrappedSet);
    // Returns g, the figure before restitution tax and overpayments, so it differs from the
    // printed total when either is due.
    return g;
}

}  // namespace

// Gives the amounts in the printed order, zeros and negatives included. Adding them up to match
// the printed credits needs the same above-zero test.
std::vector<double> basic::TaxCalculationCredits(const CT600Struct& record, const ctap_datastruct& result) {
    std::vector<double> amounts;
    for (const TaxCredit& credit : TaxCredits(record, result)) amounts.push_back(credit.amount);
    return amounts;
}

// Sets the two tax figures side by side. It does not compare them: the caller in this file does so
// first and calls this only when the distribution figure is the higher.
void basic::PrintS13Lines(double tax, double distributionTax) {
    NewLine();
    // The amounts stand in the outermost amount column, beside their labels.
    rp_print("@%a%s@%ulf\n", 1000, 10, "Corporation tax chargeable under S13AB ICTA 1988:", 1003, tax, kPenceNilSpec);
    rp_print("@%a%s@%ulf\n", 1000, 10, "Net corporation tax chargeable under S13AA ICTA 1988:", 1003, distributionTax,
             kPenceNilSpec);
    rp_print("Use higher amount\n");
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    // The helper answers 0 when there are tax calculation figures, so the chosen amount is
    // repeated only if there are some.
    if (r != nullptr && HasNoTaxCalculationFigures(&g_CurrentCTAPData, r) == 0)
        rp_print("@%ulf\n", 1003, distributionTax, kPenceNilSpec);
}

// Prints the whole section and returns what PrintTaxCalculation returns: negative for a repayment.
// The global CTAP code and current CTAP data must already describe the period being printed. The
// code is normalised first, because each lookup below uses it.
double PrintCorporationTaxChargeable(RP_INIT_t* block) {
    MakeFourSets();
    rp_selectset(g_MainSet);
    double total = 0.0;
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    const ctap_datastruct& d = g_CurrentCTAPData;
    // Both slices are read below, so a non-null fy_slices must hold at least two entries even for
    // a period within one financial year.
    if (r == nullptr || d.fy_slices == nullptr) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return 0.0;
    }
    // The rate lines of each financial year as the return states them.
    (void)CalculateTaxChargeable(g_ComputeCTAPCode);  // always 1: a CTAP without figures keeps lines of zeros
    const FinancialYearSlice& slice1 = d.fy_slices[0];
    const FinancialYearSlice& slice2 = d.fy_slices[1];
    const bool twoYears = IsFinancialYearSliceReported(&d, &slice2, r) != 0;
    const bool franked = HasFrankedPaymentFigures(&d) != 0;
    // Turns the helper's negative answer round: true means that there are tax calculation figures.
    const bool taxFigures = HasNoTaxCalculationFigures(&d, r) == 0;

    rp_selectset(g_HeadingSet);
    rp_print("%aCORPORATION TAX CHARGEABLE\n", kHeadingAttribute);
    rp_selectset(g_MainSet);
    NewLine();

    const CNCDCTAPData* ncd = NCDDataOfCTAP();
    double tax = 0.0, ncdTax = 0.0;
    // Also fills in both tax figures, which are used further down only if the answer is true.
    const bool ncdHigher = IsNCDTaxHigher(ncd, &tax, &ncdTax);
    const int ncdFlag = r->non_corporate_distributions.ncd_applies;

    // Without chargeable profits no rate lines are printed and total stays at zero, yet the tax
    // calculation still runs, since other taxes or credits may remain.
    if (!Above(d.pcct)) {
        rp_selectset(g_WrappedSet);
        if (franked || taxFigures) {
            PrintCorporationTaxLine(0.0);
            if (franked && !NonZero(d.act_set_off)) CReportingHelper::RuleOffColumn(1003);
        }
    } else {
        // Works on a copy so that the stored slices keep their own figures.
        FinancialYearSlice copy = slice1;
        // When one year is reported, the second slice is folded into the first. Limits of 20,000
        // and 30,000 become 50,000, matched against the combined profits. Figures not added here,
        // such as the days and the fractions, stay those of the first slice.
        if (!twoYears) {
            copy.profits += slice2.profits;
            copy.second_profits += slice2.second_profits;
            copy.fii += slice2.fii;
            copy.upper_limit += slice2.upper_limit;
            copy.lower_limit += slice2.lower_limit;
            copy.ring_fence_upper_limit += slice2.ring_fence_upper_limit;
            copy.ring_fence_lower_limit += slice2.ring_fence_lower_limit;
        }
        const double amount1 =
            PrintFinancialYearRates(block, copy, twoYears ? 1001 : 1002, d.fy1_year, twoYears, 1, false);
        if (!twoYears && !franked) {
            RuleInSecondSet(1003);
            if (taxFigures) PrintCorporationTaxLine(amount1);
        }
        total = amount1;
        rp_selectset(g_WrappedSet);
        const int n = NumberOfNCDYears();
        // A second block needs two reported years or several NCD periods. Under the distribution
        // rules with two years but one NCD period, the block itself is skipped while the rule and
        // total still print.
        if (twoYears || (n > 1 && ncdFlag == 1)) {
            if (ncdFlag == 0 || n >= 2) {
                // The blank line parts the two blocks when the second has profits, or when the NCD
                // rate exceeds the underlying rate.
                if (NonZero(slice2.profits) ||
                    (ncdFlag == 1 && ncd != nullptr && ncd->GetNCDRate() > ncd->GetUnderlyingRate()))
                    NewLine();
                total += PrintFinancialYearRates(block, slice2, 1002, d.fy1_year + 1, twoYears, 2, true);
            }
            RuleInSecondSet(1003);
            // With franked payment figures the total stands without a caption.
            if (franked)
                rp_print("@%ulf\n", 1003, total, kPenceSpec);
            else if (taxFigures || ncdHigher)
                PrintCorporationTaxLine(total);
        }
    }
    if (ncdHigher) {
        rp_selectset(g_SecondMainSet);
        DoubleRule(1003);
        NewLine();
        rp_selectset(g_WrappedSet);
        PrintS13Lines(tax, ncdTax);
        // The higher distribution tax replaces the year totals as the starting figure of the tax
        // calculation.
        total = ncdTax;
    }
    return PrintTaxCalculation(total);
}
