/*
 * Fills the tax calculation boxes of two layouts from one record. Each fetcher requests its own
 * range of a shared slot numbering, notes in g_shortCaller which of them is calling, and then
 * calls the common filler. The filler brings the sections up to date, and writes only if the
 * caller's layout agrees with the kind of return. Both layouts go through FillFrom, which differs
 * between them only in its starting slot.
 */
#include "outputs/ct600/pages/return/TaxCalculationFormFilling.h"

#include <cstdio>
#include <string>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/pages/framework/PageBoxes.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxCalculation.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr const char* kSource = "TaxCalculationFormFilling.cpp";

// Which fetcher called the filler: 1 the short return's (callback 53), 0 the detailed return's (callback 54).
int g_shortCaller = 0;

// Slot 0, the profits box, exists only in this set. Slots 1 to 14 follow the same order as slots
// 15 to 28 of the detailed table, which lets FillFrom serve both.
constexpr PageBoxRequest kShortBoxes[] = {
    {533, 0, "PCCT could not be retrieved"},
    {534, 1, "FII could not be retrieved"},
    {535, 2, "FY1 could not be retrieved"},
    {536, 3, "No Ass FY1 could not be retrieved"},
    {537, 4, "FY2 could not be retrieved"},
    {538, 5, "No Ass FY2 could not be retrieved"},
    {539, 6, "FY1 could not be retrieved"},
    {540, 7, "Profit FY1 could not be retrieved"},
    {541, 8, "Tax rate FY1 could not be retrieved"},
    {542, 9, "Tax FY1 could not be retrieved"},
    {549, 10, "FY2 could not be retrieved"},
    {550, 11, "Profit FY2 could not be retrieved"},
    {551, 12, "Tax rate FY2 could not be retrieved"},
    {552, 13, "Tax FY2 could not be retrieved"},
    {559, 14, "CT Chargeable could not be retrieved"},
};

constexpr PageBoxRequest kDetailedBoxes[] = {
    {734, 15, "FII could not be retrieved"},
    {735, 16, "FY1 could not be retrieved"},
    {736, 17, "No Ass FY1 could not be retrieved"},
    {737, 18, "FY2 could not be retrieved"},
    {738, 19, "No Ass FY2 could not be retrieved"},
    {739, 20, "FY1 could not be retrieved"},
    {740, 21, "Profit FY1 could not be retrieved"},
    {741, 22, "Tax rate FY1 could not be retrieved"},
    {742, 23, "Tax FY1 could not be retrieved"},
    {749, 24, "FY2 could not be retrieved"},
    {750, 25, "Profit FY2 could not be retrieved"},
    {751, 26, "Tax rate FY2 could not be retrieved"},
    {752, 27, "Tax FY2 could not be retrieved"},
    {759, 28, "CT Chargeable could not be retrieved"},
};

void Number(long value, TAXI_BOXDATA* box) {
    CBoxHelper::String2Box(std::to_string(value).c_str(), box, 0);
}

// Always two decimals and a percent sign: 19 becomes "19.00%". The rate is printed as held, so it
// must already be a percentage and not a fraction.
void Rate(double rate, TAXI_BOXDATA* box) {
    char text[32];
    std::snprintf(text, sizeof text, "%2.2lf%%", rate);
    CBoxHelper::String2Box(text, box, 0);
}

// The figures from the franked investment income to the corporation tax, into the boxes from `first` on.
void FillFrom(const CT600Struct& r, TAXI_BOXDATA* boxes, int first) {
    const CT600TaxCalculation& t = r.tax_calculation;
    const CTChargeStruct& c = t.main_lines;
    // Rebased so that the same offsets fit both layouts: the corporation tax at b[13] lands in
    // slot 14 when first is 1, and in slot 28 when it is 15.
    TAXI_BOXDATA* b = boxes + first;
    CBoxHelper::Money2Box(t.franked_investment_income, &b[0]);
    Number(t.fy1_year, &b[1]);
    Number(static_cast<long>(t.fy1_associates), &b[2]);
    // A year of 0 means there is no second financial year, and its boxes stay empty. The charge
    // lines below hold their own second year and are tested separately.
    if (t.fy2_year != 0) {
        Number(t.fy2_year, &b[3]);
        Number(static_cast<long>(t.fy2_associates), &b[4]);
    }
    Number(c.fy1_year, &b[5]);
    CBoxHelper::Money2Box(c.fy1_profit, &b[6]);
    Rate(c.fy1_rate, &b[7]);
    // Zero tax leaves the box empty, although the profit and rate beside it are still written.
    if (kqdoubcmp(c.fy1_tax, 0.0) != 0) CBoxHelper::Money2Box(c.fy1_tax, &b[8]);
    if (c.fy2_year != 0) {
        Number(c.fy2_year, &b[9]);
        CBoxHelper::Money2Box(c.fy2_profit, &b[10]);
        Rate(c.fy2_rate, &b[11]);
        if (kqdoubcmp(c.fy2_tax, 0.0) != 0) CBoxHelper::Money2Box(c.fy2_tax, &b[12]);
    }
    CBoxHelper::Money2Box(t.corporation_tax, &b[13]);
}

}  // namespace

int FetchTaxCalculationBoxes() {
    TAXI_BOXDATA boxes[kTaxCalculationSlots] = {};
    FetchPageBoxes(kShortBoxes, std::size(kShortBoxes), boxes, kTaxCalculationSlots, kSource, __LINE__);
    // Must be set before the filler runs, since it would otherwise act on the value left by the
    // previous fetch.
    g_shortCaller = 1;
    FillTaxCalculationBoxes(boxes, 1);
    return 0;
}

int FetchTaxCalculationBoxesLayout2() {
    TAXI_BOXDATA boxes[kTaxCalculationSlots] = {};
    FetchPageBoxes(kDetailedBoxes, std::size(kDetailedBoxes), boxes, kTaxCalculationSlots, kSource, __LINE__);
    g_shortCaller = 0;
    FillTaxCalculationBoxes(boxes, 1);
    return 0;
}

bool FillTaxCalculationBoxes(TAXI_BOXDATA* boxes, int /*fillMode*/) {
    // The CTAP being filled is worked out, whichever CTAP the pages show.
    const std::int32_t code = g_ComputeCTAPCode;
    // These calls come before the null checks, so the sections are refreshed even when there are
    // no boxes to write.
    ReadDeductionsAndReliefs(code);
    ReadTaxCalculation(code);
    CalculateTaxChargeable(code);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return true;
    const bool detailed = IsDetailedReturn(1);
    // Callback and return kind must agree. Callback 53 on a detailed return passes neither test,
    // so its boxes stay as fetched.
    if (!detailed && g_shortCaller == 1) {
        CBoxHelper::Money2Box(r->deductions_and_reliefs.profits, &boxes[0]);
        FillFrom(*r, boxes, 1);
    } else if (detailed && g_shortCaller == 0) {
        FillFrom(*r, boxes, 15);
    }
    return true;
}
