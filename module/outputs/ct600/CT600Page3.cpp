// Page 3 of the main return: deductions and reliefs down to the profits chargeable, and the tax calculation by
// financial year (fixed boxes before the version-3 return, numbered electronic rows from it).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ncd/NCDFinancialYearData.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"

using namespace ct600pages;

namespace {

constexpr const char* kSource = "CT600Page3";
constexpr long kDeductions = 30059;
constexpr long kTaxCalculation = 30076;

// Entries 16 to 20 stand after the main run, so their indexes are out of step with the order in
// which the fill function writes them. Adding a box at the end leaves the existing indexes
// unchanged; adding one in the middle shifts those after it.
constexpr SectionBox kDeductionsBoxes[] = {
    {719, "Box 22", true},  {720, "Box 23", true},  {721, "Box 24", false}, {722, "Box 25", true},
    {723, "Box 26", true},  {724, "Box 27", true},  {725, "Box 28", true},  {734, "Box 29", true},
    {727, "Box 30", false}, {726, "Box 31", false}, {728, "Box 32", false}, {729, "Box 33", true},
    {730, "Box 34", true},  {731, "Box 35", false}, {732, "Box 36", true},  {733, "Box 37", false},
    {736, "Box 169", true},  {60263, "Box 263", true}, {60285, "Box 285", true},
    {60312, "Box 312", true}, {60325, "Box 325", false},
};
// Index 5 is the first year's box and 15 the second's. Each is followed by three rows of profit,
// rate and tax, at 6 to 14 and 16 to 24, and the total tax is at 25. The row functions compute
// their positions from this layout, so it has to stay regular.
constexpr SectionBox kTaxCalculationBoxes[] = {
    {3734, "FII", false},
    {3039, "No of associated companies in this period", false},
    {737, "No Ass FY1", false},
    {738, "No Ass FY2", false},
    {3042, "small rate check", false},
    {739, "FY1", false},
    {740, "Amount of profit1", false},
    {741, "Rate of tax1", false},
    {742, "Tax1", false},
    {743, "Amount of profit2", true},
    {744, "Rate of tax2", true},
    {745, "Tax2", true},
    {746, "Amount of profit3", true},
    {747, "Rate of tax3", true},
    {748, "Tax3", true},
    {749, "FY2", false},
    {750, "Amount of profit4", false},
    {751, "Rate of tax4", false},
    {752, "Tax4", false},
    {753, "Amount of profit5", true},
    {754, "Rate of tax5", true},
    {755, "Tax5", true},
    {756, "Amount of profit6", true},
    {757, "Rate of tax6", true},
    {758, "Tax6", true},
    {759, "CT Chargeable", false},
};

// A profit to whole pounds, the money rule of the module.
double RoundedProfit(double profit) { return kqround(profit, 0, 2); }
// Tax on a profit rounded to whole pounds; the product itself is not rounded.
double TaxOnRounded(double profit, double rate) { return RoundedProfit(profit) * rate / 100.0; }

void Text(const std::string& text, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    WriteStringBoxById(text.c_str(), boxes, index, fillMode, parent, element, false, 0);
}
void Year(std::uint16_t year, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    Text(std::to_string(year), boxes, index, fillMode, parent, element);
}

}  // namespace

// Two decimals are always shown: 19 gives "19.00%" and 26.5 gives "26.50%". A rate with more
// decimals is rounded here, which is why the non-corporate distribution rows use ExactRateText
// instead.
std::string CT600RateText(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%2.2f%%", rate);
    return text;
}

bool FillCT600Page3DeductionsAndReliefs(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    // A reader that fails reports itself; the page shows what the record holds.
    static_cast<void>(ReadDeductionsAndReliefs(code));
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    // Profits before deductions decide below whether boxes 300 and 315 have something to state.
    const double before = r->income.b.ProfitsBeforeOtherDeductions;
    const long p = kDeductions;

    WriteMoneyBoxById(d.ManagementExpenses, boxes, 2, fillMode, p, 30062, false);
    WriteMoneyBoxById(d.TradingLosses, boxes, 8, fillMode, p, 30068, false);
    Tick(d.TradingLossesIncludeCarryBack != 0, boxes, 9, fillMode, p, 30069);
    WriteMoneyBoxById(d.QualifyingDonations, boxes, 13, fillMode, p, 30073, false);
    // The chargeable profits are written when there was a profit to start from or one of these
    // four deductions; a CTAP with none of them leaves the box alone.
    if (NonZero(before) || NonZero(d.ManagementExpenses) || NonZero(d.TradingLosses) || NonZero(d.GroupRelief) ||
        NonZero(d.QualifyingDonations))
        WriteMoneyBoxById(d.profits, boxes, 15, fillMode, p, 30075, false);

    if (IsDetailedReturn(fillMode)) {
        // Box 240 holds the losses on shares set against income as the computation uses them: those on unquoted
        // shares (CTA 2010 s.68) with the corporate venturing scheme's (FA 2000 Sch 15 Part 8), the figure box 295's
        // total takes.
        WriteMoneyBoxById(d.CVSLossRelief, boxes, 0, fillMode, p, 30060, false);
        Tick(d.CVSLossReliefIncluded != 0, boxes, 1, fillMode, p, 30061);
        WriteMoneyBoxById(d.InterestDistributions, boxes, 3, fillMode, p, 30063, false);
        if (d.RingFencedProfitsIncluded != 0.0)
            WriteMoneyBoxById(d.RingFencedProfitsIncluded, boxes, 16, fillMode, p, 31046, false);
        WriteMoneyBoxById(d.ScheduleALosses, boxes, 4, fillMode, p, 30064, false);
        WriteMoneyBoxById(d.CapitalAllowances, boxes, 5, fillMode, p, 30065, false);
        WriteMoneyBoxById(d.NonTradeDeficits.GetVal(), boxes, 6, fillMode, p, 30066, false);
        WriteMoneyBoxById(d.NonTradingLosses, boxes, 7, fillMode, p, 30067, false);
        WriteMoneyBoxById(d.TotalDeductionsAndReliefs, boxes, 11, fillMode, p, 30071, false);
        WriteMoneyBoxById(d.CarriedForwardNonTradeDeficits, boxes, 17, fillMode, p, 30701, false);
        WriteMoneyBoxById(d.TradingLossesCarriedForwardClaimed, boxes, 18, fillMode, p, 30702, false);
        WriteMoneyBoxById(d.GroupReliefForCarriedForwardLosses, boxes, 19, fillMode, p, 30703, false);
        // The box array is handed over in print mode only; in any other mode this call gets a null
        // pointer instead of the array.
        WriteMoneyBoxById(d.NorthernIrelandProfitsIncluded, fillMode == 1 ? boxes : nullptr, 20, fillMode, p, 30333,
                          false);
        // Box 300 is required once box 235 is above 0, stated as 0 when the deductions take every profit (a
        // return with box 235 above 0 and no box 300 is refused); never below 0.
        if (NonZero(before) || (Equal(before - d.profits, 0.0) && NonZero(d.profits)))
            WriteMoneyBoxById(d.ProfitsBeforeChargesAndGroupRelief, boxes, 12, fillMode, p, 30072,
                              kqdoubcmp(before, 0.0) >= 0);
        WriteMoneyBoxById(d.GroupRelief, boxes, 14, fillMode, p, 30074, false);
    }
    // This box stands outside the detailed block, so the short return gets it too.
    WriteMoneyBoxById(d.NonTradeCapitalAllowances, boxes, 10, fillMode, p, 30070, false);
    return true;
}

// The record is found by g_ComputeCTAPCode, while the computed result and the tax calculation go
// by g_CurrentCTAPCode. Both have to stand for the same CTAP, or the page would combine the
// figures of two.
bool FillCT600Page3TaxCalculation(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_CurrentCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || GetCTAPDataForCTAP(code) == nullptr) return true;
    // The refresh reports its own failures; the page shows what the record then holds.
    static_cast<void>(ReadDeductionsAndReliefs(g_ComputeCTAPCode));
    // The deductions are refreshed before the tax is calculated, and the boxes are written after
    // both. Writing a box earlier could show the tax of a previous calculation.
    static_cast<void>(CalculateTaxChargeable(code));
    static_cast<void>(ReadDeductions(code));
    const CT600TaxCalculation& t = r->tax_calculation;
    const long p = kTaxCalculation;

    WriteMoneyBoxById(t.franked_investment_income, boxes, 0, fillMode, p, 30077, false);
    // Looked up after the calculation, so that the dates and the counts of associated companies
    // are not read ahead of it.
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    // The electronic return has the associated companies section only for a CTAP ending on or after 1 April 2023,
    // when the number of associated companies sets the rate again; the printed page keeps its boxes.
    const bool associates = fillMode != 2 || StatesMarginalReliefInBox435(result->ctap_end.GetDay());
    // The counts as the computation shared each year's limits by them: where the two years of the CTAP were shared
    // by different counts, boxes 327 and 328 state each year's; else box 326 states the one count.
    const std::int32_t first = std::max(result->associates_used_fy1, 0);
    // A negative count is taken as 0, so the boxes cannot show a number below 0.
    const std::int32_t second = std::max(result->associates_used_fy2, 0);
    // An electronic return for a CTAP that ended before 1 April 2023 takes the empty branch and
    // gets none of the three count boxes.
    if (!associates) {
        // nothing of the section
    } else if (result->fy2_days > 0 && first != second) {
        // With days in a second year and counts of 1 and 3, index 2 shows 1 and index 3 shows 3,
        // and the single box at index 1 stays unwritten.
        Text(std::to_string(first), boxes, 2, fillMode, p, 30079);
        Text(std::to_string(second), boxes, 3, fillMode, p, 30080);
    } else {
        // Equal counts make the choice between them irrelevant; when the CTAP has no days in a
        // second year, the larger of the two is stated.
        Text(std::to_string(std::max(first, second)), boxes, 1, fillMode, p, 30078);
    }
    // The rate check is not run at all when the associated companies section is left out.
    if (associates && CheckCT600RatesForPeriod(result->ctap_start.GetDay(), result->ctap_end.GetDay(), r))
        Tick(true, boxes, 4, fillMode, p, 30081);

    // When these rows are printed they fill the year boxes, the rows and the total themselves.
    // Going on would write the ordinary calculation into the same indexes, so the function ends
    // here.
    if (fillMode == 1 && PrintCT600Page3NonCorporateDistributionRows(boxes, *r, p)) return true;
    // A CTAP from before the legislation date uses the fixed boxes in both fill modes. A later one
    // is split by mode: rows at computed indexes for the print, numbered element names for the
    // electronic return.
    if (CTAPStartsBeforeLegislationDate(code)) FillCT600Page3FinancialYearBoxes(boxes, fillMode, *r, p);
    else if (fillMode == 1) PrintCT600Page3FinancialYearRows(boxes, *r, p);
    else FillCT600Page3FinancialYearRows(*r, fillMode, p);
    return true;
}

// Writes up to two years of profit, rate and tax, with a separate row for ring fence profits where
// the CTAP has both kinds.
void FillCT600Page3FinancialYearBoxes(TAXI_BOXDATA* boxes, int fillMode, const CT600Struct& r, long p) {
    const CT600TaxCalculation& t = r.tax_calculation;
    const CTChargeStruct& m = t.main_lines;
    const double chargeable = r.deductions_and_reliefs.profits;
    // Without chargeable profits nothing is written, neither the years nor a total of 0.
    if (Equal(chargeable, 0.0)) return;
    Year(m.fy1_year, boxes, 5, fillMode, p, 30082);
    // What the main lines leave of the chargeable profits. With 100,000 chargeable and main lines
    // of 40,000 and 30,000, 30,000 remains and ring fence profits get a row of their own; when the
    // main lines cover everything, the result is 0 and they do not.
    const double remaining = NotBelowZero(chargeable - m.fy1_profit - m.fy2_profit);

    // The short and the detailed return are told apart as the print decides, in both fill modes.
    if (!IsDetailedReturn(1)) {
        WriteMoneyBoxById(m.fy1_profit, boxes, 6, fillMode, p, 30083, false);
        Text(CT600RateText(m.fy1_rate), boxes, 7, fillMode, p, 30084);
        // A second year of 0 means that the CTAP lies in one financial year, and indexes 15 to 18
        // stay unwritten.
        if (m.fy2_year != 0) {
            Year(m.fy2_year, boxes, 15, fillMode, p, 30086);
            WriteMoneyBoxById(m.fy2_profit, boxes, 16, fillMode, p, 30087, true);
            Text(CT600RateText(m.fy2_rate), boxes, 17, fillMode, p, 30088);
            WriteMoneyBoxById(TaxOnRounded(m.fy2_profit, m.fy2_rate), boxes, 18, fillMode, p, 30089, true);
        }
        // The first year's tax is worked out from its profit in whole pounds: 50,000 at 19 gives
        // 50,000 * 19 / 100 = 9,500.
        if (NonZero(m.fy1_profit))
            WriteMoneyBoxById(TaxOnRounded(m.fy1_profit, m.fy1_rate), boxes, 8, fillMode, p, 30085, false);
        // The total is the record's own figure and is not added up from the rows above.
        WriteMoneyBoxById(t.corporation_tax, boxes, 25, fillMode, p, 30090, false);
        return;
    }

    const CT600TaxLine& rf1 = t.ring_fence_fy1;
    // The first year has three cases. Ring fence profits beside other profits take the second row,
    // indexes 9 to 11. Ring fence profits equal to the main line take the first row under their
    // own element numbers. Otherwise the first row holds the main line, if it has a profit.
    if (NonZero(rf1.profit) && Positive(remaining) && NonZero(rf1.rate)) {
        WriteMoneyBoxById(RoundedProfit(m.fy1_profit), boxes, 6, fillMode, p, 30083, false);
        Text(CT600RateText(m.fy1_rate), boxes, 7, fillMode, p, 30084);
        if (NonZero(m.fy1_profit))
            WriteMoneyBoxById(TaxOnRounded(m.fy1_profit, m.fy1_rate), boxes, 8, fillMode, p, 30085, false);
        WriteMoneyBoxById(rf1.profit, boxes, 9, fillMode, p, 31048, false);
        Text(CT600RateText(rf1.rate), boxes, 10, fillMode, p, 31050);
        WriteMoneyBoxById(TaxOnRounded(rf1.profit, rf1.rate), boxes, 11, fillMode, p, 31052, false);
    } else if (Equal(rf1.profit, m.fy1_profit) && NonZero(m.fy1_profit)) {
        // Main line and ring fence profit are the same amount here, so it is written once; filling
        // both rows would state the profit twice.
        WriteMoneyBoxById(RoundedProfit(rf1.profit), boxes, 6, fillMode, p, 31048, false);
        Text(CT600RateText(rf1.rate), boxes, 7, fillMode, p, 31050);
        WriteMoneyBoxById(TaxOnRounded(rf1.profit, rf1.rate), boxes, 8, fillMode, p, 31052, false);
    } else if (NonZero(m.fy1_profit)) {
        WriteMoneyBoxById(RoundedProfit(m.fy1_profit), boxes, 6, fillMode, p, 30083, false);
        Text(CT600RateText(m.fy1_rate), boxes, 7, fillMode, p, 30084);
        WriteMoneyBoxById(TaxOnRounded(m.fy1_profit, m.fy1_rate), boxes, 8, fillMode, p, 30085, false);
    }

    if (m.fy2_year != 0) {
        Year(m.fy2_year, boxes, 15, fillMode, p, 30086);
        // The second year has its figures but the first has no main profit, so the first row
        // states 0 and its rate instead of staying empty beside its year.
        if (m.fy1_profit == 0.0) {
            WriteMoneyBoxById(0.0, boxes, 6, fillMode, p, 30083, true);
            Text(CT600RateText(m.fy1_rate), boxes, 7, fillMode, p, 30084);
        }
        const CT600TaxLine& rf2 = t.ring_fence_fy2;
        // Same choice as for the first year, with the main line at 16 to 18 and the ring fence row
        // at 19 to 21.
        if (NonZero(rf2.profit) && Positive(remaining) && NonZero(rf2.rate)) {
            WriteMoneyBoxById(rf2.profit, boxes, 19, fillMode, p, 31049, false);
            Text(CT600RateText(rf2.rate), boxes, 20, fillMode, p, 31051);
            WriteMoneyBoxById(TaxOnRounded(rf2.profit, rf2.rate), boxes, 21, fillMode, p, 31053, false);
            WriteMoneyBoxById(m.fy2_profit, boxes, 16, fillMode, p, 30087, true);
            Text(CT600RateText(m.fy2_rate), boxes, 17, fillMode, p, 30088);
            WriteMoneyBoxById(TaxOnRounded(m.fy2_profit, m.fy2_rate), boxes, 18, fillMode, p, 30089, true);
        } else if (Equal(rf2.profit, m.fy2_profit) && NonZero(m.fy2_profit)) {
            WriteMoneyBoxById(rf2.profit, boxes, 16, fillMode, p, 31049, true);
            Text(CT600RateText(rf2.rate), boxes, 17, fillMode, p, 31051);
            WriteMoneyBoxById(TaxOnRounded(rf2.profit, rf2.rate), boxes, 18, fillMode, p, 31053, false);
        } else {
            // This branch also takes a second year without profit; profit and tax are then passed
            // as 0 with the last argument true.
            WriteMoneyBoxById(m.fy2_profit, boxes, 16, fillMode, p, 30087, true);
            Text(CT600RateText(m.fy2_rate), boxes, 17, fillMode, p, 30088);
            WriteMoneyBoxById(TaxOnRounded(m.fy2_profit, m.fy2_rate), boxes, 18, fillMode, p, 30089, true);
        }
    }
    WriteMoneyBoxById(t.corporation_tax, boxes, 25, fillMode, p, 30090, false);
}

// Sends each year's lines as numbered elements. There are no boxes in this mode, so the writers
// get a null array and index 0.
void FillCT600Page3FinancialYearRows(const CT600Struct& r, int fillMode, long p) {
    if (fillMode != 2) return;  // the rows have no place on the printed page
    if (Equal(r.deductions_and_reliefs.profits, 0.0)) return;
    // The row writers take element names, because a name ending in a row number has no string
    // number of its own; the parent is therefore turned into its name as well.
    const std::string parent = CStringTableCTax::GetString(static_cast<std::uint32_t>(p)).c_str();
    const CTChargeStruct& m = r.tax_calculation.main_lines;
    TaxCalculationLines lines;
    if (m.fy1_year != 0) {
        Year(m.fy1_year, nullptr, 0, fillMode, p, 30082);
        BuildTaxCalculationLines(0, &r, &lines);
        // The names are given in the order tax, rate, profit, while the rows are written as
        // profit, rate, tax; swapping two of them would put figures under the wrong elements.
        WriteTaxCalculationRows(lines, fillMode, parent, TaxRowElementNames("TaxFY1_Row", "TaxRateFY1_Row",
                                                                            "ProfitFY1_Row"));
    }
    if (m.fy2_year != 0) {
        Year(m.fy2_year, nullptr, 0, fillMode, p, 30086);
        // The container of the first year is passed again, so the second year's rows depend on
        // this call refilling it.
        BuildTaxCalculationLines(1, &r, &lines);
        WriteTaxCalculationRows(lines, fillMode, parent, TaxRowElementNames("TaxFY2_Row", "TaxRateFY2_Row",
                                                                            "ProfitFY2_Row"));
    }
    WriteMoneyBoxById(r.tax_calculation.corporation_tax, nullptr, 0, fillMode, p, 30090, false);
}

// Prints the calculated lines of each year into the three fixed rows that the form has for it.
void PrintCT600Page3FinancialYearRows(TAXI_BOXDATA* boxes, const CT600Struct& r, long p) {
    if (Equal(r.deductions_and_reliefs.profits, 0.0)) return;
    const CTChargeStruct& m = r.tax_calculation.main_lines;
    // Per financial year: the index of its year box, of its first row's profit box, and the year.
    const struct {
        int year_box;
        int first_row;
        std::uint16_t year;
    } years[2] = {{5, 6, m.fy1_year}, {15, 16, m.fy2_year}};
    for (int fy = 0; fy < 2; ++fy) {
        // A year of 0 is one the CTAP does not reach; its boxes stay unwritten.
        if (years[fy].year == 0) continue;
        Year(years[fy].year, boxes, years[fy].year_box, 1, p, fy == 0 ? 30082 : 30086);
        TaxCalculationLines lines;
        BuildTaxCalculationLines(fy, &r, &lines);
        int row = 0;
        for (const auto& [key, line] : lines) {
            if (row == 3) break;  // the form has three rows a year
            // The third row of the second year starts at 16 + 3 * 2 = 22 and ends at 24. A fourth
            // row would run into the next box group: 6 + 9 = 15 is the second year's box, and 16 +
            // 9 = 25 is the total.
            const int at = years[fy].first_row + 3 * row;
            WriteMoneyBoxById(line.profit, boxes, at, 1, p, fy == 0 ? 30083 : 30087, true);
            Text(CT600RateText(line.rate), boxes, at + 1, 1, p, fy == 0 ? 30084 : 30088);
            WriteMoneyBoxById(line.tax, boxes, at + 2, 1, p, fy == 0 ? 30085 : 30089, true);
            ++row;
        }
    }
    // Taken from the record, so the total does not depend on how many rows were printed.
    WriteMoneyBoxById(r.tax_calculation.corporation_tax, boxes, 25, 1, p, 30090, false);
}

namespace {

// Gives null when the record does not say that the rules apply or when the account period has no
// data, and callers treat null as the ordinary calculation. The data is looked up by
// g_ComputeCTAPCode, so the record passed in has to be that CTAP's.
const CNCDCTAPData* NonCorporateDistributionData(const CT600Struct& r) {
    if (r.non_corporate_distributions.ncd_applies != 1) return nullptr;
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(g_ComputeCTAPCode));
    return period != nullptr ? period->GetCTAPData(ctapNo) : nullptr;
}

// A rate with as many decimals as it has (two at least, four at most): "19.00%", "11.875%", "15.4473%", so that the
// profits at the rate give the tax beside them.
std::string ExactRateText(double rate) {
    // Tries two decimals, then three. For 11.875, 1187.5 is not whole but 11875 is, so three
    // decimals are used; a rate that is whole at neither scale falls through to four.
    for (int decimals = 2; decimals < 4; ++decimals) {
        const double scale = decimals == 2 ? 100.0 : 1000.0;
        // The small tolerance absorbs binary rounding in the product; an exact comparison could
        // give a rate of two decimals a longer text.
        if (std::fabs(rate * scale - std::round(rate * scale)) < 1e-6) {
            char text[32];
            std::snprintf(text, sizeof text, "%.*f%%", decimals, rate);
            return text;
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4f%%", rate);
    return text;
}

}  // namespace

// Asks the same question as NonCorporateDistributionRows without building the rows, so the two
// conditions have to stay alike.
bool NonCorporateDistributionRulesGiveTheTax(const CT600Struct& r) {
    const CNCDCTAPData* data = NonCorporateDistributionData(r);
    return data != nullptr && IsNCDTaxHigher(data, nullptr, nullptr);
}

bool NonCorporateDistributionRows(const CT600Struct& r, std::vector<NonCorporateDistributionYearRows>* out) {
    // Cleared before the checks, so a false result leaves an empty list and not the rows of an
    // earlier call.
    out->clear();
    const CNCDCTAPData* data = NonCorporateDistributionData(r);
    if (data == nullptr || !IsNCDTaxHigher(data, nullptr, nullptr)) return false;
    const CTChargeStruct& m = r.tax_calculation.main_lines;
    const CNCDFinancialYearDataCollection& years = data->GetPeriodsData();
    // The form has places for two financial years, so no more than two are taken.
    for (std::size_t i = 0; i < years.Size() && i < 2; ++i) {
        const CNCDFinancialYearData& y = *years.Item(i);
        NonCorporateDistributionYearRows year;
        year.year = y.GetFinancialYear();
        // The year's place on the form: the first financial year's rows or the second's.
        year.place = y.GetFinancialYear() == m.fy2_year && m.fy2_year != 0 ? 1 : 0;
        // Profits not charged at the distribution rate bear the underlying rate: profits of 10,000
        // with 4,000 charged leave 6,000 for the second line. A charge above the profits leaves 0,
        // and that line is then dropped.
        const double rest = NotBelowZero(y.GetProfits() - y.GetCharged());
        const NonCorporateDistributionYearRows::Line lines[2] = {
            {y.GetCharged(), y.GetNCDRate(), y.GetTaxAtNCDRate()},
            {rest, y.GetUnderlyingRate(), y.GetTaxAtUnderlyingRate()}};
        for (const auto& line : lines) {
            // Tested after rounding, so an amount that comes to 0 whole pounds gets no row, and
            // the next line moves up into its place.
            if (!NonZero(RoundedProfit(line.profit))) continue;
            // Profit goes to whole pounds and tax to two decimals here, before anything is printed
            // or added up.
            year.lines[year.count++] = {RoundedProfit(line.profit), line.rate, kqround(line.tax, 2, 2)};
        }
        // A year is kept even when both of its lines were dropped; the print then shows the year
        // without rows.
        out->push_back(year);
    }
    return true;
}

// Adds the tax amounts as already rounded in the rows, so the printed total equals the sum of the
// printed lines.
double NonCorporateDistributionRowsTax(const std::vector<NonCorporateDistributionYearRows>& years) {
    double total = 0.0;
    for (const NonCorporateDistributionYearRows& y : years)
        for (int k = 0; k < y.count; ++k) total += y.lines[k].tax;
    return total;
}

// False is returned before any box is touched, which lets the caller print the ordinary rows
// instead.
bool PrintCT600Page3NonCorporateDistributionRows(TAXI_BOXDATA* boxes, const CT600Struct& r, long p) {
    std::vector<NonCorporateDistributionYearRows> years;
    if (!NonCorporateDistributionRows(r, &years)) return false;
    for (const NonCorporateDistributionYearRows& y : years) {
        const int fy = y.place;
        Year(static_cast<std::uint16_t>(y.year), boxes, fy == 0 ? 5 : 15, 1, p, fy == 0 ? 30082 : 30086);
        for (int row = 0; row < y.count; ++row) {
            const NonCorporateDistributionYearRows::Line& line = y.lines[row];
            // A year holds at most two lines, so the highest index reached is 16 + 3 + 2 = 21 and
            // the third row stays unused.
            const int at = (fy == 0 ? 6 : 16) + 3 * row;
            WriteMoneyBoxById(line.profit, boxes, at, 1, p, fy == 0 ? 30083 : 30087, true);
            Text(ExactRateText(line.rate), boxes, at + 1, 1, p, fy == 0 ? 30084 : 30088);
            WriteMoneyBoxById(line.tax, boxes, at + 2, 1, p, fy == 0 ? 30085 : 30089, true);
        }
    }
    // The rows' own total is printed, not the record's corporation tax, so that it agrees with the
    // lines above it.
    WriteMoneyBoxById(NonCorporateDistributionRowsTax(years), boxes, 25, 1, p, 30090, false);
    return true;
}

void WriteTaxCalculationRows(const TaxCalculationLines& lines, int fillMode, const std::string& parentName,
                             const TaxRowElementNames& names) {
    // Numbering starts at 1 and begins again with each call, so the first profit of a year becomes
    // "ProfitFY1_Row1". Unlike the print, there is no limit of three rows.
    int row = 1;
    for (const auto& [key, line] : lines) {
        const std::string number = std::to_string(row);
        WriteMoneyBoxByStdNames(line.profit, nullptr, 0, fillMode, parentName, names.profit + number, true);
        WriteStdStringBoxByNames(CT600RateText(line.rate), nullptr, 0, fillMode, parentName, names.rate + number,
                                 false, 0);
        WriteMoneyBoxByStdNames(line.tax, nullptr, 0, fillMode, parentName, names.tax + number, true);
        ++row;
    }
}

// The fill result is dropped and 0 returned in every case; a CTAP without a record simply leaves
// the boxes as fetched.
int FetchCT600Page3DeductionsAndReliefsBoxes() {
    TAXI_BOXDATA boxes[std::size(kDeductionsBoxes)] = {};
    FetchSection(kDeductionsBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page3DeductionsAndReliefs(boxes, 1));
    return 0;
}

int FetchCT600Page3TaxCalculationBoxes() {
    TAXI_BOXDATA boxes[std::size(kTaxCalculationBoxes)] = {};
    FetchSection(kTaxCalculationBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page3TaxCalculation(boxes, 1));
    return 0;
}
