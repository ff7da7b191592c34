/*
 * Fills the income and chargeable gains sections of the printed return. Each section has a
 * dispatcher that picks the short or detailed fetcher; the fetcher clears a local array, requests
 * its layout's boxes into it and hands it to the matching filler. The fillers take their figures
 * from the record of the CTAP in g_ComputeCTAPCode and do not refresh it, so it must be up to date
 * beforehand. Short and detailed layouts share one slot numbering per section, with gaps where the
 * short layout has no such box.
 */
#include "outputs/ct600/pages/return/IncomeGainsFormFilling.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/pages/framework/PageBoxes.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr const char* kSource = "IncomeGainsFormFilling.cpp";

// Slots 3, 6, 8, 10 and 11 are not requested here, as only the detailed layout has those boxes.
// FillShortIncomeBoxes must therefore leave them alone.
constexpr PageBoxRequest kShortIncome[] = {
    {403, 0, "Profits could not be retrieved"},
    {404, 1, "Losses could not be retrieved"},
    {405, 2, "Net Profits could not be retrieved"},
    {407, 4, "Profits and gains could not be retrieved"},
    {408, 5, "Annuities could not be retrieved"},
    {410, 7, "Income ITAX Ded could not be retrieved"},
    {411, 12, "Non-trading gains could not be retrieved"},
    {412, 9, "Land income could not be retrieved"},
    {413, 13, "Other income could not be retrieved"},
};

// Uses all 14 slots. The last two rows are out of slot order, which does not matter because a box
// is placed by its slot number and not by its row.
constexpr PageBoxRequest kDetailedIncome[] = {
    {603, 0, "Profits could not be retrieved"},
    {604, 1, "Losses could not be retrieved"},
    {605, 2, "Net Profits could not be retrieved"},
    {606, 3, "Net Profits pick box could not be retreived"},
    {607, 4, "Profits and gains could not be retrieved"},
    {608, 5, "Annuities could not be retrieved"},
    {609, 6, "Overseas income DV could not be retreived"},
    {610, 7, "Income ITAX Ded could not be retrieved"},
    {611, 8, "Intragroup income could not be retreived"},
    {612, 9, "Land income could not be retrieved"},
    {620, 10, "Tonnage Tax profits could not be retrieved"},
    {621, 11, "Income not falling under any other heading could not be retrieved"},
    {613, 13, "Other income could not be retrieved"},
    {622, 12, "Non-trading gains could not be retrieved"},
};

// Slots 3 and 4 belong to the detailed layout's non-trade boxes, so the last short box goes to
// slot 5 and lines up with the detailed table.
constexpr PageBoxRequest kShortGains[] = {
    {414, 0, "Gross gains could not be retrieved"},
    {415, 1, "Allowable losses could not be retrieved"},
    {416, 2, "Net gains could not be retrieved"},
    {419, 5, "Profits before other could not be retrieved"},
};

constexpr PageBoxRequest kDetailedGains[] = {
    {614, 0, "Gross gains could not be retrieved"},
    {615, 1, "Allowable losses could not be retrieved"},
    {616, 2, "Net gains could not be retrieved"},
    {617, 3, "Non-trade profits could not be retrieved"},
    {618, 4, "Non-trade deficits could not be retrieved"},
    {619, 5, "Profits before other could not be retrieved"},
};

// One more than the highest slot in either income table, which is 13. A new slot 14 would need 15
// here, or the filler would write past the array.
constexpr std::size_t kIncomeSlots = 14;
constexpr std::size_t kGainsSlots = 6;

// The row count is deduced from the table, so it follows when rows are added. The line is passed
// in by the caller so that an error names the fetcher concerned and not this helper.
template <std::size_t N>
void Fetch(const PageBoxRequest (&requests)[N], TAXI_BOXDATA* boxes, std::size_t slots, int line) {
    FetchPageBoxes(requests, N, boxes, slots, kSource, line);
}

// Zero counts as not positive, just like a negative amount.
bool Positive(double amount) { return kqdoubcmp(amount, 0.0) > 0; }

}  // namespace

// The layout is chosen once, here. The fetchers and fillers below do not check it again, so
// calling one directly bypasses the choice.
int FetchIncomeBoxes() { return IsDetailedReturn(1) ? FetchDetailedIncomeBoxes() : FetchShortIncomeBoxes(); }

int FetchChargeableGainsBoxes() { return IsDetailedReturn(1) ? FetchDetailedGainsBoxes() : FetchShortGainsBoxes(); }

int FetchShortIncomeBoxes() {
    // Value-initialised so that slots without a request, or whose box the layout lacks, reach the
    // filler cleared.
    TAXI_BOXDATA boxes[kIncomeSlots] = {};
    Fetch(kShortIncome, boxes, kIncomeSlots, __LINE__);
    FillShortIncomeBoxes(boxes);
    return 0;
}

int FetchDetailedIncomeBoxes() {
    TAXI_BOXDATA boxes[kIncomeSlots] = {};
    Fetch(kDetailedIncome, boxes, kIncomeSlots, __LINE__);
    FillDetailedIncomeBoxes(boxes);
    return 0;
}

int FetchShortGainsBoxes() {
    TAXI_BOXDATA boxes[kGainsSlots] = {};
    Fetch(kShortGains, boxes, kGainsSlots, __LINE__);
    FillShortGainsBoxes(boxes);
    return 0;
}

int FetchDetailedGainsBoxes() {
    TAXI_BOXDATA boxes[kGainsSlots] = {};
    Fetch(kDetailedGains, boxes, kGainsSlots, __LINE__);
    FillDetailedGainsBoxes(boxes);
    return 0;
}

// The answer is false on every path, filled or not, so a caller cannot use it to detect a missing
// record.
bool FillShortIncomeBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return false;
    const CT600IncomeBlockA& a = r->income.a;
    CBoxHelper::Money2Box(a.TradingProfits, &boxes[0]);
    CBoxHelper::Money2Box(a.TradingLossesBroughtForward, &boxes[1]);
    // The net figure is written only when there are trading profits. With profits of 0 and losses
    // of 500 brought forward, slots 0 and 1 are written and slot 2 stays empty.
    if (Positive(a.TradingProfits)) CBoxHelper::Money2Box(a.NetTradingProfits, &boxes[2]);
    CBoxHelper::Money2Box(FloorAtZero(a.LoanRelationshipProfits), &boxes[4]);
    CBoxHelper::Money2Box(a.AnnualPayments, &boxes[5]);
    CBoxHelper::Money2Box(a.IncomeTaxDeducted, &boxes[7]);
    CBoxHelper::Money2Box(GetIntangiblesGains(r), &boxes[12]);
    CBoxHelper::Money2Box(a.PropertyIncome, &boxes[9]);
    // Slot 13 takes OtherIncome itself on the short return, while the detailed return puts
    // OtherIncome in slot 11 and a subtotal in slot 13.
    CBoxHelper::Money2Box(a.OtherIncome, &boxes[13]);
    return false;
}

bool FillDetailedIncomeBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return false;
    const CT600IncomeBlockA& a = r->income.a;
    CBoxHelper::Money2Box(a.TradingProfits, &boxes[0]);
    CBoxHelper::Money2Box(a.TradingLossesBroughtForward, &boxes[1]);
    if (Positive(a.TradingProfits)) CBoxHelper::Money2Box(a.NetTradingProfits, &boxes[2]);
    // Any non-zero value gives a tick; zero leaves the pick box empty.
    if (a.NetOfDeficitCarriedBack != 0) CBoxHelper::String2Box(kBoxTick, &boxes[3], 0);
    CBoxHelper::Money2Box(FloorAtZero(a.LoanRelationshipProfits), &boxes[4]);
    CBoxHelper::Money2Box(a.AnnualPayments, &boxes[5]);
    CBoxHelper::Money2Box(a.NonExemptDividends, &boxes[6]);
    CBoxHelper::Money2Box(a.IncomeTaxDeducted, &boxes[7]);
    CBoxHelper::Money2Box(a.IntraGroupIncome, &boxes[8]);
    CBoxHelper::Money2Box(a.PropertyIncome, &boxes[9]);
    CBoxHelper::Money2Box(a.TonnageTaxProfits, &boxes[10]);
    CBoxHelper::Money2Box(a.OtherIncome, &boxes[11]);
    // This figure is worked out from the whole record by a helper, unlike its neighbours, which
    // are read straight from block a.
    CBoxHelper::Money2Box(GetIntangiblesGains(r), &boxes[12]);
    CBoxHelper::Money2Box(a.OtherIncomeSubtotal, &boxes[13]);
    return false;
}

bool FillShortGainsBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return false;
    const CT600IncomeBlockB& b = r->income.b;
    CBoxHelper::Money2Box(b.GrossChargeableGains, &boxes[0]);
    CBoxHelper::Money2Box(b.AllowableLosses, &boxes[1]);
    CBoxHelper::Money2Box(b.NetChargeableGains, &boxes[2]);
    // Slot 5 rather than 3, to keep the numbering shared with the detailed layout.
    CBoxHelper::Money2Box(b.ProfitsBeforeOtherDeductions, &boxes[5]);
    return false;
}

bool FillDetailedGainsBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return false;
    const CT600IncomeBlockB& b = r->income.b;
    CBoxHelper::Money2Box(b.GrossChargeableGains, &boxes[0]);
    CBoxHelper::Money2Box(b.AllowableLosses, &boxes[1]);
    CBoxHelper::Money2Box(b.NetChargeableGains, &boxes[2]);
    CBoxHelper::Money2Box(b.LossesAgainstInvestmentIncome, &boxes[3]);
    CBoxHelper::Money2Box(b.NonTradeDeficitsBroughtForward, &boxes[4]);
    CBoxHelper::Money2Box(b.ProfitsBeforeOtherDeductions, &boxes[5]);
    return false;
}
